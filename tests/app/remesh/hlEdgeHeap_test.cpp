// The edge-cost queue: the order its construction gives equal keys (worked out by hand
// from the construction's rule, which fixes which of several equal costs goes first),
// moves that keep ties where they are, popping to empty, and random keys with the fixed
// sentinels popped in order with every position right after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "hlEdgeHeap.h"

namespace {

// Why the heap is not one: the first broken order or position, or "".
std::string Fault(const hlEdgeHeap& heap) {
    const std::vector<int> order = heap.Order();
    const int n = static_cast<int>(order.size());
    std::vector<bool> in(static_cast<std::size_t>(heap.Size()), false);
    for (int i = 0; i < n; ++i) {
        const int k = order[static_cast<std::size_t>(i)];
        in[static_cast<std::size_t>(k)] = true;
        if (heap.Position(k) != i) return "key " + std::to_string(k) + " is not at its position";
        for (int c = 2 * i + 1; c <= 2 * i + 2 && c < n; ++c) {
            if (heap.Key(order[static_cast<std::size_t>(c)]) < heap.Key(k))
                return "entry " + std::to_string(c) + " is less than its parent";
        }
    }
    for (int k = 0; k < heap.Size(); ++k) {
        if (in[static_cast<std::size_t>(k)] != (heap.Position(k) != hlEdgeHeap::kNone))
            return "key " + std::to_string(k) + " has the wrong position for its place";
    }
    return "";
}

TEST(EdgeHeap, BuildsAndMovesKeysInTheirFixedOrder) {
    const struct {
        std::string label;
        std::vector<double> keys;
        std::function<void(hlEdgeHeap&)> then;
        std::vector<int> order;
        // Whether the keys are in heap order afterwards.
        bool ordered = true;
    } cases[] = {
        // Equal keys: every hole runs down the right-hand children.
        {"one equal key", {0.0}, nullptr, {0}},
        {"two", {0, 0}, nullptr, {1, 0}},
        {"three", {0, 0, 0}, nullptr, {2, 1, 0}},
        {"four", {0, 0, 0, 0}, nullptr, {2, 3, 0, 1}},
        {"five", std::vector<double>(5, 0.0), nullptr, {2, 4, 0, 3, 1}},
        {"six", std::vector<double>(6, 0.0), nullptr, {5, 4, 2, 3, 1, 0}},
        {"seven", std::vector<double>(7, 0.0), nullptr, {6, 4, 2, 3, 1, 5, 0}},
        {"eight", std::vector<double>(8, 0.0), nullptr, {6, 4, 2, 7, 1, 5, 0, 3}},
        // The saved entry climbs back past strictly greater keys only.
        {"distinct keys", {4, 3, 2, 1, 0}, nullptr, {4, 3, 2, 0, 1}},
        {"the value a key has moves nothing", {4, 3, 2, 1, 0},
         [](hlEdgeHeap& h) {
             for (int k = 0; k < 5; ++k) h.SetKey(k, h.Key(k));
         },
         {4, 3, 2, 0, 1}},
        {"nor does a NaN", {4, 3, 2, 1, 0},
         [](hlEdgeHeap& h) { h.SetKey(4, std::numeric_limits<double>::quiet_NaN()); },
         {4, 3, 2, 0, 1}},
        // Built as (0, 1, 2); the root grown, the left of two equal children takes its
        // place.
        {"equal children", {0, 1, 1}, [](hlEdgeHeap& h) { h.SetKey(0, 5.0); }, {1, 0, 2}},
        // A lowered key climbs past greater keys, not past an equal one.
        {"a lowered key stops below an equal one", {0, 1, 2, 3},
         [](hlEdgeHeap& h) { h.SetKey(3, 0.0); }, {0, 3, 2, 1}},
        {"a written key stays where it is", {0, 1, 2}, [](hlEdgeHeap& h) { h.WriteKey(2, -1.0); },
         {0, 1, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        hlEdgeHeap heap;
        heap.Build(c.keys);
        if (c.then) c.then(heap);
        EXPECT_EQ(heap.Order(), c.order);
        if (c.ordered) {
            EXPECT_EQ(Fault(heap), "");
        }
    }
}

TEST(EdgeHeap, PoppingToEmptyLeavesNothingToTake) {
    hlEdgeHeap heap;
    heap.Build({3.0, 1.0, 2.0});
    std::vector<int> popped;
    while (!heap.Empty()) {
        popped.push_back(heap.Top());
        ASSERT_TRUE(heap.Pop());
        EXPECT_EQ(Fault(heap), "");
    }
    EXPECT_EQ(popped, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(heap.Count(), 0);
    EXPECT_EQ(heap.Top(), hlEdgeHeap::kNone);
    EXPECT_FALSE(heap.Pop());
    EXPECT_EQ(heap.Count(), 0);
    // A popped key keeps a value of its own, but has no place to move to.
    heap.SetKey(0, -7.0);
    EXPECT_EQ(heap.Key(0), -7.0);
    EXPECT_EQ(heap.Position(0), hlEdgeHeap::kNone);
    EXPECT_EQ(heap.Top(), hlEdgeHeap::kNone);

    hlEdgeHeap none;
    none.Build({});
    EXPECT_EQ(none.Top(), hlEdgeHeap::kNone);
    EXPECT_FALSE(none.Pop());
}

// A popped key, given a value again as the costs round a collapse are, leaves the live
// entries alone.
TEST(EdgeHeap, APoppedKeyTakesAValueWithoutMovingTheOthers) {
    hlEdgeHeap heap;
    heap.Build({0.0, 5.0, 6.0, 7.0});
    ASSERT_EQ(heap.Top(), 0);
    ASSERT_TRUE(heap.Pop());
    const std::vector<int> order = heap.Order();
    heap.SetKey(0, 100.0);
    heap.SetKey(0, -100.0);
    EXPECT_EQ(heap.Order(), order);
    EXPECT_EQ(heap.Count(), 3);
    EXPECT_EQ(Fault(heap), "");
}

TEST(EdgeHeap, RandomKeysAndSentinelsPopInOrder) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int n = 1 + static_cast<int>(random() % 300);
        std::uniform_real_distribution<double> cost(0.0, 10.0);
        const double sentinels[] = {hlEdgeHeap::kFixed, hlEdgeHeap::kDropped, hlEdgeHeap::kCollapsed};
        const auto draw = [&]() {
            // Ties are common: the costs come from a few values, the sentinels often.
            const unsigned pick = random() % 8;
            if (pick < 3) return sentinels[pick];
            if (pick == 3) return 0.0;
            return std::round(cost(random) * 4.0) / 4.0;
        };
        std::vector<double> keys(static_cast<std::size_t>(n));
        for (double& k : keys) k = draw();
        hlEdgeHeap heap;
        heap.Build(keys);
        ASSERT_EQ(Fault(heap), "");
        for (int step = 0; step < 2 * n; ++step) {
            heap.SetKey(static_cast<int>(random() % static_cast<unsigned>(n)), draw());
            ASSERT_EQ(Fault(heap), "") << "after set " << step;
        }
        double last = -std::numeric_limits<double>::infinity();
        int pops = 0;
        while (!heap.Empty()) {
            const double key = heap.Key(heap.Top());
            EXPECT_GE(key, last);
            last = key;
            ASSERT_TRUE(heap.Pop());
            ++pops;
            ASSERT_EQ(Fault(heap), "") << "after pop " << pops;
        }
        EXPECT_EQ(pops, n);
    }
}

}  // namespace
