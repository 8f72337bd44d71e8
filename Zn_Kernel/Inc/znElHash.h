// The element table: finds a registered element again by its kind and id. Every model
// keeps one for its elements; the world keeps one for its models.
//
// Up to 4096 slots, double hashing over the inline slot array, with the load bounds and the
// growth rule fixed. Past that size the slot count still follows the same rules, but the
// elements are found by direct index: ids of each kind are handed out ascending and dense,
// so pages of element pointers indexed by id answer without probing. Slot numbers of such a
// table count its live elements in page order; where an element sits decides only the
// order in which the clearing walk visits elements for their temporaries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "znElem.h"

class znElHash {
  public:
    static constexpr int kInlineSlots = 4096;

    znElHash();
    virtual ~znElHash();
    znElHash(const znElHash&) = delete;
    znElHash& operator=(const znElHash&) = delete;

    // Tables come from the element-table pool.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    static void FlushPool();

    // The element of that kind and id, or null. Throws znErrOverflow ("znElHash", 168)
    // when the probe visits every slot without an answer.
    znElem* Find(int kind, int id) const {
        // Every replayed record looks up the elements it names, and nearly all of them sit
        // in a page of the direct index: that answer needs no call.
        const int entry = EntryOf(kind);
        const Lane& lane = lanes_[entry];
        if (lane.kind == kind && id > 0 && id <= highest_[entry]) {
            const auto p = static_cast<std::uint32_t>(id) >> kLaneShift;
            if (p < lane.pageCount && lane.pages[p] != nullptr) {
                znElem* x = lane.pages[p][id & ((1 << kLaneShift) - 1)];
                if (x != nullptr && x->Id() == id) return x;
            }
        }
        return FindRest(kind, id);
    }
    // 1 when stored, 0 when the element is stored already. May grow the table.
    int Insert(znElem* elem);
    // Where a new element would go under a kind and id that it does not carry yet: one
    // probe that answers both Find(kind, id) and the Insert that follows when Find finds
    // nothing. Throws as that Find would.
    class Vacancy {
      public:
        // Whether an element of that kind and id is stored.
        bool Taken() const { return taken_; }

      private:
        friend class znElHash;
        int kind_ = 0;
        int id_ = 0;
        const znElem* elem_ = nullptr;
        bool taken_ = false;
        bool stored_ = false;  // the element itself lies on the probe (under another key)
        int free_ = -1;
    };
    Vacancy Seek(int kind, int id, const znElem* elem) const;
    // Insert(elem) after elem took the kind and id of a vacancy that is not taken, with no
    // change to the table between: the same result and failures, without probing again.
    int InsertAt(znElem* elem, const Vacancy& at);
    // Seek and InsertAt of an element about to take id, the next id of its kind and above
    // every id of that kind stored, where the table has the room for it at hand and keeps
    // its slot count with it: the same result, without the probe. False, with nothing
    // changed, where it has not; the caller then probes. The caller gives the element the
    // id straight after.
    bool InsertNewest(znElem* elem, int kind, int id);
    // Stores without looking for the element and without resizing: for bulk loading
    // after Resize reserved room.
    void Put(znElem* elem);
    // Put of each of elems[0 .. count) in turn. Elements of one kind carrying consecutive
    // ids, ascending, are stored a page of the direct index at a time.
    void PutRun(znElem* const* elems, int count);
    // PutRun of elements their caller has just numbered: elems[k] carries kind and id
    // first + k. The same result, without reading each element's kind and id back.
    void PutNumberedRun(znElem* const* elems, int count, int kind, int first);
    // 1 when removed, 0 when absent. May shrink the table.
    int Remove(znElem* elem);
    // Two elements of one kind trade ids; stored ones each take the other's slot, so that
    // the table's slots, order and counts stay as they were and each id finds the element
    // that now carries it. Two elements the table does not hold (a copy's, left out of it)
    // just trade ids. False, changing nothing, when they differ in kind or only one is
    // stored.
    bool ExchangeIds(znElem* a, znElem* b);
    // Grows or shrinks the table when its fill calls for it, counting `extra` elements
    // about to be added. With maxIdsGeom (kinds 16 to 31) or maxIdsTopo (every other kind)
    // given, each array of 16 ints receives the highest id of each kind (kind mod 16) in
    // the table; with clear set, the visited elements lose their temporary attributes.
    // 1 when the slot array was rebuilt, else 0.
    int Resize(int clear, int* maxIdsGeom, int* maxIdsTopo, int extra);

    int Size() const { return size_; }
    int LiveCount() const { return live_; }
    int DeletedCount() const { return deleted_; }
    // The element in slot s (1 to Size() - 1), or null for an empty or deleted slot. Past
    // the inline size the slots hold the live elements first, one each, so that a walk
    // over the slots of an unchanged table meets every element once.
    znElem* SlotAt(int s) const;

