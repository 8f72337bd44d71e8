// The quadric reducer's life: construction, the reduction loop, the sharp-edge marks and
// the clean-up of its scratch bits.
#include "znQEMReduce.h"

#include <cmath>
#include <vector>

#include "znAssert.h"
#include "znEps.h"
#include "znEuler.h"
#include "znQEMImpl.h"
#include "znQEMTree.h"
#include "znShell.h"

namespace {

// Clears the scratch bits of every edge of the shell and of the start vertices of both its
// half-edges; calls f on each edge first.
template <class F>
void ForEdgesClearing(znShell* shell, F f) {
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        f(e);
        e->ClearFlags(znQEMReduce::kScratchBits);
        for (znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
            if (h != nullptr && h->Vertex() != nullptr)
                h->Vertex()->ClearFlags(znQEMReduce::kScratchBits);
        }
    }
}

int CountVertices(const znShell* shell) {
    int n = 0;
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        ++n;
    return n;
}

// A vertex of two edges between real faces: h's corner is its only one on each side.
bool IsPlainValenceTwo(const znVertex* v) {
    const znHalfEdge* h = v->HalfEdge();
    if (h == nullptr || h->Edge() == nullptr || h == h->Next()) return false;
    if (h->Prev()->Mate() != h->Mate()->Next()) return false;
    return qem::HasSurface(h) && qem::HasSurface(h->Mate());
}

}  // namespace

class znQEMReduce::EndTable final : public znQEMEnds {
  public:
    explicit EndTable(const znQEMReduce& owner) : owner_(owner) {}

    const znEdge* FindEdge(std::int32_t id) const override { return owner_.FindEdge(id); }

    int EndValence(const znEdge* edge) const override {
        const int n = Valence(edge->FirstHalfEdge()->Vertex()) +
                      Valence(edge->SecondHalfEdge()->Vertex());
        ZN_ASSERT(n == znQEMNode::EndValence(edge), "znQEMReduce", 70);
        return n;
    }

    void Forget(const znVertex* v) {
        const auto id = static_cast<std::size_t>(v->Id());
        if (id < valences_.size()) valences_[id] = 0;
    }

  private:
    int Valence(znVertex* v) const {
        const auto id = static_cast<std::size_t>(v->Id());
        if (id >= valences_.size()) valences_.resize(id + 1, 0);
        int& n = valences_[id];
        if (n == 0) qem::ForOutgoing(v, [&n](znHalfEdge*) { ++n; });
        return n;
    }

    const znQEMReduce& owner_;
    // By vertex id, 0 while not counted.
    mutable std::vector<int> valences_;
};

znQEMReduce::znQEMReduce(znShell* shell, const char* linkName) {
    shellId_ = shell != nullptr ? shell->Id() : 0;
    if (shell == nullptr) return;
    int n = 0;
    ForEdgesClearing(shell, [&](znEdge* e) {
        pendingEdgeIds_.Append(e->Id());
        const auto id = static_cast<std::size_t>(e->Id());
        if (id >= edgeById_.size()) edgeById_.resize(id + 1, nullptr);
        edgeById_[id] = e;
        ++n;
    });
    tree_ = new znQEMTree(n);
    ends_ = std::make_unique<EndTable>(*this);
    tree_->SetEnds(ends_.get());
    texCoordType_ = zn_World->FindAttrType("H@TxtCrd");
    linkName_ = linkName;
}

znQEMReduce::~znQEMReduce() {
    delete tree_;
    tree_ = nullptr;
    if (znShell* shell = FindShell()) ForEdgesClearing(shell, [](znEdge*) {});
}

znShell* znQEMReduce::FindShell() const {
    if (shellId_ == 0) return nullptr;
    return static_cast<znShell*>(qem::Find(ZN_KIND_SHELL, shellId_));
}

znQEMReduce::EdgeSlot& znQEMReduce::EdgeData(const znEdge* e) {
    const auto id = static_cast<std::size_t>(e->Id());
    if (id >= edges_.size()) edges_.resize(id + 1);
    return edges_[id];
}

znQEMReduce::QuadricSlot& znQEMReduce::QuadricData(const znVertex* v) {
    const auto id = static_cast<std::size_t>(v->Id());
    if (id >= quadrics_.size()) quadrics_.resize(id + 1);
    return quadrics_[id];
}

