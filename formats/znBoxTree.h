// Boxes by number in a tree of the boxes round them, for the readers' looks at what lies
// near a place: a look goes down only into the boxes that hold the place. A grid of cells
// sized for the mean box serves most models as well, but where long sides fan out from one
// place (the pages of a book round their spine) every side passes through the cells there,
// and each look at a place among them would meet them all.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "znVector.h"

namespace znExchange {

class BoxTree {
  public:
    // The boxes numbered from 0, each from its low to its high corner.
    void Build(std::vector<znVector> lows, std::vector<znVector> highs) {
        lows_ = std::move(lows);
        highs_ = std::move(highs);
        const auto count = static_cast<std::uint32_t>(lows_.size());
        items_.resize(count);
        for (std::uint32_t i = 0; i < count; ++i)
            items_[i] = i;
        nodes_.clear();
        if (count == 0) return;
        // Nodes over a few boxes each at the leaves: one node for every few boxes.
        nodes_.reserve(2 * (count / kLeaf + 1));
        struct Pending {
            std::uint32_t node, begin, end;
        };
        nodes_.push_back({});
        std::vector<Pending> pending{{0, 0, count}};
        while (!pending.empty()) {
            const Pending at = pending.back();
            pending.pop_back();
            znVector low = lows_[items_[at.begin]], high = highs_[items_[at.begin]];
            znVector least = Centre(items_[at.begin]), most = least;
            for (std::uint32_t i = at.begin + 1; i < at.end; ++i) {
                const std::uint32_t b = items_[i];
                const znVector centre = Centre(b);
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], lows_[b][k]);
                    high[k] = std::max(high[k], highs_[b][k]);
                    least[k] = std::min(least[k], centre[k]);
                    most[k] = std::max(most[k], centre[k]);
                }
            }
            Node& node = nodes_[at.node];
            node.low = low;
            node.high = high;
            node.begin = at.begin;
            node.end = at.end;
            if (at.end - at.begin <= kLeaf) continue;
            // Halved at the median centre along the axis the centres spread most.
            int axis = 0;
            for (int k = 1; k < 3; ++k) {
                if (most[k] - least[k] > most[axis] - least[axis]) axis = k;
            }
            const std::uint32_t middle = at.begin + (at.end - at.begin) / 2;
            std::nth_element(items_.begin() + at.begin, items_.begin() + middle,
                             items_.begin() + at.end, [&](std::uint32_t a, std::uint32_t b) {
                                 return lows_[a][axis] * 0.5 + highs_[a][axis] * 0.5 <
                                        lows_[b][axis] * 0.5 + highs_[b][axis] * 0.5;
                             });
            const auto first = static_cast<std::uint32_t>(nodes_.size());
            nodes_[at.node].first = first;
            nodes_.push_back({});
            nodes_.push_back({});
            pending.push_back({first, at.begin, middle});
            pending.push_back({first + 1, middle, at.end});
        }
    }

    const znVector& Low(std::uint32_t box) const { return lows_[box]; }
    const znVector& High(std::uint32_t box) const { return highs_[box]; }

    // Calls fn(box) for every box that meets the cube of half width margin round p, in no
    // order of note.
    template <class Fn>
    void ForEachMeeting(const znVector& p, double margin, Fn&& fn) const {
        if (nodes_.empty()) return;
        const auto outside = [&](const znVector& low, const znVector& high) {
            for (int k = 0; k < 3; ++k) {
                if (p[k] + margin < low[k] || p[k] - margin > high[k]) return true;
            }
            return false;
        };
        stack_.clear();
        stack_.push_back(0);
        while (!stack_.empty()) {
            const Node& node = nodes_[stack_.back()];
            stack_.pop_back();
            if (outside(node.low, node.high)) continue;
            if (node.first == 0) {
                for (std::uint32_t i = node.begin; i < node.end; ++i) {
                    const std::uint32_t b = items_[i];
                    if (!outside(lows_[b], highs_[b])) fn(b);
                }
                continue;
            }
            stack_.push_back(node.first);
            stack_.push_back(node.first + 1);
        }
    }

  private:
    static constexpr std::uint32_t kLeaf = 8;
    struct Node {
        znVector low, high;
        std::uint32_t begin = 0, end = 0;
        std::uint32_t first = 0;  // of the two halves; 0 at a leaf
    };
    znVector Centre(std::uint32_t b) const { return lows_[b] * 0.5 + highs_[b] * 0.5; }

    std::vector<znVector> lows_, highs_;
    std::vector<std::uint32_t> items_;
    std::vector<Node> nodes_;
    mutable std::vector<std::uint32_t> stack_;
};

}  // namespace znExchange
