// Reading the round factors: the shell, edge, vertex and half-edge factors that steer the
// rounding, each answered with its default when the element carries none. The rounding
// core reads through the static forms, which skip the argument checks.
#include <cstdint>

#include "znAtData.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znHalfEdge.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znVertex.h"

namespace {

constexpr const char* kShellFactor = "S@RndFact";
constexpr const char* kEdgeFactor = "E@RndFact";
constexpr const char* kVertexFactor = "V@RndFact";
constexpr const char* kHalfEdgeFactor = "H@RndFact";

void SetOut(int* out, int value) {
    if (out != nullptr) *out = value;
}

// The first double of a real-valued factor, or the default when the element has none (a
// value of another type or without values counts as none).
double RealFactor(const znElem* elem, const char* name, double fallback, int* present,
                  int* count) {
    const znAtDataPtr value = elem != nullptr ? elem->GetAttr(name) : znAtDataPtr();
    if (!value || value->ValueType() != 2 || value->Count() < 1) {
        SetOut(present, 0);
        SetOut(count, 0);
        return fallback;
    }
    SetOut(present, 1);
    SetOut(count, value->Count());
    return static_cast<const double*>(value->Data())[0];
}

}  // namespace

double znSsOp0::ShellRoundFactor(const znShell* shell, int* present, int* single) {
    int count = 0;
    const double f = RealFactor(shell, kShellFactor, 0.0, present, &count);
    SetOut(single, count == 1 ? 1 : 0);
    return f;
}

double znSsOp0::EdgeRoundFactor(const znEdge* edge, int* present) {
    return RealFactor(edge, kEdgeFactor, 1.0, present, nullptr);
}

double znSsOp0::VertexRoundFactor(const znVertex* vertex, int* present) {
    return RealFactor(vertex, kVertexFactor, 1.0, present, nullptr);
}

znVector znSsOp0::HalfEdgeRoundFactor(const znHalfEdge* he, int* present) {
    const znAtDataPtr value = he != nullptr ? he->GetAttr(kHalfEdgeFactor) : znAtDataPtr();
    if (!value || value->ValueType() != 3 || value->Count() < 1) {
        SetOut(present, 0);
        return znVector(0.0, 1.0, 0.0);
    }
    SetOut(present, 1);
    return static_cast<const znVector*>(value->Data())[0];
}

double znSsOp0::ReadShellRoundFactor(znSs* shape, int* present, int* single) {
    return ShellRoundFactor(shape != nullptr ? shape->Shell() : nullptr, present, single);
}

double znSsOp0::ReadEdgeRoundFactor(znCurve* edge, int* present) {
    CheckEdge(edge, 2, -1);
    return EdgeRoundFactor(static_cast<const znEdge*>(edge->Link()), present);
}

double znSsOp0::ReadVertexRoundFactor(znPoint* vertex, int* present) {
    CheckVertex(vertex, 2, -1);
    return VertexRoundFactor(static_cast<const znVertex*>(vertex->Link()), present);
}

znVector znSsOp0::ReadHalfEdgeRoundFactor(znCurve* edge, int side, int* present) {
    CheckEdge(edge, 2, -1);
    const auto* e = static_cast<const znEdge*>(edge->Link());
    return HalfEdgeRoundFactor(side == 1 ? e->FirstHalfEdge() : e->SecondHalfEdge(), present);
}
