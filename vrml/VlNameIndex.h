// Names to numbers in a flat table probed in place, whose names live in one buffer: the
// DEF labels of a scene and the writer's name counts, where a file of a hundred thousand
// names must cost no allocation and no more than a probe or two per name. The names may
// take up to 4 GB in all (a file read is at most 2 GB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class VlNameIndex {
  public:
    using Value = std::uint32_t;

    // The number kept for name, entered with initial when the name is new.
    Value& At(std::string_view name, Value initial) { return slots_[Enter(name, initial)].value; }
    // The same as a position, which stays until the table grows past what Reserve made
    // room for; ValueAt gives its number.
    std::size_t Enter(std::string_view name, Value initial);
    Value& ValueAt(std::size_t position) { return slots_[position].value; }
    // The number kept for name, or null when the name was never entered.
    Value* Find(std::string_view name);
    const Value* Find(std::string_view name) const;
    // Room for count names in all.
    void Reserve(std::size_t count);
    // Forgets every name.
    void Clear();

  private:
    // Sixteen bytes, so that a large table stays small in the caches.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t offset = kEmpty;  // into text_; kEmpty for an empty slot
        std::uint32_t length = 0;
        Value value = 0;
    };
    static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};

    static std::uint32_t Hash(std::string_view name);
    // The slot of name, or the empty slot where it would go.
    std::size_t Probe(std::string_view name, std::uint32_t hash) const;
    // A table of capacity slots (a power of two) holding the names entered.
    void Rebuild(std::size_t capacity);

    std::vector<Slot> slots_;  // at most half full
    std::size_t used_ = 0;
    std::string text_;
};
