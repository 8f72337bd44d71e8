// Point projection, arc length and area vector of cubic Bezier curves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "GeomTestWorld.h"
#include "znCvBez3.h"

namespace {

class Bez3ProjectTest : public GeomTest {};

// A planar arch in z = 0.
znCvBez3 Arch() {
    return znCvBez3(znVector(0, 0, 0), znVector(1, 2, 0), znVector(3, 2, 0), znVector(4, 0, 0));
}

// The unit normal of the arch at t, in its plane.
znVector InPlaneNormal(const znCvBez3& c, double t) {
    znVector d;
    c.Evaluate(t, nullptr, &d, nullptr);
    znVector n = znVector(0, 0, 1).Cross(d);
    n.Normalize();
    return n;
}

TEST_F(Bez3ProjectTest, EndPointsProjectExactly) {
    const znCvBez3 c = Arch();
    for (int end : {0, 3}) {
        znVector foot;
        double t = -1, d = -1;
        EXPECT_EQ(c.ProjectPoint(c.P(end), &foot, &t, &d, 1, 0.0, 0, 0.0), 1);
        EXPECT_EQ(t, end == 0 ? 0.0 : 1.0);
        EXPECT_EQ(d, 0.0);
        EXPECT_TRUE(SameBits(foot, c.P(end)));
    }
}

TEST_F(Bez3ProjectTest, PointsOffTheCurve) {
    const znCvBez3 c = Arch();
    struct Case {
        double t;
        double offset;  // along the in-plane normal
        znVector lift;  // out of the plane
    };
    const Case cases[] = {{0.5, 0.3, {}},          {0.5, -0.2, {}},   {0.1, 0.25, {}},
                          {0.8, 0.1, {0, 0, 0.7}}, {0.93, -0.05, {}}, {0.3, 0.0, {}}};
    for (const Case& k : cases) {
        const znVector q = c.PointAt(k.t) + k.offset * InPlaneNormal(c, k.t) + k.lift;
        znVector foot;
        double t = -1, d = -1;
        ASSERT_EQ(c.ProjectPoint(q, &foot, &t, &d, 1, 0.0, 0, 0.0), 1) << k.t;
        EXPECT_NEAR(t, k.t, 1e-9) << k.t;
        EXPECT_NEAR(d, std::hypot(k.offset, k.lift.Length()), 1e-9) << k.t;
        EXPECT_TRUE(Near(foot, c.PointAt(t), 1e-12)) << k.t;
        // A start value near the answer finds the same foot.
        double t2 = -1;
        EXPECT_EQ(c.ProjectPoint(q, nullptr, &t2, nullptr, 0, 0.0, 1, k.t + 0.05), 1);
        EXPECT_NEAR(t2, k.t, 1e-9);
    }
}

TEST_F(Bez3ProjectTest, BoundsAndLimits) {
    const znCvBez3 c = Arch();
    // A point whose foot on the extended cubic lies at t = 1.3.
    const double tx = 1.3;
    const znVector beyond = c.PointAt(tx) + 0.1 * InPlaneNormal(c, tx);
    struct Case {
        const char* what;
        znVector q;
        int bounded;
        double limit;
        int answer;
    };
    const znVector mid = c.PointAt(0.5);
    const znVector n = InPlaneNormal(c, 0.5);
    const Case cases[] = {
        {"beyond the end, bounded", beyond, 1, 0.0, 0},
        {"beyond the end, unbounded", beyond, 0, 0.0, 1},
        {"beyond the end, bounded, far limit", beyond, 1, 100.0, 0},
        {"distance 1, limit 0.5", mid + n, 0, 0.5, 0},
        {"distance 1, limit 0.5, bounded", mid + n, 1, 0.5, 0},
        {"distance 1, limit 2", mid + n, 1, 2.0, 1},
        {"far outside the box", znVector(100, 100, 100), 1, 1.0, 0},
    };
    for (const Case& k : cases) {
        znVector foot(7, 7, 7);
        double t = 7, d = 7;
        const int r = c.ProjectPoint(k.q, &foot, &t, &d, k.bounded, k.limit, 0, 0.0);
        EXPECT_EQ(r, k.answer) << k.what;
        if (r == 0) {
            EXPECT_TRUE(SameBits(foot, znVector(7, 7, 7))) << k.what;
            EXPECT_EQ(t, 7) << k.what;
            EXPECT_EQ(d, 7) << k.what;
        }
    }
    double t = 0;
    znVector foot;
    ASSERT_EQ(c.ProjectPoint(beyond, &foot, &t, nullptr, 0, 0.0, 0, 0.0), 1);
    EXPECT_NEAR(t, tx, 1e-9);
    EXPECT_TRUE(Near(foot, c.PointAt(tx), 1e-9));

    // Just past the end, within the distance tolerance: the foot is the end point itself.
    znVector tangent;
    c.EndTangent(&tangent);
    tangent.Normalize();
    const znVector justPast = c.P(3) + 0.3e-6 * tangent;
    double d = -1;
    ASSERT_EQ(c.ProjectPoint(justPast, &foot, &t, &d, 1, 0.0, 0, 0.0), 1);
    EXPECT_TRUE(SameBits(foot, c.P(3)));
    EXPECT_GT(t, 1.0);
    EXPECT_NEAR(d, 0.3e-6, 1e-12);
}

TEST_F(Bez3ProjectTest, CurvesWithoutAGuess) {
    // A point curve gives no first-order start; a given start cannot move either.
    const znVector a(1, 2, 3);
    const znCvBez3 dot(a, a, a, a);
    double t = 7;
    EXPECT_EQ(dot.ProjectPoint(znVector(5, 5, 5), nullptr, &t, nullptr, 0, 0.0, 0, 0.0), 0);
    EXPECT_EQ(dot.ProjectPoint(znVector(5, 5, 5), nullptr, &t, nullptr, 0, 0.0, 1, 0.3), 0);
    EXPECT_EQ(t, 7);
    // The point curve itself is found where it is.
    EXPECT_EQ(dot.ProjectPoint(a, nullptr, &t, nullptr, 0, 0.0, 0, 0.0), 1);
    EXPECT_EQ(t, 0.0);
}

// Start values and points that no iteration can use answer 0 rather than iterating on
// NaN: a start far enough out overflows the cubic, an infinite point has no foot.
TEST_F(Bez3ProjectTest, NonFiniteIterationsAnswerZero) {
    const znCvBez3 c = Arch();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        znVector q;
        int hasStart;
        double start;
    };
    const Case cases[] = {
        {"start NaN", znVector(2, 1, 0), 1, nan},
        {"start infinite", znVector(2, 1, 0), 1, -inf},
        {"start beyond the range of doubles cubed", znVector(2, 1, 0), 1, 1e200},
        {"point NaN", znVector(nan, 1, 0), 0, 0.0},
        {"point infinite", znVector(2, inf, 0), 0, 0.0},
        {"point far beyond doubles cubed", znVector(1e300, 1e300, 0), 0, 0.0},
    };
    for (const Case& k : cases) {
        for (int bounded : {0, 1}) {
            znVector foot(7, 7, 7);
            double t = 7, d = 7;
            EXPECT_EQ(c.ProjectPoint(k.q, &foot, &t, &d, bounded, 0.0, k.hasStart, k.start), 0)
                << k.what << " bounded " << bounded;
            EXPECT_TRUE(SameBits(foot, znVector(7, 7, 7))) << k.what;
            EXPECT_EQ(t, 7) << k.what;
            EXPECT_EQ(d, 7) << k.what;
        }
    }
}

