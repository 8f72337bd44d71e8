#include "znMatrix.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <string>

#include "znEps.h"
#include "znError.h"

namespace {

constexpr double kPi = std::numbers::pi;
const znVector kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1), kO(0, 0, 0);

class znMatrixTest : public ::testing::Test {
  protected:
    znMatrixTest() : saved_(zn_Eps) { zn_Eps = &eps_; }
    ~znMatrixTest() override { zn_Eps = saved_; }
    znEps eps_;

  private:
    znEps* saved_;
};

// A matrix with the given 16 values, row by row, and flags, as a reader would restore it.
znMatrix Rows(std::initializer_list<double> values, int rigid = 0, int kind = 0) {
    znMatrix m;
    int i = 0;
    for (double v : values)
        m.Data()[i++] = v;
    m.SetFlags(rigid, kind);
    return m;
}

znVector Row(const znMatrix& m, int i) {
    return znVector(m.Element(i, 0), m.Element(i, 1), m.Element(i, 2));
}

void ExpectNear(const znVector& a, const znVector& b, double tol, const char* what = "") {
    EXPECT_NEAR(a.GetX(), b.GetX(), tol) << what;
    EXPECT_NEAR(a.GetY(), b.GetY(), tol) << what;
    EXPECT_NEAR(a.GetZ(), b.GetZ(), tol) << what;
}

TEST_F(znMatrixTest, IdentityIsRigidAndItsOwnInverse) {
    znMatrix m;
    EXPECT_EQ(m.Rigid(), 1);
    EXPECT_EQ(m.Kind(), 0);
    EXPECT_EQ(m.IsIdentity(0.0), 1);
    m.Inverse();
    EXPECT_EQ(m.IsIdentity(0.0), 1);
    EXPECT_EQ(m.Rigid(), 1);

    m = Rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, 0, 3);
    m.SetIdentity();
    EXPECT_EQ(m.IsIdentity(0.0), 1);
    EXPECT_EQ(m.Rigid(), 1);
    EXPECT_EQ(m.Kind(), 3);  // the kind survives
}

TEST_F(znMatrixTest, TranslateAndInverseKeepTheRigidFlag) {
    znMatrix m;
    m.Translate({1, 2, 3});
    EXPECT_EQ(m.Rigid(), 1);
    EXPECT_EQ(Row(m, 3).IsEqual({1, 2, 3}, 0.0), 1);
    EXPECT_EQ(m.Element(3, 3), 1.0);

    znMatrix inv = m;
    inv.Inverse();
    EXPECT_EQ(inv.Rigid(), 1);
    EXPECT_EQ(Row(inv, 3).IsEqual({-1, -2, -3}, 0.0), 1);
    EXPECT_EQ((m * inv).IsIdentity(0.0), 1);

    // A rotation with a translation inverts by transposition with the origin mapped back.
    znMatrix rt;
    rt.Rotate(znVector(1, 2, 2) / 3.0, 0.8);
    rt.Translate({4, -5, 6});
    znMatrix rtInv = rt;
    rtInv.Inverse();
    EXPECT_EQ(rtInv.Rigid(), 1);
    EXPECT_EQ((rt * rtInv).IsIdentity(1e-14), 1);
    EXPECT_EQ((rtInv * rt).IsIdentity(1e-14), 1);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(rtInv.Element(i, j), rt.Element(j, i));
        EXPECT_EQ(rtInv.Element(i, 3), 0.0);
    }
}

