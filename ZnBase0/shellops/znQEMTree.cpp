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

// The pool of n nodes, laid like a large table: every filing descends some twenty levels
// through megabytes of nodes. Null when memory is exhausted.
znQEMNode* NewPool(std::size_t n) {
    static_assert(alignof(znQEMNode) <= 64);
    auto* pool = static_cast<znQEMNode*>(znNewLargeArray(n * sizeof(znQEMNode)));
    if (pool == nullptr) return nullptr;
    for (std::size_t i = 0; i < n; ++i)
        new (pool + i) znQEMNode();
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
    if (edgeIds.Size() > ids.Size()) return -1;
    if (edgeIds.Size() < ids.Size()) return 1;
    if (endSum == kUnknownSum) endSum = EndSum(edgeIds, ends);
    const int mine = endSum;
    // A chain whose end edge a collapse took away has no shape left to compare; it waits
    // at the back until it is dropped.
    if (mine < 0) return 1;
    if (theirs == kUnknownSum) theirs = EndSum(ids, ends);
    if (theirs < 0) return -1;
    if (mine < theirs) return -1;
    if (mine > theirs) return 1;
    const std::int32_t mN = edgeIds[edgeIds.Size() / 2];
    const std::int32_t mK = ids[ids.Size() / 2];
    return mK < mN ? 1 : -1;
}

znQEMTree::znQEMTree(int n) {
    const std::int64_t wanted = static_cast<std::int64_t>(n < 0 ? 0 : n) + 2;
    if (wanted > INT32_MAX / static_cast<std::int64_t>(sizeof(znQEMNode)))
        throw znErrNoMemory(kUnit, kLinePool);
    pool_ = NewPool(static_cast<std::size_t>(wanted));
    if (pool_ == nullptr) throw znErrNoMemory(kUnit, kLinePool);
    capacity_ = static_cast<int>(wanted);
    used_ = 2;
    nil_ = &pool_[0];
    header_ = &pool_[1];
    nil_->parent = nil_->lower = nil_->higher = nil_;
    header_->parent = header_->lower = header_->higher = nil_;
}

znQEMTree::~znQEMTree() {
    for (int i = 0; i < capacity_; ++i)
        pool_[i].~znQEMNode();
    znFreeLargeArray(pool_);
    pool_ = nullptr;
    freeList_ = nil_ = header_ = nullptr;
    capacity_ = used_ = 0;
}

znQEMNode* znQEMTree::Node(int index) const {
    if (index < 2 || index >= used_) return nullptr;
    znQEMNode* node = pool_ + index;
    return node->parent != nullptr ? node : nullptr;
}

znQEMNode* znQEMTree::Insert(double cost, const znArray<std::int32_t>& ids) {
    znQEMNode* p = header_;
    int order = -1;
    int sum = znQEMNode::kUnknownSum;
    if (header_->higher != nil_) {
        p = header_->higher;
        // Compare's cost test, with the tolerance read once for the whole descent.
        const double t = znEps::Current().DistTol2();
        for (;;) {
            if (cost - t > p->cost) {
                order = -1;
            } else if (cost + t < p->cost) {
                order = 1;
            } else {
                order = p->CompareTied(ids, sum, ends_);
            }
            znQEMNode* child = order == -1 ? p->higher : p->lower;
            if (child == nil_) break;
            p = child;
        }
    }
    znQEMNode* node = freeList_;
    if (node != nullptr) {
        freeList_ = node->higher;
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
    node->lower = node->higher = nil_;
    node->cost = cost;
    node->edgeIds = ids;
    node->endSum = sum;
    // xorshift32: the same sequence in every run, so equal inputs give equal trees.
    draw_ ^= draw_ << 13;
    draw_ ^= draw_ >> 17;
    draw_ ^= draw_ << 5;
    node->priority = draw_;
    while (node->parent != header_ && node->parent->priority < node->priority)
        Rotate(node);
    return node;
}

void znQEMTree::Rotate(znQEMNode* x) {
    znQEMNode* p = x->parent;
    znQEMNode* g = p->parent;
    if (p->lower == x) {
        p->lower = x->higher;
        if (x->higher != nil_) x->higher->parent = p;
        x->higher = p;
    } else {
        p->higher = x->lower;
        if (x->lower != nil_) x->lower->parent = p;
        x->lower = p;
    }
    p->parent = x;
    x->parent = g;
    if (g->higher == p) {
        g->higher = x;
    } else {
        g->lower = x;
    }
}

void znQEMTree::Remove(znQEMNode* p) {
    // Down to at most one child, the child of higher priority going up each time.
    while (p->lower != nil_ && p->higher != nil_)
        Rotate(p->lower->priority > p->higher->priority ? p->lower : p->higher);
    znQEMNode* q = p->parent;
    znQEMNode* r = p->lower != nil_ ? p->lower : p->higher;
    if (q->higher == p) {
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
    p->edgeIds.Release();
    p->higher = freeList_;
    freeList_ = p;
}

znQEMNode* znQEMTree::Min() const {
    znQEMNode* result = header_;
    for (znQEMNode* q = header_->higher; q != nil_; q = q->lower)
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
