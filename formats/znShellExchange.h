// What the readers and writers of the exchange formats share around the kernel beside
// their guards (znExchangeGuards.h): the steps of rebuilding a shell from index runs over
// a point list (finding the face a run made, taking away the vertices a writer inserted,
// rounding a Zentrac shell as the read mode asks) and of making a shell's edges and
// vertices nameable in a file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "znArray.h"
#include "znAtData.h"
#include "znFace.h"
#include "znLoop.h"
#include "znPolygon.h"
#include "znVector.h"

class znCs;
class znEdge;
class znElem;
class znFace;
class znModel;
class znPoint;
class znPolygon;
class znPolyline;
class znSs;
class znShell;
class znVertex;

namespace znExchange {

// The shells of an indexed polygon set as the exchange files write them, with points
// receiving the point of every index: built in one pass where the builder takes the set
// (directly in a model without a history, through a few records per face in one with);
// sewn by the surface generator where it does not (non-manifold sets, unused points).
znArray<znSs*> BuildIndexedShells(const znPolygon& set, int kind, znArray<znPoint*>& points);

// The face a shell's builder made for the loop of ix (indices into points, loops ended by
// a negative value) that starts at position, among the faces with a surface; null when no
// single face fits or an index names no point.
znFace* FindLoopFace(const znArray<int>& ix, int position, const znArray<znPoint*>& points);

// The vertices a writer inserted to keep edges apart go again, each joining the two edges
// that meet at it; indices name points. Every one is found and checked before the first
// goes, so that a list naming a vertex twice, or one that does not lie between two edges,
// is refused (znErrInvFormat with unit and line) with nothing removed. With keepDirection,
// an edge joined of two that run one after the other runs as they do (a curve shell's
// order of turns names its edges' ends by their direction); otherwise its way is the
// join's.
void RemoveInsertedVertices(const std::vector<int>& indices, const znArray<znPoint*>& points,
                            const char* unit, int line, bool keepDirection = false);

// Refuses (znErrInvFormat with unit and line) index runs (ended by a negative value) of
// which one passes along the same side twice in the same direction, its closing side
// included. No loop of a shell does: a writer keeps every two edges between one pair of
// points apart. Such a face, a few points named over and over, would leave the sewing
// thousands of coinciding edges to tell apart.
void RefuseRepeatedSides(const znArray<int>& runs, const char* unit, int line);

// Calls fn(a, b, run) for each side of index runs (each ended by a negative value, the last
// perhaps not): a and b the indices at its ends as the run gives them, run the number of
// its run, counted from 0 with every negative value ending one. Where closed is set, a run
// of two indices or more has its closing side too (a run of two goes there and back); a
// polyline's runs have none. Returns the number of runs, a last one without its end
// included where it holds an index. Indices are not checked against any list.
template <class Fn>
std::int32_t ForEachSide(const znArray<std::int32_t>& runs, bool closed, Fn&& fn) {
    std::int32_t first = 0;
    std::int32_t run = 0;
    for (std::int32_t i = 0; i <= runs.Size(); ++i) {
        if (i == runs.Size() || runs[i] < 0) {
            if (closed && i - first >= 2) fn(runs[i - 1], runs[first], run);
            if (i < runs.Size() || i > first) ++run;
            first = i + 1;
        } else if (i > first) {
            fn(runs[i - 1], runs[i], run);
        }
    }
    return run;
}

// The loops of a face, its outer loop first, then the others in the face's order.
template <class Fn>
void ForEachLoop(const znFace* face, Fn&& fn) {
    const znLoop* outer = face->OuterLoop();
    if (outer != nullptr) fn(outer);
    for (const znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
        if (loop != outer) fn(loop);
    }
}

// A temporary int attribute of that name on the element, holding value.
void SetTemporaryInt(znElem* element, const char* name, int value);

// The shell's vertices sorted by position (x, then y, then z): the order in which files
// number them. Among equals, the shell's own in ring order, then those a writer made
// (carrying markName, when given) in the order a walk of the faces meets them: a shell
// read from the file has its own in that order and its faces as the walk met them, and a
// writer splits it alike.
// written gives a position as the file writes it (a float, say), where that may sort two
// positions otherwise than their own values; a shell read from the file has those.
// edges, where not empty, gives the order in which the file lists a curve shell's edges,
// which the shell read keeps where it keeps no walk of its faces: those a writer made
// come in the order the edges meet them (each edge's first vertex, then its second).
std::vector<znVertex*> VerticesByPosition(
    znShell* shell, const char* markName = nullptr,
    const std::function<znVector(const znVector&)>& written = {},
    const std::vector<znEdge*>& edges = {});

// Whether SplitAmbiguousEdges could find anything to split: an edge closing on one
// vertex or making a loop on its own, two edges joining the same two vertices, or an
// edge or end the split's walk itself would refuse. A look at each edge's own ends,
// a fraction of the walk's cost, which most shells need not pay at all.
bool MayHaveAmbiguousEdges(const znShell* shell);

// One pass of splitting the edges a file could not tell apart by their two end vertices:
// an edge closing on one vertex is split at both ends, and every edge of a pair of
// vertices that more than one edge joins (or one edge that makes a loop on its own) at
// the end a walk of the faces (ring order, each loop from its first half-edge) first
// leaves it from, in the order the walk meets them. Each new vertex lies at an end of the
// curve it split and carries the temporary mark markName. The number of vertices made;
// repeat until it is 0. Without pairs, the edges of a pair are left whole (a writer that
// splits them as it orders them).
int SplitAmbiguousEdges(znShell* shell, const char* markName, bool pairs = true);

// Splits the edge at the point of its curve at t (0 or 1: an end, so that the edge's
// geometry stays on the other part) with a new vertex carrying the temporary mark
// markName, which a reader takes away again. The vertex of the edge's first half-edge is
// the new one afterwards, and a new edge joins it to the vertex that was there.
void InsertVertex(znEdge* edge, double t, const char* markName);

// Rounds a Zentrac polygon shell as read mode 1 (in place) or 2 (a linked copy beside the
// hidden polygon shell) asks; other modes leave it.
void RoundZentracShell(znShell* shell, int mode);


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

// The free sides of each bridge (of a set built into shells, points the builder's list of
// them) sewn into one edge, which the face then runs both ways: its outer outline and the
// inner one it crosses to become two openings of the shell.
void SewBridges(const std::vector<std::array<std::int32_t, 4>>& bridges,
                const znArray<znPoint*>& points);

// The vertices of each group of points (of a set built into shells, points the builder's
// list of them) joined into one: the vertices, each on an opening of its shell, meet at
// one position, and their openings come to touch there.
void JoinPinchedPoints(const std::vector<std::vector<std::int32_t>>& groups,
                       const znArray<znPoint*>& points);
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
// last, faces at one angle in the order of their centres; never a face with itself. Faces
// whose angles round the side differ by no more than the rounding of their own coordinates
// to floats (a step along each axis at the face's corners, never more than a positive
// tolerance; and never more than kMostReach, however thin the face) lie at one angle, so
// that faces in one plane pair alike before and after a turn rounds their points. A face
// whose centre lies on the side's line folds back on it: one such face, with its two sides
// there, is set between the faces of the one pair the others make.
std::vector<std::pair<std::size_t, std::size_t>> PairRoundSide(const znVector& low,
                                                               const znVector& high,
                                                               const std::vector<SideRound>& sides);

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
// others, how many corners it set into sides, and whether its joins changed the sets.
struct JoinsAndSplits {
    int joined = 0;
    int split = 0;
    bool joins = false;
};

// One look at the positions of the sets (a level's face sets, read and not yet built),
// which does the first of these that finds anything:
// - with junctions, sets the corners the file puts on other faces' sides into them: a
//   corner at an end of an open side (one that a single face runs, by their positions)
//   lies on an unpaired side (while asFiled, before any join has moved a position, a side
//   that an odd number of faces run; after, an open side) but for the rounding of their
//   coordinates (a float's step along each axis, RoundingSteps, within the corner's reach
//   below) and farther than that from the side's ends; of the sides it so lies on, it goes
//   into the nearest, into every face that runs it;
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
// - with junctions, sets a corner at an end of an open side into another face's open side
//   that it lies within its reach of, and farther than that from the side's ends, but not
//   into a side of a face too thin for it (one whose corners lie nearer the side's line
//   than the corner over share), nor where an open side joins it to an end of the side
//   and the faces of the two sides lie on one side of it there, folded onto each other.
// A side a corner is set into then runs through it, and the faces meet along its parts; the
// corner becomes a point of the side's set, with a texture coordinate along the side's
// where the set has them. Sets where nothing is found are left as they were; a tolerance
// that is not positive finds nothing. Looked at again until nothing is found, what is left
// hangs on the positions and faces alone, and a look at it finds nothing more.
JoinsAndSplits JoinAndSplit(const std::vector<znPolygon*>& sets, double tolerance, double share, bool junctions,
                            bool asFiled);

// Whether JoinAndSplit may find anything in the sets: a look at the ends of each set's own open sides, a fraction of their cost, which a
// large mesh with nothing near its border need not pay beyond.
bool MayJoinOrSplit(const std::vector<znPolygon*>& sets, double tolerance, double share,
                    bool junctions);

// The length of the shortest side of the runs (indices into points, each run ended by a
// negative value) longer than floor and than the rounding of its coordinates (RoundingOf,
// with the tolerance), a run's closing side included where closed is set; infinity for
// none. Sides no longer than floor join points the kernel takes as one.
double ShortestSide(const znArray<znVector>& points, const znArray<std::int32_t>& runs,
                    bool closed, double floor, double tolerance);


// BuildIndexedShells for a reader that finds nothing by index afterwards: no point list.
znArray<znSs*> BuildIndexedShells(const znPolygon& set, int kind);

// The curve shells of an indexed polyline set, with points receiving the point of every
// index: built in one pass where the builder takes the set, made by the curve generator
// where it does not.
znArray<znCs*> BuildIndexedCurveShells(const znPolyline& set, int kind, znArray<znPoint*>& points);

// Scales the shells a read made (those of the model with ids above counter, the model's
// shell id counter before the read) about the origin by factor; a factor of 1 leaves them.
void ScaleShellsMadeAfter(znModel* model, int counter, double factor);

}  // namespace znExchange
