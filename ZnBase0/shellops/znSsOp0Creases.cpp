// Recovering crease factors from a Gregory shell: an edge or vertex at which the surface
// is not smooth gets factor 0, so that rounding the shell's polygon again keeps the crease.
// Smoothness is judged from the curves alone, by the tangents of the edges around each
// vertex: on a smooth surface they share one plane.
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Round.h"
#include "znVertex.h"

namespace {

constexpr const char* kUnit = "znRndOp0";
constexpr int kLineSharpenNoShape = 501;
constexpr int kLineSharpenUntied = 502;
constexpr int kLineSharpenKind = 503;
constexpr int kLineResetNoShape = 511;
constexpr int kLineResetUntied = 512;
constexpr int kLineResetKind = 513;

// Tangents shorter than this are no tangents.
constexpr double kDist = 1e-6;

struct Lines {
    int noShape, untied, kind;
};
constexpr Lines kSharpenLines{kLineSharpenNoShape, kLineSharpenUntied, kLineSharpenKind};
constexpr Lines kResetLines{kLineResetNoShape, kLineResetUntied, kLineResetKind};

znShell* GregoryShell(znSs* shape, const Lines& lines) {
    if (shape == nullptr) throw znErrTempElem(kUnit, lines.noShape);
    znShell* shell = shape->Shell();
    if (shell == nullptr) throw znErrIndElem(kUnit, lines.untied);
    if (shape->ShapeKind() != 1) throw znErrInvSsType(kUnit, lines.kind);
    return shell;
}

// The start tangent of the half-edge's curve taken along the half-edge. A Bezier whose
// first inner control point sits on its end has a zero start tangent; its direction is
// then that of the second inner point, scaled as the tangent would be. False when even
// that is zero.
bool Tangent(const znHalfEdge* he, znVector& out) {
    znCurve curve;
    he->GetCurve(curve);
    znVector t;
    if (curve.StartTangent(&t) == nullptr) return false;
    if (t.IsZero(kDist)) {
        znVector q0, q3, t3;
        if (curve.StartPoint(&q0) == nullptr || curve.EndPoint(&q3) == nullptr ||
            curve.EndTangent(&t3) == nullptr) {
            return false;
        }
        t = 1.5 * ((q3 - t3 / 3.0) - q0);
        if (t.IsZero(kDist)) return false;
    }
    out = t;
    return true;
}

bool HasSurface(const znHalfEdge* he) {
    const znFace* f = he->Face();
    return f != nullptr && f->Surface() != nullptr;
}

// Whether the surface is smooth across the edge of t at the vertex where t starts: the
// tangents of t and of its two rotation neighbours there lie in one plane (on one line
// when the vertex has only the two edges), and the face corners on both sides of t are
// true corners. A tangent-continuous corner means the edge leaves along a face's rim, so
// its neighbours' tangents say nothing about the surface across it.
bool SmoothEnd(const znHalfEdge* t, double tolerance) {
    const znHalfEdge* before = t->Prev();
    const znHalfEdge* w = before->Mate();
    const znHalfEdge* d = t->Mate()->Next();
    if (t == w || t == d) return true;
    znVector tt, tw, td;
    if (!Tangent(t, tt) || !Tangent(w, tw) || !Tangent(d, td)) return false;
    if (before->Relate(*t, 1) != 0 || t->Mate()->Relate(*d, 1) != 0) return false;
    const znVector P = t->Vertex()->Position();
    if (w == d) return P.IsCollinear(P + tt, P + tw, tolerance) != 0;
    return P.IsPlanarQuad(P + tt, P + tw, P + td, tolerance) != 0;
}

// Sharp for the vertex pass: factor 0, or the border of an opening.
bool IsSharp(const znEdge* edge) {
    if (znSsOp0::EdgeRoundFactor(edge, nullptr) == 0.0) return true;
    return HasSurface(edge->FirstHalfEdge()) != HasSurface(edge->SecondHalfEdge());
}

// The two edges that decide whether the vertex is a corner: its only two, or its only two
// sharp ones. False when there are not exactly two such.
bool CornerPair(const znVertex* vertex, const znHalfEdge*& a, const znHalfEdge*& b) {
    const znHalfEdge* u = vertex->HalfEdge();
    if (u == nullptr || u->Edge() == nullptr) return false;
    const znHalfEdge* s = u->Mate()->Next();
    if (s == u) return false;
    if (s->Mate()->Next() == u) {
        a = u;
        b = s;
        return true;
    }
    int found = 0;
    const znHalfEdge* he = u;
    do {
        if (IsSharp(he->Edge())) {
            if (++found > 2) return false;
            (found == 1 ? a : b) = he;
        }
        he = he->Mate()->Next();
    } while (he != u);
    return found == 2;
}

}  // namespace

void znSsOp0::SharpenAtCreases(znSs* gregoryShape, double tolerance) {
    znShell* shell = GregoryShell(gregoryShape, kSharpenLines);
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        if (!znround::IsInterior(e)) continue;
        const bool smooth = SmoothEnd(e->FirstHalfEdge(), tolerance) &&
                            SmoothEnd(e->SecondHalfEdge(), tolerance);
        if (!smooth) ChangeEdgeRoundFactor(e, 0.0);
    }
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        const znHalfEdge* a = nullptr;
        const znHalfEdge* b = nullptr;
        if (!CornerPair(v, a, b)) continue;
        znVector ta, tb;
        const znVector P = v->Position();
        const bool straight =
            Tangent(a, ta) && Tangent(b, tb) && P.IsCollinear(P + ta, P + tb, tolerance) != 0;
        if (!straight) ChangeVertexRoundFactor(v, 0.0);
    }
}

void znSsOp0::ResetRoundFactors(znSs* gregoryShape) {
    znShell* shell = GregoryShell(gregoryShape, kResetLines);
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
        RemoveEdgeRoundFactor(e, nullptr);
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        RemoveVertexRoundFactor(v, nullptr);
}
