// The cost of a collapse and the position of the merged vertex, for the three models, and
// the ghost rings they are measured over.
#include <cmath>
#include <ostream>

#include "hlDiagnostics.h"
#include "hlMCmdReduction.h"
#include "hlParamCache.h"
#include "znEdge.h"
#include "znHalfEdge.h"
#include "znVertex.h"

namespace {

using At = hlAttrAccessor;

// The weights of the free collapse as double constants: 49/144, 361/2304, 7/12, 19/48.
constexpr double kSelfSquare = 0.34027777777777785;
constexpr double kRingSquare = 0.15668402777777776;
constexpr double kSelf = 0.5833333333333334;
constexpr double kRing = 0.3958333333333333;
// A free collapse whose error is below this costs its ring's size times kFlatCost, so
// that among flat collapses the one with the smaller ring goes first.
constexpr double kLeastError = 1e-9;
constexpr double kFlatCost = 1e-11;
// A walk round a vertex gives up on the entry after this many; the border searches after
// this many turns, and the walk along a fixed vertex's fan after this many steps.
constexpr int kWalkEntries = 100;
constexpr int kBorderTurns = 41;
constexpr int kFanSteps = 40;

void Report(const char* line) { hlremesh::Diagnostics() << line << '\n'; }

znVector Times(const double m[3][3], const znVector& x) {
    return znVector(m[0][0] * x[0] + m[0][1] * x[1] + m[0][2] * x[2], m[1][0] * x[0] + m[1][1] * x[1] + m[1][2] * x[2],
                    m[2][0] * x[0] + m[2][1] * x[1] + m[2][2] * x[2]);
}

znVector VectorB(const hlQuadric& q) { return znVector(q.b[0], q.b[1], q.b[2]); }

// x^T A x + 2 b^T x + c.
double Evaluate(const double a[3][3], const znVector& b, double c, const znVector& x) {
    return x * Times(a, x) + 2.0 * (b * x) + c;
}

// The combined quadric of a collapse onto a given point: A, b and c such that the cost at
// v is v^T A v + 2 b^T v + c.
struct Combined {
    double a[3][3] = {};
    znVector b;
    double c = 0.0;

    double At(const znVector& v) const { return Evaluate(a, b, c, v); }
};

// Q3(v) + the sum of Qj((v + wj) / 2): the fixed-end and border models.
Combined HalfwayRing(const hlQuadric& q3, const std::vector<hlQuadric>& ring, const std::vector<znVector>& points) {
    Combined k;
    q3.FullA(k.a);
    k.b = VectorB(q3);
    k.c = q3.c;
    for (std::size_t j = 0; j < ring.size(); ++j) {
        double aj[3][3];
        ring[j].FullA(aj);
        const znVector r = points[j] / 2.0;
        const znVector ar = Times(aj, r);
        for (int i = 0; i < 3; ++i)
            for (int l = 0; l < 3; ++l) k.a[i][l] += aj[i][l] / 4.0;
        k.b += (ar + VectorB(ring[j])) / 2.0;
        k.c += r * ar + 2.0 * (VectorB(ring[j]) * r) + ring[j].c;
    }
    return k;
}

}  // namespace

bool hlMCmdReduction::Invert3x3(const double m[3][3], double out[3][3]) {
    const double det = m[0][0] * m[1][1] * m[2][2] - m[0][0] * m[1][2] * m[2][1] - m[2][2] * m[1][0] * m[0][1] +
                       m[2][1] * m[1][0] * m[0][2] + m[1][2] * m[0][1] * m[2][0] - m[0][2] * m[1][1] * m[2][0];
    if (!(std::fabs(det) >= 1e-12)) return false;
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out[0][1] = (m[2][1] * m[0][2] - m[0][1] * m[2][2]) / det;
    out[0][2] = (m[1][2] * m[0][1] - m[1][1] * m[0][2]) / det;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out[1][1] = (m[0][0] * m[2][2] - m[2][0] * m[0][2]) / det;
    out[1][2] = (m[1][0] * m[0][2] - m[1][2] * m[0][0]) / det;
    out[2][0] = (m[1][0] * m[2][1] - m[2][0] * m[1][1]) / det;
    out[2][1] = (m[0][1] * m[2][0] - m[2][1] * m[0][0]) / det;
    out[2][2] = (m[1][1] * m[0][0] - m[1][0] * m[0][1]) / det;
    return true;
}

