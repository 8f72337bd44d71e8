// The quadric reducer's chains: rings of parallel quadrilateral edges and edges with their
// opposites, filed as candidates in the tree and taken out again when a collapse changes
// the mesh around them.
#include <algorithm>
#include <utility>
#include <vector>

#include "znQEMImpl.h"
#include "znQEMReduce.h"
#include "znQEMTree.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

// Both faces of the edge are real quadrilaterals.
bool BetweenQuads(const znEdge* e) {
    return znQEMReduce::QuadOpposite(e->FirstHalfEdge()) != nullptr &&
           znQEMReduce::QuadOpposite(e->SecondHalfEdge()) != nullptr;
}

}  // namespace

int znQEMReduce::AddChainRef(znEdge* e, int handle) {
    const auto id = static_cast<std::size_t>(e->Id());
    if (id >= firstRef_.size()) firstRef_.resize(id + 1, 0);
    std::int32_t& first = firstRef_[id];
    if (first == 0) {
        first = handle;
        return 1;
    }
    if (id >= moreRefs_.size()) moreRefs_.resize(id + 1);
    std::vector<std::int32_t>& refs = moreRefs_[id];
    refs.push_back(handle);
    return static_cast<int>(refs.size()) + 1;
}

int znQEMReduce::RemoveChainRef(znEdge* e, int handle) {
    const auto id = static_cast<std::size_t>(e->Id());
    if (id >= firstRef_.size() || firstRef_[id] == 0) return 0;
    std::int32_t& first = firstRef_[id];
    // An edge without a second reference has no list to look at.
    if (first == handle && (id >= moreRefs_.size() || moreRefs_[id].empty())) {
        first = 0;
        return 0;
    }
    if (id >= moreRefs_.size()) moreRefs_.resize(id + 1);
    std::vector<std::int32_t>& refs = moreRefs_[id];
    if (first == handle) {
        first = refs.front();
        refs.erase(refs.begin());
    } else {
        const auto at = std::find(refs.begin(), refs.end(), handle);
        if (at != refs.end()) refs.erase(at);
    }
    return static_cast<int>(refs.size()) + 1;
}

int znQEMReduce::GetChainRef(znEdge* e, int i) const {
    const auto id = static_cast<std::size_t>(e->Id());
    if (id >= firstRef_.size() || i < 0) return 0;
    if (i == 0) return firstRef_[id];
    if (id >= moreRefs_.size()) return 0;
    const std::vector<std::int32_t>& refs = moreRefs_[id];
    const auto k = static_cast<std::size_t>(i - 1);
    return k < refs.size() ? refs[k] : 0;
}

void znQEMReduce::Take(znEdge* f, int index, double& sum, znArray<znEdge*>& chain) {
    chain.InsertOne(&f, index == 0 ? 0 : -1);
    double c = 0.0;
    EdgeCost(f, nullptr, &c);
    sum += c;
}

znHalfEdge* znQEMReduce::BeginWalk(znEdge* start, int index, double& sum,
                                   znArray<znEdge*>& chain) {
    if (index != 0) return start->SecondHalfEdge();
    start->OrFlags(kChainMark);
    Take(start, 0, sum, chain);
    return start->FirstHalfEdge();
}

int znQEMReduce::WalkRing(znEdge* start, int index, double& sum, znArray<znEdge*>& chain) {
    znHalfEdge* s = BeginWalk(start, index, sum, chain);
    if (!qem::HasSurface(s)) return 0;
    for (;;) {
        znHalfEdge* p = s->Next()->Next();
        znHalfEdge* q = p->Mate();
        znEdge* f = p->Edge();
        if (f == start) return 1;
        if (IsBlocked(f) != 0) return 0;
        const bool ring = IsRingEdge(f) != 0;
        if (ring) f->OrFlags(kChainMark);
        Take(f, index, sum, chain);
        if (!ring || !qem::HasSurface(q)) return 0;
        s = q;
    }
}

int znQEMReduce::WalkAcross(znEdge* start, int index, double& sum, znArray<znEdge*>& chain) {
    const znHalfEdge* o = QuadOpposite(BeginWalk(start, index, sum, chain));
    if (o == nullptr) return 0;
    znEdge* f = o->Edge();
    if (IsRingEdge(f) != 0 || IsBlocked(f) != 0) return 0;
    if (index != 0 && chain.Size() > 0 && chain[0] == f) return 0;
    Take(f, index, sum, chain);
    return 0;
}

znArray<znEdge*> znQEMReduce::RingChain(znEdge* e, double& cost) {
    znArray<znEdge*> chain;
    double sum = 0.0;
    if (WalkRing(e, 0, sum, chain) != 1) WalkRing(e, -1, sum, chain);
    cost = sum / chain.Size();
    return chain;
}

znArray<znEdge*> znQEMReduce::CrossChain(znEdge* e, double& cost) {
    const auto usable = [](const znHalfEdge* o) {
        return o != nullptr && IsRingEdge(o->Edge()) != 0 && IsBlocked(o->Edge()) == 0;
    };
    znArray<znEdge*> chain;
    cost = 0.0;
    if (usable(QuadOpposite(e->FirstHalfEdge())) || usable(QuadOpposite(e->SecondHalfEdge()))) {
        // Collapsed as the end of that ring's chain.
        e->OrFlags(kChainMark);
        return chain;
    }
    double sum = 0.0;
    WalkAcross(e, 0, sum, chain);
    WalkAcross(e, -1, sum, chain);
    cost = sum / chain.Size();
    return chain;
}

