// DEF names while a scene is read: each table maps the names defined in one scope (a file,
// a PROTO body) to their nodes and knows the table of the scope around it. A name found
// is the newest definition of the innermost scope that has one. Labels hold no reference
// to their nodes; the owner of a table removes the labels of a node it destroys
// (RemoveNode). Look-ups and removals take constant time on average, however many labels
// share a name or a node.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "VlClassInfo.h"

class VlNode;

class VlDef {
  public:
    static constexpr char kClassName[] = "VlDef";
    static constexpr std::size_t kMaxName = 255;

    VlDef();

    const char* GetClassName() const { return kClassName; }
    VlClassInfo* GetClassInfo() const { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // Keeps at most kMaxName characters of name, and node. 0.
    int Set(const char* name, VlNode* node);
    const std::string& GetName() const { return name_; }
    VlNode* GetNode() const { return node_; }

  private:
    std::string name_;
    VlNode* node_ = nullptr;

    static inline VlClassInfo* classInfo_ = nullptr;
};

class VlLabelTable {
  public:
    static constexpr char kClassName[] = "VlLabelTable";

    explicit VlLabelTable(VlLabelTable* enclosing = nullptr);
    VlLabelTable(const VlLabelTable&) = delete;
    VlLabelTable& operator=(const VlLabelTable&) = delete;

    const char* GetClassName() const { return kClassName; }
    VlClassInfo* GetClassInfo() const { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    VlLabelTable* GetEnclosing() const { return enclosing_; }
    void SetEnclosing(VlLabelTable* enclosing) { enclosing_ = enclosing; }

    // Defines name as node (null too), newer than every definition before. 0.
    int Add(const char* name, VlNode* node);
    // The node of the newest definition of name (names compare exactly) in this table,
    // else in the enclosing ones outward; null when none has it.
    VlNode* Lookup(const char* name) const;
    // Removes the definition Lookup finds; 0, or 1 when no table has the name.
    int Remove(const char* name);
    // Removes every definition of this table that names node (the older definitions of
    // those names come back into sight); how many were removed.
    int RemoveNode(const VlNode* node);
    // The definitions of this table alone.
    int Count() const { return static_cast<int>(entries_.size()) - removed_; }
    // The definition at index, 0 being the newest: its name and node, with 0; 1 when the
    // index is outside the table.
    int GetByIndex(std::string* name, VlNode** node, int index) const;
    // Calls visit(node) for every node a definition of this table names (null ones too),
    // once per definition.
    template <typename Visit>
    void ForEachNode(Visit visit) const {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!removed(i)) visit(entries_[i].GetNode());
        }
    }

  private:
    // The position of name's newest definition in this table, or -1.
    std::ptrdiff_t Find(const std::string& name) const;
    void RemoveAt(std::size_t position);
    bool removed(std::size_t position) const { return dead_[position] != 0; }
    // Drops the removed entries and renumbers the indexes.
    void Compact() const;

    VlLabelTable* enclosing_;
    // Oldest first. A removed entry stays, marked dead, until the next compaction; the
    // position lists may still hold it, newest last, and skip it when met.
    mutable std::vector<VlDef> entries_;
    mutable std::vector<unsigned char> dead_;
    mutable int removed_ = 0;
    mutable std::unordered_map<std::string, std::vector<std::size_t>> positions_;  // ascending
    mutable std::unordered_map<const VlNode*, std::vector<std::size_t>> byNode_;

    static inline VlClassInfo* classInfo_ = nullptr;
};
