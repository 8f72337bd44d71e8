#include "VlLabelTable.h"

VlDef::VlDef() {
    VlClassManager::RegisterRoot(classInfo_, kClassName);
}

int VlDef::Set(const char* name, VlNode* node) {
    const std::string_view text = name != nullptr ? name : "";
    name_.assign(text.substr(0, kMaxName));
    node_ = node;
    return 0;
}

VlLabelTable::VlLabelTable(VlLabelTable* enclosing) : enclosing_(enclosing) {
    VlClassManager::RegisterRoot(classInfo_, kClassName);
}

int VlLabelTable::Add(const char* name, VlNode* node) {
    VlDef& def = entries_.emplace_back();
    dead_.push_back(0);
    def.Set(name, node);
    positions_[def.GetName()].push_back(entries_.size() - 1);
    byNode_[node].push_back(entries_.size() - 1);
    return 0;
}

std::ptrdiff_t VlLabelTable::Find(const std::string& name) const {
    const auto found = positions_.find(name);
    if (found == positions_.end()) return -1;
    // Removed definitions at the end of the list go for good.
    std::vector<std::size_t>& list = found->second;
    while (!list.empty() && removed(list.back()))
        list.pop_back();
    if (list.empty()) {
        positions_.erase(found);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(list.back());
}

VlNode* VlLabelTable::Lookup(const char* name) const {
    if (name == nullptr) return nullptr;
    const std::string key(name);
    for (const VlLabelTable* table = this; table != nullptr; table = table->enclosing_) {
        const std::ptrdiff_t at = table->Find(key);
        if (at >= 0) return table->entries_[static_cast<std::size_t>(at)].GetNode();
    }
    return nullptr;
}

void VlLabelTable::RemoveAt(std::size_t position) {
    dead_[position] = 1;
    ++removed_;
}

int VlLabelTable::Remove(const char* name) {
    if (name == nullptr) return 1;
    const std::string key(name);
    for (VlLabelTable* table = this; table != nullptr; table = table->enclosing_) {
        const std::ptrdiff_t at = table->Find(key);
        if (at < 0) continue;
        table->RemoveAt(static_cast<std::size_t>(at));
        if (table->removed_ * 2 > static_cast<int>(table->entries_.size())) table->Compact();
        return 0;
    }
    return 1;
}

int VlLabelTable::RemoveNode(const VlNode* node) {
    const auto found = byNode_.find(node);
    if (found == byNode_.end()) return 0;
    int count = 0;
    for (const std::size_t position : found->second) {
        if (removed(position)) continue;
        RemoveAt(position);
        ++count;
    }
    byNode_.erase(found);
    if (removed_ * 2 > static_cast<int>(entries_.size())) Compact();
    return count;
}

void VlLabelTable::Compact() const {
    if (removed_ == 0) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (removed(i)) continue;
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
    }
    entries_.resize(kept);
    dead_.assign(kept, 0);
    removed_ = 0;
    positions_.clear();
    byNode_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        positions_[entries_[i].GetName()].push_back(i);
        byNode_[entries_[i].GetNode()].push_back(i);
    }
}

int VlLabelTable::GetByIndex(std::string* name, VlNode** node, int index) const {
    if (index < 0 || index >= Count()) return 1;
    Compact();
    const VlDef& def = entries_[entries_.size() - 1 - static_cast<std::size_t>(index)];
    if (name != nullptr) *name = def.GetName();
    if (node != nullptr) *node = def.GetNode();
    return 0;
}
