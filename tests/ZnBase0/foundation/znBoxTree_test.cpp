// The kernel's tree of boxes: a look at a place must find every box that meets it, as a
// look at each box would, wherever the boxes crowd, however its user halves the nodes, and
// whatever nodes its user's walk passes over.
#include "znBoxTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <span>
#include <vector>

namespace {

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

TEST(BoxTreeTest, FindsEveryBoxThatMeetsAPlace) {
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
        {"boxes without end along an axis among others", 600,
         [&](int n, auto& lows, auto& highs, auto& places) {
             const double inf = std::numeric_limits<double>::infinity();
             for (int k = 0; k < n; ++k) {
                 const znVector a(uniform(0, 10), uniform(0, 10), uniform(0, 10));
                 segment(a, a + znVector(uniform(0, 1), uniform(0, 1), 0), 0.01, lows, highs);
                 if (k % 50 == 0) lows.back()[k % 3] = -inf;
                 if (k % 70 == 0) highs.back()[(k + 1) % 3] = inf;
                 places.push_back(a);
                 places.push_back(znVector(uniform(-5, 15), uniform(-5, 15), uniform(-5, 15)));
             }
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<znVector> lows, highs, places;
        row.make(row.boxes, lows, highs, places);
        std::vector<std::uint32_t> all(lows.size());
        std::iota(all.begin(), all.end(), std::uint32_t{0});
        // Halved at the centres, and halved by a key of the user's own that has nothing to
        // do with where the boxes lie (the boxes' numbers, the last first): the nodes' boxes
        // must hold their boxes either way.
        for (const bool ownKey : {false, true}) {
            SCOPED_TRACE(ownKey ? "halved by the boxes' numbers" : "halved at the centres");
            znBoxTree<> tree;
            tree.Build(
                all, lows, highs, [](znBoxTreeNode&, std::span<const std::uint32_t>) {},
                [&](const znBoxTreeNode&, double, std::uint32_t* begin, std::uint32_t* middle, std::uint32_t* end) {
                    if (ownKey) std::nth_element(begin, middle, end, std::greater<>());
                    return ownKey;
                });
            for (const double margin : {0.0, 1e-9}) {
                for (const znVector& p : places) {
                    std::vector<std::uint32_t> found;
                    tree.ForEachMeeting(p, margin, lows, highs, [&](std::uint32_t b) { found.push_back(b); });
                    std::sort(found.begin(), found.end());
                    ASSERT_EQ(found, Meeting(lows, highs, p, margin));
                }
            }
        }
    }
}

// A user's node knows more of its boxes, filled as the node is made, and its walk passes
// over the nodes that this rules out: here the nodes of even-numbered boxes alone. Every
// other box that meets a place must still be met, and once only.
TEST(BoxTreeTest, AWalkPassesOverTheNodesItsUserRulesOut) {
    struct Node : znBoxTreeNode {
        bool even = false;
    };
    std::mt19937_64 random(20261217);
    const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    std::vector<znVector> lows, highs;
    // Boxes along a slab, every fourth in a slab of its own above it, so that the tree has
    // nodes of even-numbered boxes alone; a third of the numbers left out of the tree.
    std::vector<std::uint32_t> boxes;
    for (std::uint32_t b = 0; b < 3000; ++b) {
        const znVector a(uniform(0, 20), uniform(0, 1), (b % 4 == 0 ? 5 : 0) + uniform(0, 1));
        lows.push_back(a);
        highs.push_back(a + znVector(uniform(0, 2), 0.1, 0.1));
        if (b % 3 != 1) boxes.push_back(b);
    }
    znBoxTree<Node> tree;
    std::size_t evenNodes = 0;
    tree.Build(
        boxes, lows, highs,
        [&](Node& node, std::span<const std::uint32_t> of) {
            ASSERT_EQ(of.size(), node.end - node.begin);
            node.even = std::all_of(of.begin(), of.end(), [](std::uint32_t b) { return b % 2 == 0; });
            evenNodes += node.even ? 1 : 0;
        },
        [](const Node&, double, std::uint32_t*, std::uint32_t*, std::uint32_t*) { return false; });
    ASSERT_GT(evenNodes, 0u);
    std::size_t handed = 0, handedAll = 0;
    for (int look = 0; look < 500; ++look) {
        const znVector p(uniform(-1, 23), uniform(-0.2, 1.3), uniform(-0.2, 6.3));
        const auto meets = [&](std::uint32_t b) { return !znBoxTree<Node>::Outside(p, 0.0, lows[b], highs[b]); };
        std::vector<std::uint32_t> found, expected;
        tree.Walk(p, 0.0, [](const Node& node) { return !node.even; }, [&](std::uint32_t b) {
            ++handed;
            if (b % 2 == 1 && meets(b)) found.push_back(b);
        });
        tree.Walk(p, 0.0, [](const Node&) { return true; }, [&](std::uint32_t) { ++handedAll; });
        std::sort(found.begin(), found.end());
        for (const std::uint32_t b : boxes) {
            if (b % 2 == 1 && meets(b)) expected.push_back(b);
        }
        ASSERT_EQ(found, expected);
    }
    EXPECT_LT(handed, handedAll);
}

}  // namespace