// Reversing a curve runs it backwards: the foot of a point keeps its place and distance,
// its parameter becomes 1 - t, and the ends swap exactly.
TEST_F(Bez3ProjectTest, ReversedCurveProjectsToOneMinusT) {
    const znCvBez3 c = Arch();
    znCvBez3 r = Arch();
    r.Reverse();
    for (double t0 : {0.15, 0.5, 0.8}) {
        const znVector q = c.PointAt(t0) + 0.2 * InPlaneNormal(c, t0) + znVector(0, 0, 0.1);
        znVector f1, f2;
        double t1 = -1, t2 = -1, d1 = -1, d2 = -1;
        ASSERT_EQ(c.ProjectPoint(q, &f1, &t1, &d1, 1, 0.0, 0, 0.0), 1) << t0;
        ASSERT_EQ(r.ProjectPoint(q, &f2, &t2, &d2, 1, 0.0, 0, 0.0), 1) << t0;
        EXPECT_NEAR(t2, 1.0 - t1, 1e-9) << t0;
        EXPECT_NEAR(d2, d1, 1e-12) << t0;
        EXPECT_TRUE(Near(f2, f1, 1e-9)) << t0;
    }
    double t = -1;
    ASSERT_EQ(r.ProjectPoint(c.P(0), nullptr, &t, nullptr, 1, 0.0, 0, 0.0), 1);
    EXPECT_EQ(t, 1.0);
    ASSERT_EQ(r.ProjectPoint(c.P(3), nullptr, &t, nullptr, 1, 0.0, 0, 0.0), 1);
    EXPECT_EQ(t, 0.0);
}

TEST_F(Bez3ProjectTest, Integrate) {
    // Boole's rule integrates quintics exactly; [0, 1] at 1e-8 takes 14 panels of four
    // intervals, 57 values.
    int calls = 0;
    auto quintic = [](double x, void* user) {
        ++*static_cast<int*>(user);
        return 6.0 * x * x * x * x * x;
    };
    EXPECT_NEAR(znIntegrate(1e-8, 0.0, 1.0, 100, quintic, &calls), 1.0, 1e-15);
    EXPECT_EQ(calls, 57);
    // The panel limit caps the panels, whatever the accuracy asks for.
    calls = 0;
    EXPECT_NEAR(znIntegrate(1e-300, 0.0, 2.0, 3, quintic, &calls), 64.0, 1e-12);
    EXPECT_EQ(calls, 4 * 4 + 1);
    calls = 0;
    znIntegrate(0.0, 0.0, 1.0, 5, quintic, &calls);
    EXPECT_EQ(calls, 6 * 4 + 1);
}

