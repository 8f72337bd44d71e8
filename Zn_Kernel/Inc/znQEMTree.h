// The collapse candidates of the quadric reducer: an ordered binary tree over a node pool
// allocated once, so that filing, taking out and finding the cheapest candidate allocate no
// tree memory; and the edge seam test that keeps material and texture borders.
//
// The tree is a treap: each node draws a priority from a fixed sequence and rotations keep
// parents above their children, so that candidates filed in rising cost order, as a
// reduction files them, do not make it a list.
//
// A candidate is a chain of edge ids with one cost. Among candidates whose costs agree
// within the squared distance tolerance (costs are squared distances), longer chains go
// first, then chains whose ends touch fewer edges, then the smaller middle edge id; an
// equal candidate goes after the ones already filed.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "znArray.h"

class znEdge;

// Where end sums look chain ends up. Without one, the model's element table finds the
// edges and a walk round each end vertex counts its edges; an owner that keeps them at
// hand answers the same faster.
class znQEMEnds {
  public:
    virtual ~znQEMEnds() = default;
    // The edge of that id, or null when it is gone.
    virtual const znEdge* FindEdge(std::int32_t id) const = 0;
    // znQEMNode::EndValence of a live edge.
    virtual int EndValence(const znEdge* edge) const = 0;
};

// Two nodes share one cache line: a filing descends some twenty levels, and the levels
// near the root stay cached the longer the smaller the nodes are. Links are byte offsets
// from the link itself, so a node names its neighbours in four bytes and still reads like
// a pointer; the chain's edge ids, read only when costs tie, lie in a table beside the
// nodes.
class alignas(32) znQEMNode {
  public:
    znQEMNode() = default;
    znQEMNode(const znQEMNode&) = delete;
    znQEMNode& operator=(const znQEMNode&) = delete;

    // A link to another node of the same pool, or null. Read as a pointer; it cannot be
    // copied, as its value only means something where it lies.
    class Link {
      public:
        Link() = default;
        Link(const Link&) = delete;
        Link& operator=(const Link&) = delete;
        operator znQEMNode*() const { return Get(); }
        znQEMNode* operator->() const { return Live(); }
        znQEMNode* Get() const { return offset_ == kNull ? nullptr : Live(); }
        // The target of a link known not to be null.
        znQEMNode* Live() const {
            return reinterpret_cast<znQEMNode*>(const_cast<char*>(
                reinterpret_cast<const char*>(this) + static_cast<std::ptrdiff_t>(offset_)));
        }
        bool Is(const znQEMNode* node) const {
            return offset_ == static_cast<std::int32_t>(reinterpret_cast<const char*>(node) -
                                                        reinterpret_cast<const char*>(this));
        }
        Link& operator=(const znQEMNode* node) {
            offset_ = node == nullptr
                          ? kNull
                          : static_cast<std::int32_t>(reinterpret_cast<const char*>(node) -
                                                      reinterpret_cast<const char*>(this));
            return *this;
        }

      private:
        static constexpr std::int32_t kNull = INT32_MIN;
        std::int32_t offset_ = kNull;
    };

    // The chain's edge ids, kept in the table beside the pool; read as the array itself.
    class Ids {
      public:
        Ids() = default;
        Ids(const Ids&) = delete;
        Ids& operator=(const Ids&) = delete;
        operator const znArray<std::int32_t>&() const { return Get(); }
        const znArray<std::int32_t>& Get() const { return Slot(); }
        std::int32_t Size() const { return Get().Size(); }
        const std::int32_t& operator[](std::int32_t i) const { return Get()[i]; }
        znArray<std::int32_t> Detach() const { return Get().Detach(); }

      private:
        friend class znQEMTree;
        znArray<std::int32_t>& Slot() const {
            return *reinterpret_cast<znArray<std::int32_t>*>(const_cast<char*>(
                reinterpret_cast<const char*>(this) + static_cast<std::ptrdiff_t>(offset_)));
        }
        void Place(znArray<std::int32_t>* slot) {
            offset_ = static_cast<std::int32_t>(reinterpret_cast<const char*>(slot) -
                                                reinterpret_cast<const char*>(this));
        }
        std::int32_t offset_ = 0;
    };