bool hlMCmdReduction::CalculateEdge(znEdge* edge) {
    const int t = params_->EType(edge);
    const int s2 = params_->VType(edge->SecondHalfEdge()->Vertex());
    const int s1 = params_->VType(edge->FirstHalfEdge()->Vertex());
    switch (t) {
        case At::kExcluded:
            // An excluded border edge is still costed as the border edge it is: no
            // interior ring can be walked round it.
            if (hlRefTopology::GetEdgeClass(edge) == hlRefTopology::kBorder) return CalcEdge3(edge);
            [[fallthrough]];
        case At::kInterior:
            return s1 == At::kFree && s2 == At::kFree ? CalcEdge1(edge) : CalcEdge2(edge);
        case At::kBorder: return CalcEdge3(edge);
        case At::kFixed: SetKey(edge, hlEdgeHeap::kFixed); return true;
        default: return true;
    }
}

void hlMCmdReduction::ClearRing() {
    ringQuadrics_.clear();
    ringPoints_.clear();
    wingQuadric1_.Clear();
    wingQuadric2_.Clear();
    edgeQuadric_.Clear();
}

void hlMCmdReduction::PushEdgeQuadric(const znEdge* edge, const znVector& at) {
    hlQuadric q;
    params_->AccumEdge(q, edge);
    ringQuadrics_.push_back(q);
    ringPoints_.push_back(at);
}

bool hlMCmdReduction::WalkEntry(int& walked) const {
    if (walked > kWalkEntries) return false;
    ++walked;
    return true;
}

namespace {

const znVector& StartOf(const znHalfEdge* h) { return h->Vertex()->Position(); }

}  // namespace

bool hlMCmdReduction::GetGhostPEs1(znEdge* edge) {
    ClearRing();
    znHalfEdge* h1 = edge->FirstHalfEdge();
    znHalfEdge* h2 = edge->SecondHalfEdge();
    const znHalfEdge* g2 = h2->Next();
    const znHalfEdge* g1 = h1->Next();
    const znVertex* vD = g2->Next()->Vertex();
    const znVertex* vC = g1->Next()->Vertex();
    const znHalfEdge* stopA = g1->Next()->Mate();
    const znHalfEdge* stopB = g2->Next()->Mate();

    params_->AccumVertex(edgeQuadric_, h1->Vertex());
    params_->AccumVertex(edgeQuadric_, h2->Vertex());
    params_->AccumEdge(edgeQuadric_, edge);
    params_->AccumEdge(wingQuadric1_, g2->Edge());
    params_->AccumEdge(wingQuadric1_, h2->Prev()->Edge());
    params_->AccumEdge(wingQuadric2_, g1->Edge());
    params_->AccumEdge(wingQuadric2_, h1->Prev()->Edge());

    int walked = 0;
    // Round one end from one apex to the other, far ends in order.
    const auto walk = [&](const znHalfEdge* from, const znHalfEdge* stop) {
        for (const znHalfEdge* x = from;;) {
            const znHalfEdge* mate = x->Mate();
            x = mate != nullptr ? mate->Next() : nullptr;
            if (x == stop) return true;
            if (x == nullptr) return false;
            PushEdgeQuadric(x->Edge(), StartOf(x->Next()));
            if (!WalkEntry(walked)) return false;
        }
    };
    ringQuadrics_.push_back(wingQuadric1_);
    ringPoints_.push_back(vD->Position());
    if (!walk(g2, stopA)) return false;
    ringQuadrics_.push_back(wingQuadric2_);
    ringPoints_.push_back(vC->Position());
    return walk(g1, stopB);
}

namespace {

// The half-edge leaving the vertex on a real face whose edge lies on the border, found by
// turning from the vertex's own half-edge; null after the limit of turns.
const znHalfEdge* BorderHalfEdge(const znVertex* vertex) {
    const znHalfEdge* x = vertex->HalfEdge();
    for (int turns = 0; x != nullptr; ++turns) {
        if (hlRefTopology::IsReal(x) && hlRefTopology::GetEdgeClass(x->Edge()) == hlRefTopology::kBorder) return x;
        if (turns == kBorderTurns) return nullptr;
        const znHalfEdge* prev = x->Prev();
        x = prev != nullptr ? prev->Mate() : nullptr;
    }
    return nullptr;
}

// The next half-edge arriving at the vertex x arrives at.
const znHalfEdge* NextArriving(const znHalfEdge* x) {
    const znHalfEdge* mate = x->Mate();
    return mate != nullptr ? mate->Prev() : nullptr;
}

}  // namespace

