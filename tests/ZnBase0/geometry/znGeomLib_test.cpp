// The level-0 library factory and the point and curve libraries: what each maker builds,
// the slots no library provides, and the conic arcs with their refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "znBasic0.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znCvLib0.h"
#include "znCvLine.h"
#include "znEps.h"
#include "znError.h"
#include "znLibProvider0.h"
#include "znPoint.h"
#include "znPtLib0.h"
#include "znSfPlane.h"

namespace {

using geomtest::LibWorld;

TEST(LibProvider0Test, MakesLevelZeroOnly) {
    znModuleIf& factory = *zn_LibProvider0;
    EXPECT_EQ(factory.RegisterAttributes(), 0);

    const std::unique_ptr<znPtLib> points(factory.PointLibrary(0));
    EXPECT_NE(dynamic_cast<znPtLib0*>(points.get()), nullptr);
    const std::unique_ptr<znCvLib> curves(factory.CurveLibrary(0));
    EXPECT_NE(dynamic_cast<znCvLib0*>(curves.get()), nullptr);
    znBasic* basic = factory.BasicModule(0);
    EXPECT_NE(dynamic_cast<znBasic0*>(basic), nullptr);
    if (basic != nullptr) basic->Destroy();

    // Level 1 exists for no library, so a world keeps level 0 current.
    EXPECT_EQ(factory.PointLibrary(1), nullptr);
    EXPECT_EQ(factory.CurveLibrary(1), nullptr);
    EXPECT_EQ(factory.SurfaceLibrary(1), nullptr);
    EXPECT_EQ(factory.CrossLibrary(1), nullptr);
    EXPECT_EQ(factory.BasicModule(1), nullptr);
}

class GeomLibTest : public LibWorld {
  protected:
    static const znPtLib& Points() { return *zn_World->PointLibrary(); }
    static const znCvLib& Curves() { return *zn_World->CurveLibrary(); }
};

TEST_F(GeomLibTest, PointMakers) {
    auto curve = std::make_unique<znCurve>(new znCvLine(znVector(), znVector(1, 0, 0)), 0.0);
    znCvData* cv = curve->Data();
    auto* plane = new znSfPlane(znVector(), znVector(0, 0, 1));
    const znCurve planeHolder(new znCvLine(znVector(), znVector(0, 1, 0), 1), plane);
    znSfData* sf = plane;
    const struct Case {
        const char* label;
        std::function<znPoint()> make;
        int space;
        znVector at;
        const znGeomData* base;
        double tolerance;
    } cases[] = {
        {"MakeT", [&] { return Points().MakeT(0.25, cv); }, 2, {0.25, 0, 0}, cv, 1e-9},
        {"MakeUV", [&] { return Points().MakeUV(0.25, 0.5, sf); }, 1, {0.25, 0.5, 0}, sf, 1e-9},
        {"MakePoint3",
         [&] { return Points().MakePoint3(1, 2, 3, 1e-3); },
         0,
         {1, 2, 3},
         nullptr,
         1e-3},
        {"MakePoint3 below the minimum",
         [&] { return Points().MakePoint3(1, 2, 3, 0.0); },
         0,
         {1, 2, 3},
         nullptr,
         1e-6},
        {"MakeTFromVector",
         [&] {
             return Points().MakeTFromVector({0.5, 7, 8}, cv);
         },
         2,
         {0.5, 7, 8},
         cv,
         1e-9},
        {"MakeUVFromVector",
         [&] {
             return Points().MakeUVFromVector({0.5, 0.75, 9}, sf);
         },
         1,
         {0.5, 0.75, 9},
         sf,
         1e-9},
        {"MakePoint",
         [&] {
             return Points().MakePoint({4, 5, 6}, 2e-3);
         },
         0,
         {4, 5, 6},
         nullptr,
         2e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const znPoint p = c.make();
        ASSERT_NE(p.Data(), nullptr);
        EXPECT_EQ(p.Id(), 0);
        EXPECT_EQ(p.Data()->Id(), 0);
        EXPECT_EQ(p.Data()->RefCount(), 1u);
        EXPECT_EQ(p.SpaceType(), c.space);
        EXPECT_TRUE(SameBits(p.Position(), c.at));
        EXPECT_EQ(p.Tolerance(), c.tolerance);
        const znGeomData* base = c.space == 1 ? static_cast<const znGeomData*>(p.BaseSurface())
                                              : static_cast<const znGeomData*>(p.BaseCurve());
        EXPECT_EQ(base, c.base);
    }
}

TEST_F(GeomLibTest, PointsOnCurvesCarryTheirImage) {
    const znCurve line(new znCvLine(znVector(0, 0, 0), znVector(4, 0, 0)), 3e-3);
    const znPoint p = Points().PointOnCurve(line, 0.25);
    EXPECT_TRUE(SameBits(p.Position(), znVector(1, 0, 0)));
    EXPECT_EQ(p.Tolerance(), 3e-3);  // the curve's
    const znPoint* image = p.NextImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Head(), &p);
    EXPECT_EQ(image->BaseCurve(), line.Data());
    EXPECT_EQ(image->Position().GetX(), 0.25);

    // An owned curve lends the line of its edge, which the image keeps alive.
    znCurve* owned = OwnedEdgeCurve(znVector(0, 0, 0), znVector(0, 2, 0));
    const znPoint q = Points().PointOnCurve(*owned, 0.5);
    EXPECT_TRUE(SameBits(q.Position(), znVector(0, 1, 0)));
    ASSERT_NE(q.NextImage(), nullptr);
    ASSERT_NE(q.NextImage()->BaseCurve(), nullptr);
    EXPECT_EQ(q.NextImage()->BaseCurve()->RefCount(), 1u);
    EXPECT_EQ(owned->Data(), nullptr);

    // A curve without geometry gives no point.
    EXPECT_THROW(Points().PointOnCurve(znCurve(), 0.5), znErrInvCurve);
}

TEST_F(GeomLibTest, CurveMakers) {
    const znVector a(1, 2, 3), b(4, 6, 3);
    const znVector cp[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    auto* plane = new znSfPlane(znVector(), znVector(0, 0, 1));
    const znCurve planeHolder(new znCvLine(a, b, 1), plane);
    const struct Case {
        const char* label;
        std::function<znCurve()> make;
        int dataClass;
        int space;
        double tolerance;
        znVector start, end;
    } cases[] = {
        {"MakeLine", [&] { return Curves().MakeLine(a, b, 2e-3); }, 1, 0, 2e-3, a, b},
        {"MakeLine below the minimum", [&] { return Curves().MakeLine(a, b, -1.0); }, 1, 0, 1e-6, a,
         b},
        {"MakeLineUV", [&] { return Curves().MakeLineUV(a, b, plane); }, 1, 1, 1e-9, a, b},
        {"MakeBezier", [&] { return Curves().MakeBezier(cp, 5e-3); }, 2, 0, 5e-3, cp[0], cp[3]},
        {"MakeBezierUV", [&] { return Curves().MakeBezierUV(cp, plane); }, 2, 1, 1e-9, cp[0],
         cp[3]},
        {"MakeArc", [&] { return Curves().MakeArc(cp[0], cp[1], cp[3], 1.0, 4e-3); }, 2, 0, 4e-3,
         cp[0], cp[3]},
        {"MakeArcUV", [&] { return Curves().MakeArcUV(cp[0], cp[1], cp[3], 1.0, plane); }, 2, 1,
         1e-9, cp[0], cp[3]},
        {"MakeConic",
         [&] { return Curves().MakeConic(cp[0], cp[1], cp[3], znVector(1.5, 0.5, 0), 4e-3); }, 2, 0,
         4e-3, cp[0], cp[3]},
        {"MakeConicUV",
         [&] { return Curves().MakeConicUV(cp[0], cp[1], cp[3], znVector(1.5, 0.5, 0), plane); }, 2,
         1, 1e-9, cp[0], cp[3]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const znCurve curve = c.make();
        ASSERT_NE(curve.Data(), nullptr);
        EXPECT_EQ(curve.Id(), 0);
        EXPECT_EQ(curve.Data()->RefCount(), 1u);
        EXPECT_EQ(curve.DataClass(), c.dataClass);
        EXPECT_EQ(curve.SpaceType(), c.space);
        EXPECT_EQ(curve.Tolerance(), c.tolerance);
        EXPECT_EQ(curve.BaseSurfaceData(), c.space == 1 ? plane : nullptr);
        EXPECT_EQ(curve.IsReversed(), 0);
        znVector p;
        curve.StartPoint(&p);
        EXPECT_TRUE(SameBits(p, c.start));
        curve.EndPoint(&p);
        EXPECT_TRUE(SameBits(p, c.end));
    }
    const znArray<znVector> got = Curves().MakeBezier(cp, 0.0).ControlPoints();
    ASSERT_EQ(got.Size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameBits(got[i], cp[i])) << i;
}

TEST_F(GeomLibTest, AbsentSlotsNameTheirLine) {
    const std::intptr_t words[8] = {};
    const znCvLib& lib = Curves();
    using Slot = znCurve (znCvLib::*)(const std::intptr_t*) const;
    const struct Case {
        int slot;
        Slot op;
        int line;
    } cases[] = {
        {10, &znCvLib::Reserved10, 116}, {11, &znCvLib::Reserved11, 107},
        {12, &znCvLib::Reserved12, 95},  {13, &znCvLib::Reserved13, 84},
        {14, &znCvLib::Reserved14, 70},  {15, &znCvLib::Reserved15, 59},
        {16, &znCvLib::Reserved16, 49},  {17, &znCvLib::Reserved17, 38},
        {18, &znCvLib::Reserved18, 177}, {19, &znCvLib::Reserved19, 162},
        {20, &znCvLib::Reserved20, 148}, {21, &znCvLib::Reserved21, 133},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_TRUE(ThrowsAt<znErrNoModule>([&] { (lib.*c.op)(words); }, "znCvLib", c.line));
    }
}

// ---- conic arcs ------------------------------------------------------------------------------

// The quarter arc from (1, 0, 0) through the apex (1, 1, 0) to (0, 1, 0).
const znVector kP0(1, 0, 0), kApex(1, 1, 0), kP3(0, 1, 0);

TEST_F(GeomLibTest, TheQuarterCircle) {
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);  // (4/3) w / (1 + w), w = cos 45
    const znVector shoulder = znCvLib0::ArcShoulder(kP0, kApex, kP3, 1.0);
    EXPECT_TRUE(Near(shoulder, znVector(1, 1, 0) / std::sqrt(2.0)));
    for (const znCurve& arc : {Curves().MakeArc(kP0, kApex, kP3, 1.0, 0.0),
                               Curves().MakeConic(kP0, kApex, kP3, shoulder, 0.0)}) {
        const znArray<znVector> cp = arc.ControlPoints();
        ASSERT_EQ(cp.Size(), 4);
        EXPECT_TRUE(SameBits(cp[0], kP0));
        EXPECT_TRUE(Near(cp[1], znVector(1, k, 0)));
        EXPECT_TRUE(Near(cp[2], znVector(k, 1, 0)));
        EXPECT_TRUE(SameBits(cp[3], kP3));
        // The cubic's midpoint is the shoulder; the circle is met to within 3e-4.
        znVector mid;
        arc.Evaluate(0.5, &mid, nullptr, nullptr);
        EXPECT_TRUE(Near(mid, shoulder, 1e-12));
        for (double t = 0.0; t <= 1.0; t += 0.125) {
            arc.Evaluate(t, &mid, nullptr, nullptr);
            EXPECT_NEAR(mid.Length(), 1.0, 3e-4) << t;
        }
    }
}

TEST_F(GeomLibTest, AStraightArcIsTheCubicThroughThirds) {
    const znVector p0(0, 0, 0), m(1, 0, 0), p3(3, 0, 0);
    const znCurve viaArc = Curves().MakeArc(p0, m, p3, 1.0, 0.0);
    const znCurve viaConic = Curves().MakeConic(p0, m, p3, znVector(2, 0, 0), 0.0);
    for (const znCurve* c : {&viaArc, &viaConic}) {
        const znArray<znVector> cp = c->ControlPoints();
        ASSERT_EQ(cp.Size(), 4);
        EXPECT_TRUE(Near(cp[1], znVector(2.0 / 3.0, 0, 0), 1e-15));
        EXPECT_TRUE(Near(cp[2], znVector(5.0 / 3.0, 0, 0), 1e-15));
    }
}

TEST_F(GeomLibTest, ConicsThatCannotBeBuilt) {
    const znVector nearP0 = kP0 + znVector(4e-7, 0, 0);
    const znVector onChord(0.5, 0.5, 0);
    const struct Case {
        const char* label;
        std::function<void()> make;
        int line;
    } cases[] = {
        {"the same end object", [&] { Curves().MakeConic(kP0, kApex, kP0, onChord, 0.0); }, 69},
        {"ends within the tolerance", [&] { Curves().MakeConic(kP0, kApex, nearP0, onChord, 0.0); },
         69},
        {"arc with coincident ends", [&] { Curves().MakeArc(kP0, kApex, nearP0, 1.0, 0.0); }, 69},
        {"arc UV with coincident ends",
         [&] { Curves().MakeArcUV(kP0, kApex, nearP0, 1.0, nullptr); }, 69},
        {"straight arc, shoulder off the chord",
         [&] { Curves().MakeConic(kP0, onChord, kP3, znVector(1, 1, 0), 0.0); }, 75},
        {"shoulder beyond the chord",
         [&] { Curves().MakeConic(kP0, kApex, kP3, znVector(0.2, 0.2, 0), 0.0); }, 87},
        {"shoulder beyond the leg to the end",
         [&] { Curves().MakeConic(kP0, kApex, kP3, znVector(-0.5, 1.2, 0), 0.0); }, 91},
        // On the legs from the apex the weight's root vanishes: no finite cubic exists.
        {"shoulder on the leg to the end",
         [&] { Curves().MakeConic(kP0, kApex, kP3, znVector(0.5, 1, 0), 0.0); }, 93},
        {"shoulder on the leg to the start",
         [&] { Curves().MakeConic(kP0, kApex, kP3, znVector(1, 0.5, 0), 0.0); }, 93},
        {"shoulder at the apex", [&] { Curves().MakeConic(kP0, kApex, kP3, kApex, 0.0); }, 93},
        {"a shoulder that is no number",
         [&] { Curves().MakeConic(kP0, kApex, kP3, znVector(std::nan(""), 0.5, 0), 0.0); }, 93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(ThrowsAt<znErrInvVector>(c.make, "znCvLib0", c.line));
    }
}

}  // namespace
