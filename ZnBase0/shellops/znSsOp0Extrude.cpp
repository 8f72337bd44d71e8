// Extrusion: a loop swept along a straight vector leaves a side face along each of its
// edges and itself moves to the far end. A curve set so becomes a tube, a strip or, with
// caps, a closed solid; a face of a surface shell moves out with walls back to its old
// place.
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znShellForward.h"
#include "znSsOp0.h"
#include "znSsOp0Reach.h"
#include "znSsOp0Steps.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSsOp0Gen";

constexpr int kLineZeroVector = 2101;
constexpr int kLineOutOfReach = 2102;

// The offset, and every vertex of the shell moved by it, must stay in reach.
void CheckMoveInReach(const znShell* shell, const znVector& offset) {
    bool inReach = znSsOp0Reach::InReach(offset);
    for (const znVertex* v = shell->VertexRing(); v != nullptr && inReach; v = v->Next())
        inReach = znSsOp0Reach::InReach(v->Position() + offset);
    if (!inReach) throw znErrInvVector(kUnit, kLineOutOfReach);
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
    znsteps::ForEachLoop(face, [&](znHalfEdge* first, znHalfEdge* second, int closed) {
        ExtrudeLoop(first, second, closed, offset);
    });
}

znSs* znSsOp0::ExtrudeCs(znCs* profile, const znVector& offset, int caps, znSurface** farCap,
                         znSurface** nearCap) {
    if (farCap != nullptr) *farCap = nullptr;
    if (nearCap != nullptr) *nearCap = nullptr;
    if (offset.IsZero() != 0) throw znErrInvVector(kUnit, kLineZeroVector);
    // The curve-shape element goes with the change of shape; the shell stays.
    znShell* shell = znshellfwd::ShellOf(profile);
    CheckMoveInReach(shell, offset);
    Euler().SetShellShape(shell, -1, znsteps::SsKindForProfile(profile));

    // The side whose normal points along the offset moves, so that both caps face
    // outwards. The area form leaves the face's normal cache alone.
    const auto alongOffset = [&](znFace* f) {
        double area = 0.0;
        return f->OuterLoop()->Normal(&area) * offset >= 0.0;
    };
    znFace* moved = nullptr;
    znFace* near = nullptr;
    znsteps::ProfileFaces(shell, alongOffset, &moved, &near);

    ExtrudeFaceLoops(moved, offset);

    if (caps != 0 && near != nullptr) znsteps::TieCaps(moved, near, farCap, nearCap);
    return shell->SurfaceSet();
}

znSurface* znSsOp0::ExtrudeFace(znSurface* surface, const znVector& offset) {
    CheckFace(surface, 1);
    auto* face = static_cast<znFace*>(surface->Link());
    CheckMoveInReach(face->Shell(), offset);
    znEuler& euler = Euler();
    euler.DetachSurface(face);
    ExtrudeFaceLoops(face, offset);
    znSurface empty;
    euler.TieSurface(face, &empty);
    return face->Surface();
}
