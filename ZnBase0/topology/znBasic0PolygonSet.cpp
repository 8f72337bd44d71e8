// An indexed polygon mesh to closed half-edge shells in one pass.
//
// Everything that can refuse the input runs on flat index tables before the first element
// is made, so a refused mesh leaves the model exactly as it was. The elements are then
// made kind by kind, entered in an element table reserved once for all of them, and
// linked from the tables. Nothing is recorded: the builder serves imports into models
// without a history.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znLoop.h"
#include "znMemory.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPtData.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

constexpr const char* kGen = "znBasic0Gen";
// Malformed input: an index outside the point list, a used point that is not finite, or
// tables that would not fit 32-bit counts.
constexpr int kLineIndexRange = 120;
constexpr int kLineNotFinite = 290;
constexpr int kLineTooLarge = 300;

using Index = std::int32_t;
constexpr Index kNone = -1;

// The scratch tables of a large mesh are laid on huge pages where the system offers them
// (see znNewLargeRaw): their first writes then fault once per 2 MiB instead of once per
// 4 KiB page, which took a large share of a million-face build.
template <class T>
struct ScratchAllocator {
    using value_type = T;

    ScratchAllocator() = default;
    template <class U>
    ScratchAllocator(const ScratchAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
        void* p = znNewLargeRaw(n * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { znFreeLargeArray(p); }
    friend bool operator==(const ScratchAllocator&, const ScratchAllocator&) { return true; }
};

template <class T>
using Table = std::vector<T, ScratchAllocator<T>>;

// Counts are kept in 32 bits; a mesh whose tables would not fit is malformed.
Index CheckedCount(std::int64_t n) {
    if (n > std::numeric_limits<Index>::max() / 4) throw znErrInvPolygon(kGen, kLineTooLarge);
    return static_cast<Index>(n);
}

// The scratch tables of the topology stage. Positions are in input order throughout.
struct Plan {
    // Faces of the input and the vertex of each corner.
    Table<Index> faceStart, faceCount, corners;
    // Per vertex: its block of neighbour slots (first slot, count) and whether its fan is
    // open (a boundary vertex).
    Table<Index> slotStart, slotCount;
    Table<char> boundary;
    // Per neighbour slot: the neighbour, and the edge and side of the half-edge that
    // leaves the vertex towards it.
    Table<Index> neighbour, slotEdge;
    Table<char> slotSide;
    // Per face corner: its slot.
    Table<Index> cornerSlot;
    // Loops: face loops first (as faces), then boundary loops with their corner vertices.
    Table<Index> loopStart, loopCount, loopVertex, loopSlot;
    Index faceLoops = 0;
    // Edges: side-0 slot.
    Table<Index> edgeSlot;
    // Per vertex: its shell; the shell count.
    Table<Index> shellOf;
    Index shells = 0;
    // What the elements are made and linked from, written over the slot tables once those
    // are done with: per loop corner its half-edge and per vertex its first half-edge (each
    // numbered 2 x edge + side), per edge its shell.
    Table<Index> loopHalf, vertexHalf, edgeShell;
};

// Frees a table's memory at once rather than with the plan.
template <class T>
void Drop(Table<T>& table) {
    Table<T>().swap(table);
}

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

// The elements, kind by kind in the order they are made; those made so far are taken back
// when a later one cannot be had. Each table is reserved once and appended to as its
// elements are made, so that no entry is written twice and none is ever null.
class MadeElements {
  public:
    MadeElements(znModel* model, Index shells, Index loops, Index edges, Index points) : model_(model) {
        this->shells.reserve(static_cast<std::size_t>(shells));
        ss.reserve(static_cast<std::size_t>(shells));
        faces.reserve(static_cast<std::size_t>(loops));
        this->loops.reserve(static_cast<std::size_t>(loops));
        this->edges.reserve(static_cast<std::size_t>(edges));
        halves.reserve(2 * static_cast<std::size_t>(edges));
        vertices.reserve(static_cast<std::size_t>(points));
        this->points.reserve(static_cast<std::size_t>(points));
        znHistory::CountersToTable(*model, counters_);
    }
    ~MadeElements() {
        if (committed_) return;
        for (znPoint* pt : points) {
            if (pt != nullptr && pt->Data()->Id() != 0) znbasic0::Unregister(model_, pt->Data());
        }
        DropGeometry(points, [](znPoint* pt) { return pt; });
        DropGeometry(edges, [](znEdge* e) { return e->Curve(); });
        DropGeometry(faces, [](znFace* f) { return f->Surface(); });
        for (znHalfEdge* h : halves) {
            if (h->Id() != 0) znbasic0::Unregister(model_, h);
            delete h;
        }
        DropLinked(vertices, [](znVertex* v) { v->SetPoint(nullptr); });
        DropLinked(edges, [](znEdge* e) { e->SetCurve(nullptr); });
        DropLinked(loops, [](znLoop*) {});
        DropLinked(faces, [](znFace* f) { f->SetSurface(nullptr); });
        DropLinked(ss, [](znSs*) {});
        DropLinked(shells, [](znShell* s) { s->SetShape(nullptr); });
        znHistory::TableToCounters(counters_, *model_);
    }
    MadeElements(const MadeElements&) = delete;
    MadeElements& operator=(const MadeElements&) = delete;

    void Commit() { committed_ = true; }

  private:
    // The curves and surfaces are linked to their edges and faces as they are made.
    template <class T, class Geometry>
    void DropGeometry(Table<T*>& owners, Geometry geometry) {
        for (auto it = owners.rbegin(); it != owners.rend(); ++it) {
            auto* g = geometry(*it);
            if (g == nullptr) continue;
            if (g->DataNext() != nullptr) g->UnlinkFromData();
            if (g->Parent() != nullptr) g->DetachFromOwner();
            g->SetLink(nullptr);
            if (g->Id() != 0) znbasic0::Unregister(model_, g);
            delete g;
        }
    }
    template <class T, class Unhook>
    void DropLinked(Table<T*>& list, Unhook unhook) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            T* e = *it;
            if (e->Id() != 0) znbasic0::Unregister(model_, e);
            unhook(e);
            delete e;
        }
    }

    znModel* model_;
    int counters_[znHistoryNode::kIdTableSize] = {};
    bool committed_ = false;

  public:
    Table<znShell*> shells;
    Table<znSs*> ss;
    Table<znFace*> faces;
    Table<znLoop*> loops;
    Table<znEdge*> edges;
    Table<znHalfEdge*> halves;
    Table<znVertex*> vertices;
    Table<znPoint*> points;
};

// Numbers elements of one kind from the model's counter, past every id in use, and puts
// them into the reserved table without looking for duplicates. The counters are counted
// here and handed back to the model when the numbering ends, whichever way it ends.
class BulkNumbering {
  public:
    explicit BulkNumbering(znModel* model, std::int64_t extra) : model_(model), table_(model->ElementTable()) {
        table_->Resize(0, maxGeom_, maxTopo_, static_cast<int>(extra));
        for (int kind : kKinds) {
            const int highest = kind < 32 ? maxGeom_[kind % 16] : maxTopo_[kind % 16];
            if (model->IdCounter(kind) < highest) model->SetIdCounter(kind, highest);
            counter_[kind] = model->IdCounter(kind);
        }
    }
    ~BulkNumbering() {
        for (int kind : kKinds)
            model_->SetIdCounter(kind, counter_[kind]);
    }
    BulkNumbering(const BulkNumbering&) = delete;
    BulkNumbering& operator=(const BulkNumbering&) = delete;

