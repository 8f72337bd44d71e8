// The quadric reducer's candidate tree and the edge seam test.
#include "znQEMTree.h"

#include <cstdint>
#include <new>

#include "znEdge.h"
#include "znElHash.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znMemory.h"
#include "znModel.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znQEMTree";
constexpr int kLinePool = 120;
constexpr int kLineFull = 160;

const znEdge* FindEdge(std::int32_t id, const znQEMEnds* ends) {
    if (ends != nullptr) return ends->FindEdge(id);
    const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr || model->ElementTable() == nullptr) return nullptr;
    return static_cast<const znEdge*>(model->ElementTable()->Find(ZN_KIND_EDGE, id));
}

int Valence(const znHalfEdge* h0) {
    int n = 0;
    const znHalfEdge* h = h0;
    do {
        ++n;
        h = h->Mate()->Next();
    } while (h != h0);
    return n;
}

// The pool of n nodes, laid like a large table, followed by the edge ids of each node:
// every filing descends some twenty levels through megabytes of nodes, and reads the ids
// only where costs tie. Null when memory is exhausted.
znQEMNode* NewPool(std::size_t n, znArray<std::int32_t>*& ids) {
    static_assert(alignof(znQEMNode) <= 64);
    static_assert(sizeof(znQEMNode) % alignof(znArray<std::int32_t>) == 0);
    auto* block = static_cast<char*>(
        znNewLargeArray(n * (sizeof(znQEMNode) + sizeof(znArray<std::int32_t>))));
    if (block == nullptr) return nullptr;
    auto* pool = reinterpret_cast<znQEMNode*>(block);
    ids = reinterpret_cast<znArray<std::int32_t>*>(block + n * sizeof(znQEMNode));
    for (std::size_t i = 0; i < n; ++i) {
        new (pool + i) znQEMNode();
        new (ids + i) znArray<std::int32_t>();
    }
    return pool;
}

}  // namespace

int znQEMNode::EndValence(const znEdge* edge) {
    return Valence(edge->FirstHalfEdge()) + Valence(edge->SecondHalfEdge());
}

int znQEMNode::EndSum(const znArray<std::int32_t>& ids) {
    return EndSum(ids, nullptr);
}

int znQEMNode::EndSum(const znArray<std::int32_t>& ids, const znQEMEnds* ends) {
    const std::int32_t n = ids.Size();
    if (n == 0) return -1;
    const auto valence = [ends](const znEdge* e) {
        return ends != nullptr ? ends->EndValence(e) : EndValence(e);
    };
    const znEdge* first = FindEdge(ids[0], ends);
    if (first == nullptr) return -1;
    if (ids[0] == ids[n - 1]) return 2 * valence(first);
    const znEdge* last = FindEdge(ids[n - 1], ends);
    if (last == nullptr) return -1;
    return valence(first) + valence(last);
}

int znQEMNode::Compare(double k, const znArray<std::int32_t>& ids) const {
    int theirs = kUnknownSum;
    return Compare(k, ids, theirs);
}

int znQEMNode::Compare(double k, const znArray<std::int32_t>& ids, int& theirs) const {
    // Costs are squared distances: they tie within the squared distance tolerance.
    const double t = znEps::Current().DistTol2();
    if (k - t > cost) return -1;
    if (k + t < cost) return 1;
    return CompareTied(ids, theirs, nullptr);
}

int znQEMNode::CompareTied(const znArray<std::int32_t>& ids, int& theirs,
                           const znQEMEnds* ends) const {
    const znArray<std::int32_t>& own = edgeIds.Get();
    if (own.Size() > ids.Size()) return -1;
    if (own.Size() < ids.Size()) return 1;
    if (endSum == kUnknownSum) endSum = EndSum(own, ends);
    const int mine = endSum;
    // A chain whose end edge a collapse took away has no shape left to compare; it waits
    // at the back until it is dropped.
    if (mine < 0) return 1;
    if (theirs == kUnknownSum) theirs = EndSum(ids, ends);
    if (theirs < 0) return -1;
    if (mine < theirs) return -1;
    if (mine > theirs) return 1;
    const std::int32_t mN = own[own.Size() / 2];
    const std::int32_t mK = ids[ids.Size() / 2];
    return mK < mN ? 1 : -1;
}

znQEMTree::znQEMTree(int n) {
    const std::int64_t wanted = static_cast<std::int64_t>(n < 0 ? 0 : n) + 2;
    // Links and id slots are byte offsets of 32 bits inside the block.
    constexpr auto kPerNode =
        static_cast<std::int64_t>(sizeof(znQEMNode) + sizeof(znArray<std::int32_t>));
    if (wanted > INT32_MAX / kPerNode) throw znErrNoMemory(kUnit, kLinePool);
    pool_ = NewPool(static_cast<std::size_t>(wanted), ids_);
    if (pool_ == nullptr) throw znErrNoMemory(kUnit, kLinePool);
    capacity_ = static_cast<int>(wanted);
    for (int i = 0; i < capacity_; ++i)
        pool_[i].edgeIds.Place(ids_ + i);
    used_ = 2;
    nil_ = &pool_[0];
    header_ = &pool_[1];
    nil_->parent = nil_;
    nil_->lower = nil_;
    nil_->higher = nil_;
    header_->parent = nil_;
    header_->lower = nil_;
    header_->higher = nil_;
}

