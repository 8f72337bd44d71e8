// Open edges that sewing may treat as one: twins, whose free sides start the same walk
// round loops of the same positions. Sewing asks the same questions of every open edge
// at one place, and of each pair of them whether their open boundaries coincide; where
// many copies of one face lie on top of each other those questions are the same for
// every copy, and are asked once for each kind of edge at the place instead.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "znVector.h"

class znEdge;

// What sewing's own tables share.
namespace znSewTables {

// A finaliser that spreads every bit of its argument over the whole value.
inline std::uint64_t Spread(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// The number of the cell of the given size that holds value along an axis; false for a
// value too far out (or not finite) to number its cell.
inline bool CellOf(double value, double size, std::int64_t& out) {
    constexpr double kMost = 4.0e18;
    const double c = std::floor(value / size);
    if (!(c > -kMost && c < kMost)) return false;
    out = static_cast<std::int64_t>(c);
    return true;
}

// A cell of a grid over space, by its numbers along the three axes, and its hash.
struct Cell {
    std::int64_t at[3];
    bool operator==(const Cell&) const = default;
};
struct CellHash {
    std::size_t operator()(const Cell& c) const {
        return static_cast<std::size_t>(Spread(static_cast<std::uint64_t>(c.at[0]) ^
                                               Spread(static_cast<std::uint64_t>(c.at[1]) ^
                                                      Spread(static_cast<std::uint64_t>(c.at[2])))));
    }
};

// For items numbered from 0, each under a group below groups: where each group's items
// begin in items (and, last, their end), and the items of each group ascending.
inline void ListByGroup(const std::vector<std::uint32_t>& groupOf, std::size_t groups,
                        std::vector<std::uint32_t>& begins, std::vector<std::uint32_t>& items) {
    begins.assign(groups + 1, 0);
    for (const std::uint32_t g : groupOf)
        ++begins[g + 1];
    for (std::size_t g = 0; g < groups; ++g)
        begins[g + 1] += begins[g];
    items.resize(groupOf.size());
    std::vector<std::uint32_t> next(begins.begin(), begins.end() - 1);
    for (std::size_t i = 0; i < groupOf.size(); ++i)
        items[next[groupOf[i]]++] = static_cast<std::uint32_t>(i);
}

}  // namespace znSewTables

class znSewTwins {
  public:
    // Where an edge's free side starts and ends, and the model whose tolerance its line
    // takes.
    struct Ends {
        znVector from, to;
        const void* model = nullptr;
    };

    // Sorts the open edges of the list (each with exactly one side on a face without
    // surface) into classes. Two edges are twins when the walks round their free loops,
    // each from its own free side, meet the very same positions (to the bit) with the
    // same half-edge of each edge, along edges whose curves are straight lines of one
    // model; and when neither of their shells has two open edges whose free sides start
    // within twice the distance tolerance of each other, so that twins always lie in
    // different shells and no shell meets itself at such a place. Every other edge is a
    // class of its own.
    // The ends are given for each edge of the list.
    znSewTwins(const std::vector<znEdge*>& list, const std::vector<Ends>& ends);

    std::uint32_t ClassOf(std::size_t place) const { return class_[place]; }
    std::size_t ClassCount() const { return begins_.size() - 1; }
    // The places of the class's edges in the list, ascending.
    std::span<const std::uint32_t> Members(std::uint32_t c) const {
        return {members_.data() + begins_[c], members_.data() + begins_[c + 1]};
    }

    // Classes whose free sides run between the same two positions (to the bit) along
    // lines of one model: sewing's test whether two straight edges are the same line
    // answers alike for all of them. Numbered in the order of their first classes.
    std::size_t SegmentCount() const { return segmentBegins_.size() - 1; }
    std::uint32_t SegmentOf(std::uint32_t c) const { return segment_[c]; }
    // The segment's classes, ascending.
    std::span<const std::uint32_t> Classes(std::uint32_t s) const {
        return {segmentClasses_.data() + segmentBegins_[s],
                segmentClasses_.data() + segmentBegins_[s + 1]};
    }

  private:
    std::vector<std::uint32_t> class_;
    std::vector<std::uint32_t> begins_;
    std::vector<std::uint32_t> members_;
    std::vector<std::uint32_t> segment_;
    std::vector<std::uint32_t> segmentBegins_;
    std::vector<std::uint32_t> segmentClasses_;
};
