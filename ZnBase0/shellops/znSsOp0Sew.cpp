// Sewing open shells along coincident open edges, and cutting groups of faces free along
// their boundary loops.
//
// Which corners join. Positions within the sewing tolerance are one point only where the
// sides they bound pair up: two corners join when they lie within the tolerance of each
// other and a side each bounds pairs with the other's. A side pairs with the one open side
// left, of those between the same two corners within the tolerance (the other way round,
// or the same way where a shell may be turned over), once the repeats of its boundary are
// struck: a boundary that repeats another step by step within the distance tolerance is
// the same loop met again, so of exact copies of a face the last two close into a pillow.
// A side with more than one such side left is unsure and pairs with none, and so are they.
// Copies of one face on one place (the outlines of single faces that repeat one another
// corner for corner within the tolerance, znSewCopies) are never joined in part: two of
// them pair only where every other side of each pairs with its match in the other, is
// sewn to a face that is no copy of theirs, or is left open beside a side of another face
// that could pair with it (a book's spine); where only further copies left a side of each
// unsure (a side of another face between the same corners, but another line or curve, is
// no candidate and made nothing unsure), or a side of either is sewn to a third copy, their
// pairs are not made (KeepWholeCopies). Copies chained each to the next (a heap: a walk of
// small steps) are no T-junctions of each other: the junction pass splits no side of
// another copy in the corner's heap (MaySplit).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "znAtValues.h"
#include "znBox.h"
#include "znBoxTree.h"
#include "znCurve.h"
#include "znCvLine.h"
#include "znEdSeq.h"
#include "znEdge.h"
#include "znEps.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFcSet.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMergeSort.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0SewCopies.h"
#include "znSsOp0SewTwins.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

bool HasSurface(const znHalfEdge* h) {
    return h->Face()->Surface() != nullptr;
}

// Exactly one of the edge's two faces carries a surface.
bool IsOpen(const znEdge* e) {
    return HasSurface(e->FirstHalfEdge()) != HasSurface(e->SecondHalfEdge());
}

znHalfEdge* FreeSide(const znEdge* e) {
    znHalfEdge* first = e->FirstHalfEdge();
    return HasSurface(first) ? e->SecondHalfEdge() : first;
}

// The edge's curve as a free copy whose tolerance is at least the sewing tolerance.
znCurve LooseCopy(const znEdge* e, double tolerance) {
    const znCurve* c = e->Curve();
    if (c == nullptr) return znCurve();
    znCurve copy = c->Copy(-1.0);
    // Raised from the copy, which already holds the line a straight edge makes on each
    // use: the edge's own curve would make it again.
    if (copy.Tolerance() < tolerance) copy = copy.Copy(tolerance);
    return copy;
}

const znPtData* PointData(const znVertex* v) {
    return v->Point() != nullptr ? v->Point()->Data() : nullptr;
}

// Whether some face around the vertex carries a surface of its own whose boundary edge 1
// or 3 collapses: such a vertex is a patch's apex and stays where it is.
bool AtCollapsedPatchEdge(znVertex* w) {
    znHalfEdge* const h0 = w->HalfEdge();
    znHalfEdge* h = h0;
    do {
        const znSurface* s = h->Face()->Surface();
        if (s != nullptr && s->IsOwned() == 0 &&
            (s->IsEdgeDegenerate(1) != 0 || s->IsEdgeDegenerate(3) != 0))
            return true;
        const znHalfEdge* m = h->Mate();
        h = m != nullptr ? m->Next() : h0;
    } while (h != h0);
    return false;
}

// Where the T-junction pass would act for vertex W against edge e: the foot of W on e's
// curve, its parameter, and the curve's ends.
struct Foot {
    znVector q, start, end;
    double t = 0.0;
};

// Whether the T-junction pass acts for W against edge e (splits the edge, moves a vertex,
// or both), with where: W is no end of e, lies farther than the tolerance from both ends
// of e's curve, and projects onto it within the tolerance. Changes nothing.
bool FindJunction(const znVertex* w, const znEdge* e, double tolerance, Foot& foot) {
    if (e->FirstHalfEdge()->Vertex() == w || e->SecondHalfEdge()->Vertex() == w) return false;
    const znCurve* stored = e->Curve();
    const znVector wp = w->Position();
    if (stored == nullptr || stored->IsOwned() != 0) {
        // A straight edge: a vertex outside the box of its ends, widened by the tolerance,
        // cannot project onto it within the tolerance.
        const znVector& a = e->FirstHalfEdge()->Vertex()->Position();
        const znVector& b = e->SecondHalfEdge()->Vertex()->Position();
        for (int k = 0; k < 3; ++k) {
            if (wp[k] < std::min(a[k], b[k]) - tolerance || wp[k] > std::max(a[k], b[k]) + tolerance)
                return false;
        }
    }
    znCurve c;
    if (stored != nullptr) c = stored->Copy(-1.0);
    if (c.StartPoint(&foot.start) == nullptr || c.EndPoint(&foot.end) == nullptr) return false;
    if ((wp - foot.start).IsZero(tolerance) != 0 || (wp - foot.end).IsZero(tolerance) != 0) return false;
    double distance = 0.0;
    return c.ProjectPoint(wp, &foot.q, &foot.t, &distance, 1, tolerance, 1, 0.5) != 0;
}

// The T-junction pass's act for W against edge e at the foot FindJunction found: e split
// there (unless the foot lies at an end), and W moved onto it, or the split's vertex onto W
// where W is a patch's apex. A piece split off joins the list.
void MakeJunction(znVertex* w, znEdge* e, const Foot& foot, std::vector<znEdge*>& list) {
    const znCurve* stored = e->Curve();
    znPoint at;
    at.SetPosition(foot.q, 0.0);
    znPoint split = at;
    if (stored->IsOwned() == 0 && stored->DataClass() != 1) {
        znPoint image;
        image.SetT(stored->MapParam(foot.t), stored->Data());
        at.CopyInsert(split, image, -1.0, 0);
    }
    znVertex* v = nullptr;
    const double dist = zn_Eps->DistTol();
    if ((foot.q - foot.start).IsZero(dist) == 0 && (foot.q - foot.end).IsZero(dist) == 0) {
        znHalfEdge* first = e->FirstHalfEdge();
        Euler().Mve(first, &split);
        v = first->Vertex();
        list.push_back(first->Prev()->Edge());
    }
    if (AtCollapsedPatchEdge(w)) {
        if (v != nullptr) {
            znPoint keep = *w->Point();
            Euler().TiePoint(v, &keep);
        }
    } else {
        Euler().TiePoint(w, &at);
    }
}

// Ascending lists of places under keys, all in two blocks: the keys numbered through a
// table of open addressing, each key's places one stretch of a single array. A map of a
// few bits per key, read before the table, turns away most questions about a key that
// no place has: an edge asks about 27 cells and nearly all of them are empty. The hash
// gives a key's slot in the table and, apart, its two bits in the map, where keys a
// question asks about together should lie in one cache line.
template <class Key, class Hash>
class PlaceLists {
  public:
    // Each entry puts its place under its key; the entries come in ascending order of
    // place, and a place may come under several keys.
    void Build(const std::vector<std::pair<Key, std::uint32_t>>& entries, std::size_t places) {
        std::size_t slots = 16;
        while (slots < 2 * entries.size())
            slots *= 2;
        mask_ = slots - 1;
        slots_.assign(slots, kEmpty);
        // Two bits set of sixteen a key: about one question in seventy about an absent key
        // gets past.
        bitMask_ = 8 * slots - 1;
        bits_.assign(8 * slots / 64, 0);
        keys_.clear();
        keys_.reserve(entries.size());
        ids_.assign(places, kEmpty);
        std::vector<std::uint32_t> counts;
        counts.reserve(entries.size());
        std::vector<std::uint32_t> entryIds(entries.size());
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const Key& key = entries[e].first;
            std::size_t at = Hash::Slot(key) & mask_;
            while (slots_[at] != kEmpty && !(keys_[slots_[at]] == key))
                at = (at + 1) & mask_;
            if (slots_[at] == kEmpty) {
                slots_[at] = static_cast<std::uint32_t>(keys_.size());
                keys_.push_back(key);
                counts.push_back(0);
                const auto [one, two] = Hash::Bits(key);
                Set(one & bitMask_);
                Set(two & bitMask_);
            }
            entryIds[e] = slots_[at];
            ids_[entries[e].second] = slots_[at];
            ++counts[slots_[at]];
        }
        begins_.assign(keys_.size() + 1, 0);
        for (std::size_t id = 0; id < keys_.size(); ++id)
            begins_[id + 1] = begins_[id] + counts[id];
        places_.resize(entries.size());
        std::vector<std::uint32_t> next(begins_.begin(), begins_.end() - 1);
        for (std::size_t e = 0; e < entries.size(); ++e)
            places_[next[entryIds[e]]++] = entries[e].second;
    }

    // The places under the key, ascending; none when no place has it.
    std::span<const std::uint32_t> Find(const Key& key) const {
        const std::size_t id = IdOf(key);
        return id < keys_.size() ? At(id) : std::span<const std::uint32_t>();
    }
    // The key's number; KeyCount() when no place has it.
    std::size_t IdOf(const Key& key) const {
        if (slots_.empty()) return keys_.size();
        const auto [one, two] = Hash::Bits(key);
        if (!IsSet(one & bitMask_) || !IsSet(two & bitMask_)) return keys_.size();
        for (std::size_t at = Hash::Slot(key) & mask_; slots_[at] != kEmpty;
             at = (at + 1) & mask_) {
            if (keys_[slots_[at]] == key) return slots_[at];
        }
        return keys_.size();
    }

    // The places under the key place j came under last, j among them.
    std::span<const std::uint32_t> Beside(std::size_t j) const { return At(ids_[j]); }

    std::size_t KeyCount() const { return keys_.size(); }
    std::span<const std::uint32_t> At(std::size_t id) const {
        return {places_.data() + begins_[id], places_.data() + begins_[id + 1]};
    }

  private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    void Set(std::uint64_t bit) { bits_[bit / 64] |= std::uint64_t{1} << (bit % 64); }
    bool IsSet(std::uint64_t bit) const { return (bits_[bit / 64] >> (bit % 64) & 1) != 0; }

    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
    std::vector<std::uint64_t> bits_;
    std::uint64_t bitMask_ = 0;
    std::vector<Key> keys_;
    std::vector<std::uint32_t> begins_;
    std::vector<std::uint32_t> places_;
    std::vector<std::uint32_t> ids_;
};

using znSewTables::Spread;

// The heap of copies (znSewCopies::Heaps) of the boundary an open edge lies on, and the mean
// of that boundary's corners.
using Kin = znSewCopies::Heaps::Kin;
constexpr std::uint32_t kNoHeap = znSewCopies::Heaps::kNone;

// Whether the junction pass may split an edge of boundary e at a corner of boundary w: a
// corner splits no side of another boundary of its own heap of copies, but for one whose
// corners' mean is its own boundary's to the bit (an exact copy, on whose sides it lies as
// on its own). Copies of one face are no T-junctions of each other: along a walk of copies,
// each moved by less than the tolerance from the last, the corners of each lie on the sides
// of copies far along the walk, and near copies lie a hair inside or outside each other's
// sides; each copy's corners split the sides of its own boundary alone, as they would with
// no copy there.
bool MaySplit(const Kin& w, const Kin& e) {
    return w.heap == kNoHeap || e.heap != w.heap ||
           (e.mean[0] == w.mean[0] && e.mean[1] == w.mean[1] && e.mean[2] == w.mean[2]);
}

