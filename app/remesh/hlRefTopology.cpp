#include "hlRefTopology.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>

#include "Roles.h"
#include "hlDiagnostics.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

// How far a walk round a ring may go. A sound ring closes before it has taken as many
// steps as its shell has half-edges; that number is counted only once a walk runs longer
// than any but a rare vertex or face needs, so that the usual walk pays nothing for the
// check and a broken one still ends.
class StepLimit {
  public:
    explicit StepLimit(const znShell* shell) : shell_(shell) {}

    bool Reached(std::size_t steps) {
        if (steps < kShortWalk) return false;
        if (limit_ == 0) limit_ = HalfEdgeCount(shell_);
        return steps >= limit_;
    }

  private:
    static constexpr std::size_t kShortWalk = 1024;

    // Two for each edge, and one for a loop of a lone vertex.
    static std::size_t HalfEdgeCount(const znShell* shell) {
        std::size_t n = 1;
        if (shell == nullptr) return n;
        for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
            n += 2;
        return n;
    }

    const znShell* shell_;
    std::size_t limit_ = 0;
};

const znShell* ShellOf(const znHalfEdge* h) {
    return h->Vertex() != nullptr ? h->Vertex()->Shell() : nullptr;
}

void ReportUnclosed(const char* what, int id, std::size_t steps) {
    hlremesh::Diagnostics() << "hlRefTopology: the walk round " << what << ' ' << id
                            << " does not close after " << steps << " steps\n";
}

// The half-edges of the loop from its first one, given to visit; false when the loop is
// broken (the walk stops there).
template <class Visit>
bool WalkLoop(const znLoop* loop, Visit visit) {
    const znHalfEdge* first = loop != nullptr ? loop->FirstHalfEdge() : nullptr;
    if (first == nullptr) return true;
    StepLimit limit(ShellOf(first));
    std::size_t steps = 0;
    const znHalfEdge* h = first;
    for (;;) {
        visit(h);
        ++steps;
        h = h->Next();
        if (h == first) return true;
        if (h == nullptr || limit.Reached(steps)) {
            ReportUnclosed("loop", loop->Id(), steps);
            return false;
        }
    }
}

// The start tangent of the half-edge's curve taken along the half-edge, as a unit vector;
// the chord to the next vertex when the edge has no curve geometry, and the zero vector
// when the tangent has no length by the tolerance object's test.
znVector UnitTangent(const znHalfEdge* h) {
    znCurve curve;
    h->GetCurve(curve);
    znVector t;
    if (curve.StartTangent(&t) == nullptr) {
        const znHalfEdge* next = h->Next();
        t = next != nullptr ? next->Vertex()->Position() - h->Vertex()->Position() : znVector();
    }
    t.Normalize();
    return t;
}

}  // namespace

// ---- adjacency --------------------------------------------------------------------------

struct hlRefTopology::Fan {
    std::vector<znHalfEdge*> spokes;
    bool closed = false;
};

bool hlRefTopology::IsReal(const znHalfEdge* h) {
    const znFace* face = h != nullptr ? h->Face() : nullptr;
    return face != nullptr && face->Surface() != nullptr;
}

bool hlRefTopology::BesideTriangles(const znEdge* edge) {
    const znHalfEdge* h1 = edge != nullptr ? edge->FirstHalfEdge() : nullptr;
    const znHalfEdge* h2 = edge != nullptr ? edge->SecondHalfEdge() : nullptr;
    if (h1 == nullptr || h2 == nullptr || h1->Vertex() == h2->Vertex()) return false;
    bool real = false;
    for (const znHalfEdge* h : {h1, h2}) {
        if (!IsReal(h)) continue;
        if (CountHOnL(h->Loop()) != 3) return false;
        real = true;
    }
    return real;
}

int hlRefTopology::GetEdgeClass(const znEdge* edge) {
    if (edge == nullptr) return kNoEdge;
    return 1 + (IsReal(edge->FirstHalfEdge()) ? 1 : 0) + (IsReal(edge->SecondHalfEdge()) ? 1 : 0);
}

znHalfEdge* hlRefTopology::GetRealHalfEdge(const znEdge* edge) {
    if (edge == nullptr) return nullptr;
    if (IsReal(edge->FirstHalfEdge())) return edge->FirstHalfEdge();
    if (IsReal(edge->SecondHalfEdge())) return edge->SecondHalfEdge();
    return nullptr;
}

hlRefTopology::Fan hlRefTopology::WalkFan(const znVertex* vertex, const char* query) const {
    Fan fan;
    znHalfEdge* first = vertex != nullptr ? vertex->HalfEdge() : nullptr;
    // A lone vertex's half-edge has no edge: there is nothing round it.
    if (first == nullptr || first->Edge() == nullptr) {
        fan.closed = true;
        return fan;
    }
    StepLimit limit(vertex->Shell());
    znHalfEdge* x = first;
    for (;;) {
        fan.spokes.push_back(x);
        const znHalfEdge* mate = x->Mate();
        x = mate != nullptr ? mate->Next() : nullptr;
        if (x == nullptr || x->Vertex() != vertex) {
            const std::string text =
                std::string("Fail in hlRefTopology, ") + query + (x == nullptr ? " 1" : " 2");
            messages_.Show(text, platform::MessageIcon::Stop);
            return fan;
        }
        if (x == first) {
            fan.closed = true;
            return fan;
        }
        if (limit.Reached(fan.spokes.size())) {
            ReportUnclosed("vertex", vertex->Id(), fan.spokes.size());
            return fan;
        }
    }
}

