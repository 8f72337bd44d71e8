// Gregory patches from loops of boundary curves: the twelve boundary points come from the
// ends and end tangents of the four curves, the inner points and their twins side by side
// from the cross-boundary derivative that each side's direction curve defines. A loop of
// three curves is filled as a four-sided patch whose fourth side has shrunk to a point.
#include <memory>

#include "znBound.h"
#include "znCurve.h"
#include "znEps.h"
#include "znError.h"
#include "znSfGreg3.h"
#include "znSurface.h"

namespace {

constexpr const char* kUnit = "znSfGreg3";
// A boundary curve that answers no geometry.
constexpr int kLineNoBoundary = 2247;
// A boundary loop that is not four-sided.
constexpr int kLineNotFourSided = 2271;

// What the construction reads of a curve: its ends and its end derivatives.
struct Ends {
    znVector start;
    znVector end;
    znVector startTangent;
    znVector endTangent;
};

// The four control points of a direction curve: cross-boundary vectors, A0 at the corner
// where its side ends, A3 where it starts.
struct Direction {
    znVector a[4];
};

// A curve counts as given only when it has its own geometry: an owned curve stands for
// its edge's straight line, and a curve without data has nothing to give.
bool IsGiven(const znCurve* c) {
    return c != nullptr && !c->IsOwned() && c->Data() != nullptr;
}

// The ends of a curve of the loop. A loop side without geometry would leave the patch
// points undefined, so it is refused.
Ends ReadEnds(const znCurve& c) {
    Ends e;
    if (c.StartPoint(&e.start) == nullptr || c.EndPoint(&e.end) == nullptr ||
        c.StartTangent(&e.startTangent) == nullptr || c.EndTangent(&e.endTangent) == nullptr) {
        throw znErrInvCurve(kUnit, kLineNoBoundary);
    }
    return e;
}

// A partner's control points rebuilt from its ends, whatever its data class.
Direction ReadDirection(const znCurve& c) {
    Ends e = ReadEnds(c);
    Direction d;
    d.a[0] = e.start;
    d.a[1] = e.start + e.startTangent / 3.0;
    d.a[2] = e.end - e.endTangent / 3.0;
    d.a[3] = e.end;
    return d;
}

// The component of r perpendicular to b, of unit length; zero where r and b are parallel
// (there is no cross direction to take then).
znVector PerpendicularUnit(const znVector& r, const znVector& b) {
    const znVector rb = znVector::Cross(r, b);
    if (rb.Length2() <= znEps::Current().DistTol2()) return znVector();
    znVector d = -znVector::Cross(rb, b);
    d.Normalize();
    return d;
}

// The default direction curve of a side: the unit cross directions at its two corners,
// each perpendicular to the side and in the plane of the side and the neighbour there,
// blended linearly.
Direction DefaultDirection(const Ends& prev, const Ends& side, const Ends& next) {
    const znVector d0 = PerpendicularUnit(next.startTangent / 3.0, -side.endTangent / 3.0);
    const znVector d3 = PerpendicularUnit(-prev.endTangent / 3.0, -side.startTangent / 3.0);
    Direction d;
    d.a[0] = d0;
    d.a[1] = (2.0 * d0 + d3) / 3.0;
    d.a[2] = (d0 + 2.0 * d3) / 3.0;
    d.a[3] = d3;
    return d;
}

// k a + h b for the vector v; 1 only when the pair reproduces v within the distance
// tolerance. The reproduction is tested here: the least-squares coefficients alone
// would be accepted for a v that leaves the plane of a and b.
int Decompose(const znVector& v, const znVector& a, const znVector& b, double& k, double& h) {
    const znEps& eps = znEps::Current();
    k = h = 0.0;
    if (!v.ClosestLinePoints(a, b, k, h, eps.DistTol(), eps.RelTol())) return 0;
    return (k * a + h * b).IsEqual(v) ? 1 : 0;
}

// The cross-boundary vectors g1 (near the corner where the side ends) and g2 (near the
// corner where it starts). mode 1: the start corner is a collapsed apex; mode -1: the end
// corner is.
void CrossVectors(const Ends& prev, const Ends& side, const Ends& next, const Direction& dir,
                  int mode, znVector& g1, znVector& g2) {
    // The side walked from its end to its start.
    const znVector b0 = -side.endTangent / 3.0;
    const znVector b2 = -side.startTangent / 3.0;
    const znVector b1 = (side.start + side.startTangent / 3.0) - (side.end - side.endTangent / 3.0);
    const znVector a0 = next.startTangent / 3.0;
    const znVector a3 = -prev.endTangent / 3.0;
    const znVector* A = dir.a;

    double k0 = 0.0, h0 = 0.0, k1 = 0.0, h1 = 0.0;
    bool ok = true;
    if (mode >= 0) ok = Decompose(a0, A[0], b0, k0, h0) != 0;
    if (ok && mode <= 0) ok = Decompose(a3, A[3], b2, k1, h1) != 0;
    if (mode > 0) k1 = h1 = 0.0;
    if (mode < 0) k0 = h0 = 0.0;

    if (ok) {
        g1 = (k1 - k0) / 3.0 * A[0] + k0 * A[1] + 2.0 / 3.0 * h0 * b1 + 1.0 / 3.0 * h1 * b0;
        g2 = k1 * A[2] - (k1 - k0) / 3.0 * A[3] + 1.0 / 3.0 * h0 * b2 + 2.0 / 3.0 * h1 * b1;
    } else {
        g1 = (2.0 * a0 + a3) / 3.0;
        g2 = (a0 + 2.0 * a3) / 3.0;
    }
}

// Per side: the boundary point next to the end corner and the inner point it carries,
// then the boundary point next to the start corner and its inner point.
struct SideSlots {
    int u, q, w, v;
};
constexpr SideSlots kSides[4] = {
    {4, 5, 8, 9},
    {2, 17, 1, 16},
    {11, 10, 7, 6},
    {13, 18, 14, 19},
};

}  // namespace

