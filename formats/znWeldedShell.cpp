// The face sets a reader merges built as one polygon set where that ends as building each
// set and merging the shells would: the merge's sewing of coincident open edges done beforehand,
// on index tables, by giving every position one point.
//
// The merge cleans each shell, then sews every pair of open edges whose ends lie within
// the tolerance of each other, then (in its second pass) splits edges where an open
// boundary's vertex lies on another open edge and sews again. Where
//  - no two distinct positions of all the sets lie within twice the tolerance of each other
//    along every axis, so that the only ends the sewing can join are equal ones, and no
//    edge is short enough for the clean-up to collapse;
//  - no set names one position twice or leaves a point unused, and every face runs round
//    three distinct positions or more;
//  - every pair of positions is a side of at most two faces, running each way once, so that
//    every open edge the sewing meets has one partner, the right way round;
//  - the faces round each position form one fan, and so do those of each set, so that no
//    shell has a vertex where its opening touches itself and every vertex the sewing joins
//    is joined through the edges it sews;
//  - and, for the second pass, no vertex of the boundary left lies within twice the
//    tolerance of a boundary edge it is not an end of;
// sewing joins exactly the sides of equal positions, moves no vertex, and leaves a shell for
// each piece the faces make joined through their sides, which is what the polygon set
// builder makes of the sets with their positions welded. Pieces apart stay apart: no
// position of one lies within the tolerance of another's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "znEps.h"
#include "znEuler.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPolygon.h"
#include "znPositionTable.h"
#include "znShellExchange.h"
#include "znWorld.h"

namespace znExchange {

namespace {

using Index = std::int32_t;

// The sets with every position one point: the faces' corners as indices of positions,
// each face's set, and the directed sides.
class Welded {
  public:
    // False when a set names a position twice, leaves a point unused, names a point it
    // does not have, or has a face of fewer than three distinct positions.
    bool Gather(const std::vector<const znPolygon*>& parts) {
        std::size_t total = 0;
        for (const znPolygon* part : parts)
            total += static_cast<std::size_t>(part->Points().Size());
        IndexTable<Triple> ids(total);
        std::vector<Index> partOf;  // the last set that named each position
        std::vector<Index> inFace;  // the last face that named each position, plus one
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const znPolygon& part = *parts[p];
            const Index count = part.Points().Size();
            std::vector<Index> local(static_cast<std::size_t>(count));
            for (Index i = 0; i < count; ++i) {
                const znVector& q = part.Points()[i];
                bool made = false;
                const Index id = ids.Find(KeyOf(q),
                                          static_cast<Index>(positions.size()), made);
                if (made) {
                    positions.push_back(q);
                    partOf.push_back(-1);
                    inFace.push_back(0);
                }
                if (partOf[static_cast<std::size_t>(id)] == static_cast<Index>(p)) return false;
                partOf[static_cast<std::size_t>(id)] = static_cast<Index>(p);
                local[static_cast<std::size_t>(i)] = id;
            }
            std::vector<char> used(static_cast<std::size_t>(count), 0);
            const znArray<std::int32_t>& runs = part.PointRuns();
            Index i = 0;
            while (i < runs.Size()) {
                if (runs[i] < 0) {
                    ++i;
                    continue;
                }
                const Index face = static_cast<Index>(faceStart.size());
                faceStart.push_back(static_cast<Index>(corners.size()));
                facePart.push_back(static_cast<Index>(p));
                for (; i < runs.Size() && runs[i] >= 0; ++i) {
                    if (runs[i] >= count) return false;
                    used[static_cast<std::size_t>(runs[i])] = 1;
                    const Index id = local[static_cast<std::size_t>(runs[i])];
                    if (inFace[static_cast<std::size_t>(id)] == face + 1) return false;
                    inFace[static_cast<std::size_t>(id)] = face + 1;
                    corners.push_back(id);
                    cornerFace.push_back(face);
                }
                if (static_cast<Index>(corners.size()) - faceStart.back() < 3) return false;
            }
            if (std::find(used.begin(), used.end(), 0) != used.end()) return false;
        }
        faceStart.push_back(static_cast<Index>(corners.size()));
        return !corners.empty();
    }

    // The corner after c round its face.
    Index Next(Index c) const {
        const Index f = cornerFace[static_cast<std::size_t>(c)];
        return c + 1 < faceStart[static_cast<std::size_t>(f) + 1] ? c + 1
                                                                  : faceStart[static_cast<std::size_t>(f)];
    }
    Index At(Index c) const { return corners[static_cast<std::size_t>(c)]; }
    Index Corners() const { return static_cast<Index>(corners.size()); }
    Index PartOfCorner(Index c) const {
        return facePart[static_cast<std::size_t>(cornerFace[static_cast<std::size_t>(c)])];
    }

