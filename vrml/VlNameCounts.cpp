#include "VlNameCounts.h"

std::uint64_t VlNameCounts::Hash(std::string_view name) {
    // FNV-1a: names are short.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::size_t VlNameCounts::Find(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.count == 0) return at;
        if (slot.hash == hash && std::string_view(text_).substr(slot.offset, slot.length) == name)
            return at;
    }
}

void VlNameCounts::Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.count == 0) continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].count != 0)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

void VlNameCounts::Add(std::string_view name, int count) {
    if (count <= 0) return;
    if (2 * (used_ + 1) > slots_.size()) Grow();
    const std::uint64_t hash = Hash(name);
    Slot& slot = slots_[Find(name, hash)];
    if (slot.count == 0) {
        slot.hash = hash;
        slot.offset = static_cast<std::uint32_t>(text_.size());
        slot.length = static_cast<std::uint32_t>(name.size());
        text_.append(name);
        ++used_;
    }
    slot.count += count;
}

int VlNameCounts::Count(std::string_view name) const {
    if (slots_.empty()) return 0;
    return slots_[Find(name, Hash(name))].count;
}

void VlNameCounts::Clear() {
    slots_.clear();
    used_ = 0;
    text_.clear();
}
