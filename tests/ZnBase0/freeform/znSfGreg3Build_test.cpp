// Gregory patches built from loops of boundary curves: boundary points, inner points from
// given and default direction curves, the three-sided collapse, boundaries with partners,
// and the patch edges against the curves they were built from.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "znBound.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znError.h"
#include "znSfGreg3.h"
#include "znSurface.h"

namespace {

using geomtest::LibWorld;
using Patch = std::array<znVector, znSfGreg3::kNumPoints>;

znCurve Bez(const znVector& p0, const znVector& p1, const znVector& p2, const znVector& p3) {
    return znCurve(new znCvBez3(p0, p1, p2, p3), 0.0);
}

znCurve Line(const znVector& a, const znVector& b) {
    return znCurve(new znCvLine(a, b), 0.0);
}

// A direction curve given by its four control points.
znCurve Dir(const znVector& a0, const znVector& a1, const znVector& a2, const znVector& a3) {
    return Bez(a0, a1, a2, a3);
}
znCurve Dir(const znVector& a) {
    return Bez(a, a, a, a);
}

const znSfGreg3& Data(const znSurface& s) {
    const auto* g = dynamic_cast<const znSfGreg3*>(s.Data());
    EXPECT_NE(g, nullptr);
    return *g;
}

Patch Points(const znSurface& s) {
    Patch out;
    for (int i = 0; i < znSfGreg3::kNumPoints; ++i)
        out[i] = Data(s).P(i);
    return out;
}

::testing::AssertionResult SamePatch(const znSurface& a, const znSurface& b, double tol = 1e-12) {
    if (Data(a).TwinsEqual() != Data(b).TwinsEqual()) {
        return ::testing::AssertionFailure() << "twin flags differ";
    }
    const Patch pa = Points(a);
    const Patch pb = Points(b);
    for (int i = 0; i < znSfGreg3::kNumPoints; ++i) {
        if (!Near(pa[i], pb[i], tol)) return ::testing::AssertionFailure() << "point " << i;
    }
    return ::testing::AssertionSuccess();
}

znVector Bezier(const znVector* p, double t) {
    const double s = 1.0 - t;
    return s * s * s * p[0] + 3.0 * t * s * s * p[1] + 3.0 * t * t * s * p[2] + t * t * t * p[3];
}

// A closed loop c0 .. c3 in the order the construction takes it.
struct Loop {
    znCurve c[4];
};

// A curved, non-planar four-sided loop: c1 along v = 0, c2 along u = 1, c3 back along
// v = 1 and c0 down along u = 0.
Loop CurvedLoop() {
    const znVector a(0, 0, 0), b(3, 0, 0.5), c(3.2, 2.8, 0), d(-0.2, 3, 0.4);
    return Loop{{Bez(d, znVector(0.1, 2, 0.8), znVector(-0.3, 1, 0.2), a),
                 Bez(a, znVector(1, -0.3, 0.6), znVector(2, 0.2, 0.9), b),
                 Bez(b, znVector(3.4, 1, 0.7), znVector(3.1, 2, 0.3), c),
                 Bez(c, znVector(2.1, 3.3, 0.2), znVector(0.9, 2.9, 0.6), d)}};
}

// The straight-sided quadrilateral o, o + e1, o + e1 + e2, o + e2.
Loop Quad(const znVector& o, const znVector& e1, const znVector& e2) {
    return Loop{
        {Line(o + e2, o), Line(o, o + e1), Line(o + e1, o + e1 + e2), Line(o + e1 + e2, o + e2)}};
}

znSurface Build(const Loop& l, const znCurve* p0 = nullptr, const znCurve* p1 = nullptr,
                const znCurve* p2 = nullptr, const znCurve* p3 = nullptr) {
    znSurface s;
    znSfGreg3::FromBoundary(s, l.c[0], l.c[1], l.c[2], &l.c[3], p0, p1, p2, p3);
    return s;
}

// The grid points each curve runs through, from its start to its end.
constexpr int kEdgeGrid[4][4] = {{12, 8, 4, 0}, {0, 1, 2, 3}, {3, 7, 11, 15}, {15, 14, 13, 12}};

// The patch boundary reproduces each curve: through its edge's control points and, as the
// patch evaluates it, at the matching parameters.
void ExpectEdgesFollow(const znSurface& s, const znCurve* const* curves, int n) {
    const Patch p = Points(s);
    for (int k = 0; k < n; ++k) {
        znVector edge[4];
        for (int i = 0; i < 4; ++i)
            edge[i] = p[kEdgeGrid[k][i]];
        for (const double t : {0.0, 0.2, 0.5, 0.85, 1.0}) {
            znVector want;
            curves[k]->Evaluate(t, &want, nullptr, nullptr);
            EXPECT_TRUE(Near(Bezier(edge, t), want, 1e-12)) << "curve " << k << " t " << t;
            const double uv[4][2] = {{0, 1 - t}, {t, 0}, {1, t}, {1 - t, 1}};
            znVector got;
            s.Evaluate(uv[k][0], uv[k][1], &got, nullptr, nullptr, nullptr);
            EXPECT_TRUE(Near(got, want, 1e-12)) << "evaluated curve " << k << " t " << t;
        }
    }
}

using GregBuildTest = LibWorld;

TEST_F(GregBuildTest, BoundaryPointsComeFromTheCurveEnds) {
    const Loop l = CurvedLoop();
    const znSurface s = Build(l);
    const Patch p = Points(s);
    for (int k = 0; k < 4; ++k) {
        const auto* bez = dynamic_cast<const znCvBez3*>(l.c[k].Data());
        ASSERT_NE(bez, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(Near(p[kEdgeGrid[k][i]], bez->P(i))) << "curve " << k << " point " << i;
        }
    }
    // The corners are the curves' own end points, not sums.
    znVector corner;
    EXPECT_TRUE(SameBits(p[0], *l.c[1].StartPoint(&corner)));
    EXPECT_TRUE(SameBits(p[3], *l.c[1].EndPoint(&corner)));
    EXPECT_TRUE(SameBits(p[15], *l.c[2].EndPoint(&corner)));
    EXPECT_TRUE(SameBits(p[12], *l.c[3].EndPoint(&corner)));
    const znCurve* curves[4] = {&l.c[0], &l.c[1], &l.c[2], &l.c[3]};
    ExpectEdgesFollow(s, curves, 4);
}

TEST_F(GregBuildTest, StraightSidedPlanarQuadrilateralsGiveTheBilinearPatch) {
    struct Case {
        const char* name;
        znVector o, e1, e2;
    };
    const Case cases[] = {
        {"unit square", znVector(0, 0, 0), znVector(1, 0, 0), znVector(0, 1, 0)},
        {"tilted rectangle", znVector(1, -2, 0.5), znVector(2, 0, 2), znVector(0, 1.5, 0)},
        {"parallelogram", znVector(0.3, 0.1, -1), znVector(2, 1, 0), znVector(0.5, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loop l = Quad(c.o, c.e1, c.e2);
        const znSurface s = Build(l);
        EXPECT_EQ(Data(s).TwinsEqual(), 1);
        const Patch p = Points(s);
        const znVector n = znVector::Cross(c.e1, c.e2) / znVector::Cross(c.e1, c.e2).Length();
        for (int i = 0; i < znSfGreg3::kNumPoints; ++i) {
            EXPECT_NEAR((p[i] - c.o) * n, 0.0, 1e-12) << "point " << i;
        }
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_TRUE(Near(p[i + 4 * j], c.o + i / 3.0 * c.e1 + j / 3.0 * c.e2))
                    << i << ", " << j;
            }
        }
        for (const int k : {5, 6, 9, 10}) {
            EXPECT_TRUE(SameBits(p[16 + (k == 5 ? 0 : k == 6 ? 1 : k == 9 ? 2 : 3)], p[k]));
        }
        znVector mid;
        s.Evaluate(0.25, 0.6, &mid, nullptr, nullptr, nullptr);
        EXPECT_TRUE(Near(mid, c.o + 0.25 * c.e1 + 0.6 * c.e2));
    }
}

// One given partner on the unit square; the other sides take their defaults, which there
// are the flat ones. Only the two inner points of the partner's side may move.
TEST_F(GregBuildTest, GivenPartnerShapesItsSide) {
    struct Case {
        const char* name;
        int side;
        znCurve partner;
        int q, v;  // the inner points or twins the side makes
        znVector wantQ, wantV;
        int flag;
    };
    const double third = 1.0 / 3.0;
    const Case cases[] = {
        // k0 = k1 = 1/6: g1 = A1 / 6, g2 = A2 / 6.
        {"lifted", 0,
         Dir(znVector(2, 0, 0), znVector(2, 0, 1), znVector(2, 0, -1), znVector(2, 0, 0)), 5, 9,
         znVector(third, third, 1.0 / 6.0), znVector(third, 2 * third, -1.0 / 6.0), 0},
        // Along the side too: k = 1/3, h = -1 at both corners, which the boundary
        // differences take back out.
        {"skewed in the plane", 0, Dir(znVector(1, 1, 0)), 5, 9, znVector(third, third, 0),
         znVector(third, 2 * third, 0), 1},
        {"lifted along v = 0", 1,
         Dir(znVector(0, 3, 0), znVector(0, 3, 3), znVector(0, 3, 0), znVector(0, 3, 0)), 17, 16,
         znVector(2 * third, third, third), znVector(third, third, 0), 0},
        // a0 leaves the plane of A0 and the side: the end vectors are blended linearly,
        // which on the square is the flat answer; least squares alone would give g = 0.
        {"outside the span", 3, Dir(znVector(0, 0, 1)), 18, 19, znVector(third, 2 * third, 0),
         znVector(2 * third, 2 * third, 0), 1},
    };
    const Loop l = Quad(znVector(0, 0, 0), znVector(1, 0, 0), znVector(0, 1, 0));
    const Patch flat = Points(Build(l));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const znCurve* partners[4] = {nullptr, nullptr, nullptr, nullptr};
        partners[c.side] = &c.partner;
        const znSurface s = Build(l, partners[0], partners[1], partners[2], partners[3]);
        EXPECT_EQ(Data(s).TwinsEqual(), c.flag);
        const Patch p = Points(s);
        EXPECT_TRUE(Near(p[c.q], c.wantQ));
        EXPECT_TRUE(Near(p[c.v], c.wantV));
        for (int i = 0; i < znSfGreg3::kNumPoints; ++i) {
            if (i == c.q || i == c.v) continue;
            EXPECT_TRUE(Near(p[i], flat[i])) << "point " << i;
        }
    }
}

