// Positions of a level's face sets that a reader joins before it builds them, and sides it
// splits where a corner of another face lies on them: what the file gives apart only by the
// rounding of its numbers, and what lies near enough for what lies around it.
//
// A reach fixed for a whole level is as small as the finest part of the level, so one
// sliver anywhere stops two borders a little apart from joining everywhere else, and one
// side of float noise stops every join. Here each position has a reach of its own, a
// share of the shortest real side at it. Positions inside a surface are never joined to
// others, however near: only the ends of open sides (sides of one face, by their
// positions) join. A side no longer than the rounding of its own coordinates (a few steps
// of a single-precision float at its place, as most files are written, and never more
// than the tolerance) is no side of the model: its ends join whatever the reach, and it
// bounds nothing. A model far from the origin has coarser steps, but its sides stay sides
// as long as they are longer than the tolerance.
//
// The ends of open sides gather round the first of them in the order of their
// coordinates, each with those of the ends not yet taken that lie within both reaches of
// it; so a chain of near points, each near the next, does not draw its far end to its
// first. Open sides whose ends gather round the same two ends join there end to end, each
// position taking the coordinates of the first that joins, where they are sides of two
// pieces or more (faces joined through the places they share): the borders of two Shapes
// a little apart, a crack between pieces whose sides share one end. Inside one piece they
// join only where their ends lie apart by the rounding of their coordinates alone, as the
// seam of a sphere whose points a file repeats with float noise does: a slit a piece
// leaves open stays open, one Shape or a Shape per face. What the joins leave hangs on the
// positions and faces alone, not on how the file groups the faces into sets or orders them,
// and reading what they leave joins nothing more: the gathering's first ends lie beyond
// each other's reach.
//
// Before any join, a corner the file puts on another face's side (off its line by the
// rounding of the numbers alone) is set into that side: what the file joins exactly the
// read keeps, and the sides it closes are then no longer open to corners the tolerance
// brings near them. After the joins, a corner at an end of an open side that lies near
// another face's open side, within its reach less the rounding there, and farther from
// that side's ends, is set into the side, so that the two faces meet along the parts.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "znBoxTree.h"
#include "znEps.h"
#include "znLevelJoins.h"
#include "znPolygon.h"
#include "znPositionTable.h"
#include "znShellExchange.h"

namespace znExchange {

namespace {

using Index = std::int32_t;

// The single-precision steps at a side's coordinates within which it is rounding: the
// noise of numbers written from floats, a little wider than one step for what a writer's
// own arithmetic adds.
constexpr double kNoiseSteps = 4.0;

// Whether two places lie within a distance of each other. Every test of the tolerance is a
// distance, the same whichever way the model is turned: compared along each axis alone, a
// gap wider than the tolerance closed at 45 degrees and one narrower stayed open.
bool Within(const znVector& p, const znVector& q, double distance) {
    return (p - q).Length2() <= distance * distance;
}

// The positions of the sets, each once, with the index of each set's points among them.
struct Gathered {
    std::vector<znVector> positions;
    std::vector<std::vector<Index>> of;  // per set, per point
};

Gathered Gather(const std::vector<znPolygon*>& sets) {
    std::size_t total = 0;
    for (const znPolygon* set : sets)
        total += static_cast<std::size_t>(set->Points().Size());
    Gathered g;
    IndexTable<Triple> ids(total);
    g.of.resize(sets.size());
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const znArray<znVector>& points = sets[s]->Points();
        std::vector<Index>& of = g.of[s];
        of.resize(static_cast<std::size_t>(points.Size()));
        for (Index i = 0; i < points.Size(); ++i) {
            bool made = false;
            of[static_cast<std::size_t>(i)] =
                ids.Find(KeyOf(points[i]), static_cast<Index>(g.positions.size()), made);
            if (made) g.positions.push_back(points[i]);
        }
    }
    return g;
}

// Grids of cells twice as wide as the widest reach they file, one per power of two of
// the reach: a position finds every other within its reach in two cells along each axis
// of each grid, however much finer or coarser the model is elsewhere.
class ReachGrids {
  public:
    // The positions marked in filed.
    ReachGrids(const std::vector<znVector>& positions, const std::vector<double>& reach,
               const std::vector<char>& filed)
        : positions_(positions), reach_(reach), next_(positions.size(), -1) {
        std::map<int, std::size_t> count;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            if (filed[i] != 0) ++count[LevelOf(reach[i])];
        }
        for (const auto& [level, n] : count)
            grids_.emplace(level, Filed{std::ldexp(2.0, level), IndexTable<Triple>(n)});
        for (std::size_t i = 0; i < positions.size(); ++i) {
            if (filed[i] == 0) continue;
            Filed& grid = grids_.at(LevelOf(reach[i]));
            std::int64_t cell[3];
            if (!Grid(grid.cell).CellOf(positions[i], cell)) continue;
            bool made = false;
            Index& head =
                grid.heads.Find(Grid::Key(cell[0], cell[1], cell[2]), static_cast<Index>(i), made);
            if (!made) {
                next_[i] = head;
                head = static_cast<Index>(i);
            }
        }
    }

    // Calls fn(j) for every other position j filed that lies within the reach of both.
    template <class Fn>
    void ForEachNear(Index i, Fn&& fn) const {
        const znVector& p = positions_[static_cast<std::size_t>(i)];
        const double own = reach_[static_cast<std::size_t>(i)];
        for (const auto& [level, grid] : grids_) {
            const double r = std::min(own, std::ldexp(1.0, level));
            std::int64_t lo[3], hi[3];
            const Grid cells(grid.cell);
            if (!cells.CellOf(p - znVector(r, r, r), lo) || !cells.CellOf(p + znVector(r, r, r), hi))
                continue;
            std::int64_t c[3];
            for (c[0] = lo[0]; c[0] <= hi[0]; ++c[0]) {
                for (c[1] = lo[1]; c[1] <= hi[1]; ++c[1]) {
                    for (c[2] = lo[2]; c[2] <= hi[2]; ++c[2]) {
                        for (Index j = grid.heads.Get(Grid::Key(c[0], c[1], c[2])); j >= 0;
                             j = next_[static_cast<std::size_t>(j)]) {
                            if (j == i) continue;
                            const znVector& q = positions_[static_cast<std::size_t>(j)];
                            const double both = std::min(own, reach_[static_cast<std::size_t>(j)]);
                            if (Within(p, q, both)) fn(j);
                        }
                    }
                }
            }
        }
    }

  private:
    // The positions of one power of two of the reach, in cells of the given width.
    struct Filed {
        double cell;
        IndexTable<Triple> heads;
    };

    // The power of two at or above the reach.
    static int LevelOf(double reach) {
        int exponent = 0;
        const double mantissa = std::frexp(reach, &exponent);
        return mantissa == 0.5 ? exponent - 1 : exponent;
    }
    const std::vector<znVector>& positions_;
    const std::vector<double>& reach_;
    std::vector<Index> next_;
    std::map<int, Filed> grids_;
};

// The values as a kernel array, made in one piece.
template <class T>
znArray<T> ArrayOf(const std::vector<T>& values) {
    return znArray<T>(values.data(), static_cast<std::int32_t>(values.size()));
}

// The runs of a set with its positions joined: a corner at the position of the one before
// it goes, and so does a face left with fewer than three corners, each with its texture
// corner where the set has texture runs.
void DropCollapsedCorners(znPolygon& set, const std::vector<Index>& root) {
    const znArray<std::int32_t> runs = set.PointRuns();
    const znArray<std::int32_t> texRuns = set.TexRuns();
    const bool tex = texRuns.Size() == runs.Size();
    // Gathered apart and set once: appended one by one, a large array is copied whole at
    // each step of its growth.
    std::vector<std::int32_t> outRuns, outTex;
    outRuns.reserve(static_cast<std::size_t>(runs.Size()));
    if (tex) outTex.reserve(static_cast<std::size_t>(runs.Size()));
    std::vector<std::int32_t> corners;
    std::int32_t first = 0;
    const auto rootOf = [&](std::int32_t c) { return root[static_cast<std::size_t>(runs[c])]; };
    for (std::int32_t i = 0; i <= runs.Size(); ++i) {
        if (i < runs.Size() && runs[i] >= 0) continue;
        corners.clear();
        for (std::int32_t c = first; c < i; ++c) {
            if (corners.empty() || rootOf(corners.back()) != rootOf(c)) corners.push_back(c);
        }
        while (corners.size() > 1 && rootOf(corners.back()) == rootOf(corners.front()))
            corners.pop_back();
        if (corners.size() >= 3) {
            for (const std::int32_t c : corners) {
                outRuns.push_back(runs[c]);
                if (tex) outTex.push_back(texRuns[c]);
            }
            outRuns.push_back(-1);
            if (tex) outTex.push_back(-1);
        }
        first = i + 1;
    }
    set.PointRuns() = ArrayOf(outRuns);
    if (tex) set.TexRuns() = ArrayOf(outTex);
}

// The sides of one set by their points, each once whichever way it runs, with how many
// faces of the set run along it: a side of one face is open in the set.
class SetSides {
  public:
    // False where a side is no longer than the rounding of its coordinates (at most the
    // tolerance) or than floor, between two positions told apart.
    bool Build(const znArray<znVector>& points, const znArray<std::int32_t>& runs, double floor,
               double tolerance) {
        const auto n = static_cast<std::size_t>(points.Size());
        start_.assign(n + 1, 0);
        pairs_.clear();
        bool noise = false;
        // The rounding of a side's coordinates is no more than the tolerance: a side longer
        // than that and than floor is looked at no further.
        const double most = std::max(floor, tolerance);
        ForEachSide(runs, true, [&](std::int32_t a, std::int32_t b, std::int32_t) {
            if (a == b || a >= points.Size() || b >= points.Size()) return;
            const double length2 = (points[b] - points[a]).Length2();
            if (length2 <= most * most) {
                const double least = std::max(floor, RoundingOf(points[a], points[b], tolerance));
                if (length2 <= least * least && !(KeyOf(points[a]) == KeyOf(points[b]))) noise = true;
            }
            pairs_.emplace_back(std::min(a, b), std::max(a, b));
        });
        if (noise) return false;
        // By the lower point, counted out: most points have a few sides.
        for (const auto& [a, b] : pairs_)
            ++start_[static_cast<std::size_t>(a) + 1];
        for (std::size_t v = 0; v < n; ++v)
            start_[v + 1] += start_[v];
        by_.resize(pairs_.size());
        std::vector<Index> fill(start_.begin(), start_.end() - 1);
        for (const auto& [a, b] : pairs_)
            by_[static_cast<std::size_t>(fill[static_cast<std::size_t>(a)]++)] = b;
        // Each point's sides in order, so that the faces along one side are counted in a
        // run: the hub of a fan of a million triangles has a million sides.
        for (std::size_t v = 0; v < n; ++v) {
            if (start_[v + 1] - start_[v] > 1)
                std::sort(by_.begin() + start_[v], by_.begin() + start_[v + 1]);
        }
        return true;
    }

