// The tree of sides a corner walks for the sides within its reach (SideReachTree), and the
// walk that pairs each end of an open side with them (PairCornersWithSides): a crowd of
// near positions has the tree made again and marked by where the sides' ends lie and by
// the heaps of copies of their faces.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "znJoinsInternal.h"
#include "znLevelJoins.h"
#include "znPositionTable.h"
#include "znSidesByCell.h"

namespace znExchange::joins {

namespace {

// The foot of p on the line of the side from a to b, where it falls inside the side (Foot).
std::optional<Foot> FootOn(const znVector& p, const znVector& a, const znVector& b) {
    const znVector d = b - a;
    const double dd = d * d;
    if (!(dd > 0.0)) return std::nullopt;
    const double t = ((p - a) * d) / dd;
    if (!(t > 0.0 && t < 1.0)) return std::nullopt;
    const znVector at = a + d * t;
    return Foot{t, at, p - at};
}

// Per face, its heap: the faces joined to it through copies, two faces of as many corners
// whose corners, in turn from one of them, each lie within both reaches of the other's. Faces are filed by the cell of their centre in cells twice the
// tolerance wide, so that a copy's centre lies in one of the two cells along each axis.
// None where telling them apart would look at more than most faces of those cells, or
// where the budget is spent.
std::vector<Index> Heaps(const Layout& l, const Gathered& g, double tolerance, LookBudget& budget,
                         std::size_t most = std::numeric_limits<std::size_t>::max()) {
    if (!budget.Spend(l.sides.size() + static_cast<std::size_t>(l.faces))) return {};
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
        return CopyTurn(corners[static_cast<std::size_t>(f)], corners[static_cast<std::size_t>(h)], g, l.reach,
                        budget) >= 0;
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
                    if (!budget.Spend()) return {};
                    const std::uint64_t k = HashOf(Grid::Key(x, y, z));
                    const auto run =
                        std::lower_bound(filed.begin(), filed.end(), std::pair<std::uint64_t, Index>(k, -1));
                    if (run == filed.end() || run->first != k) continue;
                    Index& whole = runHeap[static_cast<std::size_t>(run - filed.begin())];
                    if (whole >= 0 && heaps.Find(whole) == heaps.Find(f)) continue;
                    bool all = true;
                    for (auto it = run; it != filed.end() && it->first == k; ++it) {
                        if (++looked > most || !budget.Spend()) return {};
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

}  // namespace

SideReachTree::SideReachTree(const Layout& l, const Gathered& g, double tolerance, double floor,
                             const std::vector<char>& which, LookBudget& budget)
    : l_(l), g_(g), tolerance_(tolerance), floor_(floor), budget_(budget), isEnd_(g.positions.size(), 0) {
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
void SideReachTree::ForEach(UnionFind& roots, bool apart, Fn&& fn, After&& after) {
    passedByEnds_ = false;
    if (!filed_) return;
    // A crowd is taken as met once more than kFew ends since the last marks have each met
    // more than kMany sides with an end beside them. Outside a crowd such sides are few (a
    // reach is at most a share of the sides at it, so most ends have none, and a seam a hair
    // wide has a side or two at each end), while in a crowd each end has one beside it for
    // about every face: more than eight at one end is no seam. Until the marks every end
    // pays for every side it meets, so the walk before them costs at most kFew ends' walk of
    // the whole crowd, and elsewhere at most kMany sides an end: fixed and small, both keep
    // a crowd's cost in proportion to its faces. Lower, the few places of a level where
    // sides end near one another by chance (a seam a hair wide, a knot of slivers) would
    // make the tree again over every side of the level, and look for the heaps, for
    // nothing: a level that is no crowd pays that as a book of 100,000 pages did while every
    // side met was counted, an eighth more; higher, each end of a crowd too small to trigger
    // would walk up to kMany sides it turns down, and the first ends of a large one would
    // walk all of it for kFew ends before the marks, and again before the second marks where
    // the first took no heaps (two heaps on one place, costly to tell apart, are marked by
    // ends first).
    constexpr std::size_t kMany = 8, kFew = 8;
    std::size_t crowded = 0;  // ends that met many sides beside them since the last marks
    std::vector<Index> own;   // the heaps of the end's faces, once the tree has them
    const auto ownHeap = [&](Index heap) { return std::find(own.begin(), own.end(), heap) != own.end(); };
    for (Index v = 0; v < static_cast<Index>(isEnd_.size()); ++v) {
        if (isEnd_[static_cast<std::size_t>(v)] == 0 || roots.Find(v) != v) continue;
        if (!budget_.Spend()) return;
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

bool SideReachTree::SameHeap(Index v, Index face) {
    // Found when a corner first lies near a side: most levels have none.
    if (heapOf_.empty()) heapOf_ = Heaps(l_, g_, tolerance_, budget_);
    // A spent budget leaves no heaps: the look ends anyway.
    if (heapOf_.empty()) return false;
    const Index heap = heapOf_[static_cast<std::size_t>(face)];
    for (auto it = std::lower_bound(facesAt_.begin(), facesAt_.end(), std::pair<Index, Index>(v, -1));
         it != facesAt_.end() && it->first == v; ++it) {
        if (heapOf_[static_cast<std::size_t>(it->second)] == heap) return true;
    }
    return false;
}

void SideReachTree::Mark() {
    constexpr std::size_t kCheap = 256;  // faces of their cells looked at per face
    if (heapOf_.empty())
        heapOf_ = Heaps(l_, g_, tolerance_, budget_,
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

std::vector<CornerSidePair> PairCornersWithSides(SideReachTree& tree, UnionFind& roots, bool apart) {
    std::vector<CornerSidePair> pairs;
    tree.ForEach(
        roots, apart,
        [&](Index v, Index s, const Foot& foot) { pairs.push_back({v, s, foot}); },
        [](Index) {});
    return pairs;
}

}  // namespace znExchange::joins
