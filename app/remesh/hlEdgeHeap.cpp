#include "hlEdgeHeap.h"

#include <cstddef>
#include <utility>

#include "znEdge.h"
#include "znElHash.h"
#include "znModel.h"
#include "znWorld.h"

void hlEdgeHeap::Build(std::vector<double> keys) {
    keys_ = std::move(keys);
    const int n = Size();
    heap_.resize(keys_.size());
    positions_.resize(keys_.size());
    for (int i = 0; i < n; ++i)
        heap_[static_cast<std::size_t>(i)] = {keys_[static_cast<std::size_t>(i)], i};
    count_ = n;
    MakeHeap();
    for (int j = 0; j < n; ++j)
        positions_[static_cast<std::size_t>(heap_[static_cast<std::size_t>(j)].index)] = j;
}

std::vector<int> hlEdgeHeap::Order() const {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(count_));
    for (int i = 0; i < count_; ++i)
        order.push_back(heap_[static_cast<std::size_t>(i)].index);
    return order;
}

void hlEdgeHeap::MakeHeap() {
    const int n = count_;
    const auto at = [this](int i) -> Entry& { return heap_[static_cast<std::size_t>(i)]; };
    for (int p = n / 2 - 1; p >= 0; --p) {
        const Entry saved = at(p);
        // The hole runs down to a leaf, taking the right child unless it is the greater.
        int hole = p;
        while (2 * hole + 2 < n) {
            int c = 2 * hole + 2;
            if (KeyAt(c) > KeyAt(c - 1)) --c;
            at(hole) = at(c);
            hole = c;
        }
        if (2 * hole + 2 == n) {
            at(hole) = at(n - 1);
            hole = n - 1;
        }
        // Then the saved entry climbs back while its parent is strictly greater, never
        // above where it started.
        while (hole > p) {
            const int parent = (hole - 1) / 2;
            if (!(KeyAt(parent) > saved.key)) break;
            at(hole) = at(parent);
            hole = parent;
        }
        at(hole) = saved;
    }
}

void hlEdgeHeap::SiftDown(int i) {
    const auto smallerChild = [this](int a) {
        return a < count_ - 1 && KeyAt(a) > KeyAt(a + 1) ? a + 1 : a;
    };
    int a = smallerChild(2 * i + 1);
    const Entry saved = heap_[static_cast<std::size_t>(i)];
    while (a < count_) {
        if (!(saved.key > KeyAt(a))) break;
        Place(i, heap_[static_cast<std::size_t>(a)]);
        i = a;
        a = smallerChild(2 * a + 1);
    }
    Place(i, saved);
}

void hlEdgeHeap::SiftUp(int i) {
    const Entry saved = heap_[static_cast<std::size_t>(i)];
    // Truncated towards zero, so the root is its own parent and the climb ends there.
    int p = (i - 1) / 2;
    while (p != i) {
        if (!(KeyAt(p) > saved.key)) break;
        Place(i, heap_[static_cast<std::size_t>(p)]);
        i = p;
        p = (p - 1) / 2;
    }
    Place(i, saved);
}

void hlEdgeHeap::SetKey(int k, double value) {
    double& key = keys_[static_cast<std::size_t>(k)];
    // Equal, or unordered: nothing to store and nowhere to move.
    if (!(key < value) && !(key > value)) return;
    const bool grew = key < value;
    key = value;
    const int at = Position(k);
    if (at == kNone) return;
    heap_[static_cast<std::size_t>(at)].key = value;
    if (grew)
        SiftDown(at);
    else
        SiftUp(at);
}

void hlEdgeHeap::WriteKey(int k, double value) {
    keys_[static_cast<std::size_t>(k)] = value;
    const int at = Position(k);
    if (at != kNone) heap_[static_cast<std::size_t>(at)].key = value;
}

void hlEdgeHeap::Push(int k) {
    if (Position(k) != kNone) return;
    Place(count_, Entry{Key(k), k});
    ++count_;
    SiftUp(count_ - 1);
}

bool hlEdgeHeap::Pop() {
    if (count_ == 0) return false;
    positions_[static_cast<std::size_t>(heap_[0].index)] = kNone;
    --count_;
    if (count_ == 0) return true;
    Place(0, heap_[static_cast<std::size_t>(count_)]);
    SiftDown(0);
    return true;
}

znEdge* hlEdgeQueue::TopEdge() const {
    const int k = heap.Top();
    if (k == hlEdgeHeap::kNone || static_cast<std::size_t>(k) >= edges.size()) return nullptr;
    znEdge* edge = edges[static_cast<std::size_t>(k)];
    if (ids.size() != edges.size() || edge == nullptr) return edge;
    // Only addresses are compared: the pointer may name memory that is gone.
    const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr || model->ElementTable() == nullptr) return nullptr;
    return model->ElementTable()->Find(ZN_KIND_EDGE, ids[static_cast<std::size_t>(k)]) == edge ? edge : nullptr;
}
