// Filling loops of boundary curves with Gregory patches: the four-sided patch, the
// n-sided fill, the cut at reflex corners before it, and the one-loop wrapper.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "Greg3Kit.h"
#include "LoopKit.h"
#include "znBound.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znEps.h"
#include "znError.h"
#include "znSfGreg3.h"
#include "znSfLib0.h"

namespace {

using loopkit::Bezier;
using loopkit::CurvedQuad;
using loopkit::Line;
using loopkit::Polygon;

class FillTest : public geomtest::LibWorld {};

const std::vector<znVector> kL = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};

znVector At(const znCurve& c, double t) {
    znVector p;
    c.Evaluate(t, &p, nullptr, nullptr);
    return p;
}

const znSfGreg3& Greg(const znSurface& s) {
    return *static_cast<const znSfGreg3*>(s.Data());
}

int AttrCount(const znCurve& c) {
    int n = 0;
    for (const char* name : {znSfLib0::kAttrNormal, znSfLib0::kAttrIntNrm, znSfLib0::kAttrSgSNum,
                             znSfLib0::kAttrVuRNum, znSfLib0::kAttrSgSPrm, znSfLib0::kAttrVuRPrm})
        n += c.GetAttr(name).Get() != nullptr ? 1 : 0;
    return n;
}

// Inside the polygon of corners in the z = 0 plane (boundary included).
bool InsideOrOn(const std::vector<znVector>& poly, const znVector& p) {
    bool in = false;
    const std::size_t n = poly.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const znVector& a = poly[i];
        const znVector& b = poly[j];
        const znVector ab = b - a;
        const znVector ap = p - a;
        const double cross = ab[0] * ap[1] - ab[1] * ap[0];
        const double along = ab * ap;
        if (std::fabs(cross) < 1e-7 && along >= -1e-9 && along <= ab * ab + 1e-9) return true;
        if ((a[1] > p[1]) != (b[1] > p[1]) &&
            p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0])
            in = !in;
    }
    return in;
}

TEST_F(FillTest, FourSharpCurvesGiveOnePatchBoundedByThem) {
    const znSfLib0 lib;
    const znBound loop = CurvedQuad();
    const znArray<znSurface> patches = lib.FillLoop(loop, 4);
    ASSERT_EQ(patches.Size(), 1);
    ASSERT_EQ(patches[0].DataClass(), 2);
    const znSfGreg3& g = Greg(patches[0]);
    // Curve 0 runs along v = 0, curve 1 along u = 1, curve 2 back along v = 1 and curve 3
    // back along u = 0.
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        EXPECT_LT((greg3test::PointAt(g, t, 0) - At(*loop.Curve(0), t)).Length(), 1e-9) << t;
        EXPECT_LT((greg3test::PointAt(g, 1, t) - At(*loop.Curve(1), t)).Length(), 1e-9) << t;
        EXPECT_LT((greg3test::PointAt(g, 1 - t, 1) - At(*loop.Curve(2), t)).Length(), 1e-9) << t;
        EXPECT_LT((greg3test::PointAt(g, 0, 1 - t) - At(*loop.Curve(3), t)).Length(), 1e-9) << t;
    }
    // Every curve carries its corner normal and nothing else, and no visited mark is left.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(AttrCount(*loop.Curve(i)), 1) << i;
        EXPECT_NE(loop.Curve(i)->GetAttr(znSfLib0::kAttrNormal).Get(), nullptr) << i;
        EXPECT_EQ(loop.Curve(i)->Flags() & 0x10000u, 0u) << i;
    }
}

