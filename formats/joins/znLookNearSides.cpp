// The look at the corners the tolerance brings near other faces' sides, once the file's
// own corners and the joins of near positions have found nothing: not into a face too thin
// for the corner, nor where it would fold a piece onto itself.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "znJoinsInternal.h"
#include "znLevelJoins.h"
#include "znPositionTable.h"

namespace znExchange::joins {

namespace {

// Whether a face is too thin, seen from one of its sides, for a corner at a distance from
// that side to be set into it: the corner lies farther from the side's line than a share
// of the farthest of the face's corners does (a quarter: the face reaches less than four
// times the corner's distance from the side), so that, set in, the corner would fold the
// face onto itself. Walking the face's corners for every side looked at cost the square of its
// corners (the cap of a cylinder, a corner of the wall at every side of it), so each face
// is walked once, for bounds that settle most looks: a face reaches from a line through
// one of its corners at least its area over twice its diameter, and at most as far as the
// farthest corner of a box round it. Only a look between the two walks the corners, from
// the one halfway round the face from the side, and stops at the first far enough.
class ThinFaces {
  public:
    ThinFaces(const Layout& l, const Gathered& g, LookBudget& budget)
        : l_(l), g_(g), budget_(budget), bounds_(static_cast<std::size_t>(l.faces)) {}

    // Whether a corner at distance2 (squared) from side s's line lies farther from it than
    // share of the farthest of the side's face's corners. Each corner walked is a unit of the
    // budget; once it is spent the face is taken as thin, and the look ends anyway.
    bool Thin(Index s, double distance2, double share) {
        const Side& side = l_.sides[static_cast<std::size_t>(s)];
        const Bounds& b = BoundsOf(s);
        const double factor = share * share;
        // Away from the bounds' own rounding, which the slack covers.
        if (distance2 * (1.0 + kSlack) <= factor * b.least2) return false;
        const znVector& a = At(side.a);
        const znVector d = At(side.b) - a;
        const double dd = d * d;
        // Squared, the distance from the side's line of a place given from its first end.
        const auto off2 = [&](const znVector& q) { return (q - d * ((q * d) / dd)).Length2(); };
        double most2 = 0.0;
        const znVector start = b.origin - a;
        for (int corner = 0; corner < 8; ++corner) {
            znVector q = start;
            for (int k = 0; k < 3; ++k)
                q = q + b.axes[k] * ((corner >> k & 1) != 0 ? b.high[k] : b.low[k]);
            most2 = std::max(most2, off2(q));
        }
        if (distance2 * (1.0 - kSlack) > factor * most2 * (1.0 + kSlack)) return true;
        const Index count = b.end - b.first;
        const Index from = (s - b.first + count / 2) % count;
        for (Index k = 0; k < count; ++k) {
            if (!budget_.Spend()) return true;
            const Index c = b.first + (from + k) % count;
            if (!(distance2 > factor * off2(At(l_.sides[static_cast<std::size_t>(c)].a) - a))) return false;
        }
        return true;
    }

    // The centre of the corners of side s's face.
    const znVector& Centre(Index s) { return BoundsOf(s).centre; }

  private:
    static constexpr double kSlack = 1e-6;

    struct Bounds {
        Index first = -1, end = -1;  // the face's sides
        double least2 = 0.0;         // of the farthest corner from any side's line, squared
        znVector origin, axes[3], low, high;  // a box round the corners
        znVector centre;
    };

    const znVector& At(Index v) const { return g_.positions[static_cast<std::size_t>(v)]; }

    const Bounds& BoundsOf(Index s) {
        const Index face = l_.sides[static_cast<std::size_t>(s)].face;
        Bounds& b = bounds_[static_cast<std::size_t>(face)];
        if (b.first >= 0) return b;
        // A face's sides come one after another.
        const auto ofFace = [&](Index k) {
            return k >= 0 && k < static_cast<Index>(l_.sides.size()) &&
                   l_.sides[static_cast<std::size_t>(k)].face == face;
        };
        b.first = s;
        while (ofFace(b.first - 1))
            --b.first;
        b.end = s + 1;
        while (ofFace(b.end))
            ++b.end;
        budget_.Spend(static_cast<std::uint64_t>(b.end - b.first));
        const auto corner = [&](Index k) -> const znVector& { return At(l_.sides[static_cast<std::size_t>(k)].a); };
        b.origin = corner(b.first);
        znVector area(0.0, 0.0, 0.0), lowest = b.origin, highest = b.origin, sum(0.0, 0.0, 0.0);
        double far2 = 0.0;
        znVector far(0.0, 0.0, 0.0);
        for (Index k = b.first; k < b.end; ++k) {
            const znVector q = corner(k) - b.origin;
            sum = sum + q;
            area = area + znVector::Cross(q, corner(k + 1 < b.end ? k + 1 : b.first) - b.origin);
            for (int i = 0; i < 3; ++i) {
                lowest[i] = std::min(lowest[i], corner(k)[i]);
                highest[i] = std::max(highest[i], corner(k)[i]);
            }
            if (q.Length2() > far2) {
                far2 = q.Length2();
                far = q;
            }
        }
        b.centre = b.origin + sum * (1.0 / static_cast<double>(b.end - b.first));
        const double diameter2 = (highest - lowest).Length2();
        b.least2 = diameter2 > 0.0 ? 0.25 * 0.25 * area.Length2() / diameter2 * (1.0 - kSlack) : 0.0;
        // The box along the farthest corner from the first and the face's normal.
        b.axes[0] = far2 > 0.0 ? far * (1.0 / std::sqrt(far2)) : znVector(1.0, 0.0, 0.0);
        int least = 0;
        for (int i = 1; i < 3; ++i) {
            if (std::fabs(b.axes[0][i]) < std::fabs(b.axes[0][least])) least = i;
        }
        znVector e(0.0, 0.0, 0.0);
        e[least] = 1.0;
        // Any right-angled axes give a box round the corners; twice taken off the first
        // axis, the normal is at right angles to it to the last bits.
        znVector normal = area;
        for (int twice = 0; twice < 2; ++twice)
            normal = normal - b.axes[0] * (normal * b.axes[0]);
        if (!(normal.Length2() > 1e-20 * area.Length2()) || !(normal.Length2() > 0.0))
            normal = znVector::Cross(b.axes[0], e);
        b.axes[2] = normal * (1.0 / std::sqrt(normal.Length2()));
        b.axes[1] = znVector::Cross(b.axes[2], b.axes[0]);
        b.low = znVector(0.0, 0.0, 0.0);
        b.high = znVector(0.0, 0.0, 0.0);
        for (Index k = b.first; k < b.end; ++k) {
            const znVector q = corner(k) - b.origin;
            for (int i = 0; i < 3; ++i) {
                const double along = q * b.axes[i];
                b.low[i] = std::min(b.low[i], along);
                b.high[i] = std::max(b.high[i], along);
            }
        }
        return b;
    }

