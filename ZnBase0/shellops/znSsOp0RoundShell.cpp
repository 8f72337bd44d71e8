// Rounding a polygon shell in place: the shell becomes a Gregory shell whose vertices sit
// at their rounded positions and whose edges are the cubic Beziers of their two tangent
// vectors. Every change goes through the Euler module into the caller's open step, so
// one undo gives the polygon shell back.
#include <algorithm>

#include "znAtData.h"
#include "znCurve.h"
#include "znCvLib.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znPtLib.h"
#include "znReach.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Round.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znRndOp0";
constexpr int kLineNoShape = 101;
constexpr int kLineUntied = 102;
constexpr int kLineNotPolygon = 103;
constexpr int kLineOutOfReach = 104;

// Takes a half-edge's tangent out of the results; false when it was taken before.
bool TakeTangent(znround::RoundResults& results, const znHalfEdge* he, znVector& out) {
    return results.tangents.Take(he, out);
}

// The geometry is made by the libraries straight into the element handed to the tie: the
// setters assign a finished element into an existing one, a copy more for every vertex
// and edge of the shell. Without a library the setters report its absence.
znPoint RoundedPoint(const znPtLib* points, const znVector& position) {
    if (points != nullptr) return points->MakePoint(position, 0.0);
    znPoint point;
    point.SetPosition(position, 0.0);
    return point;
}

znCurve BezierCurve(const znCvLib* curves, const znVector* cps) {
    if (curves != nullptr) return curves->MakeBezier(cps, 0.0);
    znCurve curve;
    curve.SetBezier(cps, 0.0);
    return curve;
}

// The edge's curve from its two end tangents; left alone when the Bezier would only be
// the chord with evenly spaced control points.
void TieEdgeCurve(znEuler& euler, const znCvLib* curves, znEdge* edge, const znVector& T0,
                  const znVector& T1) {
    const znVector P0 = edge->FirstHalfEdge()->Vertex()->Position();
    const znVector P1 = edge->SecondHalfEdge()->Vertex()->Position();
    if ((P1 - P0 - T0).IsZero() && (P0 - P1 - T1).IsZero()) return;
    const znVector cps[4] = {P0, P0 + T0 / 3.0, P1 + T1 / 3.0, P1};
    znCurve curve = BezierCurve(curves, cps);
    euler.TieCurve(edge, &curve);
}

}  // namespace

bool znround::WithinRoundReach(const znShell* shell) {
    double coords = 0.0;
    double factors = 1.0;
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        const znVector& p = v->Position();
        for (int i = 0; i < 3; ++i)
            coords = std::max(coords, znMagnitude(p[i]));
    }
    for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        for (const znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
            const znVector f = znSsOp0::HalfEdgeRoundFactor(h, nullptr);
            for (int i = 0; i < 3; ++i)
                factors = std::max(factors, znMagnitude(f[i]));
        }
    }
    // Written so that a NaN or an overflow of the product answers no.
    return coords * factors <= kRoundReach;
}

void znround::DropLoopCentres(znShell* shell) {
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next())
            l->RemoveAttr(kLoopCentre, 0);
    }
}

void znround::BuildRoundedShell(znShell* shell, RoundResults& results) {
    znEuler& euler = *zn_World->Euler();
    const znPtLib* points = zn_World->PointLibrary();
    const znCvLib* curves = zn_World->CurveLibrary();
    // Every position was computed before the first vertex moves.
    std::size_t i = 0;
    for (znVertex* v = shell->VertexRing(); v != nullptr && i < results.positions.size();
         v = v->Next()) {
        znPoint point = RoundedPoint(points, results.positions[i++]);
        euler.TiePoint(v, &point);
    }
    std::vector<znHalfEdge*> fan;
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        Fan(v, fan);
        for (znHalfEdge* h : fan) {
            znEdge* e = h->Edge();
            znVector T0, T1;
            const bool first = TakeTangent(results, e->FirstHalfEdge(), T0);
            TakeTangent(results, e->SecondHalfEdge(), T1);
            // The edge was built from its other end already.
            if (!first) continue;
            TieEdgeCurve(euler, curves, e, T0, T1);
        }
    }
}

void znSsOp0::RoundShell(znSs* polygonShape) {
    if (polygonShape == nullptr) throw znErrTempElem(kUnit, kLineNoShape);
    znShell* shell = polygonShape->Shell();
    if (shell == nullptr) throw znErrIndElem(kUnit, kLineUntied);
    if (polygonShape->ShapeKind() != 0) throw znErrInvSsType(kUnit, kLineNotPolygon);
    if (!znround::WithinRoundReach(shell)) throw znErrInvVector(kUnit, kLineOutOfReach);
    // The loop centres are the means of the unmoved vertices, which the core takes from
    // the loops themselves when they carry no stored centre; a centre left from an earlier
    // pass in the same step would be stale.
    znround::DropLoopCentres(shell);
    zn_World->Euler()->SetShellShape(shell, -1, 1);
    MakeRoundPositions(shell, 0);
}
