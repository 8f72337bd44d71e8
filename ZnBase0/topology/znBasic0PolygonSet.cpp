// An indexed polygon mesh to closed half-edge shells in one pass.
//
// Everything that can refuse the input runs on flat index tables before the first element
// is made, so a refused mesh leaves the model exactly as it was. The elements are then
// made kind by kind, entered in an element table reserved once for all of them, and
// linked from the tables. Nothing is recorded: the builder serves imports into models
// without a history.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

#include "znBasic0.h"
#include "znBasic0PolygonSetImpl.h"

namespace znbasic0::polyset {

namespace {

// Malformed input: an index outside the point list, a used point that is not finite.
constexpr int kLineIndexRange = 120;
constexpr int kLineNotFinite = 290;

// Stage 1: the faces. Empty runs are skipped; every index must name a point.
void SplitFaces(const znArray<std::int32_t>& runs, Index points, Plan& p) {
    const Index n = runs.Size();
    const std::int32_t* r = runs.Data();
    // The face tables are sized once: regrowing them copies and touches twice the memory.
    std::size_t faces = 0;
    for (Index k = 0; k < n; ++k)
        faces += r[k] >= 0 && (k == 0 || r[k - 1] < 0) ? 1 : 0;
    p.faceStart.reserve(faces);
    p.faceCount.reserve(faces);
    p.corners.reserve(static_cast<std::size_t>(n));
    Index i = 0;
    while (i < n) {
        while (i < n && r[i] < 0)
            ++i;
        if (i == n) break;
        const Index start = static_cast<Index>(p.corners.size());
        while (i < n && r[i] >= 0) {
            if (r[i] >= points) throw znErrInvPolygon(kGen, kLineIndexRange);
            p.corners.push_back(r[i]);
            ++i;
        }
        p.faceStart.push_back(start);
        p.faceCount.push_back(static_cast<Index>(p.corners.size()) - start);
    }
}

// Every used point must be finite; a point no face uses is the topology stage's business.
void CheckFinite(const znArray<znVector>& points, const Table<Index>& uses) {
    for (Index v = 0; v < points.Size(); ++v) {
        if (uses[static_cast<std::size_t>(v)] == 0) continue;
        const znVector& q = points[v];
        if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2]))
            throw znErrInvPolygon(kGen, kLineNotFinite);
    }
}

// A face's corners must name distinct points (a corner that is its own neighbour makes no
// edge, and a point met twice around one face makes no disc).
bool DistinctCorners(const Plan& p, Index points) {
    Table<Index> seenIn(static_cast<std::size_t>(points), kNone);
    for (std::size_t f = 0; f < p.faceStart.size(); ++f) {
        if (p.faceCount[f] < 2) return false;
        for (Index k = 0; k < p.faceCount[f]; ++k) {
            const Index v = p.corners[static_cast<std::size_t>(p.faceStart[f] + k)];
            if (seenIn[static_cast<std::size_t>(v)] == static_cast<Index>(f)) return false;
            seenIn[static_cast<std::size_t>(v)] = static_cast<Index>(f);
        }
    }
    return true;
}

// The position in `order` of the first item whose key equals `value`, among those not yet
// visited, in their original order; -1 when none is left. `sorted` holds the items
// stable-sorted by key and `cursor` per group of equal keys the first position that may
// still be unvisited, so that a large fan is walked in n log n.
template <class Key>
Index FirstUnvisitedBySort(const Table<Index>& sorted, Table<Index>& cursor,
                           const Table<char>& visited, Key key, Index value) {
    const auto lo = std::lower_bound(sorted.begin(), sorted.end(), value,
                                     [&](Index x, Index val) { return key(x) < val; });
    if (lo == sorted.end() || key(*lo) != value) return kNone;
    const auto start = static_cast<std::size_t>(lo - sorted.begin());
    Index& from = cursor[start];
    if (from == kNone) from = static_cast<Index>(start);
    while (static_cast<std::size_t>(from) < sorted.size() && key(sorted[static_cast<std::size_t>(from)]) == value &&
           visited[static_cast<std::size_t>(sorted[static_cast<std::size_t>(from)])])
        ++from;
    if (static_cast<std::size_t>(from) == sorted.size() || key(sorted[static_cast<std::size_t>(from)]) != value)
        return kNone;
    return sorted[static_cast<std::size_t>(from)];
}