TEST_F(GregBuildTest, EndVectorsOutsideTheSpanAreBlendedLinearly) {
    const Loop l = CurvedLoop();
    // A vertical direction curve along c1: the neighbour's tangent at c1's end is not a
    // combination of it and the side's end tangent.
    const znCurve up = Dir(znVector(0, 0, 1));
    const znSurface s = Build(l, nullptr, &up);
    znVector t2, t0;
    l.c[2].StartTangent(&t2);
    l.c[0].EndTangent(&t0);
    const znVector a0 = t2 / 3.0;
    const znVector a3 = -t0 / 3.0;
    const Patch p = Points(s);
    EXPECT_TRUE(Near(p[17], p[2] + (2.0 * a0 + a3) / 3.0));
    EXPECT_TRUE(Near(p[16], p[1] + (a0 + 2.0 * a3) / 3.0));
    EXPECT_EQ(Data(s).TwinsEqual(), 0);
}

TEST_F(GregBuildTest, DefaultPartnersAndAbsentOnesAgree) {
    const Loop l = CurvedLoop();
    const znSurface absent = Build(l);
    EXPECT_EQ(Data(absent).TwinsEqual(), 0);

    // The defaults made explicitly give the same patch.
    znCurve defaults[4];
    for (int s = 0; s < 4; ++s) {
        defaults[s] = znSfGreg3::DefaultCrossCurve(l.c[(s + 3) % 4], l.c[s], l.c[(s + 1) % 4]);
        ASSERT_NE(defaults[s].Data(), nullptr);
    }
    EXPECT_TRUE(
        SamePatch(absent, Build(l, &defaults[0], &defaults[1], &defaults[2], &defaults[3])));

    // Curves that have nothing of their own to give count as absent: one without data,
    // and an edge's owned curve, whose straight line would otherwise be taken.
    const znCurve empty;
    EXPECT_TRUE(SamePatch(absent, Build(l, &empty, &empty, &empty, &empty)));
    znCurve* owned = OwnedEdgeCurve(znVector(0, 0, 0), znVector(0, 0, 5));
    owned->MakeOwnedData();
    ASSERT_NE(owned->Data(), nullptr);
    EXPECT_TRUE(SamePatch(absent, Build(l, owned, owned, owned, owned)));
}