TEST_F(znMatrixTest, ScalesAreRigidOnlyWithinRoundingOfOne) {
    const struct {
        double sx, sy, sz;
        int rigid;
    } cases[] = {
        {2, 2, 2, 0},
        {1, 2, 3, 0},
        {-1, -1, -1, 0},  // a mirroring is not a rigid frame
        {1 + 1e-12, 1 + 1e-12, 1 + 1e-12, 1},
        {1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        znMatrix m;
        m.Scale3(c.sx, c.sy, c.sz);
        EXPECT_EQ(m.Rigid(), c.rigid) << c.sx << " " << c.sy << " " << c.sz;
    }

    znMatrix s;
    s.Scale(2);
    s.Inverse();
    EXPECT_EQ(s.Rigid(), 0);
    znMatrix half;
    half.Scale(0.5);
    EXPECT_EQ(s.IsEqual(half, 0.0), 1);
}

TEST_F(znMatrixTest, SingularScalesAreRefusedAndLeaveTheMatrix) {
    const struct { double sx, sy, sz; } cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 1e-12}};
    for (const auto& c : cases) {
        znMatrix m;
        m.Translate({1, 2, 3});
        const znMatrix before = m;
        try {
            m.Scale3(c.sx, c.sy, c.sz);
            ADD_FAILURE() << "scale " << c.sx << " " << c.sy << " " << c.sz << " accepted";
        } catch (const znErrInvMatrix& e) {
            EXPECT_STREQ(e.File(), "znMatrix");
            EXPECT_EQ(e.Line(), 868);
        }
        EXPECT_EQ(m.IsEqual(before, 0.0), 1);
        EXPECT_EQ(m.Rigid(), 1);
    }
    znMatrix m;
    EXPECT_THROW(m.Scale(0), znErrInvMatrix);
}

TEST_F(znMatrixTest, ProductFlagsAndOrder) {
    const struct {
        int leftRigid, rightRigid, leftKind, rightKind, rigid;
    } cases[] = {
        {1, 1, 0, 3, 1},
        {1, 0, 2, 0, 0},
        {0, 1, 3, 2, 0},
        {0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        znMatrix a =
            Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, c.leftRigid, c.leftKind);
        const znMatrix b =
            Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, c.rightRigid, c.rightKind);
        const znMatrix p = a * b;
        EXPECT_EQ(p.Rigid(), c.rigid);
        EXPECT_EQ(p.Kind(), c.leftKind);
        a *= b;
        EXPECT_EQ(a.Rigid(), c.rigid);
        EXPECT_EQ(a.Kind(), c.leftKind);
    }

    // A x B applies A first: translate, then rotate about the origin.
    znMatrix t, r;
    t.Translate({1, 0, 0});
    r.Rotate(kZ, kPi / 2);
    ExpectNear(kO * (t * r), {0, 1, 0}, 1e-15);
    ExpectNear(kO * (r * t), {1, 0, 0}, 1e-15);
}

