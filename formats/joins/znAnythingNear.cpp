// The quick look at whether a level may hold anything to join or split, from the ends of
// each set's own open sides: a large mesh with nothing near its border pays for no more.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "znJoinsInternal.h"
#include "znLevelJoins.h"
#include "znPolygon.h"
#include "znPositionTable.h"
#include "znShellExchange.h"
#include "znSidesByCell.h"

namespace znExchange::joins {

namespace {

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

}  // namespace

bool AnythingNear(const std::vector<znPolygon*>& sets, double tolerance, double share,
                  double floor, bool junctions, LookBudget& budget) {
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
        budget.Spend(static_cast<std::uint64_t>(points.Size()) + static_cast<std::uint64_t>(sets[s]->PointRuns().Size()));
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
            grids.ForEachNear(i, budget, [&](Index) { any = true; });
        if (any || budget.Spent()) return true;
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
    SidesByCell cells(budget);
    if (!cells.File(openSides.size(), endsOf, widest,
                    std::max({widest, mean / static_cast<double>(openSides.size()), 1e-300})))
        return true;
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
            near || budget.Spent())
            return true;
    }
    return false;
}

}  // namespace znExchange::joins
