// Copies of one open boundary on one place, and the heaps they make.
#include "znSsOp0SewCopies.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShell.h"
#include "znSsOp0SewTwins.h"
#include "znVertex.h"

namespace znSewCopies {

namespace {

// A side of a model's own straight line runs straight between its corners.
bool Straight(const znHalfEdge* h) {
    const znEdge* e = h->Edge();
    const znCurve* c = e != nullptr ? e->Curve() : nullptr;
    return c != nullptr && c->IsOwned() != 0;
}

// Whether two corners lie within t of each other, t widened by a thousandth and a few
// roundings of the coordinates: files give positions in single precision, and a copy moved
// by the tolerance itself has some corners a rounding inside it and others a rounding
// outside; its sides, found the same line as another copy's within t, must find the copy
// of the boundary as well.
bool Near(const znVector& a, const znVector& b, double t) {
    double scale = 0.0;
    for (int k = 0; k < 3; ++k)
        scale = std::max({scale, std::fabs(a[k]), std::fabs(b[k])});
    const double reach = t * (1.0 + 1e-3) + 8.0 * std::numeric_limits<double>::epsilon() * scale;
    return a.IsEqual(b, reach) != 0;
}

// The side along x against the side along y: y the same way round, or against it.
bool SameSide(const znHalfEdge* x, const znHalfEdge* y, bool sameWay, double t) {
    const znVector& px = x->Vertex()->Position();
    const znVector& py = sameWay ? y->Vertex()->Position() : y->Next()->Vertex()->Position();
    if (!Near(px, py, t)) return false;
    // Both corners of each side are compared, each as the start of its side.
    if (Straight(x) && Straight(y)) return true;
    znCurve cx, cy;
    x->GetCurve(cx);
    y->GetCurve(cy);
    if (!sameWay) cy = cy.ReversedCopy();
    if (cx.Tolerance() < t) cx = cx.Copy(t);
    if (cy.Tolerance() < t) cy = cy.Copy(t);
    return cx.IsSame(cy, 1) != 0;
}

}  // namespace

bool SameEnds(const znHalfEdge* x, const znHalfEdge* y, double t) {
    const znVector& a = x->Vertex()->Position();
    const znVector& b = x->Next()->Vertex()->Position();
    const znVector& c = y->Vertex()->Position();
    const znVector& d = y->Next()->Vertex()->Position();
    return (Near(a, c, t) && Near(b, d, t)) || (Near(a, d, t) && Near(b, c, t));
}

znHalfEdge* FreeSide(const znEdge* e) {
    znHalfEdge* first = e->FirstHalfEdge();
    return first->Face()->Surface() == nullptr ? first : e->SecondHalfEdge();
}

Walked Walk(const znHalfEdge* h0) {
    Walked w;
    w.first = h0;
    double sum[3] = {0.0, 0.0, 0.0};
    double size[3] = {0.0, 0.0, 0.0};
    const znFace* face = h0->Mate() != nullptr ? h0->Mate()->Face() : nullptr;
    const znHalfEdge* h = h0;
    do {
        w.outline = w.outline && h->Mate() != nullptr && h->Mate()->Face() == face;
        const znVector& p = h->Vertex()->Position();
        for (int k = 0; k < 3; ++k) {
            sum[k] += p[k];
            size[k] += std::fabs(p[k]);
            w.low[k] = w.length == 0 ? p[k] : std::min(w.low[k], p[k]);
            w.high[k] = w.length == 0 ? p[k] : std::max(w.high[k], p[k]);
        }
        ++w.length;
        h = h->Next();
    } while (h != h0);
    for (int k = 0; k < 3; ++k) {
        w.mean[k] = sum[k] / w.length;
        w.finite = w.finite && std::isfinite(w.mean[k]) && std::isfinite(size[k]);
    }
    // A sum of n terms is off by at most n - 1 units of rounding (2^-53) of the sum of their
    // sizes, the mean by that over n and one unit more: less than two units of the sizes'
    // sum. Eight are kept.
    w.slack = std::ldexp(std::max({size[0], size[1], size[2]}), -50);
    return w;
}

bool Copies(const znHalfEdge* a, const znHalfEdge* b, bool sameWay, double t) {
    if (a->Vertex()->Shell() == b->Vertex()->Shell()) return false;
    if (a->Mate() == nullptr || b->Mate() == nullptr) return false;
    const znFace* fa = a->Mate()->Face();
    const znFace* fb = b->Mate()->Face();
    const znHalfEdge* x = a;
    const znHalfEdge* y = b;
    do {
        // Each boundary the outline of one face: the rims of larger shells that meet on
        // one place (a tube's end and the caps on it) are sewn as their sides find each
        // other.
        if (x->Mate() == nullptr || y->Mate() == nullptr || x->Mate()->Face() != fa ||
            y->Mate()->Face() != fb)
            return false;
        if (!SameSide(x, y, sameWay, t)) return false;
        x = x->Prev();
        y = sameWay ? y->Prev() : y->Next();
    } while (x != a && y != b);
    return x == a && y == b;
}

namespace {

// Whether two walked boundaries are copies within t, either way round: aligned at the
// corners of b that lie within t of a's first corner.
bool Match(const Walked& a, const Walked& b, double t) {
    if (a.length != b.length) return false;
    const double reach = 2.0 * t + a.slack + b.slack;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(a.low[k] - b.low[k]) > reach || std::fabs(a.high[k] - b.high[k]) > reach)
            return false;
    }
    const znVector& p = a.first->Vertex()->Position();
    const znHalfEdge* m = b.first;
    do {
        if (Near(m->Vertex()->Position(), p, t) &&
            (Copies(a.first, m, true, t) || Copies(a.first, m->Prev(), false, t)))
            return true;
        m = m->Next();
    } while (m != b.first);
    return false;
}

