// Extrusion: a loop swept along a straight vector leaves a side face along each of its
// edges and itself moves to the far end. A curve set so becomes a tube, a strip or, with
// caps, a closed solid; a face of a surface shell moves out with walls back to its old
// place.
#include <utility>
#include <vector>

#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znShellForward.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSsOp0Gen";

constexpr int kLineZeroVector = 2101;
constexpr int kLineCsKind = 2102;
constexpr int kLineFaceCount = 2103;
constexpr int kLineLoopCount = 2104;
constexpr int kLineCapFill = 2105;

znEuler& Euler() {
    return *zn_World->Euler();
}

// A free point at the start of h moved by the offset.
znPoint MovedStart(const znHalfEdge* h, const znVector& offset) {
    znPoint p;
    const znPoint* start = h->Vertex()->Point();
    p.SetPosition(h->Vertex()->Position() + offset, start != nullptr ? start->Tolerance() : 0.0);
    return p;
}

// The side face along h: the top edge joins the two verticals at h's ends and carries
// h's curve moved by the offset (none for a straight edge); the face becomes part of the
// shape. Returns the next bottom half-edge of the loop.
znHalfEdge* BuildSide(znHalfEdge* h, const znVector& offset) {
    znCurve top;
    const znCurve* curve = h->Edge()->Curve();
    const bool curved = curve != nullptr && curve->IsOwned() == 0 && curve->Data() != nullptr;
    if (curved) {
        top = curve->Copy(-1.0);
        if (h->Edge()->FirstHalfEdge() != h) top = top.ReversedCopy();
        top.Translate(offset);
    }
    znEuler& euler = Euler();
    euler.Mef(h->Prev(), h->Next()->Next(), curved ? &top : nullptr);
    znSurface empty;
    euler.TieSurface(h->Face(), &empty);
    return h->Next()->Mate()->Next();
}

// The number of loops of the face.
int LoopCount(const znFace* face) {
    int n = 0;
    for (const znLoop* l = face->LoopRing(); l != nullptr; l = l->Next())
        ++n;
    return n;
}

// Whether the face builder can fill the face's boundary: a cap that cannot be filled is
// refused before either cap is tied.
bool CanFill(znFace* face) {
    znSurface trial;
    face->MakeSurface(trial, 1, 0);
    return trial.Data() != nullptr && trial.IsOwned() == 0;
}

}  // namespace

void znSsOp0::ExtrudeLoop(znHalfEdge* first, znHalfEdge* second, int closed,
                          const znVector& offset) {
    znEuler& euler = Euler();
    znHalfEdge* h = closed != 0 ? first->Next() : first;
    const znPoint bottom = MovedStart(h, offset);
    euler.Mev(h, &bottom, nullptr);
    while (h != second) {
        const znPoint end = MovedStart(h->Next(), offset);
        euler.Mev(h->Next(), &end, nullptr);
        h = BuildSide(h, offset);
    }
    // The vertical at the closing edge's end was the first one made.
    if (closed != 0) BuildSide(h, offset);
}

void znSsOp0::ExtrudeFaceLoops(znFace* face, const znVector& offset) {
    // The loops are listed first: the side faces are new faces, but no loop of this face
    // is made or removed on the way.
    std::vector<znLoop*> loops;
    for (znLoop* l = face->LoopRing(); l != nullptr; l = l->Next())
        loops.push_back(l);
    for (znLoop* l : loops) {
        znHalfEdge* first = nullptr;
        znHalfEdge* second = nullptr;
        const int closed = ClassifyLoop(l, &first, &second);
        ExtrudeLoop(first, second, closed, offset);
    }
}

znSs* znSsOp0::ExtrudeCs(znCs* profile, const znVector& offset, int caps, znSurface** farCap,
                         znSurface** nearCap) {
    if (farCap != nullptr) *farCap = nullptr;
    if (nearCap != nullptr) *nearCap = nullptr;
    if (offset.IsZero() != 0) throw znErrInvVector(kUnit, kLineZeroVector);
    // The curve-shape element goes with the change of shape; the shell stays.
    znShell* shell = znshellfwd::ShellOf(profile);
    const int csKind = profile->ShapeKind();
    if (csKind != 0 && csKind != 1) throw znErrInvCsType(kUnit, kLineCsKind);
    Euler().SetShellShape(shell, -1, csKind);

    znFace* moved = shell->FaceRing();
    if (moved == nullptr) throw znErrInvCvSeq(kUnit, kLineFaceCount);
    znFace* near = moved->Next();
    if (near != nullptr && near->Next() != nullptr) throw znErrInvCvSeq(kUnit, kLineFaceCount);
    if (near != nullptr) {
        // The side whose normal points along the offset moves, so that both caps face
        // outwards. The area form leaves the face's normal cache alone.
        double area = 0.0;
        if (moved->OuterLoop()->Normal(&area) * offset < 0.0) std::swap(moved, near);
        if (LoopCount(near) != 1) throw znErrInvCvSeq(kUnit, kLineLoopCount);
    }
    if (LoopCount(moved) != 1) throw znErrInvCvSeq(kUnit, kLineLoopCount);

    ExtrudeFaceLoops(moved, offset);

    if (caps != 0 && near != nullptr) {
        if (!CanFill(moved) || !CanFill(near)) throw znErrNoIntpl(kUnit, kLineCapFill);
        znSurface empty;
        Euler().TieSurface(moved, &empty);
        Euler().TieSurface(near, &empty);
        if (farCap != nullptr) *farCap = moved->Surface();
        if (nearCap != nullptr) *nearCap = near->Surface();
    }
    return shell->SurfaceSet();
}

znSurface* znSsOp0::ExtrudeFace(znSurface* surface, const znVector& offset) {
    CheckFace(surface, 1);
    auto* face = static_cast<znFace*>(surface->Link());
    znEuler& euler = Euler();
    euler.DetachSurface(face);
    ExtrudeFaceLoops(face, offset);
    znSurface empty;
    euler.TieSurface(face, &empty);
    return face->Surface();
}
