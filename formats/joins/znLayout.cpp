// The gathering of a level's positions and the layout of its sides, from which each look
// at the level starts: each position once, the sides the faces run with the sides of
// rounding joined, each position's reach, which sides are open or unpaired, and the pieces.

#include <algorithm>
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

namespace znExchange::joins {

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

bool Before(const znVector& a, const znVector& b) {
    for (int k = 0; k < 3; ++k) {
        if (a[k] != b[k]) return a[k] < b[k];
    }
    const Triple ka = KeyOf(a), kb = KeyOf(b);
    return std::tie(ka.a, ka.b, ka.c) < std::tie(kb.a, kb.b, kb.c);
}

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

}  // namespace znExchange::joins