// Boxes, by number, in the kernel's tree of boxes round them (znBoxTree): the ones that
// hold a place are found by going down only into the boxes that hold it. For the crowded
// cells of a grid: where many long edges pass by, as the pages of a book fan out from their
// spine, a cell holds a great many boxes of which a place lies in few.
// Each box is a straight edge's, and each node also knows the box of its edges' first ends
// and of their second ends (first along the axis each edge runs most), so that a search
// passes over a node of which every edge ends within the tolerance of the place, or lies
// beyond it: the junction pass turns such edges down unseen. Where many near copies of a
// face lie on one another, each corner lies in the box of every copy's edges there, and
// ends within the tolerance of each; without this the search met every copy at every
// corner.
// Each node knows, too, the heap of copies its edges lie on and the box of the means of
// their boundaries' corners, so that a search for a corner passes over a node of only other
// copies in the corner's own heap (MaySplit): in a walk of copies along a side, the boxes
// of the sides of every copy farther along lie on each corner.
class BoxTree {
  public:
    // Without heaps (none known, or none there) the nodes know none.
    BoxTree(std::span<const std::uint32_t> items, const std::vector<znVector>& lows,
            const std::vector<znVector>& highs, const std::vector<znVector>& firstEnds,
            const std::vector<znVector>& secondEnds, const std::vector<Kin>& kin, bool heaps) {
        const auto made = [&](Node& node, std::span<const std::uint32_t> boxes) {
            for (int e = 0; e < 2; ++e) {
                const std::vector<znVector>& ends = e == 0 ? firstEnds : secondEnds;
                znVector endLow = ends[boxes.front()], endHigh = endLow;
                for (const std::uint32_t b : boxes) {
                    const znVector& q = ends[b];
                    for (int k = 0; k < 3; ++k) {
                        endLow[k] = std::min(endLow[k], q[k]);
                        endHigh[k] = std::max(endHigh[k], q[k]);
                    }
                }
                node.endLow[e] = endLow;
                node.endHigh[e] = endHigh;
            }
            node.heap = heaps ? kin[boxes.front()].heap : kNoHeap;
            if (node.heap != kNoHeap) {
                node.meanLow = node.meanHigh = kin[boxes.front()].mean;
                for (std::size_t i = 0; i < boxes.size() && node.heap != kNoHeap; ++i) {
                    const Kin& k = kin[boxes[i]];
                    if (k.heap != node.heap) node.heap = kNoHeap;
                    for (int a = 0; a < 3; ++a) {
                        node.meanLow[a] = std::min(node.meanLow[a], k.mean[a]);
                        node.meanHigh[a] = std::max(node.meanHigh[a], k.mean[a]);
                    }
                }
            }
            Settle(node);
        };
        // A node of one heap's edges is halved at the median mean of their boundaries where
        // the means spread more than the centres, so that the halves hold copies along a
        // stretch of the walk each (the sides of copies far apart along it lie on one place).
        const auto halve = [&](const Node& node, double spread, std::uint32_t* begin,
                               std::uint32_t* middle, std::uint32_t* end) {
            if (node.heap == kNoHeap) return false;
            int meanAxis = -1;
            for (int k = 0; k < 3; ++k) {
                const double meanSpread = node.meanHigh[k] - node.meanLow[k];
                if (meanSpread > spread &&
                    (meanAxis < 0 || meanSpread > node.meanHigh[meanAxis] - node.meanLow[meanAxis]))
                    meanAxis = k;
            }
            if (meanAxis < 0) return false;
            std::nth_element(begin, middle, end, [&](std::uint32_t a, std::uint32_t b) {
                return kin[a].mean[meanAxis] < kin[b].mean[meanAxis];
            });
            return true;
        };
        tree_.Build({items.begin(), items.end()}, lows, highs, made, halve);
    }

    // Calls fn with every box whose node path the place does not lie outside of (a place
    // not finite lies outside nothing), leaving out nodes whose every edge ends within the
    // tolerance of the place or lies farther from it than the tolerance; fn tests the box
    // itself.
    // Nodes of only boundaries of the heap of the corner's boundary w, with means that
    // leave its own out, are left out too (MaySplit).
    template <class Fn>
    void Near(const znVector& p, double tolerance, const Kin& w, Fn&& fn) const {
        const auto enter = [&](const Node& node) {
            return !TurnedDown(node, p, tolerance) &&
                   !(w.heap != kNoHeap && node.heap == w.heap && Beyond(w.mean, node));
        };
        tree_.Walk(p, 0.0, enter, fn);
    }

  private:
    struct Node : znBoxTreeNode {
        // The boxes of the edges' first ends and of their second ends, and what the test
        // of a place against them needs (Settle).
        znVector endLow[2], endHigh[2];
        znVector centre[2], along;
        double along2 = 0.0, radius = 0.0, scale = 1.0;
        bool decides = false;
        // The heap every edge lies on (none where they lie on more than one, or on none)
        // and, with one, the box of the means of their boundaries.
        std::uint32_t heap = kNoHeap;
        znVector meanLow, meanHigh;
    };

    // Whether m lies outside the box of the node's means.
    static bool Beyond(const znVector& m, const Node& node) {
        for (int k = 0; k < 3; ++k) {
            if (m[k] < node.meanLow[k] || m[k] > node.meanHigh[k]) return true;
        }
        return false;
    }

    // What the test below needs of a node's end boxes, worked out once: their centres,
    // the segment between them, the larger half diagonal and the coordinates' size.
    static void Settle(Node& node) {
        double scale = 1.0;
        node.radius = 0.0;
        for (int e = 0; e < 2; ++e) {
            node.centre[e] = (node.endLow[e] + node.endHigh[e]) * 0.5;
            node.radius = std::max(node.radius, 0.5 * (node.endHigh[e] - node.endLow[e]).Length());
            for (int k = 0; k < 3; ++k)
                scale = std::max({scale, std::fabs(node.endLow[e][k]), std::fabs(node.endHigh[e][k])});
        }
        node.along = node.centre[1] - node.centre[0];
        node.along2 = node.along * node.along;
        node.scale = scale;
        node.decides = std::isfinite(scale) && std::isfinite(node.radius) && std::isfinite(node.along2);
    }

    // Whether FindJunction turns down every edge of the node for a vertex at p: each has an
    // end within the tolerance of p (its curve starts and ends at its vertices), or each
    // lies farther from p than the tolerance, so that no projection onto it is taken. An
    // edge between ends in two boxes lies within the larger half diagonal of the boxes of
    // the segment between their centres. Decided with a margin well above the rounding
    // of these sums; a place or box that is not finite decides nothing.
    static bool TurnedDown(const Node& node, const znVector& p, double tolerance) {
        if (!node.decides) return false;
        const double scale =
            std::max({node.scale, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
        if (!std::isfinite(scale)) return false;
        const double slack = 1e-6 * tolerance + 1e-12 * scale;
        const double reach2 = (tolerance - slack) * (tolerance - slack);
        for (int e = 0; e < 2; ++e) {
            // The farthest corner of the box from p.
            double far2 = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double d = std::max(std::fabs(p[k] - node.endLow[e][k]),
                                          std::fabs(p[k] - node.endHigh[e][k]));
                far2 += d * d;
            }
            if (tolerance > slack && far2 <= reach2) return true;
        }
        // The distance from p to the segment between the centres.
        const znVector w = p - node.centre[0];
        double t = node.along2 > 0.0 ? (w * node.along) / node.along2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const znVector gap = w - node.along * t;
        const double beyond = tolerance + slack + node.radius;
        return gap * gap > beyond * beyond;
    }

    znBoxTree<Node> tree_;
};

// The edges of the list that FindJunction may act on for a vertex at a given place, in list
// order: every edge with a curve of its own, and the straight edges whose box, widened by
// the tolerance, holds the place (FindJunction turns the others down unseen). The straight
// edges are kept in a grid of cells, so that a vertex asks only its own cell rather than
// every edge of the list. An edge is under the cells its pieces' widened boxes meet, each
// piece about a cell long: a point FindJunction takes lies within the tolerance of the edge,
// so within the widened box of the piece that holds its foot, and a long edge across the
// model is under the cells along it rather than every cell of its box.
// A junction moves a vertex and may split an edge: the edges it touched are told to the
// index, which asks about them by their present places from then on, each under the cells
// it meets now; the grid is made again once those come to more than the grid itself.
class JunctionIndex {
  public:
    JunctionIndex(const std::vector<znEdge*>& list, double tolerance)
        : list_(list), tolerance_(tolerance) {}

    // The heaps of copies are known from now on: the index is made again with them.
    void KnowHeaps(const znSewCopies::Heaps& heaps) {
        heaps_ = &heaps;
        kin_.clear();
        built_ = false;
    }

    // The heap of the boundary of the edge at place i, new or not, and its mean.
    const Kin& KinOf(std::size_t i) {
        Grow();
        return kin_[i];
    }

    // The edge at place i of the list, new or not, has moved or changed.
    void Changed(std::size_t i) {
        if (!built_) return;
        Grow();
        stale_[i] = 1;
        if (!IsStraight(list_[i])) {
            straight_[i] = 0;
            Always(i);
            return;
        }
        straight_[i] = 1;
        BoxOf(list_[i], lows_[i], highs_[i]);
        if (!CellsOf(i, keys_)) {
            Always(i);
            return;
        }
        for (const std::uint64_t key : keys_)
            moved_[key].push_back(static_cast<std::uint32_t>(i));
        movedEntries_ += keys_.size();
        if (movedEntries_ > gridEntries_ + list_.size()) built_ = false;
    }

    // The candidates for a corner at p of boundary w, ascending: no edge MaySplit turns
    // down for it.
    const std::vector<std::size_t>& Candidates(const znVector& p, const Kin& w) {
        if (!built_) Build();
        found_.clear();
        const std::uint64_t key = KeyOf(CellOf(p, 0), CellOf(p, 1), CellOf(p, 2));
        const std::size_t id = cells_.IdOf(key);
        // A cell is wider than most boxes in it: an edge whose box leaves out the place
        // is one FindJunction would turn down.
        const auto take = [&](std::uint32_t edge) {
            if (stale_[edge] == 0 && Holds(edge, p) && MaySplit(w, kin_[edge]))
                found_.push_back(edge);
        };
        bool merged = false;
        if (id < cells_.KeyCount() && treeOf_[id] != kNoTree) {
            trees_[treeOf_[id]].Near(p, tolerance_, w, take);
            merged = true;
        } else if (id < cells_.KeyCount()) {
            for (const std::uint32_t edge : cells_.At(id))
                take(edge);
        }
        if (!moved_.empty()) {
            if (const auto cell = moved_.find(key); cell != moved_.end()) {
                // Cells an edge met before it moved again still name it: its box decides.
                for (const std::uint32_t edge : cell->second) {
                    if (straight_[edge] != 0 && Holds(edge, p) && MaySplit(w, kin_[edge]))
                        found_.push_back(edge);
                }
                merged = true;
            }
        }
        if (!always_.empty()) {
            for (const std::size_t edge : always_) {
                if (MaySplit(w, kin_[edge])) found_.push_back(edge);
            }
            merged = true;
        }
        if (merged) {
            std::sort(found_.begin(), found_.end());
            found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
        }
        return found_;
    }

  private:
    struct KeyHash {
        static std::uint64_t Slot(std::uint64_t key) { return Spread(key); }
        static std::pair<std::uint64_t, std::uint64_t> Bits(std::uint64_t key) {
            const std::uint64_t h = Spread(key ^ 0x9E3779B97F4A7C15ull);
            return {h, h >> 32};
        }
    };
    static constexpr int kAxisCells = 1 << 20;
    // Cells of more edges than this are searched through a tree of their boxes.
    static constexpr std::size_t kCrowded = 64;
    static constexpr std::uint32_t kNoTree = 0xFFFFFFFFu;
    // Cells one piece of an edge may meet; a piece about a cell long meets at most 27.
    static constexpr std::int64_t kMostCells = 64;

    static bool IsStraight(const znEdge* e) {
        const znCurve* stored = e->Curve();
        return stored == nullptr || stored->IsOwned() != 0;
    }

    // What FindJunction's box test adds to each side of the box of an edge's ends along
    // axis k, and a little more, so that rounding never leaves out an edge that test would
    // take.
    double Pad(const znVector& a, const znVector& b, int k) const {
        return tolerance_ + 1e-9 * (std::fabs(a[k]) + std::fabs(b[k]) + 1.0);
    }

    // The ends of a straight edge, the first the lower along one direction that no axis,
    // diagonal or face of a cube lies across: near copies of one edge then give their
    // first ends in one small box, whichever way each runs, unless the edge is all but
    // square to that direction.
    static void EndsOf(const znEdge* e, znVector& first, znVector& second) {
        const znVector& a = e->FirstHalfEdge()->Vertex()->Position();
        const znVector& b = e->SecondHalfEdge()->Vertex()->Position();
        const znVector along(0.7548776662466927, 0.5698402909980532, 0.3247179572447460);
        const bool forward = !((b - a) * along < 0.0);
        first = forward ? a : b;
        second = forward ? b : a;
    }

    // The widened box of a straight edge.
    void BoxOf(const znEdge* e, znVector& low, znVector& high) const {
        const znVector& a = e->FirstHalfEdge()->Vertex()->Position();
        const znVector& b = e->SecondHalfEdge()->Vertex()->Position();
        for (int k = 0; k < 3; ++k) {
            const double pad = Pad(a, b, k);
            low[k] = std::min(a[k], b[k]) - pad;
            high[k] = std::max(a[k], b[k]) + pad;
        }
    }