    // Calls fn(a, b, length) for each side, and unpaired(a, b, faces) for each side that an
    // odd number of faces run.
    template <class Side, class Unpaired>
    void Visit(const znArray<znVector>& points, Side&& side, Unpaired&& unpaired) const {
        for (std::size_t a = 0; a + 1 < start_.size(); ++a) {
            const Index last = start_[a + 1];
            for (Index i = start_[a]; i < last;) {
                const Index b = by_[static_cast<std::size_t>(i)];
                Index j = i + 1;
                while (j < last && by_[static_cast<std::size_t>(j)] == b)
                    ++j;
                const auto ia = static_cast<std::int32_t>(a);
                side(ia, b, std::sqrt((points[b] - points[ia]).Length2()));
                if ((j - i) % 2 == 1) unpaired(ia, b, j - i);
                i = j;
            }
        }
    }

  private:
    std::vector<std::pair<Index, Index>> pairs_;
    std::vector<Index> start_;
    std::vector<Index> by_;
};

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
    // Sides given by their ends' positions; false for one too far out to number its cells.
    template <class Ends>
    bool File(std::size_t count, Ends&& ends, double reach, double cell) {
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
            if (znBoxTree<Node>::Outside(p, margin_, lows_[s], highs_[s])) return;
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

// Whether the sets may hold anything to join or split: a side of rounding, two ends of
// open sides at two positions within each other's reach, or an end within its reach of an
// open side or a side that an odd number of faces run, it is not an end of. A side open
// among all the sets is open in its own set (one that an odd number run among all, so in
// some set), and a point's reach among all the sets is no larger than in its own, so the
// ends of each set's own open sides, with their reach in it, stand for every point that
// could join or be set into a side: for a large mesh, its border alone. Most levels have
// nothing, and cost a pass over their sides and their borders.
bool AnythingNear(const std::vector<znPolygon*>& sets, double tolerance, double share,
                  double floor, bool junctions) {
    std::vector<znVector> ends;
    std::vector<double> endReach;
    // The unpaired sides by their sets and ends' points, a few words each: a level of many
    // sets that ends its look early has them all.
    struct OpenSide {
        std::int32_t set, a, b;
    };
    std::vector<OpenSide> openSides;
    std::vector<double> reach;
    std::vector<char> onOpen;
    SetSides sides;
    std::size_t all = 0, open = 0;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const znArray<znVector>& points = sets[s]->Points();
        if (!sides.Build(points, sets[s]->PointRuns(), floor, tolerance)) return true;
        reach.assign(static_cast<std::size_t>(points.Size()), tolerance);
        onOpen.assign(static_cast<std::size_t>(points.Size()), 0);
        sides.Visit(
            points,
            [&](std::int32_t a, std::int32_t b, double length) {
                ++all;
                double& ra = reach[static_cast<std::size_t>(a)];
                double& rb = reach[static_cast<std::size_t>(b)];
                ra = std::min(ra, share * length);
                rb = std::min(rb, share * length);
            },
            [&](std::int32_t a, std::int32_t b, Index faces) {
                if (faces == 1) {
                    onOpen[static_cast<std::size_t>(a)] = onOpen[static_cast<std::size_t>(b)] = 1;
                    ++open;
                }
                if (junctions) openSides.push_back({static_cast<std::int32_t>(s), a, b});
            });
        for (std::size_t i = 0; i < onOpen.size(); ++i) {
            if (onOpen[i] == 0) continue;
            ends.push_back(points[static_cast<std::int32_t>(i)]);
            endReach.push_back(reach[i]);
        }
    }
    if (ends.size() < 2) return false;
    // Sets of a few faces each (a Shape per face) have most of their sides open in their
    // own sets, and the look by positions across them costs no more than this one.
    if (2 * open > all) return true;
    // Ends at one position differ only in reach: the widest answers for all of them.
    {
        IndexTable<Triple> groups(ends.size());
        std::vector<Index> best;
        for (Index i = 0; i < static_cast<Index>(ends.size()); ++i) {
            bool made = false;
            const auto g = static_cast<std::size_t>(groups.Find(
                KeyOf(ends[static_cast<std::size_t>(i)]), static_cast<Index>(best.size()), made));
            if (made) {
                best.push_back(i);
            } else if (endReach[static_cast<std::size_t>(i)] > endReach[static_cast<std::size_t>(best[g])]) {
                best[g] = i;
            }
        }
        std::vector<znVector> keptEnds;
        std::vector<double> keptReach;
        for (const Index e : best) {
            keptEnds.push_back(ends[static_cast<std::size_t>(e)]);
            keptReach.push_back(endReach[static_cast<std::size_t>(e)]);
        }
        ends.swap(keptEnds);
        endReach.swap(keptReach);
    }
    {
        const std::vector<char> filed(ends.size(), 1);
        const ReachGrids grids(ends, endReach, filed);
        bool any = false;
        for (Index i = 0; i < static_cast<Index>(ends.size()) && !any; ++i)
            grids.ForEachNear(i, [&](Index) { any = true; });
        if (any) return true;
    }
    if (!junctions) return false;
    // A side unpaired in its own set but in an even number of sets is paired among them (the
    // borders of tiles, each of its own Shape and meeting the next's): no corner goes into
    // it. Sorted by the places of their ends, the sides that stay are those at a place an
    // odd number of them share.
    {
        using Place = std::array<std::uint64_t, 6>;
        std::vector<std::pair<Place, std::uint32_t>> places;
        places.reserve(openSides.size());
        for (std::size_t i = 0; i < openSides.size(); ++i) {
            const OpenSide& side = openSides[i];
            const znArray<znVector>& points = sets[static_cast<std::size_t>(side.set)]->Points();
            Triple a = KeyOf(points[side.a]), b = KeyOf(points[side.b]);
            if (std::tie(b.a, b.b, b.c) < std::tie(a.a, a.b, a.c)) std::swap(a, b);
            places.push_back({Place{a.a, a.b, a.c, b.a, b.b, b.c}, static_cast<std::uint32_t>(i)});
        }
        std::sort(places.begin(), places.end());
        std::vector<OpenSide> odd;
        for (std::size_t i = 0; i < places.size();) {
            std::size_t j = i + 1;
            while (j < places.size() && places[j].first == places[i].first)
                ++j;
            if ((j - i) % 2 == 1) {
                for (std::size_t k = i; k < j; ++k)
                    odd.push_back(openSides[places[k].second]);
            }
            i = j;
        }
        openSides.swap(odd);
    }
    if (openSides.size() < 2) return false;
    // An end near an unpaired side's inside: each side under the cells its box widened by
    // the widest reach meets.
    const double widest = *std::max_element(endReach.begin(), endReach.end());
    const auto endsOf = [&](std::size_t i) {
        const OpenSide& side = openSides[i];
        const znArray<znVector>& points = sets[static_cast<std::size_t>(side.set)]->Points();
        return std::pair<const znVector&, const znVector&>(points[side.a], points[side.b]);
    };
    double mean = 0.0;
    for (std::size_t i = 0; i < openSides.size(); ++i) {
        const auto [a, b] = endsOf(i);
        const znVector d = b - a;
        mean += std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
    }
    SidesByCell cells;
    if (!cells.File(openSides.size(), endsOf, widest,
                    std::max({widest, mean / static_cast<double>(openSides.size()), 1e-300})))
        return true;
    if (static_cast<double>(cells.Everywhere()) * static_cast<double>(ends.size()) > 1e8) return true;
    const auto onSide = [&](Index v, Index s) {
        const znVector& p = ends[static_cast<std::size_t>(v)];
        const auto [a, b] = endsOf(static_cast<std::size_t>(s));
        if (KeyOf(p) == KeyOf(a) || KeyOf(p) == KeyOf(b)) return false;
        const double r = endReach[static_cast<std::size_t>(v)];
        const znVector d = b - a;
        const double dd = d * d;
        const double t = dd > 0.0 ? ((p - a) * d) / dd : 0.0;
        if (!(t > 0.0 && t < 1.0)) return false;
        return Within(p, a + d * t, r);
    };
    for (Index v = 0; v < static_cast<Index>(ends.size()); ++v) {
        bool near = false;
        if (!cells.ForEachNear(ends[static_cast<std::size_t>(v)], [&](Index s) { near = near || onSide(v, s); }) ||
            near)
            return true;
    }
    return false;
}

// Positions in an order of their own, not the file's.
bool Before(const znVector& a, const znVector& b) {
    for (int k = 0; k < 3; ++k) {
        if (a[k] != b[k]) return a[k] < b[k];
    }
    const Triple ka = KeyOf(a), kb = KeyOf(b);
    return std::tie(ka.a, ka.b, ka.c) < std::tie(kb.a, kb.b, kb.c);
}

// A side of a face of one of the sets: its ends' positions as the face runs it, its set,
// its face (numbered across the sets) and the index in its set's runs of its first corner.
struct Side {
    Index a, b, set, face, at;
};

