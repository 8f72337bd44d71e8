// Reverse rounding: a Gregory shell back into the control mesh that rounds to it. The
// rounded position of every vertex is linear in the control positions (the corner ratios
// depend on the factors and the topology only), so the control positions are the
// solution of one sparse system per coordinate whose rows are the rounding's own
// weights. The half-edge factors are then fitted so that the rounding also gives back
// the curves' end tangents, as far as the forward rounding's projection onto the sector
// planes lets it.
#include <cmath>
#include <vector>

#include "znAtData.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSparMat.h"
#include "znSsOp0.h"
#include "znSsOp0Round.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znRndOp0";
constexpr int kLineNoShape = 201;
constexpr int kLineUntied = 202;
constexpr int kLineNotGregory = 203;

constexpr const char* kTangent = "H%RndVec";
constexpr const char* kHalfEdgeFactor = "H@RndFact";

// The distance tolerance of the factor comparison.
constexpr double kDist = 1e-6;
// The fit's 3 x 3 solve fails on a basis whose volume is not above both of these.
constexpr double kBasisVolume = 1e-8;
constexpr double kRelTol = 1e-9;

// The tangent of the edge's curve at the start of the half-edge, oriented along it; the
// chord for an edge without curve data.
znVector StartTangentOf(const znHalfEdge* he) {
    const znEdge* e = he->Edge();
    const znVector from = he->Vertex()->Position();
    const znVector to = he->Next()->Vertex()->Position();
    const znCurve* curve = e->Curve();
    znVector t;
    if (curve == nullptr) return to - from;
    if (he == e->FirstHalfEdge()) {
        if (curve->StartTangent(&t) == nullptr) return to - from;
        return t;
    }
    if (curve->EndTangent(&t) == nullptr) return to - from;
    return -t;
}

// Takes the stored tangent off the half-edge; false when it carried none.
bool TakeTangent(znHalfEdge* he, znVector& out) {
    const znAtDataPtr value = he->RemoveAttr(kTangent, 0);
    if (!value || value->ValueType() != 3 || value->Count() < 1) return false;
    out = static_cast<const znVector*>(value->Data())[0];
    return true;
}

// t = x b + y c + z d by Cramer's rule; false for a basis too flat to solve in.
bool SolveInBasis(const znVector& t, const znVector& b, const znVector& c, const znVector& d,
                  znVector& xyz) {
    const double volume = b * znVector::Cross(c, d);
    if (!(std::fabs(volume) > kBasisVolume) || !(std::fabs(volume) > kRelTol)) return false;
    xyz = znVector(t * znVector::Cross(c, d), b * znVector::Cross(t, d), b * znVector::Cross(c, t)) /
          volume;
    return true;
}

// Adds w to entry (row, column), onto what is there already.
void Add(znSparMat& m, int row, int column, double w) {
    m.Set(row, column, m.Get(row, column) + w);
}

}  // namespace

void znSsOp0::UpdateRoundShell(znSs* gregoryShape) {
    if (gregoryShape == nullptr) throw znErrTempElem(kUnit, kLineNoShape);
    znShell* shell = gregoryShape->Shell();
    if (shell == nullptr) throw znErrIndElem(kUnit, kLineUntied);
    if (gregoryShape->ShapeKind() != 1) throw znErrInvSsType(kUnit, kLineNotGregory);
    // The tangents go with the curves when the shell turns polygon.
    SetRoundVectors(shell);
    try {
        zn_World->Euler()->SetShellShape(shell, -1, 0);
        SolveUnroundPositions(shell);
    } catch (...) {
        // The fit that takes the tangents off did not run; they are not recorded, so the
        // cancel of the step would leave them.
        for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
            e->FirstHalfEdge()->RemoveAttr(kTangent, 0);
            e->SecondHalfEdge()->RemoveAttr(kTangent, 0);
        }
        throw;
    }
}

void znSsOp0::SetRoundVectors(znShell* shell) {
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        znround::SetVector(e->FirstHalfEdge(), kTangent, StartTangentOf(e->FirstHalfEdge()));
        znround::SetVector(e->SecondHalfEdge(), kTangent, StartTangentOf(e->SecondHalfEdge()));
    }
}

