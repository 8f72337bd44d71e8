#include "znVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "znEps.h"
#include "znMatrix.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Publishes a fresh tolerance object for the test and restores the previous one.
class znVectorTest : public ::testing::Test {
  protected:
    znVectorTest() : saved_(zn_Eps) { zn_Eps = &eps_; }
    ~znVectorTest() override { zn_Eps = saved_; }
    znEps eps_;

  private:
    znEps* saved_;
};

void ExpectNear(const znVector& a, const znVector& b, double tol, const char* what = "") {
    EXPECT_NEAR(a.GetX(), b.GetX(), tol) << what;
    EXPECT_NEAR(a.GetY(), b.GetY(), tol) << what;
    EXPECT_NEAR(a.GetZ(), b.GetZ(), tol) << what;
}

// A vector's coordinates as the floats a file holds, back in double: the writers of the
// formats built on VRML97 round points so. Out of line, so that the optimiser meets the two
// neighbouring roundings as it does in a writer.
struct Floats {
    float x;
    float y;
    float z;
};
Floats ToFloats(const znVector& v) {
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}
[[gnu::noinline]] znVector AsFloats(const znVector& v) {
    const Floats f = ToFloats(v);
    return znVector(f.x, f.y, f.z);
}

// Some optimisers fold a double rounded to float and straight back into the double itself
// when two such roundings stand side by side (GCC's straight-line vectoriser does); the build
// switches that off.
TEST(znVectorFloats, RoundingToFloatsKeepsEveryCoordinateAFloat) {
    // Read at run time, so that no constant reaches the rounding.
    volatile double coordinates[3] = {0.1, 500003.344, 1.0 / 3.0};
    const znVector v(coordinates[0], coordinates[1], coordinates[2]);
    const znVector f = AsFloats(v);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f[i], static_cast<double>(static_cast<float>(v[i]))) << "coordinate " << i;
        EXPECT_NE(f[i], v[i]) << "coordinate " << i;
    }
}

TEST_F(znVectorTest, IsZeroBoundaries) {
    const double g = 1e-6 * 0.5773502691896257;
    // A tolerance at which three coordinates at the bound round to a squared length
    // just past the square: the per-coordinate test alone accepts them.
    const double t3 = 0.013084095368346439;
    const double g3 = t3 * 0.5773502691896257;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        znVector v;
        double tol;
        int zero;
        const char* why;
    } cases[] = {
        {{1e-6, 0, 0}, 1e-6, 1, "one coordinate at the tolerance"},
        {{-1e-6, 0, 0}, 1e-6, 1, "sign does not matter"},
        {{0, 1.0000001e-6, 0}, 1e-6, 0, "one coordinate beyond"},
        {{6e-7, 6e-7, 6e-7}, 1e-6, 0, "each coordinate within, length 1.04e-6"},
        {{5e-7, 5e-7, 5e-7}, 1e-6, 1, "each coordinate below the per-coordinate bound"},
        {{g, g, g}, 1e-6, 1, "all three exactly at the bound"},
        {{g3, g3, g3}, t3, 1, "all three at the bound, squared length rounds past"},
        {{6e-7, 6e-7, 6e-7}, -1.0, 0, "negative tolerance is the distance tolerance"},
        {{5e-7, 5e-7, 5e-7}, -1.0, 1, "negative tolerance is the distance tolerance"},
        {{8e-7, 5e-7, 0}, -1.0, 1, "beyond the bound but within the length"},
        {{0, 0, 0}, 0.0, 1, "zero tolerance accepts the zero vector"},
        {{1e-300, 0, 0}, 0.0, 0, "zero tolerance is exact"},
        {{5.7e-4, 5.7e-4, 5.7e-4}, 1e-3, 1, "other tolerances get their own bound"},
        {{6e-4, 6e-4, 6e-4}, 1e-3, 0, "other tolerances get their own square"},
        {{nan, 0, 0}, 1e-6, 0, "NaN is not zero"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v.IsZero(c.tol), c.zero) << c.why;
}

TEST_F(znVectorTest, DefaultToleranceFollowsPushedTolerance) {
    const znVector v(5e-4, 0, 0);
    EXPECT_EQ(v.IsZero(-1.0), 0);
    eps_.PushTolerance(1e-3);
    EXPECT_EQ(v.IsZero(-1.0), 1);
    eps_.PopTolerance();
    EXPECT_EQ(v.IsZero(-1.0), 0);
}