// The sides of the sets, each position's reach, and the sides of rounding joined in roots;
// which sides are alone at their place (open), which share it with an even number of other
// faces' sides (unpaired: an open side, or one of three faces round a side), and the pieces
// of the faces.
struct Layout {
    std::vector<double> reach;  // of each root: the least of its positions'
    std::vector<char> named;
    std::vector<Side> sides;    // their ends as the rounding joined them; none of no length
    std::vector<char> open;     // per side
    std::vector<char> unpaired; // per side
    UnionFind pieces{0};        // of the faces, joined through the places they share
    Index faces = 0;
    bool rounding = false;
};

Layout Lay(const std::vector<znPolygon*>& sets, const Gathered& g, UnionFind& roots,
           double tolerance, double share, double floor) {
    const std::size_t n = g.positions.size();
    Layout l;
    std::vector<double> reach(n, tolerance);
    l.named.assign(n, 0);
    // A side for each entry of the runs at most: room taken once, not grown step by step.
    std::size_t entries = 0;
    for (const znPolygon* set : sets)
        entries += static_cast<std::size_t>(set->PointRuns().Size());
    l.sides.reserve(entries);
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const std::vector<Index>& of = g.of[k];
        const auto count = static_cast<Index>(of.size());
        const znArray<std::int32_t>& runs = sets[k]->PointRuns();
        // Runs numbered as ForEachSide numbers them: every negative value ends one.
        Index start = 0;
        Index number = 0;
        for (Index i = 0; i <= runs.Size(); ++i) {
            if (i < runs.Size() && runs[i] >= 0) continue;
            for (Index c = start; i - start >= 2 && c < i; ++c) {
                const Index from = runs[c];
                const Index to = c + 1 < i ? runs[c + 1] : runs[start];
                if (from >= count || to >= count) continue;
                const Index pa = of[static_cast<std::size_t>(from)];
                const Index pb = of[static_cast<std::size_t>(to)];
                l.named[static_cast<std::size_t>(pa)] = l.named[static_cast<std::size_t>(pb)] = 1;
                if (pa == pb) continue;
                l.sides.push_back({pa, pb, static_cast<Index>(k), l.faces + number, c});
                const znVector& p = g.positions[static_cast<std::size_t>(pa)];
                const znVector& q = g.positions[static_cast<std::size_t>(pb)];
                const double length = std::sqrt((q - p).Length2());
                if (length <= std::max(floor, RoundingOf(p, q, tolerance))) {
                    roots.Join(pa, pb);
                    l.rounding = true;
                    continue;
                }
                double& ra = reach[static_cast<std::size_t>(pa)];
                double& rb = reach[static_cast<std::size_t>(pb)];
                ra = std::min(ra, share * length);
                rb = std::min(rb, share * length);
            }
            if (i < runs.Size() || i > start) ++number;
            start = i + 1;
        }
        l.faces += number;
    }
    l.reach.assign(n, tolerance);
    for (Index i = 0; i < static_cast<Index>(n); ++i) {
        double& r = l.reach[static_cast<std::size_t>(roots.Find(i))];
        r = std::min(r, reach[static_cast<std::size_t>(i)]);
    }
    for (Side& side : l.sides) {
        side.a = roots.Find(side.a);
        side.b = roots.Find(side.b);
    }
    std::erase_if(l.sides, [](const Side& side) { return side.a == side.b; });
    // The sides by place, either way round: by lower end counted out, then by higher end
    // within each, as most positions have a few sides. A sort of every side by its place
    // took a sixth of the read of a level of many copies.
    const auto place = [&](Index i) {
        const Side& side = l.sides[static_cast<std::size_t>(i)];
        return std::pair(std::min(side.a, side.b), std::max(side.a, side.b));
    };
    std::vector<Index> order(l.sides.size());
    {
        std::vector<Index> from(n + 1, 0);
        for (const Side& side : l.sides)
            ++from[static_cast<std::size_t>(std::min(side.a, side.b)) + 1];
        for (std::size_t v = 0; v < n; ++v)
            from[v + 1] += from[v];
        std::vector<Index> fill(from.begin(), from.end() - 1);
        for (Index i = 0; i < static_cast<Index>(l.sides.size()); ++i)
            order[static_cast<std::size_t>(fill[static_cast<std::size_t>(place(i).first)]++)] = i;
        for (std::size_t v = 0; v < n; ++v) {
            if (from[v + 1] - from[v] > 1)
                std::sort(order.begin() + from[v], order.begin() + from[v + 1],
                          [&](Index x, Index y) { return place(x).second < place(y).second; });
        }
    }
    l.pieces = UnionFind(static_cast<std::size_t>(l.faces));
    l.open.assign(l.sides.size(), 0);
    l.unpaired.assign(l.sides.size(), 0);
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && place(order[j]) == place(order[i])) {
            l.pieces.Join(l.sides[static_cast<std::size_t>(order[i])].face,
                          l.sides[static_cast<std::size_t>(order[j])].face);
            ++j;
        }
        if (j - i == 1) l.open[static_cast<std::size_t>(order[i])] = 1;
        if ((j - i) % 2 == 1) {
            for (std::size_t k = i; k < j; ++k)
                l.unpaired[static_cast<std::size_t>(order[k])] = 1;
        }
        i = j;
    }
    return l;
}

// The sets with their positions as roots gives them: each position at target's coordinates
// of its root, and the corners that come to lie where the one before them lies gone.
void Apply(const std::vector<znPolygon*>& sets, const Gathered& g, UnionFind& roots,
           const std::vector<znVector>& target) {
    for (std::size_t k = 0; k < sets.size(); ++k) {
        znPolygon& set = *sets[k];
        const std::vector<Index>& of = g.of[k];
        std::vector<Index> local(of.size());
        bool moved = false;
        for (std::size_t i = 0; i < of.size(); ++i) {
            local[i] = roots.Find(of[i]);
            const znVector& to = target[static_cast<std::size_t>(local[i])];
            if (!(KeyOf(to) == KeyOf(g.positions[static_cast<std::size_t>(of[i])]))) {
                set.Points()[static_cast<std::int32_t>(i)] = to;
                moved = true;
            }
            moved = moved || local[i] != of[i];
        }
        if (moved) DropCollapsedCorners(set, local);
    }
}

// The turn of b's corners that lies on a's, each corner within both its reaches of the
// other's, or -1: b is a copy of a.
int CopyTurn(const std::vector<Index>& a, const std::vector<Index>& b, const Gathered& g,
             const std::vector<double>& reach) {
    if (a.size() != b.size()) return -1;
    const auto within = [&](Index v, Index w) {
        return Within(g.positions[static_cast<std::size_t>(v)], g.positions[static_cast<std::size_t>(w)],
                      std::min(reach[static_cast<std::size_t>(v)], reach[static_cast<std::size_t>(w)]));
    };
    for (std::size_t shift = 0; shift < b.size(); ++shift) {
        bool all = true;
        for (std::size_t k = 0; k < a.size() && all; ++k)
            all = within(a[k], b[(k + shift) % b.size()]);
        if (all) return static_cast<int>(shift);
    }
    return -1;
}

// Per face, its heap: the faces joined to it through copies, two faces of as many corners
// whose corners, in turn from one of them, each lie within both reaches of the other's. Faces are filed by the cell of their centre in cells twice the
// tolerance wide, so that a copy's centre lies in one of the two cells along each axis.
// None where telling them apart would look at more than most faces of those cells.
std::vector<Index> Heaps(const Layout& l, const Gathered& g, double tolerance,
                         std::size_t most = std::numeric_limits<std::size_t>::max()) {
    std::vector<std::vector<Index>> corners(static_cast<std::size_t>(l.faces));
    for (const Side& side : l.sides)
        corners[static_cast<std::size_t>(side.face)].push_back(side.a);
    UnionFind heaps(static_cast<std::size_t>(l.faces));
    const auto at = [&](Index v) -> const znVector& { return g.positions[static_cast<std::size_t>(v)]; };
    std::vector<znVector> centre(static_cast<std::size_t>(l.faces), znVector(0.0, 0.0, 0.0));
    const Grid grid(2.0 * tolerance);
    std::vector<std::pair<std::uint64_t, Index>> filed;
    for (Index f = 0; f < l.faces; ++f) {
        const std::vector<Index>& c = corners[static_cast<std::size_t>(f)];
        if (c.size() < 3) continue;
        znVector sum(0.0, 0.0, 0.0);
        for (const Index v : c)
            sum = sum + at(v);
        centre[static_cast<std::size_t>(f)] = sum * (1.0 / static_cast<double>(c.size()));
        std::int64_t cell[3];
        if (grid.CellOf(centre[static_cast<std::size_t>(f)], cell))
            filed.emplace_back(HashOf(Grid::Key(cell[0], cell[1], cell[2])), f);
    }
    std::sort(filed.begin(), filed.end());
    // Within both corners' reach, as copies join: faces about as small as the tolerance
    // beside one another are no copies of one another.
    const auto copies = [&](Index f, Index h) {
        return CopyTurn(corners[static_cast<std::size_t>(f)], corners[static_cast<std::size_t>(h)], g, l.reach) >= 0;
    };
    // Per run of one cell's faces in filed (by its first), a face whose heap, once a look
    // found so, held every face of the run: copies of one face on one place fill one cell,
    // and each of them went through all the others for what the first had joined.
    std::vector<Index> runHeap(filed.size(), -1);
    std::size_t looked = 0;
    for (const auto& [key, f] : filed) {
        (void)key;
        std::int64_t cell[3];
        if (!grid.CellOf(centre[static_cast<std::size_t>(f)] - znVector(tolerance, tolerance, tolerance), cell))
            continue;
        for (std::int64_t x = cell[0]; x <= cell[0] + 1; ++x)
            for (std::int64_t y = cell[1]; y <= cell[1] + 1; ++y)
                for (std::int64_t z = cell[2]; z <= cell[2] + 1; ++z) {
                    const std::uint64_t k = HashOf(Grid::Key(x, y, z));
                    const auto run =
                        std::lower_bound(filed.begin(), filed.end(), std::pair<std::uint64_t, Index>(k, -1));
                    if (run == filed.end() || run->first != k) continue;
                    Index& whole = runHeap[static_cast<std::size_t>(run - filed.begin())];
                    if (whole >= 0 && heaps.Find(whole) == heaps.Find(f)) continue;
                    bool all = true;
                    for (auto it = run; it != filed.end() && it->first == k; ++it) {
                        if (++looked > most) return {};
                        if (it->second != f && heaps.Find(it->second) != heaps.Find(f) && copies(f, it->second))
                            heaps.Join(f, it->second);
                        all = all && heaps.Find(it->second) == heaps.Find(f);
                    }
                    if (all) whole = f;
                }
    }
    std::vector<Index> heapOf(static_cast<std::size_t>(l.faces));
    for (Index f = 0; f < l.faces; ++f)
        heapOf[static_cast<std::size_t>(f)] = heaps.Find(f);
    return heapOf;
}

