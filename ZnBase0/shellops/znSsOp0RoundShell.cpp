// Rounding a polygon shell in place: the shell becomes a Gregory shell whose vertices sit
// at their rounded positions and whose edges are the cubic Beziers of their two tangent
// vectors. Every change goes through the Euler module into the caller's open step, so
// one undo gives the polygon shell back.
#include "znAtData.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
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

// Takes a temporary vector off the element; false when it had none.
bool TakeVector(znElem* elem, const char* name, znVector& out) {
    const znAtDataPtr value = elem->RemoveAttr(name, 0);
    if (!value || value->ValueType() != 3 || value->Count() < 1) return false;
    out = static_cast<const znVector*>(value->Data())[0];
    return true;
}

// The edge's curve from its two end tangents; left alone when the Bezier would only be
// the chord with evenly spaced control points.
void TieEdgeCurve(znEuler& euler, znEdge* edge, const znVector& T0, const znVector& T1) {
    const znVector P0 = edge->FirstHalfEdge()->Vertex()->Position();
    const znVector P1 = edge->SecondHalfEdge()->Vertex()->Position();
    if ((P1 - P0 - T0).IsZero() && (P0 - P1 - T1).IsZero()) return;
    const znVector cps[4] = {P0, P0 + T0 / 3.0, P1 + T1 / 3.0, P1};
    znCurve curve;
    curve.SetBezier(cps, 0.0);
    euler.TieCurve(edge, &curve);
}

}  // namespace

void znround::BuildRoundedShell(znShell* shell) {
    znEuler& euler = *zn_World->Euler();
    // Every position was computed before the first vertex moves.
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        znVector H;
        if (!TakeVector(v, kRoundedPosition, H)) continue;
        znPoint point;
        point.SetPosition(H, 0.0);
        euler.TiePoint(v, &point);
    }
    std::vector<znHalfEdge*> fan;
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        Fan(v, fan);
        if (fan.empty() && v->HalfEdge() != nullptr) v->HalfEdge()->Loop()->RemoveAttr(kLoopCentre, 0);
        for (znHalfEdge* h : fan) {
            znEdge* e = h->Edge();
            znHalfEdge* h1 = e->FirstHalfEdge();
            znHalfEdge* h2 = e->SecondHalfEdge();
            h1->Loop()->RemoveAttr(kLoopCentre, 0);
            h2->Loop()->RemoveAttr(kLoopCentre, 0);
            znVector T0, T1;
            const bool first = TakeVector(h1, kTangent, T0);
            TakeVector(h2, kTangent, T1);
            // The edge was built from its other end already.
            if (!first) continue;
            TieEdgeCurve(euler, e, T0, T1);
        }
    }
}

void znSsOp0::RoundShell(znSs* polygonShape) {
    if (polygonShape == nullptr) throw znErrTempElem(kUnit, kLineNoShape);
    znShell* shell = polygonShape->Shell();
    if (shell == nullptr) throw znErrIndElem(kUnit, kLineUntied);
    if (polygonShape->ShapeKind() != 0) throw znErrInvSsType(kUnit, kLineNotPolygon);
    RoundLoopPoints(shell, 0);
    zn_World->Euler()->SetShellShape(shell, -1, 1);
    MakeRoundPositions(shell, 0);
}
