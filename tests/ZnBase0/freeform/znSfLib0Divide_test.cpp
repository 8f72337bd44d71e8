// Dividing boundary loops by fill type: the entry every loop operation shares (loop check
// and tolerance guard), the planarity test, the division itself and the one-loop wrapper,
// and the corner and side attributes that the filling fill types leave on the curves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "LoopKit.h"
#include "znAtData.h"
#include "znBound.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znEps.h"
#include "znError.h"
#include "znSfLib0.h"

namespace {

using loopkit::Bezier;
using loopkit::Line;
using loopkit::Polygon;

class DivideTest : public geomtest::LibWorld {};

const std::vector<znVector> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
// An L whose reflex corner is lifted out of the plane, so that a cut along the tangent
// planes cannot run straight.
const std::vector<znVector> kBentL = {{0, 0, 0},   {3, 0, 0}, {3, 2, 0},
                                      {1, 2, 0.6}, {1, 3, 0}, {0, 3, 0}};
// A quadrilateral with one corner raised: not planar.
const std::vector<znVector> kWarped = {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}};

std::vector<std::string> AttrsOf(const znCurve& c) {
    std::vector<std::string> out;
    for (const char* name : {znSfLib0::kAttrNormal, znSfLib0::kAttrIntNrm, znSfLib0::kAttrSgSNum,
                             znSfLib0::kAttrVuRNum, znSfLib0::kAttrSgSPrm, znSfLib0::kAttrVuRPrm}) {
        if (c.GetAttr(name).Get() != nullptr) out.push_back(name);
    }
    return out;
}

double RealOf(const znCurve& c, const char* name) {
    const znAtDataPtr v = c.GetAttr(name);
    if (v.Get() == nullptr || v->Count() < 1) return -1.0;
    return *static_cast<const double*>(v->Data());
}

int AttrCount(const znBound& b) {
    int n = 0;
    for (int i = 0; i < b.Count(0); ++i)
        n += static_cast<int>(AttrsOf(*b.Curve(i)).size());
    return n;
}

// The tolerance state a loop operation must leave as it found it.
struct TolState {
    double value;
    int depth;
    bool operator==(const TolState&) const = default;
};
TolState Tol() {
    return {zn_Eps->ElemTol(), zn_Eps->ElemStackSize()};
}

// Every loop operation of the division refuses a loop without curves before anything
// else, whatever the fill type, and leaves the tolerance alone.
TEST_F(DivideTest, ALoopWithoutCurvesIsRefused) {
    const znSfLib0 lib;
    const znBound empty{};
    const TolState before = Tol();
    for (int fillType : {-1, 0, 1, 2, 3, 4, 5, 6, 7}) {
        EXPECT_TRUE(
            ThrowsAt<znErrInvSurface>([&] { lib.DivideLoop(empty, fillType); }, "znSfLib0", 713))
            << fillType;
        EXPECT_TRUE(Tol() == before);
    }
    EXPECT_THROW(znSfLoopEntry{empty}, znErrInvSurface);
}

// The guard makes the first curve's tolerance the second distance tolerance only when it
// differs, and restores it once, on whichever way the scope is left.
TEST_F(DivideTest, TheEntryGuardPushesOnlyADifferentTolerance) {
    const double current = zn_Eps->ElemTol();
    const TolState before = Tol();
    {
        const znSfLoopEntry same(Polygon(kSquare, current));
        EXPECT_EQ(same.Pushed(), 0);
        EXPECT_TRUE(Tol() == before);
    }
    {
        znSfLoopEntry other(Polygon(kSquare, 4e-4));
        EXPECT_EQ(other.Pushed(), 1);
        EXPECT_EQ(zn_Eps->ElemTol(), 4e-4);
        EXPECT_EQ(zn_Eps->ElemStackSize(), before.depth + 1);
        other.Restore();
        EXPECT_TRUE(Tol() == before);
        other.Restore();  // a second restore pops nothing more
        EXPECT_TRUE(Tol() == before);
    }
    EXPECT_TRUE(Tol() == before);
    try {
        const znSfLoopEntry thrown(Polygon(kSquare, 4e-4));
        throw znErrNoIntpl("test", 1);
    } catch (const znErrNoIntpl&) {
    }
    EXPECT_TRUE(Tol() == before);
}

// Every way out of the division, answers and refusals alike, leaves the second distance
// tolerance and its stack as they were, for a loop whose tolerance differs from it.
TEST_F(DivideTest, EveryWayOutRestoresTheTolerance) {
    const znSfLib0 lib;
    const double tol = 4e-4;
    const struct Case {
        const char* what;
        znBound loop;
        int fillType;
        int throws;
    } cases[] = {
        {"whole", Polygon(kSquare, tol), 1, 0},
        {"straight cuts", Polygon(kBentL, tol), 2, 0},
        {"curved cuts", Polygon(kBentL, tol), 6, 0},
        {"not planar", Polygon(kWarped, tol), 0, 1},
        {"not four sides", Polygon(kBentL, tol), 4, 1},
        {"n-sided division", Polygon(kSquare, tol), 5, 0},
    };
    const TolState before = Tol();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool threw = false;
        try {
            lib.DivideLoop(c.loop, c.fillType);
        } catch (const znError&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws != 0);
        EXPECT_TRUE(Tol() == before);
    }
}

