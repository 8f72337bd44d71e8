#include "znEps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "znError.h"

namespace {

// Every observable value of a tolerance object, to compare whole states.
struct Snapshot {
    double dist, dist2, coord, angle, rel, dirRatio, elem, e0;
    int distStack, elemStack;

    explicit Snapshot(const znEps& e)
        : dist(e.DistTol()),
          dist2(e.DistTol2()),
          coord(e.CoordTol()),
          angle(e.AngleTol()),
          rel(e.RelTol()),
          dirRatio(e.DirRatio()),
          elem(e.ElemTol()),
          e0(e.e0),
          distStack(e.DistStackSize()),
          elemStack(e.ElemStackSize()) {}

    bool operator==(const Snapshot&) const = default;
};

void ExpectDefaults(const znEps& e) {
    EXPECT_EQ(e.DistTol(), 1e-6);
    EXPECT_EQ(e.DistTol2(), 1e-12);
    EXPECT_EQ(e.CoordTol(), 1e-6 * 0.5773502691896257);
    EXPECT_EQ(e.CoordTol(), 5.773502691896257e-07);
    EXPECT_EQ(e.AngleTol(), 0.001);
    EXPECT_EQ(e.RelTol(), 1e-9);
    EXPECT_EQ(e.e0, 1e-15);
    EXPECT_EQ(e.DirRatio(), 0.001);
    EXPECT_EQ(e.ElemTol(), 1e-6);
}

TEST(znEps, FreshObjectHasTheDefaults) {
    const znEps e;
    ExpectDefaults(e);
    EXPECT_EQ(e.DistStackSize(), 0);
    EXPECT_EQ(e.ElemStackSize(), 0);
}

TEST(znEps, CurrentFallsBackToDefaultsWithoutAWorld) {
    znEps* saved = zn_Eps;
    zn_Eps = nullptr;
    ExpectDefaults(znEps::Current());
    znEps mine;
    mine.PushTolerance(0.5);
    zn_Eps = &mine;
    EXPECT_EQ(&znEps::Current(), &mine);
    zn_Eps = saved;
}

TEST(znEps, SetToleranceWithZerosOnlyResetsTheStacks) {
    znEps e;
    e.PushTolerance(1e-3);
    e.PushTolerance(1e-4);
    e.PushTolerance2(1e-5);
    e.SetTolerance(0, 0, 0);
    EXPECT_EQ(e.DistTol(), 1e-4);  // the current values stay
    EXPECT_EQ(e.ElemTol(), 1e-5);
    EXPECT_EQ(e.DistStackSize(), 1);
    EXPECT_EQ(e.ElemStackSize(), 1);
    // The bottom entry is the value at the reset.
    e.PushTolerance(0.5);
    EXPECT_EQ(e.PopTolerance(), 0.5);
    EXPECT_EQ(e.PopTolerance(), 1e-4);
    EXPECT_EQ(e.DistTol(), 1e-4);
    EXPECT_EQ(e.DistStackSize(), 0);

    znEps fresh;
    fresh.SetTolerance(0, 0, 0);
    ExpectDefaults(fresh);
    EXPECT_EQ(fresh.DistStackSize(), 1);
    EXPECT_EQ(fresh.ElemStackSize(), 1);
}

TEST(znEps, SetToleranceFromAModelSize) {
    znEps e;
    e.e0 = 1e-10;
    e.SetTolerance(1000, 1e-6, 0);
    EXPECT_EQ(e.DistTol(), 1e-6);
    EXPECT_EQ(e.DistTol2(), 1e-12);
    EXPECT_EQ(e.CoordTol(), 5.773502691896257e-07);
    EXPECT_DOUBLE_EQ(e.AngleTol(), 0.001);  // the square root of the distance
    EXPECT_DOUBLE_EQ(e.RelTol(), 1e-9);
    EXPECT_DOUBLE_EQ(e.DirRatio(), 0.001);
    EXPECT_EQ(e.ElemTol(), 1e-6);
    EXPECT_EQ(e.e0, 1e-15);  // back to its initial value
    EXPECT_EQ(e.DistStackSize(), 1);
    EXPECT_EQ(e.ElemStackSize(), 1);

    e.SetTolerance(200, 0.01, 0.05);
    EXPECT_EQ(e.DistTol(), 0.01);
    EXPECT_EQ(e.DistTol2(), 0.01 * 0.01);
    EXPECT_EQ(e.CoordTol(), 0.01 * 0.5773502691896257);
    EXPECT_EQ(e.AngleTol(), 0.05);
    EXPECT_EQ(e.RelTol(), 0.01 / 200);
    EXPECT_EQ(e.ElemTol(), 0.01);
}

TEST(znEps, SetToleranceRefusalsChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double size, distance, angle;
        int line;
    } cases[] = {
        {99, 1e-6, 0, 187},      {-5, 1e-6, 0, 187},        {nan, 1e-6, 0, 187},
        {1000, 0.02, 0, 190},    {1000, 1e-9, 0, 190},      {1000, 0, 0, 190},
        {1000, nan, 0, 190},     {1000, 0.01, 0.0001, 195}, {1000, 1e-6, 0.5, 197},
        {1000, 1e-6, 1e-5, 197}, {1e11, 1e-8, 0.001, 201},  {1e300, 1e-6, 0, 201},
    };
    for (const auto& c : cases) {
        znEps e;
        e.SetTolerance(0, 0, 0);
        e.PushTolerance(2e-6);
        e.PushTolerance2(3e-6);
        e.e0 = 1e-14;
        const Snapshot before(e);
        try {
            e.SetTolerance(c.size, c.distance, c.angle);
            ADD_FAILURE() << c.size << " " << c.distance << " " << c.angle << " accepted";
        } catch (const znErrInvEps& err) {
            EXPECT_STREQ(err.File(), "znEps");
            EXPECT_EQ(err.Line(), c.line) << c.size << " " << c.distance << " " << c.angle;
        }
        EXPECT_TRUE(Snapshot(e) == before) << c.size << " " << c.distance << " " << c.angle;
    }
}

