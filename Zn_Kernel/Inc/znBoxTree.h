// Boxes by number in a tree of the boxes round them: a look at a place goes down only into
// the boxes that hold it. A grid of cells sized for the mean box serves most models as
// well, but where long boxes fan out from one place (the sides of a book's pages round its
// spine) every one of them passes through the cells there, and each look at a place among
// them would meet them all.
//
// A node holds a run of the tree's boxes and the box round them; a node of more than a few
// boxes is halved at the median centre along the axis its centres spread most. The tree
// keeps the boxes' numbers, not the boxes, so that one set of boxes may have trees over
// parts of it. A user that needs more of each node (the boxes of other points of what the
// boxes bound, say, to pass over a node at once) derives its node from znBoxTreeNode and
// fills the rest as each node is made; it may also halve a node by a key of its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "znVector.h"

struct znBoxTreeNode {
    // Round the node's boxes; a box not finite along an axis opens the node wide along it,
    // since no test of a place could leave it out.
    znVector low, high;
    // The node's boxes: a run of the numbers the tree was built over, in the tree's order.
    std::uint32_t begin = 0, end = 0;
    // The first of the two halves, the second following it; 0 at a leaf (the root is no
    // node's half).
    std::uint32_t first = 0;
};

template <class Node = znBoxTreeNode>
class znBoxTree {
  public:
    static constexpr std::uint32_t kLeaf = 8;

    // The tree of the boxes numbered in boxes, box b from lows[b] to highs[b].
    void Build(std::vector<std::uint32_t> boxes, const std::vector<znVector>& lows,
               const std::vector<znVector>& highs) {
        Build(std::move(boxes), lows, highs, [](Node&, std::span<const std::uint32_t>) {},
              [](const Node&, double, std::uint32_t*, std::uint32_t*, std::uint32_t*) { return false; });
    }

    // As above, with made(node, its boxes) called once the node's box and run are set and
    // before it is halved, to fill what Node adds; and halve(node, spread, begin, middle,
    // end) asked first how to halve a node of more than kLeaf boxes: it may order the run
    // [begin, end) itself so that the first half ends at middle, and return true, where
    // another key serves it better than the centres, whose largest spread along an axis is
    // spread. It is never asked about a leaf.
    template <class Made, class Halve>
    void Build(std::vector<std::uint32_t> boxes, const std::vector<znVector>& lows,
               const std::vector<znVector>& highs, Made&& made, Halve&& halve) {
        items_ = std::move(boxes);
        nodes_.clear();
        if (items_.empty()) return;
        const auto count = static_cast<std::uint32_t>(items_.size());
        nodes_.reserve(2 * (count / kLeaf + 1));
        struct Pending {
            std::uint32_t node, begin, end;
        };
        nodes_.push_back({});
        std::vector<Pending> pending{{0, 0, count}};
        while (!pending.empty()) {
            const Pending at = pending.back();
            pending.pop_back();
            // The node's box, and the spread of its boxes' centres.
            znVector low(HUGE_VAL, HUGE_VAL, HUGE_VAL), high(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
            znVector least = (lows[items_[at.begin]] + highs[items_[at.begin]]) * 0.5, most = least;
            for (std::uint32_t i = at.begin; i < at.end; ++i) {
                const znVector& l = lows[items_[i]];
                const znVector& h = highs[items_[i]];
                const znVector centre = (l + h) * 0.5;
                for (int k = 0; k < 3; ++k) {
                    const bool finite = std::isfinite(l[k]) && std::isfinite(h[k]);
                    low[k] = finite ? std::min(low[k], l[k]) : -HUGE_VAL;
                    high[k] = finite ? std::max(high[k], h[k]) : HUGE_VAL;
                    least[k] = std::min(least[k], centre[k]);
                    most[k] = std::max(most[k], centre[k]);
                }
            }
            Node& node = nodes_[at.node];
            node.low = low;
            node.high = high;
            node.begin = at.begin;
            node.end = at.end;
            made(node, std::span<const std::uint32_t>(items_).subspan(at.begin, at.end - at.begin));
            if (at.end - at.begin <= kLeaf) continue;
            int axis = 0;
            for (int k = 1; k < 3; ++k) {
                if (most[k] - least[k] > most[axis] - least[axis]) axis = k;
            }
            const std::uint32_t middle = at.begin + (at.end - at.begin) / 2;
            std::uint32_t* run = items_.data();
            if (!halve(std::as_const(nodes_[at.node]), most[axis] - least[axis], run + at.begin,
                       run + middle, run + at.end)) {
                std::nth_element(run + at.begin, run + middle, run + at.end,
                                 [&](std::uint32_t a, std::uint32_t b) {
                                     return lows[a][axis] + highs[a][axis] < lows[b][axis] + highs[b][axis];
                                 });
            }
            const auto first = static_cast<std::uint32_t>(nodes_.size());
            nodes_[at.node].first = first;
            nodes_.push_back({});
            nodes_.push_back({});
            pending.push_back({first, at.begin, middle});
            pending.push_back({first + 1, middle, at.end});
        }
    }

    // Calls fn(box) for every box of every leaf reached by going down from the root into
    // the nodes whose boxes meet the cube of half width margin round p (a place not finite
    // lies outside nothing) and that enter(node) lets in; fn tests the box itself. The
    // second half of a node is gone down before the first. One walk at a time: neither
    // enter nor fn may walk the same tree.
    template <class Enter, class Fn>
    void Walk(const znVector& p, double margin, Enter&& enter, Fn&& fn) const {
        if (nodes_.empty()) return;
        stack_.clear();
        stack_.push_back(0);
        while (!stack_.empty()) {
            const Node& node = nodes_[stack_.back()];
            stack_.pop_back();
            if (Outside(p, margin, node.low, node.high) || !enter(node)) continue;
            if (node.first == 0) {
                for (std::uint32_t i = node.begin; i < node.end; ++i)
                    fn(items_[i]);
                continue;
            }
            stack_.push_back(node.first);
            stack_.push_back(node.first + 1);
        }
    }

    // Calls fn(box) for every box that meets the cube of half width margin round p, the
    // boxes being those the tree was built over.
    template <class Fn>
    void ForEachMeeting(const znVector& p, double margin, const std::vector<znVector>& lows,
                        const std::vector<znVector>& highs, Fn&& fn) const {
        Walk(p, margin, [](const Node&) { return true; }, [&](std::uint32_t b) {
            if (!Outside(p, margin, lows[b], highs[b])) fn(b);
        });
    }

    // The boxes of a node of this tree, in the tree's order.
    std::span<const std::uint32_t> Boxes(const Node& node) const {
        return std::span<const std::uint32_t>(items_).subspan(node.begin, node.end - node.begin);
    }

    // Whether the cube of half width margin round p lies clear of the box from low to high.
    static bool Outside(const znVector& p, double margin, const znVector& low, const znVector& high) {
        for (int k = 0; k < 3; ++k) {
            if (p[k] + margin < low[k] || p[k] - margin > high[k]) return true;
        }
        return false;
    }

  private:
    std::vector<std::uint32_t> items_;
    std::vector<Node> nodes_;
    // The halves a walk has still to go down, kept from walk to walk: a walk is one look
    // at a place among very many, and a stack in fixed room walked slower.
    mutable std::vector<std::uint32_t> stack_;
};
