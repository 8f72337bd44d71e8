// Positions told apart by their coordinates' bits, in one block of open addressing: the
// readers hold a million of them, which a table of nodes would scatter over the heap.
// Beside them, what the readers' joins of positions share: sets of indices joined, and the
// cells of a uniform grid.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <tuple>
#include <vector>

#include "znVector.h"

namespace znExchange {

// Three 64-bit words, equal when their values are: a position by its coordinates' bits
// (0 and -0 are two positions), or a cell of a grid.
struct Triple {
    std::uint64_t a = 0, b = 0, c = 0;
    bool operator==(const Triple& o) const { return a == o.a && b == o.b && c == o.c; }
};

// Each word multiplied in after the bits gathered so far are folded down, the high bits of
// the last product folded into the low ones that pick a slot.
inline std::uint64_t HashOf(const Triple& t) {
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
    constexpr std::uint64_t kOther = 0xD6E8FEB86659FD93ull;
    std::uint64_t h = t.a * kOdd;
    h = (h ^ (h >> 32) ^ t.b) * kOther;
    h = (h ^ (h >> 32) ^ t.c) * kOdd;
    return h ^ (h >> 29);
}

inline std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline Triple KeyOf(const znVector& p) {
    return Triple{Bits(p[0]), Bits(p[1]), Bits(p[2])};
}

// Positions in an order of their own, not of the file's: the lower end of a side and the
// order in which places are looked at must not hang on which face named a position first.
// Equal coordinates of other bits (0 and -0) are told apart by the bits.
inline bool Before(const znVector& a, const znVector& b) {
    for (int k = 0; k < 3; ++k) {
        if (a[k] != b[k]) return a[k] < b[k];
    }
    const Triple ka = KeyOf(a), kb = KeyOf(b);
    return std::tie(ka.a, ka.b, ka.c) < std::tie(kb.a, kb.b, kb.c);
}

// An index under each key, for at most the number of keys it was made for. The table
// starts with room for a part of them and doubles as it fills: a read's positions are
// often far fewer than its points (many copies of one mesh on one place), and a table
// cleared for every point at once would touch memory in proportion to the points.
template <class Key>
class IndexTable {
  public:
    using Index = std::int32_t;
    static constexpr Index kEmpty = -1;

    explicit IndexTable(std::size_t keys) { Allocate(SlotsFor(std::min(keys, kFirstKeys))); }
    // The index under key, put there first when there is none (made is then true).
    Index& Find(const Key& key, Index value, bool& made) {
        std::size_t at = SlotOf(key);
        made = values_[at] == kEmpty;
        if (made) {
            if (4 * (count_ + 1) > 3 * keys_.size()) {
                Grow();
                at = SlotOf(key);
            }
            keys_[at] = key;
            values_[at] = value;
            ++count_;
        }
        return values_[at];
    }
    // The index under key; none (kEmpty) when there is none.
    Index Get(const Key& key) const {
        for (std::size_t at = HashOf(key) & mask_; values_[at] != kEmpty; at = (at + 1) & mask_) {
            if (keys_[at] == key) return values_[at];
        }
        return kEmpty;
    }

  private:
    static constexpr std::size_t kFirstKeys = std::size_t{1} << 16;

    static std::size_t SlotsFor(std::size_t keys) {
        std::size_t slots = 16;
        while (3 * slots < 4 * keys)
            slots *= 2;
        return slots;
    }
    void Allocate(std::size_t slots) {
        mask_ = slots - 1;
        keys_.assign(slots, Key{});
        values_.assign(slots, kEmpty);
    }
    // The slot of key, or the empty one where it would go.
    std::size_t SlotOf(const Key& key) const {
        std::size_t at = HashOf(key) & mask_;
        while (values_[at] != kEmpty && !(keys_[at] == key))
            at = (at + 1) & mask_;
        return at;
    }
    void Grow() {
        std::vector<Key> keys;
        std::vector<Index> values;
        keys.swap(keys_);
        values.swap(values_);
        Allocate(2 * keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (values[i] == kEmpty) continue;
            const std::size_t at = SlotOf(keys[i]);
            keys_[at] = keys[i];
            values_[at] = values[i];
        }
    }

    std::size_t mask_ = 0;
    std::size_t count_ = 0;
    std::vector<Key> keys_;
    std::vector<Index> values_;
};

// Sets of indices joined, each named by its lowest index: the first of them a reader met.
class UnionFind {
  public:
    explicit UnionFind(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
    std::int32_t Find(std::int32_t x) {
        while (parent_[static_cast<std::size_t>(x)] != x) {
            std::int32_t& up = parent_[static_cast<std::size_t>(x)];
            up = parent_[static_cast<std::size_t>(up)];
            x = up;
        }
        return x;
    }
    void Join(std::int32_t x, std::int32_t y) {
        x = Find(x);
        y = Find(y);
        if (x != y) parent_[static_cast<std::size_t>(std::max(x, y))] = std::min(x, y);
    }

  private:
    std::vector<std::int32_t> parent_;
};

// A uniform grid over positions: the cell of a position, and the positions filed under
// each cell.
class Grid {
  public:
    explicit Grid(double size) : size_(size) {}

    // False for a position too far out to number its cell.
    bool CellOf(const znVector& p, std::int64_t cell[3]) const {
        constexpr double kMost = 1e15;
        for (int k = 0; k < 3; ++k) {
            const double c = std::floor(p[k] / size_);
            if (!(std::fabs(c) < kMost)) return false;
            cell[k] = static_cast<std::int64_t>(c);
        }
        return true;
    }
    static Triple Key(std::int64_t x, std::int64_t y, std::int64_t z) {
        return {static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y),
                static_cast<std::uint64_t>(z)};
    }

  private:
    double size_;
};

}  // namespace znExchange