// Faces of one face each (no side shared) that repeat another corner for corner, each
// corner within both reaches of the other's, gathered as whole faces round the first in the
// order of their centres, their corners joined to its corners: so that copies of one face,
// near copies on one place or a walk of copies each a little beside the next, join whole
// or not at all, and never farther than a reach from the first of their gathering. The
// faces that joined so, per face.
std::vector<char> JoinCopies(const Layout& l, const Gathered& g, UnionFind& roots,
                             std::vector<znVector>& target, bool& any) {
    const auto faces = static_cast<std::size_t>(l.faces);
    std::vector<char> taken(faces, 0);
    std::vector<std::vector<Index>> corners(faces);
    std::vector<Index> sides(faces, 0), open(faces, 0);
    for (std::size_t s = 0; s < l.sides.size(); ++s) {
        ++sides[static_cast<std::size_t>(l.sides[s].face)];
        open[static_cast<std::size_t>(l.sides[s].face)] += l.open[s];
    }
    // The corners of the faces of open sides alone, in turn.
    for (const Side& side : l.sides) {
        const auto f = static_cast<std::size_t>(side.face);
        if (open[f] == sides[f]) corners[f].push_back(side.a);
    }
    const auto at = [&](Index v) -> const znVector& { return g.positions[static_cast<std::size_t>(v)]; };
    double widest = 0.0;
    std::vector<Index> alone;
    std::vector<znVector> centre(faces, znVector(0.0, 0.0, 0.0));
    for (std::size_t f = 0; f < faces; ++f) {
        if (corners[f].size() < 3 || open[f] != sides[f]) continue;
        znVector sum(0.0, 0.0, 0.0);
        for (const Index v : corners[f]) {
            sum = sum + at(v);
            widest = std::max(widest, l.reach[static_cast<std::size_t>(v)]);
        }
        centre[f] = sum * (1.0 / static_cast<double>(corners[f].size()));
        alone.push_back(static_cast<Index>(f));
    }
    if (alone.size() < 2 || !(widest > 0.0)) return taken;
    std::sort(alone.begin(), alone.end(), [&](Index x, Index y) {
        return Before(centre[static_cast<std::size_t>(x)], centre[static_cast<std::size_t>(y)]);
    });
    // Centres in cells twice the widest reach wide: a copy's centre lies within the widest
    // reach of the first's, in one of the two cells along each axis.
    const Grid grid(2.0 * widest);
    std::vector<std::pair<std::uint64_t, Index>> filed;
    for (const Index f : alone) {
        std::int64_t cell[3];
        if (grid.CellOf(centre[static_cast<std::size_t>(f)], cell))
            filed.emplace_back(HashOf(Grid::Key(cell[0], cell[1], cell[2])), f);
    }
    std::sort(filed.begin(), filed.end());
    const auto copyOf = [&](Index f, Index h) {
        return CopyTurn(corners[static_cast<std::size_t>(f)], corners[static_cast<std::size_t>(h)], g, l.reach);
    };
    std::vector<char> gathered(faces, 0);
    for (const Index f : alone) {
        if (gathered[static_cast<std::size_t>(f)] != 0) continue;
        gathered[static_cast<std::size_t>(f)] = 1;
        std::int64_t cell[3];
        if (!grid.CellOf(centre[static_cast<std::size_t>(f)] - znVector(widest, widest, widest), cell))
            continue;
        const std::vector<Index>& a = corners[static_cast<std::size_t>(f)];
        for (std::int64_t x = cell[0]; x <= cell[0] + 1; ++x)
            for (std::int64_t y = cell[1]; y <= cell[1] + 1; ++y)
                for (std::int64_t z = cell[2]; z <= cell[2] + 1; ++z) {
                    const std::uint64_t key = HashOf(Grid::Key(x, y, z));
                    for (auto it = std::lower_bound(filed.begin(), filed.end(), std::pair<std::uint64_t, Index>(key, -1));
                         it != filed.end() && it->first == key; ++it) {
                        const Index h = it->second;
                        if (gathered[static_cast<std::size_t>(h)] != 0) continue;
                        const int shift = copyOf(f, h);
                        if (shift < 0) continue;
                        gathered[static_cast<std::size_t>(h)] = 1;
                        taken[static_cast<std::size_t>(f)] = taken[static_cast<std::size_t>(h)] = 1;
                        const std::vector<Index>& b = corners[static_cast<std::size_t>(h)];
                        for (std::size_t k = 0; k < a.size(); ++k) {
                            const Index v = b[(k + static_cast<std::size_t>(shift)) % b.size()];
                            if (roots.Find(v) == roots.Find(a[k])) continue;
                            roots.Join(a[k], v);
                            any = true;
                        }
                    }
                }
        if (taken[static_cast<std::size_t>(f)] != 0) {
            for (const Index v : a)
                target[static_cast<std::size_t>(roots.Find(v))] = at(v);
        }
    }
    return taken;
}

// Whether a face is too thin, seen from one of its sides, for a corner at a distance from
// that side to be set into it: the corner lies farther from the side's line than a share
// of the farthest of the face's corners does (a quarter: the face reaches less than four
// times the corner's distance from the side), so that, set in, the corner would fold the
// face onto itself. Walking the face's corners for every side looked at cost the square of its
// corners (the cap of a cylinder, a corner of the wall at every side of it), so each face
// is walked once, for bounds that settle most looks: a face reaches from a line through
// one of its corners at least its area over twice its diameter, and at most as far as the
// farthest corner of a box round it. Only a look between the two walks the corners, from
// the one halfway round the face from the side, and stops at the first far enough.
class ThinFaces {
  public:
    ThinFaces(const Layout& l, const Gathered& g) : l_(l), g_(g), bounds_(static_cast<std::size_t>(l.faces)) {}

    // Whether a corner at distance2 (squared) from side s's line lies farther from it than
    // share of the farthest of the side's face's corners.
    bool Thin(Index s, double distance2, double share) {
        const Side& side = l_.sides[static_cast<std::size_t>(s)];
        const Bounds& b = BoundsOf(s);
        const double factor = share * share;
        // Away from the bounds' own rounding, which the slack covers.
        if (distance2 * (1.0 + kSlack) <= factor * b.least2) return false;
        const znVector& a = At(side.a);
        const znVector d = At(side.b) - a;
        const double dd = d * d;
        // Squared, the distance from the side's line of a place given from its first end.
        const auto off2 = [&](const znVector& q) { return (q - d * ((q * d) / dd)).Length2(); };
        double most2 = 0.0;
        const znVector start = b.origin - a;
        for (int corner = 0; corner < 8; ++corner) {
            znVector q = start;
            for (int k = 0; k < 3; ++k)
                q = q + b.axes[k] * ((corner >> k & 1) != 0 ? b.high[k] : b.low[k]);
            most2 = std::max(most2, off2(q));
        }
        if (distance2 * (1.0 - kSlack) > factor * most2 * (1.0 + kSlack)) return true;
        const Index count = b.end - b.first;
        const Index from = (s - b.first + count / 2) % count;
        for (Index k = 0; k < count; ++k) {
            const Index c = b.first + (from + k) % count;
            if (!(distance2 > factor * off2(At(l_.sides[static_cast<std::size_t>(c)].a) - a))) return false;
        }
        return true;
    }

    // The centre of the corners of side s's face.
    const znVector& Centre(Index s) { return BoundsOf(s).centre; }

  private:
    static constexpr double kSlack = 1e-6;

    struct Bounds {
        Index first = -1, end = -1;  // the face's sides
        double least2 = 0.0;         // of the farthest corner from any side's line, squared
        znVector origin, axes[3], low, high;  // a box round the corners
        znVector centre;
    };

    const znVector& At(Index v) const { return g_.positions[static_cast<std::size_t>(v)]; }

    const Bounds& BoundsOf(Index s) {
        const Index face = l_.sides[static_cast<std::size_t>(s)].face;
        Bounds& b = bounds_[static_cast<std::size_t>(face)];
        if (b.first >= 0) return b;
        // A face's sides come one after another.
        const auto ofFace = [&](Index k) {
            return k >= 0 && k < static_cast<Index>(l_.sides.size()) &&
                   l_.sides[static_cast<std::size_t>(k)].face == face;
        };
        b.first = s;
        while (ofFace(b.first - 1))
            --b.first;
        b.end = s + 1;
        while (ofFace(b.end))
            ++b.end;
        const auto corner = [&](Index k) -> const znVector& { return At(l_.sides[static_cast<std::size_t>(k)].a); };
        b.origin = corner(b.first);
        znVector area(0.0, 0.0, 0.0), lowest = b.origin, highest = b.origin, sum(0.0, 0.0, 0.0);
        double far2 = 0.0;
        znVector far(0.0, 0.0, 0.0);
        for (Index k = b.first; k < b.end; ++k) {
            const znVector q = corner(k) - b.origin;
            sum = sum + q;
            area = area + znVector::Cross(q, corner(k + 1 < b.end ? k + 1 : b.first) - b.origin);
            for (int i = 0; i < 3; ++i) {
                lowest[i] = std::min(lowest[i], corner(k)[i]);
                highest[i] = std::max(highest[i], corner(k)[i]);
            }
            if (q.Length2() > far2) {
                far2 = q.Length2();
                far = q;
            }
        }
        b.centre = b.origin + sum * (1.0 / static_cast<double>(b.end - b.first));
        const double diameter2 = (highest - lowest).Length2();
        b.least2 = diameter2 > 0.0 ? 0.25 * 0.25 * area.Length2() / diameter2 * (1.0 - kSlack) : 0.0;
        // The box along the farthest corner from the first and the face's normal.
        b.axes[0] = far2 > 0.0 ? far * (1.0 / std::sqrt(far2)) : znVector(1.0, 0.0, 0.0);
        int least = 0;
        for (int i = 1; i < 3; ++i) {
            if (std::fabs(b.axes[0][i]) < std::fabs(b.axes[0][least])) least = i;
        }
        znVector e(0.0, 0.0, 0.0);
        e[least] = 1.0;
        // Any right-angled axes give a box round the corners; twice taken off the first
        // axis, the normal is at right angles to it to the last bits.
        znVector normal = area;
        for (int twice = 0; twice < 2; ++twice)
            normal = normal - b.axes[0] * (normal * b.axes[0]);
        if (!(normal.Length2() > 1e-20 * area.Length2()) || !(normal.Length2() > 0.0))
            normal = znVector::Cross(b.axes[0], e);
        b.axes[2] = normal * (1.0 / std::sqrt(normal.Length2()));
        b.axes[1] = znVector::Cross(b.axes[2], b.axes[0]);
        b.low = znVector(0.0, 0.0, 0.0);
        b.high = znVector(0.0, 0.0, 0.0);
        for (Index k = b.first; k < b.end; ++k) {
            const znVector q = corner(k) - b.origin;
            for (int i = 0; i < 3; ++i) {
                const double along = q * b.axes[i];
                b.low[i] = std::min(b.low[i], along);
                b.high[i] = std::max(b.high[i], along);
            }
        }
        return b;
    }