TEST_F(znVectorTest, IsEqual) {
    const znVector a(1, 2, 3);
    EXPECT_EQ(a.IsEqual(a, 0.0), 1);
    EXPECT_EQ(a.IsEqual(znVector(1, 2, 3 + 1e-7)), 1);
    EXPECT_EQ(a.IsEqual(znVector(1, 2, 3 + 2e-6)), 0);
    EXPECT_EQ(a.IsEqual(znVector(1, 2, 3 + 2e-6), 1e-5), 1);
}

TEST_F(znVectorTest, NormalizeDropsVectorsWithinTolerance) {
    const struct {
        znVector v;
        double tol;
        znVector expected;
    } cases[] = {
        {{1e-7, 0, 0}, -1.0, {0, 0, 0}},
        {{1e-6, 0, 0}, -1.0, {0, 0, 0}},  // squared length exactly the stored square
        {{1.1e-6, 0, 0}, -1.0, {1, 0, 0}},
        {{3, 4, 0}, -1.0, {0.6, 0.8, 0}},
        {{0, 0, 0.5}, 1.0, {0, 0, 0}},
        {{0, 0, 2}, 1.0, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        znVector v = c.v;
        v.Normalize(c.tol);
        ExpectNear(v, c.expected, 1e-15);
    }
}

TEST_F(znVectorTest, AngleIsAccurateNearZeroAndPi) {
    znVector a(1, 0, 0);
    znVector b(1, 1e-7, 0);
    b.Normalize();
    EXPECT_NEAR(a.Angle(b), 1e-7, 1e-20);
    znVector c(-1, 1e-7, 0);
    c.Normalize();
    EXPECT_NEAR(a.Angle(c), kPi - 1e-7, 1e-15);
    EXPECT_DOUBLE_EQ(a.Angle(znVector(0, 1, 0)), kPi / 2);
}

TEST_F(znVectorTest, AngleAbout) {
    const znVector n(0, 0, 1);
    const struct {
        znVector a, b;
        double angle;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, kPi / 2},  {{1, 0, 0}, {0, -1, 0}, 3 * kPi / 2},
        {{1, 0, 0}, {-1, 0, 0}, kPi},     {{1, 0, 0}, {1, 0, 0}, 0.0},
        {{1, 0, 5}, {0, 3, -2}, kPi / 2},  // components along the axis are ignored
        {{0, 0, 1}, {0, 1, 0}, kPi / 2},   // a along the axis
        {{1, 0, 0}, {0, 0, -2}, kPi / 2},  // b along the axis
        {{1, 0, 0}, {1, -1e-20, 0}, 0.0},  // just below a full turn folds to 0
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.a.AngleAbout(c.b, n), c.angle, 1e-15)
            << "(" << c.a.GetX() << "," << c.a.GetY() << "," << c.a.GetZ() << ") to (" << c.b.GetX()
            << "," << c.b.GetY() << "," << c.b.GetZ() << ")";
    }
}