    // Numbers an element; it enters the table with the run of its kind it belongs to, at
    // the latest when Flush is called. Until then the element is not found by its id, and
    // taking it back out of the table finds nothing to take.
    template <int Kind>
    void Number(znElem* e) {
        int& counter = counter_[Kind];
        if (counter == INT_MAX) throw znErrOverflow(znbasic0::kTopo, znbasic0::kLineNoNextId);
        if (pendingCount_ == kPending || (pendingCount_ > 0 && pendingKind_ != Kind)) Flush();
        e->SetId(++counter);
        pendingKind_ = Kind;
        pending_[pendingCount_++] = e;
    }
    // The id last given to the kind: the next one is one above it.
    int Last(int kind) const { return counter_[kind]; }
    // Enters the numbered elements not in the table yet.
    void Flush() {
        const int n = pendingCount_;
        if (n == 0) return;
        pendingCount_ = 0;
        table_->PutNumberedRun(pending_, n, pendingKind_, pending_[0]->Id());
    }

  private:
    static constexpr int kKinds[] = {ZN_KIND_PT_DATA, ZN_KIND_POINT, ZN_KIND_CURVE, ZN_KIND_SURFACE,
                                     ZN_KIND_SS,      ZN_KIND_VERTEX, ZN_KIND_HALF_EDGE, ZN_KIND_EDGE,
                                     ZN_KIND_LOOP,    ZN_KIND_FACE,  ZN_KIND_SHELL};
    // Elements numbered in a row enter the table a run at a time.
    static constexpr int kPending = 512;
    znModel* model_;
    znElHash* table_;
    znElem* pending_[kPending] = {};
    int pendingCount_ = 0;
    int pendingKind_ = 0;
    int maxGeom_[16] = {};
    int maxTopo_[16] = {};
    int counter_[64] = {};
};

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

}  // namespace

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

// ---- the recorded build -----------------------------------------------------------------------
//
// The same shells made through the recorded Euler operations, for a model whose history must be
// able to take them back and bring them again. Discs and spheres go face by face (see
// FaceOrder), with records written as the operations would write them and elements made as
// the one-pass build makes them (see FaceByFaceBuild). Other meshes go the general way: the plan fixes every vertex's fan, so each new
// edge goes into the corner between the edges it lies between in the finished shell; the order
// keeps every operation's own walk short:
//   1. per shell one vertex (MVFS), and a spanning tree of its vertices, each vertex's edges
//      made in the order of its fan (MEV);
//   2. the edges that close handles (those neither in the tree nor in a spanning tree of the
//      loops across the other edges), each splitting a loop (MEF) or joining two (MEKR);
//   3. the other edges, loops farthest from the spanning tree's root first, each cutting off
//      exactly its loop (MEF), so that the walk of the operation is that loop's length;
//   4. any loop still sharing a face becomes a face of its own (MFKRH), and the faces of the
//      mesh's polygons get their surfaces.
// Points, curves and surfaces are new elements tied to their owners (MPT/TPT3, MCV/TCV3,
// MSF/TSF3); the shape element as the Euler module makes one (MSS, TTYSS, TSS).

namespace {

// Per slot, in one place because the building and cutting orders meet the slots far apart:
// the slot of the same edge leaving the neighbour, the edge, the loop whose corner the slot
// is, and the block of the slot's vertex.
struct SlotFan {
    Index mate, edge, loop;
    Index start, count;
};

// A loop's corners lie one after another in the corner tables; its neighbours wrap.
Index LoopPrev(const Plan& p, Index c, Index l) {
    const Index st = p.loopStart[static_cast<std::size_t>(l)];
    return c > st ? c - 1 : st + p.loopCount[static_cast<std::size_t>(l)] - 1;
}
Index LoopNext(const Plan& p, Index c, Index l) {
    const Index st = p.loopStart[static_cast<std::size_t>(l)];
    return c + 1 < st + p.loopCount[static_cast<std::size_t>(l)] ? c + 1 : st;
}

// Where the made edges of loop l run, when they run in one piece short of the whole loop:
// the corner the run starts from and the first corner after it.
template <class Made>
std::pair<Index, Index> MadeRun(const Plan& p, Index l, Made made) {
    Index i = p.loopStart[static_cast<std::size_t>(l)];
    while (!made(i) || made(LoopPrev(p, i, l)))
        ++i;
    Index j = LoopNext(p, i, l);
    while (made(j))
        j = LoopNext(p, j, l);
    return {i, j};
}

// The order in which the recorded build makes a mesh face by face, when it can.
//
// Most meshes are discs and spheres, and those are made face by face: the first face of a
// shell from one vertex (MVFS, MEV round it, MEF to close it), every other face cut off the
// face still open, along the edges it shares with the faces made already (an MEV for each of
// its corners not made yet, then MEF). A face can be cut off when those edges run in one
// piece and none of its other corners is made, so that the made part stays a disc; a face
// that cannot waits until a neighbour's turn changes that. What is left open at the end is
// the shell's boundary, or, for a closed shell, its last face. A shell with more than one
// boundary, or with a handle, gets stuck on the way.
//
// The faces go in the mesh's own order wherever they can. Each one then mostly starts from
// the edge the one before it made, whose half-edges are already at the heads of their loop
// and vertex, so few marks are needed.
class FaceOrder {
  public:
    FaceOrder(const Plan& p, const Table<SlotFan>& slot, const Table<Index>& corner)
        : p_(p), slot_(slot), corner_(corner) {}

    // False when some shell cannot be made face by face.
    bool Find() {
        const std::size_t loops = p_.loopStart.size();
        const auto faces = static_cast<std::size_t>(p_.faceLoops);
        Table<char> bounded(static_cast<std::size_t>(p_.shells), 0);
        for (std::size_t l = faces; l < loops; ++l) {
            char& b = bounded[static_cast<std::size_t>(ShellOfLoop(static_cast<Index>(l)))];
            if (b != 0) return false;
            b = 1;
        }
        // Everything below works on corners, which lie face by face as the faces are met,
        // rather than on slots, which lie vertex by vertex.
        const std::size_t corners = p_.loopSlot.size();
        across_.resize(corners);
        loopOf_.resize(corners);
        for (std::size_t l = 0; l < loops; ++l) {
            for (Index c = p_.loopStart[l]; c < p_.loopStart[l] + p_.loopCount[l]; ++c) {
                const SlotFan& fan = slot_[static_cast<std::size_t>(p_.loopSlot[static_cast<std::size_t>(c)])];
                across_[static_cast<std::size_t>(c)] = corner_[static_cast<std::size_t>(fan.mate)];
                loopOf_[static_cast<std::size_t>(c)] = static_cast<Index>(l);
                // An edge with both sides in one loop is no edge to cut a face off along.
                if (slot_[static_cast<std::size_t>(fan.mate)].loop == static_cast<Index>(l)) return false;
            }
        }
        built_.assign(faces, 0);
        runs_.assign(faces, 0);
        madeCorners_.assign(faces, 0);
        state_.assign(faces, kPending);
        edgeMade_.assign(corners, 0);
        started_.assign(static_cast<std::size_t>(p_.shells), 0);
        order_.reserve(faces);
        for (Index l = 0; l < p_.faceLoops; ++l) {
            if (state_[static_cast<std::size_t>(l)] == kCut) continue;
            if (!Ready(l)) {
                state_[static_cast<std::size_t>(l)] = kWaiting;
                continue;
            }
            // On across each face's closing edge while the face there can follow, then to
            // the faces that waited, then on in the mesh's order.
            Index next = Cut(l);
            for (;;) {
                if (next != kNone && state_[static_cast<std::size_t>(next)] != kCut && Ready(next)) {
                    next = Cut(next);
                    continue;
                }
                if (waiting_.empty()) break;
                next = waiting_.back();
                waiting_.pop_back();
                if (state_[static_cast<std::size_t>(next)] != kWaiting) next = kNone;
            }
        }
        // Per closed shell one face is left, all of whose edges are made.
        last_.assign(static_cast<std::size_t>(p_.shells), kNone);
        for (Index l = 0; l < p_.faceLoops; ++l) {
            if (state_[static_cast<std::size_t>(l)] == kCut) continue;
            const auto s = static_cast<std::size_t>(ShellOfLoop(l));
            if (bounded[s] != 0 || last_[s] != kNone || built_[static_cast<std::size_t>(l)] != Count(l))
                return false;
            last_[s] = l;
        }
        for (std::size_t s = 0; s < last_.size(); ++s) {
            if (bounded[s] == 0 && last_[s] == kNone) return false;
        }
        return true;
    }