bool hlMCmdReduction::GetGhostPEs2(znEdge* edge) {
    ClearRing();
    znHalfEdge* h1 = edge->FirstHalfEdge();
    znHalfEdge* h2 = edge->SecondHalfEdge();
    const bool fixedA = params_->VType(h1->Vertex()) == At::kFixedVertex;
    // Y leaves the fixed end F in the triangle (O, F, a); X leaves the other end O in the
    // triangle (F, O, b).
    const znVertex* f = fixedA ? h1->Vertex() : h2->Vertex();
    const znVertex* o = fixedA ? h2->Vertex() : h1->Vertex();
    const znHalfEdge* y = fixedA ? h2->Next() : h1->Next();
    const znHalfEdge* x0 = fixedA ? h1->Next() : h2->Next();
    const znVertex* a = y->Next()->Vertex();
    const znVertex* b = x0->Next()->Vertex();

    params_->AccumVertex(edgeQuadric_, f);
    params_->AccumVertex(edgeQuadric_, o);
    params_->AccumEdge(edgeQuadric_, edge);
    params_->AccumEdge(wingQuadric1_, y->Edge());
    params_->AccumEdge(wingQuadric1_, y->Next()->Edge());
    params_->AccumEdge(wingQuadric2_, x0->Edge());
    params_->AccumEdge(wingQuadric2_, x0->Next()->Edge());

    const znHalfEdge* border = BorderHalfEdge(f);
    if (border == nullptr) {
        Report("error! in GetGhostPEs2 1");
        return false;
    }
    int walked = 0;
    // The half-edges arriving at their vertex after `from`, up to `stop`, each with its
    // start; with `first`, from itself on.
    const auto arriving = [&](const znHalfEdge* from, const znHalfEdge* stop, bool first) {
        const znHalfEdge* x = first ? from : NextArriving(from);
        for (;;) {
            if (x == stop) return true;
            if (x == nullptr) return false;
            PushEdgeQuadric(x->Edge(), StartOf(x));
            if (!WalkEntry(walked)) return false;
            x = NextArriving(x);
        }
    };
    const znHalfEdge* mateX = x0->Mate();
    if (border == y) {
        ringQuadrics_.push_back(wingQuadric1_);
        ringPoints_.push_back(a->Position());
        if (!arriving(y->Next(), mateX, false)) return false;
        ringQuadrics_.push_back(wingQuadric2_);
        ringPoints_.push_back(b->Position());
        // Round the fixed end from b to the border: the first edge that is not interior,
        // the border's, is taken too.
        const znHalfEdge* x = x0->Next();
        for (int steps = 0; params_->EType(x->Edge()) == At::kInterior; ++steps) {
            if (steps == kFanSteps) {
                Report("error! in GetGhostPEs2 2");
                return false;
            }
            x = NextArriving(x);
            if (x == nullptr) return false;
            PushEdgeQuadric(x->Edge(), StartOf(x));
        }
        return true;
    }
    if (!arriving(border->Mate(), y->Mate(), true)) return false;
    ringQuadrics_.push_back(wingQuadric1_);
    ringPoints_.push_back(a->Position());
    if (!arriving(y->Next(), mateX, false)) return false;
    ringQuadrics_.push_back(wingQuadric2_);
    ringPoints_.push_back(b->Position());
    return true;
}

bool hlMCmdReduction::GetGhostPEs3(znEdge* edge) {
    ClearRing();
    const znHalfEdge* real = hlRefTopology::GetRealHalfEdge(edge);
    if (real == nullptr) return false;
    const znVertex* vA = edge->FirstHalfEdge()->Vertex();
    const znVertex* vB = edge->SecondHalfEdge()->Vertex();
    params_->AccumVertex(edgeQuadric_, vB);
    params_->AccumVertex(edgeQuadric_, vA);
    params_->AccumEdge(edgeQuadric_, edge);
    params_->AccumEdge(wingQuadric1_, real->Next()->Edge());
    params_->AccumEdge(wingQuadric1_, real->Prev()->Edge());

    const std::vector<znHalfEdge*> lB = topology_.GetAllHOnV(vB);
    const std::vector<znHalfEdge*> lA = topology_.GetAllHOnV(vA);
    const znHalfEdge* border = BorderHalfEdge(vB);
    if (border == nullptr) {
        Report("error! in GetGhostPEs3 1");
        return false;
    }
    // The fan of one end without its last two spokes, the apex, the fan of the other end
    // without its first two.
    const std::vector<znHalfEdge*>& head = border == real ? lA : lB;
    const std::vector<znHalfEdge*>& tail = border == real ? lB : lA;
    const auto push = [this](const znHalfEdge* x) {
        const znHalfEdge* mate = x->Mate();
        if (mate == nullptr) return false;
        PushEdgeQuadric(x->Edge(), mate->Vertex()->Position());
        return true;
    };
    for (std::size_t j = 0; j + 2 < head.size(); ++j) {
        if (!push(head[j])) return false;
    }
    ringQuadrics_.push_back(wingQuadric1_);
    ringPoints_.push_back(real->Prev()->Vertex()->Position());
    for (std::size_t j = 2; j < tail.size(); ++j) {
        if (!push(tail[j])) return false;
    }
    return true;
}