znSurface& znSfGreg3::FromBoundary(znSurface& out, const znCurve& c0, const znCurve& c1,
                                   const znCurve& c2, const znCurve* c3, const znCurve* partner0,
                                   const znCurve* partner1, const znCurve* partner2,
                                   const znCurve* partner3) {
    const bool threeSided = !IsGiven(c3);
    Ends c[4] = {ReadEnds(c0), ReadEnds(c1), ReadEnds(c2), Ends()};
    if (threeSided) {
        // The straight line from the end of c2 to the start of c0, a point when the loop
        // closes.
        c[3].start = c[2].end;
        c[3].end = c[0].start;
        c[3].startTangent = c[3].end - c[3].start;
        c[3].endTangent = c[3].startTangent;
    } else {
        c[3] = ReadEnds(*c3);
    }
    const znCurve* partners[4] = {partner0, partner1, partner2, threeSided ? nullptr : partner3};

    znVector p[kNumPoints];
    p[0] = c[1].start;
    p[3] = c[1].end;
    p[15] = c[2].end;
    p[12] = c[3].end;
    p[1] = p[0] + c[1].startTangent / 3.0;
    p[2] = p[3] - c[1].endTangent / 3.0;
    p[7] = p[3] + c[2].startTangent / 3.0;
    p[11] = p[15] - c[2].endTangent / 3.0;
    p[14] = p[15] + c[3].startTangent / 3.0;
    p[13] = p[12] - c[3].endTangent / 3.0;
    p[8] = p[12] + c[0].startTangent / 3.0;
    p[4] = p[0] - c[0].endTangent / 3.0;

    for (int s = 0; s < 4; ++s) {
        const SideSlots& slot = kSides[s];
        znVector g1, g2;
        if (threeSided && s == 3) {
            // No direction at the apex: the cross vectors of the two sides that meet there
            // are blended along the collapsed side.
            const znVector f = c[0].startTangent / 3.0;
            const znVector g = -c[2].endTangent / 3.0;
            g1 = (2.0 * f + g) / 3.0;
            g2 = (f + 2.0 * g) / 3.0;
        } else {
            const Ends& prev = c[(s + 3) % 4];
            const Ends& next = c[(s + 1) % 4];
            Direction dir;
            if (IsGiven(partners[s])) {
                dir = ReadDirection(*partners[s]);
            } else if (threeSided && s == 0) {
                dir = DefaultDirection(c[2], c[0], c[1]);
            } else if (threeSided && s == 2) {
                dir = DefaultDirection(c[1], c[2], c[0]);
            } else {
                dir = DefaultDirection(prev, c[s], next);
            }
            const int mode = !threeSided ? 0 : s == 0 ? 1 : s == 2 ? -1 : 0;
            CrossVectors(prev, c[s], next, dir, mode, g1, g2);
        }
        p[slot.q] = p[slot.u] + g1;
        p[slot.v] = p[slot.w] + g2;
    }

    int twinsEqual = 1;
    for (int i = 0; i < 4; ++i) {
        static constexpr int kInner[4] = {5, 6, 9, 10};
        if (!p[kInner[i]].IsEqual(p[16 + i])) twinsEqual = 0;
    }
    if (twinsEqual) {
        for (int i = 0; i < 4; ++i) {
            static constexpr int kInner[4] = {5, 6, 9, 10};
            p[kInner[i]] = (p[kInner[i]] + p[16 + i]) * 0.5;
        }
    }

    std::unique_ptr<znSfGreg3> data(new znSfGreg3(p, twinsEqual));
    const znSurface made(data.get());
    data.release();
    out = made;
    return out;
}

znSurface& znSfGreg3::FromBound4(znSurface& out, const znBound& bound) {
    if (bound.Count() != 4) throw znErrInvBound(kUnit, kLineNotFourSided);
    // The boundary's partners run along their curves; the construction reads them from
    // the end of the curve to its start. An absent partner is left absent: the copy of an
    // owned curve would no longer say that it is owned.
    znCurve reversed[4];
    for (int i = 0; i < 4; ++i) {
        const znCurve* partner = bound.PartnerCurve(i);
        if (!IsGiven(partner)) continue;
        reversed[i] = *partner;
        reversed[i].Reverse();
    }
    return FromBoundary(out, *bound.Curve(3), *bound.Curve(0), *bound.Curve(1), bound.Curve(2),
                        &reversed[3], &reversed[0], &reversed[1], &reversed[2]);
}

znSurface& znSfGreg3::FromCurves3(znSurface& out, const znCurve& c0, const znCurve& c1,
                                  const znCurve& c2, const znCurve* partner0,
                                  const znCurve* partner1, const znCurve* partner2) {
    return FromBoundary(out, c0, c1, c2, nullptr, partner0, partner1, partner2, nullptr);
}

znCurve znSfGreg3::DefaultCrossCurve(const znCurve& prev, const znCurve& side,
                                     const znCurve& next) {
    const Direction d = DefaultDirection(ReadEnds(prev), ReadEnds(side), ReadEnds(next));
    znCurve out;
    out.SetBezier(d.a, side.Tolerance());
    return out;
}