    // The faces in the order they are made, a shell's first face as -1 - its loop.
    const Table<Index>& Order() const { return order_; }
    // Per shell: the face closed last, or kNone for a shell with a boundary.
    const Table<Index>& Last() const { return last_; }
    // Per corner: the corner across its edge.
    const Table<Index>& Across() const { return across_; }

    Index ShellOfLoop(Index l) const {
        return p_.shellOf[static_cast<std::size_t>(p_.loopVertex[static_cast<std::size_t>(p_.loopStart[static_cast<std::size_t>(l)])])];
    }

  private:
    static constexpr char kPending = 0, kWaiting = 1, kCut = 2;

    Index Count(Index l) const { return p_.loopCount[static_cast<std::size_t>(l)]; }
    bool EdgeMade(Index c) const { return edgeMade_[static_cast<std::size_t>(c)] != 0; }

    // The made edges run in one piece, short of the whole loop, and no other corner is made.
    bool Ready(Index l) const {
        const auto i = static_cast<std::size_t>(l);
        if (built_[i] == 0) return started_[static_cast<std::size_t>(ShellOfLoop(l))] == 0;
        return built_[i] < Count(l) && runs_[i] == 1 && madeCorners_[i] == built_[i] + 1;
    }

    void Touch(Index l) {
        if (state_[static_cast<std::size_t>(l)] == kWaiting) waiting_.push_back(l);
    }

    void MakeVertex(Index v) {
        const Index b = p_.slotStart[static_cast<std::size_t>(v)];
        for (Index s = b; s < b + p_.slotCount[static_cast<std::size_t>(v)]; ++s) {
            const Index l = slot_[static_cast<std::size_t>(s)].loop;
            if (l >= p_.faceLoops) continue;
            ++madeCorners_[static_cast<std::size_t>(l)];
            Touch(l);
        }
    }

    // A made edge joins the runs of made edges on either side of it in each of its loops.
    void MakeEdge(Index corner) {
        const Index other = across_[static_cast<std::size_t>(corner)];
        edgeMade_[static_cast<std::size_t>(corner)] = 1;
        edgeMade_[static_cast<std::size_t>(other)] = 1;
        for (const Index c : {corner, other}) {
            const Index l = loopOf_[static_cast<std::size_t>(c)];
            if (l >= p_.faceLoops) continue;
            const auto i = static_cast<std::size_t>(l);
            ++built_[i];
            runs_[i] += 1 - (EdgeMade(LoopPrev(p_, c, l)) ? 1 : 0) - (EdgeMade(LoopNext(p_, c, l)) ? 1 : 0);
            Touch(l);
        }
    }

    // Cuts the face off and returns the face loop across the edge that closed it, or kNone.
    Index Cut(Index l) {
        state_[static_cast<std::size_t>(l)] = kCut;
        const Index st = p_.loopStart[static_cast<std::size_t>(l)], end = st + Count(l);
        if (built_[static_cast<std::size_t>(l)] == 0) {
            started_[static_cast<std::size_t>(ShellOfLoop(l))] = 1;
            order_.push_back(-1 - l);
            for (Index c = st; c < end; ++c)
                MakeVertex(p_.loopVertex[static_cast<std::size_t>(c)]);
            for (Index c = st; c < end; ++c)
                MakeEdge(c);
            return AcrossFace(st);
        }
        order_.push_back(l);
        const auto [i, j] = MadeRun(p_, l, [&](Index c) { return EdgeMade(c); });
        for (Index c = LoopNext(p_, j, l); c != i; c = LoopNext(p_, c, l))
            MakeVertex(p_.loopVertex[static_cast<std::size_t>(c)]);
        for (Index c = j; c != i; c = LoopNext(p_, c, l))
            MakeEdge(c);
        return AcrossFace(j);
    }

    Index AcrossFace(Index c) const {
        const Index l = loopOf_[static_cast<std::size_t>(across_[static_cast<std::size_t>(c)])];
        return l < p_.faceLoops ? l : kNone;
    }

    const Plan& p_;
    const Table<SlotFan>& slot_;
    const Table<Index>& corner_;
    Table<Index> across_, loopOf_;
    // Per face loop: its made edges, the pieces they run in, its corners whose vertex is made.
    Table<Index> built_, runs_, madeCorners_;
    // Per corner: whether its edge is made.
    Table<char> edgeMade_;
    Table<char> state_, started_;
    Table<Index> order_, last_;
    std::vector<Index> waiting_;
};

// Room in the open step's record list for about all the records a build makes, grown once:
// grown record by record it moves millions of handles several times over. An edge makes at
// most seven records (a tree edge: two marks, MEV, its point made and tied, its curve made
// and tied; any other: three marks, MEF or MEKR, its curve made and tied), a loop two (its
// surface made and tied); handles and shells add a few, which growing takes as usual. The
// spare room goes back when the step closes.
void ReserveRecords(znModel* model, std::int64_t edges, std::int64_t loops) {
    znHistory* history = model->History();
    if (history == nullptr || history->State() != znHistory::kOpen || history->Current() == nullptr) return;
    znRecordList& records = history->Current()->Records();
    const std::int64_t wanted = records.Size() + 7 * edges + 2 * loops;
    if (wanted > std::numeric_limits<std::int32_t>::max()) return;
    try {
        records.ReserveExactly(static_cast<std::int32_t>(wanted));
    } catch (const znErrNoMemory&) {
        // Room that cannot be had at once may still come record by record.
    }
}

// Takes the records written to the open step since it was made back out again, unless the
// build that wrote them is kept.
class WrittenRecords {
  public:
    explicit WrittenRecords(znHistory* history)
        : list_(history != nullptr && history->State() == znHistory::kOpen && history->Current() != nullptr
                    ? &history->Current()->Records()
                    : nullptr),
          size_(list_ != nullptr ? list_->Size() : 0) {}
    ~WrittenRecords() {
        if (list_ != nullptr && !kept_) list_->SetSize(size_);
    }
    WrittenRecords(const WrittenRecords&) = delete;
    WrittenRecords& operator=(const WrittenRecords&) = delete;