    const Layout& l_;
    const Gathered& g_;
    LookBudget& budget_;
    std::vector<Bounds> bounds_;  // per face, made when first asked
};

// A fold of one piece: a corner joined by an open side to an end of a side it lies near,
// where the face of that open side and the side's own face lie on one side of the side,
// the centres of their corners within 60 degrees of each other round it, and belong to one
// piece (faces joined through the sides they share). Set in, the corner would lay the two
// faces onto each other round the end, as where an export divided a face about its centre
// and two of its triangles meet the face's outline at a hair's angle: the piece's own
// shape, which the tolerance leaves as the file gives it, as the joins leave a piece's
// slit. A crack closes, its faces on either side of it or at an angle, and so does a fold
// across pieces.
class Folds {
  public:
    Folds(const Layout& l, const Gathered& g, ThinFaces& thin) : l_(l), g_(g), thin_(thin), pieces_(l.pieces) {
        for (std::size_t s = 0; s < l.sides.size(); ++s) {
            if (l.open[s] != 0)
                open_.push_back({Ends(l.sides[s].a, l.sides[s].b), static_cast<Index>(s)});
        }
        std::sort(open_.begin(), open_.end());
    }

    // Whether corner v, set into side s, would fold a piece at either end of s.
    bool At(Index v, Index s) { return AtEnd(v, s, true) || AtEnd(v, s, false); }

  private:
    static std::pair<Index, Index> Ends(Index a, Index b) { return {std::min(a, b), std::max(a, b)}; }

    bool AtEnd(Index v, Index s, bool atFirst) {
        const Side& side = l_.sides[static_cast<std::size_t>(s)];
        const Index end = atFirst ? side.a : side.b;
        const auto it = std::lower_bound(open_.begin(), open_.end(), std::pair(Ends(v, end), Index{-1}));
        if (it == open_.end() || it->first != Ends(v, end)) return false;
        const Index other = it->second;
        const Side& open = l_.sides[static_cast<std::size_t>(other)];
        if (pieces_.Find(open.face) != pieces_.Find(side.face)) return false;
        // Across the side's line, from the end: the centre of each face's corners.
        const auto at = [&](Index p) -> const znVector& { return g_.positions[static_cast<std::size_t>(p)]; };
        const znVector d = at(side.b) - at(side.a);
        const auto across = [&](const znVector& p) {
            const znVector q = p - at(end);
            return q - d * ((q * d) / (d * d));
        };
        const znVector mine = across(thin_.Centre(s));
        const znVector theirs = across(thin_.Centre(other));
        return mine * theirs > 0.5 * std::sqrt(mine.Length2() * theirs.Length2());
    }

    const Layout& l_;
    const Gathered& g_;
    ThinFaces& thin_;
    UnionFind pieces_;
    std::vector<std::pair<std::pair<Index, Index>, Index>> open_;  // the open sides by their ends
};

}  // namespace

Found LookNearSides(const Layout& l, const Gathered& g, SideReachTree& tree,
                    const std::vector<CornerSidePair>& pairs, double tolerance, double share,
                    const std::vector<char>& joinedAt, LookBudget& budget) {
    Found found;
    if (pairs.empty()) return found;
    ThinFaces thin(l, g, budget);
    Folds folds(l, g, thin);
    for (const auto& [v, s, foot] : pairs) {
        const Side& side = tree.SideAt(s);
        if (PassedOver(l, s, side, joinedAt)) continue;
        const double r = l.reach[static_cast<std::size_t>(v)];
        const znVector& a = tree.At(side.a);
        const znVector& b = tree.At(side.b);
        const znVector steps = StepsAt(tree.At(v), a, b, tolerance, r);
        const double inner = r - std::min(std::max({steps[0], steps[1], steps[2]}), share * r);
        const double distance = foot.off.Length2();
        if (!(distance <= inner * inner) || Within(foot.at, a, r) || Within(foot.at, b, r) ||
            tree.SameHeap(v, side.face) || folds.At(v, s))
            continue;
        // A corner too far from the side for how far the side's own face reaches from it is
        // no junction of the side: set in, it would fold a thin face onto itself, its far
        // corners hardly farther from the side than the corner is.
        if (thin.Thin(s, distance, share)) continue;
        const auto [it, made] = found.try_emplace({side.face, v}, Nearest{s, foot.t, distance});
        if (!made && distance < it->second.distance) it->second = Nearest{s, foot.t, distance};
    }
    return found;
}

}  // namespace znExchange::joins
