#include "znBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "znEps.h"

namespace {

class znBoxTest : public ::testing::Test {
  protected:
    znBoxTest() : saved_(zn_Eps) { zn_Eps = &eps_; }
    ~znBoxTest() override { zn_Eps = saved_; }
    znEps eps_;

  private:
    znEps* saved_;
};

void ExpectCorners(const znBox& b, const znVector& lo, const znVector& hi, const char* what = "") {
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(b.Min()[c], lo[c]) << what << " min " << c;
        EXPECT_EQ(b.Max()[c], hi[c]) << what << " max " << c;
    }
}

znBox UnitBox() {
    return znBox::FromPoints({0, 0, 0}, {1, 1, 1}, znBox::kSpace3D);
}

TEST_F(znBoxTest, DefaultBoxIsAPointAtTheOrigin) {
    znBox b;
    EXPECT_EQ(b.SpaceType(), 0);
    EXPECT_EQ(b.Tolerance(), 1e-6);
    b.Merge(znBox::FromPoints({1, 1, 1}, {2, 2, 2}, 0));
    ExpectCorners(b, {0, 0, 0}, {2, 2, 2});
}

TEST_F(znBoxTest, FromPoints) {
    const znVector p(3, 1, 5), q(1, 4, 2);
    const struct {
        int spaceType;
        double tol;
        znVector lo, hi;
        double boxTol;
    } cases[] = {
        {0, 0.0, {1, 1, 2}, {3, 4, 5}, 1e-6},  {0, -1.0, {1, 1, 2}, {3, 4, 5}, 1e-6},
        {0, 0.25, {1, 1, 2}, {3, 4, 5}, 0.25}, {1, 0.0, {1, 1, 0}, {3, 4, 0}, 1e-9},
        {2, 0.0, {1, 0, 0}, {3, 0, 0}, 1e-9},  {2, 0.5, {1, 0, 0}, {3, 0, 0}, 0.5},
    };
    for (const auto& c : cases) {
        const znBox b = znBox::FromPoints(p, q, c.spaceType, c.tol);
        ExpectCorners(b, c.lo, c.hi);
        EXPECT_EQ(b.SpaceType(), c.spaceType);
        EXPECT_EQ(b.Tolerance(), c.boxTol) << c.spaceType << " " << c.tol;
    }
    // One point given twice spans the point itself.
    const znBox one = znBox::FromPoints(p, p, 0);
    ExpectCorners(one, p, p);
}

TEST_F(znBoxTest, CurveBoxesIgnoreUnusedCoordinates) {
    znBox b = znBox::FromPoints({0, 0, 0}, {1, 0, 0}, znBox::kSpaceCurve);
    b.Add({2, 5, -5});
    ExpectCorners(b, {0, 0, 0}, {2, 0, 0}, "Add");
    b.Merge(znBox::FromPoints({-1, -7, -7}, {0, 7, 7}, znBox::kSpace3D));
    ExpectCorners(b, {-1, 0, 0}, {2, 0, 0}, "Merge");
    b.Expand(1);
    ExpectCorners(b, {-2, 0, 0}, {3, 0, 0}, "Expand");
    EXPECT_EQ(b.Contains({0, 100, -100}), 1);
    EXPECT_EQ(b.Contains({4, 0, 0}), 0);
    EXPECT_EQ(b.Tolerance(), 1e-6);  // the larger tolerance of the merged box

    znBox s = znBox::FromPoints({0, 0, 0}, {1, 1, 0}, znBox::kSpaceSurface);
    s.Add({2, 2, 9});
    ExpectCorners(s, {0, 0, 0}, {2, 2, 0}, "surface Add");
}

TEST_F(znBoxTest, AddAndMerge) {
    znBox b = UnitBox();
    b.Add({-1, 0.5, 3});
    ExpectCorners(b, {-1, 0, 0}, {1, 1, 3});
    const znBox wide = znBox::FromPoints({0, -2, 0}, {0, 0, 0}, 0, 0.1);
    b.Merge(wide);
    ExpectCorners(b, {-1, -2, 0}, {1, 1, 3});
    EXPECT_EQ(b.Tolerance(), 0.1);
    b.Merge(UnitBox());
    EXPECT_EQ(b.Tolerance(), 0.1);  // a smaller tolerance does not replace a larger one

    // A NaN coordinate is not dropped silently: it spoils the minimum for all to see.
    b.Add({std::numeric_limits<double>::quiet_NaN(), 0, 0});
    EXPECT_TRUE(std::isnan(b.Min()[0]));
}