    void Keep() { kept_ = true; }

  private:
    znRecordList* list_;
    std::int32_t size_;
    bool kept_ = false;
};

// The face-by-face build (see FaceOrder) without running its Euler operations one at a time.
// The operations are followed on index tables instead, the new elements numbered in the order
// the operations would make them, and each operation's records are written as the operation
// itself writes them. The elements are then made kind by kind, numbered and linked as the
// one-pass build makes them, with the links, heads and ids the operations would have left.
// Undo runs the records' inverses on these elements, and redo makes them again through the
// operations themselves, so the two must agree exactly; the operations' own steps are
// mirrored below one by one for that reason. Checks the operations make are left out: the
// face order has shown that every step finds what it needs.
//
// Made so, the elements lie kind by kind in memory, and the build touches each once or twice
// rather than in every operation around it, with a check and a lookup each time: about half
// the time the operations take.
class FaceByFaceBuild {
  public:
    FaceByFaceBuild(znModel* model, const Plan& p, const FaceOrder& order, const znPolygon& mesh, int kind)
        : model_(model), history_(model->History()), p_(p), order_(order), mesh_(mesh), kind_(kind & 7) {}

    znArray<znSs*> Run(znArray<znPoint*>& pointsOut) {
        znbasic0::CheckRecordable(model_, ZN_OP_MVFS);
        const auto points = static_cast<Index>(p_.slotStart.size());
        const auto loops = static_cast<Index>(p_.loopStart.size());
        const auto edges = static_cast<Index>(p_.edgeSlot.size());
        const std::int64_t extra = 3 * std::int64_t{points} + 2 * std::int64_t{loops} + 4 * std::int64_t{edges} +
                                   2 * std::int64_t{p_.shells} + p_.faceLoops;
        CheckedCount(extra);
        ReserveRecords(model_, edges, loops);

        MadeElements made(model_, p_.shells, loops, edges, points);
        BulkNumbering numbering(model_, extra);
        WrittenRecords written(history_);
        // The ids the operations would give: each kind's next ones, in the order made.
        const std::pair<int, std::int64_t> counts[] = {
            {ZN_KIND_SHELL, p_.shells}, {ZN_KIND_SS, p_.shells},     {ZN_KIND_FACE, loops},
            {ZN_KIND_LOOP, loops},      {ZN_KIND_EDGE, edges},       {ZN_KIND_HALF_EDGE, 2 * std::int64_t{edges}},
            {ZN_KIND_VERTEX, points},   {ZN_KIND_SURFACE, p_.faceLoops}, {ZN_KIND_CURVE, edges},
            {ZN_KIND_PT_DATA, points},  {ZN_KIND_POINT, points}};
        for (const auto& [kind, count] : counts) {
            base_[kind] = numbering.Last(kind);
            if (base_[kind] + count > INT_MAX) throw znErrOverflow(znbasic0::kTopo, znbasic0::kLineNoNextId);
        }

        half_.reserve(2 * static_cast<std::size_t>(edges));
        edgeShell_.reserve(static_cast<std::size_t>(edges));
        edgeFirst_.reserve(static_cast<std::size_t>(edges));
        edgeSecond_.reserve(static_cast<std::size_t>(edges));
        faceShell_.reserve(static_cast<std::size_t>(loops));
        loopHead_.reserve(static_cast<std::size_t>(loops));
        vertexShell_.reserve(static_cast<std::size_t>(points));
        vertexHead_.reserve(static_cast<std::size_t>(points));
        vertexPoint_.reserve(static_cast<std::size_t>(points));
        surfaceFace_.reserve(static_cast<std::size_t>(p_.faceLoops));
        madeShell_.assign(static_cast<std::size_t>(p_.shells), kNone);
        cornerHalf_.assign(p_.loopSlot.size(), kNone);
        made_ = &made;

        for (const Index entry : order_.Order()) {
            if (entry < 0) {
                const Index l = -1 - entry;
                TieSurface(FirstFace(l, order_.ShellOfLoop(l)));
            } else {
                TieSurface(CutOffFace(entry));
            }
        }
        // A closed shell's last face is the one left open; a shell with a boundary leaves
        // its boundary open, and that face has no surface.
        for (const Index last : order_.Last()) {
            if (last != kNone) TieSurface(Half(cornerHalf_[static_cast<std::size_t>(p_.loopStart[static_cast<std::size_t>(last)])]).loop);
        }
        Drop(cornerHalf_);
        // Two half-edges an edge, as the ids above were checked for: the first MEV of a shell
        // takes its lone half-edge for the new edge.
        ZN_ASSERT(half_.size() == 2 * static_cast<std::size_t>(edges), "znBasic0Gen", 310);

        znArray<znSs*> result = Make(made, numbering, pointsOut);
        written.Keep();
        return result;
    }

  private:
    // A half-edge as the operations leave it: its neighbours in its loop, its loop (the
    // index of its face, as each operation makes one face with one loop), vertex and edge.
    struct HalfLinks {
        Index next, prev, loop, vertex, edge;
    };

    HalfLinks& Half(Index h) { return half_[static_cast<std::size_t>(h)]; }
    int Id(int kind, Index i) const { return base_[kind] + i + 1; }
    int HalfId(Index h) const { return Id(ZN_KIND_HALF_EDGE, h); }

    Index NewHalf() {
        half_.push_back({kNone, kNone, kNone, kNone, kNone});
        return static_cast<Index>(half_.size() - 1);
    }
    Index NewShell() { return shells_++; }
    Index NewFace(Index shell) {
        faceShell_.push_back(shell);
        loopHead_.push_back(kNone);
        return static_cast<Index>(faceShell_.size() - 1);
    }
    Index NewEdge(Index shell) {
        edgeShell_.push_back(shell);
        edgeFirst_.push_back(kNone);
        edgeSecond_.push_back(kNone);
        return static_cast<Index>(edgeShell_.size() - 1);
    }
    Index NewVertex(Index shell) {
        vertexShell_.push_back(shell);
        vertexHead_.push_back(kNone);
        return static_cast<Index>(vertexShell_.size() - 1);
    }

    // The operations' insertion of a half-edge of the edge into the loop at the vertex: a new
    // one ringing to itself when at is none, at itself when it has no edge, otherwise the
    // spare linked in just before at.
    Index AddHalf(Index loop, Index edge, Index vertex, Index at, bool first, Index spare) {
        Index he = spare;
        if (at == kNone) {
            Half(he).next = Half(he).prev = he;
        } else if (Half(at).edge == kNone) {
            he = at;
        } else {
            const Index before = Half(at).prev;
            Half(he).prev = before;
            Half(he).next = at;
            Half(before).next = he;
            Half(at).prev = he;
        }
        HalfLinks& h = Half(he);
        h.loop = loop;
        h.edge = edge;
        h.vertex = vertex;
        if (edge != kNone) (first ? edgeFirst_ : edgeSecond_)[static_cast<std::size_t>(edge)] = he;
        return he;
    }