    std::vector<znVector> positions;
    std::vector<Index> corners;
    std::vector<Index> cornerFace;
    std::vector<Index> faceStart;  // and the end of the last face
    std::vector<Index> facePart;
};

// Whether two distinct positions lie within reach of each other along every axis. The
// cells are twice as wide as the reach, so that the box within reach of a position meets
// two of them along each axis, eight in all, rather than twenty-seven.
bool AnyTwoWithin(const std::vector<znVector>& positions, double reach) {
    const Grid grid(2.0 * reach);
    IndexTable<Triple> heads(positions.size());
    std::vector<Index> next(positions.size(), -1);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        std::int64_t cell[3];
        if (!grid.CellOf(positions[i], cell)) return true;
        bool made = false;
        Index& head = heads.Find(Grid::Key(cell[0], cell[1], cell[2]), static_cast<Index>(i), made);
        if (!made) {
            next[i] = head;
            head = static_cast<Index>(i);
        }
    }
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const znVector& p = positions[i];
        // The cells of the box within reach of the position.
        std::int64_t lo[3], hi[3];
        if (!grid.CellOf(p - znVector(reach, reach, reach), lo) ||
            !grid.CellOf(p + znVector(reach, reach, reach), hi))
            return true;
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x) {
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y) {
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                    for (Index j = heads.Get(Grid::Key(x, y, z)); j >= 0;
                         j = next[static_cast<std::size_t>(j)]) {
                        if (static_cast<std::size_t>(j) == i) continue;
                        const znVector& q = positions[static_cast<std::size_t>(j)];
                        if (std::fabs(p[0] - q[0]) <= reach && std::fabs(p[1] - q[1]) <= reach &&
                            std::fabs(p[2] - q[2]) <= reach)
                            return true;
                    }
                }
            }
        }
    }
    return false;
}

// The directed sides leaving each position, by the position they lead to: a list per
// position, each list in one block, so that the sides of positions read one after the
// other lie together (positions are numbered as the sets name them).
class Sides {
  public:
    // False when a directed side is met twice.
    bool Build(const Welded& w) {
        const std::size_t n = w.positions.size();
        start_.assign(n + 1, 0);
        for (Index c = 0; c < w.Corners(); ++c)
            ++start_[static_cast<std::size_t>(w.At(c)) + 1];
        for (std::size_t v = 0; v < n; ++v)
            start_[v + 1] += start_[v];
        sides_.resize(static_cast<std::size_t>(w.Corners()));
        std::vector<Index> fill(start_.begin(), start_.end() - 1);
        for (Index c = 0; c < w.Corners(); ++c)
            sides_[static_cast<std::size_t>(fill[static_cast<std::size_t>(w.At(c))]++)] = {w.At(w.Next(c)), c};
        // Long lists are sorted to be searched; each list must name each position once.
        for (std::size_t v = 0; v < n; ++v) {
            const auto first = sides_.begin() + start_[v];
            const auto last = sides_.begin() + start_[v + 1];
            if (last - first > kScanned) {
                std::sort(first, last);
                if (std::adjacent_find(first, last, [](const Side& a, const Side& b) {
                        return a.to == b.to;
                    }) != last)
                    return false;
            } else {
                for (auto a = first; a != last; ++a) {
                    for (auto b = a + 1; b != last; ++b) {
                        if (a->to == b->to) return false;
                    }
                }
            }
        }
        return true;
    }

    // The corner the side from one position to another starts from; -1 for none.
    Index Find(Index from, Index to) const {
        const auto first = sides_.begin() + start_[static_cast<std::size_t>(from)];
        const auto last = sides_.begin() + start_[static_cast<std::size_t>(from) + 1];
        if (last - first > kScanned) {
            const auto at = std::lower_bound(first, last, Side{to, -1});
            return at != last && at->to == to ? at->corner : -1;
        }
        for (auto at = first; at != last; ++at) {
            if (at->to == to) return at->corner;
        }
        return -1;
    }

  private:
    static constexpr std::ptrdiff_t kScanned = 16;
    struct Side {
        Index to;
        Index corner;
        bool operator<(const Side& o) const { return to < o.to || (to == o.to && corner < o.corner); }
    };
    std::vector<Index> start_;
    std::vector<Side> sides_;
};