    // 1 when the candidate (cost, ids) sorts before this node, -1 otherwise (never 0).
    // A node whose first or last edge is gone from the current model sorts after every
    // candidate; its ids are never followed further.
    int Compare(double cost, const znArray<std::int32_t>& ids) const;
    // The same, with the candidate's end sum kept in theirs (kUnknownSum until needed)
    // across the comparisons of one descent.
    int Compare(double cost, const znArray<std::int32_t>& ids, int& theirs) const;
    // The same once the costs tie, with the chain ends looked up in ends (or as without
    // one when null).
    int CompareTied(const znArray<std::int32_t>& ids, int& theirs, const znQEMEnds* ends) const;
    // The valence of the edge's first vertex plus that of its second.
    static int EndValence(const znEdge* edge);
    // The end sum of a chain: the end valences of its first and last edge (twice the
    // first's for a one-edge chain); -1 when either edge is gone.
    static int EndSum(const znArray<std::int32_t>& ids);
    static int EndSum(const znArray<std::int32_t>& ids, const znQEMEnds* ends);

    static constexpr int kUnknownSum = -2;

    // The higher child when high is 1, the lower when 0; picked by address, without a
    // branch.
    znQEMNode* Child(int high) const {
        const char* at = reinterpret_cast<const char*>(&lower) +
                         static_cast<std::ptrdiff_t>(high) * static_cast<std::ptrdiff_t>(kStride);
        return reinterpret_cast<const Link*>(at)->Live();
    }

    // From the lower link to the higher.
    static constexpr std::size_t kStride = sizeof(Link);

    double cost = 0.0;
    Link parent;  // null while the node is free
    Link lower;
    Link higher;  // the next free node while the node is free
    // The heap key that keeps the tree balanced: a parent's is never below its children's.
    std::uint32_t priority = 0;
    // The end sum, worked out when a comparison first needs it. A filed chain keeps it: a
    // collapse that changes the valence at its ends takes the chain out to be refiled.
    mutable int endSum = kUnknownSum;
    Ids edgeIds;
};
static_assert(sizeof(znQEMNode) == 32);
static_assert(offsetof(znQEMNode, higher) == offsetof(znQEMNode, lower) + znQEMNode::kStride);

class znQEMTree {
  public:
    // A pool for n candidates and the two sentinels. znErrNoMemory ("znQEMTree") when the
    // pool cannot be allocated.
    explicit znQEMTree(int n);
    ~znQEMTree();
    znQEMTree(const znQEMTree&) = delete;
    znQEMTree& operator=(const znQEMTree&) = delete;

    // Files a candidate and returns its node; the ids are shared, not copied, so the
    // caller must not change them afterwards. znErrNoMemory ("znQEMTree") when every pool
    // node is live.
    znQEMNode* Insert(double cost, const znArray<std::int32_t>& ids);
    // Walks the descents of n costs side by side, by cost alone, and changes nothing: the
    // filings that follow find their paths in the cache.
    void WarmUp(const double* costs, int n) const;
    // Takes a live node out and puts it on the free list.
    void Remove(znQEMNode* p);
    // The first node in order, still filed; the header (no ids) when the tree is empty.
    znQEMNode* Min() const;

    // A node's place in the pool serves as the int handle callers keep: 2 and above for a
    // live node, so that 0 never names one.
    int Index(const znQEMNode* node) const { return static_cast<int>(node - pool_); }
    // The node of a handle; null outside the nodes handed out so far.
    znQEMNode* Node(int index) const;
    // Starts loading the node of a live handle and its ids, for a Node and Remove soon.
    void Prefetch(int index) const {
        __builtin_prefetch(pool_ + index);
        __builtin_prefetch(ids_ + index);
    }

    znQEMNode* Header() const { return header_; }
    znQEMNode* Nil() const { return nil_; }
    int Capacity() const { return capacity_; }
    int Used() const { return used_; }
    znQEMNode* FreeList() const { return freeList_; }
    // Where the end sums of filed candidates look their ends up; null for the model's
    // element table. Not owned.
    void SetEnds(const znQEMEnds* ends) { ends_ = ends; }

  private:
    // Turns x above its parent, keeping the in-order sequence.
    void Rotate(znQEMNode* x);

    int capacity_ = 0;
    int used_ = 0;
    znQEMNode* pool_ = nullptr;
    // The edge ids of each node, in the same block after the nodes.
    znArray<std::int32_t>* ids_ = nullptr;
    znQEMNode* freeList_ = nullptr;
    znQEMNode* nil_ = nullptr;
    znQEMNode* header_ = nullptr;
    std::uint32_t draw_ = 2463534242u;
    const znQEMEnds* ends_ = nullptr;
    // Where WarmUp's walks end, kept so that the walks are not optimised away.
    mutable std::uintptr_t warmTrail_ = 0;
};

// 1 when the edge runs between two real faces that differ in material, texture index,
// projection, transform or the texture coordinates along it; 0 beside an opening.
int znIsSeamEdge(znEdge* edge);
