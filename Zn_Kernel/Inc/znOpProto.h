// The record prototype table: turns a tag read from a file back into a record.
//
// One prototype of each record class (every field zero, no value or geometry) sits in a
// 256-slot hash table keyed by the tag. Slot 0 is the build marker: it holds the all-ones
// marker until the table is built and null afterwards. The 83 prototypes are inserted in
// table order with linear probing from their hash slot, so the slot of every prototype is
// fixed and the slot order decides which prototypes a lookup tries.
//
// The raw topology module keeps one table and builds it the first time a model file is
// read.
#pragma once

#include "znCountedPtr.h"

class znOpProtoTable {
  public:
    static constexpr int kSlots = 256;

    znOpProtoTable();
    ~znOpProtoTable() = default;
    znOpProtoTable(const znOpProtoTable&) = delete;
    znOpProtoTable& operator=(const znOpProtoTable&) = delete;

    // Builds the table unless it is built. All prototypes are made before any is entered,
    // so a failure (znErrNoMemory) leaves the table unbuilt and the next call tries again.
    void Build();
    bool IsBuilt() const { return slots_[0].Get() == nullptr; }

    // The hash of a tag's 8 bytes (7 characters and the zero): 1 to 255.
    static int HashTag(const char* tag);

    // The prototype in slot s (0 to 255), or null.
    const znOpData* Slot(int s) const { return slots_[s].Get(); }
    // The slot of the prototype of an operation index, or -1 when it has none.
    int SlotOf(int index) const;

    // Reads the record at buf through the prototypes (the table must be built): probes
    // from the hash slot of the tag read there until a prototype accepts the record.
    // Returns the record with consumed > 0; null with consumed 0 when the record (or its
    // tag) is not complete in length bytes; null with consumed -1 when no record class has
    // that tag, which ends a section of records. Read's exceptions pass through.
    znRefPtr Lookup(int text, int relocate, const char* buf, int length, int& consumed) const;

  private:
    znRefPtr slots_[kSlots];
};
