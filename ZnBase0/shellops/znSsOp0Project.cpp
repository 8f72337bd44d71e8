// Profiles carried onto planes by parallel projection: a vertex slides along the sweep
// direction until it meets the plane, and a cubic edge becomes the cubic of its projected
// control points, which is exact because the projection is affine. The sweeps build on
// these steps.
#include <cmath>

#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Steps.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSsOp0Swp";

constexpr int kLinePointParallel = 3101;
constexpr int kLineControlParallel = 3102;
constexpr int kLineControlCount = 3103;

znVector Projected(const znVector& x, const znVector& direction, const znVector& origin,
                   const znVector& normal) {
    znVector out;
    if (znSsOp0::ProjectAlong(x, direction, origin, normal, &out) == 0) {
        throw znErrInvVector(kUnit, kLinePointParallel);
    }
    return out;
}

class Projection : public znsteps::LoopMotion {
  public:
    Projection(const znVector& direction, const znVector& origin, const znVector& normal)
        : direction_(direction), origin_(origin), normal_(normal) {}

    znVector Place(const znVector& position) const override {
        return Projected(position, direction_, origin_, normal_);
    }
    znPoint NewPoint(const znVertex*, const znVector& place) const override {
        znPoint p;
        p.SetPosition(place, 0.0);
        return p;
    }
    void Carry(znCurve* curve) const override {
        znCurve projected;
        znSsOp0::ProjectCurveAlong(*curve, direction_, origin_, normal_, &projected);
        *curve = projected;
    }
    // The point the vertex of h moves to becomes its own, in the old point's tolerance;
    // unless check is off, only when it is not there already.
    void MoveVertex(znHalfEdge* h, bool check) const {
        znVertex* v = h->Vertex();
        const znVector place = Place(v->Position());
        if (check && (place - v->Position()).IsZero() != 0) return;
        znPoint p = znsteps::LoopMotion::NewPoint(v, place);
        zn_World->Euler()->TiePoint(v, &p);
    }
    // The edge's curve replaced by its projection, running the way it ran.
    void MoveCurve(znHalfEdge* h) const {
        const znCurve* curve = h->Edge()->Curve();
        if (curve == nullptr || curve->IsOwned() != 0 || curve->Data() == nullptr) return;
        const bool reversed = curve->IsReversed() != 0;
        znCurve forward = reversed ? curve->Copy(-1.0).ReversedCopy() : curve->Copy(-1.0);
        Carry(&forward);
        znCurve moved = reversed ? forward.ReversedCopy() : forward;
        zn_World->Euler()->TieCurve(h->Edge(), &moved);
    }

  private:
    znVector direction_;
    znVector origin_;
    znVector normal_;
};

// The next half-edge along a profile that has been extruded: past the side edge at its
// end.
znHalfEdge* NextAlongProfile(const znHalfEdge* h) {
    return h->Next()->Mate()->Next();
}

}  // namespace

int znSsOp0::ProjectAlong(const znVector& x, const znVector& direction, const znVector& origin,
                          const znVector& normal, znVector* out) {
    const double b = direction * normal;
    if (std::fabs(b) > znEps::Current().DistTol()) {
        *out = x + (((origin - x) * normal) / b) * direction;
        return 1;
    }
    if ((origin - x).IsZero() != 0) {
        *out = x;
        return 1;
    }
    return 0;
}

void znSsOp0::ProjectCurveAlong(const znCurve& curve, const znVector& direction,
                                const znVector& origin, const znVector& normal, znCurve* out) {
    // A line has no control points: that refusal comes from the curve itself.
    znArray<znVector> points = curve.ControlPoints();
    const int n = points.Size();
    if (n < 4) throw znErrNoModule(kUnit, kLineControlCount);
    const bool reversed = curve.IsReversed() != 0;
    znVector projected[4];
    for (int i = 0; i < 4; ++i) {
        const znVector& p = points[reversed ? n - 1 - i : i];
        if (ProjectAlong(p, direction, origin, normal, &projected[i]) == 0) {
            throw znErrInvVector(kUnit, kLineControlParallel);
        }
    }
    out->SetBezier(projected, 0.0);
}

void znSsOp0::ExtrudeLoopToPlane(znHalfEdge*& start, znHalfEdge*& end, int closed,
                                 const znVector& direction, const znVector& origin,
                                 const znVector& normal) {
    znsteps::StepLoop(start, end, closed, Projection(direction, origin, normal));
}

void znSsOp0::ExtrudeFaceLoopsToPlane(znFace* face, const znVector& direction,
                                      const znVector& origin, const znVector& normal) {
    znsteps::ForEachLoop(face, [&](znHalfEdge* start, znHalfEdge* end, int closed) {
        ExtrudeLoopToPlane(start, end, closed, direction, origin, normal);
    });
}

void znSsOp0::MoveChainOntoPlane(znHalfEdge* start, znHalfEdge* end, int closed,
                                 const znVector& direction, const znVector& origin,
                                 const znVector& normal) {
    const Projection onto(direction, origin, normal);
    znHalfEdge* a = closed != 0 ? NextAlongProfile(start) : start;
    onto.MoveVertex(a, true);
    while (a != end) {
        onto.MoveVertex(a->Next(), false);
        onto.MoveCurve(a);
        a = NextAlongProfile(a);
    }
    if (closed != 0) onto.MoveCurve(a);
}

int znSsOp0::ShellOnPlane(const znShell* shell, const znVector& point, const znVector& normal) {
    for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        if (e->Curve() == nullptr || e->Curve()->IsOnPlane(point, normal) == 0) return 0;
    }
    return 1;
}