TEST_F(znMatrixTest, SingularInverseThrowsAndKeepsTheMatrix) {
    znMatrix m = Rows({1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const znMatrix before = m;
    try {
        m.Inverse();
        ADD_FAILURE() << "singular matrix inverted";
    } catch (const znErrInvMatrix& e) {
        EXPECT_STREQ(e.File(), "znMatrix");
        EXPECT_EQ(e.Line(), 868);
    }
    EXPECT_EQ(m.IsEqual(before, 0.0), 1);

    // The pivot tolerance decides: the distance tolerance by default.
    znMatrix small = Rows({1e-7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_THROW(small.Inverse(), znErrInvMatrix);
    small.Inverse(1e-9);
    EXPECT_DOUBLE_EQ(small.Element(0, 0), 1e7);

    // A general matrix times its inverse.
    znMatrix g = Rows({2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 0, 5, 6, 7, 1});
    znMatrix gInv = g;
    gInv.Inverse();
    EXPECT_EQ(gInv.Rigid(), 0);
    EXPECT_EQ((g * gInv).IsIdentity(1e-14), 1);
}

// Placements as a file or a command makes them: a scale, a turn and a translation, far out
// and at every scale beside it. Each must invert at every tolerance its callers pass (the
// relative tolerance, its square root, the distance tolerance), through Inverse and through
// SetFrame's own test, whose last pivot was scale over translation when the elimination took
// the translation's row for a pivot.
struct Placement {
    const char* name;
    znVector scale, axis;
    double angle;
    znVector translation;
};

const znVector kSlant = znVector(1, 2, 2) / 3.0;

const Placement kPlacements[] = {
    {"scale 2 at 1e5", {2, 2, 2}, kZ, 0, {1e5, 0, 0}},
    {"scale 2 1 1 at 1e5", {2, 1, 1}, kZ, 0, {1e5, 0, 0}},
    {"scale 0.5 at 1e6", {0.5, 0.5, 0.5}, kZ, 0, {1e6, 0, 0}},
    {"scale 1e-3 at 1e7", {1e-3, 1e-3, 1e-3}, kZ, 0, {1e7, -1e7, 1e7}},
    {"scale 1e3 at 1e7", {1e3, 1e3, 1e3}, kZ, 0, {-1e7, 0, 1e7}},
    {"scale 1e-3 1 1e3 turned, at 1e6", {1e-3, 1, 1e3}, kSlant, 0.7, {1e6, 2e6, -3e6}},
    {"a plate of 1e3 1e3 1e-2, at 1e5", {1e3, 1e3, 1e-2}, kZ, 0, {1e5, 0, 0}},
    {"scale 3 0.25 1e-3 turned, at 1e7", {3, 0.25, 1e-3}, kX, -2.5, {0, 0, 1e7}},
    {"mirrored scale 1e-3 turned, at map coordinates", {-1e-3, 1e-3, 1e-3}, kSlant, 1.1,
     {500000, 4000000, 10.5}},
    {"a turn at 1e7", {1, 1, 1}, kSlant, 0.8, {1e7, 1e7, 1e7}},
    {"scale 2 turned, at the origin", {2, 2, 2}, kY, 0.3, {0, 0, 0}},
};

// Each number of a x b off the identity's by no more than a few rounding steps of the
// products that make it: relative to the sizes of the two matrices, the translation's
// among them.
void ExpectIdentity(const znMatrix& a, const znMatrix& b, const std::string& what) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0, size = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += a.Element(i, k) * b.Element(k, j);
                size += std::fabs(a.Element(i, k) * b.Element(k, j));
            }
            EXPECT_LE(std::fabs(sum - (i == j ? 1.0 : 0.0)), 8.0 * DBL_EPSILON * size)
                << what << " at " << i << " " << j;
        }
    }
}

// Singular however far out they stand: a scale of 0 on an axis, axes in proportion, a
// flattening by 1e-12, a long axis all but in the plane of the others, and an axis scaled by
// 1e-15, far below its unit length.
const struct {
    const char* name;
    znMatrix m;
} kSingularPlacements[] = {
    {"scale 0 at 1e5", Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e5, 0, 0, 1})},
    {"scale 1 0 1 at 1e7", Rows({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1e7, 1e7, 1e7, 1})},
    {"axes in proportion at 1e6", Rows({1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 1e6, 0, 1})},
    {"turned and flattened to 0 at 1e6",
     Rows({0.6, 0.8, 0, 0, -0.8, 0.6, 0, 0, 0, 0, 0, 0, 1e6, 2e6, 0, 1})},
    {"scale 1 1 1e-12 at 1e7", Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-12, 0, 1e7, 0, 0, 1})},
    {"a long axis 1e-7 off the plane of the others, at 1e5",
     Rows({1e3, 0, 0, 0, 0, 1e3, 0, 0, 1e3, 1e3, 1e-7, 0, 1e5, 0, 0, 1})},
    {"scale 1e-3 1e-3 1e-15 at the origin",
     Rows({1e-3, 0, 0, 0, 0, 1e-3, 0, 0, 0, 0, 1e-15, 0, 0, 0, 0, 1})},
};

