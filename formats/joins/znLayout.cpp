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

// Copies of one face among the sides at one place: faces running the side the same way whose
// corners, as their sides give them, are the same positions in the same turn. Each face's
// corners are read from its sides, which come one after another from its first; only faces
// met running a side the same way as another are read, once each, so that a closed mesh,
// whose two faces on a side run it opposite ways, reads none.
class FaceCopies {
  public:
    FaceCopies(const std::vector<Side>& sides, Index faces) : sides_(sides), faces_(faces) {}

    // How many of the sides (indices into the sides, all at one place) run it after a copy
    // of their face running it the same way; sides is reordered.
    std::size_t Among(std::vector<Index>& sides) {
        if (sides.size() == 2 && Of(sides[0]).a != Of(sides[1]).a) return 0;
        std::sort(sides.begin(), sides.end(), [&](Index x, Index y) { return Of(x).a < Of(y).a; });
        std::size_t found = 0;
        for (std::size_t i = 0; i < sides.size();) {
            std::size_t j = i + 1;
            while (j < sides.size() && Of(sides[j]).a == Of(sides[i]).a)
                ++j;
            if (j - i > 1) found += InRun(sides.begin() + static_cast<std::ptrdiff_t>(i),
                                          sides.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
        return found;
    }

  private:
    const Side& Of(Index s) const { return sides_[static_cast<std::size_t>(s)]; }

    // Of sides running one way, those whose face is a copy of the face of one before it.
    std::size_t InRun(std::vector<Index>::iterator from, std::vector<Index>::iterator to) {
        std::sort(from, to, [&](Index x, Index y) {
            const std::uint64_t hx = Hash(Of(x).face), hy = Hash(Of(y).face);
            return hx != hy ? hx < hy : Of(x).face < Of(y).face;
        });
        std::size_t found = 0;
        for (auto i = from; i != to;) {
            auto j = i + 1;
            while (j != to && Hash(Of(*j).face) == Hash(Of(*i).face)) {
                if (Of(*j).face != Of(*i).face && Corners(Of(*j).face) == Corners(Of(*i).face))
                    ++found;
                ++j;
            }
            i = j;
        }
        return found;
    }

    // The face's corners from the least position on (of several, the turn that lists least).
    std::vector<Index> Corners(Index f) {
        if (firstSide_.empty()) {
            firstSide_.assign(static_cast<std::size_t>(faces_) + 1, 0);
            for (const Side& side : sides_)
                ++firstSide_[static_cast<std::size_t>(side.face) + 1];
            for (std::size_t k = 0; k < static_cast<std::size_t>(faces_); ++k)
                firstSide_[k + 1] += firstSide_[k];
        }
        const auto from = sides_.begin() + firstSide_[static_cast<std::size_t>(f)];
        const auto to = sides_.begin() + firstSide_[static_cast<std::size_t>(f) + 1];
        std::vector<Index> corners;
        corners.reserve(static_cast<std::size_t>(to - from));
        for (auto side = from; side != to; ++side)
            corners.push_back(side->a);
        std::vector<Index> least = corners;
        const Index low = corners.empty() ? 0 : *std::min_element(corners.begin(), corners.end());
        for (std::size_t k = 0; k < corners.size(); ++k) {
            if (corners[k] != low) continue;
            std::vector<Index> turned(corners.begin() + static_cast<std::ptrdiff_t>(k), corners.end());
            turned.insert(turned.end(), corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(k));
            least = std::min(least, turned);
        }
        return least;
    }

    std::uint64_t Hash(Index f) {
        if (hash_.empty()) hash_.assign(static_cast<std::size_t>(faces_), 0);
        std::uint64_t& h = hash_[static_cast<std::size_t>(f)];
        if (h == 0) {
            h = 1469598103934665603ull;
            for (const Index c : Corners(f))
                h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
            h |= 1;  // never the mark of one not yet read
        }
        return h;
    }

    const std::vector<Side>& sides_;
    Index faces_;
    std::vector<Index> firstSide_;    // per face and one past the last
    std::vector<std::uint64_t> hash_;  // per face; 0 where not read yet
};

Layout Lay(const std::vector<znPolygon*>& sets, const Gathered& g, UnionFind& roots,
           double tolerance, double share, double floor, const std::vector<char>& joinedAt) {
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
    // The places that copies run, each by where its run of order starts, with how many faces
    // run it once the copies of one face running it the same way count once: most levels
    // have none.
    std::vector<std::pair<std::size_t, std::size_t>> withCopies;
    FaceCopies copies(l.sides, l.faces);
    std::vector<Index> sameWay;
    // Per face, whether it runs a side beside a face that is no copy of it. A heap of copies
    // of one face that shares no side with any other face stays a heap: the weld leaves each
    // copy a shell of its own and a save writes them all again, so its read meets the same
    // heap. Its sides are as many faces as run them, as the read of that save finds them;
    // counted once, a walk of such heaps (copies along a walk written a million out, where
    // the file's numbers lay a hundred copies on one place) took the corners of each heap
    // into the sides of the heaps beside it.
    std::vector<char> beside(static_cast<std::size_t>(l.faces), 0);
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && place(order[j]) == place(order[i])) {
            l.pieces.Join(l.sides[static_cast<std::size_t>(order[i])].face,
                          l.sides[static_cast<std::size_t>(order[j])].face);
            ++j;
        }
        std::size_t distinct = j - i;
        if (distinct > 1) {
            sameWay.assign(order.begin() + static_cast<std::ptrdiff_t>(i),
                           order.begin() + static_cast<std::ptrdiff_t>(j));
            distinct -= copies.Among(sameWay);
        }
        if (distinct > 1) {
            for (std::size_t k = i; k < j; ++k)
                beside[static_cast<std::size_t>(l.sides[static_cast<std::size_t>(order[k])].face)] = 1;
        }
        if (distinct < j - i) withCopies.emplace_back(i, distinct);
        i = j;
    }
    auto copied = withCopies.begin();
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && place(order[j]) == place(order[i]))
            ++j;
        std::size_t distinct = j - i;
        if (copied != withCopies.end() && copied->first == i) distinct = (copied++)->second;
        const Side& first = l.sides[static_cast<std::size_t>(order[i])];
        // Copies count once but where a join put an end of the side, there each copy counts,
        // as copies of a face that the joins lay on one another run their sides together.
        const bool once = joinedAt[static_cast<std::size_t>(first.a)] == 0 &&
                          joinedAt[static_cast<std::size_t>(first.b)] == 0 &&
                          (distinct > 1 || beside[static_cast<std::size_t>(first.face)] != 0);
        const std::size_t faces = once ? distinct : j - i;
        if (faces == 1) {
            for (std::size_t k = i; k < j; ++k)
                l.open[static_cast<std::size_t>(order[k])] = 1;
        }
        if (faces % 2 == 1) {
            for (std::size_t k = i; k < j; ++k)
                l.unpaired[static_cast<std::size_t>(order[k])] = 1;
        }
        i = j;
    }
    return l;
}

}  // namespace znExchange::joins