    // The probe of a key in a table of n slots: the start slot, and the stride between
    // slots, adjusted so that it shares no factor with n - 1.
    static int Start(int kind, int id, int n);
    static int Stride(int start, int n);

  private:
    // The entry of the id arrays (see Resize) that an element kind raises: kinds 16 to 31
    // in the first array, every other kind in the second. The direct index keeps its pages
    // by the same entries.
    static int EntryOf(int kind) { return ((kind & 0x30) == 0x10 ? 16 : 0) + (kind & 15); }
    // Find past its answer from a page of the direct index.
    znElem* FindRest(int kind, int id) const;
    static znElem* Deleted() { return reinterpret_cast<znElem*>(~std::uintptr_t{0}); }
    static bool IsLive(const znElem* slot) { return slot != nullptr && slot != Deleted(); }
    // Slots 1 to size_ - 1 hold an empty one: every probe visits every slot, so none is
    // exhausted.
    bool HasEmptySlot() const { return live_ + deleted_ < size_ - 1; }

    // Walks the probe of a key in the inline slots: the slot holding the element (or, with
    // elem null, an element of that kind and id), the first deleted or empty slot that
    // could take it, and whether every slot was visited without meeting an empty one.
    struct Probe {
        int match = -1;
        int free = -1;
        bool exhausted = false;
    };
    Probe Walk(int kind, int id, const znElem* elem) const;
    // The slot, page position or overflow entry that holds the element; null when absent.
    znElem** Holder(const znElem* elem);
    // Insert's work once its probe is done.
    int Place(znElem* elem, const Probe& r);
    // The work of InsertNewest and of Remove, which tell a watch (znChangeWatch.h) first
    // where one is installed.
    [[gnu::noinline]] bool PlaceNewest(znElem* elem, int kind, int id);
    [[gnu::noinline]] int Take(znElem* elem);
    // Stores an element that the direct index does not hold yet, in a table with a slot
    // left; Insert resizes afterwards, Put does not. Memory failures throw znErrNoMemory
    // with the caller's line.
    int PlaceDirect(znElem* elem, int kind, int id, int memoryLine, bool resize);
    // The key kept beside each inline slot; equal for equal kinds and ids.
    static std::uint32_t SlotKey(int kind, int id);
    // The slot after s on a probe, with last = n - 1 and a stride below it.
    static int Next(int s, int stride, int last) {
        s += stride;
        return s > last ? s - last : s;
    }
    // Whether a fill of `live` elements beside the deleted slots calls for a new slot count.
    bool ResizeDue(int live) const { return 3 * (live + deleted_) >= 2 * size_ - 2 || 6 * live < size_ - 1; }
    // Resize(0, nullptr, nullptr, 0) where the fill calls for a new slot count; elsewhere
    // that call would change nothing, and each stored element makes it.
    void ResizeIfDue() {
        if (ResizeDue(live_)) Resize(0, nullptr, nullptr, 0);
    }
    // Sets the slot count and the probe values that follow from it.
    void SetSlotCount(int n);
    int Rebuild(int m, int clear, int* maxIdsGeom, int* maxIdsTopo);
    // Visits every live element in slot order.
    template <class Fn>
    void ForEachLive(Fn fn) const;
    void ClearAllTemporaries();
    // Whether some stored element may carry temporary attributes.
    bool MayHoldTemporaries() const;
    void NoteTemporaries(const znElem* elem);

    // The ids of the stored elements, by kind, so that the highest id of each kind is at
    // hand without visiting every slot each time a history step is closed.
    class IdIndex;
    // The direct index of a table past the inline size.
    class Direct;

    // The page list of each entry of the direct index, as the index last published it:
    // no pages while the table has its inline slots or the entry holds no kind yet.
    struct Lane {
        znElem** const* pages = nullptr;
        std::uint32_t pageCount = 0;
        int kind = -1;
    };
    static constexpr int kLaneShift = 9;  // ids per page of the direct index: 1 << kLaneShift

    Lane lanes_[32];
    int highest_[32] = {};  // the highest id of each entry in the table, 0 for none
    int size_;
    std::uint8_t strides_[8];  // Stride(start, size_) by start mod 8
    int live_;
    int deleted_;
    // Live elements by id-array entry (see Resize): a removal of an element whose entry
    // holds none answers without a probe.
    int entryLive_[32] = {};
    IdIndex* ids_;
    Direct* direct_;  // null while the table has its 4096 inline slots
    // Temporary-value count at the start of the last completed clearing walk, and whether
    // an element inserted since may have brought temporaries of its own.
    std::uint64_t clearedAt_;
    bool temporariesIn_;
    znElem* inline_[kInlineSlots];
    std::uint32_t inlineKeys_[kInlineSlots];
};