// Stage 2, steps 2 to 4: each vertex's corners ordered into one fan, and its neighbour
// slots. False when some vertex's corners do not form one fan.
bool OrderFans(Plan& p, Index points, const Table<Index>& uses) {
    const std::size_t nc = p.corners.size();
    // The corners at each vertex, in corner order.
    Table<Index> first(static_cast<std::size_t>(points) + 1, 0);
    for (Index v = 0; v < points; ++v)
        first[static_cast<std::size_t>(v) + 1] = first[static_cast<std::size_t>(v)] + uses[static_cast<std::size_t>(v)];
    // Per corner at a vertex: the vertices its face goes on to and comes from.
    Table<Index> nextV(nc), prevV(nc);
    {
        Table<Index> fill(first.begin(), first.end() - 1);
        for (std::size_t f = 0; f < p.faceStart.size(); ++f) {
            const Index* c = p.corners.data() + p.faceStart[f];
            const Index n = p.faceCount[f];
            for (Index k = 0; k < n; ++k) {
                const auto at = static_cast<std::size_t>(fill[static_cast<std::size_t>(c[k])]++);
                nextV[at] = c[k + 1 < n ? k + 1 : 0];
                prevV[at] = c[k > 0 ? k - 1 : n - 1];
            }
        }
    }

    p.slotStart.assign(static_cast<std::size_t>(points), 0);
    p.slotCount.assign(static_cast<std::size_t>(points), 0);
    p.boundary.assign(static_cast<std::size_t>(points), 0);
    p.neighbour.reserve(nc + static_cast<std::size_t>(points));
    // Per corner at a vertex, in corner order: its slot, moved to face order afterwards.
    Table<Index> atSlot(nc);

    // Small fans are walked by scanning their corners; large ones through their corners
    // sorted by outgoing and by incoming neighbour. Both pick the same corners.
    constexpr Index kScanned = 24;
    Table<Index> byNext, byPrev, cursor, order;
    Table<char> visited;
    for (Index v = 0; v < points; ++v) {
        const Index b = first[static_cast<std::size_t>(v)];
        const Index m = uses[static_cast<std::size_t>(v)];
        const Index* nx = nextV.data() + b;
        const Index* pv = prevV.data() + b;
        const bool scan = m <= kScanned;
        // The chain's tables are sized once for the largest fan met so far and written
        // through plain pointers: most fans have a handful of corners.
        if (order.size() < static_cast<std::size_t>(m)) {
            order.resize(static_cast<std::size_t>(m));
            visited.resize(static_cast<std::size_t>(m));
        }
        Index* const ord = order.data();
        char* const seen = visited.data();
        if (!scan) {
            byNext.resize(static_cast<std::size_t>(m));
            byPrev.resize(static_cast<std::size_t>(m));
            std::iota(byNext.begin(), byNext.end(), 0);
            std::iota(byPrev.begin(), byPrev.end(), 0);
            std::stable_sort(byNext.begin(), byNext.end(), [&](Index x, Index y) { return nx[x] < nx[y]; });
            std::stable_sort(byPrev.begin(), byPrev.end(), [&](Index x, Index y) { return pv[x] < pv[y]; });
        }
        // b. The chain of corners from a start, each one's incoming neighbour the next one's
        // outgoing; false when it breaks off before every corner is in it.
        const auto chain = [&](Index start) {
            std::fill(seen, seen + m, char{0});
            if (!scan) cursor.assign(static_cast<std::size_t>(m), kNone);
            Index count = 0;
            ord[count++] = start;
            seen[start] = 1;
            Index current = start;
            while (count < m) {
                const Index want = pv[current];
                Index found = kNone;
                if (scan) {
                    for (Index j = 0; j < m; ++j) {
                        if (nx[j] == want && !seen[j]) {
                            found = j;
                            break;
                        }
                    }
                } else {
                    found = FirstUnvisitedBySort(byNext, cursor, visited, [&](Index x) { return nx[x]; }, want);
                }
                if (found == kNone) return false;
                current = found;
                seen[current] = 1;
                ord[count++] = current;
            }
            return true;
        };
        // Most small fans are closed: a chain from the first corner that takes in every
        // corner and closes leaves no corner without a partner, so step a would start
        // there too and its count of partners can be skipped.
        const bool closedFromFirst = scan && m > 1 && chain(0) && pv[ord[m - 1]] == nx[ord[0]];
        if (!closedFromFirst) {
            // a. The first corner whose outgoing edge has no partner corner.
            Index start = 0;
            if (m > 1) {
                for (Index i = 0; i < m; ++i) {
                    Index partners = 0;
                    if (scan) {
                        for (Index j = 0; j < m; ++j)
                            partners += pv[j] == nx[i] ? 1 : 0;
                    } else {
                        const auto key = [&](Index x) { return pv[x]; };
                        const auto lo = std::lower_bound(byPrev.begin(), byPrev.end(), nx[i],
                                                         [&](Index x, Index val) { return key(x) < val; });
                        const auto hi = std::upper_bound(lo, byPrev.end(), nx[i],
                                                         [&](Index val, Index x) { return val < key(x); });
                        partners = static_cast<Index>(hi - lo);
                    }
                    partners -= pv[i] == nx[i] ? 1 : 0;
                    if (partners == 0) {
                        start = i;
                        break;
                    }
                }
            }
            if (!chain(start)) return false;
        }
        // c, d. The neighbours: each corner's outgoing one, then the last one's incoming
        // one unless that closes the fan.
        p.slotStart[static_cast<std::size_t>(v)] = static_cast<Index>(p.neighbour.size());
        for (Index i = 0; i < m; ++i) {
            const Index c = ord[i];
            atSlot[static_cast<std::size_t>(b + c)] = static_cast<Index>(p.neighbour.size());
            p.neighbour.push_back(nx[c]);
        }
        const Index last = pv[ord[m - 1]];
        if (last != nx[ord[0]]) {
            p.neighbour.push_back(last);
            p.boundary[static_cast<std::size_t>(v)] = 1;
        }
        p.slotCount[static_cast<std::size_t>(v)] =
            static_cast<Index>(p.neighbour.size()) - p.slotStart[static_cast<std::size_t>(v)];
    }
    // Each face corner takes the slot of its place at its vertex, in the buffer of the
    // outgoing neighbours, which are not needed any more.
    p.cornerSlot = std::move(nextV);
    for (std::size_t c = 0; c < nc; ++c)
        p.cornerSlot[c] = atSlot[static_cast<std::size_t>(first[static_cast<std::size_t>(p.corners[c])]++)];
    // The edge table of the slots reuses the buffer of the incoming neighbours.
    p.slotEdge = std::move(prevV);
    return true;
}

