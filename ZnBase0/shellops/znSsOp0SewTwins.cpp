// The twins of a list of open edges: classes of edges whose free loops are the same walk.
#include "znSsOp0SewTwins.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using znSewTables::Cell;
using znSewTables::CellHash;
using znSewTables::CellOf;
using znSewTables::Spread;

znHalfEdge* FreeSide(const znEdge* e) {
    znHalfEdge* first = e->FirstHalfEdge();
    return first->Face()->Surface() == nullptr ? first : e->SecondHalfEdge();
}

// What the comparison of two free loops reads of one half-edge: where it starts, which
// side of its edge it is, and the model whose tolerance its straight line takes. Valid
// only for a half-edge with a vertex at a finite place on an edge with a straight line
// of a model.
struct Step {
    std::uint64_t x = 0, y = 0, z = 0;
    const void* model = nullptr;
    bool first = false;
    bool valid = false;

    explicit Step(const znHalfEdge* h) {
        const znEdge* e = h->Edge();
        const znVertex* v = h->Vertex();
        if (e == nullptr || v == nullptr || v->Point() == nullptr || v->Point()->Data() == nullptr)
            return;
        const znCurve* c = e->Curve();
        if (c == nullptr || c->IsOwned() == 0 || c->Parent() == nullptr) return;
        const znVector& p = v->Position();
        // A place not finite is the same as nothing, itself included.
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return;
        x = std::bit_cast<std::uint64_t>(p[0]);
        y = std::bit_cast<std::uint64_t>(p[1]);
        z = std::bit_cast<std::uint64_t>(p[2]);
        model = c->Parent();
        first = e->FirstHalfEdge() == h;
        valid = true;
    }
    bool operator==(const Step& o) const {
        return x == o.x && y == o.y && z == o.z && model == o.model && first == o.first;
    }
    // Places only, by their bits: a whole order in which a loop's start is the one
    // position it visits first.
    bool Before(const Step& o) const {
        if (x != o.x) return x < o.x;
        if (y != o.y) return y < o.y;
        return z < o.z;
    }
    bool SamePlace(const Step& o) const { return x == o.x && y == o.y && z == o.z; }
    std::uint64_t Hash() const {
        return Spread(x ^ Spread(y ^ Spread(z ^ Spread(reinterpret_cast<std::uintptr_t>(model) * 2 +
                                           (first ? 1 : 0)))));
    }
};

// Shells with two open edges whose free sides start within twice the distance tolerance
// of each other. Twins are told apart from each other by their shells when sewing asks
// whether two open boundaries coincide; where one shell meets itself at a place, that
// question may answer one way for an edge and the other way for its twin.
std::unordered_set<const znShell*> CrowdedShells(const std::vector<znHalfEdge*>& free) {
    std::unordered_set<const znShell*> crowded;
    const double reach = 2.0 * zn_Eps->DistTol();
    const auto near = [&](const znHalfEdge* a, const znHalfEdge* b) {
        const znVector d = a->Vertex()->Position() - b->Vertex()->Position();
        return std::fabs(d[0]) <= reach && std::fabs(d[1]) <= reach && std::fabs(d[2]) <= reach;
    };
    // The edges shell by shell: most shells have a few open edges, compared pair by pair;
    // a large one files its edges in cells twice the reach wide, so that the places within
    // reach of one lie in at most two cells along each axis.
    std::vector<std::pair<const znShell*, std::uint32_t>> byShell(free.size());
    for (std::size_t i = 0; i < free.size(); ++i)
        byShell[i] = {free[i]->Vertex()->Shell(), static_cast<std::uint32_t>(i)};
    std::sort(byShell.begin(), byShell.end());
    constexpr std::size_t kFew = 8;
    const double size = 2.0 * reach;
    const auto cellOf = [&](double value, std::int64_t& out) { return CellOf(value, size, out); };
    for (std::size_t from = 0; from < byShell.size();) {
        const znShell* shell = byShell[from].first;
        std::size_t to = from + 1;
        while (to < byShell.size() && byShell[to].first == shell)
            ++to;
        const auto edge = [&](std::size_t k) { return free[byShell[k].second]; };
        bool found = false;
        if (to - from <= kFew) {
            for (std::size_t a = from; a < to && !found; ++a) {
                for (std::size_t b = a + 1; b < to && !found; ++b)
                    found = near(edge(a), edge(b));
            }
        } else {
            std::unordered_map<Cell, std::vector<std::size_t>, CellHash> cells;
            for (std::size_t k = from; k < to && !found; ++k) {
                const znVector& p = edge(k)->Vertex()->Position();
                Cell cell{};
                // A place no cell holds is not compared: its shell is taken as crowded.
                for (int a = 0; a < 3; ++a)
                    found = found || !cellOf(p[a], cell.at[a]);
                if (!found) cells[cell].push_back(k);
            }
            for (std::size_t k = from; k < to && !found; ++k) {
                const znVector& p = edge(k)->Vertex()->Position();
                std::int64_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
                for (int a = 0; a < 3; ++a)
                    found = found || !cellOf(p[a] - reach, lo[a]) || !cellOf(p[a] + reach, hi[a]);
                for (std::int64_t x = lo[0]; x <= hi[0] && !found; ++x) {
                    for (std::int64_t y = lo[1]; y <= hi[1] && !found; ++y) {
                        for (std::int64_t z = lo[2]; z <= hi[2] && !found; ++z) {
                            const auto at = cells.find(Cell{{x, y, z}});
                            if (at == cells.end()) continue;
                            for (const std::size_t other : at->second)
                                found = found || (other != k && near(edge(k), edge(other)));
                        }
                    }
                }
            }
        }
        if (found) crowded.insert(shell);
        from = to;
    }
    return crowded;
}

}  // namespace

