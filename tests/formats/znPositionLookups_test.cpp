// The look-ups the VRML97 read's joins and weld find positions and sides through: the tree
// of boxes must find every box that meets a place, as a look at each box would, wherever
// the boxes crowd; the table of positions must keep every key once it has outgrown the room
// it started with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "znBoxTree.h"
#include "znPositionTable.h"

namespace {

using znExchange::BoxTree;

// The boxes that meet the cube of half width margin round p, by a look at each.
std::vector<std::uint32_t> Meeting(const std::vector<znVector>& lows, const std::vector<znVector>& highs,
                                   const znVector& p, double margin) {
    std::vector<std::uint32_t> found;
    for (std::uint32_t b = 0; b < lows.size(); ++b) {
        bool meets = true;
        for (int k = 0; k < 3; ++k)
            meets = meets && p[k] + margin >= lows[b][k] && p[k] - margin <= highs[b][k];
        if (meets) found.push_back(b);
    }
    return found;
}

TEST(PositionLookupsTest, TheBoxTreeFindsEveryBoxThatMeetsAPlace) {
    std::mt19937_64 random(20261216);
    const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    // Boxes round segments, widened by a reach, as the junction split files open sides.
    const auto segment = [&](const znVector& a, const znVector& b, double reach, std::vector<znVector>& lows,
                             std::vector<znVector>& highs) {
        znVector low, high;
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(a[k], b[k]) - reach;
            high[k] = std::max(a[k], b[k]) + reach;
        }
        lows.push_back(low);
        highs.push_back(high);
    };
    const struct Row {
        const char* what;
        int boxes;
        // The boxes' segments, and the places looked at: the boxes' corners and ends, and
        // others about them.
        std::function<void(int, std::vector<znVector>&, std::vector<znVector>&, std::vector<znVector>&)> make;
    } rows[] = {
        {"no box", 0, [&](int, auto&, auto&, auto& places) { places.push_back({0, 0, 0}); }},
        {"one box", 1,
         [&](int, auto& lows, auto& highs, auto& places) {
             segment({0, 0, 0}, {1, 2, 0}, 0.001, lows, highs);
             places = {{0, 0, 0}, {1, 2, 0}, {-0.001, 0, 0}, {-0.0011, 0, 0}, {0.5, 1, 0}, {2, 2, 2}};
         }},
        {"a book's pages fanned round their spine", 1500,
         [&](int n, auto& lows, auto& highs, auto& places) {
             for (int k = 0; k < n; ++k) {
                 const double angle = k * 6.3e-4;
                 const znVector tip(0.5, 10 * std::cos(angle), 10 * std::sin(angle));
                 segment({0, 0, 0}, tip, 0.001, lows, highs);
                 segment(tip, {1, 0, 0}, 0.001, lows, highs);
                 places.push_back(tip);
             }
             places.push_back({0, 0, 0});
             places.push_back({1, 0, 0});
         }},
        {"many boxes on one place", 1000,
         [&](int n, auto& lows, auto& highs, auto& places) {
             for (int k = 0; k < n; ++k)
                 segment({0, 0, 0}, {1, 0, 0}, 0.001, lows, highs);
             places = {{0, 0, 0}, {0.5, 0, 0}, {1.001, 0, 0}, {1.0011, 0, 0}};
         }},
        {"sides of a grid, with a few long ones across it", 2000,
         [&](int n, auto& lows, auto& highs, auto& places) {
             for (int k = 0; k < n; ++k) {
                 const znVector a(k % 40, k / 40, 0);
                 const znVector b = k % 97 == 0 ? znVector(uniform(0, 40), uniform(0, 50), 0) : a + znVector(1, 0, 0);
                 segment(a, b, 0.25, lows, highs);
                 places.push_back(a);
                 places.push_back(a + znVector(uniform(-0.5, 0.5), uniform(-0.5, 0.5), 0));
             }
         }},
        {"segments at random, far from the origin", 1500,
         [&](int n, auto& lows, auto& highs, auto& places) {
             for (int k = 0; k < n; ++k) {
                 const znVector a(1e6 + uniform(0, 100), -4e6 + uniform(0, 100), uniform(-1, 1));
                 const znVector b = a + znVector(uniform(-3, 3), uniform(-3, 3), uniform(-0.1, 0.1));
                 segment(a, b, uniform(0, 0.01), lows, highs);
                 places.push_back(b);
                 places.push_back(a + znVector(uniform(-5, 5), uniform(-5, 5), 0));
             }
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<znVector> lows, highs, places;
        row.make(row.boxes, lows, highs, places);
        BoxTree tree;
        tree.Build(lows, highs);
        for (const double margin : {0.0, 1e-9}) {
            for (const znVector& p : places) {
                std::vector<std::uint32_t> found;
                tree.ForEachMeeting(p, margin, [&](std::uint32_t b) { found.push_back(b); });
                std::sort(found.begin(), found.end());
                ASSERT_EQ(found, Meeting(lows, highs, p, margin));
            }
        }
    }
}

TEST(PositionLookupsTest, APositionTableKeepsEveryKeyPastTheRoomItStartedWith) {
    using znExchange::IndexTable;
    using znExchange::Triple;
    // Far more keys than the first room holds, each again and again, and keys it never met.
    for (const std::size_t keys : {std::size_t{3}, std::size_t{1000}, std::size_t{300000}}) {
        SCOPED_TRACE(std::to_string(keys) + " keys");
        IndexTable<Triple> table(2 * keys);
        std::map<std::uint64_t, std::int32_t> first;
        for (std::size_t i = 0; i < 2 * keys; ++i) {
            const std::uint64_t k = (i * 7919) % keys;
            bool made = false;
            const std::int32_t index =
                table.Find(Triple{k, k * 3, ~k}, static_cast<std::int32_t>(i), made);
            const auto [at, fresh] = first.try_emplace(k, static_cast<std::int32_t>(i));
            ASSERT_EQ(made, fresh);
            ASSERT_EQ(index, at->second);
        }
        for (const auto& [k, index] : first)
            ASSERT_EQ(table.Get(Triple{k, k * 3, ~k}), index);
        for (std::uint64_t k = keys; k < keys + 100; ++k)
            ASSERT_EQ(table.Get(Triple{k, k * 3, ~k}), IndexTable<Triple>::kEmpty);
    }
}

}  // namespace