class UnionFind {
  public:
    explicit UnionFind(std::size_t n) : parent_(n) {
        for (std::size_t i = 0; i < n; ++i)
            parent_[i] = static_cast<std::uint32_t>(i);
    }
    std::uint32_t Find(std::uint32_t x) {
        while (parent_[x] != x) {
            parent_[x] = parent_[parent_[x]];
            x = parent_[x];
        }
        return x;
    }
    // The lower root stays: the heaps come out in the order of their first boundaries.
    void Unite(std::uint32_t a, std::uint32_t b) {
        a = Find(a);
        b = Find(b);
        if (a == b) return;
        if (b < a) std::swap(a, b);
        parent_[b] = a;
    }

  private:
    std::vector<std::uint32_t> parent_;
};

// The boundaries of one cell, by the heap (so far) they belong to: a boundary is compared
// with one heap at a time, and not at all with its own, so that many copies of one
// boundary on one place cost a look each rather than a look at every other.
struct Gathered {
    std::uint32_t root;
    std::vector<std::uint32_t> members;
};

// Brings the roots of the cell's groups up to date and merges groups that came to share
// one, the smaller into the larger.
void Settle(std::vector<Gathered>& cell, UnionFind& sets) {
    for (Gathered& g : cell)
        g.root = sets.Find(g.root);
    std::sort(cell.begin(), cell.end(),
              [](const Gathered& a, const Gathered& b) { return a.root < b.root; });
    std::size_t out = 0;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (out > 0 && cell[out - 1].root == cell[i].root) {
            Gathered& into = cell[out - 1];
            if (into.members.size() < cell[i].members.size()) std::swap(into.members, cell[i].members);
            into.members.insert(into.members.end(), cell[i].members.begin(), cell[i].members.end());
            continue;
        }
        if (out != i) cell[out] = std::move(cell[i]);
        ++out;
    }
    cell.resize(out);
}

}  // namespace

Heaps::Heaps(const std::vector<znEdge*>& list, double t) {
    std::vector<Walked> walked;
    std::vector<const znLoop*> loops;
    std::unordered_map<const znLoop*, std::uint32_t> index;
    index.reserve(list.size());
    for (const znEdge* e : list) {
        const znHalfEdge* a = FreeSide(e);
        if (!index.emplace(a->Loop(), static_cast<std::uint32_t>(walked.size())).second) continue;
        walked.push_back(Walk(a));
        loops.push_back(a->Loop());
    }
    const std::size_t n = walked.size();
    UnionFind sets(n);
    std::vector<char> paired(n, 0);
    // Cells at least twice the reach of a mean wide: the means of two copies lie within t
    // of each other along every axis, so a search looks at two cells along each at most.
    double slack = 0.0;
    for (const Walked& w : walked)
        slack = std::max(slack, w.slack);
    const double reach = t * (1.0 + 1e-9) + 2.0 * slack;
    const double size = 2.0 * reach * (1.0 + 1e-6);
    std::unordered_map<znSewTables::Cell, std::vector<Gathered>, znSewTables::CellHash> cells;
    for (std::uint32_t l = 0; l < n; ++l) {
        const Walked& w = walked[l];
        znSewTables::Cell own{};
        std::int64_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        bool placed = w.finite && w.outline && t > 0.0;
        for (int k = 0; k < 3 && placed; ++k) {
            placed = znSewTables::CellOf(w.mean[k], size, own.at[k]) &&
                     znSewTables::CellOf(w.mean[k] - reach, size, lo[k]) &&
                     znSewTables::CellOf(w.mean[k] + reach, size, hi[k]);
        }
        // A boundary too far out for a cell's number has no copy, nor has one that is no
        // face's outline.
        if (!placed) continue;
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x) {
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y) {
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                    const auto at = cells.find(znSewTables::Cell{{x, y, z}});
                    if (at == cells.end()) continue;
                    Settle(at->second, sets);
                    for (const Gathered& g : at->second) {
                        if (sets.Find(g.root) == sets.Find(l)) continue;
                        for (const std::uint32_t m : g.members) {
                            if (!Match(w, walked[m], t)) continue;
                            sets.Unite(l, g.root);
                            paired[l] = 1;
                            paired[m] = 1;
                            break;
                        }
                    }
                }
            }
        }
        std::vector<Gathered>& cell = cells[own];
        Settle(cell, sets);
        const std::uint32_t root = sets.Find(l);
        const auto same = std::find_if(cell.begin(), cell.end(),
                                       [&](const Gathered& g) { return g.root == root; });
        if (same != cell.end()) {
            same->members.push_back(l);
        } else {
            cell.push_back({root, {l}});
        }
    }

    // Heaps numbered in the order of their first boundaries.
    std::vector<std::uint32_t> heapOfRoot(n, kNone);
    boundaries_.reserve(n);
    for (std::uint32_t l = 0; l < n; ++l) {
        Kin kin;
        kin.mean = walked[l].mean;
        if (paired[l] != 0) {
            const std::uint32_t root = sets.Find(l);
            if (heapOfRoot[root] == kNone) {
                heapOfRoot[root] = static_cast<std::uint32_t>(sizes_.size());
                sizes_.push_back(0);
            }
            kin.heap = heapOfRoot[root];
            ++sizes_[kin.heap];
        }
        boundaries_.emplace(loops[l], kin);
    }
}

Heaps::Kin Heaps::Of(const znEdge* e) const {
    const auto at = boundaries_.find(FreeSide(e)->Loop());
    return at != boundaries_.end() ? at->second : Kin{};
}

}  // namespace znSewCopies
