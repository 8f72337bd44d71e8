// Boundaries: entries of boundary and partner curves with their corner data, insertion,
// reversal, area normal, centroid and side parameters.
#include "znBound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GeomTestWorld.h"
#include "znCvLine.h"
#include "znError.h"

namespace {

using BoundTest = GeomTest;

znCurve Line(const znVector& a, const znVector& b) {
    return znCurve(new znCvLine(a, b), 0.0);
}

znVector StartOf(const znCurve& c) {
    znVector p(-99, -99, -99);
    c.StartPoint(&p);
    return p;
}
znVector EndOf(const znCurve& c) {
    znVector p(-99, -99, -99);
    c.EndPoint(&p);
    return p;
}

// A closed polygon of line sides through the corners.
znBound Polygon(const std::vector<znVector>& corners, int withVectors = 0) {
    znBound b;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        b.Insert(Line(corners[i], corners[(i + 1) % corners.size()]), -1);
    }
    if (withVectors != 0) b.Resize(b.Count(0), 1);
    return b;
}

TEST_F(BoundTest, ConstructionCountAndResize) {
    const znBound withVectors(3, 1);
    EXPECT_EQ(withVectors.Count(0), 3);
    EXPECT_EQ(withVectors.Count(1), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(withVectors.Curve(i)->Data(), nullptr);
        EXPECT_EQ(withVectors.PartnerCurve(i)->Data(), nullptr);
        EXPECT_TRUE(SameBits(*withVectors.Point(i), znVector()));
    }
    const znBound plain(3, 0);
    EXPECT_EQ(plain.Count(0), 3);
    EXPECT_EQ(plain.Count(1), 0);
    EXPECT_EQ(znBound(0, 1).Count(0), 0);
    EXPECT_EQ(znBound(-2, 1).Count(1), 0);

    // Copies share the arrays.
    znBound copy = withVectors;
    EXPECT_EQ(copy.Curves().Data(), withVectors.Curves().Data());
    EXPECT_EQ(copy.Vectors().Data(), withVectors.Vectors().Data());
    const znBound& same = copy;
    copy = same;
    EXPECT_EQ(copy.Count(1), 3);

    EXPECT_EQ(copy.Resize(5, 0), 3);
    EXPECT_EQ(copy.Count(0), 5);
    EXPECT_EQ(copy.Count(1), 0);
    EXPECT_EQ(copy.Curve(4)->Data(), nullptr);
    EXPECT_EQ(copy.Resize(2, 1), 5);
    EXPECT_EQ(copy.Count(1), 2);
    copy.Clear();
    EXPECT_EQ(copy.Count(0), 0);
    EXPECT_EQ(copy.Count(1), 0);
}

struct InsertCase {
    std::string name;
    std::int32_t at;
    int position;  // of the new entry among the three
    int withVectors;
};

class InsertPairTest : public GeomTestP<InsertCase> {};