// Fill type 0 wants a flat loop within the curves' own tolerance; a loop without area has
// no plane to leave.
TEST_F(DivideTest, PlanarityOfFillTypeZero) {
    const znSfLib0 lib;
    znBound backAndForth;
    backAndForth.Insert(Line({0, 0, 0}, {1, 1, 1}), -1);
    backAndForth.Insert(Line({1, 1, 1}, {0, 0, 0}), -1);
    znBound arched;
    arched.Insert(Line({0, 0, 0}, {2, 0, 0}), -1);
    arched.Insert(Bezier({2, 0, 0}, {2, 0.5, 0.5}, {2, 1.5, 0.5}, {2, 2, 0}), -1);
    arched.Insert(Line({2, 2, 0}, {0, 0, 0}), -1);
    const struct Case {
        const char* what;
        znBound loop;
        int planar;
    } cases[] = {
        {"square", Polygon(kSquare), 1},
        {"tilted square", Polygon({{0, 0, 0}, {2, 0, 1}, {2, 2, 1}, {0, 2, 0}}), 1},
        {"raised corner", Polygon(kWarped), 0},
        {"raised within the curves' tolerance",
         Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 1e-4}, {0, 2, 0}}, 1e-3), 1},
        {"side bulging out of the plane", arched, 0},
        {"no area", backAndForth, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(znSfLib0::IsPlanarLoop(c.loop), c.planar);
        if (c.planar) {
            const znArray<znBound> out = lib.DivideLoop(c.loop, 0);
            ASSERT_EQ(out.Size(), 1);
            EXPECT_EQ(out[0].Curve(0), c.loop.Curve(0));  // the loop itself
        } else {
            EXPECT_TRUE(
                ThrowsAt<znErrNoIntpl>([&] { lib.DivideLoop(c.loop, 0); }, "znSfLib0Poly", 2421));
        }
    }
}

// What each fill type makes of a convex square and of an L with a reflex corner.
TEST_F(DivideTest, DivisionByFillType) {
    const znSfLib0 lib;
    for (int fillType : {0, 1, 2, 3, 4, 6, 7, -1, 8}) {
        SCOPED_TRACE(fillType);
        const znBound square = Polygon(kSquare);
        const znArray<znBound> out = lib.DivideLoop(square, fillType);
        const bool none = fillType == 3 || fillType == 7 || fillType == -1 || fillType == 8;
        ASSERT_EQ(out.Size(), none ? 0 : 1);
        if (!none) {
            ASSERT_EQ(out[0].Count(0), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(out[0].Curve(i)->Data(), square.Curve(i)->Data());
        }
        // Only the filling types describe the corners: four corners, nothing else.
        const bool described = fillType == 4 || fillType == 6;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(AttrsOf(*square.Curve(i)),
                      described ? std::vector<std::string>{znSfLib0::kAttrNormal}
                                : std::vector<std::string>{})
                << i;
        }
    }

    const znBound l = Polygon(kBentL);
    for (int fillType : {2, 6}) {
        SCOPED_TRACE(fillType);
        const znArray<znBound> out = lib.DivideLoop(l, fillType);
        ASSERT_EQ(out.Size(), 2);
        EXPECT_EQ(out[0].Count(0) + out[1].Count(0), l.Count(0) + 2);
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(znSfLib0::FindReflexCorner(out[p], 0, nullptr, nullptr), 0) << p;
        }
        const znCurve& cut = *out[1].Curve(out[1].Count(0) - 1);
        EXPECT_EQ(cut.Id(), 0);
        EXPECT_EQ(cut.DataClass(), fillType == 2 ? znCvLine::kClassCode : znCvBez3::kClassCode);
        EXPECT_EQ(AttrCount(l), fillType == 2 ? 0 : 6);
    }
    EXPECT_TRUE(ThrowsAt<znErrNoIntpl>([&] { lib.DivideLoop(l, 4); }, "znSfLib0Poly", 2432));
    // The n-sided division describes the loop first, then gives one corner region per
    // corner of the six.
    const znBound fresh = Polygon(kBentL);
    const znArray<znBound> regions = lib.DivideLoop(fresh, 5);
    EXPECT_EQ(AttrCount(fresh), 6);
    ASSERT_EQ(regions.Size(), 6);
    for (int k = 0; k < regions.Size(); ++k)
        EXPECT_EQ(regions[k].Count(0), 4) << k;
}