    const Layout& l_;
    const Gathered& g_;
    std::vector<Bounds> bounds_;  // per face, made when first asked
};

// Per face and corner, the side nearest the corner to set it into, where along it and how
// far off it: a corner goes into one side of a face at most, so that no face comes to hold
// one position twice.
struct Nearest {
    Index side;
    double t, distance;
};
using Found = std::map<std::pair<Index, Index>, Nearest>;

// The joins of near positions over the sets' layout, the sides of rounding joined in roots
// already: how many positions the sets name went, and whether the sets changed.
std::pair<int, bool> JoinNear(const std::vector<znPolygon*>& sets, const Gathered& g, Layout& l,
                              UnionFind& roots, double tolerance) {
    const std::size_t n = g.positions.size();
    bool any = l.rounding;
    std::vector<znVector> target(g.positions);
    // Copies of one face join whole or not at all, before any other end joins.
    const std::vector<char> taken = JoinCopies(l, g, roots, target, any);

    // The ends of the open sides, gathered in the order of their coordinates round the first
    // not yet taken, each with the ends within both reaches of it.
    std::vector<char> isEnd(n, 0);
    std::vector<Index> ends;
    for (std::size_t s = 0; s < l.sides.size(); ++s) {
        if (l.open[s] == 0 || taken[static_cast<std::size_t>(l.sides[s].face)] != 0) continue;
        for (const Index v : {l.sides[s].a, l.sides[s].b}) {
            if (isEnd[static_cast<std::size_t>(v)] == 0) ends.push_back(v);
            isEnd[static_cast<std::size_t>(v)] = 1;
        }
    }
    if (ends.size() >= 2) {
        std::sort(ends.begin(), ends.end(), [&](Index x, Index y) {
            return Before(g.positions[static_cast<std::size_t>(x)], g.positions[static_cast<std::size_t>(y)]);
        });
        std::vector<Index> round(n, -1);
        {
            const ReachGrids grids(g.positions, l.reach, isEnd);
            for (const Index e : ends) {
                if (round[static_cast<std::size_t>(e)] >= 0) continue;
                round[static_cast<std::size_t>(e)] = e;
                grids.ForEachNear(e, [&](Index j) {
                    if (round[static_cast<std::size_t>(j)] < 0) round[static_cast<std::size_t>(j)] = e;
                });
            }
        }
        // Open sides by the two gatherings their ends lie in; where those of two faces or
        // more share both, their ends join.
        std::vector<Index> open;
        for (std::size_t s = 0; s < l.sides.size(); ++s) {
            if (l.open[s] != 0 && taken[static_cast<std::size_t>(l.sides[s].face)] == 0)
                open.push_back(static_cast<Index>(s));
        }
        const auto key = [&](Index s) {
            const Side& side = l.sides[static_cast<std::size_t>(s)];
            const Index x = round[static_cast<std::size_t>(side.a)];
            const Index y = round[static_cast<std::size_t>(side.b)];
            return std::pair(std::min(x, y), std::max(x, y));
        };
        std::sort(open.begin(), open.end(), [&](Index x, Index y) { return key(x) < key(y); });
        // Whether the sides open[i] to open[j] join: sides of two pieces or more, or of two
        // faces or more of one piece whose ends lie from their gatherings' first ends only
        // as far as the rounding of their coordinates (a seam the file repeats with float
        // noise; a slit wider than that is the piece's own).
        const auto Joins = [&](std::size_t i, std::size_t j) {
            if (key(open[i]).first == key(open[i]).second) return false;
            const Side& first = l.sides[static_cast<std::size_t>(open[i])];
            bool faces = false, pieces = false;
            for (std::size_t k = i + 1; k < j; ++k) {
                const Side& side = l.sides[static_cast<std::size_t>(open[k])];
                faces = faces || side.face != first.face;
                pieces = pieces || l.pieces.Find(side.face) != l.pieces.Find(first.face);
            }
            if (pieces) return true;
            if (!faces) return false;
            for (std::size_t k = i; k < j; ++k) {
                const Side& side = l.sides[static_cast<std::size_t>(open[k])];
                for (const Index v : {side.a, side.b}) {
                    const znVector& p = g.positions[static_cast<std::size_t>(v)];
                    const znVector& q =
                        g.positions[static_cast<std::size_t>(round[static_cast<std::size_t>(v)])];
                    if (std::sqrt((p - q).Length2()) > RoundingOf(p, q, tolerance)) return false;
                }
            }
            return true;
        };
        // The groups of open sides that join, and per gathering the first end in the order
        // of coordinates that joins: its coordinates are the joined position's. Then every
        // end of a joining group's sides to its gathering's first.
        std::vector<std::pair<std::size_t, std::size_t>> joining;
        for (std::size_t i = 0; i < open.size();) {
            std::size_t j = i + 1;
            while (j < open.size() && key(open[j]) == key(open[i]))
                ++j;
            if (Joins(i, j)) joining.emplace_back(i, j);
            i = j;
        }
        const auto forEachEnd = [&](auto&& fn) {
            for (const auto& [i, j] : joining) {
                for (std::size_t k = i; k < j; ++k) {
                    const Side& side = l.sides[static_cast<std::size_t>(open[k])];
                    fn(side.a);
                    fn(side.b);
                }
            }
        };
        std::vector<Index> lead(n, -1);
        forEachEnd([&](Index v) {
            Index& first = lead[static_cast<std::size_t>(round[static_cast<std::size_t>(v)])];
            if (first < 0 || Before(g.positions[static_cast<std::size_t>(v)],
                                    g.positions[static_cast<std::size_t>(first)]))
                first = v;
        });
        forEachEnd([&](Index v) {
            const Index first = lead[static_cast<std::size_t>(round[static_cast<std::size_t>(v)])];
            if (first != v) {
                roots.Join(first, v);
                any = true;
            }
        });
        for (Index i = 0; i < static_cast<Index>(n); ++i) {
            const Index first = lead[static_cast<std::size_t>(i)];
            if (first >= 0) target[static_cast<std::size_t>(roots.Find(first))] = g.positions[static_cast<std::size_t>(first)];
        }
    }
    if (!any) return {0, false};
    int joined = 0;
    for (Index i = 0; i < static_cast<Index>(n); ++i) {
        if (roots.Find(i) != i && l.named[static_cast<std::size_t>(i)] != 0) ++joined;
    }
    Apply(sets, g, roots, target);
    return {joined, true};
}

// Where a place's foot on a side's line falls inside the side: how far along it (0 and 1
// its ends, neither included), the foot, and the place off the line from it.
struct Foot {
    double t;
    znVector at, off;
};

std::optional<Foot> FootOn(const znVector& p, const znVector& a, const znVector& b) {
    const znVector d = b - a;
    const double dd = d * d;
    if (!(dd > 0.0)) return std::nullopt;
    const double t = ((p - a) * d) / dd;
    if (!(t > 0.0 && t < 1.0)) return std::nullopt;
    const znVector at = a + d * t;
    return Foot{t, at, p - at};
}

// The corners both looks at sides set in, the ends of open sides, each beside the sides
// looked at near it; a corner is never set into a side of its own face, nor of a face of
// its own heap of copies.
class CornersBySides {
  public:
    // The sides looked at are those marked in which; floor as LookOnSides has it.
    CornersBySides(const Layout& l, const Gathered& g, double tolerance, double floor,
                   const std::vector<char>& which)
        : l_(l), g_(g), tolerance_(tolerance), floor_(floor), isEnd_(g.positions.size(), 0) {
        // Most levels have no ends, and a stack of copies of a face of a million corners
        // has only sides three faces run.
        bool ends = false;
        double widest = 0.0;
        for (std::size_t s = 0; s < l.sides.size(); ++s) {
            if (l.open[s] == 0) continue;
            ends = true;
            for (const Index v : {l.sides[s].a, l.sides[s].b}) {
                isEnd_[static_cast<std::size_t>(v)] = 1;
                widest = std::max(widest, l.reach[static_cast<std::size_t>(v)]);
            }
        }
        if (!ends) return;
        double mean = 0.0;
        for (std::size_t s = 0; s < l.sides.size(); ++s) {
            if (which[s] == 0) continue;
            sides_.push_back(static_cast<Index>(s));
            const znVector d = At(l.sides[s].b) - At(l.sides[s].a);
            mean += std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
        }
        // Only a corner of another face than the side's is set into it: the sides of one
        // face alone (a polygon of a million corners) have none to take.
        if (sides_.size() < 2 ||
            std::all_of(sides_.begin(), sides_.end(),
                        [&](Index s) { return SideAt(s).face == SideAt(sides_[0]).face; }))
            return;
        // Under every cell of a grid that their boxes widened by the widest reach of an end
        // meet; a side too far out to number its cells takes no corner.
        filed_ = cells_.File(
            sides_.size(), [&](std::size_t i) { return SideEnds(i); }, widest, std::max({widest, mean / static_cast<double>(sides_.size()), 1e-300}));
        if (!filed_) return;
        for (const Side& side : l.sides) {
            if (isEnd_[static_cast<std::size_t>(side.a)] != 0) facesAt_.emplace_back(side.a, side.face);
        }
        std::sort(facesAt_.begin(), facesAt_.end());
    }