// Steps 5 and 6: the loops. The face loops take their corners' slots; each boundary loop
// runs against the faces along its hole, each corner taking its vertex's last slot. False
// when the open fans do not chain into rings.
bool TraceLoops(Plan& p, Index points) {
    const Index faces = static_cast<Index>(p.faceStart.size());
    p.faceLoops = faces;
    // The face tables are not needed apart from the loops any more.
    p.loopStart = std::move(p.faceStart);
    p.loopCount = std::move(p.faceCount);
    p.loopVertex = std::move(p.corners);
    p.loopSlot = std::move(p.cornerSlot);
    Table<char> traced(static_cast<std::size_t>(points), 0);
    Index open = 0;
    for (Index v = 0; v < points; ++v)
        open += p.boundary[static_cast<std::size_t>(v)];
    const auto lastSlot = [&](Index v) {
        return p.slotStart[static_cast<std::size_t>(v)] + p.slotCount[static_cast<std::size_t>(v)] - 1;
    };
    for (Index s = 0; s < points; ++s) {
        if (!p.boundary[static_cast<std::size_t>(s)] || traced[static_cast<std::size_t>(s)]) continue;
        p.loopStart.push_back(static_cast<Index>(p.loopVertex.size()));
        Index v = s, steps = 0;
        do {
            if (!p.boundary[static_cast<std::size_t>(v)] || traced[static_cast<std::size_t>(v)] || ++steps > open)
                return false;
            traced[static_cast<std::size_t>(v)] = 1;
            p.loopVertex.push_back(v);
            p.loopSlot.push_back(lastSlot(v));
            v = p.neighbour[static_cast<std::size_t>(lastSlot(v))];
        } while (v != s);
        p.loopCount.push_back(static_cast<Index>(p.loopVertex.size()) - p.loopStart.back());
    }
    // Each slot belongs to exactly one loop corner.
    Table<char> cornered(p.neighbour.size(), 0);
    for (const Index slot : p.loopSlot) {
        if (cornered[static_cast<std::size_t>(slot)]) return false;
        cornered[static_cast<std::size_t>(slot)] = 1;
    }
    // A corner's slot must lead to the loop's next corner.
    for (std::size_t l = 0; l < p.loopStart.size(); ++l) {
        const Index st = p.loopStart[l], n = p.loopCount[l];
        for (Index k = 0; k < n; ++k) {
            const Index slot = p.loopSlot[static_cast<std::size_t>(st + k)];
            if (p.neighbour[static_cast<std::size_t>(slot)] != p.loopVertex[static_cast<std::size_t>(st + (k + 1 < n ? k + 1 : 0))])
                return false;
        }
    }
    return std::find(cornered.begin(), cornered.end(), 0) == cornered.end();
}

