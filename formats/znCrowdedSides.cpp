// Sides of a level's face sets that more than two faces run along open: which of them
// face which, decided before the sets are built, rather than by the merge's sewing.
//
// A file of a Shape per face, as Save As writes it, gives only positions: where a shell
// held two edges between the same two vertices (two sheets lying back to back, whose
// borders the first read joined; or a side that three faces of one set share), every face
// along that side comes as a set of its own, and the sewing pairs their open edges as it
// meets them. It takes a face and the one lying back to back on it as readily as the next
// face of the sheet, and the shell comes back in pieces of two faces. Here the faces round
// such a side are paired as the solid between them says: a face with the first one met
// turning from its back round the side, running the other way. A face lying on it, back to
// back, is met last, after a whole turn: the sheet it lies on goes on across the side. Sets
// paired are built as one set, with the paired sides' ends one point; what is left open the
// merge sews as before.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "znPolygon.h"
#include "znPositionTable.h"
#include "znShellExchange.h"

namespace znExchange {

namespace {

using Index = std::int32_t;

// A side of one face that no other face of its set runs along, by its positions (from, to,
// as the face runs), with its set, its ends' points in the set, and its face's normal.
struct OpenSide {
    Index from, to;
    Index set;
    Index pointFrom, pointTo;
    znVector normal;
    Index Low() const { return std::min(from, to); }
    Index High() const { return std::max(from, to); }
    bool SamePlace(const OpenSide& o) const { return Low() == o.Low() && High() == o.High(); }
};

// The open sides of each set, every position numbered once among all the sets.
std::vector<OpenSide> OpenSides(const std::vector<znPolygon*>& sets) {
    std::size_t total = 0;
    for (const znPolygon* set : sets)
        total += static_cast<std::size_t>(set->Points().Size());
    IndexTable<Triple> ids(total);
    Index count = 0;
    std::vector<OpenSide> open;
    std::vector<Index> of;
    std::vector<std::pair<Index, Index>> pairs;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const znArray<znVector>& points = sets[s]->Points();
        of.resize(static_cast<std::size_t>(points.Size()));
        for (Index i = 0; i < points.Size(); ++i) {
            bool made = false;
            of[static_cast<std::size_t>(i)] = ids.Find(KeyOf(points[i]), count, made);
            if (made) ++count;
        }
        // The set's sides by their points, each way round as one, to tell the open ones.
        const znArray<std::int32_t>& runs = sets[s]->PointRuns();
        pairs.clear();
        ForEachSide(runs, true, [&](std::int32_t a, std::int32_t b, std::int32_t) {
            if (a != b) pairs.emplace_back(std::min(a, b), std::max(a, b));
        });
        std::sort(pairs.begin(), pairs.end());
        const auto once = [&](std::int32_t a, std::int32_t b) {
            const std::pair<Index, Index> key(std::min(a, b), std::max(a, b));
            const auto at = std::lower_bound(pairs.begin(), pairs.end(), key);
            return at != pairs.end() && *at == key && (at + 1 == pairs.end() || !(at[1] == key));
        };
        std::int32_t first = 0;
        for (std::int32_t i = 0; i <= runs.Size(); ++i) {
            if (i < runs.Size() && runs[i] >= 0) continue;
            const std::int32_t n = i - first;
            const auto at = [&](std::int32_t k) { return runs[first + k % n]; };
            bool inside = n >= 3;
            for (std::int32_t k = 0; k < n; ++k)
                inside = inside && at(k) < points.Size();
            // The face's normal by its corners' cross products about its first one.
            znVector normal(0.0, 0.0, 0.0);
            for (std::int32_t k = 1; inside && k + 1 < n; ++k) {
                const znVector u = points[at(k)] - points[at(0)];
                const znVector v = points[at(k + 1)] - points[at(0)];
                normal = normal + znVector(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                           u[0] * v[1] - u[1] * v[0]);
            }
            for (std::int32_t k = 0; inside && k < n; ++k) {
                const std::int32_t a = at(k);
                const std::int32_t b = at(k + 1);
                if (a == b || !once(a, b)) continue;
                const Index pa = of[static_cast<std::size_t>(a)];
                const Index pb = of[static_cast<std::size_t>(b)];
                if (pa != pb) open.push_back({pa, pb, static_cast<Index>(s), a, b, normal});
            }
            first = i + 1;
        }
    }
    return open;
}

}  // namespace