TEST_F(Bez3ProjectTest, ArcLength) {
    const znVector a(1, -2, 0.5), b(4, 2, 0.5);
    const znCvBez3 straight(a, (2.0 * a + b) / 3.0, (a + 2.0 * b) / 3.0, b);
    EXPECT_NEAR(straight.ArcLength(0.0, 1.0), 5.0, 5.0 * 1e-15);
    EXPECT_NEAR(straight.ArcLength(0.2, 0.7), 2.5, 1e-14);

    const znCvBez3 c = Arch();
    const double whole = c.ArcLength(0.0, 1.0);
    EXPECT_EQ(c.ArcLength(1.0, 0.0), -whole);
    EXPECT_EQ(c.ArcLength(0.4, 0.4), 0.0);
    EXPECT_NEAR(c.ArcLength(0.0, 0.25) + c.ArcLength(0.25, 0.75) + c.ArcLength(0.75, 1.0), whole,
                1e-8);
    // Longer than the chord, shorter than the control polygon.
    EXPECT_GT(whole, 4.0);
    EXPECT_LT(whole, std::sqrt(5.0) * 2 + 2);

    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    const znCvBez3 quarter(znVector(1, 0, 0), znVector(1, k, 0), znVector(k, 1, 0),
                           znVector(0, 1, 0));
    EXPECT_NEAR(quarter.ArcLength(0.0, 1.0), std::numbers::pi / 2.0, 1e-3);

    // A range without finite ends has no length to integrate.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(c.ArcLength(0.0, std::nan(""))));
    EXPECT_TRUE(std::isnan(c.ArcLength(-inf, 0.5)));
}

TEST_F(Bez3ProjectTest, AreaVector) {
    // The unit square counter-clockwise in the xy plane, from straight sides.
    const znVector corners[4] = {znVector(0, 0, 0), znVector(1, 0, 0), znVector(1, 1, 0),
                                 znVector(0, 1, 0)};
    znVector sum;
    for (int i = 0; i < 4; ++i) {
        const znVector& a = corners[i];
        const znVector& b = corners[(i + 1) % 4];
        sum += znCvBez3(a, (2.0 * a + b) / 3.0, (a + 2.0 * b) / 3.0, b).AreaVector(0.0, 1.0);
    }
    EXPECT_TRUE(Near(sum, znVector(0, 0, 1), 1e-15));

    // A straight segment gives the trapezoid terms whatever its speed.
    const znVector a(1, 2, 3), b(-2, 5, 4);
    const znCvBez3 uneven(a, a + 0.1 * (b - a), a + 0.9 * (b - a), b);
    const znVector expect((a.GetY() + b.GetY()) * (b.GetZ() - a.GetZ()) / 2.0,
                          (a.GetZ() + b.GetZ()) * (b.GetX() - a.GetX()) / 2.0,
                          (a.GetX() + b.GetX()) * (b.GetY() - a.GetY()) / 2.0);
    EXPECT_TRUE(Near(uneven.AreaVector(0.0, 1.0), expect, 1e-14));

    // A general curve against the integral of P (.) P' by the integration rule.
    const znCvBez3 c(znVector(0.5, 0, 1), znVector(1, 2, -1), znVector(3, 2.5, 0),
                     znVector(4, -1, 2));
    struct Range {
        double t0, t1;
    };
    for (const Range r : {Range{0, 1}, Range{0.2, 0.6}, Range{0.6, 0.2}, Range{0, 0.3}}) {
        const int axis[3][2] = {{1, 2}, {2, 0}, {0, 1}};
        znVector numeric;
        for (int i = 0; i < 3; ++i) {
            struct User {
                const znCvBez3* c;
                int a, b;
            } user{&c, axis[i][0], axis[i][1]};
            auto f = [](double t, void* u) {
                const auto* us = static_cast<User*>(u);
                znVector p, d;
                us->c->Evaluate(t, &p, &d, nullptr);
                return p[us->a] * d[us->b];
            };
            const double lo = std::min(r.t0, r.t1), hi = std::max(r.t0, r.t1);
            numeric[i] = (r.t0 < r.t1 ? 1.0 : -1.0) * znIntegrate(1e-12, lo, hi, 100, f, &user);
        }
        EXPECT_TRUE(Near(c.AreaVector(r.t0, r.t1), numeric, 1e-12)) << r.t0 << " " << r.t1;
    }
    // The piece over a range contributes what the cut-out curve does.
    const auto piece = c.Split(0.2, 0.6, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Near(c.AreaVector(0.2, 0.6), piece->AreaVector(0.0, 1.0), 0.0));
    EXPECT_TRUE(Near(c.AreaVector(0.6, 0.2), -c.AreaVector(0.2, 0.6), 0.0));
}

}  // namespace