    void ExchangeSuccessors(Index x, Index y) {
        const Index sx = Half(x).next, sy = Half(y).next;
        Half(x).next = sy;
        Half(sy).prev = x;
        Half(y).next = sx;
        Half(sx).prev = y;
    }

    // MVFS: half-edge, shell, face with its loop and vertex, numbered in that order.
    Index Mvfs() {
        const Index spare = NewHalf();
        const Index s = NewShell();
        const Index f = NewFace(s);
        const Index v = NewVertex(s);
        const Index he = AddHalf(f, kNone, v, kNone, true, spare);
        vertexHead_[static_cast<std::size_t>(v)] = he;
        loopHead_[static_cast<std::size_t>(f)] = he;
        history_->AddMvfs(HalfId(he), Id(ZN_KIND_SHELL, s), Id(ZN_KIND_FACE, f), Id(ZN_KIND_LOOP, f),
                          Id(ZN_KIND_VERTEX, v));
        return he;
    }

    // MEV at he, which heads its loop and vertex.
    void Mev(Index he) {
        const Index v = Half(he).vertex, loop = Half(he).loop;
        const Index s = vertexShell_[static_cast<std::size_t>(v)];
        const Index e = NewEdge(s);
        const Index nv = NewVertex(s);
        const Index spare1 = Half(he).edge != kNone ? NewHalf() : kNone;
        const Index spare2 = NewHalf();
        const Index h1 = AddHalf(loop, e, v, he, true, spare1);
        const Index h2 = AddHalf(loop, e, nv, he, false, spare2);
        loopHead_[static_cast<std::size_t>(loop)] = h2;
        vertexHead_[static_cast<std::size_t>(v)] = h1;
        vertexHead_[static_cast<std::size_t>(nv)] = h2;
        history_->AddMev(HalfId(he), HalfId(h2), HalfId(h1), Id(ZN_KIND_EDGE, e), Id(ZN_KIND_VERTEX, nv));
    }

    // MEF from a, which heads its loop and vertex, to b, which heads its vertex: the
    // half-edges from a up to b go to the new face.
    void Mef(Index a, Index b) {
        const Index va = Half(a).vertex, vb = Half(b).vertex, la = Half(a).loop;
        const Index s = vertexShell_[static_cast<std::size_t>(va)];
        const Index nf = NewFace(s);
        const Index ne = NewEdge(s);
        const Index spare1 = Half(a).edge != kNone ? NewHalf() : kNone;
        const Index spare2 = Half(b).edge != kNone || b == a ? NewHalf() : kNone;
        for (Index x = a; x != b; x = Half(x).next)
            Half(x).loop = nf;
        const Index h1 = AddHalf(la, ne, va, a, true, spare1);
        const Index h2 = AddHalf(nf, ne, vb, b, false, spare2);
        ExchangeSuccessors(h1, h2);
        loopHead_[static_cast<std::size_t>(la)] = h1;
        loopHead_[static_cast<std::size_t>(nf)] = h2;
        vertexHead_[static_cast<std::size_t>(va)] = h1;
        vertexHead_[static_cast<std::size_t>(vb)] = h2;
        history_->AddMef(HalfId(a), HalfId(b), HalfId(h1), HalfId(h2), Id(ZN_KIND_FACE, nf), Id(ZN_KIND_LOOP, nf),
                         Id(ZN_KIND_EDGE, ne));
    }

    // The marks that put a half-edge at the head of its loop or of its vertex's half-edges,
    // made only where it is not there already.
    void LeadLoop(Index h) {
        Index& head = loopHead_[static_cast<std::size_t>(Half(h).loop)];
        if (head == h) return;
        history_->AddMrkhflp(HalfId(h), HalfId(head));
        head = h;
    }
    void LeadVertex(Index h) {
        Index& head = vertexHead_[static_cast<std::size_t>(Half(h).vertex)];
        if (head == h) return;
        history_->AddMrkhfvx(HalfId(h), HalfId(head));
        head = h;
    }

    // The point of vertex v (each vertex gets its point as it is made, so the point has the
    // vertex's place in the order), made now: its record keeps a copy of it.
    void TiePoint(Index v, Index meshPoint) {
        znPoint* pt = NewPoint(mesh_.Points()[meshPoint], model_->Tolerance());
        made_->points.push_back(pt);
        vertexPoint_.push_back(meshPoint);
        history_->AddMpt(Id(ZN_KIND_POINT, v), Id(ZN_KIND_PT_DATA, v), pt);
        history_->AddTpt3(Id(ZN_KIND_VERTEX, v), Id(ZN_KIND_POINT, v));
    }
    // Likewise each edge gets its curve, and the curve has the edge's place.
    void TieCurve(Index e) {
        history_->AddMcv(Id(ZN_KIND_CURVE, e), 0, &blankCurve_);
        history_->AddTcv3(Id(ZN_KIND_EDGE, e), Id(ZN_KIND_CURVE, e));
    }
    void TieSurface(Index f) {
        const auto sf = static_cast<Index>(surfaceFace_.size());
        surfaceFace_.push_back(f);
        history_->AddMsf(Id(ZN_KIND_SURFACE, sf), 0, &blankSurface_);
        history_->AddTsf3(Id(ZN_KIND_FACE, f), Id(ZN_KIND_SURFACE, sf));
    }

    // The half-edges of corner c's edge: h on the corner's side, m across.
    void MadeCorner(Index c, Index h, Index m) {
        cornerHalf_[static_cast<std::size_t>(c)] = h;
        cornerHalf_[static_cast<std::size_t>(order_.Across()[static_cast<std::size_t>(c)])] = m;
    }

    // MEV at the head of its loop and vertex, the new vertex that of corner c, whose edge
    // the half-edge back is the corner's: the next MEV or the MEF goes on from it.
    Index MevCorner(Index at, Index c) {
        LeadLoop(at);
        LeadVertex(at);
        const Index v = Half(at).vertex, loop = Half(at).loop;
        Mev(at);
        const Index out = vertexHead_[static_cast<std::size_t>(v)];
        const Index back = loopHead_[static_cast<std::size_t>(loop)];
        MadeCorner(c, back, out);
        TiePoint(Half(back).vertex, p_.loopVertex[static_cast<std::size_t>(c)]);
        TieCurve(Half(out).edge);
        return back;
    }

    // MEF from a to b, the new loop's half-edge that of corner c; returns the new face.
    Index MefCorner(Index a, Index b, Index c) {
        LeadLoop(a);
        LeadVertex(a);
        LeadVertex(b);
        const Index va = Half(a).vertex, vb = Half(b).vertex;
        Mef(a, b);
        const Index inner = vertexHead_[static_cast<std::size_t>(vb)];
        MadeCorner(c, inner, vertexHead_[static_cast<std::size_t>(va)]);
        TieCurve(Half(inner).edge);
        return Half(inner).loop;
    }