int JoinSetsAlongCrowdedSides(const std::vector<znPolygon*>& sets, const std::vector<int>& kinds) {
    if (sets.size() < 3 || kinds.size() != sets.size()) return 0;
    std::vector<OpenSide> open = OpenSides(sets);
    // By place, each place's sides in the order the sets give them.
    std::stable_sort(open.begin(), open.end(), [](const OpenSide& a, const OpenSide& b) {
        return a.Low() < b.Low() || (a.Low() == b.Low() && a.High() < b.High());
    });
    bool crowded = false;
    for (std::size_t i = 0; i < open.size();) {
        std::size_t j = i + 1;
        while (j < open.size() && open[j].SamePlace(open[i]))
            ++j;
        crowded = crowded || j - i > 2;
        i = j;
    }
    if (!crowded) return 0;

    // Sets of texture coordinates are not joined: a point of two sets would need one
    // texture coordinate for both.
    const auto pairable = [&](const OpenSide& side) {
        return sets[static_cast<std::size_t>(side.set)]->TexCoords().Size() == 0;
    };
    std::vector<Index> offset(sets.size() + 1, 0);
    for (std::size_t s = 0; s < sets.size(); ++s)
        offset[s + 1] = offset[s] + sets[s]->Points().Size();
    UnionFind points(static_cast<std::size_t>(offset.back()));
    UnionFind joined(sets.size());
    const auto point = [&](Index set, Index p) { return offset[static_cast<std::size_t>(set)] + p; };
    const auto position = [&](Index set, Index p) -> const znVector& {
        return sets[static_cast<std::size_t>(set)]->Points()[p];
    };
    bool any = false;
    std::vector<char> paired;
    std::vector<double> angle;
    for (std::size_t i = 0; i < open.size();) {
        std::size_t j = i + 1;
        while (j < open.size() && open[j].SamePlace(open[i]))
            ++j;
        // A place where sets of other settings, or of texture coordinates, meet is left to
        // the merge whole: which of them face which it cannot tell by a file's naming of
        // its materials.
        bool alike = j - i > 2;
        for (std::size_t a = i; a < j && alike; ++a) {
            alike = pairable(open[a]) && kinds[static_cast<std::size_t>(open[a].set)] ==
                                             kinds[static_cast<std::size_t>(open[i].set)];
        }
        if (!alike) {
            i = j;
            continue;
        }
        // The side's axis from its lower position to its higher, two directions across
        // it, and each face's angle round it: the way from the side into the face.
        const OpenSide& some = open[i];
        const bool lowFirst = some.from == some.Low();
        const znVector& low = position(some.set, lowFirst ? some.pointFrom : some.pointTo);
        const znVector& high = position(some.set, lowFirst ? some.pointTo : some.pointFrom);
        const znVector axis = high - low;
        const auto cross = [](const znVector& u, const znVector& v) {
            return znVector(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                            u[0] * v[1] - u[1] * v[0]);
        };
        // Across: perpendicular to the axis, from the axis's smallest component.
        int k = 0;
        for (int c = 1; c < 3; ++c) {
            if (std::fabs(axis[c]) < std::fabs(axis[k])) k = c;
        }
        znVector e(0.0, 0.0, 0.0);
        e[k] = 1.0;
        const znVector across = cross(axis, e);
        const znVector over = cross(axis, across);
        angle.assign(j - i, 0.0);
        for (std::size_t a = i; a < j; ++a) {
            const OpenSide& side = open[a];
            // Into the face: its normal turned a quarter about the side as the face runs it.
            const znVector into = side.from == side.Low() ? cross(side.normal, axis)
                                                          : cross(axis, side.normal);
            angle[a - i] = std::atan2(into * over, into * across);
        }
        // A face running the side from low to high has its back to the smaller angles,
        // one running from high to low to the greater. The faces still to pair, of each
        // way round, by angle: the first met turning from a face's back is the next of the
        // other way below it (from low to high) or above it (from high to low), round the
        // turn, one at its own angle last.
        std::set<std::pair<double, std::size_t>> rising, falling;
        for (std::size_t a = i; a < j; ++a)
            (open[a].from == open[a].Low() ? rising : falling).emplace(angle[a - i], a);
        paired.assign(j - i, 0);
        for (std::size_t a = i; a < j; ++a) {
            const OpenSide& side = open[a];
            if (paired[a - i] != 0) continue;
            const bool up = side.from == side.Low();
            std::set<std::pair<double, std::size_t>>& others = up ? falling : rising;
            if (others.empty()) continue;
            const double own = angle[a - i];
            auto at = up ? others.lower_bound({own, 0}) : others.upper_bound({own, j});
            std::size_t best = j;
            // A face of its own set is passed over: a few, since a set runs a place once
            // or twice at most in a file that is not made to be slow.
            for (std::size_t tries = 0; tries < std::min<std::size_t>(others.size(), 64); ++tries) {
                if (up) {
                    if (at == others.begin()) at = others.end();
                    --at;
                } else if (at == others.end()) {
                    at = others.begin();
                }
                if (open[at->second].set != side.set) {
                    best = at->second;
                    break;
                }
                if (!up) ++at;
            }
            if (best == j) continue;
            const OpenSide& other = open[best];
            others.erase(at);
            (up ? rising : falling).erase({own, a});
            paired[a - i] = paired[best - i] = 1;
            joined.Join(side.set, other.set);
            points.Join(point(side.set, side.pointFrom), point(other.set, other.pointTo));
            points.Join(point(side.set, side.pointTo), point(other.set, other.pointFrom));
            any = true;
        }
        i = j;
    }
    if (!any) return 0;

    // Each group of sets joined as one set, its points those the pairs made one; a group
    // that would give a face one point twice is left to the merge as it was.
    std::vector<std::vector<std::size_t>> groups(sets.size());
    for (std::size_t s = 0; s < sets.size(); ++s)
        groups[static_cast<std::size_t>(joined.Find(static_cast<Index>(s)))].push_back(s);
    int emptied = 0;
    std::vector<Index> number(static_cast<std::size_t>(offset.back()), -1);
    std::vector<Index> setOf(static_cast<std::size_t>(offset.back()), -1);
    for (const std::vector<std::size_t>& group : groups) {
        if (group.size() < 2) continue;
        znPolygon made;
        made.SetFlags(sets[group.front()]->Flags());
        bool twice = false;
        for (const std::size_t s : group) {
            const znArray<znVector>& from = sets[s]->Points();
            for (Index p = 0; p < from.Size() && !twice; ++p) {
                const auto root = static_cast<std::size_t>(points.Find(point(static_cast<Index>(s), p)));
                if (number[root] < 0) {
                    number[root] = made.Points().Size();
                    setOf[root] = static_cast<Index>(s);
                    made.Points().Append(from[p]);
                } else if (setOf[root] == static_cast<Index>(s)) {
                    twice = true;
                } else {
                    setOf[root] = static_cast<Index>(s);
                }
            }
            const znArray<std::int32_t>& runs = sets[s]->PointRuns();
            for (std::int32_t k = 0; k < runs.Size() && !twice; ++k) {
                const std::int32_t p = runs[k];
                made.PointRuns().Append(
                    p < 0 || p >= from.Size()
                        ? -1
                        : number[static_cast<std::size_t>(points.Find(point(static_cast<Index>(s), p)))]);
            }
        }
        if (twice) continue;
        *sets[group.front()] = std::move(made);
        for (std::size_t k = 1; k < group.size(); ++k) {
            *sets[group[k]] = znPolygon();
            ++emptied;
        }
    }
    return emptied;
}

}  // namespace znExchange