// Fill type 4 wants four sides of one curve each: four curves are not enough when two of
// them continue each other into one side.
TEST_F(DivideTest, FillTypeFourWantsFourSingleCurveSides) {
    const znSfLib0 lib;
    const znBound sideOfTwo = Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 2, 0}});
    EXPECT_TRUE(
        ThrowsAt<znErrNoIntpl>([&] { lib.DivideLoop(sideOfTwo, 4); }, "znSfLib0Poly", 2432));
    // The description is made before the refusal: the second half of the long side is no
    // side of its own.
    EXPECT_EQ(AttrsOf(*sideOfTwo.Curve(1)),
              (std::vector<std::string>{znSfLib0::kAttrIntNrm, znSfLib0::kAttrSgSNum,
                                        znSfLib0::kAttrSgSPrm}));
    EXPECT_EQ(AttrsOf(*sideOfTwo.Curve(0)),
              (std::vector<std::string>{znSfLib0::kAttrNormal, znSfLib0::kAttrVuRNum,
                                        znSfLib0::kAttrVuRPrm}));
    const znBound triangle = Polygon({{0, 0, 0}, {2, 0, 0}, {1, 2, 0}});
    EXPECT_TRUE(ThrowsAt<znErrNoIntpl>([&] { lib.DivideLoop(triangle, 4); }, "znSfLib0Poly", 2432));
}

// The side description: parameters follow the tangent lengths at junctions, and a loop
// without two corners gets only cross vectors towards its centroid.
TEST_F(DivideTest, SidesAndLoopsWithoutCorners) {
    // One side of two cubics: the first ends with a tangent of length 1 (3 x 1/3), the
    // second starts with one of length 3.
    znBound b;
    b.Insert(Bezier({0, 0, 0}, {1.0 / 3, 0, 0}, {2.0 / 3, 0, 0}, {1, 0, 0}), -1);
    b.Insert(Bezier({1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}), -1);
    b.Insert(Line({4, 0, 0}, {2, 3, 0}), -1);
    b.Insert(Line({2, 3, 0}, {0, 0, 0}), -1);
    const znArray<double> p = znSfLib0::SideParameters(b, 0, 2);
    ASSERT_EQ(p.Size(), 2);
    EXPECT_DOUBLE_EQ(p[0], 0.25);
    EXPECT_EQ(p[1], 1.0);
    znSfLib0::SetCurveAttributes(b);
    EXPECT_EQ(znSfLib0::HasJunctionVectors(b), 1);
    EXPECT_DOUBLE_EQ(RealOf(*b.Curve(1), znSfLib0::kAttrSgSPrm), 0.25);
    EXPECT_DOUBLE_EQ(RealOf(*b.Curve(0), znSfLib0::kAttrVuRPrm), 0.25);
    // A circle-like loop of four smooth cubics: no corner at all.
    const double k = 0.5523;
    znBound round;
    round.Insert(Bezier({1, 0, 0}, {1, k, 0}, {k, 1, 0}, {0, 1, 0}), -1);
    round.Insert(Bezier({0, 1, 0}, {-k, 1, 0}, {-1, k, 0}, {-1, 0, 0}), -1);
    round.Insert(Bezier({-1, 0, 0}, {-1, -k, 0}, {-k, -1, 0}, {0, -1, 0}), -1);
    round.Insert(Bezier({0, -1, 0}, {k, -1, 0}, {1, -k, 0}, {1, 0, 0}), -1);
    znSfLib0::SetCurveAttributes(round);
    const znVector starts[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(AttrsOf(*round.Curve(i)), std::vector<std::string>{znSfLib0::kAttrIntNrm});
        EXPECT_TRUE(Near(znSfLib0::JunctionVector(round, i), -starts[i] / 3.0, 1e-12)) << i;
    }
    // A second set-up first removes what the first one left.
    // Corners at the other three vertices; the two cubics share one side.
    znSfLib0::SetCurveAttributes(b);
    EXPECT_EQ(AttrCount(b), 8);
}

// The one-loop wrapper divides the only loop of its list and refuses any other count
// before it looks at a loop.
TEST_F(DivideTest, DivideSingleLoopOverLists) {
    const znSfLib0 lib;
    znArray<znBound> none;
    znArray<znBound> one;
    const znBound l = Polygon(kBentL);
    one.InsertOne(&l, -1);
    znArray<znBound> two;
    two.InsertOne(&l, -1);
    two.InsertOne(&l, -1);
    const znBound empty{};
    znArray<znBound> oneEmpty;
    oneEmpty.InsertOne(&empty, -1);
    EXPECT_TRUE(
        ThrowsAt<znErrNoIntpl>([&] { lib.DivideSingleLoop(none, 1); }, "znSfLib0Poly", 2459));
    EXPECT_TRUE(
        ThrowsAt<znErrNoIntpl>([&] { lib.DivideSingleLoop(two, 1); }, "znSfLib0Poly", 2459));
    EXPECT_TRUE(
        ThrowsAt<znErrInvSurface>([&] { lib.DivideSingleLoop(oneEmpty, 1); }, "znSfLib0", 713));
    for (int fillType : {1, 2, 3, 6}) {
        SCOPED_TRACE(fillType);
        EXPECT_EQ(lib.DivideSingleLoop(one, fillType).Size(), lib.DivideLoop(l, fillType).Size());
    }
}

}  // namespace