bool hlMCmdReduction::CalcEdge1(znEdge* edge) {
    const znVector m = (edge->FirstHalfEdge()->Vertex()->Position() + edge->SecondHalfEdge()->Vertex()->Position()) / 2.0;
    if (!GetGhostPEs1(edge)) {
        Report("Error in CalcEdge1, 1");
        return false;
    }
    const int n = static_cast<int>(ringPoints_.size());
    if (n > kRingLimit) {
        SetKey(edge, hlEdgeHeap::kDropped);
        params_->SetType(edge, At::kExcluded);
        return true;
    }
    znVector sum;
    for (const znVector& w : ringPoints_) sum += w;
    const znVector c0 = sum * 10.0 / 24.0 / static_cast<double>(n);

    // Q3((7/12) v + c0) + the sum of Qj((19/48) v + rj), expanded.
    Combined k;
    double a3[3][3];
    edgeQuadric_.FullA(a3);
    const znVector b3 = VectorB(edgeQuadric_);
    const znVector a3c0 = Times(a3, c0);
    for (int i = 0; i < 3; ++i)
        for (int l = 0; l < 3; ++l) k.a[i][l] = kSelfSquare * a3[i][l];
    k.b = kSelf * (a3c0 + b3);
    k.c = c0 * a3c0 + 2.0 * (b3 * c0) + edgeQuadric_.c;
    for (int j = 0; j < n; ++j) {
        const znVector& before = ringPoints_[static_cast<std::size_t>((j + n - 1) % n)];
        const znVector& after = ringPoints_[static_cast<std::size_t>((j + 1) % n)];
        const znVector r = (before * 5.0 + ringPoints_[static_cast<std::size_t>(j)] * 19.0 + after * 5.0) / 48.0;
        const hlQuadric& q = ringQuadrics_[static_cast<std::size_t>(j)];
        double aj[3][3];
        q.FullA(aj);
        const znVector ar = Times(aj, r);
        for (int i = 0; i < 3; ++i)
            for (int l = 0; l < 3; ++l) k.a[i][l] += kRingSquare * aj[i][l];
        k.b += kRing * (ar + VectorB(q));
        k.c += r * ar + 2.0 * (VectorB(q) * r) + q.c;
    }
    double inverse[3][3];
    const znVector v = Invert3x3(k.a, inverse) ? -Times(inverse, k.b) : m;
    params_->SetMinV(edge, v);
    double cost = k.At(v);
    if (!(cost >= kLeastError)) cost = n * kFlatCost;
    StoreCost(edge, cost);
    return true;
}

bool hlMCmdReduction::CalcEdge2(znEdge* edge) {
    const znVertex* vB = edge->SecondHalfEdge()->Vertex();
    const znVertex* vA = edge->FirstHalfEdge()->Vertex();
    const znVector p = params_->VType(vB) == At::kFixedVertex ? vB->Position() : vA->Position();
    if (!GetGhostPEs2(edge)) return false;
    const Combined k = HalfwayRing(edgeQuadric_, ringQuadrics_, ringPoints_);
    params_->SetMinV(edge, p);
    StoreCost(edge, k.At(p));
    return true;
}

bool hlMCmdReduction::CalcEdge3(znEdge* edge) {
    const znVector m = (edge->FirstHalfEdge()->Vertex()->Position() + edge->SecondHalfEdge()->Vertex()->Position()) / 2.0;
    if (!GetGhostPEs3(edge)) return false;
    const Combined k = HalfwayRing(edgeQuadric_, ringQuadrics_, ringPoints_);
    params_->SetMinV(edge, m);
    StoreCost(edge, k.At(m));
    return true;
}
