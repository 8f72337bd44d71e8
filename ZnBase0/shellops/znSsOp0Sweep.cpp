// Sweeps: a curve-set profile carried onto a plane along one direction, or along a
// polyline path band by band, each band a projection of the copy before it onto the mitre
// plane at the segment's end. The profile's shell becomes the surface shell in place.
#include "znCurve.h"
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
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSsOp0Swp";

constexpr int kLineZeroVector = 3201;
constexpr int kLinePathKind = 3202;
constexpr int kLineStartOffCycle = 3203;
constexpr int kLineStartOffChain = 3204;
constexpr int kLineProfileOffPlane = 3205;
constexpr int kLineOutOfReach = 3206;

// The point and the unit tangent of h's curve, taken along h, at t.
znVector PointAt(const znHalfEdge* h, double t) {
    znCurve c;
    h->GetCurve(c);
    znVector p = h->Vertex()->Position();
    c.Evaluate(t, &p, nullptr, nullptr);
    return p;
}
znVector TangentAt(const znHalfEdge* h, double t) {
    znCurve c;
    h->GetCurve(c);
    znVector d;
    c.Evaluate(t, nullptr, &d, nullptr);
    d.Normalize();
    return d;
}

// The plane where the path turns from a into b halves the angle between them.
znVector MitreNormal(const znHalfEdge* a, const znHalfEdge* b) {
    znVector n = TangentAt(a, 1.0) + TangentAt(b, 0.0);
    n.Normalize();
    return n;
}

// Of a closed profile, the side facing along the direction moves.
auto FacesAlong(const znVector& direction) {
    return [direction](znFace* f) {
        double area = 0.0;
        return f->OuterLoop()->Normal(&area) * direction >= 0.0;
    };
}

bool StartsAt(const znHalfEdge* h, const znPoint* start) {
    const znPoint* p = h->Vertex()->Point();
    return p != nullptr && p->IsEqual(*start) != 0;
}

// Whether the profile lies across the path where h leaves.
bool ProfileAcross(const znShell* profile, const znHalfEdge* h) {
    return znSsOp0::ShellOnPlane(profile, h->Vertex()->Position(), TangentAt(h, 0.0)) != 0;
}

// The first path half-edge on a cycle: the one leaving the start vertex across whose
// direction the profile lies, tried both ways round.
znHalfEdge* StartOnCycle(const znShell* path, const znPoint* start, const znShell* profile) {
    znVertex* v = path->VertexRing();
    while (v != nullptr && !StartsAt(v->HalfEdge(), start))
        v = v->Next();
    if (v == nullptr) throw znErrInvPoint(kUnit, kLineStartOffCycle);
    znHalfEdge* u = v->HalfEdge();
    if (ProfileAcross(profile, u)) return u;
    u = u->Prev()->Mate();
    if (ProfileAcross(profile, u)) return u;
    throw znErrInvCvSeq(kUnit, kLineProfileOffPlane);
}

// The first path half-edge on a chain: leaving a free end, or the vertex next to one.
znHalfEdge* StartOnChain(const znShell* path, const znPoint* start, const znShell* profile) {
    znHalfEdge* first = nullptr;
    znHalfEdge* second = nullptr;
    znSsOp0::ClassifyLoop(path->FaceRing()->LoopRing(), &first, &second);
    for (znHalfEdge* u : {first, first->Mate(), second, second->Mate()}) {
        if (!StartsAt(u, start)) continue;
        if (!ProfileAcross(profile, u)) throw znErrInvCvSeq(kUnit, kLineProfileOffPlane);
        return u;
    }
    throw znErrInvPoint(kUnit, kLineStartOffChain);
}

}  // namespace

