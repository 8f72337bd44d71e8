#include "VlLabelTable.h"

VlDef::VlDef() {
    VlClassManager::RegisterRoot(classInfo_, kClassName);
}

int VlDef::Set(const char* name, VlNode* node) {
    const std::string_view text = name != nullptr ? name : "";
    name_.assign(text.substr(0, kMaxName));
    node_ = VlNodeHandle(node);
    return 0;
}

VlLabelTable::VlLabelTable(VlLabelTable* enclosing) : enclosing_(enclosing) {
    VlClassManager::RegisterRoot(classInfo_, kClassName);
}

void VlLabelTable::Link(std::size_t position) const {
    VlNameIndex::Value& head = newestName_.At(entries_[position].GetName(), kNone);
    olderName_[position] = head;
    head = static_cast<VlNameIndex::Value>(position);
}

void VlLabelTable::Reserve(std::size_t count) {
    const std::size_t total = entries_.size() + count;
    entries_.reserve(total);
    dead_.reserve(total);
    olderName_.reserve(total);
    newestName_.Reserve(total);
}

int VlLabelTable::Add(const char* name, VlNode* node) {
    VlDef& def = entries_.emplace_back();
    dead_.push_back(0);
    olderName_.push_back(kNone);
    def.Set(name, node);
    Link(entries_.size() - 1);
    return 0;
}

std::ptrdiff_t VlLabelTable::Find(std::string_view name) const {
    VlNameIndex::Value* head = newestName_.Find(name);
    if (head == nullptr) return -1;
    // Removed definitions at the head of the chain go for good.
    VlNameIndex::Value at = *head;
    while (at != kNone && removed(at))
        at = olderName_[at];
    *head = at;
    return at == kNone ? -1 : static_cast<std::ptrdiff_t>(at);
}

VlNode* VlLabelTable::Lookup(const char* name) const {
    if (name == nullptr) return nullptr;
    const std::string_view key(name);
    for (const VlLabelTable* table = this; table != nullptr; table = table->enclosing_) {
        const std::ptrdiff_t at = table->Find(key);
        if (at >= 0) return table->entries_[static_cast<std::size_t>(at)].GetNode();
    }
    return nullptr;
}

int VlLabelTable::Remove(const char* name) {
    if (name == nullptr) return 1;
    const std::string_view key(name);
    for (VlLabelTable* table = this; table != nullptr; table = table->enclosing_) {
        const std::ptrdiff_t at = table->Find(key);
        if (at < 0) continue;
        table->dead_[static_cast<std::size_t>(at)] = 1;
        ++table->removed_;
        if (table->removed_ * 2 > static_cast<int>(table->entries_.size())) table->Compact();
        return 0;
    }
    return 1;
}

void VlLabelTable::Compact() const {
    if (removed_ == 0 && deathsSeen_ == VlNode::GetHandleDeaths()) return;
    deathsSeen_ = VlNode::GetHandleDeaths();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (removed(i)) continue;
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
    }
    entries_.resize(kept);
    dead_.assign(kept, 0);
    olderName_.assign(kept, kNone);
    removed_ = 0;
    newestName_.Clear();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        Link(i);
}

int VlLabelTable::Count() const {
    Compact();
    return static_cast<int>(entries_.size());
}

int VlLabelTable::GetByIndex(std::string* name, VlNode** node, int index) const {
    if (index < 0 || index >= Count()) return 1;
    const VlDef& def = entries_[entries_.size() - 1 - static_cast<std::size_t>(index)];
    if (name != nullptr) *name = def.GetName();
    if (node != nullptr) *node = def.GetNode();
    return 0;
}