    // A shell's first face: from its first corner round backwards, so that the loop MEF
    // cuts off runs the face's way. The shell's shape element comes with its first vertex.
    Index FirstFace(Index l, Index planShell) {
        const Index st = p_.loopStart[static_cast<std::size_t>(l)];
        const Index n = p_.loopCount[static_cast<std::size_t>(l)];
        Index at = Mvfs();
        const Index s = shells_ - 1;
        madeShell_[static_cast<std::size_t>(planShell)] = s;
        const Index first = Half(at).vertex;
        TiePoint(first, p_.loopVertex[static_cast<std::size_t>(st)]);
        history_->AddMss(Id(ZN_KIND_SS, s));
        if (kind_ != 0) history_->AddTtyss(Id(ZN_KIND_SS, s), kind_);
        history_->AddTss(Id(ZN_KIND_SHELL, s), Id(ZN_KIND_SS, s));
        for (Index c = st + n - 1; c > st; --c)
            at = MevCorner(at, c);
        return MefCorner(at, vertexHead_[static_cast<std::size_t>(first)], st);
    }

    // A face cut off the open one along its run of made edges, from corner i to corner j:
    // the corners after j up to i are made (MEV back from i), then the edge from j closes it.
    Index CutOffFace(Index l) {
        const auto [i, j] =
            MadeRun(p_, l, [&](Index c) { return cornerHalf_[static_cast<std::size_t>(c)] != kNone; });
        const Index b = Half(cornerHalf_[static_cast<std::size_t>(LoopPrev(p_, j, l))]).next;
        Index a = cornerHalf_[static_cast<std::size_t>(i)];
        for (Index c = LoopPrev(p_, i, l); c != j; c = LoopPrev(p_, c, l))
            a = MevCorner(a, c);
        return MefCorner(a, b, j);
    }

    // The elements, kind by kind in the order the operations would make them, stamped as
    // the operations stamp them, then linked as they left them.
    znArray<znSs*> Make(MadeElements& made, BulkNumbering& numbering, znArray<znPoint*>& pointsOut) {
        for (Index s = 0; s < shells_; ++s) {
            made.shells.push_back(new znShell(model_));
            numbering.Number<ZN_KIND_SHELL>(made.shells.back());
            made.shells.back()->Stamp();
        }
        for (Index s = 0; s < shells_; ++s) {
            made.ss.push_back(new znSs(model_));
            made.ss.back()->SetShapeKind(kind_);
            numbering.Number<ZN_KIND_SS>(made.ss.back());
        }
        for (const Index s : faceShell_) {
            made.faces.push_back(new znFace(made.shells[static_cast<std::size_t>(s)]));
            numbering.Number<ZN_KIND_FACE>(made.faces.back());
            made.faces.back()->Stamp();
        }
        for (znFace* face : made.faces) {
            made.loops.push_back(new znLoop(face));
            numbering.Number<ZN_KIND_LOOP>(made.loops.back());
        }
        for (const Index s : edgeShell_) {
            made.edges.push_back(new znEdge(made.shells[static_cast<std::size_t>(s)]));
            numbering.Number<ZN_KIND_EDGE>(made.edges.back());
            made.edges.back()->Stamp();
        }
        for (std::size_t h = 0; h < half_.size(); ++h) {
            made.halves.push_back(new znHalfEdge);
            numbering.Number<ZN_KIND_HALF_EDGE>(made.halves.back());
        }
        for (const Index s : vertexShell_) {
            made.vertices.push_back(new znVertex(made.shells[static_cast<std::size_t>(s)]));
            numbering.Number<ZN_KIND_VERTEX>(made.vertices.back());
            made.vertices.back()->Stamp();
        }
        for (const Index f : surfaceFace_)
            MakeOwnedSurface(model_, numbering, made.faces[static_cast<std::size_t>(f)]);
        for (znEdge* edge : made.edges)
            MakeOwnedCurve(model_, numbering, edge);
        NumberPoints(model_, numbering, made.points);
        numbering.Flush();
        znArray<znSs*> out(p_.shells);
        znArray<znPoint*> pointsMade(static_cast<std::int32_t>(p_.slotStart.size()));
        made.Commit();

        const auto halfAt = [&](Index h) { return made.halves[static_cast<std::size_t>(h)]; };
        for (std::size_t h = 0; h < half_.size(); ++h) {
            const HalfLinks& links = half_[h];
            znHalfEdge* he = made.halves[h];
            he->SetNext(halfAt(links.next));
            he->SetPrev(halfAt(links.prev));
            he->SetLoop(made.loops[static_cast<std::size_t>(links.loop)]);
            he->SetVertex(made.vertices[static_cast<std::size_t>(links.vertex)]);
            if (links.edge != kNone) he->SetEdge(made.edges[static_cast<std::size_t>(links.edge)]);
        }
        for (std::size_t e = 0; e < made.edges.size(); ++e)
            made.edges[e]->SetHalfEdges(halfAt(edgeFirst_[e]), halfAt(edgeSecond_[e]));
        for (std::size_t f = 0; f < made.faces.size(); ++f) {
            made.loops[f]->SetFirstHalfEdge(halfAt(loopHead_[f]));
            made.faces[f]->SetOuterLoop(made.loops[f]);
        }
        for (std::size_t v = 0; v < made.vertices.size(); ++v) {
            znVertex* vertex = made.vertices[v];
            znPoint* pt = made.points[v];
            vertex->SetHalfEdge(halfAt(vertexHead_[v]));
            vertex->SetPoint(pt);
            pt->SetLink(vertex);
            pointsMade[vertexPoint_[v]] = pt;
        }
        for (std::size_t s = 0; s < made.shells.size(); ++s) {
            made.shells[s]->SetShape(made.ss[s]);
            made.ss[s]->SetShell(made.shells[s]);
        }
        for (Index s = 0; s < p_.shells; ++s)
            out[s] = made.ss[static_cast<std::size_t>(madeShell_[static_cast<std::size_t>(s)])];
        pointsOut = pointsMade;
        return out;
    }

    znModel* model_;
    znHistory* history_;
    const Plan& p_;
    const FaceOrder& order_;
    const znPolygon& mesh_;
    const int kind_;
    MadeElements* made_ = nullptr;
    std::array<int, 64> base_{};
    const znCurve blankCurve_;
    const znSurface blankSurface_;

    Table<HalfLinks> half_;
    Index shells_ = 0;
    Table<Index> faceShell_, loopHead_;
    Table<Index> edgeShell_, edgeFirst_, edgeSecond_;
    Table<Index> vertexShell_, vertexHead_, vertexPoint_;
    Table<Index> surfaceFace_;
    // Per shell of the plan, the shell in the order made.
    Table<Index> madeShell_;
    // Per corner: the half-edge of its edge on its side, kNone while the edge is not made.
    Table<Index> cornerHalf_;
};

class RecordedBuild {
  public:
    RecordedBuild(znBasic0& basic, znModel* model, const Plan& p, const znPolygon& mesh, int kind)
        : b_(basic), model_(model), p_(p), mesh_(mesh), kind_(kind) {}

