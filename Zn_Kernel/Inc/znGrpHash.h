// The set type of groups: a group keeps its parent groups, its child groups and its
// member shells in sets of this type, keyed by the members' ids.
//
// Linear probing without deleted markers, with every cluster of occupied slots kept in
// one fixed order. The slot layout therefore depends only on the set of ids and the size,
// never on the order in which members came and went, and the slot order is the order in
// which groups are walked and written.
#pragma once

#include <cstddef>
#include <memory>

#include "znArray.h"

class znElem;

class znGrpHash {
  public:
    static constexpr int kInlineSlots = 4;

    znGrpHash();
    ~znGrpHash();
    znGrpHash(const znGrpHash&) = delete;
    znGrpHash& operator=(const znGrpHash&) = delete;

    // Sets come from the group-set pool.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    static void PurgePool();

    // The member with that id (and its slot), or null (slot 0).
    znElem* Find(int id, int* slot = nullptr) const;
    // 1 when added, 0 when the element is a member already.
    int Insert(znElem* elem);
    // 1 when removed, 0 when it is not a member.
    int Remove(znElem* elem);

    // The member in the lowest occupied slot, and the member in the next occupied slot
    // after a given one; null when there is none (slot 0).
    znElem* First(int* slot = nullptr) const;
    znElem* Next(int after, int* slot = nullptr) const;
    // The same walk for callers that hold the set under their member type.
    template <class T>
    T* FirstEntry(int* slot = nullptr) const {
        return static_cast<T*>(First(slot));
    }
    template <class T>
    T* NextEntry(int after, int* slot = nullptr) const {
        return static_cast<T*>(Next(after, slot));
    }

    // Every member in slot order.
    template <class T = znElem>
    znArray<T*> ToArray() const {
        znArray<T*> members;
        for (int s = 1; s < size_; ++s) {
            if (slots_[s] != nullptr) {
                T* member = static_cast<T*>(slots_[s]);
                members.Append(member);
            }
        }
        return members;
    }
    template <class T = znElem>
    znArray<T*> ToList() const {
        return ToArray<T>();
    }

    int Size() const { return size_; }
    int Count() const { return count_; }
    // The member in slot s (1 to Size() - 1), or null.
    znElem* SlotAt(int s) const;

    // The home slot of an id in a set of n slots.
    static int Home(int id, int n);

  private:
    // Whether the entry at slot i goes before the entry in the slot after it.
    bool Precedes(int i) const;
    int After(int s) const { return s % (size_ - 1) + 1; }
    int Before(int s) const { return s == 1 ? size_ - 1 : s - 1; }
    // Keeps the cluster order after slot a was filled or emptied.
    void FixUp(int a);
    // FixUp at a, then a rebuild with m slots (into grown, or the inline slots) when m
    // differs from the size.
    void Rebalance(int a, int m, std::unique_ptr<znElem*[]> grown);

    znElem** slots_;  // inline_ while the set has 4 slots, else a heap array
    int size_;
    int count_;
    znElem* inline_[kInlineSlots];
};