TEST_F(GregBuildTest, DefaultDirectionsArePerpendicularToTheSide) {
    // c0 of the unit square, between c3 (arriving at its start) and c1 (leaving its end):
    // both corners point along +x.
    const Loop sq = Quad(znVector(0, 0, 0), znVector(1, 0, 0), znVector(0, 1, 0));
    const znCurve d = znSfGreg3::DefaultCrossCurve(sq.c[3], sq.c[0], sq.c[1]);
    const znArray<znVector> pts = d.ControlPoints();
    ASSERT_EQ(pts.Size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(pts[i], znVector(1, 0, 0))) << i;

    // Neighbours at other angles: the end points are the unit perpendiculars of the
    // neighbours' tangents, the inner ones a straight blend.
    const znCurve side = Line(znVector(0, 2, 0), znVector(0, 0, 0));
    const znCurve prev = Line(znVector(-1, 3, 4), znVector(0, 2, 0));
    const znCurve next = Line(znVector(0, 0, 0), znVector(3, 1, 0));
    const znArray<znVector> q = znSfGreg3::DefaultCrossCurve(prev, side, next).ControlPoints();
    const znVector d0(1, 0, 0);
    const znVector d3 = znVector(-1, 0, 4) / std::sqrt(17.0);
    EXPECT_TRUE(Near(q[0], d0));
    EXPECT_TRUE(Near(q[3], d3));
    EXPECT_TRUE(Near(q[1], (2.0 * d0 + d3) / 3.0));
    EXPECT_TRUE(Near(q[2], (d0 + 2.0 * d3) / 3.0));

    // A neighbour that continues the side gives no direction there.
    const znCurve straight = Line(znVector(0, 0, 0), znVector(0, -1, 0));
    const znArray<znVector> z = znSfGreg3::DefaultCrossCurve(prev, side, straight).ControlPoints();
    EXPECT_TRUE(SameBits(z[0], znVector()));
}