TEST_F(znMatrixTest, PlacementsInvertHoweverFarTheirTranslationAndSingularOnesAreRefused) {
    const double tolerances[] = {eps_.RelTol(), std::sqrt(eps_.RelTol()), -1.0};
    for (const Placement& p : kPlacements) {
        znMatrix m;
        m.Scale3(p.scale.GetX(), p.scale.GetY(), p.scale.GetZ());
        m.Rotate(p.axis, p.angle);
        m.Translate(p.translation);
        znVector x, y, z, origin;
        m.GetFrame(x, y, z, origin);
        znMatrix framed;
        EXPECT_NO_THROW(framed.SetFrame(origin, x, y, z, eps_.DistTol(), eps_.RelTol())) << p.name;
        for (const double tol : tolerances) {
            const std::string what = std::string(p.name) + ", tolerance " + std::to_string(tol);
            znMatrix inverse = m;
            try {
                inverse.Inverse(tol);
            } catch (const znErrInvMatrix&) {
                ADD_FAILURE() << what << ": refused";
                continue;
            }
            ExpectIdentity(m, inverse, what);
            ExpectIdentity(inverse, m, what);
        }
    }
    for (const auto& c : kSingularPlacements) {
        for (const double tol : tolerances) {
            znMatrix m = c.m;
            EXPECT_THROW(m.Inverse(tol), znErrInvMatrix) << c.name << ", tolerance " << tol;
            EXPECT_EQ(m.IsEqual(c.m, 0.0), 1) << c.name;
        }
    }
}

TEST_F(znMatrixTest, IsIdentityAndIsEqualUseTheTolerance) {
    znMatrix m;
    m.Translate({1e-7, 0, 0});
    EXPECT_EQ(m.IsIdentity(), 1);
    EXPECT_EQ(m.IsIdentity(0.0), 0);
    EXPECT_EQ(m.IsEqual(znMatrix()), 1);
    EXPECT_EQ(m.IsEqual(znMatrix(), 1e-8), 0);
    EXPECT_EQ(m.IsEqual(m, -1.0), 1);
}

TEST_F(znMatrixTest, SetFrameOutcomes) {
    const znVector skewY(1e-3, 1, 0);
    const struct {
        znVector x, y, z;
        double tol;
        int rigid;
        znVector rowX, rowY, rowZ;
        const char* why;
    } cases[] = {
        {kX, kY, kZ, 1e-6, 1, kX, kY, kZ, "orthonormal: used as given"},
        {kX, {1e-10, 1, 0}, kZ, 1e-6, 1, kX, kY, kZ, "nearly orthonormal: made exact"},
        {{1 + 1e-7, 0, 0}, kY, kZ, 1e-6, 1, kX, kY, kZ, "nearly unit: normalized"},
        {{2, 0, 0}, kY, kZ, 1e-6, 0, {2, 0, 0}, kY, kZ, "not unit: used as given"},
        {kX, kY, {0, 0, -1}, 1e-6, 0, kX, kY, {0, 0, -1}, "left-handed"},
        {kX, skewY, kZ, 1e-6, 0, kX, skewY, kZ, "skewed: normalized only to test, kept as given"},
        {{1.0004, 0, 0}, {2e-3, 0.99935, 0}, {0, 0, 0.99998}, 1e-3, 0, {1.0004, 0, 0},
         {2e-3, 0.99935, 0}, {0, 0, 0.99998}, "sheared near-unit axes keep their lengths"},
        {{-1 - 1e-7, 0, 0}, kY, kZ, 1e-6, 0, {-1 - 1e-7, 0, 0}, kY, kZ,
         "a near-unit mirror keeps its scale"},
        {{2, 0, 0}, kY, kZ, -1.0, 1, {2, 0, 0}, kY, kZ, "negative tolerance: taken as rigid"},
    };
    for (const auto& c : cases) {
        znMatrix m;
        m.SetFrame({7, 8, 9}, c.x, c.y, c.z, c.tol, 1e-9, 3);
        EXPECT_EQ(m.Rigid(), c.rigid) << c.why;
        EXPECT_EQ(m.Kind(), 3) << c.why;
        ExpectNear(Row(m, 0), c.rowX, 1e-16, c.why);
        ExpectNear(Row(m, 1), c.rowY, 1e-16, c.why);
        ExpectNear(Row(m, 2), c.rowZ, 1e-16, c.why);
        ExpectNear(Row(m, 3), {7, 8, 9}, 0, c.why);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m.Element(i, 3), i == 3 ? 1.0 : 0.0) << c.why;

        znVector x, y, z, o;
        m.GetFrame(x, y, z, o);
        ExpectNear(x, Row(m, 0), 0, c.why);
        ExpectNear(o, {7, 8, 9}, 0, c.why);
    }

    // A singular non-rigid frame is refused after it has been stored.
    znMatrix m;
    EXPECT_THROW(m.SetFrame(kO, kX, kX, kZ, 1e-6, 1e-9), znErrInvMatrix);
    EXPECT_EQ(m.Rigid(), 0);
    ExpectNear(Row(m, 1), kX, 0);
}