TEST(znEps, PushPopRestoreTheToleranceWithItsSquareAndBound) {
    znEps e;
    e.SetTolerance(0, 0, 0);
    const Snapshot start(e);

    EXPECT_EQ(e.PushTolerance(0.01), 1e-6);
    EXPECT_EQ(e.DistTol(), 0.01);
    EXPECT_EQ(e.DistTol2(), 0.01 * 0.01);
    EXPECT_EQ(e.CoordTol(), 0.01 * 0.5773502691896257);
    EXPECT_EQ(e.PushTolerance(0.02), 0.01);
    EXPECT_EQ(e.DistStackSize(), 3);

    EXPECT_EQ(e.PopTolerance(), 0.02);
    EXPECT_EQ(e.DistTol(), 0.01);
    EXPECT_EQ(e.PopTolerance(), 0.01);
    EXPECT_TRUE(Snapshot(e) == start);
    EXPECT_EQ(e.DistTol2(), 1e-12);
    EXPECT_EQ(e.CoordTol(), 5.773502691896257e-07);

    // The element tolerance has its own stack and leaves the distance alone.
    EXPECT_EQ(e.PushTolerance2(1e-3), 1e-6);
    EXPECT_EQ(e.ElemTol(), 1e-3);
    EXPECT_EQ(e.DistTol(), 1e-6);
    EXPECT_EQ(e.PopTolerance2(), 1e-3);
    EXPECT_TRUE(Snapshot(e) == start);
}

TEST(znEps, PopOnAnEmptyStackKeepsTheTolerance) {
    znEps e;
    EXPECT_EQ(e.PushTolerance(0.5), 1e-6);
    EXPECT_EQ(e.PopTolerance(), 0.5);
    EXPECT_EQ(e.PopTolerance(), 1e-6);
    EXPECT_EQ(e.DistTol(), 1e-6);
    EXPECT_EQ(e.DistTol2(), 1e-12);
    EXPECT_EQ(e.PopTolerance2(), 1e-6);
    EXPECT_EQ(e.ElemTol(), 1e-6);
}