    // The cells of the straight edge at place i, each once, ascending when it has more
    // than one piece; false when they would be too many to list (an edge far longer than
    // the rest, or out of all proportion to the model), and the edge is to be offered to
    // every vertex instead.
    bool CellsOf(std::size_t i, std::vector<std::uint64_t>& keys) const {
        keys.clear();
        const znEdge* e = list_[i];
        const znVector& a = e->FirstHalfEdge()->Vertex()->Position();
        const znVector& b = e->SecondHalfEdge()->Vertex()->Position();
        const znVector d = b - a;
        const double along =
            std::ceil(std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])}) / size_);
        // The pieces of all edges together come to at most twice the edges (see Build).
        if (!(along <= 2.0 * static_cast<double>(list_.size()) + kMostCells)) return false;
        const int pieces = along > 1.0 ? static_cast<int>(along) : 1;
        for (int piece = 0; piece < pieces; ++piece) {
            // The ends of the first and last pieces are the edge's own.
            const znVector from = piece == 0 ? a : a + d * (static_cast<double>(piece) / pieces);
            const znVector to =
                piece + 1 == pieces ? b : a + d * (static_cast<double>(piece + 1) / pieces);
            std::int64_t lo[3], hi[3];
            std::int64_t count = 1;
            for (int k = 0; k < 3; ++k) {
                const double pad = Pad(a, b, k);
                lo[k] = Cell(std::min(from[k], to[k]) - pad, k);
                hi[k] = Cell(std::max(from[k], to[k]) + pad, k);
                count *= hi[k] - lo[k] + 1;
            }
            if (count > kMostCells) return false;
            for (std::int64_t x = lo[0]; x <= hi[0]; ++x) {
                for (std::int64_t y = lo[1]; y <= hi[1]; ++y) {
                    for (std::int64_t z = lo[2]; z <= hi[2]; ++z)
                        keys.push_back(KeyOf(x, y, z));
                }
            }
        }
        if (pieces > 1) {
            std::sort(keys.begin(), keys.end());
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        }
        return true;
    }

    // The cell along axis k: monotonic in the value, so a place inside a box lies in a
    // cell the box meets.
    std::int64_t Cell(double value, int k) const {
        const double c = std::floor((value - origin_[k]) / size_);
        if (!(c > 0.0)) return 0;
        return c >= kAxisCells - 1 ? kAxisCells - 1 : static_cast<std::int64_t>(c);
    }
    std::int64_t CellOf(const znVector& x, int k) const { return Cell(x[k], k); }
    static std::uint64_t KeyOf(std::int64_t i, std::int64_t j, std::int64_t k) {
        return (static_cast<std::uint64_t>(i) << 40) | (static_cast<std::uint64_t>(j) << 20) |
               static_cast<std::uint64_t>(k);
    }

    // The edge at place i is offered to every vertex from now on.
    void Always(std::size_t i) {
        const auto at = std::lower_bound(always_.begin(), always_.end(), i);
        if (at == always_.end() || *at != i) always_.insert(at, i);
    }

    // Room for every place of the list, new edges included, and their heaps: a side split
    // in two stays on its boundary.
    void Grow() {
        const std::size_t n = list_.size();
        for (std::size_t i = kin_.size(); i < n; ++i)
            kin_.push_back(heaps_ != nullptr && heaps_->Any() ? heaps_->Of(list_[i]) : Kin{});
        if (stale_.size() >= n) return;
        // A new edge is under no cell of the grid.
        stale_.resize(n, 1);
        straight_.resize(n, 0);
        lows_.resize(n);
        highs_.resize(n);
    }

    void Build() {
        built_ = true;
        const std::size_t n = list_.size();
        Grow();
        always_.clear();
        moved_.clear();
        movedEntries_ = 0;
        stale_.assign(n, 0);
        straight_.assign(n, 0);
        lows_.resize(n);
        highs_.resize(n);
        firstEnds_.resize(n);
        secondEnds_.resize(n);
        std::vector<std::size_t> straight;
        straight.reserve(n);
        double extent = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!IsStraight(list_[i])) {
                always_.push_back(i);
                continue;
            }
            straight_[i] = 1;
            znVector& low = lows_[i];
            znVector& high = highs_[i];
            BoxOf(list_[i], low, high);
            EndsOf(list_[i], firstEnds_[i], secondEnds_[i]);
            if (straight.empty()) {
                origin_ = low;
                top_ = high;
            }
            for (int k = 0; k < 3; ++k) {
                origin_[k] = std::min(origin_[k], low[k]);
                top_[k] = std::max(top_[k], high[k]);
                extent = std::max(extent, high[k] - low[k]);
            }
            straight.push_back(i);
        }
        std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
        if (!straight.empty()) {
            // Cells about the size of the edges, and few enough along each axis to number.
            // Each edge is then under about as many pieces as its length holds cells of the
            // mean length, and all of them under about twice as many pieces as there are
            // edges.
            double mean = 0.0;
            for (const std::size_t i : straight) {
                const znVector d = highs_[i] - lows_[i];
                mean += std::max({d[0], d[1], d[2]});
            }
            size_ = mean / static_cast<double>(straight.size());
            for (int k = 0; k < 3; ++k)
                size_ = std::max(size_, (top_[k] - origin_[k]) / (kAxisCells / 2));
            if (!(size_ > 0.0) || !std::isfinite(size_)) size_ = 1.0;
            entries.reserve(4 * straight.size());
            for (const std::size_t i : straight) {
                if (!CellsOf(i, keys_)) {
                    always_.push_back(i);
                    continue;
                }
                for (const std::uint64_t key : keys_)
                    entries.push_back({key, static_cast<std::uint32_t>(i)});
            }
        }
        gridEntries_ = entries.size();
        cells_.Build(entries, n);
        trees_.clear();
        treeOf_.assign(cells_.KeyCount(), kNoTree);
        for (std::size_t id = 0; id < cells_.KeyCount(); ++id) {
            const std::span<const std::uint32_t> in = cells_.At(id);
            if (in.size() <= kCrowded) continue;
            treeOf_[id] = static_cast<std::uint32_t>(trees_.size());
            trees_.emplace_back(in, lows_, highs_, firstEnds_, secondEnds_, kin_,
                                heaps_ != nullptr && heaps_->Any());
        }
        std::sort(always_.begin(), always_.end());
    }

    bool Holds(std::size_t edge, const znVector& p) const {
        for (int k = 0; k < 3; ++k) {
            if (p[k] < lows_[edge][k] || p[k] > highs_[edge][k]) return false;
        }
        return true;
    }

    const std::vector<znEdge*>& list_;
    double tolerance_;
    // The heaps of copies, once known (none before: every edge is in no heap).
    const znSewCopies::Heaps* heaps_ = nullptr;
    // By place: the heap of the edge's boundary and its mean.
    std::vector<Kin> kin_;
    bool built_ = false;
    // The widened boxes of the straight edges, by place in the list, and their ends as the
    // grid was made.
    std::vector<znVector> lows_, highs_;
    std::vector<znVector> firstEnds_, secondEnds_;
    // By place: whether the edge is straight now, and whether the grid's cells are out of
    // date for it (moved since, or new).
    std::vector<char> straight_, stale_;
    znVector origin_, top_;
    double size_ = 1.0;
    PlaceLists<std::uint64_t, KeyHash> cells_;
    // By cell: its tree, for a crowded cell.
    std::vector<std::uint32_t> treeOf_;
    std::vector<BoxTree> trees_;
    std::size_t gridEntries_ = 0;
    // The edges told since the grid was made, under the cells they met when told.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> moved_;
    std::size_t movedEntries_ = 0;
    // The edges with a curve of their own, ascending.
    std::vector<std::size_t> always_;
    std::vector<std::size_t> found_;
    std::vector<std::uint64_t> keys_;
};

// The places in the list of the edges a junction touched, told to the index: the edge it
// looked at, any edge it split off, and every listed edge at the vertices it may have moved.
class TouchedEdges {
  public:
    TouchedEdges(const std::vector<znEdge*>& list, JunctionIndex& index)
        : list_(list), index_(index) {}

    void Tell(std::size_t looked, std::size_t listedBefore, znVertex* w) {
        index_.Changed(looked);
        for (std::size_t i = listedBefore; i < list_.size(); ++i)
            index_.Changed(i);
        // The split's own vertex joins only the edge looked at and the one split off.
        znHalfEdge* const h0 = w->HalfEdge();
        if (h0 == nullptr) return;
        znHalfEdge* h = h0;
        do {
            if (h->Edge() != nullptr) {
                const std::size_t i = PlaceOf(h->Edge());
                if (i < list_.size()) index_.Changed(i);
            }
            const znHalfEdge* m = h->Mate();
            h = m != nullptr ? m->Next() : h0;
        } while (h != h0);
    }

    // The place of a listed edge; the list's size for an edge not in it.
    std::size_t PlaceOf(const znEdge* e) {
        if (first_ == 0) {
            // Made on the first junction: most lists meet none.
            first_ = list_.size();
            sorted_.reserve(first_);
            for (std::size_t i = 0; i < first_; ++i)
                sorted_.push_back({list_[i], i});
            std::sort(sorted_.begin(), sorted_.end());
        }
        for (std::size_t i = first_ + added_.size(); i < list_.size(); ++i)
            added_.emplace(list_[i], i);
        const auto at = std::lower_bound(sorted_.begin(), sorted_.end(),
                                         std::pair<const znEdge*, std::size_t>{e, 0});
        if (at != sorted_.end() && at->first == e) return at->second;
        const auto split = added_.find(e);
        return split != added_.end() ? split->second : list_.size();
    }

  private:
    const std::vector<znEdge*>& list_;
    JunctionIndex& index_;
    // The edges listed when the first junction came, by address; those split off since.
    std::size_t first_ = 0;
    std::vector<std::pair<const znEdge*, std::size_t>> sorted_;
    std::unordered_map<const znEdge*, std::size_t> added_;
};

// The places where a vertex met many candidates and none of them acted, since the last
// junction. FindJunction asks of W only its place and whether it is an end of the edge; so
// at such a place, until something changes, a later vertex can only act on a candidate that
// the first one turned down as its own end: an edge at that first vertex. Where many
// vertices share a place (the ends of a spine that many pages share), each then looks at
// the few edges of one vertex rather than at every edge ending there.
class QuietPlaces {
  public:
    // Below this many candidates a vertex looks at them all; nothing is kept.
    static constexpr std::size_t kFew = 8;

    struct Place {
        const znVertex* first = nullptr;
        std::vector<std::size_t> candidates;  // ascending
    };

    // A place is kept for the corners in no heap, or for those of one heap whose boundaries
    // have the same mean: the candidates of a corner leave out the boundaries of its heap
    // by their means (MaySplit).
    const Place* Find(const znVector& p, const Kin& w) const {
        const auto at = places_.find(KeyOf(p, w));
        return at != places_.end() ? &at->second : nullptr;
    }
    void Keep(const znVector& p, const Kin& w, const znVertex* first,
              const std::vector<std::size_t>& candidates) {
        if (candidates.size() >= kFew) places_[KeyOf(p, w)] = {first, candidates};
    }
    void Forget() { places_.clear(); }

  private:
    // The coordinates' bits: two places are the same only when FindJunction could not tell
    // them apart.
    struct Key {
        std::uint64_t bits[6];
        std::uint32_t heap;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t h = Spread(k.heap);
            for (const std::uint64_t b : k.bits)
                h = Spread(h ^ b);
            return static_cast<std::size_t>(h);
        }
    };
    static Key KeyOf(const znVector& p, const Kin& w) {
        Key k{};
        for (int i = 0; i < 3; ++i) {
            k.bits[i] = std::bit_cast<std::uint64_t>(p[i]);
            k.bits[3 + i] = w.heap != kNoHeap ? std::bit_cast<std::uint64_t>(w.mean[i]) : 0;
        }
        k.heap = w.heap;
        return k;
    }

    std::unordered_map<Key, Place, KeyHash> places_;
};

// The candidates of a quiet place that are edges at its first vertex, ascending; false
// when that vertex has more edges than the place has candidates (the whole list is then
// as short to look at).
bool EdgesAtFirst(const QuietPlaces::Place& place, TouchedEdges& touched,
                  std::vector<std::size_t>& out) {
    out.clear();
    znHalfEdge* const h0 = place.first->HalfEdge();
    if (h0 == nullptr) return true;
    std::size_t walked = 0;
    znHalfEdge* h = h0;
    do {
        if (++walked > place.candidates.size()) return false;
        if (h->Edge() != nullptr) {
            const std::size_t i = touched.PlaceOf(h->Edge());
            if (std::binary_search(place.candidates.begin(), place.candidates.end(), i)) out.push_back(i);
        }
        const znHalfEdge* m = h->Mate();
        h = m != nullptr ? m->Next() : h0;
    } while (h != h0);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}

bool SplitAtJunctions(std::vector<znEdge*>& list, double tolerance) {
    bool changed = false;
    // Found when the pass first meets a junction, or once the corners met so far have had
    // many candidates each (near copies on one place, whose sides end near each corner):
    // the index then leaves out, by their heaps, the copies no corner of theirs splits.
    // Most lists hold neither, and a stack of exact copies neither of its own.
    std::optional<znSewCopies::Heaps> heaps;
    JunctionIndex index(list, tolerance);
    constexpr std::size_t kCorners = 256, kEach = 16;
    std::size_t corners = 0, met = 0;
    TouchedEdges touched(list, index);
    QuietPlaces quiet;
    std::vector<std::size_t> atFirst;
    for (std::size_t g = 0; g < list.size(); ++g) {
        znEdge* eg = list[g];
        znHalfEdge* surfaced = HasSurface(eg->FirstHalfEdge()) ? eg->FirstHalfEdge()
                                                               : eg->SecondHalfEdge();
        znVertex* w = surfaced->Vertex();
        // W ends the free side of edge g: a corner of that side's boundary.
        Kin kin = index.KinOf(g);
        const QuietPlaces::Place* place = quiet.Find(w->Position(), kin);
        // The first vertex itself finds nothing again: its turn-downs stand.
        if (place != nullptr && place->first == w) continue;
        const bool shortcut = place != nullptr && EdgesAtFirst(*place, touched, atFirst);
        // Edges the index leaves out are ones FindJunction would turn down, or MaySplit.
        const std::vector<std::size_t>& candidates =
            shortcut ? atFirst : index.Candidates(w->Position(), kin);
        const auto know = [&] {
            heaps.emplace(list, tolerance);
            index.KnowHeaps(*heaps);
            kin = index.KinOf(g);
        };
        met += candidates.size();
        if (!heaps && ++corners >= kCorners && met > kEach * corners) know();
        bool acted = false;
        for (const std::size_t i : candidates) {
            if (i == g) continue;
            Foot foot;
            if (!FindJunction(w, list[i], tolerance, foot)) continue;
            if (!heaps) know();
            if (!MaySplit(kin, index.KinOf(i))) continue;
            const std::size_t listed = list.size();
            MakeJunction(w, list[i], foot, list);
            changed = acted = true;
            touched.Tell(i, listed, w);
            break;
        }
        if (acted) {
            quiet.Forget();
        } else if (place == nullptr) {
            quiet.Keep(w->Position(), kin, w, candidates);
        }
    }
    return changed;
}