// Whether every directed side is met once, the corners round each position make one fan,
// and so do each set's corners round it; the directed sides left without a partner go
// to open, as pairs of positions.
bool OneFanEach(const Welded& w, std::vector<std::pair<Index, Index>>& open) {
    Sides sides;
    if (!sides.Build(w)) return false;
    // Corners at one position are joined across each side they share; within a set, only
    // across the set's own sides.
    UnionFind all(static_cast<std::size_t>(w.Corners()));
    UnionFind own(static_cast<std::size_t>(w.Corners()));
    for (Index c = 0; c < w.Corners(); ++c) {
        const Index next = w.Next(c);
        const Index across = sides.Find(w.At(next), w.At(c));
        if (across < 0) {
            open.emplace_back(w.At(c), w.At(next));
            continue;
        }
        // The corner of the other face at c's position.
        const Index other = w.Next(across);
        all.Join(c, other);
        if (w.PartOfCorner(c) == w.PartOfCorner(other)) own.Join(c, other);
    }
    std::vector<Index> fan(w.positions.size(), -1);
    for (Index c = 0; c < w.Corners(); ++c) {
        Index& root = fan[static_cast<std::size_t>(w.At(c))];
        const Index r = all.Find(c);
        if (root < 0) root = r;
        if (root != r) return false;
    }
    // The faces of a set come together, so each position's fan in the set is checked
    // before the next set's corners come to it.
    std::vector<Index> part(w.positions.size(), -1);
    for (Index c = 0; c < w.Corners(); ++c) {
        const auto v = static_cast<std::size_t>(w.At(c));
        const Index r = own.Find(c);
        if (part[v] != w.PartOfCorner(c)) {
            part[v] = w.PartOfCorner(c);
            fan[v] = r;
        } else if (fan[v] != r) {
            return false;
        }
    }
    return true;
}

// Whether some end of an open side lies within reach of an open side it is not an end of.
bool AnyOnAnOpenSide(const std::vector<znVector>& positions,
                     const std::vector<std::pair<Index, Index>>& open, double reach) {
    if (open.empty()) return false;
    const auto at = [&](Index v) -> const znVector& { return positions[static_cast<std::size_t>(v)]; };
    // Cells about as long as the sides, each side under every cell its widened box meets;
    // a side meeting too many is asked about for every end.
    double mean = 0.0;
    for (const auto& [a, b] : open) {
        const znVector d = at(b) - at(a);
        mean += std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
    }
    const Grid grid(std::max(reach, mean / static_cast<double>(open.size())));
    constexpr std::int64_t kMostCells = 64;
    std::unordered_map<Triple, std::vector<Index>, std::uint64_t (*)(const Triple&)> cells(
        open.size(), [](const Triple& t) { return HashOf(t); });
    std::vector<Index> everywhere;
    for (std::size_t s = 0; s < open.size(); ++s) {
        const znVector& a = at(open[s].first);
        const znVector& b = at(open[s].second);
        znVector low, high;
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(a[k], b[k]) - reach;
            high[k] = std::max(a[k], b[k]) + reach;
        }
        std::int64_t lo[3], hi[3];
        if (!grid.CellOf(low, lo) || !grid.CellOf(high, hi)) return true;
        if ((hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) > kMostCells) {
            everywhere.push_back(static_cast<Index>(s));
            continue;
        }
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x) {
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y) {
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z)
                    cells[Grid::Key(x, y, z)].push_back(static_cast<Index>(s));
            }
        }
    }
    // Too many long sides to ask each end about: taken as a yes.
    if (static_cast<double>(everywhere.size()) * static_cast<double>(open.size()) > 1e8) return true;
    const auto near = [&](Index v, Index s) {
        const auto [a, b] = open[static_cast<std::size_t>(s)];
        if (a == v || b == v) return false;
        const znVector& p = at(v);
        const znVector& q0 = at(a);
        const znVector d = at(b) - q0;
        const double dd = d * d;
        double t = dd > 0.0 ? ((p - q0) * d) / dd : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const znVector foot = q0 + d * t;
        const znVector off = p - foot;
        return std::fabs(off[0]) <= reach && std::fabs(off[1]) <= reach && std::fabs(off[2]) <= reach;
    };
    for (const auto& side : open) {
        const Index v = side.first;
        std::int64_t cell[3];
        if (!grid.CellOf(at(v), cell)) return true;
        if (const auto found = cells.find(Grid::Key(cell[0], cell[1], cell[2])); found != cells.end()) {
            for (const Index s : found->second) {
                if (near(v, s)) return true;
            }
        }
        for (const Index s : everywhere) {
            if (near(v, s)) return true;
        }
    }
    return false;
}

