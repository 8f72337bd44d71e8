// The sides' tree by the cells of a grid, which the quick look at a level and the walk of
// corners by sides both ask for the sides near a place (README.md beside this file).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "znBoxTree.h"
#include "znLookBudget.h"
#include "znPositionTable.h"
#include "znVector.h"

namespace znExchange::joins {

using Index = std::int32_t;

// Sides by the cells of a grid that their boxes, widened by a reach, meet: each side under
// every such cell, and a side meeting too many cells under every cell. A look at a place
// meets the sides under its cell, which holds every side near enough to the place to
// matter, in the order of their numbers, those under every cell last.
// The sides are found through a tree of their boxes, not by the cells: where long sides
// fan out from one place, every one of them passes through the cells there, and a look at
// the end of one would meet them all. What a look meets is what the cells hold, the
// sides of other cells whose keys hash alike included, so that nothing hangs on how they
// are found.
class SidesByCell {
  public:
    // The work of filing, marking and every walk is drawn from the budget: a side filed or
    // marked, a node of the tree entered and a side met each a unit. Once it is spent a walk
    // meets nothing more.
    explicit SidesByCell(LookBudget& budget) : budget_(budget) {}

    // Sides given by their ends' positions; false for one too far out to number its cells.
    template <class Ends>
    bool File(std::size_t count, Ends&& ends, double reach, double cell) {
        if (!budget_.Spend(count)) return false;
        grid_ = Grid(cell);
        std::vector<znVector> lows(count), highs(count);
        everywhere_.assign(count, 0);
        double magnitude = reach;
        for (std::size_t s = 0; s < count; ++s) {
            const auto [a, b] = ends(s);
            znVector& low = lows[s];
            znVector& high = highs[s];
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(a[k], b[k]) - reach;
                high[k] = std::max(a[k], b[k]) + reach;
                magnitude = std::max({magnitude, std::fabs(a[k]), std::fabs(b[k])});
            }
            std::int64_t lo[3], hi[3];
            if (!Cells(low, high, lo, hi)) return false;
            if (Everywhere(lo, hi)) {
                everywhere_[s] = 1;
                ++everywhereCount_;
            }
        }
        // A place that a side's tests take as near it lies in the side's box but for the
        // rounding of the tests' arithmetic, far less than this.
        margin_ = 1e-12 * magnitude + 1e-300;
        lows_ = std::move(lows);
        highs_ = std::move(highs);
        std::vector<std::uint32_t> sides(count);
        std::iota(sides.begin(), sides.end(), std::uint32_t{0});
        tree_.Build(std::move(sides), lows_, highs_);
        return true;
    }
    std::size_t Everywhere() const { return everywhereCount_; }
    // Two boxes round the ends of sides, each side with one end in each.
    struct EndBoxes {
        std::array<znVector, 2> low, high;
    };
    // How the sides with their ends in the boxes lie from p, by more than the rounding of
    // the tests' arithmetic (margin_): kSure where they all lie farther than reach from p,
    // or all have an end within atEnd(magnitude) of it, magnitude the least that the
    // largest coordinate of such an end may have; else kNearEnd where they all have an end
    // within nearEnd of p (none where it is negative); else kNone. A side runs within half
    // the larger box's diagonal of the line between the boxes' centres, each of its places
    // as far from that line's place as far along it; the farthest corner of a box from p
    // is as far as any end in it lies.
    enum class Passing { kNone, kSure, kNearEnd };
    template <class AtEnd>
    Passing Passed(const znVector& p, const EndBoxes& boxes, double reach, AtEnd&& atEnd, double nearEnd) const {
        double radius2 = 0.0;
        bool near = false;
        std::array<znVector, 2> centre;
        for (std::size_t i = 0; i < 2; ++i) {
            const znVector& low = boxes.low[i];
            const znVector& high = boxes.high[i];
            centre[i] = (low + high) * 0.5;
            radius2 = std::max(radius2, 0.25 * (high - low).Length2());
            double far2 = 0.0, magnitude = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double d = std::max(std::fabs(p[k] - low[k]), std::fabs(high[k] - p[k]));
                far2 += d * d;
                magnitude = std::max(magnitude, low[k] > 0.0 ? low[k] : high[k] < 0.0 ? -high[k] : 0.0);
            }
            const double within = atEnd(magnitude) - margin_;
            if (within > 0.0 && far2 <= within * within) return Passing::kSure;
            const double nearer = nearEnd - margin_;
            near = near || (nearer > 0.0 && far2 <= nearer * nearer);
        }
        const znVector d = centre[1] - centre[0];
        const double dd = d * d;
        const double t = dd > 0.0 ? std::clamp(((p - centre[0]) * d) / dd, 0.0, 1.0) : 0.0;
        const double beyond = reach + std::sqrt(radius2) + margin_;
        if ((p - (centre[0] + d * t)).Length2() > beyond * beyond) return Passing::kSure;
        return near ? Passing::kNearEnd : Passing::kNone;
    }
    // The nodes of the tree marked by where their sides' ends lie (ends(side) as File had
    // them), so that a look may pass over a node whose sides all lie far from a place or all
    // end at it, and the sides put in groups (group[side], none negative; none where group
    // is empty), so that it may pass over those of some groups at once: the tree made again
    // with each node marked by the one group of all its sides, where they have one, and by
    // two boxes, each side with one end in each, made when a look first asks for them (a
    // look that passes over the one group of the tree at its root asks for none).
    template <class Ends>
    void Group(std::vector<Index> group, Ends&& ends) {
        budget_.Spend(lows_.size());
        group_ = std::move(group);
        ends_ = std::forward<Ends>(ends);
        nodeMarks_.clear();
        endBoxes_.clear();
        std::vector<std::uint32_t> sides(lows_.size());
        std::iota(sides.begin(), sides.end(), std::uint32_t{0});
        tree_.Build(
            std::move(sides), lows_, highs_,
            [&](Node& node, std::span<const std::uint32_t> boxes) {
                NodeMark mark{group_.empty() ? -1 : group_[boxes.front()], -1};
                for (const std::uint32_t s : boxes) {
                    if (mark.group >= 0 && group_[s] != mark.group) mark.group = -1;
                }
                node.mark = static_cast<Index>(nodeMarks_.size());
                nodeMarks_.push_back(mark);
            },
            [](const Node&, double, std::uint32_t*, std::uint32_t*, std::uint32_t*) {
                return false;
            });
    }
    // Calls fn(side) for the sides filed under the cell of p (and under cells whose keys
    // hash alike, which fn turns down as not near) and those filed everywhere, but for
    // those whose boxes lie beyond p, which fn would turn down too; false for a position
    // too far out to number its cell. The sides met come in the order of their numbers,
    // those filed everywhere last.
    template <class Fn>
    bool ForEachNear(const znVector& p, Fn&& fn) const {
        return ForEachNear(p, std::forward<Fn>(fn), [](Index) { return false; }, [](const EndBoxes&) { return false; });
    }
    // Once marked, passes over as well the sides of the groups that pass(group) says fn
    // turns down, and those of the nodes whose boxes of ends passEnds(boxes) says fn turns
    // down (Passed tells those that lie far from p or end at it).
    template <class Fn, class Pass, class PassEnds>
    bool ForEachNear(const znVector& p, Fn&& fn, Pass&& pass, PassEnds&& passEnds) const {
        std::int64_t cell[3];
        if (!grid_.CellOf(p, cell)) return false;
        met_.clear();
        const auto enter = [&](const Node& node) {
            if (!budget_.Spend()) return false;
            if (node.mark < 0) return true;
            NodeMark& mark = nodeMarks_[static_cast<std::size_t>(node.mark)];
            if (mark.group >= 0 && pass(mark.group)) return false;
            if (mark.ends < 0) {
                mark.ends = static_cast<Index>(endBoxes_.size());
                endBoxes_.push_back(EndsOf(tree_.Boxes(node)));
            }
            return !passEnds(endBoxes_[static_cast<std::size_t>(mark.ends)]);
        };
        const auto meet = [&](std::uint32_t s) {
            if (!budget_.Spend() || znBoxTree<Node>::Outside(p, margin_, lows_[s], highs_[s])) return;
            if (!group_.empty() && pass(group_[s])) return;
            if (everywhere_[s] != 0) {
                met_.push_back(kEverywhere | s);
                return;
            }
            // A place in the box lies in one of its cells; one beside it, within the margin,
            // is asked about by its cell.
            const znVector& low = lows_[s];
            const znVector& high = highs_[s];
            bool inside = true;
            for (int k = 0; k < 3; ++k)
                inside = inside && low[k] <= p[k] && p[k] <= high[k];
            // Numbered when filed.
            std::int64_t lo[3] = {}, hi[3] = {};
            if (inside || (Cells(low, high, lo, hi) && (Holds(lo, hi, cell) || HashesAlike(lo, hi, cell))))
                met_.push_back(s);
        };
        tree_.Walk(p, margin_, enter, meet);
        std::sort(met_.begin(), met_.end());
        for (const std::uint64_t s : met_)
            fn(static_cast<Index>(s & ~kEverywhere));
        return true;
    }

  private:
    static constexpr std::int64_t kMostCells = 64;
    static constexpr std::uint64_t kEverywhere = std::uint64_t{1} << 32;

    // A node of the tree, with its marks (in nodeMarks_), or -1: the one group of its sides, or
    // -1, and the boxes of their ends.
    struct Node : znBoxTreeNode {
        Index mark = -1;
    };
    struct NodeMark {
        Index group;
        Index ends;  // in endBoxes_, once made
    };
    // The boxes of the sides' ends, each side's end nearer the first side's first end put
    // into the first box: sides that run between two crowds of positions have their ends in
    // two small boxes, whichever way each runs.
    EndBoxes EndsOf(std::span<const std::uint32_t> sides) const {
        const auto [p, q] = ends_(sides.front());
        const znVector first = p;
        EndBoxes boxes{{p, q}, {p, q}};
        for (const std::uint32_t s : sides) {
            const auto [a, b] = ends_(s);
            const bool turned = (b - first).Length2() < (a - first).Length2();
            const znVector& one = turned ? b : a;
            const znVector& other = turned ? a : b;
            for (int k = 0; k < 3; ++k) {
                boxes.low[0][k] = std::min(boxes.low[0][k], one[k]);
                boxes.high[0][k] = std::max(boxes.high[0][k], one[k]);
                boxes.low[1][k] = std::min(boxes.low[1][k], other[k]);
                boxes.high[1][k] = std::max(boxes.high[1][k], other[k]);
            }
        }
        return boxes;
    }

    bool Cells(const znVector& low, const znVector& high, std::int64_t lo[3], std::int64_t hi[3]) const {
        return grid_.CellOf(low, lo) && grid_.CellOf(high, hi);
    }
    static bool Everywhere(const std::int64_t lo[3], const std::int64_t hi[3]) {
        return (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) > kMostCells;
    }
    static bool Holds(const std::int64_t lo[3], const std::int64_t hi[3], const std::int64_t cell[3]) {
        for (int k = 0; k < 3; ++k) {
            if (cell[k] < lo[k] || cell[k] > hi[k]) return false;
        }
        return true;
    }
    // Whether a cell of the side's, not the given one, has a key that hashes as the given
    // cell's.
    static bool HashesAlike(const std::int64_t lo[3], const std::int64_t hi[3], const std::int64_t cell[3]) {
        const std::uint64_t key = HashOf(Grid::Key(cell[0], cell[1], cell[2]));
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                    if (HashOf(Grid::Key(x, y, z)) == key) return true;
                }
        return false;
    }

    LookBudget& budget_;
    Grid grid_{1.0};
    std::vector<znVector> lows_, highs_;  // per side
    znBoxTree<Node> tree_;
    std::vector<Index> group_;  // per side, where grouped
    std::function<std::pair<const znVector&, const znVector&>(std::size_t)> ends_;  // per side, where grouped
    mutable std::vector<NodeMark> nodeMarks_;  // per node, where grouped
    mutable std::vector<EndBoxes> endBoxes_;   // of the nodes a look asked for
    double margin_ = 0.0;
    std::vector<char> everywhere_;  // per side
    std::size_t everywhereCount_ = 0;
    mutable std::vector<std::uint64_t> met_;
};

}  // namespace znExchange::joins
