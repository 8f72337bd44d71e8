// DEF names while a scene is read: each table maps the names defined in one scope (a file,
// a PROTO body) to their nodes and knows the table of the scope around it. A name found
// is the newest definition of the innermost scope that has one. Labels hold no reference
// to their nodes: a label whose node was destroyed is gone, as if it had been removed, and
// the older definitions of its name come back into sight. Look-ups and removals take
// constant time on average, however many labels share a name.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "VlClassInfo.h"
#include "VlNameIndex.h"
#include "VlNode.h"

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
    // The node, null when none was given and once it was destroyed.
    VlNode* GetNode() const { return node_.Get(); }
    bool NodeGone() const { return node_.Gone(); }

  private:
    std::string name_;
    VlNodeHandle node_;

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
    // Makes room for count more definitions.
    void Reserve(std::size_t count);
    // Removes the definition Lookup finds; 0, or 1 when no table has the name.
    int Remove(const char* name);
    // The definitions of this table alone.
    int Count() const;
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
    static constexpr VlNameIndex::Value kNone = ~VlNameIndex::Value{0};

    // The position of name's newest definition in this table, or -1.
    std::ptrdiff_t Find(std::string_view name) const;
    // Removed, or naming a node that was destroyed.
    bool removed(std::size_t position) const {
        return dead_[position] != 0 || entries_[position].NodeGone();
    }
    // Drops the removed entries and renumbers the chains, when some may be.
    void Compact() const;
    void Link(std::size_t position) const;

    VlLabelTable* enclosing_;
    // Oldest first. A removed entry stays until the next compaction; the chains step over
    // it.
    mutable std::vector<VlDef> entries_;
    mutable std::vector<unsigned char> dead_;        // removed by name
    mutable std::vector<VlNameIndex::Value> olderName_;  // the older definition of the name
    mutable VlNameIndex newestName_;  // chain heads, kNone for a name with none left
    mutable int removed_ = 0;                        // entries removed by name
    mutable unsigned long deathsSeen_ = 0;           // VlNode::GetHandleDeaths at compaction

    static inline VlClassInfo* classInfo_ = nullptr;
};
