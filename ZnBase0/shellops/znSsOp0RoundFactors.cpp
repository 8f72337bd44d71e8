// Setting and resetting the round factors. The factors are recorded attributes, so every
// change lands in the caller's open history step. A change that alters how a vertex of a
// linked polygon shell rounds marks that vertex; the Gregory partner is rebuilt from the
// marks at the next re-rounding, so a change that forgets a mark leaves it stale.
#include <algorithm>
#include <cmath>

#include "znAtData.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znHalfEdge.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Reach.h"
#include "znVertex.h"

namespace {

constexpr const char* kUnit = "znRndOp0";
constexpr int kLineShellNoShape = 431;
constexpr int kLineShellUntied = 432;
constexpr int kLineHalfEdgeReach = 433;

constexpr const char* kShellFactor = "S@RndFact";
constexpr const char* kEdgeFactor = "E@RndFact";
constexpr const char* kVertexFactor = "V@RndFact";
constexpr const char* kHalfEdgeFactor = "H@RndFact";

// Edge and vertex factors below zero, and those that are no number, round as sharp.
double SharpWhenInvalid(double factor) {
    return factor >= 0.0 ? factor : 0.0;
}

void StoreReals(znElem* elem, const char* name, const double* values, int count) {
    znAtDataPtr value(new znAtReal(name));
    value->SetValues(values, count);
    elem->SetAttr(value.Get(), 0);
}

// Removes the factor when the element holds anything under its name, whatever the reads
// made of it.
void Drop(znElem* elem, const char* name) {
    if (elem->GetAttr(name)) elem->RemoveAttr(name, 0);
}

znShell* ShellOfShape(znSs* shape) {
    if (shape == nullptr) throw znErrTempElem(kUnit, kLineShellNoShape);
    znShell* shell = shape->Shell();
    if (shell == nullptr) throw znErrIndElem(kUnit, kLineShellUntied);
    return shell;
}

znEdge* EdgeOf(znCurve* curve) {
    return static_cast<znEdge*>(curve->Link());
}

znVertex* VertexOf(znPoint* point) {
    return static_cast<znVertex*>(point->Link());
}

znHalfEdge* SideOf(znEdge* edge, int side) {
    return side == 1 ? edge->FirstHalfEdge() : edge->SecondHalfEdge();
}

}  // namespace

void znSsOp0::SetShellRoundFactor(znSs* shape, double factor, int single) {
    znShell* shell = ShellOfShape(shape);
    // A NaN would pass any clamp and make every rounded position NaN.
    const double f = std::isfinite(factor) ? std::clamp(factor, -1.0, 1.0) : 0.0;
    const double values[2] = {f, 0.0};
    StoreReals(shell, kShellFactor, values, single != 0 ? 1 : 2);
}

void znSsOp0::ChangeEdgeRoundFactor(znEdge* edge, double factor) {
    const double f = SharpWhenInvalid(factor);
    int present = 0;
    if (EdgeRoundFactor(edge, &present) == f && present != 0) return;
    UpdateRndLists(edge->FirstHalfEdge()->Vertex());
    UpdateRndLists(edge->SecondHalfEdge()->Vertex());
    StoreReals(edge, kEdgeFactor, &f, 1);
}

void znSsOp0::SetEdgeRoundFactor(znCurve* edge, double factor) {
    CheckEdge(edge, 2, -1);
    ChangeEdgeRoundFactor(EdgeOf(edge), factor);
}

void znSsOp0::ChangeVertexRoundFactor(znVertex* vertex, double factor) {
    const double f = SharpWhenInvalid(factor);
    int present = 0;
    if (VertexRoundFactor(vertex, &present) == f && present != 0) return;
    UpdateRndLists(vertex);
    StoreReals(vertex, kVertexFactor, &f, 1);
}

void znSsOp0::SetVertexRoundFactor(znPoint* vertex, double factor) {
    CheckVertex(vertex, 2, -1);
    ChangeVertexRoundFactor(VertexOf(vertex), factor);
}

void znSsOp0::SetHalfEdgeRoundFactor(znCurve* edge, int side, const znVector& factor) {
    CheckEdge(edge, 2, -1);
    if (!znSsOp0Reach::InReach(factor)) throw znErrInvVector(kUnit, kLineHalfEdgeReach);
    znEdge* e = EdgeOf(edge);
    znHalfEdge* he = SideOf(e, side);
    int present = 0;
    const znVector old = HalfEdgeRoundFactor(he, &present);
    if (present != 0 && old.GetX() == factor.GetX() && old.GetY() == factor.GetY() &&
        old.GetZ() == factor.GetZ()) {
        return;
    }
    // The half-edge factor moves the edge's adjusted edge points, which both end vertices'
    // roundings read.
    UpdateRndLists(e->FirstHalfEdge()->Vertex());
    UpdateRndLists(e->SecondHalfEdge()->Vertex());
    znAtDataPtr value(new znAtVector(kHalfEdgeFactor));
    value->SetValues(&factor, 1);
    he->SetAttr(value.Get(), 0);
}

double znSsOp0::ResetShellRoundFactor(znSs* shape, int* present, int* single) {
    znShell* shell = shape != nullptr ? shape->Shell() : nullptr;
    const double f = ShellRoundFactor(shell, present, single);
    if (shell != nullptr) Drop(shell, kShellFactor);
    return f;
}

double znSsOp0::RemoveEdgeRoundFactor(znEdge* edge, int* present) {
    const double f = EdgeRoundFactor(edge, present);
    UpdateRndLists(edge->FirstHalfEdge()->Vertex());
    UpdateRndLists(edge->SecondHalfEdge()->Vertex());
    Drop(edge, kEdgeFactor);
    return f;
}

double znSsOp0::ResetEdgeRoundFactor(znCurve* edge, int* present) {
    CheckEdge(edge, 2, -1);
    return RemoveEdgeRoundFactor(EdgeOf(edge), present);
}

double znSsOp0::RemoveVertexRoundFactor(znVertex* vertex, int* present) {
    const double f = VertexRoundFactor(vertex, present);
    UpdateRndLists(vertex);
    Drop(vertex, kVertexFactor);
    return f;
}

double znSsOp0::ResetVertexRoundFactor(znPoint* vertex, int* present) {
    CheckVertex(vertex, 2, -1);
    return RemoveVertexRoundFactor(VertexOf(vertex), present);
}

znVector znSsOp0::ResetHalfEdgeRoundFactor(znCurve* edge, int side, int* present) {
    CheckEdge(edge, 2, -1);
    znEdge* e = EdgeOf(edge);
    znHalfEdge* he = SideOf(e, side);
    const znVector v = HalfEdgeRoundFactor(he, present);
    UpdateRndLists(e->FirstHalfEdge()->Vertex());
    UpdateRndLists(e->SecondHalfEdge()->Vertex());
    Drop(he, kHalfEdgeFactor);
    return v;
}