    znArray<znSs*> Run(znArray<znPoint*>& pointsOut) {
        Prepare();
        {
            FaceOrder order(p_, slot_, corner_);
            if (order.Find()) return FaceByFaceBuild(model_, p_, order, mesh_, kind_).Run(pointsOut);
        }
        const Index points = static_cast<Index>(p_.slotStart.size());
        // Room in the element table for everything at once, as the one-pass build makes it.
        const std::int64_t loops = static_cast<std::int64_t>(p_.loopStart.size());
        const std::int64_t edges = static_cast<std::int64_t>(p_.edgeSlot.size());
        model_->ElementTable()->Resize(
            0, nullptr, nullptr, CheckedCount(4 * std::int64_t{points} + 2 * loops + 5 * edges));
        ReserveRecords(model_, edges, loops);
        points_ = znArray<znPoint*>(points);
        znArray<znSs*> result;
        for (Index v = 0; v < points; ++v) {
            if (vertex_[static_cast<std::size_t>(v)] == nullptr) result.Append(Tree(v));
        }
        PlanLoops();
        for (Index e = 0; e < static_cast<Index>(p_.edgeSlot.size()); ++e) {
            if (kindOf_[static_cast<std::size_t>(e)] == kHandle) Join(p_.edgeSlot[static_cast<std::size_t>(e)]);
        }
        for (auto it = cutSlots_.rbegin(); it != cutSlots_.rend(); ++it)
            CutOff(*it);
        Finish(result);
        pointsOut = points_;
        return result;
    }

  private:
    static constexpr char kTree = 1, kDual = 2, kHandle = 3;
    // Fans of more slots than this find their made neighbours through an ordered set.
    static constexpr Index kScanned = 32;

    void Prepare() {
        const std::size_t slots = p_.neighbour.size();
        const auto points = p_.slotStart.size();
        out_.assign(slots, nullptr);
        vertex_.assign(points, nullptr);
        slot_.resize(slots);
        for (std::size_t v = 0; v < points; ++v) {
            for (Index s = p_.slotStart[v]; s < p_.slotStart[v] + p_.slotCount[v]; ++s)
                slot_[static_cast<std::size_t>(s)] = {kNone, p_.slotEdge[static_cast<std::size_t>(s)], kNone,
                                                      p_.slotStart[v], p_.slotCount[v]};
        }
        for (std::size_t s = 0; s < slots; ++s) {
            if (p_.slotSide[s] == 0) continue;
            const Index first = p_.edgeSlot[static_cast<std::size_t>(p_.slotEdge[s])];
            slot_[s].mate = first;
            slot_[static_cast<std::size_t>(first)].mate = static_cast<Index>(s);
        }
        corner_.resize(slots);
        for (std::size_t l = 0; l < p_.loopStart.size(); ++l) {
            for (Index c = p_.loopStart[l]; c < p_.loopStart[l] + p_.loopCount[l]; ++c) {
                const auto s = static_cast<std::size_t>(p_.loopSlot[static_cast<std::size_t>(c)]);
                slot_[s].loop = static_cast<Index>(l);
                corner_[s] = c;
            }
        }
        kindOf_.assign(p_.edgeSlot.size(), 0);
    }

    Index Mate(Index slot) const { return slot_[static_cast<std::size_t>(slot)].mate; }

    // The half-edge leaving the slot's vertex in the corner the slot's edge goes into: that of
    // the nearest made slot before it in the fan, or the vertex's lone half-edge.
    znHalfEdge* Before(Index slot) const {
        const SlotFan& fan = slot_[static_cast<std::size_t>(slot)];
        const Index b = fan.start, m = fan.count;
        const Index i = slot - b;
        if (m > kScanned) {
            const auto found = made_.find(b);
            if (found == made_.end() || found->second.empty()) return lone_;
            const std::set<Index>& set = found->second;
            auto it = set.lower_bound(i);
            const Index j = it == set.begin() ? *set.rbegin() : *--it;
            return out_[static_cast<std::size_t>(b + j)];
        }
        for (Index k = 1; k < m; ++k) {
            const Index j = i - k >= 0 ? i - k : i - k + m;
            if (znHalfEdge* h = out_[static_cast<std::size_t>(b + j)]) return h;
        }
        return lone_;
    }

    void SetOut(Index slot, znHalfEdge* h) {
        out_[static_cast<std::size_t>(slot)] = h;
        const SlotFan& fan = slot_[static_cast<std::size_t>(slot)];
        if (fan.count > kScanned) made_[fan.start].insert(slot - fan.start);
    }

    // The ties skip the refresh of the faces around: none of the shell's faces has a
    // surface before step 4 and nothing has cached geometry of them (the surfaces of step 4
    // are tied as nothing looks at them), so there is nothing to drop, only millions of
    // faces to walk.
    void TiePoint(znVertex* vertex, Index v) {
        auto pt = std::make_unique<znPoint>(new znPtData(mesh_.Points()[v]), model_->Tolerance());
        b_.Mpt(pt.get(), model_);
        znPoint* tied = pt.release();
        b_.Tpt3AfterDetach(vertex, tied);
        vertex_[static_cast<std::size_t>(v)] = vertex;
        points_[v] = tied;
    }

    void TieCurve(znEdge* edge) {
        auto cv = std::make_unique<znCurve>();
        b_.Mcv(cv.get(), model_);
        b_.Tcv3AfterDetach(edge, cv.release());
    }

    // The marks that put a half-edge at the head of its loop or of its vertex's half-edges,
    // made only where it is not there already (where the mark would record nothing).
    void LeadLoop(znHalfEdge* h) {
        if (h->Loop()->FirstHalfEdge() != h) b_.Mrkhflp(h);
    }
    void LeadVertex(znHalfEdge* h) {
        if (h->Vertex()->HalfEdge() != h) b_.Mrkhfvx(h);
    }

    void TieSurface(znFace* face) {
        auto sf = std::make_unique<znSurface>();
        b_.Msf(sf.get(), model_);
        b_.Tsf3AfterDetach(face, sf.release());
    }

    // Step 1 for the shell of vertex root: its shape element.
    znSs* Tree(Index root) {
        znHalfEdge* he = b_.Mvfs(model_);
        TiePoint(he->Vertex(), root);
        znSs* ss = b_.Mss(model_);
        b_.Ttyss(ss, kind_);
        b_.Tss(he->Vertex()->Shell(), ss);
        lone_ = he;
        std::vector<Index> queue{root};
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const Index u = queue[q];
            const Index b = p_.slotStart[static_cast<std::size_t>(u)];
            const Index m = p_.slotCount[static_cast<std::size_t>(u)];
            // From the edge that reached u, so that each new edge follows the one made before.
            Index start = 0;
            while (start < m && out_[static_cast<std::size_t>(b + start)] == nullptr)
                ++start;
            if (start == m) start = 0;
            // The fan from start round to just before it, wrapping without a division.
            for (Index k = 0, s = b + start; k < m; ++k, s = s + 1 < b + m ? s + 1 : b) {
                const Index w = p_.neighbour[static_cast<std::size_t>(s)];
                if (vertex_[static_cast<std::size_t>(w)] != nullptr) continue;
                znHalfEdge* at = Before(s);
                LeadLoop(at);
                LeadVertex(at);
                b_.Mev(at);
                znVertex* uv = vertex_[static_cast<std::size_t>(u)];
                znHalfEdge* h1 = uv->HalfEdge();
                znHalfEdge* h2 = at->Loop()->FirstHalfEdge();
                SetOut(s, h1);
                SetOut(Mate(s), h2);
                kindOf_[static_cast<std::size_t>(slot_[static_cast<std::size_t>(s)].edge)] = kTree;
                TiePoint(h2->Vertex(), w);
                TieCurve(h1->Edge());
                queue.push_back(w);
            }
            lone_ = nullptr;
        }
        return ss;
    }