TEST_F(znBoxTest, ExpandNeverPassesTheCentre) {
    const struct {
        double d;
        znVector lo, hi;
    } cases[] = {
        {0.5, {-0.5, -0.5, -0.5}, {1.5, 1.5, 1.5}},
        {-0.25, {0.25, 0.25, 0.25}, {0.75, 0.75, 0.75}},
        {-1, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}},
    };
    for (const auto& c : cases) {
        znBox b = UnitBox();
        b.Expand(c.d);
        ExpectCorners(b, c.lo, c.hi);
    }
    const znVector centre = UnitBox().Center();
    EXPECT_EQ(centre.IsEqual({0.5, 0.5, 0.5}, 0.0), 1);
}

TEST_F(znBoxTest, ContainsWithinTheTolerance) {
    const znBox b = UnitBox();
    const struct {
        znVector p;
        int inside;
    } cases[] = {
        {{0.5, 0.5, 0.5}, 1},      {{1 + 5e-7, 0.5, 0.5}, 1}, {{0.5, -5e-7, 0.5}, 1},
        {{1 + 2e-6, 0.5, 0.5}, 0}, {{0.5, 0.5, -2e-6}, 0},    {{1, 1, 1}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.Contains(c.p), c.inside) << c.p[0] << " " << c.p[2];
}

TEST_F(znBoxTest, IntersectsSegment) {
    const znBox b = UnitBox();
    const struct {
        znVector p, q;
        int segment, line;
        const char* why;
    } cases[] = {
        {{2, 0.5, 0.5}, {3, 0.5, 0.5}, 0, 1, "beyond the same face; the line meets the box"},
        {{0.5, 0.5, 3}, {0.5, 0.5, 2}, 0, 1, "beyond the top face"},
        {{-1, 0.5, 0.5}, {2, 0.5, 0.5}, 1, 1, "through the box"},
        {{0.5, 0.5, 0.5}, {5, 5, 5}, 1, 1, "one end inside"},
        {{-1, -1, -1}, {2, 2, 2}, 1, 1, "along the diagonal"},
        {{1.5, -1, 0.5}, {3, 0.5, 0.5}, 0, 0, "line passes beside a corner"},
        {{-0.5, 0.8, 0.5}, {0.2, 1.5, 0.5}, 0, 0, "ends straddle the slabs but miss"},
        {{-0.5, 0.2, 0.5}, {0.5, 1.5, 0.5}, 1, 1, "crosses an edge region"},
        {{-1, 2, 0.5}, {2, 2, 0.5}, 0, 0, "parallel to x above the box"},
        {{0.5, 2, -1}, {0.5, 2, 2}, 0, 0, "parallel to z beside the box"},
        {{2, -1, 0.5}, {2, 2, 0.5}, 0, 0, "parallel to y beside the box"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b.IntersectsSegment(c.p, c.q, 1), c.segment) << c.why;
        EXPECT_EQ(b.IntersectsSegment(c.p, c.q, 0), c.line) << c.why;
    }
}

TEST_F(znBoxTest, IntersectsPlane) {
    const znBox b = UnitBox();
    const struct {
        znVector o, n;
        int meets;
        const char* why;
    } cases[] = {
        {{0, 0, 0.5}, {0, 0, 1}, 1, "through the middle"},
        {{0, 0, 2}, {0, 0, 1}, 0, "above"},
        {{0, 0, -2}, {0, 0, -1}, 0, "below, normal reversed"},
        {{0, 0, 1 + 5e-7}, {0, 0, 1}, 1, "within the tolerance of the top"},
        {{-1e-6, -1e-6, -1e-6}, {1, 1, 1}, 1, "through the first enlarged corner"},
        {{1, 1, 1}, {1, 1, 1}, 1, "through the far corner"},
        {{2, 2, 2}, {1, 1, 1}, 0, "beyond the far corner"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.IntersectsPlane(c.o, c.n), c.meets) << c.why;
}

}  // namespace
