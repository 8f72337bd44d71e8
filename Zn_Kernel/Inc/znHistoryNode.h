// One step of a model's history: the operation records of everything the raw topology
// primitives did between the opening and the closing of the step, oldest first, and the
// highest element id of each kind in the model when the step was closed.
//
// Nodes form a chain from the history's first node (the state before any recorded step,
// never undone) through the current node (the model's present state) to the newest node
// (the redo chain beyond the current node). A node's id is its number in the history.
#pragma once

#include <cstdint>
#include <vector>

#include "znArray.h"
#include "znCountedPtr.h"
#include "znElem.h"
#include "znRecordList.h"

class znHistory;

class znHistoryNode : public znElem {
  public:
    // Entry k - 16 of the id table belongs to element kind k, k = 16 to 47.
    static constexpr int kIdTableSize = 32;
    static constexpr int kFirstTableKind = 16;

    // Links the node after the history's current node and makes it the current node (and
    // the first node of a history that has none). Id 0, no records, zero id table: the
    // caller numbers the node.
    explicit znHistoryNode(znHistory* history);
    // Makes the previous node current when this one was, clears the previous node's next
    // link and releases the records. Only the newest node of a chain, or a detached one,
    // is deleted, so the chain stays whole.
    ~znHistoryNode() override;

    int Type() const override { return ZN_KIND_HISTORY_NODE; }

    znHistory* History() const { return history_; }
    znHistoryNode* Prev() const { return prev_; }
    znHistoryNode* Next() const { return next_; }
    // The redo chain set aside while a cancellable step opened after this node is open.
    znHistoryNode* Aside() const { return aside_; }
    // Link setters for the history and for readers that rebuild a chain.
    void SetPrev(znHistoryNode* node) { prev_ = node; }
    void SetNext(znHistoryNode* node) { next_ = node; }
    void SetAside(znHistoryNode* node) { aside_ = node; }

    // The records, oldest first; the node holds one reference on each.
    int RecordCount() const { return records_.Size(); }
    znOpData* Record(int i) const { return records_[i].Get(); }
    znRecordList& Records() { return records_; }
    const znRecordList& Records() const { return records_; }
    void AppendRecord(znOpData* record);

    // A node that Merge made of several steps keeps a seam where each step after the first
    // begins: the index of that step's first record and the id table of the step before
    // it, which the counters held when the step was made. A reopened step keeps one where
    // it was reopened, with the counters its close had recomputed. Replay puts the counters there
    // at each seam, so that the elements the records number from the counters (those
    // inside a copied or separated shell) get the ids they had. Sorted by index; an
    // empty step gives a seam at the same index as the next one.
    struct Seam {
        int at = 0;
        int ids[kIdTableSize] = {};
    };
    std::vector<Seam>& Seams() { return seams_; }
    const std::vector<Seam>& Seams() const { return seams_; }

    int* IdTable() { return ids_; }
    const int* IdTable() const { return ids_; }
    // The entry of an element kind (16 to 47).
    int IdOf(int kind) const { return ids_[kind - kFirstTableKind]; }

  private:
    znHistory* history_;
    znHistoryNode* prev_ = nullptr;
    znHistoryNode* next_ = nullptr;
    znHistoryNode* aside_ = nullptr;
    znRecordList records_;
    int ids_[kIdTableSize] = {};
    std::vector<Seam> seams_;
};