    // For every end whose position stands for itself, calls fn(v, s, foot) for every side s
    // looked at near it, not of v's faces nor of their heaps, along which v's foot falls
    // within v's reach, and then after(v). With apart, once the tree is marked (below), it
    // passes over as well the sides that end within v's reach of it: v's foot lies within
    // its reach of their ends, where the look at the file's own corners sets no corner in
    // before the joins; PassedByEnds tells whether it passed over any.
    // Where many ends sit on one place among many sides, each end met every side there,
    // and both looks turned down all of them but a few: a read of 10,000 near copies of a
    // face spent 98 s here, and one of a two-sided triangle of 4,000 faces, each corner a
    // little off, kept 2 GB of corners beside sides. Once more than a few ends have each
    // met many sides with an end beside them (within their reach, as the corners of a
    // crowd lie), the sides' tree is made again and marked (Mark), and a look passes over
    // a node whose sides all lie beyond the end's reach, or all end where both looks take
    // the end's foot on them as at that end (within its reach, and within a side of
    // rounding there: LookOnSides's floor, or the rounding of the coordinates there), as
    // the sides of a crowd at the end's own place and those across its faces do; and
    // over the runs of the heaps of the end's faces (copies along a walk, each a little
    // beside the next, lie on one another's sides), which it is never set into; it meets
    // the other sides in order. The long sides that a book's spine and the tips of its
    // pages near the axes meet have no end beside them, nor do most of any level's (a
    // reach is at most a share of the sides at it), and a seam a hair wide has a side or
    // two beside each end: the tree made again would cost a book of 100,000 pages an
    // eighth more.
    template <class Fn, class After>
    void ForEach(UnionFind& roots, bool apart, Fn&& fn, After&& after) {
        passedByEnds_ = false;
        if (!filed_) return;
        constexpr std::size_t kMany = 8, kFew = 8;
        std::size_t crowded = 0;  // ends that met many sides beside them since the last marks
        std::vector<Index> own;   // the heaps of the end's faces, once the tree has them
        const auto ownHeap = [&](Index heap) { return std::find(own.begin(), own.end(), heap) != own.end(); };
        for (Index v = 0; v < static_cast<Index>(isEnd_.size()); ++v) {
            if (isEnd_[static_cast<std::size_t>(v)] == 0 || roots.Find(v) != v) continue;
            const double reach = l_.reach[static_cast<std::size_t>(v)];
            const auto beside = [&](Index w) { return w != v && Within(At(v), At(w), reach); };
            const auto atEnd = [&](double magnitude) {
                return std::min(reach, std::max(floor_, RoundingAt(magnitude, tolerance_)));
            };
            const auto passEnds = [&](const SidesByCell::EndBoxes& boxes) {
                const auto passing = cells_.Passed(At(v), boxes, reach, atEnd, apart ? reach : -1.0);
                passedByEnds_ = passedByEnds_ || passing == SidesByCell::Passing::kNearEnd;
                return passing != SidesByCell::Passing::kNone;
            };
            own.clear();
            if (marks_ == Marks::kHeaps) {
                for (auto it = std::lower_bound(facesAt_.begin(), facesAt_.end(), std::pair<Index, Index>(v, -1));
                     it != facesAt_.end() && it->first == v; ++it)
                    own.push_back(heapOf_[static_cast<std::size_t>(it->second)]);
            }
            std::size_t near = 0;
            cells_.ForEachNear(
                At(v),
                [&](Index i) {
                    const Index s = sides_[static_cast<std::size_t>(i)];
                    const Side& side = SideAt(s);
                    if (marks_ == Marks::kNone) {
                        if (beside(side.a) || beside(side.b)) ++near;
                    } else if (passEnds({{At(side.a), At(side.b)}, {At(side.a), At(side.b)}})) {
                        return;
                    }
                    if (side.a == v || side.b == v || CornerOf(v, side.face)) return;
                    const std::optional<Foot> foot = FootOn(At(v), At(side.a), At(side.b));
                    if (!foot || !Within(At(v), foot->at, reach)) return;
                    if (marks_ == Marks::kEnds) ++near;
                    fn(v, s, *foot);
                },
                ownHeap, passEnds);
            after(v);
            if (marks_ != Marks::kHeaps && near > kMany && ++crowded > kFew) {
                crowded = 0;
                Mark();
            }
        }
    }
    // Whether the last walk with apart passed over a side with an end within a corner's
    // reach that both looks need not turn down.
    bool PassedByEnds() const { return passedByEnds_; }

    // Whether v is a corner of a face of the heap of copies face belongs to: copies along
    // a walk, each a little beside the next, stay as they are rather than join in part
    // where a corner of one lies on a side of another.
    bool SameHeap(Index v, Index face) {
        // Found when a corner first lies near a side: most levels have none.
        if (heapOf_.empty()) heapOf_ = Heaps(l_, g_, tolerance_);
        const Index heap = heapOf_[static_cast<std::size_t>(face)];
        for (auto it = std::lower_bound(facesAt_.begin(), facesAt_.end(), std::pair<Index, Index>(v, -1));
             it != facesAt_.end() && it->first == v; ++it) {
            if (heapOf_[static_cast<std::size_t>(it->second)] == heap) return true;
        }
        return false;
    }

    const znVector& At(Index v) const { return g_.positions[static_cast<std::size_t>(v)]; }
    const Side& SideAt(Index s) const { return l_.sides[static_cast<std::size_t>(s)]; }

  private:
    bool CornerOf(Index v, Index face) const {
        return std::binary_search(facesAt_.begin(), facesAt_.end(), std::pair(v, face));
    }

    // The sides' tree marked by where their ends lie and by the heaps of their faces. The
    // first marks take the heaps only where they cost little to find: copies of one face on
    // one place, or along a walk, fill the cells of their centres a heap a cell, but two
    // heaps on one place (a two-sided triangle's) cost the square of their faces to tell
    // apart, and a crowd needs none; they are found where more than a few ends still have
    // many sides beside them (their feet within their reach).
    void Mark() {
        constexpr std::size_t kCheap = 256;  // faces of their cells looked at per face
        if (heapOf_.empty())
            heapOf_ = Heaps(l_, g_, tolerance_,
                            marks_ == Marks::kNone ? kCheap * static_cast<std::size_t>(l_.faces)
                                                   : std::numeric_limits<std::size_t>::max());
        std::vector<Index> heapOfSide;
        if (!heapOf_.empty()) {
            heapOfSide.resize(sides_.size());
            for (std::size_t i = 0; i < sides_.size(); ++i)
                heapOfSide[i] = heapOf_[static_cast<std::size_t>(SideAt(sides_[i]).face)];
        }
        cells_.Group(std::move(heapOfSide), [&](std::size_t i) { return SideEnds(i); });
        marks_ = heapOf_.empty() ? Marks::kEnds : Marks::kHeaps;
    }
    std::pair<const znVector&, const znVector&> SideEnds(std::size_t i) const {
        const Side& side = SideAt(sides_[i]);
        return {At(side.a), At(side.b)};
    }

    const Layout& l_;
    const Gathered& g_;
    double tolerance_, floor_;
    std::vector<char> isEnd_;
    std::vector<Index> sides_;  // looked at
    SidesByCell cells_;
    bool filed_ = false;
    std::vector<std::pair<Index, Index>> facesAt_;  // each end with a face it is a corner of
    std::vector<Index> heapOf_;
    // What the sides' tree is marked by.
    enum class Marks { kNone, kEnds, kHeaps } marks_ = Marks::kNone;
    bool passedByEnds_ = false;
};

// The rounding of a file's numbers along each axis where a corner and a side meet: a
// float's step at the largest of their coordinates along the axis, never more than the
// tolerance or the corner's reach.
znVector StepsAt(const znVector& p, const znVector& a, const znVector& b, double tolerance, double reach) {
    znVector magnitude;
    for (int k = 0; k < 3; ++k)
        magnitude[k] = std::max({std::fabs(p[k]), std::fabs(a[k]), std::fabs(b[k])});
    return RoundingSteps(magnitude, std::min(tolerance, reach));
}

// A corner within its reach of a side's line, its foot inside the side: what both looks
// judge, found in one walk of the sides near each corner (the walk is most of either look's
// time, and a level whose first look finds nothing takes both).
struct Beside {
    Index v, s;
    Foot foot;
};

std::vector<Beside> CornersBesideSides(CornersBySides& look, UnionFind& roots, bool apart) {
    std::vector<Beside> besides;
    look.ForEach(
        roots, apart,
        [&](Index v, Index s, const Foot& foot) { besides.push_back({v, s, foot}); },
        [](Index) {});
    return besides;
}

// The corners the file puts on other faces' unpaired sides (asFiled: as it gives them,
// sides three faces run included) or, once joins have moved positions, on open sides
// (copies of a face the joins lay on one another run their sides together, and the corners
// of the next copies along a walk lie on them as the joins left them, not as the file
// did): per face and corner, the side to set the corner into and where along it; those
// whose foot lies within the corner's reach of the side's ends apart (byEnd).
struct OnSides {
    Found apart, byEnd;
};

