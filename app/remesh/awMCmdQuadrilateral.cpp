#include "awMCmdQuadrilateral.h"

#include <cmath>
#include <cstddef>
#include <unordered_set>

#include "hlEdgeHeap.h"
#include "hlRefTopology.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

// Whether the vertex h ends at has an edge besides h's and the one after it: going round
// it from the edge after h, the second step must not come back to h.
bool MoreThanTwoEdges(const znHalfEdge* h) {
    const znHalfEdge* x = h->Next();
    const znHalfEdge* m = x != nullptr ? x->Mate() : nullptr;
    const znHalfEdge* n = m != nullptr ? m->Next() : nullptr;
    const znHalfEdge* back = n != nullptr ? n->Mate() : nullptr;
    return back != nullptr && back != h;
}

// Whether an edge of h1's loop other than h1's own has `other` on its far side.
bool SharesAnotherEdge(const znHalfEdge* h1, const znLoop* other) {
    const znEdge* own = h1->Edge();
    bool first = true;
    for (const znEdge* e : hlRefTopology::GetAllEOnL(h1->Loop())) {
        // The loop's walk starts at its own first half-edge: skip h1's edge once.
        if (e == own && first) {
            first = false;
            continue;
        }
        if (e->FirstHalfEdge()->Loop() == other || e->SecondHalfEdge()->Loop() == other) return true;
    }
    return false;
}

// The unit direction from `from` to `to`; the zero vector when they coincide by the
// tolerance test.
znVector Direction(const znVertex* from, const znVertex* to) {
    znVector d = hlRefGeometry::GetPosition(to) - hlRefGeometry::GetPosition(from);
    d.Normalize();
    return d;
}

// The cosine of the corner at r between the directions to q and to p.
double CosAt(const znVertex* p, const znVertex* q, const znVertex* r) {
    return Direction(r, q) * Direction(r, p);
}

}  // namespace

awMCmdQuadrilateral::awMCmdQuadrilateral() : hlRemeshCommand("awMCmdQuadrilateral") {}

int awMCmdQuadrilateral::Execute() {
    return RunInStep(kFailure, [this] { return Merge(); });
}

awMCmdQuadrilateral::Outcome awMCmdQuadrilateral::Merge() {
    result_.emplace();
    const ktmesh::LiveSelection selected(selection_ ? &*selection_ : nullptr);
    std::unordered_set<int> kept;
    bool merged = false;
    for (int i = 0; i < selected.Size(); ++i) {
        if (selected.Kind(i) != ZN_KIND_EDGE) continue;
        // An edge selected twice is gone the second time when it went the first.
        auto* edge = static_cast<znEdge*>(selected.At(i));
        if (edge == nullptr) continue;
        if (CanMerge(edge)) {
            MergeTriangles(edge);
            merged = true;
        } else if (kept.insert(edge->Id()).second) {
            result_->push_back(edge);
        }
    }
    if (merged) return Outcome::kChanged;
    // The run is taken back: the selection stays as the user made it.
    result_->clear();
    return Outcome::kRefused;
}

bool awMCmdQuadrilateral::IsTriangleLoop(const znLoop* loop) {
    const znHalfEdge* first = loop != nullptr ? loop->FirstHalfEdge() : nullptr;
    if (first == nullptr) return false;
    const znHalfEdge* second = first->Next();
    const znHalfEdge* third = second != nullptr ? second->Next() : nullptr;
    return second != first && third != nullptr && third != first && third->Next() == first;
}

int awMCmdQuadrilateral::CountTriangles(const znShell* shell) {
    int n = 0;
    if (shell == nullptr) return n;
    for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        n += IsTriangleLoop(f->OuterLoop()) ? 1 : 0;
    return n;
}

awMCmdQuadrilateral::Refusal awMCmdQuadrilateral::WhyNotMerge(const znEdge* edge) {
    const znHalfEdge* h1 = edge != nullptr ? edge->FirstHalfEdge() : nullptr;
    const znHalfEdge* h2 = edge != nullptr ? edge->SecondHalfEdge() : nullptr;
    if (h1 == nullptr || h2 == nullptr || h1->Loop() == nullptr || h2->Loop() == nullptr)
        return Refusal::kNoEdge;
    // h1 ends where h2 starts, and the other way round: both ends are asked.
    if (!MoreThanTwoEdges(h1) || !MoreThanTwoEdges(h2)) return Refusal::kLoneEnd;
    if (h1->Loop() == h2->Loop()) return Refusal::kOneLoop;
    if (SharesAnotherEdge(h1, h2->Loop())) return Refusal::kFolded;
    if (!IsTriangleLoop(h1->Loop()) || !IsTriangleLoop(h2->Loop())) return Refusal::kNotTriangles;
    // A triangular hole passes every test of shape; merged, the real triangle would
    // either take in the hole or vanish into it.
    if (!hlRefTopology::IsReal(h1) || !hlRefTopology::IsReal(h2)) return Refusal::kBesideHole;
    return Refusal::kNone;
}

void awMCmdQuadrilateral::MergeTriangles(znEdge* edge) {
    Euler().Kef(edge->SecondHalfEdge(), edge->FirstHalfEdge(), nullptr);
}

awMCmdQuadrilateral::Shape awMCmdQuadrilateral::QuadShape(const znEdge* edge) {
    const znHalfEdge* h1 = edge->FirstHalfEdge();
    const znHalfEdge* h2 = edge->SecondHalfEdge();
    const znVertex* a = h1->Vertex();
    const znVertex* b = h2->Vertex();
    // The apexes of the two triangles.
    const znVertex* x = h1->Prev()->Vertex();
    const znVertex* y = h2->Prev()->Vertex();
    Shape s;
    s.s1 = std::fabs(CosAt(b, a, y)) + std::fabs(CosAt(b, a, x));
    s.s2 = std::fabs(std::fabs(CosAt(a, y, b) + CosAt(x, a, b)) -
                     std::fabs(CosAt(b, y, a) + CosAt(x, b, a)));
    return s;
}

bool awMCmdQuadrilateral::QuadShapeOK(const znEdge* edge, double rightAngleThreshold,
                                      double acuteAngleThreshold) {
    const Shape s = QuadShape(edge);
    return s.s1 <= rightAngleThreshold && s.s2 <= acuteAngleThreshold;
}

int awMCmdQuadrilateral::QuadStep(hlEdgeQueue& queue, double rightAngleThreshold,
                                  double acuteAngleThreshold) {
    hlEdgeHeap& heap = queue.heap;
    while (!heap.Empty() && heap.Key(heap.Top()) < 0.0)
        heap.Pop();
    if (heap.Empty()) return kFailure;
    znEdge* edge = queue.TopEdge();
    const bool merge = edge != nullptr && QuadShapeOK(edge, rightAngleThreshold, acuteAngleThreshold) &&
                       CanMerge(edge);
    if (merge) MergeTriangles(edge);
    heap.Pop();
    return merge ? 0 : kFailure;
}