// The sets as one with every position one point, in set; false, with set untouched, where
// the merge could do more than join equal positions, or the sets are not of the kind the
// builder's one pass takes. Everything it gathers is gone when it returns, before the
// model is built of the set.
bool WeldedSet(const std::vector<const znPolygon*>& parts, double reach, int secondPass,
               znPolygon& set) {
    Welded w;
    if (!w.Gather(parts)) return false;
    if (AnyTwoWithin(w.positions, reach)) return false;
    std::vector<std::pair<Index, Index>> open;
    if (!OneFanEach(w, open)) return false;
    if (secondPass != 0 && AnyOnAnOpenSide(w.positions, open, reach)) return false;

    set.SetFlags(parts[0]->Flags());
    znArray<znVector>& points = set.Points();
    points.SetSize(static_cast<std::int32_t>(w.positions.size()));
    for (std::size_t i = 0; i < w.positions.size(); ++i)
        points[static_cast<std::int32_t>(i)] = w.positions[i];
    znArray<std::int32_t>& runs = set.PointRuns();
    runs.SetSize(w.Corners() + static_cast<std::int32_t>(w.faceStart.size()) - 1);
    std::int32_t at = 0;
    for (std::size_t f = 0; f + 1 < w.faceStart.size(); ++f) {
        for (Index c = w.faceStart[f]; c < w.faceStart[f + 1]; ++c)
            runs[at++] = w.At(c);
        runs[at++] = -1;
    }
    return true;
}

}  // namespace

std::vector<char> GroupsSharingAnInnerSide(const std::vector<const znPolygon*>& sets,
                                           const std::vector<std::vector<std::size_t>>& groups) {
    std::vector<char> shared(groups.size(), 0);
    if (groups.size() < 2) return shared;
    std::size_t total = 0;
    for (const znPolygon* set : sets)
        total += static_cast<std::size_t>(set->Points().Size());
    IndexTable<Triple> ids(total);
    Index count = 0;
    // Every side of every face by its positions, the lower first, with its group.
    struct Side {
        Index a, b, group;
        bool operator<(const Side& o) const {
            return a < o.a || (a == o.a && (b < o.b || (b == o.b && group < o.group)));
        }
    };
    std::vector<Side> sides;
    std::vector<Index> id;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const std::size_t s : groups[g]) {
            const znPolygon& set = *sets[s];
            const znArray<znVector>& points = set.Points();
            id.resize(static_cast<std::size_t>(points.Size()));
            for (Index i = 0; i < points.Size(); ++i) {
                bool made = false;
                id[static_cast<std::size_t>(i)] = ids.Find(KeyOf(points[i]), count, made);
                if (made) ++count;
            }
            const auto side = [&](std::int32_t from, std::int32_t to, std::int32_t) {
                if (from >= points.Size() || to >= points.Size()) return;
                const Index a = id[static_cast<std::size_t>(from)];
                const Index b = id[static_cast<std::size_t>(to)];
                if (a != b) sides.push_back({std::min(a, b), std::max(a, b), static_cast<Index>(g)});
            };
            ForEachSide(set.PointRuns(), true, side);
        }
    }
    std::sort(sides.begin(), sides.end());
    // Along each side, the groups by their faces on it: a group with two of them there
    // and another group beside it shares the side.
    for (std::size_t i = 0; i < sides.size();) {
        std::size_t j = i + 1;
        while (j < sides.size() && sides[j].a == sides[i].a && sides[j].b == sides[i].b)
            ++j;
        if (sides[i].group != sides[j - 1].group) {
            for (std::size_t k = i; k + 1 < j; ++k) {
                if (sides[k].group == sides[k + 1].group)
                    shared[static_cast<std::size_t>(sides[k].group)] = 1;
            }
        }
        i = j;
    }
    return shared;
}

znArray<znSs*> BuildWeldedShell(const std::vector<const znPolygon*>& parts, double tolerance,
                                int secondPass) {
    if (parts.size() < 2 || !(tolerance >= 0.0)) return {};
    for (const znPolygon* part : parts) {
        if (part->Flags() != parts[0]->Flags() || part->TexCoords().Size() != 0 ||
            part->Normals().Size() != 0)
            return {};
    }
    // Twice the widest tolerance the merge compares with: its own, the elements' floor and
    // the model's, which its copies of the edges' lines carry.
    double widest = std::max({tolerance, zn_Eps->DistTol(), znEps::Current().ElemTol()});
    if (const znModel* model = zn_World->CurrentModel()) widest = std::max(widest, model->Tolerance());
    znPolygon set;
    if (!WeldedSet(parts, 2.0 * widest, secondPass, set)) return {};
    znArray<znPoint*> made;
    // Nothing is made where the builder refuses the welded set.
    return Euler().BuildFromPolygonSetRecorded(set, 0, &made);
}

}  // namespace znExchange