znEdge* znQEMReduce::FindEdge(std::int32_t id) const {
    // Edges made after construction are not in the table: the element table finds them.
    if (id < 0 || static_cast<std::size_t>(id) >= edgeById_.size())
        return static_cast<znEdge*>(qem::Find(ZN_KIND_EDGE, id));
    znEdge* e = edgeById_[static_cast<std::size_t>(id)];
    ZN_ASSERT(e == qem::Find(ZN_KIND_EDGE, id), "znQEMReduce", 84);
    return e;
}

void znQEMReduce::Forget(const znEdge* e) {
    const auto id = static_cast<std::size_t>(e->Id());
    if (id < edgeById_.size() && edgeById_[id] == e) edgeById_[id] = nullptr;
    if (ends_) {
        ends_->Forget(e->FirstHalfEdge()->Vertex());
        ends_->Forget(e->SecondHalfEdge()->Vertex());
    }
}

void znQEMReduce::MarkSharpEdges(znShell* shell, double angle) {
    const double c = std::cos(angle > M_PI ? M_PI : angle);
    // The face normals by face id; a face without one (no surface or no loop) is left
    // unknown.
    std::vector<znVector> normals;
    std::vector<char> known;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() == nullptr || f->LoopRing() == nullptr) continue;
        // Asked with an area, the loop keeps no normal cache on the face, so the model
        // carries nothing of the reduction.
        double area = 0.0;
        const auto id = static_cast<std::size_t>(f->Id());
        if (id >= normals.size()) {
            normals.resize(id + 1);
            known.resize(id + 1, 0);
        }
        normals[id] = f->LoopRing()->Normal(&area);
        known[id] = 1;
    }
    const auto normal = [&](const znFace* f, znVector& n) {
        const auto id = static_cast<std::size_t>(f->Id());
        if (id >= known.size() || known[id] == 0) return false;
        n = normals[id];
        return true;
    };
    const double r = zn_Eps->RelTol();
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        const znHalfEdge* h1 = e->FirstHalfEdge();
        const znHalfEdge* h2 = e->SecondHalfEdge();
        if (h1 == nullptr || h2 == nullptr) continue;
        if (!qem::HasSurface(h1) || !qem::HasSurface(h2)) continue;
        znVector n1, n2;
        if (!normal(h1->Face(), n1)) continue;
        if (!normal(h2->Face(), n2)) continue;
        if (n1.IsZero() != 0 || n2.IsZero() != 0) continue;
        if (n1 * n2 < c - r) e->OrFlags(kSharpMark);
    }
}

void znQEMReduce::Run(double ratio, double angle) {
    znShell* shell = FindShell();
    if (shell == nullptr) return;
    if (shell->EdgeRing() == nullptr) {
        zn_World->Euler()->KillSs(shell->VertexRing()->HalfEdge(), nullptr, nullptr, nullptr);
        return;
    }
    originalVertexCount_ = vertexCount_ = CountVertices(shell);
    MarkSharpEdges(shell, angle);
    while (static_cast<double>(vertexCount_) / static_cast<double>(originalVertexCount_) > ratio &&
           vertexCount_ > 16) {
        const znArray<std::int32_t> ids = NextCandidate();
        if (ids.Size() == 0) break;
        const int r = CollapseChain(ids);
        if (r < 0) break;
        vertexCount_ -= r;
    }

    // The clean-up below joins edges, which the tables do not follow: from here on the
    // element table answers.
    edgeById_.clear();
    if (tree_ != nullptr) tree_->SetEnds(nullptr);
    ends_.reset();
    shell = FindShell();
    if (shell == nullptr) return;
    std::vector<std::int32_t> twos;
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        if (IsPlainValenceTwo(v)) twos.push_back(v->Id());
    }
    znEuler& euler = *zn_World->Euler();
    for (const std::int32_t id : twos) {
        auto* v = static_cast<znVertex*>(qem::Find(ZN_KIND_VERTEX, id));
        if (v == nullptr) continue;
        znHalfEdge* h = v->HalfEdge();
        if (h == h->Next()) {
            euler.KillShell(v->Shell());
            return;
        }
        euler.Kve(h, nullptr);
    }
}
