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
// own, where not empty, gives the shell's own vertices in the order of its ring before the
// writer made any: each vertex a split makes is marked at the ring's head, which moves
// the head the read marked to the ring's tail, and equals there came in another order at
// every save. listed, where not empty, gives the faces in the order the file lists them
// (a KWF3 file groups them), which the walk follows before the others in ring order: a
// shell read from the file has its faces in that order.
std::vector<znVertex*> VerticesByPosition(
    znShell* shell, const char* markName = nullptr,
    const std::function<znVector(const znVector&)>& written = {},
    const std::vector<znEdge*>& edges = {}, const std::vector<znVertex*>& own = {},
    const std::vector<znFace*>& listed = {});

// The shell's vertices in ring order.
std::vector<znVertex*> RingOfVertices(const znShell* shell);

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
// splits them as it orders them). listed, as for VerticesByPosition, orders the walk.
int SplitAmbiguousEdges(znShell* shell, const char* markName, bool pairs = true,
                        const std::vector<znFace*>& listed = {});

// Splits the edge at the point of its curve at t (0 or 1: an end, so that the edge's
// geometry stays on the other part) with a new vertex carrying the temporary mark
// markName, which a reader takes away again. The vertex of the edge's first half-edge is
// the new one afterwards, and a new edge joins it to the vertex that was there.
void InsertVertex(znEdge* edge, double t, const char* markName);

// Rounds a Zentrac polygon shell as read mode 1 (in place) or 2 (a linked copy beside the
// hidden polygon shell) asks; other modes leave it.
void RoundZentracShell(znShell* shell, int mode);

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