OnSides LookOnSides(const Layout& l, CornersBySides& look, const std::vector<Beside>& besides,
                    double tolerance, double floor, bool asFiled) {
    OnSides found;
    // The sides the corner at hand lies on, each with its distance from the side's line
    // worked out from the side's lower end, the same for every face along the side.
    struct On {
        Index side;
        double t, distance, across;
        bool byEnd;
    };
    std::vector<On> on;
    const auto settle = [&](Index v) {
        // Of the sides the corner lies on, those nearest it, into every face along them:
        // where sides leave one place at a hair's angle, as the sides of a fan of needles
        // do, a corner on one lies within a float's step of the others for a while too.
        // Those it lies on too go in at a later look, once the nearest ones no longer
        // stand open.
        double least = HUGE_VAL;
        for (const On& o : on)
            least = std::min(least, o.across);
        for (const On& o : on) {
            if (o.across == least)
                (o.byEnd ? found.byEnd : found.apart)
                    .try_emplace({look.SideAt(o.side).face, v}, Nearest{o.side, o.t, o.distance});
        }
        on.clear();
    };
    Index current = -1;
    for (const auto& [v, s, foot] : besides) {
        if (v != current && current >= 0) settle(current);
        current = v;
        // Once joins have moved positions, open sides only: copies of a face the joins
        // lay on one another run their sides together.
        if (!asFiled && l.open[static_cast<std::size_t>(s)] == 0) continue;
        const Side& side = look.SideAt(s);
        const double r = l.reach[static_cast<std::size_t>(v)];
        const znVector& p = look.At(v);
        const znVector& a = look.At(side.a);
        const znVector& b = look.At(side.b);
        // Off the side's line by no more than a float's step at the coordinates there
        // along each axis, measured the way it lies off, as faces without area are
        // judged (a corner and the side's ends each rounded to the nearest float lie
        // so), within the corner's reach, and each part of the side longer than a side
        // of rounding. One whose foot lies within its reach of the side's ends may be a
        // copy of the end a little off, which the joins take, lying on the side's line
        // only as it happens to lie off the end along it: a body whose points a file
        // moves by 1e-5 has corners 6e-6 from an end within a float's step of a side
        // from there, and set in before the joins, each stayed a vertex of its own
        // beside the end with a thin face between. Such corners go in only where the
        // joins find nothing: parts whose seams a file writes 1e-5 apart, each corner
        // on the side beside it, close so.
        const znVector steps = StepsAt(p, a, b, tolerance, r);
        const znVector& off = foot.off;
        const auto longer = [&](const znVector& x, const znVector& y) {
            const double least = std::max(floor, RoundingOf(x, y, tolerance));
            return !Within(x, y, least);
        };
        if (!(off.Length2() <= std::fabs(off[0]) * steps[0] + std::fabs(off[1]) * steps[1] +
                                   std::fabs(off[2]) * steps[2]) ||
            !Within(p, foot.at, r) || !longer(foot.at, a) || !longer(foot.at, b) ||
            look.SameHeap(v, side.face))
            continue;
        const znVector& low = side.a < side.b ? a : b;
        const znVector e = (side.a < side.b ? b : a) - low;
        const znVector q = p - low;
        on.push_back({s, foot.t, off.Length2(), (q - e * ((q * e) / (e * e))).Length2(),
                      Within(foot.at, a, r) || Within(foot.at, b, r)});
    }
    if (current >= 0) settle(current);
    return found;
}

// A fold of one piece: a corner joined by an open side to an end of a side it lies near,
// where the face of that open side and the side's own face lie on one side of the side,
// the centres of their corners within 60 degrees of each other round it, and belong to one
// piece (faces joined through the sides they share). Set in, the corner would lay the two
// faces onto each other round the end, as where an export divided a face about its centre
// and two of its triangles meet the face's outline at a hair's angle: the piece's own
// shape, which the tolerance leaves as the file gives it, as the joins leave a piece's
// slit. A crack closes, its faces on either side of it or at an angle, and so does a fold
// across pieces.
class Folds {
  public:
    Folds(const Layout& l, const Gathered& g, ThinFaces& thin) : l_(l), g_(g), thin_(thin), pieces_(l.pieces) {
        for (std::size_t s = 0; s < l.sides.size(); ++s) {
            if (l.open[s] != 0)
                open_.push_back({Ends(l.sides[s].a, l.sides[s].b), static_cast<Index>(s)});
        }
        std::sort(open_.begin(), open_.end());
    }

    // Whether corner v, set into side s, would fold a piece at either end of s.
    bool At(Index v, Index s) { return AtEnd(v, s, true) || AtEnd(v, s, false); }

  private:
    static std::pair<Index, Index> Ends(Index a, Index b) { return {std::min(a, b), std::max(a, b)}; }

    bool AtEnd(Index v, Index s, bool atFirst) {
        const Side& side = l_.sides[static_cast<std::size_t>(s)];
        const Index end = atFirst ? side.a : side.b;
        const auto it = std::lower_bound(open_.begin(), open_.end(), std::pair(Ends(v, end), Index{-1}));
        if (it == open_.end() || it->first != Ends(v, end)) return false;
        const Index other = it->second;
        const Side& open = l_.sides[static_cast<std::size_t>(other)];
        if (pieces_.Find(open.face) != pieces_.Find(side.face)) return false;
        // Across the side's line, from the end: the centre of each face's corners.
        const auto at = [&](Index p) -> const znVector& { return g_.positions[static_cast<std::size_t>(p)]; };
        const znVector d = at(side.b) - at(side.a);
        const auto across = [&](const znVector& p) {
            const znVector q = p - at(end);
            return q - d * ((q * d) / (d * d));
        };
        const znVector mine = across(thin_.Centre(s));
        const znVector theirs = across(thin_.Centre(other));
        return mine * theirs > 0.5 * std::sqrt(mine.Length2() * theirs.Length2());
    }

    const Layout& l_;
    const Gathered& g_;
    ThinFaces& thin_;
    UnionFind pieces_;
    std::vector<std::pair<std::pair<Index, Index>, Index>> open_;  // the open sides by their ends
};

// The corners the tolerance brings near other faces' open sides, once the file's own and
// the joins have found nothing: per face and corner, the nearest side to set the corner
// into and where along it. Near is within the corner's reach less the rounding there (a
// float's step along the coarsest axis, at most a share of the reach), so that a gap as
// wide as the tolerance, as files written at the tolerance's decimals give, is taken alike
// however the rounding of its numbers falls, before and after a save has turned or moved
// them; and farther from the side's ends than the reach, which the joins of near
// positions answer for. The sides looked at are those an odd number of faces run, not only
// those of one face: of three faces round a side the weld pairs two and leaves the third
// alone on it, the border of its shell, which a save writes as a group of its own and a
// read of that group finds open to the corner beside it. Passed over here, the corner went
// in only at the second read, and the model changed between the first save and the next.
// Once joins have moved positions (asFiled false), open sides only: copies the joins lay on
// one another run their sides together, and the corners of one gathering of a walk of
// copies would go into the sides of the next.
Found LookNearSides(const Layout& l, const Gathered& g, CornersBySides& look,
                    const std::vector<Beside>& besides, double tolerance, double share, bool asFiled) {
    Found found;
    if (besides.empty()) return found;
    ThinFaces thin(l, g);
    Folds folds(l, g, thin);
    for (const auto& [v, s, foot] : besides) {
        if (!asFiled && l.open[static_cast<std::size_t>(s)] == 0) continue;
        const Side& side = look.SideAt(s);
        const double r = l.reach[static_cast<std::size_t>(v)];
        const znVector& a = look.At(side.a);
        const znVector& b = look.At(side.b);
        const znVector steps = StepsAt(look.At(v), a, b, tolerance, r);
        const double inner = r - std::min(std::max({steps[0], steps[1], steps[2]}), share * r);
        const double distance = foot.off.Length2();
        if (!(distance <= inner * inner) || Within(foot.at, a, r) || Within(foot.at, b, r) ||
            look.SameHeap(v, side.face) || folds.At(v, s))
            continue;
        // A corner too far from the side for how far the side's own face reaches from it is
        // no junction of the side: set in, it would fold a thin face onto itself, its far
        // corners hardly farther from the side than the corner is.
        if (thin.Thin(s, distance, share)) continue;
        const auto [it, made] = found.try_emplace({side.face, v}, Nearest{s, foot.t, distance});
        if (!made && distance < it->second.distance) it->second = Nearest{s, foot.t, distance};
    }
    return found;
}