// A curve's box, widened by its tolerance and the sewing tolerance on every side.
struct Reach {
    znVector low, high;
    double margin = 0.0;
    bool known = false;

    Reach() = default;
    Reach(const znCurve& c, double tolerance) {
        znBox box;
        c.Box(box, 1);
        if (c.Data() == nullptr) return;
        margin = 2.0 * (box.Tolerance() + c.Tolerance() + tolerance);
        const znVector m(margin, margin, margin);
        low = box.Min() - m;
        high = box.Max() + m;
        known = true;
    }
    bool Meets(const Reach& o) const {
        if (!known || !o.known) return true;
        for (int k = 0; k < 3; ++k) {
            if (high[k] < o.low[k] || o.high[k] < low[k]) return false;
        }
        return true;
    }
};

// The straight edges of a list, and what sewing asks of their loose copies worked out
// from their ends, without making a curve. A straight edge's copy is the line between
// its ends, from its first half-edge's vertex to its second's; its tolerance depends only
// on the model that owns the edge's curve and on the sewing tolerance, and is taken from
// one real copy for each model met, with the reach margin a box of that line gets. Two
// such lines are the same when they start and end within that tolerance of each other,
// each way round as their sides run; their boxes then meet, and their ends' midpoints lie
// no farther apart along any axis than the tolerance, a quarter of the widest margin.
class StraightEdges {
  public:
    explicit StraightEdges(double tolerance) : tolerance_(tolerance) {}

    // Takes the edges of the list: true when every one is straight with both ends placed,
    // and all that follows holds; false, keeping nothing, otherwise.
    bool Take(const std::vector<znEdge*>& list) {
        own_.resize(list.size());
        centres_.resize(list.size());
        freeEnds_.resize(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const znEdge* e = list[i];
            const znElem* owner = nullptr;
            const double own = HasEnds(e) ? Own(e, owner) : 0.0;
            if (!(own > 0.0)) {
                // A curve of its own, or a copy without a tolerance: every curve is made.
                own_.clear();
                centres_.clear();
                freeEnds_.clear();
                return false;
            }
            own_[i] = own;
            const znVector& start = Start(e);
            const znVector& end = End(e);
            centres_[i] = (start + end) * 0.5;
            freeEnds_[i] = IsFreeFirst(e) ? znSewTwins::Ends{start, end, owner}
                                          : znSewTwins::Ends{end, start, owner};
        }
        return true;
    }

    const znVector& Centre(std::size_t i) const { return centres_[i]; }
    const std::vector<znVector>& Centres() const { return centres_; }
    // Where each edge's free side starts and ends, and the model of its line.
    const std::vector<znSewTwins::Ends>& FreeEnds() const { return freeEnds_; }
    // The widest reach margin of the edges taken.
    double Margin() const { return margin_; }
    // The tolerance of the loose copy of the edge at place i, and the widest of them.
    double OwnTolerance(std::size_t i) const { return own_[i]; }
    double WidestOwn() const {
        double widest = 0.0;
        for (const double own : own_)
            widest = std::max(widest, own);
        return widest;
    }

    // Whether the copies along the given sides of two edges are the same curve: the
    // curves' IsSame for two lines.
    bool Same(const znEdge* a, std::size_t i, bool freeOfA, const znEdge* b, std::size_t j,
              bool freeOfB) const {
        const double t = std::max(own_[i], own_[j]);
        const bool forwardA = freeOfA == IsFreeFirst(a);
        const bool forwardB = freeOfB == IsFreeFirst(b);
        const znVector& startA = forwardA ? Start(a) : End(a);
        const znVector& endA = forwardA ? End(a) : Start(a);
        const znVector& startB = forwardB ? Start(b) : End(b);
        const znVector& endB = forwardB ? End(b) : Start(b);
        return startA.IsEqual(startB, t) != 0 && endA.IsEqual(endB, t) != 0;
    }

  private:
    static const znVector& Start(const znEdge* e) {
        return e->FirstHalfEdge()->Vertex()->Position();
    }
    static const znVector& End(const znEdge* e) {
        return e->SecondHalfEdge()->Vertex()->Position();
    }
    static bool IsFreeFirst(const znEdge* e) { return FreeSide(e) == e->FirstHalfEdge(); }
    // Both ends have a place; a copy of an edge without one is refused.
    static bool HasEnds(const znEdge* e) {
        for (const znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
            const znPoint* p = h->Vertex()->Point();
            if (p == nullptr || p->Data() == nullptr) return false;
        }
        return true;
    }

    // The tolerance of the edge's loose copy, and the model that owns its curve; 0 for an
    // edge that is not straight, or whose curve no model owns.
    double Own(const znEdge* e, const znElem*& owner) {
        const znCurve* c = e->Curve();
        if (c == nullptr || c->IsOwned() == 0) return 0.0;
        owner = c->Parent();
        if (owner == nullptr || owner->Type() != ZN_KIND_MODEL) return 0.0;
        for (const auto& [model, own] : owners_) {
            if (model == owner) return own;
        }
        const znCurve copy = LooseCopy(e, tolerance_);
        double own = 0.0;
        if (copy.Data() != nullptr && copy.DataClass() == znCvLine::kClassCode) {
            own = copy.Tolerance();
            margin_ = std::max(margin_, Reach(copy, tolerance_).margin);
        }
        owners_.emplace_back(owner, own);
        return own;
    }

    double tolerance_;
    double margin_ = 0.0;
    std::vector<double> own_;
    std::vector<znVector> centres_;
    std::vector<znSewTwins::Ends> freeEnds_;
    std::vector<std::pair<const znElem*, double>> owners_;
};

// Where the window of each edge of the sorted list ends: the first later edge whose key
// lies more than the window from the edge's own. Keys come sorted only up to the distance
// tolerance, so the end is searched for, over a tree of the keys' least and greatest
// values, rather than found by bisection: the same end a walk from the edge would meet.
class WindowEnds {
  public:
    WindowEnds(const std::vector<double>& keys, double window) : keys_(keys), window_(window) {
        n_ = keys.size();
        while (size_ < n_)
            size_ *= 2;
        // Places past the list hold no key: their nodes are passed over by place.
        low_.assign(2 * size_, HUGE_VAL);
        high_.assign(2 * size_, -HUGE_VAL);
        for (std::size_t i = 0; i < n_; ++i) {
            low_[size_ + i] = keys[i];
            high_[size_ + i] = keys[i];
        }
        for (std::size_t v = size_ - 1; v >= 1; --v) {
            low_[v] = std::min(low_[2 * v], low_[2 * v + 1]);
            high_[v] = std::max(high_[2 * v], high_[2 * v + 1]);
        }
    }

    // The end of edge g's window: the list's size when no later key leaves it.
    std::size_t End(std::size_t g) const { return First(1, 0, size_, g + 1, keys_[g]); }

  private:
    bool Leaves(double key, double own) const { return std::fabs(key - own) > window_; }

    // The first place at or after from within node v (covering [begin, end)) whose key
    // leaves the window about own; n_ when none.
    std::size_t First(std::size_t v, std::size_t begin, std::size_t end, std::size_t from,
                      double own) const {
        if (end <= from || begin >= n_) return n_;
        if (end - begin == 1) return Leaves(keys_[begin], own) ? begin : n_;
        // Every key of the node lies between its least and greatest.
        if (!Leaves(low_[v], own) && !Leaves(high_[v], own)) {
            if (begin >= from) return n_;
        }
        const std::size_t middle = begin + (end - begin) / 2;
        const std::size_t left = First(2 * v, begin, middle, from, own);
        if (left != n_) return left;
        return First(2 * v + 1, middle, end, from, own);
    }

    const std::vector<double>& keys_;
    double window_;
    std::size_t n_ = 0;
    std::size_t size_ = 1;
    std::vector<double> low_;
    std::vector<double> high_;
};

// The later edges of the sorted list that may pair with an edge, ascending: by index,
// those whose free side runs between the same two input points the other way round; by
// curve, those whose box centre lies in the cell of the edge's own or a neighbouring one,
// the cells as wide as the widest reach margin (curves the same within their tolerance
// have boxes that far apart at most), and every edge whose curve gives no box; and of
// straight edges, the segments (see znSewTwins) whose midpoints lie near a segment's. A
// map of edge ends instead of a search of every pair of the window: a face of a million
// corners on a plane has thousands of edges of one key.
class PairIndex {
  public:
    PairIndex() = default;
    // By index: each edge's free side.
    explicit PairIndex(const std::vector<znHalfEdge*>& freeSides) {
        std::vector<std::pair<Ends, std::uint32_t>> ends;
        ends.reserve(freeSides.size());
        for (std::size_t j = 0; j < freeSides.size(); ++j) {
            const znHalfEdge* l = freeSides[j];
            ends.push_back({{PointData(l->Vertex()), PointData(l->Next()->Vertex())},
                            static_cast<std::uint32_t>(j)});
        }
        byEnds_.Build(ends, freeSides.size());
    }
    // By curve: each edge's reach.
    explicit PairIndex(const std::vector<Reach>& reach) {
        for (const Reach& r : reach) {
            if (r.known) cell_ = std::max(cell_, r.margin);
        }
        if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = 1.0;
        std::vector<std::pair<Cell, std::uint32_t>> cells;
        cells.reserve(reach.size());
        for (std::size_t j = 0; j < reach.size(); ++j) {
            if (!reach[j].known) {
                unknown_.push_back(static_cast<std::uint32_t>(j));
                continue;
            }
            cells.push_back({CellOf(reach[j]), static_cast<std::uint32_t>(j)});
        }
        byCell_.Build(cells, reach.size());
    }
    // By the midpoints of the segments of straight edges, in cells as wide as their
    // widest reach margin.
    PairIndex(const std::vector<znVector>& centres, double margin) {
        cell_ = margin;
        if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = 1.0;
        std::vector<std::pair<Cell, std::uint32_t>> cells;
        cells.reserve(centres.size());
        for (std::size_t j = 0; j < centres.size(); ++j)
            cells.push_back({CellAt(centres[j]), static_cast<std::uint32_t>(j)});
        byCell_.Build(cells, centres.size());
    }

    // The candidates after g by index for a free side k.
    const std::vector<std::size_t>& ByIndex(const znHalfEdge* k, std::size_t g) {
        found_.clear();
        Later(byEnds_.Find({PointData(k->Next()->Vertex()), PointData(k->Vertex())}), g);
        return found_;
    }

    // The candidates after g by curve.
    const std::vector<std::size_t>& ByCurve(const Reach& r, std::size_t g) {
        found_.clear();
        if (!r.known) {
            // An edge without a box meets every other.
            for (std::size_t id = 0; id < byCell_.KeyCount(); ++id)
                Later(byCell_.At(id), g);
        } else {
            Around(CellOf(r), g, g + 1, {-1, -1, -1}, {1, 1, 1});
        }
        Later(unknown_, g);
        std::sort(found_.begin(), found_.end());
        return found_;
    }

