#include "VlNameIndex.h"

std::uint32_t VlNameIndex::Hash(std::string_view name) {
    // FNV-1a (names are short), then mixed so that names that differ only in their last
    // digits spread over the low bits the table uses.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return static_cast<std::uint32_t>(hash);
}

std::size_t VlNameIndex::Probe(std::string_view name, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.offset == kEmpty) return at;
        if (slot.hash == hash && std::string_view(text_).substr(slot.offset, slot.length) == name)
            return at;
    }
}

void VlNameIndex::Rebuild(std::size_t capacity) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(capacity, Slot{});
    const std::size_t mask = capacity - 1;
    for (const Slot& slot : old) {
        if (slot.offset == kEmpty) continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].offset != kEmpty)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

void VlNameIndex::Reserve(std::size_t count) {
    std::size_t capacity = slots_.empty() ? 64 : slots_.size();
    while (capacity < 2 * count)
        capacity *= 2;
    if (capacity > slots_.size()) Rebuild(capacity);
}

std::size_t VlNameIndex::Enter(std::string_view name, Value initial) {
    if (2 * (used_ + 1) > slots_.size()) Rebuild(slots_.empty() ? 64 : 2 * slots_.size());
    const std::uint32_t hash = Hash(name);
    const std::size_t at = Probe(name, hash);
    Slot& slot = slots_[at];
    if (slot.offset == kEmpty) {
        slot.hash = hash;
        slot.offset = static_cast<std::uint32_t>(text_.size());
        slot.length = static_cast<std::uint32_t>(name.size());
        slot.value = initial;
        text_.append(name);
        ++used_;
    }
    return at;
}

VlNameIndex::Value* VlNameIndex::Find(std::string_view name) {
    if (slots_.empty()) return nullptr;
    Slot& slot = slots_[Probe(name, Hash(name))];
    return slot.offset != kEmpty ? &slot.value : nullptr;
}

const VlNameIndex::Value* VlNameIndex::Find(std::string_view name) const {
    return const_cast<VlNameIndex*>(this)->Find(name);
}

void VlNameIndex::Clear() {
    slots_.clear();
    used_ = 0;
    text_.clear();
}