// Step 7: the edges, each pairing a slot with the first slot of its neighbour that
// leads back. False when that one is taken already.
bool PairEdges(Plan& p, Index points) {
    p.slotEdge.assign(p.neighbour.size(), kNone);
    p.slotSide.assign(p.neighbour.size(), 0);
    p.edgeSlot.reserve(p.neighbour.size() / 2 + 1);
    // The slots of a vertex with many neighbours, sorted by neighbour (slot order among
    // equals): the way back to a fan's centre is found by search, not by walking the fan.
    constexpr Index kScanned = 32;
    Table<Index> byNeighbour;
    bool anyLarge = false;
    for (Index v = 0; v < points && !anyLarge; ++v)
        anyLarge = p.slotCount[static_cast<std::size_t>(v)] > kScanned;
    if (anyLarge) {
        byNeighbour.resize(p.neighbour.size());
        std::iota(byNeighbour.begin(), byNeighbour.end(), 0);
        for (Index v = 0; v < points; ++v) {
            const auto first = byNeighbour.begin() + p.slotStart[static_cast<std::size_t>(v)];
            const Index m = p.slotCount[static_cast<std::size_t>(v)];
            if (m > kScanned)
                std::stable_sort(first, first + m, [&](Index x, Index y) {
                    return p.neighbour[static_cast<std::size_t>(x)] < p.neighbour[static_cast<std::size_t>(y)];
                });
        }
    }
    for (Index v = 0; v < points; ++v) {
        const Index b = p.slotStart[static_cast<std::size_t>(v)];
        for (Index s = b; s < b + p.slotCount[static_cast<std::size_t>(v)]; ++s) {
            if (p.slotEdge[static_cast<std::size_t>(s)] != kNone) continue;
            const Index w = p.neighbour[static_cast<std::size_t>(s)];
            const Index wb = p.slotStart[static_cast<std::size_t>(w)];
            const Index we = wb + p.slotCount[static_cast<std::size_t>(w)];
            Index back = wb;
            if (we - wb > kScanned) {
                const auto found = std::lower_bound(
                    byNeighbour.begin() + wb, byNeighbour.begin() + we, v,
                    [&](Index slot, Index value) { return p.neighbour[static_cast<std::size_t>(slot)] < value; });
                back = found != byNeighbour.begin() + we && p.neighbour[static_cast<std::size_t>(*found)] == v
                           ? *found
                           : we;
            } else {
                while (back < we && p.neighbour[static_cast<std::size_t>(back)] != v)
                    ++back;
            }
            if (back == we || back == s || p.slotEdge[static_cast<std::size_t>(back)] != kNone) return false;
            const Index e = static_cast<Index>(p.edgeSlot.size());
            p.edgeSlot.push_back(s);
            p.slotEdge[static_cast<std::size_t>(s)] = e;
            p.slotEdge[static_cast<std::size_t>(back)] = e;
            p.slotSide[static_cast<std::size_t>(back)] = 1;
        }
    }
    return true;
}

