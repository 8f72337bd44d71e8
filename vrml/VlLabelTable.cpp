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
    def.Set(name, node);
    positions_[def.GetName()].push_back(entries_.size() - 1);
    return 0;
}

std::ptrdiff_t VlLabelTable::Find(const std::string& name) const {
    const auto found = positions_.find(name);
    if (found == positions_.end() || found->second.empty()) return -1;
    return static_cast<std::ptrdiff_t>(found->second.back());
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

int VlLabelTable::Remove(const char* name) {
    if (name == nullptr) return 1;
    const std::string key(name);
    for (VlLabelTable* table = this; table != nullptr; table = table->enclosing_) {
        const std::ptrdiff_t at = table->Find(key);
        if (at < 0) continue;
        table->entries_.erase(table->entries_.begin() + at);
        table->Reindex();
        return 0;
    }
    return 1;
}

void VlLabelTable::Reindex() {
    positions_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        positions_[entries_[i].GetName()].push_back(i);
}

int VlLabelTable::GetByIndex(std::string* name, VlNode** node, int index) const {
    if (index < 0 || index >= Count()) return 1;
    const VlDef& def = entries_[entries_.size() - 1 - static_cast<std::size_t>(index)];
    if (name != nullptr) *name = def.GetName();
    if (node != nullptr) *node = def.GetNode();
    return 0;
}