znArray<znEdge*> znQEMReduce::BuildChain(znEdge* e, double& cost) {
    cost = 0.0;
    if (qem::IsMarked(e, kChainMark)) return {};
    if (IsBlocked(e) != 0) {
        e->OrFlags(kChainMark);
        znArray<znEdge*> one;
        one.Append(e);
        EdgeCost(e, nullptr, &cost);
        return one;
    }
    znArray<znEdge*> chain = IsRingEdge(e) != 0 ? RingChain(e, cost) : CrossChain(e, cost);
    if (chain.Size() == 0) return chain;
    znEdge* first = chain[0];
    znEdge* last = chain[chain.Size() - 1];
    if (IsRingEdge(first) == 0 && BetweenQuads(first)) cost *= kSqrt2;
    if (IsRingEdge(last) == 0 && BetweenQuads(last)) cost *= kSqrt2;
    return chain;
}

znArray<std::int32_t> znQEMReduce::NextCandidate() {
    for (;;) {
        const znArray<std::int32_t> pending = pendingEdgeIds_;
        pendingEdgeIds_ = znArray<std::int32_t>();
        // The round's chains are all built before any is filed: building reads the mesh
        // and its caches, filing only the tree and the chain ends, so the order of the two
        // does not matter, and the descents can then be walked together first, their
        // cache misses overlapping, before each filing walks its own again.
        std::vector<Round>& round = round_;
        std::vector<double>& costs = roundCosts_;
        round.clear();
        costs.clear();
        for (std::int32_t i = 0; i < pending.Size(); ++i) {
            znEdge* e = FindEdge(pending[i]);
            if (e == nullptr) continue;
            double cost = 0.0;
            znArray<znEdge*> chain = BuildChain(e, cost);
            if (chain.Size() == 0) continue;
            znArray<std::int32_t> ids;
            for (std::int32_t k = 0; k < chain.Size(); ++k)
                ids.Append(chain[k]->Id());
            round.push_back({std::move(chain), std::move(ids)});
            costs.push_back(cost);
        }
        tree_->WarmUp(costs.data(), static_cast<int>(costs.size()));
        for (std::size_t r = 0; r < round.size(); ++r) {
            const znArray<znEdge*>& chain = round[r].chain;
            const int handle = tree_->Index(tree_->Insert(costs[r], round[r].ids));
            for (std::int32_t k = 0; k < chain.Size(); ++k)
                AddChainRef(chain[k], handle);
        }
        round.clear();
        const znQEMNode* min = tree_->Min();
        if (min == tree_->Header()) return {};
        const znArray<std::int32_t>& ends = min->edgeIds;
        if (FindEdge(ends[0]) != nullptr && FindEdge(ends[ends.Size() - 1]) != nullptr)
            return ends.Detach();
        // A chain whose end edge is gone is dropped like an invalidated one: its marked
        // edges go back to the pending list and are built afresh above.
        const int handle = tree_->Index(min);
        const znArray<std::int32_t> ids = min->edgeIds;
        std::vector<znEdge*> found;
        for (std::int32_t k = 0; k < ids.Size(); ++k) {
            if (znEdge* e = FindEdge(ids[k])) {
                RemoveChainRef(e, handle);
                found.push_back(e);
            }
        }
        tree_->Remove(const_cast<znQEMNode*>(min));
        for (znEdge* e : found)
            Invalidate(e);
    }
}

bool znQEMReduce::InvalidateOne(znEdge* e) {
    if (!qem::IsMarked(e, kChainMark)) return false;
    e->ClearFlags(kChainMark);
    pendingEdgeIds_.Append(e->Id());
    return true;
}

void znQEMReduce::Invalidate(znEdge* e) {
    // Depth first, as the plain recursion would go, on a stack of its own: chains that
    // cross one another can reach far across the mesh. The edges each frame found lie on
    // one shared list, the top frame's at its end, so that a collapse's many
    // invalidations allocate nothing once the lists have grown.
    if (!InvalidateOne(e)) return;
    std::vector<InvalidateFrame>& frames = invalidateFrames_;
    std::vector<znEdge*>& found = invalidateFound_;
    frames.clear();
    found.clear();
    frames.push_back({e, 0, 0, 0});
    while (!frames.empty()) {
        InvalidateFrame& f = frames.back();
        if (f.next < found.size()) {
            znEdge* g = found[f.next++];
            if (g == f.edge) continue;
            if (InvalidateOne(g)) frames.push_back({g, 0, found.size(), found.size()});
            continue;
        }
        const int handle = f.rounds < 3 ? GetChainRef(f.edge, 0) : 0;
        if (handle == 0) {
            found.resize(f.begin);
            frames.pop_back();
            continue;
        }
        ++f.rounds;
        znQEMNode* node = tree_->Node(handle);
        found.resize(f.begin);
        f.next = f.begin;
        if (node == nullptr) {
            RemoveChainRef(f.edge, handle);
            continue;
        }
        const znArray<std::int32_t>& ids = node->edgeIds;
        int left = -1;
        for (std::int32_t k = 0; k < ids.Size(); ++k) {
            znEdge* g = FindEdge(ids[k]);
            if (g == nullptr) continue;
            const int n = RemoveChainRef(g, handle);
            if (g == f.edge) left = n;
            found.push_back(g);
        }
        tree_->Remove(node);
        // Invalidation only ever takes references away: an edge left with none needs no
        // further look.
        if (left == 0) f.rounds = 3;
    }
}

void znQEMReduce::InvalidateAround(znVertex* v) {
    const auto across = [this](const znHalfEdge* s) {
        if (s == nullptr) return;
        Invalidate(s->Edge());
        if (const znHalfEdge* o = QuadOpposite(s->Mate())) Invalidate(o->Edge());
    };
    qem::ForOutgoing(v, [&](znHalfEdge* h) {
        if (h->Edge() == nullptr) return;
        Invalidate(h->Edge());
        across(QuadOpposite(h));
        across(QuadOpposite(h->Mate()));
    });
}
