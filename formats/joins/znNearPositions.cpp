// The joins of near positions: the ends of open sides that lie within one another's reach
// gathered and joined, copies of a face joined whole, and the sets given the joined
// positions.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "znJoinsInternal.h"
#include "znLevelJoins.h"
#include "znPolygon.h"
#include "znPositionTable.h"

namespace znExchange::joins {

namespace {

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

// Faces of one face each (no side shared) that repeat another corner for corner, each
// corner within both reaches of the other's, gathered as whole faces round the first in the
// order of their centres, their corners joined to its corners: so that copies of one face,
// near copies on one place or a walk of copies each a little beside the next, join whole
// or not at all, and never farther than a reach from the first of their gathering. The
// faces that joined so, per face.
std::vector<char> JoinCopies(const Layout& l, const Gathered& g, UnionFind& roots,
                             std::vector<znVector>& target, bool& any, LookBudget& budget) {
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
        return CopyTurn(corners[static_cast<std::size_t>(f)], corners[static_cast<std::size_t>(h)], g, l.reach,
                        budget);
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
                    if (!budget.Spend()) return taken;
                    const std::uint64_t key = HashOf(Grid::Key(x, y, z));
                    for (auto it = std::lower_bound(filed.begin(), filed.end(), std::pair<std::uint64_t, Index>(key, -1));
                         it != filed.end() && it->first == key; ++it) {
                        if (!budget.Spend()) return taken;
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

}  // namespace

int CopyTurn(const std::vector<Index>& a, const std::vector<Index>& b, const Gathered& g,
             const std::vector<double>& reach, LookBudget& budget) {
    if (a.size() != b.size()) return -1;
    const auto within = [&](Index v, Index w) {
        return budget.Spend() && Within(g.positions[static_cast<std::size_t>(v)], g.positions[static_cast<std::size_t>(w)],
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

std::pair<int, bool> JoinNear(const std::vector<znPolygon*>& sets, const Gathered& g, Layout& l,
                              UnionFind& roots, double tolerance, std::vector<znVector>& places,
                              LookBudget& budget) {
    const std::size_t n = g.positions.size();
    bool any = l.rounding;
    std::vector<znVector> target(g.positions);
    // Copies of one face join whole or not at all, before any other end joins.
    const std::vector<char> taken = JoinCopies(l, g, roots, target, any, budget);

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
                grids.ForEachNear(e, budget, [&](Index j) {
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
    if (!any || budget.Spent()) return {0, false};
    int joined = 0;
    std::vector<char> placed(n, 0);
    for (Index i = 0; i < static_cast<Index>(n); ++i) {
        const Index root = roots.Find(i);
        if (root == i) continue;
        if (l.named[static_cast<std::size_t>(i)] != 0) ++joined;
        char& once = placed[static_cast<std::size_t>(root)];
        if (once == 0) places.push_back(target[static_cast<std::size_t>(root)]);
        once = 1;
    }
    Apply(sets, g, roots, target);
    return {joined, true};
}

}  // namespace znExchange::joins