TEST_F(znVectorTest, ClosestLinePoints) {
    const struct {
        znVector P, d1, d2;
        int result;
        double s, t;
        const char* why;
    } cases[] = {
        {{1, 2, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 2, "in the plane"},
        {{1, 2, 5}, {1, 0, 0}, {0, 1, 0}, 1, 1, 2, "least squares off the plane"},
        {{3, 2, 0}, {1, 1, 0}, {0, 1, 0}, 1, 3, -1, "oblique directions"},
        {{4, 0, 0}, {2, 0, 0}, {1, 0, 0}, 1, 2, 0, "parallel, d1 longer"},
        {{4, 1, 0}, {2, 0, 0}, {1, 0, 0}, 0, 2, 0, "parallel, P off the line"},
        {{4, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1, 0, 2, "parallel, d2 longer: t along d2"},
        {{3, 0, 0}, {1, 0, 0}, {1e-8, 0, 0}, 1, 3, 0, "d2 too short"},
        {{3, 1, 0}, {1, 0, 0}, {0, 0, 0}, 0, 3, 0, "d2 zero, P off d1"},
        {{0, 3, 0}, {0, 0, 0}, {0, 1, 0}, 1, 0, 3, "d1 zero"},
        {{1, 1, 1}, {0, 0, 0}, {1e-9, 0, 0}, 0, 0, 0, "both too short"},
    };
    for (const auto& c : cases) {
        double s = -99, t = -99;
        EXPECT_EQ(c.P.ClosestLinePoints(c.d1, c.d2, s, t, 1e-6, 1e-9), c.result) << c.why;
        EXPECT_NEAR(s, c.s, 1e-12) << c.why;
        EXPECT_NEAR(t, c.t, 1e-12) << c.why;
    }
}

TEST_F(znVectorTest, Components) {
    double r, s, t;
    EXPECT_EQ(znVector(1, 2, 3).Components({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, r, s, t), 1);
    EXPECT_DOUBLE_EQ(r, 1);
    EXPECT_DOUBLE_EQ(s, 2);
    EXPECT_DOUBLE_EQ(t, 3);

    // P = 2a + 3b + 0.5c in a skewed basis.
    EXPECT_EQ(znVector(2, 5, 1).Components({1, 1, 0}, {0, 1, 0}, {0, 0, 2}, r, s, t), 1);
    EXPECT_DOUBLE_EQ(r, 2);
    EXPECT_DOUBLE_EQ(s, 3);
    EXPECT_DOUBLE_EQ(t, 0.5);

    // A flat basis gives zero coefficients and cannot reproduce the vector.
    EXPECT_EQ(znVector(1, 2, 3).Components({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, r, s, t), 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(t, 0);
}

TEST_F(znVectorTest, SegmentAndLineIncidence) {
    const znVector A(0, 0, 0), B(1, 0, 0);
    const struct {
        znVector P, A, B;
        int onSegment, onLine;
    } cases[] = {
        {{2, 0, 0}, A, B, 0, 1},     // beyond B
        {{-0.5, 0, 0}, A, B, 0, 1},  // before A
        {{0.5, 1e-7, 0}, A, B, 1, 1}, {{0.5, 2e-6, 0}, A, B, 0, 0},
        {{-1e-7, 0, 0}, A, B, 1, 1},  // equals A within the tolerance
        {{1, 5e-7, 0}, A, B, 1, 1},   // equals B
        {{1, 0, 0}, A, A, 0, 0},      // degenerate line
        {{0, 0, 0}, A, A, 1, 1},      // but its end point is on it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.P.OnSegment(c.A, c.B), c.onSegment) << c.P.GetX() << "," << c.P.GetY();
        EXPECT_EQ(c.P.OnLine(c.A, c.B), c.onLine) << c.P.GetX() << "," << c.P.GetY();
    }
}

TEST_F(znVectorTest, OnPlaneTakesItsToleranceAsGiven) {
    const znVector O(0, 0, 1), n(0, 0, 1);
    EXPECT_EQ(znVector(5, 5, 1.5).OnPlane(O, n, 0.5), 1);
    EXPECT_EQ(znVector(5, 5, 1.6).OnPlane(O, n, 0.5), 0);
    EXPECT_EQ(znVector(5, 5, 1).OnPlane(O, n, 0.0), 1);
}

TEST_F(znVectorTest, NewellNormals) {
    const znVector tri[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const znVector cw[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const znVector lShape[] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    const znVector collinear[] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    const znVector same[] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    const znVector sliver[] = {{0, 0, 0}, {1, 0, 0}, {0.5, 1e-7, 0}};
    const znVector tiny[] = {{0, 0, 0}, {1e-7, 0, 0}, {0, 1e-7, 0}};
    const struct {
        const znVector* points;
        int n;
        znVector normal;
        double area;
        const char* why;
    } cases[] = {
        {tri, 3, {0, 0, 1}, 0.5, "counter-clockwise triangle"},
        {cw, 4, {0, 0, -1}, 1.0, "clockwise square"},
        {lShape, 6, {0, 0, 1}, 3.0, "non-convex polygon"},
        {collinear, 3, {0, 0, 0}, 0.0, "collinear points"},
        {same, 3, {0, 0, 0}, 0.0, "one repeated point"},
        {sliver, 3, {0, 0, 0}, 0.0, "sliver thinner than the tolerance"},
        {tiny, 3, {0, 0, 0}, 0.0, "smaller than the tolerance"},
        {tri, 2, {0, 0, 0}, 0.0, "two points"},
        {tri, 1, {0, 0, 0}, 0.0, "one point"},
        {nullptr, 0, {0, 0, 0}, 0.0, "no points"},
    };
    for (const auto& c : cases) {
        double area = -1;
        const znVector n = znVector::NewellNormal(c.points, c.n, &area);
        ExpectNear(n, c.normal, 1e-15, c.why);
        EXPECT_NEAR(area, c.area, 1e-15) << c.why;
        ExpectNear(znVector::NewellNormal(c.points, c.n), c.normal, 1e-15, c.why);
    }

    double area = 0;
    ExpectNear(tri[0].TriangleNormal(tri[1], tri[2], &area), {0, 0, 1}, 0);
    EXPECT_EQ(area, 0.5);
    ExpectNear(cw[0].QuadNormal(cw[1], cw[2], cw[3], &area), {0, 0, -1}, 0);
    EXPECT_EQ(area, 1.0);
    EXPECT_EQ(collinear[0].IsCollinear(collinear[1], collinear[2]), 1);
    EXPECT_EQ(tri[0].IsCollinear(tri[1], tri[2]), 0);
}

TEST_F(znVectorTest, IsPlanarQuadWithDefaultTolerance) {
    const struct {
        znVector p3;
        double tol;
        int planar;
    } cases[] = {
        {{0, 1, 0}, -1.0, 1},
        {{0, 1, 1e-7}, -1.0, 1},
        {{0, 1, 1e-3}, -1.0, 0},
        {{0, 1, 1e-3}, 1e-2, 1},
    };
    const znVector p0(0, 0, 0), p1(1, 0, 0), p2(1, 1, 0);
    for (const auto& c : cases) {
        EXPECT_EQ(p0.IsPlanarQuad(p1, p2, c.p3, c.tol), c.planar) << c.p3.GetZ() << " " << c.tol;
    }
    // A quadrilateral of zero area counts as planar.
    EXPECT_EQ(p0.IsPlanarQuad(p1, {2, 0, 0}, {3, 0, 0}), 1);
}

TEST_F(znVectorTest, RotationsAreRightHanded) {
    const double c = std::cos(0.7), s = std::sin(0.7);
    const znVector axis = znVector(1, 2, 2) / 3.0;
    const znVector v(0.3, -1.2, 2.5);
    const znVector rodrigues = c * v + s * axis.Cross(v) + (1 - c) * (axis * v) * axis;
    const struct {
        znVector v, n;
        double angle;
        znVector expected;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 1}, kPi / 2, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, kPi / 2, {0, 0, 1}},
        {{0, 0, 1}, {0, 1, 0}, kPi / 2, {1, 0, 0}}, {{1, 2, 3}, {0, 0, 1}, kPi, {-1, -2, 3}},
        {{1, 2, 3}, {0, 0, 1}, 2 * kPi, {1, 2, 3}}, {v, axis, 0.7, rodrigues},
    };
    for (const auto& k : cases) {
        znVector r = k.v;
        r.Rotate(k.n, k.angle);
        ExpectNear(r, k.expected, 1e-14);
    }

    znVector p(2, 0, 0);
    p.RotateAbout({1, 0, 0}, {0, 0, 1}, kPi / 2);
    ExpectNear(p, {1, 1, 0}, 1e-15);
}

TEST_F(znVectorTest, ReflectMirrorScaleAbout) {
    znVector v(1, 2, 3);
    v.Reflect({0, 0, 1});
    EXPECT_EQ(v.GetZ(), -3);
    znVector p(1, 2, 3);
    p.Mirror({0, 0, 1}, {0, 0, 1});
    ExpectNear(p, {1, 2, -1}, 0);
    znVector q(2, 3, 4);
    q.ScaleAbout({1, 1, 1}, 2);
    ExpectNear(q, {3, 5, 7}, 0);
    q.ScaleAbout({1, 1, 1}, 0);
    ExpectNear(q, {1, 1, 1}, 0);
}

TEST_F(znVectorTest, PointsTakeTheTranslationDirectionsDoNot) {
    znMatrix M;
    M.Rotate({0, 0, 1}, kPi / 2);
    M.Translate({10, 20, 30});
    const znVector v(1, 0, 0);

    ExpectNear(v * M, {10, 21, 30}, 1e-14);
    ExpectNear(v.DirTimes(M), {0, 1, 0}, 1e-15);
    znVector a = v, b = v, c = v, d = v;
    a.Transform(M);
    b.TransformDir(M);
    c.TransformBy(M, 1);
    d.TransformBy(M, 0);
    ExpectNear(a, {10, 21, 30}, 1e-14);
    ExpectNear(b, {0, 1, 0}, 1e-15);
    ExpectNear(c, a, 0);
    ExpectNear(d, b, 0);
}

TEST_F(znVectorTest, IsParallelUnit) {
    const znVector x(1, 0, 0);
    EXPECT_EQ(x.IsParallelUnit({1, 0, 0}, 0.0), 1);
    EXPECT_EQ(x.IsParallelUnit({-1, 0, 0}, 0.0), 1);
    EXPECT_EQ(x.IsParallelUnit({0, 1, 0}, 0.5), 0);
}

#ifndef NDEBUG
using znVectorDeathTest = znVectorTest;

TEST_F(znVectorDeathTest, IsParallelUnitAssertsUnitVectors) {
    const znVector x(1, 0, 0);
    EXPECT_DEATH(znVector(2, 0, 0).IsParallelUnit(x, 0.1), "znVector, line 1064");
    EXPECT_DEATH(x.IsParallelUnit({0, 2, 0}, 0.1), "znVector, line 1065");
    EXPECT_DEATH(x.IsParallelUnit(x, 1.0), "0.0 <= eps && eps < 1.0");
}
#endif

}  // namespace
