// What revolution and the sweeps share: one step of a profile loop that builds a side face
// along each of its edges up to the loop's moved copy, and the handling of a curve-set
// profile turned into a surface shell (its shape kind, which side moves, the caps).
#pragma once

#include <utility>
#include <vector>

#include "znCurve.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znVector.h"
#include "znVertex.h"

namespace znsteps {

// Where a step takes the loop: the new place of each vertex and of each edge curve.
class LoopMotion {
  public:
    virtual ~LoopMotion() = default;
    // The new place of a vertex at position.
    virtual znVector Place(const znVector& position) const = 0;
    // The point element made there; by default it keeps the old point's tolerance.
    virtual znPoint NewPoint(const znVertex* vertex, const znVector& place) const;
    // The curve of the edge a vertex travels along, from its position to its place;
    // false for a straight edge.
    virtual bool TrailCurve(const znVector&, const znVector&, znCurve*) const { return false; }
    // Moves a free copy of an edge curve, already turned to run along the loop.
    virtual void Carry(znCurve* curve) const = 0;
    // Whether the free ends of an open chain that the step does not move are left in place
    // (poles) instead of getting an edge of zero length.
    virtual bool KeepsPoles() const { return false; }
};

// The edge curve of h turned to run along h, as a free copy; false when the edge is
// straight (no curve, an owned one or one without data).
bool CurveAlong(const znHalfEdge* h, znCurve* out);

// One step of the loop from first to second (as ClassifyLoop answers them): an edge from
// each vertex to its place, and a side face along each edge, closed by the moved edge. The
// side faces are given empty surfaces. first and second then name the same places on the
// moved copy.
void StepLoop(znHalfEdge*& first, znHalfEdge*& second, int closed, const LoopMotion& motion);

// Runs step(first, second, closed) on every loop of the face from its first, with the ends
// ClassifyLoop finds. The loops are listed before the first step: steps add faces, but
// every loop stays in this face.
template <class Step>
void ForEachLoop(znFace* face, Step step) {
    std::vector<znLoop*> loops;
    for (znLoop* l = face->LoopRing(); l != nullptr; l = l->Next())
        loops.push_back(l);
    for (znLoop* l : loops) {
        znHalfEdge* first = nullptr;
        znHalfEdge* second = nullptr;
        const int closed = znSsOp0::ClassifyLoop(l, &first, &second);
        step(first, second, closed);
    }
}

// The SS kind a profile of that CS kind becomes; znErrInvCsType for any but 0 and 1.
int SsKindForProfile(const znCs* profile);

// Both caps get empty surfaces, moved first, once both are found fillable (znErrNoIntpl
// otherwise); the outputs, when given, receive them.
void TieCaps(znFace* moved, znFace* kept, znSurface** movedOut, znSurface** keptOut);
// Every face of the shell without a surface gets one, in face order; a face that cannot
// be filled stops it with znErrNoIntpl.
void TieBareFaces(znShell* shell);

// znErrInvCvSeq: the profile's faces are not one or two faces of one loop each.
[[noreturn]] void RefuseFaces();
int LoopCount(const znFace* face);

// The profile's face that moves and the one that stays (null for an open profile): with
// two faces the first moves when movesFirst says so for it, else the second. A third face
// or a face with more than one loop is refused.
template <class Pred>
void ProfileFaces(znShell* shell, Pred movesFirst, znFace** moved, znFace** kept) {
    znFace* a = shell->FaceRing();
    if (a == nullptr) RefuseFaces();
    znFace* b = a->Next();
    if (b != nullptr && b->Next() != nullptr) RefuseFaces();
    if (b != nullptr && !movesFirst(a)) std::swap(a, b);
    if (LoopCount(a) != 1 || (b != nullptr && LoopCount(b) != 1)) RefuseFaces();
    *moved = a;
    *kept = b;
}

}  // namespace znsteps