znSewTwins::znSewTwins(const std::vector<znEdge*>& list, const std::vector<Ends>& ends) {
    const std::size_t n = list.size();

    // Segments first: by the free side's ends and the model of the edge's line. An edge
    // alone on its segment is a class of its own; only the loops of edges that share a
    // segment are walked (in a sheet sewn from pieces no two open edges do).
    struct SegmentKey {
        std::uint64_t bits[6];
        const void* model;
        bool operator==(const SegmentKey&) const = default;
    };
    const auto hashOf = [](const SegmentKey& k) {
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.model);
        for (const std::uint64_t b : k.bits)
            h = (h ^ b) * 0x9E3779B97F4A7C15ull;
        return Spread(h);
    };
    // Open addressing in one block: every open edge is asked about.
    std::size_t slots = 16;
    while (slots < 2 * n)
        slots *= 2;
    constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    std::vector<std::uint32_t> slot(slots, kEmpty);
    std::vector<SegmentKey> keys;
    std::vector<std::uint32_t> segmentOfEdge(n, 0);
    std::vector<std::uint32_t> onSegment;
    for (std::size_t i = 0; i < n; ++i) {
        SegmentKey key{{}, ends[i].model};
        for (int a = 0; a < 3; ++a) {
            key.bits[a] = std::bit_cast<std::uint64_t>(ends[i].from[a]);
            key.bits[3 + a] = std::bit_cast<std::uint64_t>(ends[i].to[a]);
        }
        std::size_t at = hashOf(key) & (slots - 1);
        while (slot[at] != kEmpty && !(keys[slot[at]] == key))
            at = (at + 1) & (slots - 1);
        if (slot[at] == kEmpty) {
            slot[at] = static_cast<std::uint32_t>(keys.size());
            keys.push_back(key);
            onSegment.push_back(0);
        }
        segmentOfEdge[i] = slot[at];
        ++onSegment[slot[at]];
    }
    std::vector<std::uint32_t> shared;
    for (std::size_t i = 0; i < n; ++i) {
        if (onSegment[segmentOfEdge[i]] > 1) shared.push_back(static_cast<std::uint32_t>(i));
    }
    // Free sides, of the shared edges and of every edge in their shells.
    std::vector<znHalfEdge*> free(n, nullptr);
    for (const std::uint32_t i : shared)
        free[i] = FreeSide(list[i]);

    // The shells of those edges that meet themselves at a place, by all their open edges.
    std::unordered_set<const znShell*> crowded;
    if (!shared.empty()) {
        std::unordered_set<const znShell*> asked;
        for (const std::uint32_t i : shared)
            asked.insert(free[i]->Vertex()->Shell());
        std::vector<znHalfEdge*> theirs;
        for (std::size_t i = 0; i < n; ++i) {
            if (asked.count(list[i]->Shell()) != 0) theirs.push_back(FreeSide(list[i]));
        }
        crowded = CrowdedShells(theirs);
    }

    // Each free loop of a shared edge once: its steps' hash from its start, the position
    // it visits first in the order of Step::Before, and where each shared free side lies
    // from there.
    struct Walked {
        znHalfEdge* start = nullptr;
        std::uint64_t hash = 0;
        bool twinnable = false;
        std::uint32_t kind = 0;
        std::int32_t length = 0;
    };
    std::unordered_map<const znHalfEdge*, std::uint32_t> placeOf;
    placeOf.reserve(shared.size());
    for (const std::uint32_t i : shared)
        placeOf.emplace(free[i], i);
    std::vector<Walked> walked;
    std::unordered_map<const znLoop*, std::uint32_t> loopIndex;
    loopIndex.reserve(shared.size());
    std::vector<std::uint32_t> offset(n, 0);
    std::vector<std::uint32_t> loopOf(n, 0);
    std::vector<std::uint32_t> onLoop;
    for (const std::uint32_t i : shared) {
        const znLoop* loop = free[i]->Loop();
        const auto [at, fresh] = loopIndex.emplace(loop, static_cast<std::uint32_t>(walked.size()));
        loopOf[i] = at->second;
        if (!fresh) continue;
        Walked w;
        bool valid = !crowded.count(free[i]->Vertex()->Shell());
        bool unique = true;
        std::int32_t least = 0;
        znHalfEdge* const h0 = free[i];
        Step best(h0);
        onLoop.clear();
        std::int32_t k = 0;
        znHalfEdge* h = h0;
        do {
            const Step step(h);
            valid = valid && step.valid;
            if (k > 0 && valid) {
                if (step.Before(best)) {
                    best = step;
                    least = k;
                    unique = true;
                } else if (step.SamePlace(best)) {
                    unique = false;
                }
            }
            if (const auto listed = placeOf.find(h); listed != placeOf.end()) {
                offset[listed->second] = static_cast<std::uint32_t>(k);
                onLoop.push_back(listed->second);
            }
            ++k;
            h = h->Next();
        } while (h != h0);
        w.length = k;
        w.twinnable = valid && unique;
        if (w.twinnable) {
            for (const std::uint32_t p : onLoop)
                offset[p] = static_cast<std::uint32_t>((offset[p] + k - least) % k);
            h = h0;
            for (std::int32_t s = 0; s < least; ++s)
                h = h->Next();
            w.start = h;
            std::uint64_t hash = Spread(static_cast<std::uint64_t>(k));
            do {
                hash = Spread(hash ^ Step(h).Hash());
                h = h->Next();
            } while (h != w.start);
            w.hash = hash;
        }
        walked.push_back(w);
    }

    // Loops that are the same walk from their starts share a kind.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byHash;
    std::uint32_t kinds = 0;
    for (std::size_t l = 0; l < walked.size(); ++l) {
        Walked& w = walked[l];
        if (!w.twinnable) continue;
        std::vector<std::uint32_t>& same = byHash[w.hash];
        bool matched = false;
        for (const std::uint32_t other : same) {
            const Walked& o = walked[other];
            if (o.length != w.length) continue;
            const znHalfEdge* a = w.start;
            const znHalfEdge* b = o.start;
            bool equal = true;
            do {
                equal = Step(a) == Step(b);
                a = a->Next();
                b = b->Next();
            } while (equal && a != w.start);
            if (equal) {
                w.kind = o.kind;
                matched = true;
                break;
            }
        }
        if (!matched) {
            w.kind = kinds++;
            same.push_back(static_cast<std::uint32_t>(l));
        }
    }

    // Classes numbered in the order of their first edges, each on its edges' segment.
    class_.assign(n, 0);
    std::unordered_map<std::uint64_t, std::uint32_t> classOf;
    std::uint32_t classes = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t c = classes;
        if (onSegment[segmentOfEdge[i]] > 1) {
            const Walked& w = walked[loopOf[i]];
            if (w.twinnable) {
                const std::uint64_t key = (static_cast<std::uint64_t>(w.kind) << 32) | offset[i];
                c = classOf.emplace(key, c).first->second;
            }
        }
        if (c == classes) {
            ++classes;
            segment_.push_back(segmentOfEdge[i]);
        }
        class_[i] = c;
    }
    znSewTables::ListByGroup(class_, classes, begins_, members_);
    znSewTables::ListByGroup(segment_, onSegment.size(), segmentBegins_, segmentClasses_);
}