// Of the corners the tolerance brings near open sides, those that close what is open: the
// tolerance never opens what the file closes. A corner set into a side pinches the side's
// opening there, and adds an opening to the model unless it joins two openings into one,
// or closes the part of the side beside it (between it and the next corner set in along
// the side, or the side's end): where an open side of its own runs that part, the crack
// zips from a place its two borders meet, and on from there through the parts that two
// sides' corners set in make alike (two borders whose corners lie each near the other's
// sides). A corner that does neither only parts an opening in two: the two borders of a
// narrow notch, a few sides each from the notch's tip, lie within the tolerance of each
// other, and a corner of one set into a side of the other parted the tip from the rest; a
// stretch zipped in the middle of a crack, its ends open on both sides, leaves two cracks.
// So a corner goes in only where it joins two openings or zips on from a meeting. Taking a
// corner off leaves those kept as they were: a part it made alike with a kept corner would
// have kept it.
// The openings are those of the sides an odd number of faces run, as the look finds them.
void KeepWhatCloses(const Layout& l, std::size_t positions, Found& near) {
    if (near.empty()) return;
    std::vector<std::pair<Index, Index>> openSides;  // by their ends, lower first
    UnionFind openings(positions);
    for (std::size_t s = 0; s < l.sides.size(); ++s) {
        if (l.unpaired[s] == 0) continue;
        const Side& side = l.sides[s];
        openSides.emplace_back(std::min(side.a, side.b), std::max(side.a, side.b));
        openings.Join(side.a, side.b);
    }
    std::sort(openSides.begin(), openSides.end());
    const auto runs = [&](Index v, Index w) {
        return std::binary_search(openSides.begin(), openSides.end(), std::pair(std::min(v, w), std::max(v, w)));
    };
    // Per side, the corners found along it in their order.
    std::map<Index, std::vector<std::pair<double, Index>>> into;
    for (const auto& [key, found] : near)
        into[found.side].emplace_back(found.t, key.second);
    for (auto& [s, corners] : into)
        std::sort(corners.begin(), corners.end());
    std::vector<char> joins(positions, 0);  // per corner: it joins two openings
    for (const auto& [s, corners] : into) {
        const Index end = l.sides[static_cast<std::size_t>(s)].a;
        for (const auto& [t, v] : corners) {
            if (openings.Find(v) == openings.Find(end)) continue;
            openings.Join(v, end);
            joins[static_cast<std::size_t>(v)] = 1;
        }
    }
    // The parts the corners cut the sides into; through those two sides' cuts make alike,
    // the corners that zip on from one another.
    const auto forEachPart = [&](Index s, const std::vector<std::pair<double, Index>>& corners, auto&& fn) {
        const Side& side = l.sides[static_cast<std::size_t>(s)];
        for (std::size_t i = 0; i <= corners.size(); ++i) {
            const Index from = i == 0 ? side.a : corners[i - 1].second;
            const Index to = i == corners.size() ? side.b : corners[i].second;
            fn(std::pair(std::min(from, to), std::max(from, to)), i == 0 || i == corners.size());
        }
    };
    std::map<std::pair<Index, Index>, int> parts;
    for (const auto& [s, corners] : into)
        forEachPart(s, corners, [&](const std::pair<Index, Index>& part, bool) { ++parts[part]; });
    UnionFind zipped(positions);
    std::vector<Index> meets;
    for (const auto& [s, corners] : into) {
        forEachPart(s, corners, [&](const std::pair<Index, Index>& part, bool atEnd) {
            if (parts[part] > 1) zipped.Join(part.first, part.second);
            // An open side from the corner to the side's end: the two borders meet there.
            if (atEnd && runs(part.first, part.second)) {
                meets.push_back(part.first);
                meets.push_back(part.second);
            }
        });
        for (const auto& [t, v] : corners) {
            if (joins[static_cast<std::size_t>(v)] != 0) meets.push_back(v);
        }
    }
    std::vector<char> kept(positions, 0);
    for (const Index v : meets)
        kept[static_cast<std::size_t>(zipped.Find(v))] = 1;
    std::erase_if(near, [&](const auto& entry) {
        return kept[static_cast<std::size_t>(zipped.Find(entry.first.second))] == 0;
    });
}

// The corners found set into the sides found, each a point of its side's set, with a
// texture coordinate between those of the side's ends where the set has them; how many.
int SetIntoSides(const std::vector<znPolygon*>& sets, const Gathered& g, const Layout& l, const Found& nearest) {
    if (nearest.empty()) return 0;
    const auto at = [&](Index v) -> const znVector& { return g.positions[static_cast<std::size_t>(v)]; };
    // Per side, the ends to set into it with where along it.
    std::map<Index, std::vector<std::pair<double, Index>>> splits;
    for (const auto& [key, n] : nearest)
        splits[n.side].emplace_back(n.t, key.second);
    std::vector<std::map<Index, std::vector<std::pair<double, Index>>>> bySet(sets.size());
    for (auto& [s, into] : splits) {
        std::sort(into.begin(), into.end());
        const Side& side = l.sides[static_cast<std::size_t>(s)];
        bySet[static_cast<std::size_t>(side.set)][side.at] = into;
    }
    int made = 0;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        if (bySet[k].empty()) continue;
        znPolygon& set = *sets[k];
        const znArray<std::int32_t> runs = set.PointRuns();
        const bool textured = set.TexCoords().Size() > 0;
        if (textured && set.TexRuns().Size() != runs.Size()) set.TexRuns() = runs.Detach();
        const znArray<std::int32_t> texRuns = set.TexRuns();
        // The runs, and the points and texture coordinates set in, gathered apart and set
        // once: appended one by one, a large array is copied whole at each step of its
        // growth.
        std::size_t into = 0;
        for (const auto& [at, ends] : bySet[k])
            into += ends.size();
        std::vector<std::int32_t> outRuns, outTex;
        outRuns.reserve(static_cast<std::size_t>(runs.Size()) + into);
        if (textured) outTex.reserve(outRuns.capacity());
        std::vector<znVector> points, uvs;
        points.reserve(into);
        if (textured) uvs.reserve(into);
        const std::int32_t pointBase = set.Points().Size();
        const znArray<znVector>& uv = set.TexCoords();
        const std::int32_t uvBase = uv.Size();
        const auto uvAt = [&](std::int32_t i) -> const znVector& {
            return i < uvBase ? uv[i] : uvs[static_cast<std::size_t>(i - uvBase)];
        };
        Index start = 0;
        for (Index i = 0; i < runs.Size(); ++i) {
            outRuns.push_back(runs[i]);
            if (textured) outTex.push_back(texRuns[i]);
            if (runs[i] < 0) {
                start = i + 1;
                continue;
            }
            const auto found = bySet[k].find(i);
            if (found == bySet[k].end()) continue;
            const Index next = i + 1 < runs.Size() && runs[i + 1] >= 0 ? i + 1 : start;
            for (const auto& [t, v] : found->second) {
                outRuns.push_back(pointBase + static_cast<std::int32_t>(points.size()));
                points.push_back(at(v));
                if (textured) {
                    const auto uvSize = uvBase + static_cast<std::int32_t>(uvs.size());
                    const std::int32_t ta = texRuns[i], tb = texRuns[next];
                    const bool both = ta >= 0 && tb >= 0 && ta < uvSize && tb < uvSize;
                    const znVector value = both ? uvAt(ta) + (uvAt(tb) - uvAt(ta)) * t : znVector();
                    outTex.push_back(uvSize);
                    uvs.push_back(value);
                }
                ++made;
            }
        }
        const auto append = [](znArray<znVector>& to, const std::vector<znVector>& values) {
            const std::int32_t base = to.Size();
            to.SetSize(base + static_cast<std::int32_t>(values.size()));
            for (std::size_t i = 0; i < values.size(); ++i)
                to[base + static_cast<std::int32_t>(i)] = values[i];
        };
        append(set.Points(), points);
        if (textured) append(set.TexCoords(), uvs);
        set.PointRuns() = ArrayOf(outRuns);
        if (textured) set.TexRuns() = ArrayOf(outTex);
    }
    return made;
}

}  // namespace

double RoundingOf(const znVector& a, const znVector& b, double tolerance) {
    double magnitude = 0.0;
    for (int k = 0; k < 3; ++k)
        magnitude = std::max({magnitude, std::fabs(a[k]), std::fabs(b[k])});
    return RoundingAt(magnitude, tolerance);
}

double RoundingAt(double magnitude, double tolerance) {
    const double steps = kNoiseSteps * FloatStep(magnitude);
    return tolerance > 0.0 ? std::min(steps, tolerance) : steps;
}

double FloatStep(double magnitude) {
    if (!(magnitude > 0.0)) return 0.0;
    // The 24 bits of a float's significand below the magnitude's power of two: the power
    // set straight into a double's exponent, as a read asks for it at every corner of
    // every face (frexp and ldexp took a third of the look for faces without area);
    // they serve where that power is no normal double.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto exponent = static_cast<int>((bits >> 52) & 0x7ff);
    if (exponent > 23 && exponent < 0x7ff)
        return std::bit_cast<double>(static_cast<std::uint64_t>(exponent - 23) << 52);
    int power = 0;
    std::frexp(magnitude, &power);
    return std::ldexp(1.0, power - 24);
}

// One look at the sets: the corners the file puts on other faces' sides set into them, or
// where it puts none, the near positions joined, or where none join, the corners near
// other faces' open sides set into them (junctions asked for).
JoinsAndSplits JoinAndSplit(const std::vector<znPolygon*>& sets, double tolerance, double share, bool junctions,
                            bool asFiled) {
    if (sets.empty() || !(tolerance > 0.0)) return {};
    const double floor = znEps::Current().DistTol();
    const Gathered g = Gather(sets);
    UnionFind roots(g.positions.size());
    Layout l = Lay(sets, g, roots, tolerance, share, floor);
    // What the file joins exactly is joined before anything the tolerance brings near: the
    // sides it closes are then no longer open to the corners beside them.
    if (!junctions) {
        const auto [joined, changed] = JoinNear(sets, g, l, roots, tolerance);
        return changed ? JoinsAndSplits{joined, 0, true} : JoinsAndSplits{};
    }
    CornersBySides look(l, g, tolerance, floor, l.unpaired);
    // Once a crowd has marked the sides' tree, the first walk passes over the sides that end
    // within a corner's reach of it as well: the look at the file's own corners sets no
    // corner into them before the joins, and the corners of a crowd, each so near the ends
    // of the others' sides, wait for the joins, which take them. Where the walk passed over
    // such sides, the looks that need them walk again: where that look sets corners in
    // (one of them may lie nearer), or where the joins find nothing.
    std::vector<Beside> besides = CornersBesideSides(look, roots, true);
    OnSides on = LookOnSides(l, look, besides, tolerance, floor, asFiled);
    const auto whole = [&] {
        if (!look.PassedByEnds()) return;
        besides = CornersBesideSides(look, roots, false);
        on = LookOnSides(l, look, besides, tolerance, floor, asFiled);
    };
    if (!on.apart.empty()) whole();
    if (!on.apart.empty()) return {0, SetIntoSides(sets, g, l, on.apart), false};
    const auto [joined, changed] = JoinNear(sets, g, l, roots, tolerance);
    if (changed) return {joined, 0, true};
    whole();
    // Nothing joined: the layout and the roots are as the looks above had them.
    if (!on.byEnd.empty()) return {0, SetIntoSides(sets, g, l, on.byEnd), false};
    Found near = LookNearSides(l, g, look, besides, tolerance, share, asFiled);
    KeepWhatCloses(l, g.positions.size(), near);
    return {0, SetIntoSides(sets, g, l, near), false};
}

bool MayJoinOrSplit(const std::vector<znPolygon*>& sets, double tolerance, double share,
                    bool junctions) {
    if (sets.empty() || !(tolerance > 0.0)) return false;
    return AnythingNear(sets, tolerance, share, znEps::Current().DistTol(), junctions);
}

}  // namespace znExchange
