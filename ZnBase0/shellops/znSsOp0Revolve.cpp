// Revolution: a lathe. A profile turns about an axis in equal steps, each leaving a ring of
// side faces behind it; a full turn closes on itself, a partial one may be capped. On a
// Gregory shell the edges the vertices travel along are circular arcs, which keeps each
// step within a quarter turn.
#include <cmath>
#include <numbers>

#include "znCurve.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModuleAccess.h"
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

constexpr int kLineAngleRange = 2211;
constexpr int kLineStepCount = 2212;
constexpr int kLineAxis = 2213;
constexpr int kLineStepAngle = 2214;
constexpr int kLineAxisReach = 2215;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The largest step an arc edge may span: a quarter turn, with room for rounding.
constexpr double kQuarterTurn = std::numbers::pi / 2.0 + 1e-6;

// The foot of p on the axis through point along the unit direction.
znVector Foot(const znVector& p, const znVector& point, const znVector& axis) {
    return point + ((p - point) * axis) * axis;
}

// Counts below 1 would make no step and then seam the unmoved profile onto itself; an
// axis of any other length would misplace the feet, the poles and the arcs, and one whose
// squared length is no number cannot even be measured.
void CheckStepsAndAxis(int steps, const znVector& axisPoint, const znVector& axis) {
    if (steps < 1) throw znErrInvAngle(kUnit, kLineStepCount);
    if (!znSsOp0Reach::InReach(axisPoint) || !znSsOp0Reach::InReach(axis))
        throw znErrInvVector(kUnit, kLineAxisReach);
    if (znEps::Current().IsSame21(axis.Length2(), 1.0, -1.0) == 0) throw znErrInvVector(kUnit, kLineAxis);
}

class Turn : public znsteps::LoopMotion {
  public:
    Turn(const znVector& point, const znVector& axis, double step, bool arcs)
        : point_(point), axis_(axis), step_(step), arcs_(arcs) {}

    znVector Place(const znVector& position) const override {
        znVector o = position;
        o.RotateAbout(point_, axis_, step_);
        return o;
    }
    // The cubic from m to o whose end tangents meet where the circle's tangents at m and o
    // do, which puts its middle on the circle.
    bool TrailCurve(const znVector& m, const znVector& o, znCurve* out) const override {
        if (!arcs_ || (o - m).IsZero() != 0) return false;
        const znVector c = Foot(m, point_, axis_);
        const double radius = (m - c).Length();
        znVector z = ((m - c) + (o - c)) / 2.0;
        z.Normalize();
        const znVector apex = c + z * (radius / std::cos(step_ / 2.0));
        out->SetThreePoint(m, apex, o, 1.0, 0.0);
        return true;
    }
    void Carry(znCurve* curve) const override { curve->Rotate(point_, axis_, step_); }
    bool KeepsPoles() const override { return true; }

  private:
    znVector point_;
    znVector axis_;
    double step_;
    bool arcs_;
};

// The angle within the angle tolerance of a full turn becomes exactly one; angles of no
// turn or of more than a full one are refused, and so is a non-finite one, which no range
// test catches and which would only surface as refused vertices halfway through.
double CheckedAngle(double angle) {
    const znEps& eps = znEps::Current();
    const double t = eps.RelTol() < 0.0 ? eps.DistTol() : eps.RelTol();
    if (!std::isfinite(angle) || std::fabs(angle) <= t || angle - kTwoPi > t ||
        angle + kTwoPi < -t) {
        throw znErrInvAngle(kUnit, kLineAngleRange);
    }
    if (std::fabs(angle - kTwoPi) <= t) return kTwoPi;
    if (std::fabs(angle + kTwoPi) <= t) return -kTwoPi;
    return angle;
}

}  // namespace

void znSsOp0::RevolveLoopStep(znHalfEdge*& first, znHalfEdge*& second, int closed,
                              const znVector& axisPoint, const znVector& axis, double step,
                              int plainEdges) {
    const znSs* ss = first->Vertex()->Shell()->SurfaceSet();
    const bool gregory = ss != nullptr && ss->ShapeKind() == 1;
    const bool arcs = gregory && plainEdges == 0;
    if (arcs && std::fabs(step) > kQuarterTurn) throw znErrInvAngle(kUnit, kLineStepAngle);
    znsteps::StepLoop(first, second, closed, Turn(axisPoint, axis, step, arcs));
}

void znSsOp0::RevolveFaceLoops(znFace* face, const znVector& axisPoint, const znVector& axis,
                               double angle, int steps, int plainEdges) {
    const double step = angle / steps;
    znsteps::ForEachLoop(face, [&](znHalfEdge* first, znHalfEdge* second, int closed) {
        // A chain runs against the axis in the sense of the turn, so that its side faces
        // face outwards.
        const znVector along = second->Vertex()->Position() - first->Vertex()->Position();
        if (closed == 0 && (along * axis) * step > 0.0) std::swap(first, second);
        for (int i = 0; i < steps; ++i)
            RevolveLoopStep(first, second, closed, axisPoint, axis, step, plainEdges);
    });
}

znSs* znSsOp0::RevolveCs(znCs* profile, const znVector& axisPoint, const znVector& axis,
                         double angle, int steps, int caps, int plainEdges, znSurface** farCap,
                         znSurface** nearCap) {
    if (farCap != nullptr) *farCap = nullptr;
    if (nearCap != nullptr) *nearCap = nullptr;
    angle = CheckedAngle(angle);
    CheckStepsAndAxis(steps, axisPoint, axis);
    znShell* shell = znshellfwd::ShellOf(profile);
    Euler().SetShellShape(shell, -1, znsteps::SsKindForProfile(profile));

    // Of a closed profile, the side whose normal turns with the positive sense about the
    // axis at its centre moves, whatever the angle's sign.
    const auto turnsForward = [&](znFace* f) {
        znLoop* outer = f->OuterLoop();
        double area = 0.0;
        const znVector n = outer->Normal(&area);
        const znVector q = outer->Center();
        return n * znVector::Cross(axis, q - Foot(q, axisPoint, axis)) >= 0.0;
    };
    znFace* moved = nullptr;
    znFace* near = nullptr;
    znsteps::ProfileFaces(shell, turnsForward, &moved, &near);

    RevolveFaceLoops(moved, axisPoint, axis, angle, steps, plainEdges);

    if (std::fabs(angle) == kTwoPi) {
        if (near != nullptr)
            ZipLoopPair(moved->LoopRing(), near->LoopRing());
        else
            ZipLoop(moved->LoopRing());
        if (caps != 0) znsteps::TieBareFaces(shell);
    } else if (caps != 0 && near != nullptr) {
        znsteps::TieCaps(moved, near, farCap, nearCap);
    }
    return shell->SurfaceSet();
}

znSurface* znSsOp0::RevolveFace(znSurface* surface, const znVector& axisPoint,
                                const znVector& axis, double angle, int steps, int plainEdges) {
    CheckFace(surface, 1);
    if (!std::isfinite(angle)) throw znErrInvAngle(kUnit, kLineAngleRange);
    CheckStepsAndAxis(steps, axisPoint, axis);
    auto* face = static_cast<znFace*>(surface->Link());
    znEuler& euler = Euler();
    euler.DetachSurface(face);
    RevolveFaceLoops(face, axisPoint, axis, angle, steps, plainEdges);
    znSurface empty;
    euler.TieSurface(face, &empty);
    return face->Surface();
}
