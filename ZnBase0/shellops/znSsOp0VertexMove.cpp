// Moving, rotating, scaling and transforming single vertices. On a polygon shell or a
// polyline set the edges are straight and simply follow the vertex. On a Bezier shape the
// edges at the vertex are made straight before it moves, so that no curve ever ends off
// its vertex in between, and then, when asked, rebuilt from their saved control points:
// the end point follows the vertex and the inner point next to it takes the same
// transform, which turns and stretches the tangent with the vertex while the far half of
// each curve stays.
#include <cmath>
#include <functional>
#include <vector>

#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znMatrix.h"
#include "znPoint.h"
#include "znReach.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Reach.h"
#include "znSsOp0Round.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSsOp0";
constexpr int kLineRotateAxis = 601;
constexpr int kLineRotateReach = 602;
constexpr int kLineRotateAngle = 603;
constexpr int kLineMoveReach = 611;
constexpr int kLineScaleReach = 621;
constexpr int kLineScaleFactor = 622;
constexpr int kLineTransformMatrix = 631;
constexpr int kLineMovedReach = 641;

using znSsOp0Reach::InReach;

using PointMap = std::function<znVector(const znVector&)>;

// The edge's curve as four control points in the edge's direction. Anything but a cubic
// Bezier of its own (a straight edge, a line) counts as the evenly spaced cubic of its
// chord, which is the same geometry.
znSsOp0::BezierPoints EdgeBezier(const znEdge* edge) {
    const znCurve* curve = edge->Curve();
    if (curve != nullptr && curve->IsOwned() == 0 && curve->DataClass() == 2) {
        const znArray<znVector> data = curve->ControlPoints();
        if (data.Size() == 4) {
            if (curve->IsReversed() != 0) return {data[3], data[2], data[1], data[0]};
            return {data[0], data[1], data[2], data[3]};
        }
    }
    const znVector A = edge->FirstHalfEdge()->Vertex()->Position();
    const znVector B = edge->SecondHalfEdge()->Vertex()->Position();
    return {A, (2.0 * A + B) / 3.0, (A + 2.0 * B) / 3.0, B};
}

znVertex* VertexOf(znPoint* point) {
    return static_cast<znVertex*>(point->Link());
}

// Moves the vertex to the image of its position and, when keepCurves asks for it and the
// shape has curves, gives the edges at it their saved curves with the vertex's end moved.
// The image and the moved inner control points are checked before the first change.
void MapVertex(znVertex* vertex, int keepCurves, const PointMap& map) {
    const znVector moved = map(vertex->Position());
    if (!InReach(moved)) throw znErrInvVector(kUnit, kLineMovedReach);
    const znShapeElem* shape = vertex->Shell() != nullptr ? vertex->Shell()->Shape() : nullptr;
    if (keepCurves != 0 && shape != nullptr && shape->ShapeKind() != 0) {
        std::vector<znHalfEdge*> fan;
        znround::Fan(vertex, fan);
        for (const znHalfEdge* h : fan) {
            const znEdge* e = h->Edge();
            const znSsOp0::BezierPoints cps = EdgeBezier(e);
            const znVector& inner = e->FirstHalfEdge()->Vertex() == vertex ? cps[1] : cps[2];
            if (!InReach(map(inner))) throw znErrInvVector(kUnit, kLineMovedReach);
        }
    }
    const std::vector<znSsOp0::BezierPoints> saved =
        znSsOp0::SaveAndStraightenEdges(vertex, keepCurves);
    znEuler& euler = *zn_World->Euler();
    znPoint point;
    point.SetPosition(moved, 0.0);
    euler.TiePoint(vertex, &point);
    if (saved.empty()) return;
    std::vector<znHalfEdge*> fan;
    znround::Fan(vertex, fan);
    for (std::size_t k = 0; k < fan.size() && k < saved.size(); ++k) {
        znEdge* e = fan[k]->Edge();
        znSsOp0::BezierPoints cps = saved[k];
        if (e->FirstHalfEdge()->Vertex() == vertex) {
            cps[0] = moved;
            cps[1] = map(cps[1]);
        } else {
            cps[3] = moved;
            cps[2] = map(cps[2]);
        }
        znCurve curve;
        curve.SetBezier(cps.data(), 0.0);
        euler.TieCurve(e, &curve);
    }
}

}  // namespace

std::vector<znSsOp0::BezierPoints> znSsOp0::SaveAndStraightenEdges(znVertex* vertex,
                                                                   int keepCurves) {
    std::vector<BezierPoints> saved;
    const znShapeElem* shape = vertex->Shell() != nullptr ? vertex->Shell()->Shape() : nullptr;
    if (shape == nullptr || shape->ShapeKind() == 0) return saved;
    std::vector<znHalfEdge*> fan;
    znround::Fan(vertex, fan);
    znEuler& euler = *zn_World->Euler();
    for (znHalfEdge* he : fan) {
        znEdge* e = he->Edge();
        if (keepCurves != 0) saved.push_back(EdgeBezier(e));
        znCurve straight;
        euler.TieCurve(e, &straight);
    }
    return saved;
}

void znSsOp0::MoveVertex(znPoint* vertex, const znVector& offset, int keepCurves) {
    CheckVertex(vertex, 1, 1);
    if (!InReach(offset)) throw znErrInvVector(kUnit, kLineMoveReach);
    znVertex* v = VertexOf(vertex);
    MapVertex(v, keepCurves, [&](const znVector& x) { return x + offset; });
    UpdateRndLists(v);
}

void znSsOp0::RotateVertex(znPoint* vertex, const znVector& centre, const znVector& axis,
                           double angle, int keepCurves) {
    CheckVertex(vertex, 1, 1);
    // Normalising reads the squared length, which must be a number first.
    if (!InReach(axis) || !InReach(centre)) throw znErrInvVector(kUnit, kLineRotateReach);
    if (!std::isfinite(angle)) throw znErrInvAngle(kUnit, kLineRotateAngle);
    znVector unit = axis;
    unit.Normalize();
    if (unit.IsZero()) throw znErrInvVector(kUnit, kLineRotateAxis);
    znVertex* v = VertexOf(vertex);
    MapVertex(v, keepCurves, [&](const znVector& x) {
        znVector y = x;
        y.RotateAbout(centre, unit, angle);
        return y;
    });
    UpdateRndLists(v);
}

void znSsOp0::ScaleVertex(znPoint* vertex, const znVector& centre, double factor, int keepCurves) {
    CheckVertex(vertex, 1, 1);
    if (!InReach(centre)) throw znErrInvVector(kUnit, kLineScaleReach);
    if (!std::isfinite(factor)) throw znErrInvNumber(kUnit, kLineScaleFactor);
    znVertex* v = VertexOf(vertex);
    MapVertex(v, keepCurves, [&](const znVector& x) {
        znVector y = x;
        y.ScaleAbout(centre, factor);
        return y;
    });
    UpdateRndLists(v);
}

void znSsOp0::TransformVertex(znPoint* vertex, const znMatrix& matrix, int keepCurves) {
    CheckVertex(vertex, 1, 1);
    if (!znIsFinite(matrix)) throw znErrInvMatrix(kUnit, kLineTransformMatrix);
    znVertex* v = VertexOf(vertex);
    MapVertex(v, keepCurves, [&](const znVector& x) { return x * matrix; });
    UpdateRndLists(v);
}