    // The segments, itself included, that may hold edges the same as the edges of
    // segment s, by the midpoint of their ends: two that are the same have midpoints no
    // farther apart along any axis than a quarter of a cell, so only the cells within half
    // a cell of it are searched, at most two along each axis rather than three.
    const std::vector<std::size_t>& ByCentre(const znVector& centre, std::size_t s) {
        found_.clear();
        const Cell c = CellAt(centre);
        std::int64_t lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            // Half a cell keeps a quarter cell in hand; a few roundings at the midpoint's
            // magnitude more cover the midpoints' own and this sum's, however fine the
            // cells are beside the coordinates (a model far from the origin).
            const double half =
                0.5 * cell_ + 4.0 * std::numeric_limits<double>::epsilon() * (std::fabs(centre[k]) + cell_);
            lo[k] = Axis(centre[k] - half);
            hi[k] = Axis(centre[k] + half);
        }
        Around(c, s, 0, {lo[0] - c.x, lo[1] - c.y, lo[2] - c.z},
               {hi[0] - c.x, hi[1] - c.y, hi[2] - c.z});
        std::sort(found_.begin(), found_.end());
        return found_;
    }

  private:
    struct Ends {
        const znPtData* from = nullptr;
        const znPtData* to = nullptr;
        bool operator==(const Ends& o) const { return from == o.from && to == o.to; }
    };
    struct EndsHash {
        static std::uint64_t Slot(const Ends& e) {
            return Spread(Spread(reinterpret_cast<std::uintptr_t>(e.from)) ^
                          reinterpret_cast<std::uintptr_t>(e.to));
        }
        static std::pair<std::uint64_t, std::uint64_t> Bits(const Ends& e) {
            const std::uint64_t h = Spread(Slot(e));
            return {h, h >> 32};
        }
    };
    struct Cell {
        std::int64_t x = 0, y = 0, z = 0;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash {
        static std::uint64_t Slot(const Cell& c) {
            return Spread(Spread(Spread(static_cast<std::uint64_t>(c.x)) ^
                                 static_cast<std::uint64_t>(c.y)) ^
                          static_cast<std::uint64_t>(c.z));
        }
        // The 27 cells about one fall in three lines of 512 bits, one for each y, or six
        // where x crosses a multiple of eight: x's low three bits and z's low six pick
        // the bits in the line, turned by the line's own hash so that the many keys that
        // share a line (all of one z on a plane) do not all take the same few bits.
        static std::pair<std::uint64_t, std::uint64_t> Bits(const Cell& c) {
            const auto x = static_cast<std::uint64_t>(c.x);
            const std::uint64_t line = Spread(Spread(x >> 3) ^ static_cast<std::uint64_t>(c.y));
            const std::uint64_t inLine =
                (((x & 7) << 6) + (static_cast<std::uint64_t>(c.z) & 63) + (line >> 55)) & 511;
            // A second bit in the same line, never the first.
            const std::uint64_t other = (inLine + 1 + (line >> 40) % 511) & 511;
            return {(line << 9) | inLine, (line << 9) | other};
        }
    };

    std::int64_t Axis(double centre) const {
        // Far places share the outermost cells: they are compared, never lost.
        constexpr double kMost = 4.0e18;
        const double c = std::floor(centre / cell_);
        if (!(c > -kMost)) return static_cast<std::int64_t>(-kMost);
        if (!(c < kMost)) return static_cast<std::int64_t>(kMost);
        return static_cast<std::int64_t>(c);
    }
    Cell CellOf(const Reach& r) const {
        return Cell{Axis(0.5 * (r.low[0] + r.high[0])), Axis(0.5 * (r.low[1] + r.high[1])),
                    Axis(0.5 * (r.low[2] + r.high[2]))};
    }
    Cell CellAt(const znVector& p) const { return Cell{Axis(p[0]), Axis(p[1]), Axis(p[2])}; }

    // The entries from first on of the cells from c + from to c + to, c the cell of
    // entry own, whose cell needs no search.
    void Around(const Cell& c, std::size_t own, std::size_t first, const Cell& from,
                const Cell& to) {
        for (std::int64_t i = from.x; i <= to.x; ++i) {
            for (std::int64_t j = from.y; j <= to.y; ++j) {
                for (std::int64_t k = from.z; k <= to.z; ++k) {
                    From(i == 0 && j == 0 && k == 0
                             ? byCell_.Beside(own)
                             : byCell_.Find(Cell{c.x + i, c.y + j, c.z + k}),
                         first);
                }
            }
        }
    }

    // Appends the entries of an ascending list that come after g.
    void Later(std::span<const std::uint32_t> list, std::size_t g) { From(list, g + 1); }
    // Appends the entries of an ascending list from first on.
    void From(std::span<const std::uint32_t> list, std::size_t first) {
        const auto from = std::lower_bound(list.begin(), list.end(), first);
        found_.insert(found_.end(), from, list.end());
    }

    PlaceLists<Ends, EndsHash> byEnds_;
    PlaceLists<Cell, CellHash> byCell_;
    std::vector<std::uint32_t> unknown_;
    double cell_ = 0.0;
    std::vector<std::size_t> found_;
};

// Each edge's curve, raised to the sewing tolerance, along its free side and along its
// surfaced side: made when the edge is first compared, then kept. Most edges of a large
// open shell meet no other, and two curves for every edge were most of what sewing
// such a shell held.
class EdgeCurves {
  public:
    EdgeCurves(const std::vector<znEdge*>& list, double tolerance)
        : list_(list), tolerance_(tolerance) {}

    const znCurve& AlongFree(std::size_t i) { return Made(i).first; }
    const znCurve& AlongSurface(std::size_t i) { return Made(i).second; }

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    const std::pair<znCurve, znCurve>& Made(std::size_t i) {
        // The slots come with the first curve: a list of straight edges asks for none.
        if (slot_.empty()) slot_.assign(list_.size(), kNone);
        if (slot_[i] == kNone) {
            const znCurve c = LooseCopy(list_[i], tolerance_);
            const znCurve r = c.ReversedCopy();
            const bool firstIsFree = FreeSide(list_[i]) == list_[i]->FirstHalfEdge();
            slot_[i] = static_cast<std::uint32_t>(made_.size());
            made_.emplace_back(firstIsFree ? c : r, firstIsFree ? r : c);
        }
        return made_[slot_[i]];
    }

    const std::vector<znEdge*>& list_;
    double tolerance_;
    std::vector<std::uint32_t> slot_;
    // A deque keeps every curve where it is while more are made.
    std::deque<std::pair<znCurve, znCurve>> made_;
};

// Whether the free side of one listed edge could pair with another listed edge, and how:
// the test every candidate pair passes. 0: the other's surfaced side runs along it (the
// two face each other), 1: its free side does (one shell to be turned over; plain mode
// only), -1: neither is the same line or curve within the tolerance. Straight lists are
// judged by the lines' ends, others by their curves raised to the sewing tolerance.
class SideTest {
  public:
    SideTest(const std::vector<znEdge*>& list, const StraightEdges& straight, double tolerance,
             bool lines, int mode)
        : list_(list), straight_(lines ? &straight : nullptr), curves_(list, tolerance),
          mode_(mode) {}

    // Edge g's free side against edge j, g the earlier of the two in the list.
    int Orientation(std::size_t g, std::size_t j) {
        if (Same(g, j, false)) return 0;
        if (mode_ == 0 && Same(g, j, true)) return 1;
        return -1;
    }

  private:
    bool Same(std::size_t g, std::size_t j, bool freeOfJ) {
        if (straight_ != nullptr) return straight_->Same(list_[g], g, true, list_[j], j, freeOfJ);
        const znCurve& w = freeOfJ ? curves_.AlongFree(j) : curves_.AlongSurface(j);
        return curves_.AlongFree(g).IsSame(w, 1) != 0;
    }

    const std::vector<znEdge*>& list_;
    const StraightEdges* straight_;
    EdgeCurves curves_;
    int mode_;
};

// The pair lists handed to the join, filled edge by edge.
struct Pairs {
    znArray<znHalfEdge*> firsts;
    znArray<znHalfEdge*> seconds;
    znArray<int> orientations;
    bool withOrientations = false;

    void Add(znHalfEdge* k, znHalfEdge* l, int orientation) {
        firsts.Append(k);
        seconds.Append(l);
        if (withOrientations) orientations.Append(orientation);
    }
    void Remove(std::int32_t index) {
        firsts.Remove(1, index);
        seconds.Remove(1, index);
        if (withOrientations) orientations.Remove(1, index);
    }
    void TruncateTo(std::int32_t size) {
        while (firsts.Size() > size)
            Remove(firsts.Size() - 1);
    }
};

// The free sides of the open edges of a list, by the cells their midpoints lie in, to find
// the sides that run between the same two corners as a given one: made only when a pair
// of copies sewn in part asks.
class SidesByPlace {
  public:
    SidesByPlace(const std::vector<znEdge*>& list, double t) : t_(t), size_(2.0 * t * (1.0 + 1e-3)) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const znHalfEdge* h = FreeSide(list[i]);
            place_.emplace(h, static_cast<std::uint32_t>(i));
            Key key{};
            if (KeyOf(Middle(h), key)) cells_[key].push_back({h, static_cast<std::uint32_t>(i)});
        }
    }

    // The place in the list of the edge whose free side x is; false for none.
    bool PlaceOf(const znHalfEdge* x, std::size_t& place) const {
        const auto at = place_.find(x);
        if (at == place_.end()) return false;
        place = at->second;
        return true;
    }

    // Calls fn with every listed free side other than x between the same two corners
    // (znSewCopies::SameEnds) and its place in the list; false when a place lies too far
    // out to look.
    template <class Fn>
    bool Along(const znHalfEdge* x, Fn&& fn) const {
        const znVector m = Middle(x);
        std::int64_t lo[3], hi[3];
        // Two sides between the same corners have midpoints within t along every axis.
        const double reach = t_ * (1.0 + 2e-3);
        for (int k = 0; k < 3; ++k) {
            if (!znSewTables::CellOf(m[k] - reach, size_, lo[k]) ||
                !znSewTables::CellOf(m[k] + reach, size_, hi[k]))
                return false;
        }
        for (std::int64_t a = lo[0]; a <= hi[0]; ++a) {
            for (std::int64_t b = lo[1]; b <= hi[1]; ++b) {
                for (std::int64_t c = lo[2]; c <= hi[2]; ++c) {
                    const auto at = cells_.find(Key{{a, b, c}});
                    if (at == cells_.end()) continue;
                    for (const Side& side : at->second) {
                        if (side.h != x && znSewCopies::SameEnds(x, side.h, t_))
                            fn(side.h, side.place);
                    }
                }
            }
        }
        return true;
    }

  private:
    using Key = znSewTables::Cell;
    struct Side {
        const znHalfEdge* h;
        std::uint32_t place;
    };
    static znVector Middle(const znHalfEdge* h) {
        return (h->Vertex()->Position() + h->Next()->Vertex()->Position()) * 0.5;
    }
    bool KeyOf(const znVector& m, Key& key) const {
        for (int k = 0; k < 3; ++k) {
            if (!znSewTables::CellOf(m[k], size_, key.at[k])) return false;
        }
        return true;
    }

    double t_;
    double size_;
    std::unordered_map<Key, std::vector<Side>, znSewTables::CellHash> cells_;
    std::unordered_map<const znHalfEdge*, std::uint32_t> place_;
};

// The pairs found, less those that would leave two copies of one face joined in part.
// Where the open boundaries of a pair's two sides are copies of one face's outline within
// t (the same way round for a pair that turns a shell over, against each other otherwise),
// every other side of the one and its match in the other are to pair with each other, or
// each to be sewn to a face that is no copy of theirs (the next face of its mesh, where
// copies of a mesh lie on one place), or each to be left open beside sides of other faces
// that made it unsure (as a book's spine leaves the sides of two copies of a page open
// between corners they join). The pair goes where a side of either is sewn to a third
// copy, or where a side of each is left open and every other side that could pair with
// it (by the test every candidate passes, sides) is one of further copies of the face: the
// copies alone left those sides unsure, and the two would be joined at some corners and
// left apart, or open between, at others. A side of another face that merely runs between
// the same corners, as another line or curve, made nothing unsure.
// Sewing decides side by side, and copies at one place need not come in the same order
// along each side (their corners differ by float noise), so the last two copies along one
// side may be others than along the next. The heaps of copies are found once a pair of
// copies is met in part; pairs that go may leave others in part, so the look is repeated
// until none goes.
void KeepWholeCopies(Pairs& pairs, const std::vector<znEdge*>& list, double t, SideTest& sides) {
    std::optional<znSewCopies::Heaps> heaps;
    std::optional<SidesByPlace> places;
    for (;;) {
        const std::int32_t n = pairs.firsts.Size();
        if (n == 0) return;
        std::unordered_map<const znHalfEdge*, const znHalfEdge*> partner;
        partner.reserve(static_cast<std::size_t>(2 * n));
        for (std::int32_t i = 0; i < n; ++i) {
            partner.emplace(pairs.firsts[i], pairs.seconds[i]);
            partner.emplace(pairs.seconds[i], pairs.firsts[i]);
        }
        const auto partnerOf = [&](const znHalfEdge* h) -> const znHalfEdge* {
            const auto at = partner.find(h);
            return at != partner.end() ? at->second : nullptr;
        };
        const auto keeps = [&](const znHalfEdge* k, const znHalfEdge* l, bool sameWay) {
            const auto step = [sameWay](const znHalfEdge* y) { return sameWay ? y->Prev() : y->Next(); };
            bool whole = true;
            const znHalfEdge* y = step(l);
            for (const znHalfEdge* x = k->Prev(); x != k && whole; x = x->Prev(), y = step(y))
                whole = partnerOf(x) == y;
            if (whole || !znSewCopies::Copies(k, l, sameWay, t)) return true;
            if (!heaps) heaps.emplace(list, t);
            const std::uint32_t heap = heaps->Of(k->Edge()).heap;
            // A side on the boundary of a copy of the face other than the two.
            const auto third = [&](const znHalfEdge* h) {
                return h != nullptr && heap != znSewCopies::Heaps::kNone && h->Loop() != k->Loop() &&
                       h->Loop() != l->Loop() && heaps->Of(h->Edge()).heap == heap;
            };
            y = step(l);
            for (const znHalfEdge* x = k->Prev(); x != k; x = x->Prev(), y = step(y)) {
                const znHalfEdge* a = partnerOf(x);
                const znHalfEdge* b = partnerOf(y);
                if (a == y) continue;
                if (third(a) || third(b)) return false;
                if (a != nullptr || b != nullptr) continue;
                // Both left open: by other copies alone?
                if (!places) places.emplace(list, t);
                std::size_t own = 0;
                if (!places->PlaceOf(x, own)) continue;
                bool copiesAlone = true;
                const bool looked = places->Along(x, [&](const znHalfEdge* h, std::size_t place) {
                    if (h == y || third(h) || !copiesAlone) return;
                    copiesAlone = sides.Orientation(std::min(own, place), std::max(own, place)) < 0;
                });
                if (looked && copiesAlone) return false;
            }
            return true;
        };
        Pairs kept;
        kept.withOrientations = pairs.withOrientations;
        for (std::int32_t i = 0; i < n; ++i) {
            const int orientation = pairs.withOrientations ? pairs.orientations[i] : 0;
            if (keeps(pairs.firsts[i], pairs.seconds[i], orientation == 1))
                kept.Add(pairs.firsts[i], pairs.seconds[i], orientation);
        }
        if (kept.firsts.Size() == n) return;
        pairs = kept;
    }
}

