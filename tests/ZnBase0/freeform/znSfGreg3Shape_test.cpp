// Shape recognition of Gregory patches: flat rectangles, straight extrusions and surfaces
// of revolution, with the answers cached in the flag word.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "GeomTestWorld.h"
#include "Greg3Kit.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znCvLib0.h"
#include "znMatrix.h"
#include "znSfGreg3.h"
#include "znSurface.h"

namespace {

using greg3test::PointAt;

using Points = znVector[20];

using greg3test::NormalAt;

znVector Unit(znVector v) {
    v.Normalize();
    return v;
}

std::uint32_t ExtrusionBits(const znSfGreg3& g) {
    return g.Flags() & (znSfGreg3::kExtrusionLow | znSfGreg3::kExtrusionHigh);
}

std::uint32_t RevolutionBits(const znSfGreg3& g) {
    return g.Flags() & (znSfGreg3::kRevolutionLow | znSfGreg3::kRevolutionHigh);
}

// A flat a x b rectangle at o spanned by the unit directions e1 and e2, points at the thirds.
void Rectangle(Points& p, const znVector& o, const znVector& e1, const znVector& e2, double a,
               double b) {
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i)
            p[i + 4 * j] = o + (a * i / 3.0) * e1 + (b * j / 3.0) * e2;
    }
}

// The profile c moved along v by the sweep, the columns evenly spaced.
void Extruded(Points& p, const znVector (&c)[4], const znVector& sweep) {
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i)
            p[i + 4 * j] = c[i] + (j / 3.0) * sweep;
    }
}

const znVector kProfile[4] = {znVector(0, 0, 0), znVector(1, 1, 0.5), znVector(2, -1, 0.2),
                              znVector(3, 0, 1)};

// The surface of revolution of the profile q (along v) turned by the angle about the axis
// through k along the unit vector g: row j is the circular arc of q[j], made by the curve
// library's arc constructor.
void Revolved(Points& p, const znVector (&q)[4], const znVector& k, const znVector& g,
              double angle) {
    const znCvLib0 lib;
    for (int j = 0; j < 4; ++j) {
        const znVector centre = k + ((q[j] - k) * g) * g;
        znVector end = q[j];
        end.RotateAbout(k, g, angle);
        znVector apex = centre + (q[j] - centre) / std::cos(angle / 2.0);
        apex.RotateAbout(k, g, angle / 2.0);
        const znCurve arc = lib.MakeArc(q[j], apex, end, 1.0, 0.0);
        const auto* bez = dynamic_cast<const znCvBez3*>(arc.Data());
        ASSERT_NE(bez, nullptr);
        for (int i = 0; i < 4; ++i)
            p[i + 4 * j] = bez->P(i);
    }
}

const znVector kAxisPoint(0.5, -1.0, 2.0);
const znVector kAxis = Unit(znVector(0.2, 0.3, 1.0));
// A profile beside the axis whose ends share one half-plane through it (so that the end
// arcs start in one direction) while its inner points leave that plane.
const znVector kRadial = Unit(znVector(1, 0, 0) - (znVector(1, 0, 0) * kAxis) * kAxis);
const znVector kSide = kAxis.Cross(kRadial);
const znVector kRevProfile[4] = {kAxisPoint + 2.5 * kRadial,
                                 kAxisPoint + 3.0 * kRadial + kAxis + 0.3 * kSide,
                                 kAxisPoint + 2.0 * kRadial + 2.0 * kAxis - 0.2 * kSide,
                                 kAxisPoint + 1.5 * kRadial + 3.0 * kAxis};
const double kAngle = 1.2;

class Greg3ShapeTest : public GeomTest {};

// ---- Frame -----------------------------------------------------------------------------