// Type 4 needs four single-curve sides; the attributes are set before the refusal, and a
// loop with its own tolerance leaves the tolerance stack as it was.
TEST_F(FillTest, FillTypeFourRefusesOtherLoops) {
    const znSfLib0 lib;
    // Curves 0 and 1 join smoothly: three corners, a side of two curves.
    znBound smooth;
    smooth.Insert(Line({0, 0, 0}, {1, 0, 0}, 4e-4), -1);
    smooth.Insert(Line({1, 0, 0}, {2, 0, 0}, 4e-4), -1);
    smooth.Insert(Line({2, 0, 0}, {1, 2, 0}, 4e-4), -1);
    smooth.Insert(Line({1, 2, 0}, {0, 0, 0}, 4e-4), -1);
    const znBound pentagon = Polygon({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}});
    const double tol = zn_Eps->ElemTol();
    const int depth = zn_Eps->ElemStackSize();
    for (const znBound* loop : std::vector<const znBound*>{&smooth, &pentagon}) {
        EXPECT_TRUE(ThrowsAt<znErrNoIntpl>([&] { lib.FillLoop(*loop, 4); }, "znSfLib0Poly", 2481));
        EXPECT_EQ(zn_Eps->ElemTol(), tol);
        EXPECT_EQ(zn_Eps->ElemStackSize(), depth);
    }
    EXPECT_EQ(znSfLib0::HasJunctionVectors(smooth), 1);
    EXPECT_NE(smooth.Curve(1)->GetAttr(znSfLib0::kAttrIntNrm).Get(), nullptr);
    EXPECT_EQ(AttrCount(*pentagon.Curve(4)), 1);
}

// A non-convex loop is cut at its reflex corner before the n-sided fill: the patches stay
// inside the L and, flat as they are, cover its area exactly once.
TEST_F(FillTest, ANonConvexLoopIsCutBeforeItIsFilled) {
    const znSfLib0 lib;
    for (int fillType : {6, 8}) {
        const znBound loop = Polygon(kL);
        const znArray<znSurface> patches = lib.FillLoop(loop, fillType);
        ASSERT_GT(patches.Size(), 0) << fillType;
        double area = 0;
        for (std::int32_t i = 0; i < patches.Size(); ++i) {
            const znSfGreg3& g = Greg(patches[i]);
            area += g.Area(0, 0, 1, 1);
            for (double u : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                for (double v : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                    const znVector p = greg3test::PointAt(g, u, v);
                    EXPECT_NEAR(p[2], 0.0, 1e-9);
                    EXPECT_TRUE(InsideOrOn(kL, p))
                        << fillType << " patch " << i << " at " << u << ", " << v;
                }
            }
        }
        // The patches meet along curved spokes and cuts, so they cover the L up to small
        // overlaps where a spoke bends across its neighbour.
        EXPECT_NEAR(area, 5.0, 0.02 * 5.0) << fillType;
        for (int i = 0; i < loop.Count(0); ++i)
            EXPECT_EQ(loop.Curve(i)->Flags() & 0x10000u, 0u);
    }
}

TEST_F(FillTest, FillTypeFiveFillsAroundACentre) {
    const znSfLib0 lib;
    const std::vector<znVector> pentagon = {
        {0, 0, 0}, {2, 0, 0}, {3, 1.5, 0}, {1, 3, 0}, {-1, 1.5, 0}};
    const znArray<znSurface> patches = lib.FillLoop(Polygon(pentagon), 5);
    EXPECT_EQ(patches.Size(), 5);
    double area = 0;
    for (std::int32_t i = 0; i < patches.Size(); ++i)
        area += Greg(patches[i]).Area(0, 0, 1, 1);
    EXPECT_NEAR(area, 7.5, 1e-6);  // the shoelace area of the pentagon
}

TEST_F(FillTest, FillSingleLoopTakesExactlyOneLoop) {
    const znSfLib0 lib;
    znArray<znBound> none;
    znArray<znBound> two;
    two.Append(CurvedQuad());
    two.Append(CurvedQuad());
    for (const znArray<znBound>* list : {&none, &two}) {
        EXPECT_TRUE(
            ThrowsAt<znErrNoIntpl>([&] { lib.FillSingleLoop(*list, 4); }, "znSfLib0Poly", 2510));
    }
    znArray<znBound> one;
    one.Append(CurvedQuad());
    EXPECT_EQ(lib.FillSingleLoop(one, 4).Size(), 1);
    // The loop check is the filling's own, also through the wrapper.
    znArray<znBound> empty;
    empty.Append(znBound());
    for (int fillType : {4, 5, 8}) {
        EXPECT_TRUE(ThrowsAt<znErrInvSurface>([&] { lib.FillSingleLoop(empty, fillType); },
                                              "znSfLib0", 713));
        EXPECT_TRUE(
            ThrowsAt<znErrInvSurface>([&] { lib.FillLoop(znBound(), fillType); }, "znSfLib0", 713));
    }
}

}  // namespace