// The groups of input shells that the pairs kept so far join, with their sizes in edges.
// A join merges the shell of the pair's second side into the first's at the cost of the
// second's size: putting the larger group first keeps sewing many small shells linear.
class Groups {
  public:
    // With the shells' edge counts when the caller has them, else counted here.
    Groups(const znArray<znShell*>& shells, const std::vector<double>* counted) {
        for (std::int32_t s = 0; s < shells.Size(); ++s) {
            index_.emplace(shells[s], s);
            parent_.push_back(s);
            double edges = 0.0;
            if (counted != nullptr) {
                edges = (*counted)[static_cast<std::size_t>(s)];
            } else {
                for (const znEdge* e = shells[s]->EdgeRing(); e != nullptr; e = e->Next())
                    edges += 1.0;
            }
            size_.push_back(edges);
        }
    }
    // The group of the shell; -1 for a shell that was not given.
    int Find(const znShell* shell) {
        const auto found = index_.find(shell);
        if (found == index_.end()) return -1;
        int g = found->second;
        while (parent_[static_cast<std::size_t>(g)] != g) {
            int& up = parent_[static_cast<std::size_t>(g)];
            up = parent_[static_cast<std::size_t>(up)];
            g = up;
        }
        return g;
    }
    double Size(int group) const {
        return group < 0 ? 0.0 : size_[static_cast<std::size_t>(group)];
    }
    void Join(int a, int b) {
        if (a < 0 || b < 0 || a == b) return;
        parent_[static_cast<std::size_t>(b)] = a;
        size_[static_cast<std::size_t>(a)] += size_[static_cast<std::size_t>(b)];
    }

  private:
    std::unordered_map<const znShell*, int> index_;
    std::vector<int> parent_;
    std::vector<double> size_;
};

// An edge found beside the edge being sewn: its place in the list, how it pairs (0: its
// surfaced side runs along the free side of the edge being sewn, 1: its free side does),
// and its twin class in a list of straight edges (kAlone elsewhere).
struct Candidate {
    static constexpr std::uint32_t kAlone = 0xFFFFFFFFu;
    std::uint32_t place;
    int orientation;
    std::uint32_t twin;
};

// The free loops of open edges, measured when first asked: their lengths, and the means
// of their vertices' positions with a bound on the rounding in each mean. Two open
// boundaries that coincide step by step (BoundaryLoopsCoincide) have the same length and
// each vertex within the distance tolerance of its partner along every axis, so their
// means lie no farther apart than that tolerance and the two roundings.
class LoopsMet {
  public:
    struct Loop {
        znVector mean;
        double slack = 0.0;
        std::int32_t length = 0;
        bool finite = true;
    };

    const Loop& Of(const znEdge* e) {
        const znHalfEdge* h0 = FreeSide(e);
        const auto [at, fresh] = loops_.try_emplace(h0->Loop());
        if (!fresh) return at->second;
        const znSewCopies::Walked w = znSewCopies::Walk(h0);
        at->second = Loop{w.mean, w.slack, w.length, w.finite};
        return at->second;
    }

  private:
    std::unordered_map<const znLoop*, Loop> loops_;
};

// The candidates of edge v (ascending by place, at least two) that plain sewing keeps:
// a candidate whose whole open boundary repeats V's, or an earlier kept candidate's, in
// the same direction is the same loop met again and is struck. The survivors' indices
// into found, ascending. A candidate of v's own twin class repeats V's boundary without
// being walked. Among many candidates only those whose boundaries have the same length
// and lie about the same place are walked against each other.
void StrikeRepeats(const std::vector<znEdge*>& list, znEdge* v, std::uint32_t own,
                   const std::vector<Candidate>& found, LoopsMet& loops,
                   std::vector<std::size_t>& survivors) {
    survivors.clear();
    const auto coincides = [&](std::size_t a, const Candidate& b) {
        return found[a].orientation == b.orientation &&
               znSsOp0::BoundaryLoopsCoincide(list[found[a].place], list[b.place],
                                              found[a].orientation, 1 - b.orientation) == 1;
    };
    // Up to this many candidates every kept one is walked against each later one.
    constexpr std::size_t kFew = 16;
    bool hashed = found.size() > kFew;
    double slack = 0.0;
    if (hashed) {
        for (const Candidate& c : found) {
            const LoopsMet::Loop& loop = loops.Of(list[c.place]);
            hashed = hashed && loop.finite;
            slack = std::max(slack, loop.slack);
        }
    }
    // Cells at least twice the reach wide, so that a search looks at two along each
    // axis at most; a place too far out for a cell's number is looked at in a walk.
    const double tolerance = zn_Eps->DistTol();
    const double reach = tolerance * (1.0 + 1e-9) + 2.0 * slack;
    const double size = 2.0 * reach * (1.0 + 1e-6);
    const auto cell = [&](double value, std::int64_t& out) {
        return znSewTables::CellOf(value, size, out);
    };
    struct Key {
        int orientation;
        std::int32_t length;
        std::int64_t cell[3];
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t h = Spread(static_cast<std::uint64_t>(k.length) * 2 +
                                     static_cast<std::uint64_t>(k.orientation));
            for (const std::int64_t c : k.cell)
                h = Spread(h ^ static_cast<std::uint64_t>(c));
            return static_cast<std::size_t>(h);
        }
    };
    std::unordered_map<Key, std::vector<std::size_t>, KeyHash> kept;
    if (hashed) {
        for (const Candidate& c : found) {
            const znVector& m = loops.Of(list[c.place]).mean;
            std::int64_t ignored = 0;
            for (int k = 0; k < 3; ++k)
                hashed = hashed && cell(m[k] - reach, ignored) && cell(m[k] + reach, ignored);
        }
    }

    for (std::size_t i = 0; i < found.size(); ++i) {
        const Candidate& f = found[i];
        bool struck = false;
        if (f.orientation == 1) {
            struck = (f.twin != Candidate::kAlone && f.twin == own) ||
                     znSsOp0::BoundaryLoopsCoincide(v, list[f.place], 0, 1) == 1;
        }
        if (!hashed) {
            for (std::size_t k = 0; k < survivors.size() && !struck; ++k)
                struck = coincides(survivors[k], f);
            if (!struck) survivors.push_back(i);
            continue;
        }
        const LoopsMet::Loop& loop = loops.Of(list[f.place]);
        Key key{f.orientation, loop.length, {0, 0, 0}};
        std::int64_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            cell(loop.mean[k], key.cell[k]);
            cell(loop.mean[k] - reach, lo[k]);
            cell(loop.mean[k] + reach, hi[k]);
        }
        for (std::int64_t x = lo[0]; x <= hi[0] && !struck; ++x) {
            for (std::int64_t y = lo[1]; y <= hi[1] && !struck; ++y) {
                for (std::int64_t z = lo[2]; z <= hi[2] && !struck; ++z) {
                    const auto at = kept.find(Key{f.orientation, loop.length, {x, y, z}});
                    if (at == kept.end()) continue;
                    // Kept in order: the first that repeats strikes, as in a walk.
                    for (const std::size_t a : at->second) {
                        if (coincides(a, f)) {
                            struck = true;
                            break;
                        }
                    }
                }
            }
        }
        if (struck) continue;
        survivors.push_back(i);
        kept[key].push_back(i);
    }
    std::sort(survivors.begin(), survivors.end());
}

// Near copies of open edges: the straight edges of a list grouped by where their free
// sides start and end, each in a cube of a small share of the distance tolerance, and by
// the model of their lines. Where many near copies of a face lie on one another (each
// moved by float noise), every copy's edge finds every other copy's as the same line, and
// each repeats the boundary of the edge being sewn, so that plain sewing strikes them all
// and leaves the edge for a later one, which finds them all again. Twins (znSewTwins) ask
// that question once for copies whose positions agree to the bit; near copies do not, so
// here a whole group answers it at once wherever boxes round its members settle the
// answer for every one of them, and the edge being sewn is passed over as plain sewing
// would pass it over. Wherever the boxes leave any doubt, the edge is sewn as before.
class NearGroups {
  public:
    // Groups smaller than this are never asked: the edges of an ordinary model have no
    // near copies, and sewing them is no slower for these groups.
    static constexpr std::size_t kMany = 8;

