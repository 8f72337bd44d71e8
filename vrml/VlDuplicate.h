// Deep duplication of a node graph, for PROTO instances (VlPartition::DuplicateFrom): a
// map with one entry per distinct node reached, in the order first reached, that knows
// each node's clone, how many references to it the walk met and how many of them were
// replaced by the clone.
//
// The passes: BuildDuplicateMap records every node reachable from the roots once (a node
// met again only counts one more reference, so shared nodes stay shared and a graph that
// holds itself ends); Duplicate clones each entry (VlNode::Duplicate, node-valued members
// still naming the source's nodes); ApplyDuplicate replaces every node pointer of the
// copy by its clone, the members of each clone at the first reference to it. A node
// without a clone (its class has no NewInstance of its own) is never named by the copy:
// the references to it become null.
#pragma once

#include <cstddef>
#include <deque>

#include "VlObject.h"

class VlNode;

class VlNodeDuplicator : public VlObject {
  public:
    static constexpr char kClassName[] = "VlNodeDuplicator";

    explicit VlNodeDuplicator(VlNode* source_);

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // The clone of the source, its count the references met (a source held from outside
    // the body too is reported). 0; 1 when the class cannot be cloned (duplicate stays
    // null). A null source gives a null duplicate and 0.
    int Duplicate();

    VlNode* source = nullptr;
    VlNode* duplicate = nullptr;
    int references = 1;
    int applied = 0;
    // The duplicate's members hold duplicates already.
    bool membersApplied = false;
    // The source's mark and entry of the map before.
    unsigned long previousMark = 0;
    std::size_t previousEntry = 0;

  private:
    static inline VlClassInfo* classInfo_ = nullptr;
};

// Nodes find their entries without hashing: each map has a number of its own, which a
// node it met keeps beside its entry's position.
class VlDuplicateMap {
  public:
    VlDuplicateMap();
    VlDuplicateMap(const VlDuplicateMap&) = delete;
    VlDuplicateMap& operator=(const VlDuplicateMap&) = delete;

    // Nested nodes the map and pointer passes follow before they stop with a report.
    static constexpr int kMaxDepth = 1000;

    int GetCount() const { return static_cast<int>(entries_.size()); }
    VlNodeDuplicator& GetEntry(int index) { return entries_[static_cast<std::size_t>(index)]; }
    const VlNodeDuplicator& GetEntry(int index) const {
        return entries_[static_cast<std::size_t>(index)];
    }
    // The entry of node, or null.
    VlNodeDuplicator* Find(const VlNode* node);
    const VlNodeDuplicator* Find(const VlNode* node) const;
    // A new entry for node, last.
    VlNodeDuplicator& Append(VlNode* node);

    // Gives the nodes met back the marks of the map that met them before, for a map made
    // while another is in use (the copy of a PROTO body made inside another's), which
    // goes on finding its entries. Every node met must still live.
    void RestoreMarks();

    // One level deeper into the graph: false (reported once) past kMaxDepth levels, the
    // level then not entered. Leave undoes an Enter that returned true.
    bool Enter(const char* operation);
    void Leave() { --depth_; }

  private:
    std::deque<VlNodeDuplicator> entries_;
    unsigned long mark_;
    int depth_ = 0;
    bool reportedDeep_ = false;
};

// The duplicate of node, its entry's applied count grown by one; null with a report when
// node has no entry (null without one for a node that could not be cloned).
VlNode* VlApplyDuplicate(VlDuplicateMap* map, VlNode* node);
// The duplicate of node without counting it, null when it has none.
VlNode* VlFindDuplicate(const VlDuplicateMap& map, const VlNode* node);
// The duplicate of node for a member that held it: VlApplyDuplicate, and the duplicate's
// own members mapped when this is the first reference to reach it. Null (the member is to
// hold none) for a node without a duplicate.
VlNode* VlApplyDuplicateHeld(VlDuplicateMap* map, VlNode* node);
