// The queue of edge costs the reduction drains one least edge at a time and the
// quadrilateral pass takes its candidates from: one key per queued edge, numbered as the
// edges are, in an indexed binary min-heap. A position table follows every key through
// the heap, so that a key that changes moves to its place by one sift.
#pragma once

#include <vector>

class znEdge;

class hlEdgeHeap {
  public:
    // Keys with a fixed meaning. A fixed edge is never the least while ordinary costs
    // remain; a dropped or just collapsed edge rises to the top and is popped there, so no
    // entry is ever taken out of the middle.
    static constexpr double kFixed = 1'000'000.0;
    static constexpr double kDropped = -1'000'000.0;
    static constexpr double kCollapsed = -1'200'000.0;
    // The position of a key no longer in the heap, and the top of an empty one.
    static constexpr int kNone = -1;

    // Takes the keys (key k for the edge numbered k) and arranges all of them into a heap,
    // in the order the tie rules below give; what the heap held before goes.
    void Build(std::vector<double> keys);

    // The number of keys held, in the heap or popped.
    int Size() const { return static_cast<int>(keys_.size()); }
    // The number of keys still in the heap.
    int Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    double Key(int k) const { return keys_[static_cast<std::size_t>(k)]; }
    // Where key k stands in the heap; kNone once it has been popped.
    int Position(int k) const { return positions_[static_cast<std::size_t>(k)]; }
    // The key numbers in heap order, the least first.
    std::vector<int> Order() const;

    // Gives key k the value and moves it to its place: down when it grew, up otherwise.
    // Keys are compared exactly: nothing moves when the key has the value already, and a
    // NaN, which has no place among them, is not stored. A popped key only takes the value.
    void SetKey(int k, double value);
    // Writes the value without moving it: for a key that leaves the heap at the next
    // search for the least one, where the order round it no longer matters. The heap
    // holds its order again only once that key has been popped.
    void WriteKey(int k, double value);

    // The number of the least key; kNone for an empty heap.
    int Top() const { return count_ > 0 ? heap_[0].index : kNone; }
    // Takes the least key out; false, with nothing read or changed, for an empty heap.
    bool Pop();
    // Puts a popped key back, with the value it holds, at its place; nothing for a key
    // the heap still holds.
    void Push(int k);

  private:
    // A heap entry carries a copy of its key, so that a sift compares keys that lie side
    // by side instead of looking each one up.
    struct Entry {
        double key;
        int index;
    };

    // The standard heap construction, spelt out: it alone fixes the order of equal keys,
    // which decides which of several equal costs goes first.
    void MakeHeap();
    // Restore the order below and above the entry at i. An entry moves only past strictly
    // greater (down: smaller) keys, so ties keep the order they have; between equal
    // children the left one is taken.
    void SiftDown(int i);
    void SiftUp(int i);
    double KeyAt(int i) const { return heap_[static_cast<std::size_t>(i)].key; }
    void Place(int i, const Entry& e) {
        heap_[static_cast<std::size_t>(i)] = e;
        positions_[static_cast<std::size_t>(e.index)] = i;
    }

    std::vector<double> keys_;
    // Entries 0 .. count_ - 1 form the heap.
    std::vector<Entry> heap_;
    std::vector<int> positions_;
    int count_ = 0;
};

// A queue as the reduction keeps it: the heap and, for every key number, the edge it
// costs. An edge the model no longer holds must carry a negative key or be popped, so
// that the top, once the negative keys are gone, names a live edge.
struct hlEdgeQueue {
    hlEdgeHeap heap;
    std::vector<znEdge*> edges;
    // The edges' ids, when the queue keeps them: then an edge is named only while the
    // current model still holds it under its id, so that a queue that outlived a change of
    // the model it was built on never hands out an edge that is gone.
    std::vector<int> ids;

    // The edge of the least key; null for an empty heap, a key without an edge, or an
    // edge that is gone.
    znEdge* TopEdge() const;
};