    NearGroups(const std::vector<znEdge*>& list, const StraightEdges& straight)
        : list_(list), straight_(straight) {
        const std::size_t n = list.size();
        const double tolerance = zn_Eps->DistTol();
        quantum_ = tolerance / 8.0;
        struct Key {
            std::int64_t cell[6];
            const void* model;
            std::uint32_t alone;
            bool operator==(const Key&) const = default;
        };
        struct KeyHash {
            std::size_t operator()(const Key& k) const {
                std::uint64_t h = Spread(reinterpret_cast<std::uintptr_t>(k.model) ^ k.alone);
                for (const std::int64_t c : k.cell)
                    h = Spread(h ^ static_cast<std::uint64_t>(c));
                return static_cast<std::size_t>(h);
            }
        };
        std::unordered_map<Key, std::uint32_t, KeyHash> ids;
        ids.reserve(n);
        groupOf_.resize(n);
        std::uint32_t groups = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const znSewTwins::Ends& e = straight.FreeEnds()[i];
            Key key{{}, e.model, 0};
            bool placed = quantum_ > 0.0;
            for (int k = 0; k < 3 && placed; ++k) {
                placed = znSewTables::CellOf(e.from[k], quantum_, key.cell[k]) &&
                         znSewTables::CellOf(e.to[k], quantum_, key.cell[3 + k]);
            }
            // A place too far out for a cell's number is a group of its own.
            if (!placed) key = Key{{}, nullptr, static_cast<std::uint32_t>(i) + 1};
            const auto [at, fresh] = ids.try_emplace(key, groups);
            if (fresh) ++groups;
            groupOf_[i] = at->second;
        }
        znSewTables::ListByGroup(groupOf_, groups, begins_, members_);
        // Each group's members in one stretch of slots, with a slot of none after them.
        slots_.resize(n + groups);
        skip_.resize(slots_.size());
        slotOf_.resize(n);
        cursor_.resize(groups);
        std::uint32_t k = 0;
        for (std::uint32_t g = 0; g < groups; ++g) {
            cursor_[g] = k;
            for (std::uint32_t m = begins_[g]; m < begins_[g + 1]; ++m) {
                slotOf_[members_[m]] = k;
                slots_[k] = members_[m];
                skip_[k] = k;
                ++k;
            }
            slots_[k] = kNone;
            skip_[k] = k;
            ++k;
        }
        // The groups by the midpoint of their first member's ends; a group's members' lie
        // within a few quanta of it, and those of edges that are the same line within the
        // widest loose tolerance of each other.
        std::vector<znVector> centres(groups);
        for (std::uint32_t g = 0; g < groups; ++g)
            centres[g] = straight.Centre(members_[begins_[g]]);
        centres_ = centres;
        reach_ = straight.WidestOwn() + 8.0 * quantum_;
        index_ = PairIndex(centres, 2.0 * reach_ * (1.0 + 1e-6));
        facts_.resize(groups);
    }

    // What plain sewing does with the edge at place g (ends at the window's end) when every
    // edge after it in the window that is the same line as its free side is a near copy
    // whose whole open boundary repeats its own: the number of those edges, 2 for two or
    // more (each struck; the edge is then left as it is); -1 when the boxes do not settle
    // it, or the edge has too few near copies to ask.
    int AllRepeat(std::size_t g, std::size_t end) {
        const std::uint32_t own = groupOf_[g];
        if (begins_[own + 1] - begins_[own] < kMany) return -1;
        const znEdge* v = list_[g];
        const auto place = static_cast<std::uint32_t>(g);
        const Facts mine = Measure(std::span<const std::uint32_t>(&place, 1));
        if (!mine.valid) return -1;
        const znSewTwins::Ends& ve = straight_.FreeEnds()[g];
        const double vOwn = straight_.OwnTolerance(g);
        int count = 0;
        for (const std::size_t at : index_.ByCentre(centres_[own], own)) {
            const auto group = static_cast<std::uint32_t>(at);
            const std::uint32_t first = FirstAfter(group, g);
            if (first == kNone || first >= end) continue;
            const Facts& f = FactsOf(group);
            if (!f.valid) return -1;
            const double t = std::max(vOwn, straight_.OwnTolerance(first));
            // V's free side against the members' surfaced sides: never the same line.
            if (!Apart(ve.from, f.to, t) && !Apart(ve.to, f.from, t)) return -1;
            // Against their free sides: all the same line, or none.
            if (Apart(ve.from, f.from, t) || Apart(ve.to, f.to, t)) continue;
            if (!Within(ve.from, f.from, t) || !Within(ve.to, f.to, t)) return -1;
            // Every member's boundary repeats V's, step by step.
            if (f.length != mine.length || f.model != mine.model) return -1;
            const double step = std::min({zn_Eps->DistTol(), f.curveTolerance, mine.curveTolerance});
            for (std::size_t k = 0; k < mine.steps.size(); ++k) {
                if (!Within(mine.steps[k].low, f.steps[k], step)) return -1;
            }
            // No other member in V's shell (BoundaryLoopsCoincide tells a shell apart from
            // itself); V itself is a member of its own group.
            const auto [low, high] = std::equal_range(f.shells.begin(), f.shells.end(), v->Shell());
            if (high - low > (group == own ? 1 : 0)) return -1;
            ++count;
            const std::uint32_t second = After(first);
            if (second != kNone && second < end) ++count;
        }
        return std::min(count, 2);
    }

    // The edge at place i is sewn or set aside.
    void Remove(std::size_t place) {
        const std::uint32_t k = slotOf_[place];
        skip_[k] = k + 1;
    }

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // Boundaries longer than this are not measured: near copies of small faces are the
    // case, and a measure of every step of long boundaries would cost more than it saves.
    static constexpr std::int32_t kLongest = 64;

    struct Box {
        znVector low, high;
        void Take(const znVector& p, bool first) {
            for (int k = 0; k < 3; ++k) {
                low[k] = first ? p[k] : std::min(low[k], p[k]);
                high[k] = first ? p[k] : std::max(high[k], p[k]);
            }
        }
    };
    // A group's boxes: of its free sides' starts and ends, and of each step of their free
    // loops walked back from the free side (as BoundaryLoopsCoincide walks them); the
    // shells of its members, sorted; the model and tolerance of the loops' lines. Valid
    // only where every member's loop has the same length, at most kLongest, of straight
    // edges whose lines one model owns.
    struct Facts {
        bool measured = false;
        bool valid = false;
        Box from, to;
        std::vector<Box> steps;
        std::vector<const znShell*> shells;
        const znElem* model = nullptr;
        double curveTolerance = 0.0;
        std::int32_t length = 0;
    };

    Facts Measure(std::span<const std::uint32_t> members) const {
        Facts f;
        f.measured = true;
        std::vector<znVector> steps;
        bool first = true;
        for (const std::uint32_t m : members) {
            const znEdge* e = list_[m];
            const znHalfEdge* a = FreeSide(e);
            const znHalfEdge* h = a;
            std::int32_t length = 0;
            do {
                if (length >= kLongest) return f;
                const znEdge* along = h->Edge();
                const znCurve* c = along != nullptr ? along->Curve() : nullptr;
                if (c == nullptr || c->IsOwned() == 0 || c->Parent() == nullptr) return f;
                const znElem* model = c->Parent();
                if (first && length == 0) {
                    f.model = model;
                    f.curveTolerance = c->Tolerance();
                } else if (model != f.model) {
                    return f;
                }
                const znVector& p = h->Vertex()->Position();
                for (int k = 0; k < 3; ++k) {
                    if (!std::isfinite(p[k])) return f;
                }
                if (first) {
                    f.steps.emplace_back();
                } else if (length >= static_cast<std::int32_t>(f.steps.size())) {
                    return f;
                }
                f.steps[static_cast<std::size_t>(length)].Take(p, first);
                ++length;
                h = h->Prev();
            } while (h != a);
            if (!first && length != f.length) return f;
            f.length = length;
            const znSewTwins::Ends& ends = straight_.FreeEnds()[m];
            f.from.Take(ends.from, first);
            f.to.Take(ends.to, first);
            f.shells.push_back(e->Shell());
            first = false;
        }
        std::sort(f.shells.begin(), f.shells.end());
        f.valid = !first && f.curveTolerance > 0.0;
        return f;
    }

    const Facts& FactsOf(std::uint32_t group) {
        Facts& f = facts_[group];
        if (!f.measured)
            f = Measure(std::span<const std::uint32_t>(members_.data() + begins_[group],
                                                       members_.data() + begins_[group + 1]));
        return f;
    }

    // A margin above the rounding of the distances below, at the coordinates' size.
    static double Slack(const znVector& p, const Box& box, double t) {
        double scale = 1.0;
        for (int k = 0; k < 3; ++k)
            scale = std::max({scale, std::fabs(p[k]), std::fabs(box.low[k]), std::fabs(box.high[k])});
        return 1e-6 * t + 1e-13 * scale;
    }
    // Every point of the box lies within t of p.
    static bool Within(const znVector& p, const Box& box, double t) {
        double far2 = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double d = std::max(std::fabs(p[k] - box.low[k]), std::fabs(p[k] - box.high[k]));
            far2 += d * d;
        }
        return std::sqrt(far2) + Slack(p, box, t) <= t;
    }
    // Every point of the box lies farther than t from p along some axis.
    static bool Apart(const znVector& p, const Box& box, double t) {
        const double margin = t + Slack(p, box, t);
        for (int k = 0; k < 3; ++k) {
            if (p[k] < box.low[k] - margin || p[k] > box.high[k] + margin) return true;
        }
        return false;
    }

    // The slot at or after k that holds a member still there, or the group's slot of none.
    std::uint32_t Find(std::uint32_t k) {
        while (skip_[k] != k) {
            skip_[k] = skip_[skip_[k]];
            k = skip_[k];
        }
        return k;
    }
    // The first member of the group after place g still there; asked with g never falling.
    std::uint32_t FirstAfter(std::uint32_t group, std::size_t g) {
        std::uint32_t k = Find(cursor_[group]);
        while (slots_[k] != kNone && slots_[k] <= g)
            k = Find(k + 1);
        cursor_[group] = k;
        return slots_[k];
    }
    // The next member still there after member m.
    std::uint32_t After(std::uint32_t m) { return slots_[Find(slotOf_[m] + 1)]; }

    const std::vector<znEdge*>& list_;
    const StraightEdges& straight_;
    double quantum_ = 0.0;
    double reach_ = 0.0;
    std::vector<std::uint32_t> groupOf_;
    std::vector<std::uint32_t> begins_;
    std::vector<std::uint32_t> members_;
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint32_t> skip_;
    std::vector<std::uint32_t> slotOf_;
    std::vector<std::uint32_t> cursor_;
    std::vector<znVector> centres_;
    PairIndex index_;
    std::vector<Facts> facts_;
};

// Sewing a list of straight edges, edge after edge as the list is sorted: each edge is
// compared with the later ones within its window that are still there, as the general
// loop of SewShells does, but by segments and twin classes (znSewTwins) rather than edge
// by edge. Every edge of a segment answers alike whether it is the same line as another
// edge; twins answer alike, too, whether their open boundaries coincide with another's,
// and a twin after the first in its class is always struck, by that first or by what
// struck it. So for each edge only the first remaining twin of each class nearby is
// looked at, and a class is dropped once no twin of it is left after the edges sewn so
// far. Where many copies of one face lie on top of each other (a stack) this is one
// look a class for each edge instead of one for each copy; where many faces share one
// edge (a book) one for each face once.
class StraightSewing {
  public:
    StraightSewing(const std::vector<znEdge*>& list, const StraightEdges& straight,
                   const WindowEnds& ends, std::vector<char>& present, int mode, SideTest& sides)
        : list_(list), ends_(ends), present_(present), mode_(mode), sides_(sides),
          twins_(list, straight.FreeEnds()), near_(list, straight) {
        const std::size_t classes = twins_.ClassCount();
        // Each class's twins in one stretch of slots, with a slot of none after them.
        slots_.resize(list.size() + classes);
        skip_.resize(slots_.size());
        slotOf_.resize(list.size());
        cursor_.resize(classes);
        std::uint32_t k = 0;
        for (std::uint32_t c = 0; c < classes; ++c) {
            cursor_[c] = k;
            for (const std::uint32_t m : twins_.Members(c)) {
                slotOf_[m] = k;
                slots_[k] = m;
                skip_[k] = k;
                ++k;
            }
            slots_[k] = kNone;
            skip_[k] = k;
            ++k;
        }
        const std::size_t segments = twins_.SegmentCount();
        liveBegin_.resize(segments);
        liveCount_.resize(segments);
        centres_.resize(segments);
        for (std::uint32_t s = 0; s < segments; ++s) {
            const std::span<const std::uint32_t> in = twins_.Classes(s);
            liveBegin_[s] = static_cast<std::uint32_t>(live_.size());
            liveCount_[s] = static_cast<std::uint32_t>(in.size());
            live_.insert(live_.end(), in.begin(), in.end());
            centres_[s] = straight.Centre(twins_.Members(in[0])[0]);
        }
        index_ = PairIndex(centres_, straight.Margin());
    }

    void Run(Pairs& pairs, int& reversed, int& unsure) {
        const std::size_t n = list_.size();
        for (std::size_t g = 0; g < n; ++g) {
            if (present_[g] == 0) continue;
            znEdge* v = list_[g];
            const std::size_t end = ends_.End(g);
            if (mode_ == 0) {
                // Near copies that all repeat V's boundary: struck, and V left, as below.
                const int repeats = near_.AllRepeat(g, end);
                if (repeats == 0) continue;
                if (repeats >= 2) {
                    reversed = 1;
                    continue;
                }
            }
            const std::uint32_t own = twins_.ClassOf(g);
            const std::uint32_t segment = twins_.SegmentOf(own);
            found_.clear();
            std::size_t count = 0;
            for (const std::size_t s : index_.ByCentre(centres_[segment], segment))
                Gather(g, end, static_cast<std::uint32_t>(s), count, reversed);
            if (count == 0) continue;
            std::sort(found_.begin(), found_.end(),
                      [](const Candidate& a, const Candidate& b) { return a.place < b.place; });
            std::size_t chosen = 0;
            if (count > 1) {
                if (mode_ != 0) {
                    // Without the test for repeated boundaries every candidate is unsure.
                    Remove(g);
                    for (const Candidate& c : found_) {
                        for (std::uint32_t m = c.place; m != kNone && m < end; m = After(c.twin, m))
                            Remove(m);
                    }
                    unsure = 1;
                    continue;
                }
                StrikeRepeats(list_, v, own, found_, loops_, survivors_);
                if (survivors_.empty()) continue;
                if (survivors_.size() > 1) {
                    Remove(g);
                    for (const std::size_t i : survivors_)
                        Remove(found_[i].place);
                    unsure = 1;
                    continue;
                }
                chosen = survivors_[0];
            }
            const Candidate& c = found_[chosen];
            Remove(g);
            Remove(c.place);
            pairs.Add(FreeSide(v), FreeSide(list_[c.place]), c.orientation);
        }
    }

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The first twin of each class of segment s that comes after g, is still there and
    // lies within the window, when the segment's edges pair with edge g at all; count
    // grows by the candidates these stand for, or two for a class with more than one.
    // Classes with no twin after g left are dropped from the segment.
    void Gather(std::size_t g, std::size_t end, std::uint32_t s, std::size_t& count,
                int& reversed) {
        std::uint32_t* classes = live_.data() + liveBegin_[s];
        std::uint32_t& live = liveCount_[s];
        // How the segment's edges pair with edge g, once one of them lies in the window.
        int orientation = kUnknown;
        for (std::uint32_t r = 0; r < live;) {
            const std::uint32_t c = classes[r];
            const std::uint32_t first = FirstAfter(c, g);
            if (first == kNone) {
                // In no particular order: every class of a segment pairs alike.
                classes[r] = classes[--live];
                continue;
            }
            ++r;
            if (first >= end) continue;
            if (orientation == kUnknown) {
                orientation = sides_.Orientation(g, first);
                if (orientation == 1) reversed = 1;
            }
            if (orientation < 0) return;
            const std::uint32_t second = After(c, first);
            found_.push_back({first, orientation, c});
            count += second != kNone && second < end ? 2 : 1;
        }
    }

    // The slot at or after k that holds a twin still there, or the class's slot of none.
    std::uint32_t Find(std::uint32_t k) {
        while (skip_[k] != k) {
            skip_[k] = skip_[skip_[k]];
            k = skip_[k];
        }
        return k;
    }
    // The first twin of class c after place g still there; asked with g never falling.
    std::uint32_t FirstAfter(std::uint32_t c, std::size_t g) {
        // Most classes are one edge still there, its slot followed by the class's slot of
        // none: it is the answer or nothing is.
        const std::uint32_t at = cursor_[c];
        if (slots_[at] == kNone) return kNone;
        if (slots_[at + 1] == kNone && skip_[at] == at) return slots_[at] > g ? slots_[at] : kNone;
        std::uint32_t k = Find(at);
        while (slots_[k] != kNone && slots_[k] <= g)
            k = Find(k + 1);
        cursor_[c] = k;
        return slots_[k];
    }
    // The next twin of class c after its twin m still there.
    std::uint32_t After(std::uint32_t, std::uint32_t m) { return slots_[Find(slotOf_[m] + 1)]; }
    void Remove(std::size_t place) {
        present_[place] = 0;
        const std::uint32_t k = slotOf_[place];
        skip_[k] = k + 1;
        near_.Remove(place);
    }

    static constexpr int kUnknown = -2;

