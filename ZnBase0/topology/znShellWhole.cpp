// The test of a shell built from outside the Euler operators: the geometry its kind needs,
// and that geometry meeting the topology. One pass over the vertex and edge rings; only
// the curves with data of their own are evaluated, at their two ends.
#include "znShellWhole.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "znCurve.h"
#include "znEdge.h"
#include "znHalfEdge.h"
#include "znPoint.h"
#include "znShell.h"
#include "znVector.h"
#include "znVertex.h"

namespace {

znShellLack Lack(znShellLack::Kind kind, const znElem* element, const znVertex* vertex = nullptr) {
    znShellLack lack;
    lack.kind = kind;
    lack.element = element;
    lack.vertex = vertex;
    return lack;
}

double Magnitude(const znVector& v) {
    return std::max({std::fabs(v.GetX()), std::fabs(v.GetY()), std::fabs(v.GetZ())});
}

// Whether an end of a curve lies on a vertex's point. Evaluating the end and writing the
// numbers as text each round at the size of the coordinates, which far from the origin
// can pass a fine tolerance: a few units of the last place are allowed on top.
bool EndMeets(const znVector& end, const znPoint& point, double tolerance) {
    const znVector& at = point.Position();
    const double rounding = 8.0 * DBL_EPSILON * std::max(Magnitude(end), Magnitude(at));
    return (end - at).Length() <= tolerance + rounding;
}

znShellLack VertexLack(const znVertex& v) {
    // The tie refuses a point without a position in space, and a tied point keeps its
    // data. A vertex alone in its loop has no edge to give a position to.
    if (v.Point() != nullptr) return znShellLack();
    const znHalfEdge* h = v.HalfEdge();
    const bool endsAnEdge = h != nullptr && h->Edge() != nullptr;
    return endsAnEdge ? Lack(znShellLack::kNoPoint, &v) : znShellLack();
}

znShellLack EdgeLack(const znEdge& e, double tolerance) {
    const znCurve* c = e.Curve();
    if (c == nullptr) return Lack(znShellLack::kNoCurve, &e);
    // An owned curve is its edge's line whatever data it caches; a curve without data is
    // the straight edge. The tie refuses a curve in a parameter space.
    if (c->IsOwned() || c->Data() == nullptr) return znShellLack();
    const znVertex* from = e.FirstHalfEdge()->Vertex();
    const znVertex* to = e.SecondHalfEdge()->Vertex();
    // The vertices were asked first; a vertex whose half-edge is the lone one of a loop
    // while edges end at it would not have been.
    if (from->Point() == nullptr) return Lack(znShellLack::kNoPoint, from);
    if (to->Point() == nullptr) return Lack(znShellLack::kNoPoint, to);
    const double tol = std::max(tolerance, c->Tolerance());
    znVector end;
    if (c->StartPoint(&end) != nullptr &&
        !EndMeets(end, *from->Point(), std::max(tol, from->Point()->Tolerance()))) {
        return Lack(znShellLack::kCurveStartsAway, &e, from);
    }
    if (c->EndPoint(&end) != nullptr &&
        !EndMeets(end, *to->Point(), std::max(tol, to->Point()->Tolerance()))) {
        return Lack(znShellLack::kCurveEndsAway, &e, to);
    }
    return znShellLack();
}

}  // namespace

znShellLack znFindShellLack(const znShell& shell, double tolerance) {
    if (shell.Shape() == nullptr) return znShellLack();
    for (const znVertex* v = shell.VertexRing(); v != nullptr; v = v->Next()) {
        if (const znShellLack lack = VertexLack(*v)) return lack;
    }
    for (const znEdge* e = shell.EdgeRing(); e != nullptr; e = e->Next()) {
        if (const znShellLack lack = EdgeLack(*e, tolerance)) return lack;
    }
    return znShellLack();
}
