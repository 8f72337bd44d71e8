// Circular-arc recognition of cubic Bezier curves and their intersection with lines.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeomTestWorld.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znError.h"

namespace {

class Bez3ArcTest : public GeomTest {};

// The standard cubic of the arc of the given angle (below 180 degrees) about centre, from
// centre + r x to its turn by the angle towards y.
znCvBez3 StandardArc(const znVector& centre, const znVector& x, const znVector& y, double r,
                     double angle) {
    const double k = 4.0 / 3.0 * std::tan(angle / 4.0) * r;
    const znVector e0 = x;
    const znVector e1 = std::cos(angle) * x + std::sin(angle) * y;
    const znVector t0 = y;
    const znVector t1 = -std::sin(angle) * x + std::cos(angle) * y;
    return znCvBez3(centre + r * e0, centre + r * e0 + k * t0, centre + r * e1 - k * t1,
                    centre + r * e1);
}

int NoOutputs(znCvBez3& c, double tol = 0.0) {
    return c.IsCircularArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, tol);
}

TEST_F(Bez3ArcTest, StandardArcsAreRecognised) {
    const double s = std::sqrt(0.5);
    struct Case {
        const char* what;
        znVector centre, x, y;
        double r, angle;
    };
    const Case cases[] = {
        {"quarter circle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, std::numbers::pi / 2},
        {"tilted 100 degrees",
         {3, -1, 2},
         {s, 0, s},
         {0, 1, 0},
         7.5,
         100.0 * std::numbers::pi / 180},
        {"small and short", {1, 1, 1}, {0, 0, 1}, {1, 0, 0}, 0.01, 0.2},
        {"nearly half", {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, 2.0, 170.0 * std::numbers::pi / 180},
    };
    for (const Case& k : cases) {
        znCvBez3 c = StandardArc(k.centre, k.x, k.y, k.r, k.angle);
        znVector centre, x, y, n;
        double r = 0, angle = 0;
        ASSERT_EQ(c.IsCircularArc(&centre, &x, &y, &n, &r, &angle, 0.0), 1) << k.what;
        const double e = 1e-9 * (1.0 + k.r);
        EXPECT_TRUE(Near(centre, k.centre, e)) << k.what;
        EXPECT_TRUE(Near(x, k.x, 1e-9)) << k.what;
        EXPECT_TRUE(Near(y, k.y, 1e-9)) << k.what;
        EXPECT_TRUE(Near(n, k.x.Cross(k.y), 1e-9)) << k.what;
        EXPECT_NEAR(r, k.r, e) << k.what;
        EXPECT_NEAR(angle, k.angle, 1e-9) << k.what;
        // The arc the outputs describe passes through the curve's middle and ends.
        const znVector mid = centre + r * (std::cos(angle / 2) * x + std::sin(angle / 2) * y);
        EXPECT_TRUE(Near(mid, c.PointAt(0.5), e)) << k.what;
        const znVector end = centre + r * (std::cos(angle) * x + std::sin(angle) * y);
        EXPECT_TRUE(Near(end, c.P(3), e)) << k.what;
        EXPECT_EQ(c.IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 1);
    }
}

TEST_F(Bez3ArcTest, OtherCurvesAreNotArcs) {
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    const znVector a(1, 2, 3), b(4, -1, 5);
    struct Case {
        const char* what;
        znVector p[4];
    };
    const Case cases[] = {
        {"P1 moved by 0.01", {{1, 0, 0}, {1, k + 0.01, 0}, {k, 1, 0}, {0, 1, 0}}},
        {"half circle", {{1, 0, 0}, {1, 4.0 / 3.0, 0}, {-1, 4.0 / 3.0, 0}, {-1, 0, 0}}},
        {"straight", {a, (2.0 * a + b) / 3.0, (a + 2.0 * b) / 3.0, b}},
        {"closed", {{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}}},
        {"twisted", {{1, 0, 0}, {1, k, 0.2}, {k, 1, -0.2}, {0, 1, 0}}},
        {"elliptic", {{2, 0, 0}, {2, k, 0}, {2 * k, 1, 0}, {0, 1, 0}}},
        {"a point", {a, a, a, a}},
    };
    for (const Case& c : cases) {
        znCvBez3 bez(c.p);
        znVector centre(7, 7, 7);
        double r = 7;
        EXPECT_EQ(bez.IsCircularArc(&centre, nullptr, nullptr, nullptr, &r, nullptr, 0.0), 0)
            << c.what;
        EXPECT_TRUE(SameBits(centre, znVector(7, 7, 7))) << c.what;
        EXPECT_EQ(r, 7) << c.what;
    }
    // A tolerance given wide enough takes the moved point.
    znCvBez3 moved(cases[0].p);
    EXPECT_EQ(NoOutputs(moved, 0.05), 1);
}

TEST_F(Bez3ArcTest, DefaultAnswerIsCached) {
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    znCvBez3 c(znVector(1, 0, 0), znVector(1, k, 0), znVector(k, 1, 0), znVector(0, 1, 0));
    EXPECT_EQ(c.Flags() & (znCvBez3::kArcKnown | znCvBez3::kArcYes), 0u);
    // A given tolerance neither reads nor writes the cache.
    EXPECT_EQ(NoOutputs(c, 1e-3), 1);
    EXPECT_EQ(c.Flags() & znCvBez3::kArcKnown, 0u);
    EXPECT_EQ(NoOutputs(c), 1);
    EXPECT_EQ(c.Flags() & (znCvBez3::kArcKnown | znCvBez3::kArcYes),
              znCvBez3::kArcKnown | znCvBez3::kArcYes);
    // The cached answer is what a query without outputs gets, even when it is stale...
    c.ClearFlags(znCvBez3::kArcYes);
    EXPECT_EQ(NoOutputs(c), 0);
    // ...while a query that wants outputs computes afresh and refreshes the cache.
    double r = 0;
    EXPECT_EQ(c.IsCircularArc(nullptr, nullptr, nullptr, nullptr, &r, nullptr, 0.0), 1);
    EXPECT_NEAR(r, 1.0, 1e-12);
    EXPECT_EQ(NoOutputs(c), 1);
    // A moved curve computes again.
    c.Translate(znVector(1, 1, 1));
    EXPECT_EQ(c.Flags() & znCvBez3::kArcKnown, 0u);
    EXPECT_EQ(NoOutputs(c), 1);
    EXPECT_NE(c.Flags() & znCvBez3::kArcKnown, 0u);
}

class Bez3IntersectTest : public GeomTest {
  protected:
    struct Result {
        int answer = -9;
        znArray<znVector> onCurve, onLine;
        znArray<double> t, mu;
    };
    static Result Run(const znCvBez3& c, const znCvLine& line, double tol = 0.0) {
        Result r;
        r.answer = c.IntersectLine(line, &r.onCurve, &r.onLine, &r.t, &r.mu, tol);
        return r;
    }
    // Every listed meeting: the points are the curve's and the line's at their parameters
    // and lie within the tolerance of each other; the curve parameters ascend.
    static void ExpectMeetings(const znCvBez3& c, const znCvLine& line, const Result& r) {
        ASSERT_EQ(r.onLine.Size(), r.onCurve.Size());
        ASSERT_EQ(r.t.Size(), r.onCurve.Size());
        ASSERT_EQ(r.mu.Size(), r.onCurve.Size());
        for (int i = 0; i < r.t.Size(); ++i) {
            EXPECT_TRUE(Near(r.onCurve[i], c.PointAt(r.t[i]), 1e-12)) << i;
            EXPECT_TRUE(Near(r.onLine[i], line.Evaluate(r.mu[i]), 1e-12)) << i;
            EXPECT_TRUE(Near(r.onCurve[i], r.onLine[i], 1e-6)) << i;
            if (i > 0) {
                EXPECT_LT(r.t[i - 1], r.t[i]) << i;
            }
        }
    }
};

// An S whose middle crosses the x axis.
znCvBez3 SCurve() {
    return znCvBez3(znVector(0, -1, 0), znVector(1, 3, 0), znVector(2, -3, 0), znVector(3, 1, 0));
}

TEST_F(Bez3IntersectTest, ThreeCrossingsInOrder) {
    const znCvBez3 c = SCurve();
    const znCvLine line(znVector(-1, 0.05, 0), znVector(4, -0.05, 0));
    const Result r = Run(c, line);
    EXPECT_EQ(r.answer, 3);
    ASSERT_EQ(r.t.Size(), 3);
    ExpectMeetings(c, line, r);
    EXPECT_NEAR(r.t[1], 0.5, 0.05);
}

TEST_F(Bez3IntersectTest, EndPoints) {
    const znCvBez3 c = SCurve();
    // Lines through either end, across the curve's direction there.
    const znCvLine atStart(znVector(-1, -2, 0), znVector(1, 0, 0));
    Result r = Run(c, atStart);
    EXPECT_EQ(r.answer, 3);
    ExpectMeetings(c, atStart, r);
    ASSERT_GE(r.t.Size(), 1);
    EXPECT_EQ(r.t[0], 0.0);
    EXPECT_TRUE(SameBits(r.onCurve[0], c.P(0)));

    const znCvLine atEnd(znVector(3, 4, 0), znVector(3, -4, 0));
    r = Run(c, atEnd);
    EXPECT_EQ(r.answer, 3);
    ExpectMeetings(c, atEnd, r);
    ASSERT_GE(r.t.Size(), 1);
    EXPECT_EQ(r.t[r.t.Size() - 1], 1.0);
    EXPECT_TRUE(SameBits(r.onCurve[r.t.Size() - 1], c.P(3)));
}

TEST_F(Bez3IntersectTest, MissesAndOverlaps) {
    const znCvBez3 c = SCurve();
    struct Case {
        const char* what;
        znVector a, b;
        int answer;
    };
    const Case cases[] = {
        {"far from the box", {10, 10, 10}, {11, 12, 10}, 0},
        {"over the curve", {-1, 0, 5}, {4, 0, 5}, 0},
        {"past the bend", {-1, 3, 0}, {4, 3, 0}, 0},
    };
    for (const Case& k : cases) {
        Result r;
        r.onCurve.Append(znVector(1, 1, 1));
        r.t.Append(0.5);
        r.answer = c.IntersectLine(znCvLine(k.a, k.b), &r.onCurve, &r.onLine, &r.t, &r.mu, 0.0);
        EXPECT_EQ(r.answer, k.answer) << k.what;
        EXPECT_EQ(r.onCurve.Size(), 0) << k.what;
        EXPECT_EQ(r.t.Size(), 0) << k.what;
    }
    // A straight curve on the line: the whole curve, nothing listed.
    const znVector a(1, 2, 3), b(4, -1, 5);
    const znCvBez3 straight(a, (2.0 * a + b) / 3.0, (a + 2.0 * b) / 3.0, b);
    const Result r = Run(straight, znCvLine(a - (b - a), b));
    EXPECT_EQ(r.answer, 1);
    EXPECT_EQ(r.onCurve.Size() + r.onLine.Size() + r.t.Size() + r.mu.Size(), 0);
}

TEST_F(Bez3IntersectTest, ThroughTheInterface) {
    const znCvBez3 c = SCurve();
    const znCvLine line(znVector(-1, 0.05, 0), znVector(4, -0.05, 0));
    const znCvData& d = c;
    znArray<double> t;
    EXPECT_EQ(d.Intersect(line, nullptr, nullptr, &t, nullptr, 0.0), 3);
    EXPECT_EQ(t.Size(), 3);
    EXPECT_TRUE(ThrowsAt<znErrInvCvType>(
        [&] { d.Intersect(SCurve(), nullptr, nullptr, nullptr, nullptr, 0.0); }, "znCvBez3", 1466));
}

}  // namespace
