// Positions of a level's face sets that a reader joins before it builds them: those the
// file gives apart only by the rounding of its numbers, and those near enough to each
// other for what lies around each.
//
// A reach fixed for a whole level is as small as the finest part of the level, so one
// sliver anywhere stops two borders a little apart from joining everywhere else, and one
// side of float noise stops every join. Here each position has a reach of its own, a
// share of the shortest real side at it. Two open sides (sides of one face only, by their
// positions) whose ends lie each within the reach of the other's join end to end, as the
// merge's sewing would join them; positions inside a surface are never joined to others,
// however near, as the merge never joins them either. Such joins act only between open
// sides of different sets and different pieces (faces joined through the sides they
// share): inside one set the file's own indices say which corners are one point, inside
// one piece its shared sides do, and a slit it leaves open stays open. Pieces that meet
// only at a corner are not one: the crack they leave, its sides sharing that end, joins
// as one open at both ends does. A side no longer than the rounding of its own
// coordinates (a few steps of a single-precision float at its place, as most files are
// written, and never more than the tolerance) is no side of the model: its ends join
// whatever the reach, and it bounds nothing. A model far from the origin has coarser
// steps, but its sides stay sides as long as they are longer than the tolerance.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "znEps.h"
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

    // Calls fn(j) for every other position j filed that lies within the reach of both
    // along every axis.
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
                            if (std::fabs(p[0] - q[0]) <= both && std::fabs(p[1] - q[1]) <= both &&
                                std::fabs(p[2] - q[2]) <= both)
                                fn(j);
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

