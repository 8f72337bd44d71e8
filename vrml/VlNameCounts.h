// How often each name occurs, for the writer's automatic names: a flat table probed in
// place, whose names live in one buffer, so that counting the names of a scene of a
// hundred thousand shared nodes costs no allocation per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class VlNameCounts {
  public:
    // Adds count occurrences of name.
    void Add(std::string_view name, int count);
    // The occurrences of name, 0 when none.
    int Count(std::string_view name) const;
    // Forgets every name.
    void Clear();

  private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0;  // into text_
        std::uint32_t length = 0;
        int count = 0;  // 0: an empty slot
    };

    static std::uint64_t Hash(std::string_view name);
    // The slot of name, or the empty slot where it would go.
    std::size_t Find(std::string_view name, std::uint64_t hash) const;
    void Grow();

    std::vector<Slot> slots_;  // a power of two, at most half full
    std::size_t used_ = 0;
    std::string text_;
};