// Step 8: the shells, the edge-connected parts numbered by their lowest vertex.
void FindShells(Plan& p, Index points) {
    Table<Index> parent(static_cast<std::size_t>(points));
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&](Index x) {
        while (parent[static_cast<std::size_t>(x)] != x) {
            parent[static_cast<std::size_t>(x)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
            x = parent[static_cast<std::size_t>(x)];
        }
        return x;
    };
    for (Index v = 0; v < points; ++v) {
        const Index b = p.slotStart[static_cast<std::size_t>(v)];
        for (Index s = b; s < b + p.slotCount[static_cast<std::size_t>(v)]; ++s) {
            const Index x = find(v), y = find(p.neighbour[static_cast<std::size_t>(s)]);
            if (x != y) parent[static_cast<std::size_t>(std::max(x, y))] = std::min(x, y);
        }
    }
    p.shellOf.assign(static_cast<std::size_t>(points), kNone);
    for (Index v = 0; v < points; ++v) {
        const Index root = find(v);
        if (p.shellOf[static_cast<std::size_t>(root)] == kNone) p.shellOf[static_cast<std::size_t>(root)] = p.shells++;
        p.shellOf[static_cast<std::size_t>(v)] = p.shellOf[static_cast<std::size_t>(root)];
    }
}

// The tables the elements are made and linked from, in the buffers of the slot
// tables; every other table is freed before the elements take their memory.
void CondenseForLinks(Plan& p, Index points) {
    const auto halfOfSlot = [&](Index slot) {
        return 2 * p.slotEdge[static_cast<std::size_t>(slot)] + p.slotSide[static_cast<std::size_t>(slot)];
    };
    // The edges were paired vertex by vertex: each one's shell is that of the vertex whose
    // slot it starts from.
    p.edgeShell = std::move(p.edgeSlot);
    for (std::size_t e = 0, v = 0; e < p.edgeShell.size(); ++e) {
        const Index slot = p.edgeShell[e];
        while (slot >= p.slotStart[v] + p.slotCount[v])
            ++v;
        p.edgeShell[e] = p.shellOf[v];
    }
    p.loopHalf = std::move(p.loopSlot);
    for (Index& corner : p.loopHalf)
        corner = halfOfSlot(corner);
    p.vertexHalf = std::move(p.slotStart);
    for (Index v = 0; v < points; ++v)
        p.vertexHalf[static_cast<std::size_t>(v)] = halfOfSlot(p.vertexHalf[static_cast<std::size_t>(v)]);
    Drop(p.slotCount);
    Drop(p.boundary);
    Drop(p.neighbour);
    Drop(p.slotEdge);
    Drop(p.slotSide);
    Drop(p.loopCount);
}

}  // namespace

// A new point with its own data, not numbered yet.
znPoint* NewPoint(const znVector& position, double tolerance) {
    auto* data = new znPtData(position);
    try {
        return new znPoint(data, tolerance);
    } catch (...) {
        delete data;
        throw;
    }
}

// The geometry both builds make, as the recorded ties leave it: a surface owned by its face,
// a curve owned by its edge, numbered and in the model's lists.
void MakeOwnedSurface(znModel* model, BulkNumbering& numbering, znFace* face) {
    auto* sf = new znSurface();
    face->SetSurface(sf);
    sf->OrFlags(znGeomElem::kOwned);
    numbering.Number<ZN_KIND_SURFACE>(sf);
    sf->AttachToOwner(model);
    sf->SetLink(face);
}