TEST_F(znMatrixTest, MapPointKinds) {
    const struct {
        int kind;
        znVector p, uv;
    } cases[] = {
        {0, {1, 2, 3}, {1, 2, 0}},
        {7, {1, 2, 3}, {1, 2, 0}},  // any unknown kind maps planar
        {znMatrix::kCylindrical, {1, 0, 5}, {0.5, 5, 0}},
        {znMatrix::kCylindrical, {-1, 0, 0}, {0, 0, 0}},  // the seam folds to 0
        {znMatrix::kCylindrical, {0, 1, 2}, {0.75, 2, 0}},
        {znMatrix::kCylindrical, {0, -1, 0}, {0.25, 0, 0}},
        {znMatrix::kCylindrical, {0, 0, 4}, {0, 4, 0}},  // on the axis
        {znMatrix::kSpherical, {1, 0, 0}, {0.5, 0.5, 0}},
        {znMatrix::kSpherical, {0, 1, 1}, {0.75, 0.75, 0}},
        {znMatrix::kSpherical, {0, 0, 2}, {0, 1, 0}},   // north pole
        {znMatrix::kSpherical, {0, 0, -2}, {0, 0, 0}},  // south pole
        {znMatrix::kSpherical, {0, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        znMatrix m;
        m.SetKind(c.kind);
        ExpectNear(m.MapPoint(c.p, 1), c.uv, 1e-15);
    }

    // Flag 0 maps through the inverse: into the frame's own coordinates.
    znMatrix frame;
    frame.SetFrame({0, 0, 1}, kX, kY, kZ, -1.0, 0.0, znMatrix::kCylindrical);
    ExpectNear(frame.MapPoint({1, 0, 5}, 0), {0.5, 4, 0}, 1e-15);
    ExpectNear(frame.MapPoint({1, 0, 5}, 1), {0.5, 6, 0}, 1e-15);

    znMatrix singular = Rows({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const znMatrix before = singular;
    ExpectNear(singular.MapPoint({1, 2, 3}, 1), {3, 0, 0}, 0);
    EXPECT_THROW(singular.MapPoint({1, 2, 3}, 0), znErrInvMatrix);
    EXPECT_EQ(singular.IsEqual(before, 0.0), 1);
}

TEST_F(znMatrixTest, DecomposeRecoversScaleRotationTranslation) {
    znMatrix rotTrans;
    rotTrans.Rotate(kZ, 0.5);
    rotTrans.Translate({1, 2, 3});

    znMatrix scaled;
    scaled.Scale3(2, 3, 4);
    scaled.Rotate(kX, 1.0);
    scaled.Translate({5, 6, 7});

    const znVector tilted = znVector(1, 2, 2) / 3.0;
    znMatrix tilt;
    tilt.Rotate(tilted, 2.0);

    znMatrix negative;
    negative.Rotate(kZ, -1.0);

    znMatrix halfTurn;
    halfTurn.Rotate(kZ, kPi);

    const znMatrix mirrorX = Rows({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const znMatrix mirrorY = Rows({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const znMatrix swapXY = Rows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const znMatrix mirrorAll = Rows({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});

    const struct {
        znMatrix m;
        znVector scale, axis;
        double angle;
        znVector translation;
        const char* why;
    } cases[] = {
        {rotTrans, {1, 1, 1}, kZ, 0.5, {1, 2, 3}, "rotation and translation"},
        {scaled, {2, 3, 4}, kX, 1.0, {5, 6, 7}, "scale, rotation and translation"},
        {tilt, {1, 1, 1}, tilted, 2.0, kO, "tilted axis"},
        {negative, {1, 1, 1}, -kZ, 1.0, kO, "negative angle turns the axis"},
        {halfTurn, {1, 1, 1}, kZ, kPi, kO, "half turn"},
        {mirrorX, {-1, 1, 1}, kZ, 0.0, kO, "mirror in x"},
        {mirrorY, {1, -1, 1}, kZ, 0.0, kO, "mirror in y"},
        {mirrorAll, {-1, -1, -1}, kZ, 0.0, kO, "point reflection"},
        {swapXY, {-1, 1, 1}, -kZ, kPi / 2, kO, "x and y swapped: the tie flips x"},
    };
    for (const auto& c : cases) {
        znVector scale, axis, translation;
        double angle = -1;
        ASSERT_EQ(c.m.Decompose(scale, axis, angle, translation, nullptr), 1) << c.why;
        ExpectNear(scale, c.scale, 1e-14, c.why);
        ExpectNear(axis, c.axis, 1e-14, c.why);
        EXPECT_NEAR(angle, c.angle, 1e-14) << c.why;
        ExpectNear(translation, c.translation, 1e-14, c.why);

        // The parts rebuild the matrix.
        znMatrix rebuilt;
        rebuilt.Scale3(scale.GetX(), scale.GetY(), scale.GetZ());
        rebuilt.Rotate(axis, angle);
        rebuilt.Translate(translation);
        EXPECT_EQ(rebuilt.IsEqual(c.m, 1e-13), 1) << c.why;
    }
}

TEST_F(znMatrixTest, DecomposeAboutACentre) {
    const znVector c(1, -2, 3), t0(4, 5, 6);
    znMatrix m;
    m.Translate(-c);
    m.Scale3(2, 2, 3);
    m.Rotate(kY, 0.25);
    m.Translate(c);
    m.Translate(t0);

    znVector scale, axis, translation;
    double angle = 0;
    ASSERT_EQ(m.Decompose(scale, axis, angle, translation, &c), 1);
    ExpectNear(scale, {2, 2, 3}, 1e-14);
    ExpectNear(axis, kY, 1e-14);
    EXPECT_NEAR(angle, 0.25, 1e-14);
    ExpectNear(translation, t0, 1e-13);
}

TEST_F(znMatrixTest, DecomposeRefusesUnsuitableMatrices) {
    const struct {
        znMatrix m;
        const char* why;
    } cases[] = {
        {Rows({1, 0, 0, 0, 0.5, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), "sheared"},
        {Rows({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), "zero axis"},
        {Rows({1e-7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), "axis within the tolerance"},
    };
    for (const auto& c : cases) {
        znVector scale, axis, translation;
        double angle = 0;
        EXPECT_EQ(c.m.Decompose(scale, axis, angle, translation, nullptr), 0) << c.why;
    }
}

#ifndef NDEBUG
using znMatrixDeathTest = znMatrixTest;

TEST_F(znMatrixDeathTest, ElementIndicesAreAsserted) {
    const znMatrix m;
    EXPECT_DEATH((void)m.Element(4, 0), "0 <= i && i < 4");
    EXPECT_DEATH((void)m.Element(0, -1), "0 <= j && j < 4");
}
#endif

}  // namespace