std::vector<znHalfEdge*> hlRefTopology::GetAllHOnV(const znVertex* vertex) const {
    std::vector<znHalfEdge*> out;
    znHalfEdge* first = vertex != nullptr ? vertex->HalfEdge() : nullptr;
    if (first == nullptr) return out;
    StepLimit limit(vertex->Shell());
    znHalfEdge* x = first;
    for (;;) {
        out.push_back(x);
        const znHalfEdge* prev = x->Prev();
        x = prev != nullptr ? prev->Mate() : nullptr;
        if (x == first) return out;
        // Round a lone vertex the first step finds no mate: it has no other half-edge.
        if (x == nullptr && out.size() == 1 && first->Edge() == nullptr) return out;
        if (x == nullptr || x->Vertex() != vertex || limit.Reached(out.size())) {
            ReportUnclosed("vertex", vertex->Id(), out.size());
            return out;
        }
    }
}

std::vector<znVertex*> hlRefTopology::GetAllVOnV(const znVertex* vertex) const {
    std::vector<znVertex*> out;
    for (const znHalfEdge* h : GetAllHOnV(vertex)) {
        const znHalfEdge* mate = h->Mate();
        if (mate != nullptr) out.push_back(mate->Vertex());
    }
    return out;
}

std::vector<znEdge*> hlRefTopology::GetAllEOnV(const znVertex* vertex) const {
    std::vector<znEdge*> out;
    for (const znHalfEdge* h : WalkFan(vertex, "GetAllEOnV").spokes)
        out.push_back(h->Edge());
    return out;
}

int hlRefTopology::CountEOnV(const znVertex* vertex) const {
    const Fan fan = WalkFan(vertex, "GetAllEOnV");
    return fan.closed ? static_cast<int>(fan.spokes.size()) : 0;
}

int hlRefTopology::GetAllLOnV(const znVertex* vertex) const {
    const Fan fan = WalkFan(vertex, "GetAllLOnV");
    if (!fan.closed) return 0;
    return static_cast<int>(
        std::count_if(fan.spokes.begin(), fan.spokes.end(),
                      [](const znHalfEdge* h) { return h->Loop() != nullptr; }));
}

std::vector<znEdge*> hlRefTopology::GetAllEOnL(const znLoop* loop) {
    std::vector<znEdge*> out;
    WalkLoop(loop, [&out](const znHalfEdge* h) {
        if (h->Edge() != nullptr) out.push_back(h->Edge());
    });
    return out;
}

int hlRefTopology::CountHOnL(const znLoop* loop) {
    int n = 0;
    WalkLoop(loop, [&n](const znHalfEdge*) { ++n; });
    return n;
}

int hlRefTopology::CountVOnS(const znShell* shell) {
    int n = 0;
    if (shell == nullptr) return n;
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        ++n;
    return n;
}

int hlRefTopology::CountFOnS(const znShell* shell) {
    int n = 0;
    if (shell == nullptr) return n;
    for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        ++n;
    return n;
}

int hlRefTopology::CountRealFOnS(const znShell* shell) {
    int n = 0;
    if (shell == nullptr) return n;
    for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        n += f->Surface() != nullptr ? 1 : 0;
    return n;
}

// ---- geometry ---------------------------------------------------------------------------

znVector hlRefGeometry::GetPosition(const znVertex* vertex) {
    return vertex != nullptr ? vertex->Position() : znVector();
}

bool hlRefGeometry::IsSharpBorder(const znEdge* edge) const {
    if (hlRefTopology::GetEdgeClass(edge) != hlRefTopology::kBorder) return false;
    // R runs u -> w on the real triangle, M back on the hole.
    const znHalfEdge* R = hlRefTopology::GetRealHalfEdge(edge);
    const znHalfEdge* M = R->Mate();
    // The real half-edges of the border edges on either side: Na leaves w, Nc arrives at u.
    const znHalfEdge* Na = M != nullptr && M->Prev() != nullptr ? M->Prev()->Mate() : nullptr;
    const znHalfEdge* Nc = M != nullptr && M->Next() != nullptr ? M->Next()->Mate() : nullptr;
    // A border that cannot be followed round the hole is kept where it is.
    if (Na == nullptr || Nc == nullptr) return true;
    if (Na->Loop() == R->Loop() || Nc->Loop() == R->Loop()) return true;
    const znVector back = -UnitTangent(R);
    // cos(100 degrees), with the degree factor the remeshing thresholds share.
    const double k = std::cos(100.0 * 0.017453292222222222);
    return !(UnitTangent(Na) * back <= k && UnitTangent(Nc) * back <= k);
}

double hlRefGeometry::TriangleArea(const znLoop* loop) const {
    const std::vector<znEdge*> edges = hlRefTopology::GetAllEOnL(loop);
    if (edges.size() < 3) return 0.0;
    const double a = EdgeLength(edges[0]);
    const double b = EdgeLength(edges[1]);
    const double c = EdgeLength(edges[2]);
    const double s = (a + b + c) / 2.0;
    // Rounding can take the product of a flat triangle below zero.
    return std::sqrt(std::max(0.0, s * (s - c) * (s - b) * (s - a)));
}

double EdgeLength(const znEdge* edge) {
    if (edge == nullptr || edge->FirstHalfEdge() == nullptr || edge->SecondHalfEdge() == nullptr)
        return 0.0;
    return (edge->SecondHalfEdge()->Vertex()->Position() -
            edge->FirstHalfEdge()->Vertex()->Position())
        .Length();
}