void znSsOp0::RoundMatrixRow(znVertex* vertex, int sharpCount, int sharpVertex,
                             const std::vector<int>& sharp, const std::vector<double>& ratios,
                             znSparMat& matrix, int row, const VertexRows& rows) {
    std::vector<znHalfEdge*> fan;
    znround::Fan(vertex, fan);
    const int n = static_cast<int>(fan.size());
    const auto idx = [n](int i) { return static_cast<std::size_t>(((i % n) + n) % n); };
    const auto column = [&rows](const znVertex* v) { return rows.at(v); };
    switch (znround::PositionRule(n, sharpCount, sharpVertex)) {
        case znround::RoundedAt::kCornerMean:
            // Q(k) = own P + out (P + W)/2 + centre (mean of the loop) + in (P + Pb)/2,
            // averaged over the n corners.
            for (int k = 0; k < n; ++k) {
                znHalfEdge* he = fan[idx(k)];
                const znround::CornerWeights w =
                    znround::CornerPointWeights(ratios[idx(k)], ratios[idx(k - 1)]);
                Add(matrix, row, row, (w.own + w.out / 2 + w.in / 2) / n);
                Add(matrix, row, column(he->Next()->Vertex()), w.out / 2 / n);
                Add(matrix, row, column(he->Prev()->Vertex()), w.in / 2 / n);
                int c = 0;
                const znHalfEdge* h = he;
                do {
                    ++c;
                    h = h->Next();
                } while (h != he);
                do {
                    Add(matrix, row, column(h->Vertex()), w.centre / c / n);
                    h = h->Next();
                } while (h != he);
            }
            break;
        case znround::RoundedAt::kCreaseMid:
            // The midpoint of the two crease points (1 - g) P + g W.
            for (int k = 0; k < n; ++k) {
                if (sharp[idx(k)] == 0) continue;
                const double g = znround::CreaseShare(ratios[idx(k)]);
                Add(matrix, row, row, (1 - g) / 2);
                Add(matrix, row, column(fan[idx(k)]->Next()->Vertex()), g / 2);
            }
            break;
        case znround::RoundedAt::kStays:
            matrix.Set(row, row, 1.0);
            break;
    }
}

void znSsOp0::SolveUnroundPositions(znShell* shell, int* steps) {
    // The rows are a table beside the vertices: nothing of the numbering outlives the call.
    VertexRows rows;
    std::vector<znVertex*> vertices;
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        rows.emplace(v, static_cast<int>(vertices.size()));
        vertices.push_back(v);
    }
    const int count = static_cast<int>(vertices.size());
    if (count <= 1) return;

    znSparMat matrix(count);
    std::vector<int> sharp;
    std::vector<double> ratios;
    for (int i = 0; i < count; ++i) {
        znVertex* v = vertices[static_cast<std::size_t>(i)];
        int sharpVertex = 0;
        const int j = CornerRatios(v, &sharpVertex, sharp, ratios);
        RoundMatrixRow(v, j, sharpVertex, sharp, ratios, matrix, i, rows);
    }

    // All three coordinates are solved before the first vertex moves, so that a failed
    // solve leaves every vertex where it was.
    std::vector<znVector> solved(static_cast<std::size_t>(count));
    std::vector<double> b(static_cast<std::size_t>(count));
    std::vector<double> x(static_cast<std::size_t>(count));
    for (int axis = 0; axis < 3; ++axis) {
        for (std::size_t i = 0; i < b.size(); ++i) {
            b[i] = vertices[i]->Position()[axis];
            x[i] = b[i];
        }
        matrix.Solve(b.data(), x.data(), nullptr, steps != nullptr ? &steps[axis] : nullptr);
        for (std::size_t i = 0; i < x.size(); ++i)
            solved[i][axis] = x[i];
    }
    znEuler& euler = *zn_World->Euler();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        znPoint point;
        point.SetPosition(solved[i], 0.0);
        euler.TiePoint(vertices[i], &point);
    }

    int single = 0;
    ShellRoundFactor(shell, nullptr, &single);
    if (single == 0) {
        FitHalfEdgeFactors(shell);
        return;
    }
    // The factors stay as they are; the tangents are of no further use.
    std::vector<znHalfEdge*> fan;
    for (znVertex* v : vertices) {
        znround::Fan(v, fan);
        for (znHalfEdge* he : fan)
            he->RemoveAttr(kTangent, 0);
    }
}

void znSsOp0::FitHalfEdgeFactors(znShell* shell) {
    // The loop centres are the means of the present vertices, which the core takes from
    // the loops when they carry no stored centre; one left from earlier would be stale.
    znround::DropLoopCentres(shell);
    const double K = znround::FactorScale(shell);
    std::vector<int> sharp;
    std::vector<double> ratios;
    std::vector<znVector> corners, edgePoints;
    std::vector<znHalfEdge*> fan;
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        znround::Fan(v, fan);
        const int n = static_cast<int>(fan.size());
        if (n == 0) continue;
        int sharpVertex = 0;
        const int j = CornerRatios(v, &sharpVertex, sharp, ratios);
        znVector H;
        RoundVertex(v, j, sharpVertex, sharp, ratios, H, &corners, &edgePoints);
        znVector G0, N1, N2;
        znround::FrameNormals(fan, corners, G0, N1, N2);
        for (int k = 0; k < n; ++k) {
            znHalfEdge* he = fan[static_cast<std::size_t>(k)];
            znVector T;
            if (!TakeTangent(he, T)) continue;
            znVector b, c, d;
            if (EdgeFrame(H, G0, N1, N2, corners, edgePoints, k, b, c, d) == 0) continue;
            // The forward rounding makes T = 4 s (F' - H) with F' - H = (x b + y c + z d)/K.
            znVector xyz;
            if (!SolveInBasis(T / (4.0 * ChainFactor(he, n)), b, c, d, xyz)) continue;
            const znVector factor = K * xyz;
            if ((znVector(0.0, 1.0, 0.0) - factor).IsZero(kDist)) {
                if (he->GetAttr(kHalfEdgeFactor)) he->RemoveAttr(kHalfEdgeFactor, 0);
            } else {
                znAtDataPtr value(new znAtVector(kHalfEdgeFactor));
                value->SetValues(&factor, 1);
                he->SetAttr(value.Get(), 0);
            }
        }
    }
}