void MakeOwnedCurve(znModel* model, BulkNumbering& numbering, znEdge* edge) {
    auto* cv = new znCurve();
    edge->SetCurve(cv);
    cv->OrFlags(znGeomElem::kOwned);
    numbering.Number<ZN_KIND_CURVE>(cv);
    cv->AttachToOwner(model);
    cv->SetLink(edge);
}

// The points made, numbered (their data first) and entered in the model's list and in their
// data's rings.
void NumberPoints(znModel* model, BulkNumbering& numbering, const Table<znPoint*>& points) {
    for (znPoint* pt : points)
        numbering.Number<ZN_KIND_PT_DATA>(pt->Data());
    for (znPoint* pt : points) {
        numbering.Number<ZN_KIND_POINT>(pt);
        pt->AttachToOwner(model);
        pt->LinkToData();
    }
}

// Stages 1 and 2: the plan of the shells, or false when the mesh is refused.
bool PlanShells(const znPolygon& mesh, Plan& p) {
    const Index points = mesh.Points().Size();
    SplitFaces(mesh.PointRuns(), points, p);
    Table<Index> uses(static_cast<std::size_t>(points), 0);
    for (Index v : p.corners)
        ++uses[static_cast<std::size_t>(v)];
    CheckFinite(mesh.Points(), uses);
    // Room for a neighbour block of twice the corners and for the loops' corners.
    CheckedCount(2 * static_cast<std::int64_t>(p.corners.size()) + points);

    if (points < 3) return false;
    if (std::find(uses.begin(), uses.end(), 0) != uses.end()) return false;
    if (!DistinctCorners(p, points)) return false;
    if (!OrderFans(p, points, uses)) return false;
    Drop(uses);
    if (!TraceLoops(p, points)) return false;
    if (!PairEdges(p, points)) return false;
    FindShells(p, points);
    return true;
}

}  // namespace znbasic0::polyset

using namespace znbasic0::polyset;