TEST_F(GregBuildTest, ThreeSidedLoopsCollapseOntoTheApex) {
    struct Case {
        const char* name;
        znCurve c0, c1, c2;
        bool planar;
    };
    const znVector apex(0.5, 2, 0), a(0, 0, 0), b(2, 0, 0);
    const Case cases[] = {
        {"flat triangle", Line(apex, a), Line(a, b), Line(b, apex), true},
        {"curved triangle", Bez(apex, znVector(0.1, 1.5, 0.6), znVector(-0.2, 0.6, 0.3), a),
         Bez(a, znVector(0.7, -0.2, 0.4), znVector(1.4, 0.3, -0.2), b),
         Bez(b, znVector(2.1, 0.9, 0.1), znVector(1.2, 1.8, 0.5), apex), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znSurface s;
        znSfGreg3::FromCurves3(s, c.c0, c.c1, c.c2);
        const Patch p = Points(s);
        for (const int i : {12, 13, 14, 15})
            EXPECT_TRUE(SameBits(p[i], apex)) << i;
        // The twins at the apex side blend the tangents of the two curves that meet there.
        znVector ts0, te2;
        c.c0.StartTangent(&ts0);
        c.c2.EndTangent(&te2);
        const znVector f = ts0 / 3.0;
        const znVector g = -te2 / 3.0;
        EXPECT_TRUE(Near(p[18], apex + (2.0 * f + g) / 3.0));
        EXPECT_TRUE(Near(p[19], apex + (f + 2.0 * g) / 3.0));
        const znCurve* curves[3] = {&c.c0, &c.c1, &c.c2};
        ExpectEdgesFollow(s, curves, 3);
        if (c.planar) {
            for (int i = 0; i < znSfGreg3::kNumPoints; ++i)
                EXPECT_NEAR(p[i].GetZ(), 0.0, 1e-12) << "point " << i;
        }

        // A fourth curve that is owned or has no data is absent, and so is the fourth
        // partner then.
        const znCurve empty;
        const znCurve partner = Dir(znVector(0, 0, 7));
        znSurface t;
        znSfGreg3::FromBoundary(t, c.c0, c.c1, c.c2, &empty, nullptr, nullptr, nullptr, &partner);
        EXPECT_TRUE(SamePatch(s, t));
        znSfGreg3::FromBoundary(t, c.c0, c.c1, c.c2, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(SamePatch(s, t));
    }
}

TEST_F(GregBuildTest, ThreeSidedWithAnOwnedFourthCurve) {
    const znVector apex(0.5, 2, 0), a(0, 0, 0), b(2, 0, 0);
    const znCurve c0 = Line(apex, a), c1 = Line(a, b), c2 = Line(b, apex);
    // Its line stands where c3 would not: taken as a fourth side it would change the patch.
    znCurve* owned = OwnedEdgeCurve(apex, apex + znVector(1, 0, 0));
    owned->MakeOwnedData();
    ASSERT_NE(owned->Data(), nullptr);
    znSurface s, t;
    znSfGreg3::FromCurves3(s, c0, c1, c2);
    znSfGreg3::FromBoundary(t, c0, c1, c2, owned, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(SamePatch(s, t));
}

TEST_F(GregBuildTest, ThreeSidedPartnersAreTakenAsGiven) {
    const znVector apex(0.5, 2, 0), a(0, 0, 0), b(2, 0, 0);
    const znCurve c0 = Line(apex, a), c1 = Line(a, b), c2 = Line(b, apex);
    // Along c1, walked from b to a: lifting the middle of the cross direction.
    const znCurve lift =
        Dir(znVector(0, 1, 0), znVector(0, 1, 1), znVector(0, 1, 1), znVector(0, 1, 0));
    znSurface plain, lifted;
    znSfGreg3::FromCurves3(plain, c0, c1, c2);
    znSfGreg3::FromCurves3(lifted, c0, c1, c2, nullptr, &lift, nullptr);
    const Patch p = Points(plain);
    const Patch q = Points(lifted);
    for (int i = 0; i < znSfGreg3::kNumPoints; ++i) {
        if (i == 16 || i == 17) {
            EXPECT_GT(q[i].GetZ(), 0.1) << i;
        } else {
            EXPECT_TRUE(Near(p[i], q[i])) << i;
        }
    }
}

TEST_F(GregBuildTest, BoundaryPartnersRunAlongTheirCurves) {
    const Loop l = CurvedLoop();
    // Partners in the construction's direction that differ from the defaults.
    znCurve partners[4];
    for (int s = 0; s < 4; ++s) {
        const znCurve d = znSfGreg3::DefaultCrossCurve(l.c[(s + 3) % 4], l.c[s], l.c[(s + 1) % 4]);
        const znArray<znVector> a = d.ControlPoints();
        partners[s] = Dir(a[0] * 1.5, a[1] + znVector(0, 0, 0.3 * s), a[2] * 0.5, a[3] * 2.0);
    }
    const znSurface direct = Build(l, &partners[0], &partners[1], &partners[2], &partners[3]);

    // The boundary starts at c1 and carries each partner reversed.
    znBound bound;
    for (const int s : {1, 2, 3, 0})
        bound.InsertPair(l.c[s], partners[s].ReversedCopy(), -1);
    znVector before;
    bound.PartnerCurve(0)->StartPoint(&before);
    znSurface viaBound;
    znSfGreg3::FromBound4(viaBound, bound);
    EXPECT_TRUE(SamePatch(direct, viaBound));
    // The boundary's own partners are left as they were.
    znVector after;
    bound.PartnerCurve(0)->StartPoint(&after);
    EXPECT_TRUE(SameBits(before, after));

    // An owned partner in the boundary counts as absent, although its copy would not
    // say that it is owned.
    znBound withOwned;
    for (const int s : {1, 2, 3, 0})
        withOwned.InsertPair(l.c[s], partners[s].ReversedCopy(), -1);
    withOwned.PartnerCurve(1)->OrFlags(znGeomElem::kOwned);
    znSurface ownedResult;
    znSfGreg3::FromBound4(ownedResult, withOwned);
    EXPECT_TRUE(
        SamePatch(ownedResult, Build(l, &partners[0], &partners[1], nullptr, &partners[3])));
}

TEST_F(GregBuildTest, RefusesLoopsItCannotFill) {
    const Loop l = CurvedLoop();
    const znCurve empty;
    znSurface s;
    EXPECT_TRUE(ThrowsAt<znErrInvCurve>(
        [&] {
            znSfGreg3::FromBoundary(s, l.c[0], empty, l.c[2], &l.c[3], nullptr, nullptr, nullptr,
                                    nullptr);
        },
        "znSfGreg3", 2247));
    EXPECT_EQ(s.Data(), nullptr);

    znBound three;
    for (int k = 0; k < 3; ++k)
        three.Insert(l.c[k], -1);
    EXPECT_TRUE(
        ThrowsAt<znErrInvBound>([&] { znSfGreg3::FromBound4(s, three); }, "znSfGreg3", 2271));
    EXPECT_TRUE(
        ThrowsAt<znErrInvBound>([&] { znSfGreg3::FromBound4(s, znBound()); }, "znSfGreg3", 2271));

    // A registered surface is not overwritten, and the new patch is not leaked.
    znSurface registered;
    registered.SetId(9);
    EXPECT_THROW(znSfGreg3::FromBoundary(registered, l.c[0], l.c[1], l.c[2], &l.c[3], nullptr,
                                         nullptr, nullptr, nullptr),
                 znErrPermElem);
    EXPECT_EQ(registered.Data(), nullptr);
    registered.SetId(0);
}

}  // namespace