TEST_P(InsertPairTest, PlacesTheEntryAndItsVectors) {
    const InsertCase& c = GetParam();
    znBound b;
    b.InsertPair(Line(znVector(0, 0, 0), znVector(1, 0, 0)),
                 Line(znVector(0, 0, 1), znVector(1, 0, 1)), 0);
    b.Insert(Line(znVector(1, 0, 0), znVector(0, 0, 0)), -1);
    if (c.withVectors != 0) {
        b.Resize(2, 1);
        for (int i = 0; i < 2; ++i) {
            b.Vectors()[2 * i] = znVector(i, 1, 0);
            b.Vectors()[2 * i + 1] = znVector(i, 2, 0);
        }
    }
    const znVector newStart(7, 7, 7);
    const znVector partnerStart(8, 8, 8);
    b.InsertPair(Line(newStart, znVector()), Line(partnerStart, znVector()), c.at);

    ASSERT_EQ(b.Count(0), 3);
    EXPECT_EQ(b.Count(1), c.withVectors != 0 ? 3 : 0);
    std::vector<int> old = {0, 1};
    old.insert(old.begin() + c.position, -1);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        if (old[k] < 0) {
            EXPECT_TRUE(SameBits(StartOf(*b.Curve(k)), newStart));
            EXPECT_TRUE(SameBits(StartOf(*b.PartnerCurve(k)), partnerStart));
            if (c.withVectors != 0) {
                EXPECT_TRUE(SameBits(b.Vectors()[2 * k], znVector()));
                EXPECT_TRUE(SameBits(*b.Point(k), znVector()));
            }
            continue;
        }
        EXPECT_TRUE(SameBits(StartOf(*b.Curve(k)), znVector(old[k], 0, 0)));
        // The appended second entry has an empty partner.
        EXPECT_EQ(b.PartnerCurve(k)->Data() == nullptr, old[k] == 1);
        if (c.withVectors != 0) {
            EXPECT_TRUE(SameBits(b.Vectors()[2 * k], znVector(old[k], 1, 0)));
            EXPECT_TRUE(SameBits(*b.Point(k), znVector(old[k], 2, 0)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertPairTest,
    ::testing::Values(InsertCase{"AppendWithVectors", -1, 2, 1},
                      InsertCase{"BeforeLastWithVectors", -2, 1, 1},
                      InsertCase{"FirstWithVectors", 0, 0, 1}, InsertCase{"Append", -1, 2, 0},
                      InsertCase{"BeforeLast", -2, 1, 0}, InsertCase{"First", 0, 0, 0}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return info.param.name; });

TEST_F(BoundTest, InsertingItsOwnCurvesSurvivesGrowth) {
    // Two entries fill the first block; the third moves the curves to a larger one while
    // the sources are still those of the old block.
    for (std::int32_t at : {-1, 0, 1}) {
        SCOPED_TRACE(at);
        znBound b = Polygon({znVector(0, 0, 0), znVector(4, 0, 0)});
        ASSERT_EQ(b.Count(0), 2);
        b.InsertPair(*b.Curve(1), *b.Curve(0), at);
        ASSERT_EQ(b.Count(0), 3);
        const std::int32_t k = at < 0 ? 2 : at;
        EXPECT_TRUE(SameBits(StartOf(*b.Curve(k)), znVector(4, 0, 0)));
        EXPECT_TRUE(SameBits(StartOf(*b.PartnerCurve(k)), znVector(0, 0, 0)));
        EXPECT_TRUE(SameBits(EndOf(*b.PartnerCurve(k)), znVector(4, 0, 0)));
    }
}

TEST_F(BoundTest, ReverseKeepsCornerDataAtItsCorner) {
    const std::vector<znVector> v = {znVector(0, 0, 0), znVector(1, 0, 0), znVector(0, 1, 0)};
    znBound b;
    for (int i = 0; i < 3; ++i) {
        // Partners marked by a lifted copy of their side.
        const znVector up(0, 0, 1 + i);
        b.InsertPair(Line(v[i], v[(i + 1) % 3]), Line(v[i] + up, v[(i + 1) % 3] + up), -1);
    }
    b.Resize(3, 1);
    for (int i = 0; i < 3; ++i) {
        b.Vectors()[2 * i] = znVector(i, 10, 0);
        b.Vectors()[2 * i + 1] = v[i];  // the corner where side i starts
    }

    b.Reverse();
    ASSERT_EQ(b.Count(0), 3);
    ASSERT_EQ(b.Count(1), 3);
    const int from[3] = {2, 1, 0};  // old side of each new entry
    const int pair[3] = {0, 2, 1};  // old vector pair of each new entry
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int o = from[k];
        const znVector up(0, 0, 1 + o);
        EXPECT_TRUE(SameBits(StartOf(*b.Curve(k)), v[(o + 1) % 3]));
        EXPECT_TRUE(SameBits(EndOf(*b.Curve(k)), v[o]));
        EXPECT_TRUE(SameBits(StartOf(*b.PartnerCurve(k)), v[(o + 1) % 3] + up));
        EXPECT_TRUE(SameBits(EndOf(*b.PartnerCurve(k)), v[o] + up));
        EXPECT_TRUE(SameBits(b.Vectors()[2 * k], znVector(pair[k], 10, 0)));
        EXPECT_TRUE(SameBits(*b.Point(k), v[pair[k]]));
        EXPECT_TRUE(SameBits(*b.Point(k), StartOf(*b.Curve(k))));
    }

    // Missing partners stay missing.
    znBound plain = Polygon(v);
    plain.Reverse();
    EXPECT_EQ(plain.PartnerCurve(0)->Data(), nullptr);
    EXPECT_EQ(plain.Count(1), 0);
    EXPECT_TRUE(SameBits(EndOf(*plain.Curve(0)), v[2]));
}

struct AreaCase {
    std::string name;
    std::vector<znVector> corners;
    znVector normal;
    double area;
};

class AreaNormalTest : public GeomTestP<AreaCase> {};

TEST_P(AreaNormalTest, NormalAndArea) {
    const AreaCase& c = GetParam();
    const znBound b = Polygon(c.corners);
    znVector normal(5, 5, 5);
    double area = -1.0;
    EXPECT_EQ(&b.AreaNormal(normal, &area), &normal);
    EXPECT_TRUE(Near(normal, c.normal));
    EXPECT_NEAR(area, c.area, 1e-12);
    znVector again;
    EXPECT_TRUE(SameBits(b.AreaNormal(again), normal));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AreaNormalTest,
    ::testing::Values(
        AreaCase{"SquareCounterClockwise",
                 {znVector(0, 0, 0), znVector(1, 0, 0), znVector(1, 1, 0), znVector(0, 1, 0)},
                 znVector(0, 0, 1),
                 1.0},
        AreaCase{"SquareClockwise",
                 {znVector(0, 0, 0), znVector(0, 1, 0), znVector(1, 1, 0), znVector(1, 0, 0)},
                 znVector(0, 0, -1),
                 1.0},
        AreaCase{"Collinear",
                 {znVector(0, 0, 0), znVector(1, 0, 0), znVector(2, 0, 0)},
                 znVector(),
                 0.0},
        AreaCase{"Empty", {}, znVector(), 0.0}),
    [](const ::testing::TestParamInfo<AreaCase>& info) { return info.param.name; });

TEST_F(BoundTest, VertexCentroid) {
    const znBound square =
        Polygon({znVector(0, 0, 0), znVector(2, 0, 0), znVector(2, 2, 0), znVector(0, 2, 0)});
    znVector c;
    EXPECT_EQ(&square.VertexCentroid(c), &c);
    EXPECT_TRUE(SameBits(c, znVector(1, 1, 0)));
    // Without entries there is nothing to divide by: the origin, not a NaN.
    c = znVector(5, 5, 5);
    znBound().VertexCentroid(c);
    EXPECT_TRUE(SameBits(c, znVector()));
}

TEST_F(BoundTest, SideParametersMatchTheSpeedsAtTheJoints) {
    // Sides of lengths 1, 2, 1, 2: the last is the reference.
    const znBound rect =
        Polygon({znVector(0, 0, 0), znVector(1, 0, 0), znVector(1, 2, 0), znVector(0, 2, 0)});
    znArray<double> t;
    rect.SideParameters(t);
    ASSERT_EQ(t.Size(), 5);
    const double expected[5] = {0.0, 1.0 / 6, 0.5, 2.0 / 3, 1.0};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(t[k], expected[k], 1e-15) << k;
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[4], 1.0);

    znBound one;
    one.Insert(Line(znVector(0, 0, 0), znVector(3, 0, 0)), 0);
    one.SideParameters(t);
    ASSERT_EQ(t.Size(), 2);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[1], 1.0);
    znBound().SideParameters(t);
    EXPECT_EQ(t.Size(), 0);
}