    // The spanning tree of the loops across the edges outside the vertex tree, from the
    // first loop of each shell; edges outside both trees close handles.
    void PlanLoops() {
        const std::size_t loops = p_.loopStart.size();
        Table<char> seen(loops, 0);
        loopOrder_.reserve(loops);
        cutSlots_.reserve(loops);
        for (std::size_t root = 0; root < loops; ++root) {
            if (seen[root]) continue;
            seen[root] = 1;
            std::size_t q = loopOrder_.size();
            loopOrder_.push_back(static_cast<Index>(root));
            for (; q < loopOrder_.size(); ++q) {
                const auto f = static_cast<std::size_t>(loopOrder_[q]);
                for (Index c = p_.loopStart[f]; c < p_.loopStart[f] + p_.loopCount[f]; ++c) {
                    const Index s = p_.loopSlot[static_cast<std::size_t>(c)];
                    const auto e = static_cast<std::size_t>(slot_[static_cast<std::size_t>(s)].edge);
                    if (kindOf_[e] != 0) continue;
                    const Index across = Mate(s);
                    const auto g = static_cast<std::size_t>(slot_[static_cast<std::size_t>(across)].loop);
                    if (seen[g]) continue;
                    seen[g] = 1;
                    kindOf_[e] = kDual;
                    cutSlots_.push_back(across);
                    loopOrder_.push_back(static_cast<Index>(g));
                }
            }
        }
        for (char& k : kindOf_) {
            if (k == 0) k = kHandle;
        }
    }

    // Step 3: the edge of the slot closes the slot's loop, whose other edges are all made.
    void CutOff(Index slot) {
        const Index mate = Mate(slot);
        znHalfEdge* a = Before(mate);
        znHalfEdge* b = Before(slot);
        if (a->Loop() != b->Loop()) {
            Join(slot);
            return;
        }
        Split(a, b, mate, slot);
    }

    // A new edge between the corners of a and b, made by make (MEF or MEKR) once a leads its
    // loop and both lead their vertices.
    template <class Make>
    void Connect(znHalfEdge* a, znHalfEdge* b, Index slotA, Index slotB, Make make) {
        LeadLoop(a);
        LeadVertex(a);
        LeadVertex(b);
        znVertex* va = a->Vertex();
        znVertex* vb = b->Vertex();
        make(a, b);
        SetOut(slotA, va->HalfEdge());
        SetOut(slotB, vb->HalfEdge());
        TieCurve(va->HalfEdge()->Edge());
    }

    // MEF from the corner of a to that of b: the loop from a to b is the new one.
    void Split(znHalfEdge* a, znHalfEdge* b, Index slotA, Index slotB) {
        Connect(a, b, slotA, slotB, [&](znHalfEdge* x, znHalfEdge* y) { b_.Mef(x, y); });
    }

    // The edge of the slot wherever its corners lie: in one loop it splits it, in two loops
    // of one face it joins them, and two faces become one first.
    void Join(Index slot) {
        const Index mate = Mate(slot);
        znHalfEdge* a = Before(slot);
        znHalfEdge* b = Before(mate);
        if (a->Loop() == b->Loop()) {
            Split(a, b, slot, mate);
            return;
        }
        if (a->Face() != b->Face()) {
            znFace* fa = a->Face();
            znFace* fb = b->Face();
            if (fb->LoopRing()->Next() != nullptr) std::swap(fa, fb);
            // With rings on both, those of the face that goes move over first.
            while (fb->LoopRing()->Next() != nullptr) {
                znLoop* ring = fb->LoopRing() != fb->OuterLoop() ? fb->LoopRing() : fb->LoopRing()->Next();
                b_.Mrklp(ring);
                b_.Ringmv(ring, fa, nullptr);
            }
            b_.Mrkfc(fb, 0);
            b_.Kfmrh(fa, fb->OuterLoop());
            ringsMade_ = true;
        }
        // The loop that goes must not be the face's outer one, and must head the face's ring.
        Index pSlot = slot, qSlot = mate;
        if (b->Loop() == b->Face()->OuterLoop()) {
            std::swap(a, b);
            std::swap(pSlot, qSlot);
        }
        b_.Mrklp(b->Loop());
        LeadLoop(b);
        Connect(a, b, pSlot, qSlot, [&](znHalfEdge* x, znHalfEdge* y) { b_.Mekr(x, y); });
    }

    // Step 4.
    void Finish(const znArray<znSs*>& shells) {
        // Only KFMRH leaves a face with more than one loop.
        for (int i = 0; ringsMade_ && i < shells.Size(); ++i) {
            std::vector<znFace*> faces;
            for (znFace* f = shells[i]->Shell()->FaceRing(); f != nullptr; f = f->Next())
                faces.push_back(f);
            for (znFace* f : faces) {
                while (f->LoopRing()->Next() != nullptr) {
                    znLoop* ring = f->LoopRing() != f->OuterLoop() ? f->LoopRing()
                                                                   : f->LoopRing()->Next();
                    b_.Mrklp(ring);
                    b_.Mfkrh(ring);
                }
            }
        }
        // The faces of the boundary loops are the ones left without a surface. The others
        // get theirs in the order of their shells' rings, which is nearly the order they lie
        // in memory, rather than in the polygons' order, which sends every step elsewhere.
        std::vector<znFace*> holes;
        for (Index l = p_.faceLoops; l < static_cast<Index>(p_.loopStart.size()); ++l) {
            const Index slot = p_.loopSlot[static_cast<std::size_t>(p_.loopStart[static_cast<std::size_t>(l)])];
            holes.push_back(out_[static_cast<std::size_t>(slot)]->Face());
        }
        const std::less<znFace*> byAddress;
        std::sort(holes.begin(), holes.end(), byAddress);
        std::vector<znFace*> faces;
        faces.reserve(static_cast<std::size_t>(p_.faceLoops));
        for (int i = 0; i < shells.Size(); ++i) {
            for (znFace* f = shells[i]->Shell()->FaceRing(); f != nullptr; f = f->Next()) {
                if (!std::binary_search(holes.begin(), holes.end(), f, byAddress)) faces.push_back(f);
            }
        }
        for (znFace* face : faces)
            TieSurface(face);
    }

    znBasic0& b_;
    znModel* model_;
    const Plan& p_;
    const znPolygon& mesh_;
    int kind_;
    Table<znHalfEdge*> out_;
    Table<znVertex*> vertex_;
    // The points made, by vertex: what the build hands back, kept as they are made rather
    // than looked up through a million vertices afterwards.
    znArray<znPoint*> points_;
    Table<SlotFan> slot_;
    // Per slot: the place in the loop tables of the corner it leaves from.
    Table<Index> corner_;
    Table<Index> loopOrder_;
    // The slot across which each loop but a shell's first was reached, in the order the
    // loops were reached: step 3 walks it backwards, one table in its own order.
    Table<Index> cutSlots_;
    Table<char> kindOf_;
    std::map<Index, std::set<Index>> made_;
    znHalfEdge* lone_ = nullptr;
    bool ringsMade_ = false;
};

}  // namespace

znArray<znSs*> znBasic0::BuildFromPolygonSetRecorded(const znPolygon& mesh, int kind,
                                                    znArray<znPoint*>* pointsOut, znModel* model) {
    if (model == nullptr || pointsOut == nullptr) return {};
    Plan p;
    if (!PlanShells(mesh, p)) return {};
    return RecordedBuild(*this, model, p, mesh, kind).Run(*pointsOut);
}