znArray<znSs*> znBasic0::BuildFromPolygonSet(const znPolygon& mesh, int kind,
                                            znArray<znPoint*>* pointsOut, znModel* model) {
    znArray<znSs*> result;
    if (model == nullptr || pointsOut == nullptr) return result;
    const Index points = mesh.Points().Size();
    Plan p;
    if (!PlanShells(mesh, p)) return result;
    CondenseForLinks(p, points);

    const Index loops = static_cast<Index>(p.loopStart.size());
    const Index edges = static_cast<Index>(p.edgeShell.size());
    const std::int64_t extra = 3 * std::int64_t{points} + 2 * std::int64_t{loops} +
                               4 * std::int64_t{edges} + 2 * std::int64_t{p.shells} + p.faceLoops;
    CheckedCount(extra);

    MadeElements made(model, p.shells, loops, edges, points);
    BulkNumbering numbering(model, extra);
    for (Index i = 0; i < p.shells; ++i) {
        made.shells.push_back(new znShell(model));
        numbering.Number<ZN_KIND_SHELL>(made.shells.back());
    }
    for (Index i = 0; i < p.shells; ++i) {
        made.ss.push_back(new znSs(model));
        made.ss.back()->SetShapeKind(kind & 7);
        numbering.Number<ZN_KIND_SS>(made.ss.back());
    }
    const auto shellOfVertex = [&](Index v) {
        return made.shells[static_cast<std::size_t>(p.shellOf[static_cast<std::size_t>(v)])];
    };
    for (Index l = 0; l < loops; ++l) {
        made.faces.push_back(
            new znFace(shellOfVertex(p.loopVertex[static_cast<std::size_t>(p.loopStart[static_cast<std::size_t>(l)])])));
        numbering.Number<ZN_KIND_FACE>(made.faces.back());
    }
    for (Index l = 0; l < loops; ++l) {
        made.loops.push_back(new znLoop(made.faces[static_cast<std::size_t>(l)]));
        numbering.Number<ZN_KIND_LOOP>(made.loops.back());
    }
    for (Index e = 0; e < edges; ++e) {
        made.edges.push_back(new znEdge(made.shells[static_cast<std::size_t>(p.edgeShell[static_cast<std::size_t>(e)])]));
        numbering.Number<ZN_KIND_EDGE>(made.edges.back());
    }
    for (Index e = 0; e < edges; ++e) {
        znHalfEdge* a = made.halves.emplace_back(new znHalfEdge);
        numbering.Number<ZN_KIND_HALF_EDGE>(a);
        znHalfEdge* b = made.halves.emplace_back(new znHalfEdge);
        numbering.Number<ZN_KIND_HALF_EDGE>(b);
        znEdge* edge = made.edges[static_cast<std::size_t>(e)];
        edge->SetHalfEdges(a, b);
        a->SetEdge(edge);
        b->SetEdge(edge);
    }
    for (Index v = 0; v < points; ++v) {
        made.vertices.push_back(new znVertex(shellOfVertex(v)));
        numbering.Number<ZN_KIND_VERTEX>(made.vertices.back());
    }
    for (Index f = 0; f < p.faceLoops; ++f)
        MakeOwnedSurface(model, numbering, made.faces[static_cast<std::size_t>(f)]);
    for (znEdge* edge : made.edges)
        MakeOwnedCurve(model, numbering, edge);
    for (Index v = 0; v < points; ++v)
        made.points.push_back(NewPoint(mesh.Points()[v], model->Tolerance()));
    NumberPoints(model, numbering, made.points);
    numbering.Flush();
    znArray<znSs*> out(static_cast<std::int32_t>(made.ss.size()));
    znArray<znPoint*> pointsMade(points);
    made.Commit();
    const Table<znShell*>& shells = made.shells;
    const Table<znSs*>& ss = made.ss;
    const Table<znFace*>& faces = made.faces;
    const Table<znLoop*>& loopElems = made.loops;
    const Table<znHalfEdge*>& halves = made.halves;
    const Table<znVertex*>& vertices = made.vertices;
    const Table<znPoint*>& pointElems = made.points;

    // Links.
    for (Index l = 0; l < loops; ++l) {
        // Loops lie one after another in the corner table.
        const Index st = p.loopStart[static_cast<std::size_t>(l)];
        const Index n = (l + 1 < loops ? p.loopStart[static_cast<std::size_t>(l) + 1]
                                       : static_cast<Index>(p.loopVertex.size())) - st;
        const auto halfOf = [&](Index k) {
            return halves[static_cast<std::size_t>(p.loopHalf[static_cast<std::size_t>(st + k)])];
        };
        znLoop* loop = loopElems[static_cast<std::size_t>(l)];
        // Each corner's half-edge is looked up once and handed on as the next one's
        // predecessor; no division for the wrap at the loop's ends.
        znHalfEdge* const first = halfOf(0);
        znHalfEdge* prev = halfOf(n - 1);
        znHalfEdge* h = first;
        for (Index k = 0; k < n; ++k) {
            znHalfEdge* next = k + 1 < n ? halfOf(k + 1) : first;
            h->SetNext(next);
            h->SetPrev(prev);
            h->SetLoop(loop);
            h->SetVertex(vertices[static_cast<std::size_t>(p.loopVertex[static_cast<std::size_t>(st + k)])]);
            prev = h;
            h = next;
        }
        loop->SetFirstHalfEdge(first);
        faces[static_cast<std::size_t>(l)]->SetOuterLoop(loop);
    }
    for (Index v = 0; v < points; ++v) {
        znVertex* vertex = vertices[static_cast<std::size_t>(v)];
        vertex->SetHalfEdge(halves[static_cast<std::size_t>(p.vertexHalf[static_cast<std::size_t>(v)])]);
        vertex->SetPoint(pointElems[static_cast<std::size_t>(v)]);
        pointElems[static_cast<std::size_t>(v)]->SetLink(vertex);
        pointsMade[v] = pointElems[static_cast<std::size_t>(v)];
    }
    for (std::size_t i = 0; i < shells.size(); ++i) {
        shells[i]->SetShape(ss[i]);
        ss[i]->SetShell(shells[i]);
        out[static_cast<std::int32_t>(i)] = ss[i];
    }
    *pointsOut = pointsMade;
    return out;
}