struct SideErrorCase {
    std::string name;
    std::vector<double> lengths;  // of consecutive line sides; 0 for a degenerate one
    int line;
};

class SideParametersErrorTest : public GeomTestP<SideErrorCase> {};

TEST_P(SideParametersErrorTest, RefusesAndLeavesTheOutputAlone) {
    const SideErrorCase& c = GetParam();
    znBound b;
    double x = 0.0;
    for (double len : c.lengths) {
        b.Insert(Line(znVector(x, 0, 0), znVector(x + len, 0, 0)), -1);
        x += len;
    }
    const double before[2] = {0.25, 0.5};
    znArray<double> t(before, 2);
    EXPECT_TRUE(ThrowsAt<znErrInvBound>([&] { b.SideParameters(t); }, "znBound", c.line));
    ASSERT_EQ(t.Size(), 2);
    EXPECT_EQ(t[0], 0.25);
    EXPECT_EQ(t[1], 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SideParametersErrorTest,
    ::testing::Values(SideErrorCase{"DegenerateSide", {1, 0, 1}, 472},
                      SideErrorCase{"RatioBeforeTheReferenceTooSmall", {1, 1000}, 492},
                      SideErrorCase{"RatioBeforeTheReferenceTooLarge", {1000, 1, 2, 1500}, 492},
                      SideErrorCase{"RatioAfterTheReferenceTooSmall", {1000, 1}, 499},
                      SideErrorCase{"RatioAfterTheReferenceTooLarge", {1500, 2, 1, 1000}, 499}),
    [](const ::testing::TestParamInfo<SideErrorCase>& info) { return info.param.name; });

TEST_F(BoundTest, SideParametersOfASideWithoutCurve) {
    znBound b(2, 0);
    *b.Curve(0) = Line(znVector(0, 0, 0), znVector(1, 0, 0));
    znArray<double> t;
    EXPECT_TRUE(ThrowsAt<znErrInvBound>([&] { b.SideParameters(t); }, "znBound", 472));
}

}  // namespace
