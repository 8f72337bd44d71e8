// znPlnDeque: the work queue of adaptive sampling, a ring buffer of node pointers.
//
// Entries are queued and taken in pairs: a pair (a, b) of neighbouring nodes is an
// interval still to be examined. The ring starts with room for 100 entries and doubles
// whenever an entry is added to a full ring; the entries never move otherwise.
#pragma once

#include <cstdint>

#include "znArray.h"

class znPlnNode;

class znPlnDeque {
  public:
    static constexpr std::int32_t kInitialCapacity = 100;

    znPlnDeque();
    znPlnDeque(const znPlnDeque&) = delete;
    znPlnDeque& operator=(const znPlnDeque&) = delete;
    ~znPlnDeque() = default;

    std::int32_t Capacity() const { return buffer_.Size(); }
    std::int32_t Head() const { return head_; }
    std::int32_t Count() const { return count_; }

    // The slot after the last entry. A full ring is doubled first, the entries that had
    // wrapped round to its start moving up behind the others.
    std::int32_t BackSlot();
    void PushBack(znPlnNode* node);
    // Grows the ring now, if need be, so that `more` entries can be added without
    // growing: a caller that must not be left half done does its allocation first.
    void Reserve(std::int32_t more);

    // The first and the last queued pair; both null on an empty queue.
    void FrontPair(znPlnNode*& a, znPlnNode*& b) const;
    void BackPair(znPlnNode*& a, znPlnNode*& b) const;

    // Takes the first entry that holds node out of the queue, the entries behind it
    // closing up. Returns 0, with nothing changed, when node is not queued.
    int Remove(znPlnNode* node);
    // Drops the front pair. Head returns to 0 when the queue becomes empty.
    void PopFrontPair();

  private:
    std::int32_t Slot(std::int32_t k) const { return (head_ + k) % Capacity(); }
    void Grow();

    znArray<znPlnNode*> buffer_;
    std::int32_t head_ = 0;
    std::int32_t count_ = 0;
};
