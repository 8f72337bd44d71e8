// The joins of a VRML97 level's face sets before they are built: the faces without area
// left out, the positions near one another joined and the corners on or near other faces'
// sides set into them, and the sets welded into one by their positions and faces alone
// (README.md beside this file gives the rules in the order they run).
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "znArray.h"
#include "znLookBudget.h"
#include "znPolygon.h"
#include "znVector.h"

namespace znExchange {

// The faces of polygon sets welded into one set, as the one model their positions name:
// every position one point, where the faces round it are joined through the sides they share
// (one vertex for each fan of faces at a place); sides by their end positions, paired
// between two faces running them opposite ways, and where more than two faces run one side,
// as PairRoundSide pairs them. A face that names one position at two corners keeps two
// points there (the faces along each of its sides take the one at their end), and a corner
// naming the same point as the one before it goes, with a face left with fewer than three
// corners. The outcome hangs on the positions and the faces alone, not on how the faces are
// grouped into sets or listed: a face set, and the same faces written a Shape each, as Save
// As writes a shell, weld alike. Where some set has texture coordinates, the set's texture
// runs give each corner its own (-1 for the corners of sets without). The tolerance bounds
// the rounding PairRoundSide allows for (none where it is not positive).
struct WeldedFaces {
    znPolygon set;                      // a point per vertex; the faces in the sets' order
    std::vector<std::int32_t> faceSet;  // per face of set, the set it came from
    // Points set in the middle of an edge to tell it from another joining the same two
    // vertices, for the reader to take away once the shells are built
    // (RemoveInsertedVertices).
    std::vector<std::int32_t> inserted;
    // Points of fans of one piece at one position that are one vertex, open fans whose faces
    // meet there only at the corner: each group for the reader to join once the shells are
    // built (JoinPinchedPoints).
    std::vector<std::vector<std::int32_t>> pinches;
    // Sides a face runs both ways, a bridge to an inner outline: each as the points of the
    // two free sides the builder leaves (from, to, from, to), for the reader to sew into
    // one edge once the shells are built (SewBridges).
    std::vector<std::array<std::int32_t, 4>> bridges;
};
WeldedFaces WeldFaceSets(const std::vector<const znPolygon*>& sets, double tolerance);

// One face's side along a place that more than two faces' sides run along: whether it runs
// from the lower end to the higher, its face, the centre of its face's corners, and the
// rounding of those corners along each axis (a float's step at their largest magnitude
// there, never more than a positive tolerance: RoundingSteps).
struct SideRound {
    bool up;
    std::int32_t face;
    znVector centre;
    znVector steps;
};

// The sides round the place from low to high paired (indices into sides), each pair running
// opposite ways, as the solid between the faces says: each face with the first face running
// the other way met turning round the side from its back, one lying back to back on it met
// last, faces at one angle in the order of their centres (those within the tolerance of
// one another along the side by their distance from its middle); never a face with itself. Faces
// whose angles round the side differ by no more than the rounding of their own coordinates
// to floats (a step along each axis at the face's corners, never more than a positive
// tolerance; and never more than kMostReach, however thin the face) lie at one angle, so
// that faces in one plane pair alike before and after a turn rounds their points. A face
// whose centre lies on the side's line folds back on it: one such face, with its two sides
// there, is set between the faces of the one pair the others make.
std::vector<std::pair<std::size_t, std::size_t>> PairRoundSide(const znVector& low,
                                                               const znVector& high,
                                                               const std::vector<SideRound>& sides,
                                                               double tolerance);

// How far apart two positions a file gives may lie through the rounding of their
// coordinates alone: a few steps of a single-precision float at their magnitude, but no
// more than a positive tolerance. A side no longer than that is noise, not a side of the
// model; a model far from the origin keeps every side longer than the tolerance.
double RoundingOf(const znVector& a, const znVector& b, double tolerance);
// The same for positions whose largest coordinate has the given magnitude.
double RoundingAt(double magnitude, double tolerance);
// One step of a single-precision float of the given magnitude; 0 for 0.
double FloatStep(double magnitude);

// The steps of a float at the magnitudes along each axis, none more than a positive
// tolerance. Inline: the read asks for them at every face.
inline znVector RoundingSteps(const znVector& magnitude, double tolerance) {
    znVector steps;
    for (int c = 0; c < 3; ++c) {
        const double step = FloatStep(magnitude[c]);
        steps[c] = tolerance > 0.0 ? (step < tolerance ? step : tolerance) : step;
    }
    return steps;
}

// Takes out of the set (its point runs, and its texture runs where they run beside them)
// the faces that have no area: those whose corners all lie within one step of a float at
// their coordinates (FloatStep; never more than the tolerance where it is positive) of one
// line, fewer than three places among them included, and those that run each of their
// sides as often one way as the other. Returns how many went; a set with none is left as
// it was.
int LeaveOutFacesWithoutArea(znPolygon& set, double tolerance);

// What one look at a level's face sets did: how many positions the sets name it joined to
// others, how many corners it set into sides, whether its joins changed the sets, and
// where its joins put positions (one place for each position joined to others).
// A look that spent the level's budget (bounded) changed nothing, and the ends of open
// sides it left to join by exact position alone are counted in left.
struct JoinsAndSplits {
    int joined = 0;
    int split = 0;
    bool joins = false;
    std::vector<znVector> places;
    bool bounded = false;
    int left = 0;
};

// One look at the positions of the sets (a level's face sets, read and not yet built),
// which does the first of these that finds anything. The corners the looks at sides set in
// are the ends of open sides (sides a single face runs, by their positions, copies of one
// face in the same turn counting once but where a join put an end of the side, or where
// the copies run no side with any other face); the sides
// they are set into are unpaired sides (any side an odd number of faces run, one of three
// faces round a side as well as an open one), but a side with an end at a place in
// joinedAt, where an earlier look's join put a position, only if it is open, as copies of
// a face that the joins lay on one another run their sides together.
// - with junctions, sets the corners the file puts on other faces' sides into them: a
//   corner lies on an unpaired side but for the rounding of their coordinates (a float's
//   step along each axis, RoundingSteps, within the corner's reach below), its foot inside
//   the side farther from either end than a side of rounding (RoundingOf, and no nearer
//   than the kernel's distance tolerance) and than the corner's reach; of the sides it so
//   lies on, it goes into the nearest, into every face that runs it;
// - joins positions: the ends of every side no longer than the rounding of its
//   coordinates (RoundingOf, with the tolerance) or than the kernel's distance tolerance;
//   and the ends of open sides that lie near each other: the ends gather, in the order of
//   their coordinates, round the first not yet taken, each with the ends within reach of
//   it and it within theirs, where a position's reach is the tolerance, but no more than
//   share of the shortest other side at it; open sides whose ends gather round the same two
//   join there, at the first joining end's coordinates, where they are sides of two pieces
//   or more (faces joined through the places they share), or of two faces of one piece
//   whose ends lie apart by the rounding of their coordinates alone (RoundingOf). A corner
//   that comes to lie where the corner before it lies goes, with its texture corner, and
//   so does a face left with fewer than three corners;
// - with junctions, sets in the corners the first look found on sides but with their foot
//   within their reach of one of the side's ends: such a corner may be a copy of that end
//   a little off, which the joins take to the end, so it waits for them and goes in only
//   where they find nothing;
// - with junctions, sets a corner into another face's unpaired side that it lies near (no
//   farther than its reach less the rounding of the coordinates there, a float's step along
//   the coarsest axis but at most share of the reach, as a distance) and farther than its
//   reach from the side's ends; but not into a side of a face too thin for it (one whose
//   corners lie nearer the side's line than the corner over share), nor where an open side
//   joins it to an end of the side and the faces of the two sides, of one piece, lie on one
//   side of it there, folded onto each other; nor where it would part an opening (a loop of
//   the sides an odd number of faces run) in two: it goes in only where it joins two
//   openings, or zips a crack on from an end of the side an open side of its own runs to,
//   or from a corner that does through the parts two sides are cut into alike.
// A side a corner is set into then runs through it, and the faces meet along its parts; the
// corner becomes a point of the side's set, with a texture coordinate along the side's
// where the set has them. Sets where nothing is found are left as they were; a tolerance
// that is not positive finds nothing. Looked at again until nothing is found, what is left
// hangs on the positions and faces alone, and a look at it finds nothing more.
// Each look draws on the level's budget; one that spends it ends, changes nothing and says
// so (bounded), and the level is left as its exact positions join it.
JoinsAndSplits JoinAndSplit(const std::vector<znPolygon*>& sets, double tolerance, double share,
                            bool junctions, const std::vector<znVector>& joinedAt, LookBudget& budget);

// Whether JoinAndSplit may find anything in the sets: a look at the ends of each set's own
// open sides, a fraction of their cost, which a large mesh with nothing near its border
// need not pay beyond. Where it spends the level's budget it answers that it may.
bool MayJoinOrSplit(const std::vector<znPolygon*>& sets, double tolerance, double share,
                    bool junctions, LookBudget& budget);

// The length of the shortest side of the runs (indices into points, each run ended by a
// negative value) longer than floor and than the rounding of its coordinates (RoundingOf,
// with the tolerance), a run's closing side included where closed is set; infinity for
// none. Sides no longer than floor join points the kernel takes as one.
double ShortestSide(const znArray<znVector>& points, const znArray<std::int32_t>& runs, bool closed,
                    double floor, double tolerance);

}  // namespace znExchange
