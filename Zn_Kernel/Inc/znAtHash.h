// The hashed table of named attribute values that an element carries, and that the world
// uses as its attribute-type registry.
//
// The hash functions, probing and growth rule are fixed: they decide the order in which
// values are listed, and that order decides the order of records in written files.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znCountedPtr.h"

class znAtData;

class znAtHash {
  public:
    znAtHash();
    ~znAtHash();
    znAtHash(const znAtHash&) = delete;
    znAtHash& operator=(const znAtHash&) = delete;

    // Tables come from the attribute-table pool.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    static void FlushPool();

    // The value stored under the name (by the name's class rule), or null.
    znAtDataPtr Find(const char* name) const;
    // Stores the value under its name; returns the value it replaced, or null.
    znAtDataPtr Insert(znAtData* value);
    // Takes the value of that name out; returns it, or null when absent.
    znAtDataPtr Remove(const char* name);
    // Every live value, in slot order.
    znArray<znAtDataPtr> List() const;
    // Every live value, in an order whose insertion into an empty table lays the values
    // out as they lie here: slot order from the slot after an empty one, round the end, so
    // that a value a probe carried past others comes after them. A table that grew or
    // lost values on the way may lie otherwise; one without an empty slot lists as List.
    // Removals in the opposite order are put back by their undo as the table was.
    znArray<znAtDataPtr> InsertionOrder() const;
    // Grows or shrinks the slot array when it is too full or too empty.
    void Rebalance();

    // Slot of the name in a table of n slots: 1 to n - 1.
    static int Hash(const char* name, int n);
    // Whether two names are the same attribute: '#' and '$' names by up to 15
    // characters, all others by their first 8 bytes.
    static bool SameName(const char* a, const char* b);

    int Size() const { return size_; }
    int LiveCount() const { return static_cast<int>(live_ & kCountMask); }
    int DeletedCount() const { return static_cast<int>(deleted_ & kCountMask); }
    // Whether the table holds or held temporary ('%', '^') attributes.
    bool HasTemporaries() const { return (deleted_ & kTempMark) != 0; }
    void MarkTemporaries() {
        deleted_ |= kTempMark;
        ++temporaryMarks_;
    }
    // Counts the temporary values stored in any table so far: an element table that saw
    // the count unchanged since its last clearing walk knows that walk would find nothing.
    static std::uint64_t TemporaryMarks() { return temporaryMarks_; }

  private:
    static constexpr std::uint32_t kCountMask = 0xFFFFFF;
    static constexpr std::uint32_t kTempMark = 0x1000000;
    static constexpr int kInlineSlots = 8;

    // Walks the probe sequence of a name. The whole sequence is searched for the name
    // before a deleted slot is reused, so that a name is never stored twice.
    struct ProbeResult {
        int match = -1;          // slot holding the name
        int free = -1;           // first deleted slot, or the empty slot that ended the walk
        bool exhausted = false;  // every slot visited without meeting an empty one
    };
    ProbeResult Probe(const char* key) const;
    static bool IsLive(const znAtDataPtr& slot);
    static bool IsDeleted(const znAtDataPtr& slot);

    static inline std::uint64_t temporaryMarks_ = 0;

    znAtDataPtr* slots_;  // inline_ while the table has 8 slots, else a heap array
    int size_;
    std::uint32_t live_;     // low 24 bits: stored values
    std::uint32_t deleted_;  // low 24 bits: deleted slots; bit 24: temporaries seen
    znAtDataPtr inline_[kInlineSlots];
};