TEST_F(Greg3ShapeTest, AFlatEvenRectangleGivesItsFrame) {
    const znVector o(1, 2, 3);
    const znVector e1 = Unit(znVector(1, 1, 0));
    const znVector e2 = Unit(znVector(-1, 1, 1));
    Points p;
    Rectangle(p, o, e1, e2, 3.0, 2.0);
    znSfGreg3 g(p, 1);
    znVector origin, u, v, n;
    double lu = 0, lv = 0;
    ASSERT_EQ(g.Frame(&origin, &u, &v, &n, &lu, &lv, 0.0), 1);
    EXPECT_TRUE(Near(origin, o));
    EXPECT_TRUE(Near(u, e1));
    EXPECT_TRUE(Near(v, e2));
    EXPECT_NEAR(lu, 3.0, 1e-12);
    EXPECT_NEAR(lv, 2.0, 1e-12);
    // The frame's normal is the patch's normal, and the frame spans the patch.
    EXPECT_TRUE(Near(n, NormalAt(g, 0.3, 0.7)));
    for (double s : {0.0, 0.25, 0.6, 1.0}) {
        EXPECT_TRUE(Near(PointAt(g, s, 1 - s), origin + (s * lu) * u + ((1 - s) * lv) * v, 1e-12));
    }
    // Every output is optional.
    EXPECT_EQ(g.Frame(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 1);
    // The surface element forwards to its data.
    const znSurface surface(g.Clone().release());
    double elemLu = 0;
    EXPECT_EQ(surface.Frame(nullptr, nullptr, nullptr, nullptr, &elemLu, nullptr), 1);
    EXPECT_NEAR(elemLu, 3.0, 1e-12);
}

TEST_F(Greg3ShapeTest, PatchesThatAreNotEvenRectanglesGiveNoFrame) {
    const znVector o(0, 0, 0);
    const znVector ex(1, 0, 0), ey(0, 1, 0);
    struct Case {
        std::string what;
        std::function<void(Points&)> change;
        int innerTwins;
    };
    const Case cases[] = {
        {"twins differ", [](Points& p) { p[16] = p[16] + znVector(0, 0, 0.01); }, 0},
        {"parallelogram",
         [](Points& p) {
             for (int k = 0; k < 16; ++k)
                 p[k] = p[k] + (p[k].GetY() * 0.5) * znVector(1, 0, 0);
         },
         1},
        {"boundary point off the thirds", [](Points& p) { p[1] = p[1] + znVector(0.2, 0, 0); }, 1},
        {"inner point off the thirds", [](Points& p) { p[10] = p[10] + znVector(0, -0.1, 0); }, 1},
        {"warped", [](Points& p) { p[5] = p[5] + znVector(0, 0, 0.3); }, 1},
        {"corner lifted", [](Points& p) { p[15] = p[15] + znVector(0, 0, 0.3); }, 1},
        {"collapsed side",
         [](Points& p) {
             for (int k = 0; k < 16; ++k)
                 p[k] = znVector(p[k].GetX(), 0, 0);
         },
         1},
    };
    for (const Case& c : cases) {
        Points p;
        Rectangle(p, o, ex, ey, 3.0, 2.0);
        for (int k = 0; k < 4; ++k)
            p[16 + k] = p[(k < 2 ? 5 : 7) + k];
        c.change(p);
        znSfGreg3 g(p, c.innerTwins);
        znVector origin(7, 7, 7);
        double lu = -1;
        EXPECT_EQ(g.Frame(&origin, nullptr, nullptr, nullptr, &lu, nullptr, 0.0), 0) << c.what;
        // Nothing is written on no.
        EXPECT_TRUE(SameBits(origin, znVector(7, 7, 7))) << c.what;
        EXPECT_EQ(lu, -1) << c.what;
    }
}

TEST_F(Greg3ShapeTest, FrameToleranceIsNeverBelowTheDistanceTolerance) {
    Points p;
    Rectangle(p, znVector(0, 0, 0), znVector(1, 0, 0), znVector(0, 1, 0), 3.0, 3.0);
    p[6] = p[6] + znVector(0, 0, 1e-4);
    znSfGreg3 off(p, 1);
    EXPECT_EQ(off.Frame(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 0);
    EXPECT_EQ(off.Frame(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1e-3), 1);
    p[6] = p[6] - znVector(0, 0, 1e-4 - 1e-7);
    znSfGreg3 close(p, 1);
    EXPECT_EQ(close.Frame(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1e-12), 1);
}

// ---- Extrusion -------------------------------------------------------------------------

TEST_F(Greg3ShapeTest, ExtrusionsAlongEitherDirectionGiveProfileSweepAndCode) {
    const znVector sweep(0.5, 0.5, 4.0);
    Points p;
    Extruded(p, kProfile, sweep);
    znSfGreg3 alongV(p, 1);
    znSfGreg3 alongU(p, 1);
    alongU.Reverse();
    struct Case {
        const char* what;
        znSfGreg3* g;
        int code;
    };
    for (const Case& c :
         {Case{"profile along u", &alongV, 1}, Case{"profile along v", &alongU, 3}}) {
        std::unique_ptr<znCvData> profile;
        znVector vector;
        int code = 0;
        ASSERT_EQ(c.g->EdgeCurve(&profile, &vector, &code, 0.0), 1) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_TRUE(Near(vector, sweep)) << c.what;
        ASSERT_TRUE(profile) << c.what;
        EXPECT_EQ(profile->ClassCode(), znCvBez3::kClassCode);
        EXPECT_EQ(profile->SpaceType(), 0);
        EXPECT_EQ(profile->Id(), 0);
        // The profile moved by the sweep is the patch: along u it runs with u; along v it
        // runs from v = 1 to v = 0.
        for (double s : {0.0, 0.3, 1.0}) {
            for (double r : {0.0, 0.5, 0.8}) {
                znVector onProfile;
                profile->Evaluate(s, &onProfile, nullptr, nullptr);
                const znVector onPatch =
                    c.code == 1 ? PointAt(*c.g, s, r) : PointAt(*c.g, r, 1 - s);
                EXPECT_TRUE(Near(onProfile + r * vector, onPatch, 1e-12)) << c.what;
            }
        }
    }
}

TEST_F(Greg3ShapeTest, TheSurfaceElementWrapsTheExtrusionProfile) {
    Points p;
    Extruded(p, kProfile, znVector(0, 0, 2));
    const znSurface surface(new znSfGreg3(p, 1));
    znCurve profile;
    int code = 0;
    ASSERT_EQ(surface.EdgeCurve(&profile, nullptr, &code), 1);
    EXPECT_EQ(code, 1);
    znVector end;
    profile.EndPoint(&end);
    EXPECT_TRUE(Near(end, kProfile[3]));
}

TEST_F(Greg3ShapeTest, PatchesThatAreNotStraightExtrusionsAreRefused) {
    struct Case {
        std::string what;
        std::function<void(Points&)> change;
        int innerTwins;
    };
    const Case cases[] = {
        {"far profile differs", [](Points& p) { p[14] = p[14] + znVector(0, 0.1, 0); }, 1},
        {"bent column", [](Points& p) { p[4] = p[4] + znVector(0.1, 0, 0); }, 1},
        {"uneven column", [](Points& p) { p[9] = p[9] + 0.1 * (p[13] - p[1]); }, 1},
        {"twins differ", [](Points& p) { p[17] = p[6] + znVector(1e-3, 0, 0); }, 0},
        {"warped", [](Points& p) { greg3test::WarpedPoints(p); }, 0},
    };
    for (const Case& c : cases) {
        Points p;
        Extruded(p, kProfile, znVector(0, 0, 2));
        for (int k = 0; k < 4; ++k)
            p[16 + k] = p[(k < 2 ? 5 : 7) + k];
        c.change(p);
        znSfGreg3 g(p, c.innerTwins);
        std::unique_ptr<znCvData> profile;
        znVector vector(7, 7, 7);
        int code = -5;
        EXPECT_EQ(g.EdgeCurve(&profile, &vector, &code, 0.0), 0) << c.what;
        EXPECT_FALSE(profile) << c.what;
        EXPECT_TRUE(SameBits(vector, znVector(7, 7, 7))) << c.what;
        EXPECT_EQ(code, -5) << c.what;
    }
}

TEST_F(Greg3ShapeTest, AFlatRectangleIsAnExtrusionAlongV) {
    Points p;
    Rectangle(p, znVector(0, 0, 0), znVector(1, 0, 0), znVector(0, 1, 0), 2.0, 1.0);
    znSfGreg3 g(p, 1);
    int code = 0;
    EXPECT_EQ(g.EdgeCurve(nullptr, nullptr, &code, 0.0), 1);
    EXPECT_EQ(code, 1);
}

TEST_F(Greg3ShapeTest, ExtrusionToleranceWidensTheTest) {
    Points p;
    Extruded(p, kProfile, znVector(0, 0, 2));
    p[13] = p[13] + znVector(0, 5e-3, 0);
    znSfGreg3 g(p, 1);
    EXPECT_EQ(g.EdgeCurve(nullptr, nullptr, nullptr, 0.0), 0);
    EXPECT_EQ(g.EdgeCurve(nullptr, nullptr, nullptr, 1e-2), 1);
    EXPECT_EQ(g.EdgeCurve(nullptr, nullptr, nullptr, 1e-3), 0);
}

// ---- Revolution ------------------------------------------------------------------------

TEST_F(Greg3ShapeTest, ASurfaceOfRevolutionGivesAxisAngleAndCode) {
    Points p;
    Revolved(p, kRevProfile, kAxisPoint, kAxis, kAngle);
    znSfGreg3 g(p, 1);
    // The boundary arcs are arcs in their own right.
    for (double t : {0.0, 1.0}) {
        const std::unique_ptr<znCvData> edge = g.IsoCurve(znSfData::kDirV, t);
        EXPECT_EQ(static_cast<znCvBez3&>(*edge).IsCircularArc(nullptr, nullptr, nullptr, nullptr,
                                                              nullptr, nullptr, 0.0),
                  1);
    }
    std::unique_ptr<znCvData> profile;
    znVector k, f, b, axis;
    double angle = 0;
    int code = 0;
    ASSERT_EQ(g.IsRevolution(&profile, &k, &f, &b, &axis, &angle, &code, 0.0), 1);
    EXPECT_EQ(code, 3);
    EXPECT_NEAR(angle, kAngle, 1e-9);
    EXPECT_TRUE(Near(axis, kAxis, 1e-9));
    // The axis point lies on the axis, the radial direction is where the profile's ends lie.
    EXPECT_NEAR(((k - kAxisPoint) - ((k - kAxisPoint) * kAxis) * kAxis).Length(), 0.0, 1e-9);
    EXPECT_TRUE(Near(f, kRadial, 1e-9));
    EXPECT_TRUE(Near(b, axis.Cross(f), 1e-12));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->IsSame(*g.IsoCurve(znSfData::kDirU, 0.0), 0.0), 1);
    // The profile turned about the axis sweeps the patch: exactly at the arcs' ends and
    // middles; elsewhere the patch keeps to the circles within the cubic arc's error.
    auto height = [&](const znVector& x) { return (x - k) * axis; };
    auto radius = [&](const znVector& x) { return ((x - k) - height(x) * axis).Length(); };
    for (double v : {0.0, 0.2, 0.5, 1.0}) {
        znVector q;
        profile->Evaluate(v, &q, nullptr, nullptr);
        for (double u : {0.0, 0.5, 1.0}) {
            znVector turned = q;
            turned.RotateAbout(k, axis, u * angle);
            EXPECT_TRUE(Near(turned, PointAt(g, u, v), 1e-9)) << u << ", " << v;
        }
        for (double u : {0.1, 0.25, 0.8}) {
            const znVector x = PointAt(g, u, v);
            EXPECT_NEAR(height(x), height(q), 1e-3) << u << ", " << v;
            EXPECT_NEAR(radius(x), radius(q), 1e-3) << u << ", " << v;
        }
    }

    // The transposed patch turns its profile along u.
    znSfGreg3 t(p, 1);
    t.Reverse();
    double angleT = 0;
    ASSERT_EQ(t.IsRevolution(nullptr, nullptr, nullptr, nullptr, nullptr, &angleT, &code, 0.0), 1);
    EXPECT_EQ(code, 1);
    EXPECT_NEAR(angleT, kAngle, 1e-9);

    // The surface-data slot carries the code and the four frame vectors.
    znVector a2, f2, b2, axis2;
    int kind = 0, i = -7, j = -7;
    ASSERT_EQ(g.IsRevolved(&kind, &a2, &f2, &b2, &axis2, &i, &j, 0.0), 1);
    EXPECT_EQ(kind, 3);
    EXPECT_TRUE(SameBits(a2, k));
    EXPECT_TRUE(SameBits(f2, f));
    EXPECT_TRUE(SameBits(b2, b));
    EXPECT_TRUE(SameBits(axis2, axis));
    EXPECT_EQ(i, -7);
    EXPECT_EQ(j, -7);
}

TEST_F(Greg3ShapeTest, DifferentTwinsDoNotHideARevolution) {
    Points p;
    Revolved(p, kRevProfile, kAxisPoint, kAxis, kAngle);
    for (int k = 0; k < 4; ++k)
        p[16 + k] = p[(k < 2 ? 5 : 7) + k] + znVector(1e-5, -2e-5, 1e-5);
    znSfGreg3 g(p, 0);
    ASSERT_EQ(g.TwinsEqual(), 0);
    int code = 0;
    EXPECT_EQ(g.IsRevolution(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &code, 0.0), 1);
    EXPECT_EQ(code, 3);
}

TEST_F(Greg3ShapeTest, NearMissesAreNoRevolution) {
    struct Case {
        std::string what;
        std::function<void(Points&)> make;
    };
    const Case cases[] = {
        {"far arc turns further",
         [](Points& p) {
             Points q;
             Revolved(q, kRevProfile, kAxisPoint, kAxis, kAngle + 0.05);
             for (int i = 0; i < 4; ++i)
                 p[12 + i] = q[12 + i];
         }},
        {"far arc about a shifted axis",
         [](Points& p) {
             Points q;
             Revolved(q, kRevProfile, kAxisPoint + znVector(0.05, 0, 0), kAxis, kAngle);
             for (int i = 0; i < 4; ++i)
                 p[12 + i] = q[12 + i];
         }},
        {"far arc about a tilted axis",
         [](Points& p) {
             Points q;
             Revolved(q, kRevProfile, kAxisPoint, Unit(kAxis + znVector(0.02, 0, 0)), kAngle);
             for (int i = 0; i < 4; ++i)
                 p[12 + i] = q[12 + i];
         }},
        {"boundary is no arc", [](Points& p) { p[1] = p[1] + znVector(0, 0, 0.05); }},
        {"far profile is no turned copy", [](Points& p) { p[7] = p[7] + znVector(0.05, 0, 0); }},
        {"middle off the turned profile",
         [](Points& p) {
             p[5] = p[5] + znVector(0, 0, 0.05);
             p[6] = p[6] + znVector(0, 0, 0.05);
         }},
    };
    for (const Case& c : cases) {
        Points p;
        Revolved(p, kRevProfile, kAxisPoint, kAxis, kAngle);
        c.make(p);
        znSfGreg3 g(p, 1);
        std::unique_ptr<znCvData> profile;
        double angle = -1;
        int code = -5;
        EXPECT_EQ(g.IsRevolution(&profile, nullptr, nullptr, nullptr, nullptr, &angle, &code, 0.0),
                  0)
            << c.what;
        EXPECT_FALSE(profile) << c.what;
        EXPECT_EQ(angle, -1) << c.what;
        EXPECT_EQ(code, -5) << c.what;
    }
}

TEST_F(Greg3ShapeTest, DegeneratePatchesAreNoFrameAndNoRevolution) {
    Points same, apex, wild;
    for (znVector& q : same)
        q = znVector(1, 2, 3);
    greg3test::WarpedPoints(apex);
    for (int k = 12; k < 16; ++k)
        apex[k] = znVector(1.5, 3.0, 2.0);
    for (int k = 0; k < 20; ++k)
        wild[k] = znVector(k % 4, k / 4, (k % 2 == 0 ? 1e6 : -1e6) * (k % 3));
    for (const Points* p : {&same, &apex, &wild}) {
        znSfGreg3 g(&(*p)[0], 0);
        EXPECT_EQ(g.Frame(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 0);
        for (double tol : {0.0, 1e-3}) {
            EXPECT_EQ(
                g.IsRevolution(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, tol),
                0);
        }
    }
    // A patch collapsed to one point is every extrusion's limit: its sweep is zero.
    znSfGreg3 point(same, 0);
    znVector sweep(7, 7, 7);
    EXPECT_EQ(point.EdgeCurve(nullptr, &sweep, nullptr, 0.0), 1);
    EXPECT_TRUE(sweep.IsZero(0.0));
    EXPECT_EQ(znSfGreg3(apex, 0).EdgeCurve(nullptr, nullptr, nullptr, 0.0), 0);
}

// ---- Cached answers --------------------------------------------------------------------

TEST_F(Greg3ShapeTest, AnswersWithoutToleranceAreCachedAndReused) {
    Points p;
    Extruded(p, kProfile, znVector(0, 0, 2));
    znSfGreg3 ext(p, 1);
    ext.Reverse();
    EXPECT_EQ(ExtrusionBits(ext), 0u);
    // A positive tolerance leaves the cache alone.
    EXPECT_EQ(ext.EdgeCurve(nullptr, nullptr, nullptr, 1e-3), 1);
    EXPECT_EQ(ExtrusionBits(ext), 0u);
    int code = 0;
    EXPECT_EQ(ext.EdgeCurve(nullptr, nullptr, &code, 0.0), 1);
    EXPECT_EQ(ExtrusionBits(ext), znSfGreg3::kExtrusionHigh);
    // A query for the code alone reads the bits: forged bits are believed ...
    ext.OrFlags(znSfGreg3::kExtrusionLow);
    EXPECT_EQ(ext.EdgeCurve(nullptr, nullptr, &code, 0.0), 0);
    ext.ClearFlags(znSfGreg3::kExtrusionHigh);
    EXPECT_EQ(ext.EdgeCurve(nullptr, nullptr, &code, 0.0), 1);
    EXPECT_EQ(code, 1);
    // ... while a query that wants the sweep tests again and caches the truth.
    znVector sweep;
    EXPECT_EQ(ext.EdgeCurve(nullptr, &sweep, &code, 0.0), 1);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(ExtrusionBits(ext), znSfGreg3::kExtrusionHigh);

    // No is cached as both bits.
    znVector w[20];
    greg3test::WarpedPoints(w);
    znSfGreg3 warped(w, 1);
    EXPECT_EQ(warped.EdgeCurve(nullptr, nullptr, nullptr, 0.0), 0);
    EXPECT_EQ(ExtrusionBits(warped), znSfGreg3::kExtrusionLow | znSfGreg3::kExtrusionHigh);
    EXPECT_EQ(warped.IsRevolved(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0),
              0);
    EXPECT_EQ(RevolutionBits(warped), znSfGreg3::kRevolutionLow | znSfGreg3::kRevolutionHigh);

    // Revolution: the code of each pass goes to its own bit.
    Revolved(p, kRevProfile, kAxisPoint, kAxis, kAngle);
    znSfGreg3 rev(p, 1);
    EXPECT_EQ(rev.IsRevolution(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &code, 1e-3),
              1);
    EXPECT_EQ(RevolutionBits(rev), 0u);
    EXPECT_EQ(rev.IsRevolved(&code, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 1);
    EXPECT_EQ(RevolutionBits(rev), znSfGreg3::kRevolutionHigh);
    rev.Reverse();
    EXPECT_EQ(rev.IsRevolved(&code, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(RevolutionBits(rev), znSfGreg3::kRevolutionLow);
    rev.OrFlags(znSfGreg3::kRevolutionHigh);
    EXPECT_EQ(rev.IsRevolved(&code, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 0);
    // Asking for the angle tests again.
    double angle = 0;
    EXPECT_EQ(rev.IsRevolution(nullptr, nullptr, nullptr, nullptr, nullptr, &angle, &code, 0.0), 1);
    EXPECT_EQ(RevolutionBits(rev), znSfGreg3::kRevolutionLow);
}

TEST_F(Greg3ShapeTest, MotionsClearTheCachedAnswers) {
    const znVector axis = Unit(znVector(1, 2, 3));
    znMatrix m;
    m.Translate(znVector(1, 2, 3));
    struct Case {
        const char* what;
        std::function<void(znSfGreg3&)> move;
    };
    const Case cases[] = {
        {"Translate", [](znSfGreg3& g) { g.Translate(znVector(1, 0, 0)); }},
        {"Rotate", [&](znSfGreg3& g) { g.Rotate(znVector(0, 0, 0), axis, 0.5); }},
        {"Scale", [](znSfGreg3& g) { g.Scale(znVector(1, 1, 1), 2.0); }},
        {"Mirror", [](znSfGreg3& g) { g.Mirror(znVector(0, 0, 0), znVector(0, 0, 1)); }},
        {"Transform", [&](znSfGreg3& g) { g.Transform(m); }},
        {"Reverse", [](znSfGreg3& g) { g.Reverse(); }},
        {"RotateParameters", [](znSfGreg3& g) { g.RotateParameters(1); }},
    };
    for (const Case& c : cases) {
        Points p;
        Revolved(p, kRevProfile, kAxisPoint, kAxis, kAngle);
        znSfGreg3 g(p, 1);
        EXPECT_EQ(g.EdgeCurve(nullptr, nullptr, nullptr, 0.0), 0) << c.what;
        EXPECT_EQ(g.IsRevolved(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0),
                  1)
            << c.what;
        ASSERT_NE(g.Flags() & znSfGreg3::kShapeCache, 0u) << c.what;
        c.move(g);
        EXPECT_EQ(g.Flags() & znSfGreg3::kShapeCache, 0u) << c.what;
        // The answer is found again from the moved points.
        int code = 0;
        EXPECT_EQ(g.IsRevolved(&code, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 1)
            << c.what;
    }
}

}  // namespace