znSs* znSsOp0::SweepCs(znCs* profile, const znVector& direction, const znVector& planePoint,
                       const znVector& planeNormal, int caps, znSurface** sweptCap,
                       znSurface** otherCap) {
    if (sweptCap != nullptr) *sweptCap = nullptr;
    if (otherCap != nullptr) *otherCap = nullptr;
    // Normalising reads the squared lengths, which must be numbers first.
    if (!znSsOp0Reach::InReach(direction) || !znSsOp0Reach::InReach(planePoint) ||
        !znSsOp0Reach::InReach(planeNormal)) {
        throw znErrInvVector(kUnit, kLineOutOfReach);
    }
    if (direction.IsZero() != 0 || planeNormal.IsZero() != 0) {
        throw znErrInvVector(kUnit, kLineZeroVector);
    }
    znVector d = direction;
    d.Normalize();
    znVector n = planeNormal;
    n.Normalize();
    znShell* shell = znshellfwd::ShellOf(profile);
    Euler().SetShellShape(shell, -1, znsteps::SsKindForProfile(profile));
    znFace* swept = nullptr;
    znFace* other = nullptr;
    znsteps::ProfileFaces(shell, FacesAlong(d), &swept, &other);

    ExtrudeFaceLoopsToPlane(swept, d, planePoint, n);

    if (caps != 0 && other != nullptr) znsteps::TieCaps(swept, other, sweptCap, otherCap);
    return shell->SurfaceSet();
}

znSs* znSsOp0::SweepCsAlongPath(znCs* profile, znCs* path, znPoint* start, int caps,
                                znSurface** sweptCap, znSurface** otherCap) {
    if (sweptCap != nullptr) *sweptCap = nullptr;
    if (otherCap != nullptr) *otherCap = nullptr;
    znShell* shell = znshellfwd::ShellOf(profile);
    const znShell* pathShell = znshellfwd::ShellOf(path);
    const int ssKind = znsteps::SsKindForProfile(profile);
    if (path->ShapeKind() != 0) throw znErrInvCsType(kUnit, kLinePathKind);
    if (start == nullptr || pathShell->EdgeRing() == nullptr) {
        throw znErrInvPoint(kUnit, kLineStartOffChain);
    }
    const bool closedPath = path->ClassifyBoundary(nullptr, nullptr) == 0;
    znHalfEdge* u = closedPath ? StartOnCycle(pathShell, start, shell)
                               : StartOnChain(pathShell, start, shell);

    Euler().SetShellShape(shell, -1, ssKind);
    znFace* swept = nullptr;
    znFace* other = nullptr;
    znsteps::ProfileFaces(shell, FacesAlong(TangentAt(u, 0.0)), &swept, &other);

    SweepFaceAlongPath(swept, u, closedPath ? 1 : 0);

    if (closedPath) {
        // The last copy of the profile lies on the first.
        if (other != nullptr)
            ZipLoopPair(swept->LoopRing(), other->LoopRing());
        else
            ZipLoop(swept->LoopRing());
        if (caps != 0 && other != nullptr) znsteps::TieBareFaces(shell);
    } else if (caps != 0 && other != nullptr) {
        znsteps::TieCaps(swept, other, sweptCap, otherCap);
    }
    return shell->SurfaceSet();
}

void znSsOp0::SweepFaceAlongPath(znFace* face, znHalfEdge* u, int closedPath) {
    znHalfEdge* last = nullptr;
    if (closedPath != 0) {
        last = u->Prev();
    } else {
        znHalfEdge* first = nullptr;
        znHalfEdge* second = nullptr;
        ClassifyLoop(u->Loop(), &first, &second);
        last = (u == second ? first : second)->Prev();
    }
    znsteps::ForEachLoop(face, [&](znHalfEdge* start, znHalfEdge* end, int closed) {
        znHalfEdge* const firstStart = start;
        znHalfEdge* const firstEnd = end;
        for (znHalfEdge* o = u; o != last; o = o->Next()) {
            ExtrudeLoopToPlane(start, end, closed, TangentAt(o, 0.0), PointAt(o, 1.0),
                               MitreNormal(o, o->Next()));
        }
        const znVector joint = PointAt(last, 1.0);
        if (closedPath != 0) {
            // The last band ends on the mitre plane at the start, and the first copy is
            // moved onto it so that the two meet.
            const znVector mitre = MitreNormal(last, u);
            ExtrudeLoopToPlane(start, end, closed, TangentAt(last, 0.0), joint, mitre);
            MoveChainOntoPlane(firstStart, firstEnd, closed, TangentAt(u, 0.0), joint, mitre);
        } else {
            const znVector across = TangentAt(last, 1.0);
            ExtrudeLoopToPlane(start, end, closed, across, joint, across);
        }
    });
}