// The runs of a set with its positions joined: a corner at the position of the one before
// it goes, and so does a face left with fewer than three corners, each with its texture
// corner where the set has texture runs.
void DropCollapsedCorners(znPolygon& set, const std::vector<Index>& root) {
    const znArray<std::int32_t> runs = set.PointRuns();
    const znArray<std::int32_t> texRuns = set.TexRuns();
    const bool tex = texRuns.Size() == runs.Size();
    znArray<std::int32_t>& outRuns = set.PointRuns();
    znArray<std::int32_t>& outTex = set.TexRuns();
    outRuns = znArray<std::int32_t>();
    if (tex) outTex = znArray<std::int32_t>();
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
                outRuns.Append(runs[c]);
                if (tex) outTex.Append(texRuns[c]);
            }
            outRuns.Append(-1);
            if (tex) outTex.Append(-1);
        }
        first = i + 1;
    }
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
        ForEachSide(runs, true, [&](std::int32_t a, std::int32_t b, std::int32_t) {
            if (a == b || a >= points.Size() || b >= points.Size()) return;
            const double length2 = (points[b] - points[a]).Length2();
            const double least = std::max(floor, RoundingOf(points[a], points[b], tolerance));
            if (length2 <= least * least && !(KeyOf(points[a]) == KeyOf(points[b]))) noise = true;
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

    // Calls fn(a, b, length) for each side, and open(a, b) for each side of one face.
    template <class Side, class Open>
    void Visit(const znArray<znVector>& points, Side&& side, Open&& open) const {
        for (std::size_t a = 0; a + 1 < start_.size(); ++a) {
            const Index last = start_[a + 1];
            for (Index i = start_[a]; i < last;) {
                const Index b = by_[static_cast<std::size_t>(i)];
                Index j = i + 1;
                while (j < last && by_[static_cast<std::size_t>(j)] == b)
                    ++j;
                const auto ia = static_cast<std::int32_t>(a);
                side(ia, b, std::sqrt((points[b] - points[ia]).Length2()));
                if (j - i == 1) open(ia, b);
                i = j;
            }
        }
    }

  private:
    std::vector<std::pair<Index, Index>> pairs_;
    std::vector<Index> start_;
    std::vector<Index> by_;
};

// Whether the sets may hold anything to join that the merge does not reach: a side of
// rounding, or two ends of open sides of different sets, told apart, that lie within each
// other's reach but not within the merge's. A side open among all the sets is open in its own set, and a
// point's reach among all the sets is no larger than in its own, so the ends of each set's
// own open sides, with their reach in it, stand for every point that could join: for a
// large mesh, its border alone. Most levels have nothing, and cost a pass over their
// sides and their borders.
bool AnyBeyondTheMerge(const std::vector<znPolygon*>& sets, double tolerance, double share,
                       double mergeReach, double floor) {
    std::vector<znVector> ends;
    std::vector<double> endReach;
    std::vector<double> reach;
    std::vector<char> onOpen;
    SetSides sides;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const znArray<znVector>& points = sets[s]->Points();
        if (!sides.Build(points, sets[s]->PointRuns(), floor, tolerance)) return true;
        reach.assign(static_cast<std::size_t>(points.Size()), tolerance);
        onOpen.assign(static_cast<std::size_t>(points.Size()), 0);
        sides.Visit(
            points,
            [&](std::int32_t a, std::int32_t b, double length) {
                double& ra = reach[static_cast<std::size_t>(a)];
                double& rb = reach[static_cast<std::size_t>(b)];
                ra = std::min(ra, share * length);
                rb = std::min(rb, share * length);
            },
            [&](std::int32_t a, std::int32_t b) {
                onOpen[static_cast<std::size_t>(a)] = onOpen[static_cast<std::size_t>(b)] = 1;
            });
        for (std::size_t i = 0; i < onOpen.size(); ++i) {
            if (onOpen[i] == 0) continue;
            ends.push_back(points[static_cast<std::int32_t>(i)]);
            endReach.push_back(reach[i]);
        }
    }
    if (ends.size() < 2) return false;
    {
        // Ends at one position differ only in reach: the one of the widest reach answers
        // for all of them (a stack of copies of one face has every copy's ends at the same
        // few positions), as two ends join only at two positions.
        IndexTable<Triple> groups(ends.size());
        std::vector<Index> best;
        for (Index i = 0; i < static_cast<Index>(ends.size()); ++i) {
            bool made = false;
            const auto g = static_cast<std::size_t>(groups.Find(
                KeyOf(ends[static_cast<std::size_t>(i)]), static_cast<Index>(best.size()), made));
            if (made) {
                best.push_back(i);
            } else if (endReach[static_cast<std::size_t>(i)] >
                       endReach[static_cast<std::size_t>(best[g])]) {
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
    // Two ends lie apart beyond the merge along some axis, and within both reaches along
    // it, only where both reaches pass the merge's: ends of no wider reach are left out of
    // the search (the corners of near copies of one face, in reach of every copy's, and no
    // farther from them than the merge reaches).
    std::vector<char> filed(ends.size(), 0);
    for (std::size_t i = 0; i < ends.size(); ++i)
        filed[i] = endReach[i] > mergeReach ? 1 : 0;
    const ReachGrids grids(ends, endReach, filed);
    bool any = false;
    for (Index i = 0; i < static_cast<Index>(ends.size()) && !any; ++i) {
        if (filed[static_cast<std::size_t>(i)] == 0) continue;
        grids.ForEachNear(i, [&](Index j) {
            const znVector& p = ends[static_cast<std::size_t>(i)];
            const znVector& q = ends[static_cast<std::size_t>(j)];
            if (KeyOf(p) == KeyOf(q)) return;
            any = any || !(std::fabs(p[0] - q[0]) <= mergeReach &&
                           std::fabs(p[1] - q[1]) <= mergeReach &&
                           std::fabs(p[2] - q[2]) <= mergeReach);
        });
    }
    return any;
}

}  // namespace

double RoundingOf(const znVector& a, const znVector& b, double tolerance) {
    double magnitude = 0.0;
    for (int k = 0; k < 3; ++k)
        magnitude = std::max({magnitude, std::fabs(a[k]), std::fabs(b[k])});
    // One step of a float of that magnitude: its 24 bits of significand below the
    // magnitude's power of two.
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    const double steps = magnitude > 0.0 ? kNoiseSteps * std::ldexp(1.0, exponent - 24) : 0.0;
    return tolerance > 0.0 ? std::min(steps, tolerance) : steps;
}

int JoinNearPositions(const std::vector<znPolygon*>& sets, double tolerance, double share,
                      double mergeReach) {
    if (sets.empty() || !(tolerance > 0.0)) return 0;
    const double floor = znEps::Current().DistTol();
    if (!AnyBeyondTheMerge(sets, tolerance, share, mergeReach, floor)) return 0;
    Gathered g = Gather(sets);
    const std::size_t n = g.positions.size();
    std::vector<double> reach(n, tolerance);
    std::vector<char> named(n, 0);
    UnionFind roots(n);
    bool any = false;
    // The sides of every set by their positions, with the set and the face (numbered
    // across the sets), and the reach of each position; the ends of a side of rounding are
    // one.
    struct Side {
        Index a, b, set, face;
        bool operator<(const Side& o) const { return a < o.a || (a == o.a && b < o.b); }
        bool SamePlace(const Side& o) const { return a == o.a && b == o.b; }
    };
    std::vector<Side> sides;
    Index faces = 0;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const std::vector<Index>& of = g.of[s];
        const Index count = static_cast<Index>(of.size());
        const Index firstFace = faces;
        const auto side = [&](std::int32_t a, std::int32_t b, std::int32_t run) {
            if (a >= count || b >= count) return;
            const Index pa = of[static_cast<std::size_t>(a)];
            const Index pb = of[static_cast<std::size_t>(b)];
            named[static_cast<std::size_t>(pa)] = named[static_cast<std::size_t>(pb)] = 1;
            if (pa == pb) return;
            sides.push_back({pa, pb, static_cast<Index>(s), firstFace + run});
            const znVector& p = g.positions[static_cast<std::size_t>(pa)];
            const znVector& q = g.positions[static_cast<std::size_t>(pb)];
            const double length = std::sqrt((q - p).Length2());
            if (length <= std::max(floor, RoundingOf(p, q, tolerance))) {
                roots.Join(pa, pb);
                any = true;
                return;
            }
            const double r = share * length;
            double& ra = reach[static_cast<std::size_t>(pa)];
            double& rb = reach[static_cast<std::size_t>(pb)];
            ra = std::min(ra, r);
            rb = std::min(rb, r);
        };
        faces += ForEachSide(sets[s]->PointRuns(), true, side);
    }
    // The pieces of the faces, joined through the sides they share: what the file gives as
    // one. Faces that meet only at a corner are not joined by it.
    UnionFind pieces(static_cast<std::size_t>(faces));
    // The open sides: those of one face, their ends as the rounding joined them, each with
    // its set and its face.
    std::vector<std::pair<Index, Index>> open;
    std::vector<Index> openFace;
    {
        for (Side& side : sides) {
            side.a = roots.Find(side.a);
            side.b = roots.Find(side.b);
            if (side.a > side.b) std::swap(side.a, side.b);
        }
        std::erase_if(sides, [](const Side& side) { return side.a == side.b; });
        std::sort(sides.begin(), sides.end());
        for (std::size_t i = 0; i < sides.size();) {
            std::size_t j = i + 1;
            while (j < sides.size() && sides[j].SamePlace(sides[i])) {
                pieces.Join(sides[i].face, sides[j].face);
                ++j;
            }
            if (j - i == 1) {
                open.emplace_back(sides[i].a, sides[i].b);
                openFace.push_back(sides[i].face);
            }
            i = j;
        }
        std::vector<Side>().swap(sides);
    }
    if (!open.empty()) {
        // The open sides at each position.
        std::vector<Index> start(n + 1, 0);
        for (const auto& [a, b] : open) {
            ++start[static_cast<std::size_t>(a) + 1];
            ++start[static_cast<std::size_t>(b) + 1];
        }
        for (std::size_t v = 0; v < n; ++v)
            start[v + 1] += start[v];
        std::vector<Index> at(start.begin(), start.end() - 1);
        std::vector<Index> incident(2 * open.size());
        std::vector<char> onOpenSide(n, 0);
        for (std::size_t s = 0; s < open.size(); ++s) {
            for (const Index v : {open[s].first, open[s].second}) {
                incident[static_cast<std::size_t>(at[static_cast<std::size_t>(v)]++)] =
                    static_cast<Index>(s);
                onOpenSide[static_cast<std::size_t>(v)] = 1;
            }
        }
        const auto within = [&](Index i, Index j, double r) {
            const znVector& p = g.positions[static_cast<std::size_t>(i)];
            const znVector& q = g.positions[static_cast<std::size_t>(j)];
            return std::fabs(p[0] - q[0]) <= r && std::fabs(p[1] - q[1]) <= r &&
                   std::fabs(p[2] - q[2]) <= r;
        };
        const auto near = [&](Index i, Index j) {
            return within(i, j, std::min(reach[static_cast<std::size_t>(i)],
                                         reach[static_cast<std::size_t>(j)]));
        };
        // Each open side against the open sides of other sets and other pieces at its first
        // end and at the positions near it: two sides join where their ends lie near each
        // other, either way round, or where they share one end and their other ends lie near
        // each other (a crack between pieces that meet at a corner). A slit inside one piece
        // is the file's, even where each face is a set of its own, as Save As writes them.
        // Sides whose ends the merge reaches are left to it.
        const ReachGrids grids(g.positions, reach, onOpenSide);
        for (std::size_t s = 0; s < open.size(); ++s) {
            const Index a = open[s].first;
            const Index b = open[s].second;
            const Index piece = pieces.Find(openFace[s]);
            const auto against = [&](Index p) {
                for (Index k = start[static_cast<std::size_t>(p)];
                     k < start[static_cast<std::size_t>(p) + 1]; ++k) {
                    const auto other = static_cast<std::size_t>(incident[static_cast<std::size_t>(k)]);
                    if (other == s || pieces.Find(openFace[other]) == piece) continue;
                    const auto [c, d] = open[other];
                    const Index q = c == p ? d : c;
                    if ((q == b || near(b, q)) &&
                        !(within(a, p, mergeReach) && within(b, q, mergeReach))) {
                        roots.Join(a, p);
                        roots.Join(b, q);
                        any = true;
                    }
                }
            };
            against(a);
            grids.ForEachNear(a, against);
        }
    }
    if (!any) return 0;

    int joined = 0;
    std::vector<Index> root(n);
    for (Index i = 0; i < static_cast<Index>(n); ++i) {
        root[static_cast<std::size_t>(i)] = roots.Find(i);
        if (root[static_cast<std::size_t>(i)] != i && named[static_cast<std::size_t>(i)] != 0)
            ++joined;
    }
    for (std::size_t s = 0; s < sets.size(); ++s) {
        znPolygon& set = *sets[s];
        const std::vector<Index>& of = g.of[s];
        std::vector<Index> local(of.size());
        bool moved = false;
        for (std::size_t i = 0; i < of.size(); ++i) {
            local[i] = root[static_cast<std::size_t>(of[i])];
            if (local[i] != of[i]) {
                set.Points()[static_cast<std::int32_t>(i)] =
                    g.positions[static_cast<std::size_t>(local[i])];
                moved = true;
            }
        }
        if (moved) DropCollapsedCorners(set, local);
    }
    return joined;
}

}  // namespace znExchange