TEST(znEps, ZeroTestsAtTheirBoundaries) {
    const znEps e;
    const struct {
        double a, tol;
        int zero2;
    } squared[] = {
        {1e-12, -1.0, 1},        {-1e-12, -1.0, 1},  {1.1e-12, -1.0, 0},
        {1e-12, 1e-6, 1},        {1.1e-12, 1e-6, 0}, {1e-6, 1e-3, 1},
        {1.0000001e-6, 1e-3, 0}, {0.0, 0.0, 1},      {1e-300, 0.0, 0},
    };
    for (const auto& c : squared)
        EXPECT_EQ(e.IsZero2(c.a, c.tol), c.zero2) << c.a << " " << c.tol;

    const struct {
        double a, tol;
        int zero;
    } plain[] = {
        {1e-6, -1.0, 1}, {-1e-6, -1.0, 1}, {1.0000001e-6, -1.0, 0}, {0.5, 0.5, 1}, {0.6, 0.5, 0},
    };
    for (const auto& c : plain)
        EXPECT_EQ(e.IsZero(c.a, c.tol), c.zero) << c.a << " " << c.tol;
}

TEST(znEps, IsSame21AtItsBoundaries) {
    const znEps e;
    const struct {
        double r1, r2, eps;
        int same;
    } cases[] = {
        {1.0000000000000018, 1.0, 1e-15, 1},
        {1.000000000000003, 1.0, 1e-15, 0},
        {0.9999999999999982, 1.0, 1e-15, 1},
        {4.000003, 2.0, -1.0, 1},  // 2 x 2 x 1e-6 = 4e-6
        {4.000005, 2.0, -1.0, 0},
        {0.0, 0.0, 0.0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(e.IsSame21(c.r1, c.r2, c.eps), c.same) << c.r1;
}

std::vector<double> Take(const std::unique_ptr<double[]>& p, int n) {
    return std::vector<double>(p.get(), p.get() + n * n);
}

TEST(znEps, InvertPermutationAndSingular) {
    const znEps e;
    double perm[] = {0, 1, 1, 0};
    const auto inv = e.Invert(perm, 2, -1.0);
    ASSERT_TRUE(inv);
    EXPECT_EQ(Take(inv, 2), (std::vector<double>{0, 1, 1, 0}));
    // The input is consumed: it holds the identity afterwards.
    EXPECT_EQ(std::vector<double>(perm, perm + 4), (std::vector<double>{1, 0, 0, 1}));

    double singular[] = {1, 2, 2, 4};
    EXPECT_FALSE(e.Invert(singular, 2, -1.0));

    // The pivot tolerance: the relative tolerance unless one is given.
    double small[] = {1e-10, 0, 0, 1};
    EXPECT_FALSE(e.Invert(small, 2, -1.0));
    double small2[] = {1e-10, 0, 0, 1};
    const auto smallInv = e.Invert(small2, 2, 1e-12);
    ASSERT_TRUE(smallInv);
    EXPECT_DOUBLE_EQ(smallInv[0], 1e10);
}

TEST(znEps, InvertGeneralMatrix) {
    const znEps e;
    const double a[] = {2, 1, 0, 1, 3, 1, 0, 1, 4};
    double work[9];
    std::copy(a, a + 9, work);
    const auto inv = e.Invert(work, 3, -1.0);
    ASSERT_TRUE(inv);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += a[i * 3 + k] * inv[k * 3 + j];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-15) << i << "," << j;
        }
    }
}

#ifndef NDEBUG
TEST(znEpsDeathTest, IsSame21AssertsNonNegativeArguments) {
    const znEps e;
    EXPECT_DEATH((void)e.IsSame21(-1.0, 1.0, 0.0), "r1 >= 0.0 && r2 >= 0.0");
}
#endif

}  // namespace
