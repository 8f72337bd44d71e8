// What the readers and writers of the exchange formats share around the kernel beside
// their guards (znExchangeGuards.h): the steps of rebuilding a shell from index runs over
// a point list (finding the face a run made, taking away the vertices a writer inserted,
// rounding a Zentrac shell as the read mode asks) and of making a shell's edges and
// vertices nameable in a file.
#pragma once

#include <cstdint>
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
// is refused (znErrInvFormat with unit and line) with nothing removed.
void RemoveInsertedVertices(const std::vector<int>& indices, const znArray<znPoint*>& points,
                            const char* unit, int line);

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

// The shell's vertices sorted by position (x, then y, then z; ring order among equals):
// the order in which files number them.
std::vector<znVertex*> VerticesByPosition(znShell* shell);

// Whether SplitAmbiguousEdges could find anything to split: an edge closing on one
// vertex or making a loop on its own, two edges joining the same two vertices, or an
// edge or end the split's walk itself would refuse. A look at each edge's own ends,
// a fraction of the walk's cost, which most shells need not pay at all.
bool MayHaveAmbiguousEdges(const znShell* shell);

// One pass of splitting the edges a file could not tell apart by their two end vertices:
// an edge closing on one vertex is split at both ends, and every edge of a pair of
// vertices that more than one edge joins (or one edge that makes a loop on its own) at
// its start. Each new vertex lies at an end of the curve it split and carries the
// temporary mark markName. The number of vertices made; repeat until it is 0.
int SplitAmbiguousEdges(znShell* shell, const char* markName);

// Splits the edge at the point of its curve at t (0 or 1: an end, so that the edge's
// geometry stays on the other part) with a new vertex carrying the temporary mark
// markName, which a reader takes away again. The vertex of the edge's first half-edge is
// the new one afterwards, and a new edge joins it to the vertex that was there.
void InsertVertex(znEdge* edge, double t, const char* markName);

// Rounds a Zentrac polygon shell as read mode 1 (in place) or 2 (a linked copy beside the
// hidden polygon shell) asks; other modes leave it.
void RoundZentracShell(znShell* shell, int mode);

// The kernel's merge of face shells (znSsOp::MergeShells with the same arguments). A
// single shell with nothing for the merge's clean-up to take (no edge within the tolerance
// of a point, no face of two edges, no vertex where an opening touches itself) is only
// sewn, as the merge would sew it: the clean-up walks every element of a large mesh to
// find nothing.
znArray<znSs*> MergeFaceShells(const znArray<znSs*>& shapes, double tolerance, int secondPass);

// The polygon sets of one level of a file, which the reader merges with MergeFaceShells,
// built as one polygon set (kind 0), a shell for each piece its faces make, where that is
// what building each set with BuildIndexedShells and merging them would leave, and the
// merge would find nothing more to do in them: no two distinct positions of the sets lie
// within twice the merge's tolerance of each other, every pair of positions is a side of
// one face, or of two running opposite ways, the faces round each position, and those of
// each set, make one fan, and for a merge with a second pass no boundary vertex lies
// within twice the tolerance of a boundary edge; the sets, all with the same flags and
// without normals or texture coordinates, name no position twice and use every point.
// Empty, with nothing made, otherwise (and for fewer than two sets): the sets are then to
// be built one by one and merged.
znArray<znSs*> BuildWeldedShell(const std::vector<const znPolygon*>& parts, double tolerance,
                                int secondPass);

// The groups of the sets (each a list of indices into sets) whose weld the merge must not
// meet: those with a side, by its positions, that two of their faces run along and a face
// of another group runs along too. Welded, the group would give that side as one inner
// edge, where building each set and merging would leave it open beside the other
// group's, for the merge to sew as it can; such a group is built one set at a time.
std::vector<char> GroupsSharingAnInnerSide(const std::vector<const znPolygon*>& sets,
                                           const std::vector<std::vector<std::size_t>>& groups);

// How far apart two positions a file gives may lie through the rounding of their
// coordinates alone: a few steps of a single-precision float at their magnitude, but no
// more than a positive tolerance. A side no longer than that is noise, not a side of the
// model; a model far from the origin keeps every side longer than the tolerance.
double RoundingOf(const znVector& a, const znVector& b, double tolerance);

// Joins the positions of the sets (a level's face sets, read and not yet built) that the
// merge after it, which reaches mergeReach everywhere, would leave apart, before they are
// built, each by a reach of its own, and returns how many positions went: the ends of
// every side no longer than the rounding of its coordinates (RoundingOf, with the
// tolerance) or than the kernel's distance tolerance; and the ends of every two open
// sides (sides of one face, by their positions) of different sets and different pieces
// (faces joined through the sides they share, not through a corner alone) whose ends lie,
// either way round, each at or within the reach of the other along every axis, but not
// both within mergeReach, where a position's reach is the tolerance, but no more than
// share of the shortest other side at it. A joined position takes the coordinates of the first of its
// positions the sets name; a corner that comes to lie where the corner before it lies
// goes, with its texture corner, and so does a face left with fewer than three corners. Sets with nothing joined are left as they
// were; a tolerance that is not positive joins nothing.
int JoinNearPositions(const std::vector<znPolygon*>& sets, double tolerance, double share,
                      double mergeReach);

// Joins the sets (a level's face sets, read and their near positions joined) along the
// places that more than two open sides run along (sides of one face of its set, by their
// positions), before they are built, where every such side there is of one kind (kinds, one
// for each set) and of a set without texture coordinates: each face is paired with the
// first face running the other way met turning round the side from its back, one lying
// back to back on it met last, as the solid between them says. Sets paired become one set
// with the paired sides' ends one point: the first of each group holds it and the others
// are left empty; a group that would give a face one point twice is left as it was.
// Returns the number of sets emptied; with no such place the sets are left as they were.
int JoinSetsAlongCrowdedSides(const std::vector<znPolygon*>& sets, const std::vector<int>& kinds);

// The length of the shortest side of the runs (indices into points, each run ended by a
// negative value) longer than floor and than the rounding of its coordinates (RoundingOf,
// with the tolerance), a run's closing side included where closed is set; infinity for
// none. Sides no longer than floor join points the kernel takes as one.
double ShortestSide(const znArray<znVector>& points, const znArray<std::int32_t>& runs,
                    bool closed, double floor, double tolerance);

// The distinct positions the faces of the sets name at which no vertex of the shells lies:
// the positions a merge of the shells built of the sets joined to others near them.
int CountJoinedPositions(const std::vector<znPolygon>& sets, const znArray<znSs*>& shells);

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