    const std::vector<znEdge*>& list_;
    const WindowEnds& ends_;
    std::vector<char>& present_;
    int mode_;
    SideTest& sides_;
    znSewTwins twins_;
    NearGroups near_;
    // By slot: the twin's place in the list (kNone after each class), and a slot at or
    // after it to look at for one still there.
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint32_t> skip_;
    std::vector<std::uint32_t> slotOf_;
    std::vector<std::uint32_t> cursor_;
    // Each segment's classes not yet dropped: liveCount_[s] of them from liveBegin_[s].
    std::vector<std::uint32_t> live_;
    std::vector<std::uint32_t> liveBegin_;
    std::vector<std::uint32_t> liveCount_;
    std::vector<znVector> centres_;
    PairIndex index_;
    LoopsMet loops_;
    std::vector<Candidate> found_;
    std::vector<std::size_t> survivors_;
};

}  // namespace

znArray<znShell*> znSsOp0::SewShells(const znArray<znShell*>& shells, double tolerance, int mode,
                                     int indexMode, int* reversedFound, int* ambiguous) {
    if (reversedFound != nullptr) *reversedFound = 0;
    if (ambiguous != nullptr) *ambiguous = 0;
    if (shells.Size() == 0) return znArray<znShell*>();
    znArray<int> ids;
    for (std::int32_t s = 0; s < shells.Size(); ++s)
        ids.Append(shells[s]->Id());

    std::vector<znEdge*> list;
    // Every shell's edges, counted on the way for the groups below.
    std::vector<double> edgeCounts;
    for (std::int32_t s = 0; s < shells.Size(); ++s) {
        double edges = 0.0;
        for (znEdge* e = shells[s]->EdgeRing(); e != nullptr; e = e->Next()) {
            edges += 1.0;
            if (IsOpen(e)) list.push_back(e);
        }
        edgeCounts.push_back(edges);
    }
    if (list.empty()) return shells.Detach();
    if (mode == 1 && !SplitAtJunctions(list, tolerance)) return shells.Detach();

    const auto n = static_cast<std::int32_t>(list.size());
    std::vector<double> keys(list.size());
    {
        // CompareEdgeKeys on keys worked out once per edge.
        struct Keyed {
            znEdge* edge;
            double key;
        };
        std::vector<Keyed> keyed(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            keyed[i] = {list[i], EdgeSortKey(list[i])};
        const double dist = zn_Eps->DistTol();
        znMergeSort(keyed.data(), n, [dist](const Keyed& a, const Keyed& b) {
            if (std::fabs(a.key - b.key) > dist) return a.key < b.key ? -1 : 1;
            return a.edge->Id() < b.edge->Id() ? -1 : 1;
        });
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i] = keyed[i].edge;
            keys[i] = keyed[i].key;
        }
    }
    std::vector<char> present(list.size(), 1);
    const bool plain = mode == 0 && indexMode == 0;
    const bool byIndex = mode == 0 && indexMode != 0;
    // Each edge's reach; its curves are made when it is first compared. Pairing by input
    // points looks at no curve, and a list of straight edges needs none.
    StraightEdges straight(tolerance);
    const bool lines = !byIndex && straight.Take(list);
    const std::size_t curves = byIndex || lines ? 0 : list.size();
    std::vector<Reach> reach;
    reach.reserve(curves);
    for (std::size_t i = 0; i < curves; ++i)
        reach.emplace_back(LooseCopy(list[i], tolerance), tolerance);

    int reversed = 0;
    int unsure = 0;
    Pairs pairs;
    pairs.withOrientations = mode == 0;
    const znShell* firstShell = shells[0];
    // Junctions split edges: the shells are counted again after them.
    Groups groups(shells, mode == 1 ? nullptr : &edgeCounts);
    const double window = 6.0 * tolerance;

    // The edges each edge is compared with: the later ones within its window of keys
    // that the index offers, in list order.
    const WindowEnds ends(keys, window);

    // The pair at base, each in turn once the pairs are found: the first input shell always
    // gives the pair's first half-edge; otherwise the larger group does, unless a shell
    // must be turned over, which is the second's.
    const auto settle = [&](std::int32_t base) {
        znHalfEdge*& first = pairs.firsts[base];
        znHalfEdge*& second = pairs.seconds[base];
        const bool firstInK = first->Vertex()->Shell() == firstShell;
        const bool firstInL = second->Vertex()->Shell() == firstShell;
        int groupK = groups.Find(first->Vertex()->Shell());
        int groupL = groups.Find(second->Vertex()->Shell());
        const bool turned = pairs.withOrientations && pairs.orientations[base] != 0;
        if ((!firstInK && firstInL) ||
            (firstInK == firstInL && !turned && groups.Size(groupL) > groups.Size(groupK))) {
            std::swap(first, second);
            std::swap(groupK, groupL);
        }
        groups.Join(groupK, groupL);
    };

    // The candidates' test, which the rule for copies asks again of sides left open.
    SideTest sides(list, straight, tolerance, lines, mode);
    if (lines) {
        StraightSewing sewing(list, straight, ends, present, mode, sides);
        sewing.Run(pairs, reversed, unsure);
    } else {
        std::vector<znHalfEdge*> freeSides;
        if (byIndex) {
            for (znEdge* e : list)
                freeSides.push_back(FreeSide(e));
        }
        PairIndex index = byIndex ? PairIndex(freeSides) : PairIndex(reach);
        LoopsMet loops;
        std::vector<Candidate> found;
        std::vector<std::size_t> survivors;

        for (std::int32_t g = 0; g < n; ++g) {
            if (present[g] == 0) continue;
            znEdge* v = list[g];
            // Found when first wanted: most edges of a large shell are compared with none.
            znHalfEdge* k = byIndex ? FreeSide(v) : nullptr;
            const std::int32_t base = pairs.firsts.Size();
            std::vector<std::int32_t> candidates;
            bool taken = false;
            const auto gi = static_cast<std::size_t>(g);
            const std::size_t end = ends.End(gi);
            for (const std::size_t ji : byIndex ? index.ByIndex(k, gi) : index.ByCurve(reach[gi], gi)) {
                if (ji >= end || taken) break;
                const auto j = static_cast<std::int32_t>(ji);
                if (present[j] == 0) continue;
                znEdge* y = list[j];
                if (byIndex) {
                    znHalfEdge* l = FreeSide(y);
                    // Edges made from the same input points pair without looking at curves.
                    if (PointData(k->Vertex()) == PointData(l->Next()->Vertex()) &&
                        PointData(k->Next()->Vertex()) == PointData(l->Vertex())) {
                        present[g] = 0;
                        present[j] = 0;
                        pairs.Add(k, l, 0);
                        taken = true;
                    }
                    continue;
                }
                // Curves whose boxes lie apart cannot be the same curve either way round
                // (two same lines' boxes meet).
                if (!reach[gi].Meets(reach[ji])) continue;
                const int orientation = sides.Orientation(gi, ji);
                if (orientation < 0) continue;
                if (orientation == 1) reversed = 1;
                if (k == nullptr) k = FreeSide(v);
                pairs.Add(k, FreeSide(y), orientation);
                candidates.push_back(j);
            }

            if (!taken) {
                if (plain && candidates.size() > 1) {
                    found.clear();
                    for (std::size_t c = 0; c < candidates.size(); ++c) {
                        found.push_back({static_cast<std::uint32_t>(candidates[c]),
                                         pairs.orientations[base + static_cast<std::int32_t>(c)],
                                         Candidate::kAlone});
                    }
                    StrikeRepeats(list, v, Candidate::kAlone, found, loops, survivors);
                    pairs.TruncateTo(base);
                    candidates.clear();
                    for (const std::size_t c : survivors) {
                        candidates.push_back(static_cast<std::int32_t>(found[c].place));
                        pairs.Add(k, FreeSide(list[found[c].place]), found[c].orientation);
                    }
                }
                if (candidates.empty()) continue;
                present[g] = 0;
                for (std::int32_t j : candidates)
                    present[j] = 0;
                if (candidates.size() > 1) {
                    pairs.TruncateTo(base);
                    unsure = 1;
                    continue;
                }
            }
        }
    }

    if (!byIndex) KeepWholeCopies(pairs, list, lines ? straight.WidestOwn() : tolerance, sides);
    for (std::int32_t i = 0; i < pairs.firsts.Size(); ++i)
        settle(i);

    if (reversedFound != nullptr) *reversedFound = reversed;
    if (ambiguous != nullptr) *ambiguous = unsure;
    return JoinEdgePairs(pairs.firsts, pairs.seconds, pairs.orientations, tolerance,
                         plain ? 1 : 0, reversed, &ids);
}

znArray<znHalfEdge*> znSsOp0::CutAlongSequence(const znArray<znHalfEdge*>& sequence,
                                               const char* markName) {
    const std::int32_t n = sequence.Size();
    std::vector<znHalfEdge*> made(static_cast<std::size_t>(n), nullptr);
    for (std::int32_t i = 0; i < n; ++i) {
        znHalfEdge* e = sequence[i]->Mate();
        znFace* outside = e->Face();
        if (outside->Surface() == nullptr &&
            (markName == nullptr || !outside->GetAttr(markName)))
            continue;
        znCurve g;
        const znCurve* stored = e->Edge()->Curve();
        if (stored != nullptr && stored->IsOwned() == 0) e->GetCurve(g);
        if (e->Next() != e) {
            Euler().Mef(e, e->Next(), &g);
        } else {
            const znPoint* at = e->Vertex()->Point();
            Euler().Mev(e, at, &g);
            Euler().Mef(e->Prev(), e->Next(), nullptr);
            znHalfEdge* next = e->Next();
            Euler().Jvke(next->Mate(), next);
        }
        // The thin face took the outer face's surface; a marked bare outer face gave
        // it none.
        if (e->Face()->Surface() != nullptr) Euler().DetachSurface(e->Face());
        made[static_cast<std::size_t>(i)] = e->Prev();
    }

    const auto killStrut = [](znHalfEdge* u, znHalfEdge* keep) {
        if (u->Loop() != u->Mate()->Loop()) {
            Euler().Kef(u, u->Mate(), nullptr);
        } else {
            Euler().Kemr(u, u->Mate(), nullptr);
            Euler().Mfkrh(keep->Loop());
        }
    };
    for (std::int32_t i = 0; i < n; ++i) {
        znHalfEdge* h = made[static_cast<std::size_t>(i)];
        if (h == nullptr) continue;
        znHalfEdge* c = sequence[i];
        znHalfEdge* before = sequence[(i + n - 1) % n];
        znHalfEdge* after = sequence[(i + 1) % n];
        if (c->Mate()->Next() == h) {
            Euler().Svme(h, before->Mate());
            killStrut(h->Prev(), h);
        }
        if (c->Mate()->Prev() == h) {
            znHalfEdge* w = after->Mate()->Next();
            Euler().Svme(w, h->Next());
            killStrut(w->Prev(), w);
        }
    }

    znArray<znHalfEdge*> result;
    for (znHalfEdge* h : made) {
        if (h != nullptr) result.Append(h);
    }
    return result;
}

znArray<znShell*> znSsOp0::CutOutFaces(const znArray<znFace*>& faces, int grouping, int reverse,
                                       const char* markName) {
    const int neighbourMode = grouping != 0 ? 1 : 0;
    std::vector<znShell*> before;
    for (std::int32_t i = 0; i < faces.Size(); ++i) {
        if (faces[i] != nullptr) before.push_back(faces[i]->Shell());
    }
    std::vector<znHalfEdge*> cut;
    znFcSet rest(faces.Detach());
    while (rest.Size() > 0) {
        znFcSet group;
        rest.Build(group, 0, neighbourMode);
        znArray<znEdSeq> loops;
        group.BoundaryLoops(loops, neighbourMode);
        for (std::int32_t l = 0; l < loops.Size(); ++l) {
            znEdSeq loop = loops[l];
            if (reverse != 0) loop.Reverse();
            const znArray<znHalfEdge*> made = CutAlongSequence(loop, markName);
            for (std::int32_t k = 0; k < made.Size(); ++k)
                cut.push_back(made[k]);
        }
    }

    // Shells are read again once the cuts are done: a cut that takes a shell apart leaves
    // the given faces in whichever piece the Euler module chose, and the cut's free sides
    // may all lie in that same piece, so the shells the faces had before are reported too.
    // Callers need the faces' shells first and every piece the cuts left behind after them.
    std::vector<znShell*> result;
    const auto note = [&](znShell* s) {
        if (std::find(result.begin(), result.end(), s) == result.end()) result.push_back(s);
    };
    for (std::int32_t i = 0; i < faces.Size(); ++i) {
        if (faces[i] != nullptr) note(faces[i]->Shell());
    }
    for (znShell* s : before)
        note(s);
    for (znHalfEdge* h : cut) {
        note(h->Vertex()->Shell());
        note(h->Mate()->Vertex()->Shell());
    }

    if (markName != nullptr) {
        for (znShell* s : result)
            s->RemoveAttr(markName, 0);
        const znAtDataPtr mark(new znAtInt(markName));
        for (std::int32_t i = 0; i < faces.Size(); ++i) {
            znShell* s = faces[i]->Shell();
            if (!s->GetAttr(markName)) s->SetAttr(mark.Get(), 0);
        }
    }
    znArray<znShell*> out;
    for (znShell* s : result)
        out.Append(s);
    return out;
}