znQEMTree::~znQEMTree() {
    for (int i = 0; i < capacity_; ++i) {
        ids_[i].~znArray<std::int32_t>();
        pool_[i].~znQEMNode();
    }
    znFreeLargeArray(pool_);
    pool_ = nullptr;
    ids_ = nullptr;
    freeList_ = nil_ = header_ = nullptr;
    capacity_ = used_ = 0;
}

znQEMNode* znQEMTree::Node(int index) const {
    if (index < 2 || index >= used_) return nullptr;
    // A caller that asks for a node reads its ids next: both misses go out together.
    __builtin_prefetch(ids_ + index);
    znQEMNode* node = pool_ + index;
    return node->parent.Get() != nullptr ? node : nullptr;
}

znQEMNode* znQEMTree::Insert(double cost, const znArray<std::int32_t>& ids) {
    znQEMNode* p = header_;
    int order = -1;
    int sum = znQEMNode::kUnknownSum;
    if (!header_->higher.Is(nil_)) {
        p = header_->higher.Live();
        // Compare's cost test, with the tolerance read once for the whole descent.
        const double t = znEps::Current().DistTol2();
        for (;;) {
            // Which side is a coin toss at every level: the side is picked without a
            // branch, and only the rare tie branches off.
            const double c = p->cost;
            int high = static_cast<int>(cost - t > c);
            if (high == static_cast<int>(cost + t < c)) [[unlikely]]
                high = static_cast<int>(p->CompareTied(ids, sum, ends_) == -1);
            order = 1 - 2 * high;
            znQEMNode* child = p->Child(high);
            if (child == nil_) break;
            p = child;
        }
    }
    znQEMNode* node = freeList_;
    if (node != nullptr) {
        freeList_ = node->higher.Get();
    } else {
        if (used_ >= capacity_) throw znErrNoMemory(kUnit, kLineFull);
        node = &pool_[used_++];
    }
    if (p == header_ || order == -1) {
        p->higher = node;
    } else {
        p->lower = node;
    }
    node->parent = p;
    node->lower = nil_;
    node->higher = nil_;
    node->cost = cost;
    node->edgeIds.Slot() = ids;
    node->endSum = sum;
    // xorshift32: the same sequence in every run, so equal inputs give equal trees.
    draw_ ^= draw_ << 13;
    draw_ ^= draw_ >> 17;
    draw_ ^= draw_ << 5;
    node->priority = draw_;
    while (!node->parent.Is(header_) && node->parent->priority < node->priority)
        Rotate(node);
    return node;
}

void znQEMTree::WarmUp(const double* costs, int n) const {
    // Enough walks in flight to keep the memory busy, few enough to stay in registers.
    constexpr int kLanes = 8;
    const znQEMNode* const root = header_->higher.Live();
    std::uintptr_t trail = 0;
    for (int base = 0; base < n; base += kLanes) {
        const int m = n - base < kLanes ? n - base : kLanes;
        const znQEMNode* at[kLanes];
        for (int i = 0; i < m; ++i)
            at[i] = root;
        for (bool moving = root != nil_; moving;) {
            moving = false;
            for (int i = 0; i < m; ++i) {
                const znQEMNode* p = at[i];
                if (p == nil_) continue;
                at[i] = p->Child(static_cast<int>(costs[base + i] > p->cost));
                moving = true;
            }
        }
        for (int i = 0; i < m; ++i)
            trail += reinterpret_cast<std::uintptr_t>(at[i]);
    }
    warmTrail_ += trail;
}

void znQEMTree::Rotate(znQEMNode* x) {
    znQEMNode* p = x->parent.Live();
    znQEMNode* g = p->parent.Live();
    if (p->lower.Is(x)) {
        znQEMNode* c = x->higher.Live();
        p->lower = c;
        if (c != nil_) c->parent = p;
        x->higher = p;
    } else {
        znQEMNode* c = x->lower.Live();
        p->higher = c;
        if (c != nil_) c->parent = p;
        x->lower = p;
    }
    p->parent = x;
    x->parent = g;
    if (g->higher.Is(p)) {
        g->higher = x;
    } else {
        g->lower = x;
    }
}

void znQEMTree::Remove(znQEMNode* p) {
    // Down to at most one child, the child of higher priority going up each time.
    for (;;) {
        znQEMNode* lo = p->lower.Live();
        znQEMNode* hi = p->higher.Live();
        if (lo == nil_ || hi == nil_) break;
        Rotate(lo->priority > hi->priority ? lo : hi);
    }
    znQEMNode* q = p->parent.Live();
    znQEMNode* r = !p->lower.Is(nil_) ? p->lower.Live() : p->higher.Live();
    if (q->higher.Is(p)) {
        q->higher = r;
    } else {
        q->lower = r;
    }
    if (r != nil_) r->parent = q;
    p->parent = nullptr;
    p->lower = nullptr;
    p->cost = 0.0;
    p->priority = 0;
    p->endSum = znQEMNode::kUnknownSum;
    p->edgeIds.Slot().Release();
    p->higher = freeList_;
    freeList_ = p;
}

znQEMNode* znQEMTree::Min() const {
    znQEMNode* result = header_;
    for (znQEMNode* q = header_->higher.Live(); q != nil_; q = q->lower.Live())
        result = q;
    return result;
}

int znIsSeamEdge(znEdge* edge) {
    const znHalfEdge* h1 = edge->FirstHalfEdge();
    const znHalfEdge* h2 = edge->SecondHalfEdge();
    if (h1 == nullptr || h2 == nullptr) return 0;
    if (h1->Face()->Surface() == nullptr || h2->Face()->Surface() == nullptr) return 0;
    return edge->AttrDiffers(0xFC);
}
