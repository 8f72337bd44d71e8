// Cubic Bezier curve data: construction, evaluation, the "bez3   " record, shape tests,
// pieces and in-place motions.
#include "znCvBez3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include "GeomTestWorld.h"
#include "znCvLine.h"
#include "znError.h"
#include "znMatrix.h"
#include "znStr.h"

namespace {

// Coordinates chosen so that the blends of evaluation round in every coordinate.
const znVector kP0(0.1, 0.7, -0.3);
const znVector kP1(1.3, 2.9, 0.45);
const znVector kP2(2.2, -1.1, 0.8);
const znVector kP3(3.7, 0.2, 1.9);

znCvBez3 Curve(int spaceType = 0) {
    return znCvBez3(kP0, kP1, kP2, kP3, spaceType);
}

// The cubic in power form, computed independently of the class.
znVector PowerForm(double t) {
    const znVector a = kP3 - 3.0 * kP2 + 3.0 * kP1 - kP0;
    const znVector b = 3.0 * kP0 - 6.0 * kP1 + 3.0 * kP2;
    const znVector c = 3.0 * (kP1 - kP0);
    return ((a * t + b) * t + c) * t + kP0;
}

const znCvBez3Base& AsBez(const znCvData& d) {
    return dynamic_cast<const znCvBez3Base&>(d);
}

class Bez3Test : public GeomTest {};

TEST_F(Bez3Test, ConstructionAndHeader) {
    const znCvBez3 c = Curve(1);
    EXPECT_EQ(c.Type(), ZN_KIND_CV_DATA);
    EXPECT_EQ(c.ClassCode(), 2);
    EXPECT_EQ(c.SpaceType(), 1);
    EXPECT_EQ(c.Id(), 0);
    EXPECT_EQ(c.RefCount(), 0u);
    EXPECT_EQ(c.Check(), 0);
    EXPECT_EQ(c.Degree(), 3);
    EXPECT_EQ(c.QueryFlag(), 0);
    EXPECT_EQ(c.NumControlPoints(), 4);
    const znArray<znVector> pts = c.ControlPoints();
    ASSERT_EQ(pts.Size(), 4);
    const znVector expect[4] = {kP0, kP1, kP2, kP3};
    for (int i = 0; i < 4; ++i) {
        znVector p;
        EXPECT_EQ(c.ControlPoint(&p, i), &p);
        EXPECT_TRUE(SameBits(p, expect[i]));
        EXPECT_TRUE(SameBits(pts[i], expect[i]));
    }
    // The array is the caller's own.
    EXPECT_EQ(pts.ShareCount(), 1u);

    // The Hermite form: end derivatives are three times the end handles.
    const auto h = znCvBez3::FromTangents(kP0, znVector(3, 0, 0), kP3, znVector(0, 6, 0), 2);
    EXPECT_EQ(h->SpaceType(), 2);
    EXPECT_TRUE(Near(h->P(1), kP0 + znVector(1, 0, 0)));
    EXPECT_TRUE(Near(h->P(2), kP3 - znVector(0, 2, 0)));
}

TEST_F(Bez3Test, AbsentSlotsThrowNoModule) {
    const znCvBez3 c = Curve();
    const znCvData& d = c;
    EXPECT_TRUE(ThrowsAt<znErrNoModule>([&] { d.ReservedA(); }, "znCvData", 109));
    EXPECT_TRUE(ThrowsAt<znErrNoModule>([&] { d.ReservedB(); }, "znCvData", 99));
    EXPECT_TRUE(ThrowsAt<znErrNoModule>([&] { d.ReservedC(0, 0, 0); }, "znCvData", 121));
}

TEST_F(Bez3Test, EvaluateEndsExactlyAndInsideByTheFormula) {
    const znCvBez3 c = Curve();
    znVector p, d1, d2;
    c.Evaluate(0.0, &p, &d1, &d2);
    EXPECT_TRUE(SameBits(p, kP0));
    EXPECT_TRUE(SameBits(d1, 3.0 * (kP1 - kP0)));
    EXPECT_TRUE(Near(d2, 6.0 * (kP0 - 2.0 * kP1 + kP2)));
    c.Evaluate(1.0, &p, &d1, &d2);
    EXPECT_TRUE(SameBits(p, kP3));
    EXPECT_TRUE(SameBits(d1, 3.0 * (kP3 - kP2)));
    EXPECT_TRUE(Near(d2, 6.0 * (kP1 - 2.0 * kP2 + kP3)));

    znVector v;
    EXPECT_TRUE(SameBits(*c.StartPoint(&v), kP0));
    EXPECT_TRUE(SameBits(*c.EndPoint(&v), kP3));
    EXPECT_TRUE(SameBits(*c.StartTangent(&v), 3.0 * (kP1 - kP0)));
    EXPECT_TRUE(SameBits(*c.EndTangent(&v), 3.0 * (kP3 - kP2)));
    EXPECT_EQ(c.StartPoint(nullptr), nullptr);

    c.Evaluate(0.5, &p, nullptr, nullptr);
    EXPECT_TRUE(Near(p, (kP0 + 3.0 * kP1 + 3.0 * kP2 + kP3) / 8.0, 1e-15));

    // Inside, against the power form and its derivatives; absent outputs stay absent.
    for (double t : {0.1, 0.3, 0.5, 0.77, 0.999, -0.5, 1.5}) {
        const double h = 1e-4;
        c.Evaluate(t, &p, &d1, &d2);
        EXPECT_TRUE(Near(p, PowerForm(t), 1e-13)) << t;
        EXPECT_TRUE(Near(d1, (PowerForm(t + h) - PowerForm(t - h)) / (2 * h), 1e-6)) << t;
        EXPECT_TRUE(
            Near(d2, (PowerForm(t + h) - 2.0 * PowerForm(t) + PowerForm(t - h)) / (h * h), 1e-4))
            << t;
        znVector only;
        c.Evaluate(t, nullptr, &only, nullptr);
        EXPECT_TRUE(SameBits(only, d1));
        EXPECT_TRUE(SameBits(c.PointAt(t), p));
    }
}

// Reverse runs the same cubic backwards: P'(t) = P(1 - t), exactly at the ends, with the
// first derivative negated and the second kept.
TEST_F(Bez3Test, ReversedEvaluation) {
    const znCvBez3 c = Curve();
    znCvBez3 r = Curve();
    r.Reverse();
    znVector v;
    EXPECT_TRUE(SameBits(*r.StartPoint(&v), kP3));
    EXPECT_TRUE(SameBits(*r.EndPoint(&v), kP0));
    EXPECT_TRUE(SameBits(*r.StartTangent(&v), 3.0 * (kP2 - kP3)));
    EXPECT_TRUE(SameBits(*r.EndTangent(&v), 3.0 * (kP0 - kP1)));
    for (double t : {0.0, 0.2, 0.5, 0.75, 1.0}) {
        znVector p, d1, d2, q, e1, e2;
        r.Evaluate(t, &p, &d1, &d2);
        c.Evaluate(1.0 - t, &q, &e1, &e2);
        if (t == 0.0 || t == 1.0) {
            EXPECT_TRUE(SameBits(p, q)) << t;
        }
        EXPECT_TRUE(Near(p, q, 1e-14)) << t;
        EXPECT_TRUE(Near(d1, -e1, 1e-13)) << t;
        EXPECT_TRUE(Near(d2, e2, 1e-12)) << t;
    }
    // Twice reversed is the curve itself, bit for bit.
    r.Reverse();
    EXPECT_EQ(c.IsSame(r, 1e-300), 1);
}

TEST_F(Bez3Test, CurvatureVector) {
    // A planar curve: the vector lies normal to the tangent, points to the concave side
    // and is as long as |D1 x D2| / |D1|^3.
    const znCvBez3 c(znVector(0, 0, 0), znVector(1, 1, 0), znVector(2, 1, 0), znVector(3, 0, 0));
    for (double t : {0.0, 0.25, 0.5, 1.0}) {
        znVector d1, d2, k;
        c.Evaluate(t, nullptr, &d1, &d2);
        c.CurvatureVector(t, &k);
        const double speed = d1.Length();
        EXPECT_NEAR(k.Length(), d1.Cross(d2).Length() / (speed * speed * speed), 1e-12) << t;
        EXPECT_NEAR(k * d1, 0.0, 1e-12) << t;
        EXPECT_LT(k.GetY(), 0.0) << t;
    }
    // A curve that stands still at its start has no curvature there.
    const znCvBez3 cusp(znVector(0, 0, 0), znVector(0, 0, 0), znVector(1, 1, 0), znVector(2, 0, 0));
    znVector k(9, 9, 9);
    cusp.CurvatureVector(0.0, &k);
    EXPECT_TRUE(SameBits(k, znVector()));
    cusp.CurvatureVector(0.5, nullptr);
    // No parameter, no curvature: the zero vector rather than NaN.
    for (double t : {std::nan(""), std::numeric_limits<double>::infinity(), 1e200}) {
        k = znVector(9, 9, 9);
        c.CurvatureVector(t, &k);
        EXPECT_TRUE(SameBits(k, znVector())) << t;
    }
}

TEST_F(Bez3Test, Box) {
    const znCvBez3 c(znVector(1, 5, 2), znVector(-2, 0, 7), znVector(4, 1, -3), znVector(0, 2, 1));
    const znBox b = c.Box(0.0);
    EXPECT_TRUE(SameBits(b.Min(), znVector(-2, 0, -3)));
    EXPECT_TRUE(SameBits(b.Max(), znVector(4, 5, 7)));
    EXPECT_EQ(b.SpaceType(), 0);
    EXPECT_EQ(b.Tolerance(), 1e-6);
    EXPECT_EQ(c.Box(0.25).Tolerance(), 0.25);
    // Parametric curves: the unused coordinates stay 0, the tolerance is the relative one.
    const znCvBez3 uv(znVector(1, 5, 0), znVector(-2, 0, 0), znVector(4, 1, 0), znVector(0, 2, 0),
                      1);
    EXPECT_TRUE(SameBits(uv.Box(-1.0).Max(), znVector(4, 5, 0)));
    EXPECT_EQ(uv.Box(-1.0).Tolerance(), 1e-9);
    EXPECT_EQ(uv.Box(-1.0).SpaceType(), 1);
    const znCvBez3 t(znVector(0.5, 0, 0), znVector(0.1, 0, 0), znVector(0.9, 0, 0),
                     znVector(0.7, 0, 0), 2);
    EXPECT_TRUE(SameBits(t.Box(0.0).Min(), znVector(0.1, 0, 0)));
    EXPECT_TRUE(SameBits(t.Box(0.0).Max(), znVector(0.9, 0, 0)));
}

// The yes-or-no shape tests, each with the tolerance it was given or defaulted to.
TEST_F(Bez3Test, ShapeTests) {
    const znVector a(1, 2, 3), b(4, 8, 3);
    const znVector third = (2.0 * a + b) / 3.0;
    const znVector twoThirds = (a + 2.0 * b) / 3.0;
    const znVector off(0, 0, 0.5e-6);
    enum Test { kStraight, kDegenerate };
    struct Case {
        const char* what;
        Test test;
        znVector p[4];
        int space;
        double tol;
        int answer;
    };
    const Case cases[] = {
        {"thirds of the chord", kStraight, {a, third, twoThirds, b}, 0, 0.0, 1},
        {"thirds within the tolerance", kStraight, {a, third + off, twoThirds, b}, 0, 0.0, 1},
        {"inner points swapped", kStraight, {a, twoThirds, third, b}, 0, 0.0, 0},
        {"parametric: relative tolerance", kStraight, {a, third + off, twoThirds, b}, 1, 0.0, 0},
        {"given tolerance", kStraight, {a, third + 100.0 * off, twoThirds, b}, 1, 1e-4, 1},
        {"a point", kDegenerate, {a, a, a + off, a - off}, 0, 0.0, 1},
        {"a short curve", kDegenerate, {a, a, a, a + 3.0 * off}, 0, 0.0, 0},
        {"a short curve, coarse", kDegenerate, {a, a, a, a + 3.0 * off}, 0, 1e-5, 1},
        {"parametric point", kDegenerate, {a, a, a + off, a - off}, 1, -1.0, 0},
    };
    for (const Case& c : cases) {
        const znCvBez3 bez(c.p, c.space);
        znVector s(7, 7, 7), e(8, 8, 8);
        const int r =
            c.test == kStraight ? bez.IsStraight(&s, &e, c.tol) : bez.IsDegenerate(&s, c.tol);
        EXPECT_EQ(r, c.answer) << c.what;
        if (r == 0) {
            EXPECT_TRUE(SameBits(s, znVector(7, 7, 7))) << c.what;
            EXPECT_TRUE(SameBits(e, znVector(8, 8, 8))) << c.what;
        } else if (c.test == kStraight) {
            EXPECT_TRUE(SameBits(s, c.p[0]) && SameBits(e, c.p[3])) << c.what;
        } else {
            EXPECT_TRUE(Near(s, (c.p[0] + 3.0 * c.p[1] + 3.0 * c.p[2] + c.p[3]) / 8.0)) << c.what;
        }
    }
}

TEST_F(Bez3Test, PlaneTests) {
    const znVector z(0, 0, 1);
    const znCvBez3 flat(znVector(0, 0, 2), znVector(1, 1, 2), znVector(2, 1, 2), znVector(3, 0, 2));
    EXPECT_EQ(flat.IsOnPlane(znVector(5, 5, 2), z, 0.0), 1);
    EXPECT_EQ(flat.IsOnPlane(znVector(5, 5, 2 + 2e-6), z, 0.0), 0);
    EXPECT_EQ(flat.IsOnPlane(znVector(5, 5, 2 + 2e-6), z, 1e-5), 1);
    // The plane tests default to the distance tolerance even for parametric curves.
    const znCvBez3 flatUv(znVector(0, 0, 0), znVector(1, 1, 0), znVector(2, 1, 0),
                          znVector(3, 0, 0), 1);
    EXPECT_EQ(flatUv.IsOnPlane(znVector(0, 0, 0.5e-6), z, 0.0), 1);

    struct Case {
        const char* what;
        znVector p[4];
        int answer;
        znVector normal;  // up to sign for the quadrilateral's own normal
        bool exact;
    };
    const znVector o(1, 1, 1);
    const Case cases[] = {
        {"flat in z = 2", {flat.P(0), flat.P(1), flat.P(2), flat.P(3)}, 1, z, false},
        {"twisted",
         {znVector(0, 0, 0), znVector(1, 0, 0), znVector(1, 1, 0), znVector(0, 1, 1)},
         0,
         {},
         false},
        {"straight along x",
         {o, o + znVector(1, 0, 0), o + znVector(2, 0, 0), o + znVector(3, 0, 0)},
         1,
         znVector(0, 0, 1),
         true},
        {"straight along y",
         {o, o + znVector(0, 1, 0), o + znVector(0, 2, 0), o + znVector(0, 3, 0)},
         1,
         znVector(1, 0, 0),
         true},
        {"closed straight loop",
         {o, o + znVector(1, 0, 0), o + znVector(1, 0, 0), o},
         1,
         znVector(0, 0, 1),
         true},
        {"a point", {o, o, o, o}, 1, znVector(0, 0, 1), true},
    };
    for (const Case& c : cases) {
        const znCvBez3 bez(c.p);
        znVector point(7, 7, 7), n(8, 8, 8);
        EXPECT_EQ(bez.IsPlanar(&point, &n, 0.0), c.answer) << c.what;
        if (c.answer == 0) {
            EXPECT_TRUE(SameBits(point, znVector(7, 7, 7)) && SameBits(n, znVector(8, 8, 8)))
                << c.what;
            continue;
        }
        EXPECT_TRUE(SameBits(point, c.p[0])) << c.what;
        if (c.exact) {
            EXPECT_TRUE(Near(n, c.normal)) << c.what;
        } else {
            EXPECT_TRUE(Near(n, c.normal) || Near(n, -c.normal)) << c.what;
        }
        EXPECT_EQ(bez.IsPlanar(nullptr, nullptr, 0.0), 1) << c.what;
    }
}

TEST_F(Bez3Test, IsSame) {
    const znCvBez3 c = Curve();
    const znCvBez3 near(kP0, kP1 + znVector(0, 0.5e-6, 0), kP2, kP3);
    auto reversed = c.Clone();
    reversed->Reverse();
    const znCvLine line(kP0, kP3);
    EXPECT_EQ(c.IsSame(c, 0.0), 1);
    EXPECT_EQ(c.IsSame(near, 0.0), 1);
    EXPECT_EQ(c.IsSame(near, 1e-7), 0);
    EXPECT_EQ(c.IsSame(*reversed, 0.0), 0);
    EXPECT_EQ(c.IsSame(line, 1.0), 0);
    // Parametric curves compare within the relative tolerance.
    EXPECT_EQ(znCvBez3(kP0, kP1, kP2, kP3, 1)
                  .IsSame(znCvBez3(kP0, kP1 + znVector(0, 0.5e-6, 0), kP2, kP3, 1), 0.0),
              0);
}

TEST_F(Bez3Test, NewCurvesAreFreeDataOfThisSpaceType) {
    const znCvBez3 c = Curve(2);
    const znVector x(9, 9, 9);
    std::unique_ptr<znCvData> made[] = {
        c.Clone(),
        c.ProjectToPlane(znVector(), znVector(0, 0, 1)),
        c.MoveEnd(1, x),
        c.Split(0.2, 0.6, nullptr, nullptr, nullptr),
        c.SubCurve(0.2, 0.6, nullptr, nullptr, nullptr),
        c.Join(nullptr, nullptr, nullptr, nullptr, nullptr),
    };
    for (const auto& m : made) {
        ASSERT_NE(m, nullptr);
        EXPECT_NE(m.get(), &c);
        EXPECT_EQ(m->ClassCode(), 2);
        EXPECT_EQ(m->SpaceType(), 2);
        EXPECT_EQ(m->Id(), 0);
        EXPECT_EQ(m->RefCount(), 0u);
        EXPECT_EQ(m->Flags() & (znCvBez3::kArcKnown | znCvBez3::kArcYes), 0u);
    }
    EXPECT_EQ(c.IsSame(*made[0], 1e-300), 1);
    EXPECT_EQ(c.IsSame(*made[5], 1e-300), 1);
}

TEST_F(Bez3Test, ProjectToPlaneAndMoveEnd) {
    const znCvBez3 c = Curve();
    const znVector o(0, 0, 1), n(0, 0, 1);
    const auto flat = c.ProjectToPlane(o, n);
    for (int i = 0; i < 4; ++i) {
        const znVector q = AsBez(*flat).P(i);
        EXPECT_TRUE(Near(q, znVector(c.P(i).GetX(), c.P(i).GetY(), 1.0))) << i;
    }

    const znVector x(5, 6, 7);
    struct Case {
        int side;
        int keep;
        znVector p[4];
    };
    const Case cases[] = {
        {1, 0, {x, kP1, kP2, kP3}},
        {1, 1, {x, kP1 + (x - kP0), kP2, kP3}},
        {2, 0, {kP0, kP1, kP2, x}},
        {2, 1, {kP0, kP1, kP2 + (x - kP3), x}},
        {0, 1, {kP0, kP1, kP2 + (x - kP3), x}},
    };
    for (const Case& k : cases) {
        const auto m = c.MoveEnd(k.side, x, k.keep);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(SameBits(AsBez(*m).P(i), k.p[i])) << k.side << k.keep << i;
        }
    }
    // Through the interface only the end moves.
    const znCvData& d = c;
    EXPECT_TRUE(SameBits(AsBez(*d.MoveEnd(1, x)).P(1), kP1));
}

TEST_F(Bez3Test, Split) {
    const znCvBez3 c = Curve();
    int ok = 0;
    std::unique_ptr<znCvData> before, after;
    const auto mid = c.Split(0.2, 0.6, &ok, &before, &after);
    EXPECT_EQ(ok, 1);
    ASSERT_TRUE(before && after);
    // Each piece is the curve over its range, reparametrized to [0, 1].
    struct Piece {
        const znCvData* curve;
        double a, b;
    };
    for (const Piece& p : {Piece{before.get(), 0.0, 0.2}, Piece{mid.get(), 0.2, 0.6},
                           Piece{after.get(), 0.6, 1.0}}) {
        for (double u : {0.0, 0.3, 0.5, 1.0}) {
            znVector q;
            p.curve->Evaluate(u, &q, nullptr, nullptr);
            EXPECT_TRUE(Near(q, PowerForm(p.a + (p.b - p.a) * u), 1e-14)) << p.a << " " << u;
        }
    }
    EXPECT_TRUE(SameBits(AsBez(*before).P(0), kP0));
    EXPECT_TRUE(SameBits(AsBez(*after).P(3), kP3));
    EXPECT_TRUE(SameBits(AsBez(*before).P(3), AsBez(*mid).P(0)));
    EXPECT_TRUE(SameBits(AsBez(*mid).P(3), AsBez(*after).P(0)));

    // No piece before 0 or after 1; the whole range is an exact copy.
    before = c.Clone();
    after = c.Clone();
    const auto whole = c.Split(0.0, 1.0, &ok, &before, &after);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(after, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameBits(AsBez(*whole).P(i), c.P(i)));
    // A range without finite ends: refused, not a curve of NaNs reported as a piece.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        before = c.Clone();
        ok = 7;
        EXPECT_EQ(c.Split(0.2, bad, &ok, &before, nullptr), nullptr);
        EXPECT_EQ(ok, 0);
        EXPECT_NE(before, nullptr);
        EXPECT_EQ(c.Split(bad, 0.6, &ok, nullptr, nullptr), nullptr);
    }
    // A range of one point at the start.
    const auto dot = c.Split(0.0, 0.0, &ok, nullptr, &after);
    ASSERT_NE(after, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(SameBits(AsBez(*dot).P(i), kP0));
        EXPECT_TRUE(SameBits(AsBez(*after).P(i), c.P(i)));
    }
}

TEST_F(Bez3Test, SplitThenJoinGivesTheOriginal) {
    const znCvBez3 c = Curve();
    std::unique_ptr<znCvData> first, second;
    c.Split(0.0, 0.3, nullptr, nullptr, &second);
    first = c.Split(0.0, 0.3, nullptr, nullptr, nullptr);
    int ok = 0;
    double ta = -1, tb = -1;
    const auto joined = second->Join(first.get(), nullptr, &ok, &ta, &tb);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(ok, 1);
    EXPECT_NEAR(ta, 0.3, 1e-12);
    EXPECT_EQ(tb, 1.0);
    EXPECT_EQ(c.IsSame(*joined, 0.0), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(AsBez(*joined).P(i), c.P(i), 1e-12)) << i;

    // The same from the other side, and with three pieces.
    EXPECT_EQ(c.IsSame(*first->Join(nullptr, second.get(), &ok, &ta, &tb), 0.0), 1);
    EXPECT_EQ(ta, 0.0);
    EXPECT_NEAR(tb, 0.3, 1e-12);
    std::unique_ptr<znCvData> head, tail;
    const auto mid = c.Split(0.25, 0.7, nullptr, &head, &tail);
    const auto all = mid->Join(head.get(), tail.get(), &ok, &ta, &tb);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(c.IsSame(*all, 0.0), 1);
    EXPECT_NEAR(ta, 0.25, 1e-12);
    EXPECT_NEAR(tb, 0.7, 1e-12);
}

TEST_F(Bez3Test, JoinRefusesPiecesOfDifferentCurves) {
    const znCvBez3 c = Curve();
    std::unique_ptr<znCvData> tail;
    const auto head = c.Split(0.0, 0.4, nullptr, nullptr, &tail);
    const znCvBez3& t = dynamic_cast<const znCvBez3&>(*tail);
    // A kink at the junction, a gap, a tangent piece of another cubic, a line.
    const znCvBez3 kinked(t.P(0), t.P(1) + znVector(0, 0, 0.1), t.P(2), t.P(3));
    const znCvBez3 apart(t.P(0) + znVector(0, 0, 1e-3), t.P(1) + znVector(0, 0, 1e-3), t.P(2),
                         t.P(3));
    const znCvBez3 other(t.P(0), t.P(0) + 2.0 * (t.P(1) - t.P(0)), t.P(2), t.P(3));
    const znCvLine line(t.P(0), t.P(3));
    const znCvData* refused[] = {&kinked, &apart, &other, &line};
    for (const znCvData* n : refused) {
        int ok = 7;
        double ta = 5, tb = 5;
        EXPECT_EQ(head->Join(nullptr, n, &ok, &ta, &tb), nullptr);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(ta, 5);
        EXPECT_EQ(tb, 5);
    }
    // Pieces in the wrong order do not join either.
    int ok = 7;
    EXPECT_EQ(head->Join(tail.get(), nullptr, &ok, nullptr, nullptr), nullptr);
    EXPECT_EQ(ok, 0);
}

TEST_F(Bez3Test, SubCurve) {
    const znCvBez3 c = Curve();
    struct Case {
        double a, b;
    };
    for (const Case k : {Case{0.2, 0.6}, Case{-0.5, 1.5}, Case{0.9, 0.1}, Case{0.0, 1.0}}) {
        int ok = 0;
        double u0 = 0, u1 = 0;
        const auto s = c.SubCurve(k.a, k.b, &ok, &u0, &u1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(ok, 1);
        EXPECT_NEAR(u0, -k.a / (k.b - k.a), 1e-15);
        EXPECT_NEAR(u1, (1 - k.a) / (k.b - k.a), 1e-15);
        for (double u : {0.0, 0.25, 1.0}) {
            znVector q;
            s->Evaluate(u, &q, nullptr, nullptr);
            EXPECT_TRUE(Near(q, PowerForm(k.a + (k.b - k.a) * u), 1e-13)) << k.a << " " << u;
        }
        // The old ends sit at u0 and u1.
        znVector q;
        s->Evaluate(u0, &q, nullptr, nullptr);
        EXPECT_TRUE(Near(q, kP0, 1e-12));
        s->Evaluate(u1, &q, nullptr, nullptr);
        EXPECT_TRUE(Near(q, kP3, 1e-12));
    }
    // An empty range cannot be stretched to [0, 1]: refused, not a curve of NaNs.
    int ok = 7;
    double u0 = 3, u1 = 4;
    EXPECT_EQ(c.SubCurve(0.4, 0.4, &ok, &u0, &u1), nullptr);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(u0, 3);
    EXPECT_EQ(u1, 4);
    EXPECT_EQ(c.SubCurve(0.4, std::nan(""), &ok, nullptr, nullptr), nullptr);
}

// Every motion moves the four points as points and forgets the cached arc answer.
TEST_F(Bez3Test, MotionsMoveThePointsAndClearTheArcCache) {
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    const znVector arc[4] = {znVector(1, 0, 0), znVector(1, k, 0), znVector(k, 1, 0),
                             znVector(0, 1, 0)};
    znMatrix squash;
    squash.Element(1, 1) = 0.5;
    squash.SetFlags(0, 0);
    const znVector v(0.5, -1, 2), c(1, 2, 3), axis(0, 0, 1), n(0, 1, 0);
    struct Case {
        const char* what;
        std::function<znCvData&(znCvData&)> motion;
        std::function<void(znVector&)> onPoint;
        int stillArc;
    };
    const Case cases[] = {
        {"translate", [&](znCvData& d) -> znCvData& { return d.Translate(v); },
         [&](znVector& p) { p += v; }, 1},
        {"rotate", [&](znCvData& d) -> znCvData& { return d.Rotate(c, axis, 0.7); },
         [&](znVector& p) { p.RotateAbout(c, axis, 0.7); }, 1},
        {"scale", [&](znCvData& d) -> znCvData& { return d.Scale(c, 2.5); },
         [&](znVector& p) { p.ScaleAbout(c, 2.5); }, 1},
        {"mirror", [&](znCvData& d) -> znCvData& { return d.Mirror(c, n); },
         [&](znVector& p) { p.Mirror(c, n); }, 1},
        {"squash", [&](znCvData& d) -> znCvData& { return d.Transform(squash); },
         [&](znVector& p) { p.TransformBy(squash, 1); }, 0},
    };
    for (const Case& m : cases) {
        znCvBez3 bez(arc);
        EXPECT_EQ(bez.IsCircularArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), 1);
        EXPECT_NE(bez.Flags() & znCvBez3::kArcKnown, 0u);
        EXPECT_EQ(&m.motion(bez), &bez) << m.what;
        EXPECT_EQ(bez.Flags() & (znCvBez3::kArcKnown | znCvBez3::kArcYes), 0u) << m.what;
        for (int i = 0; i < 4; ++i) {
            znVector p = arc[i];
            m.onPoint(p);
            EXPECT_TRUE(SameBits(bez.P(i), p)) << m.what << i;
        }
        EXPECT_EQ(bez.IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0), m.stillArc)
            << m.what;
    }

    znCvBez3 bez(arc);
    bez.IsArc(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0);
    EXPECT_EQ(&bez.Reverse(), &bez);
    EXPECT_EQ(bez.Flags() & (znCvBez3::kArcKnown | znCvBez3::kArcYes), 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameBits(bez.P(i), arc[3 - i]));
    EXPECT_EQ(bez.ClassCode(), 2);
}

// ---- the "bez3   " record ----

class Bez3RecordTest : public RecordModeTest {
  protected:
    // Values that survive the 16 significant digits of text mode, or that need every
    // bit in binary mode.
    znCvBez3 Sample(int space) const {
        const double d = Text() ? 1.0 : 3.0;
        return znCvBez3(znVector(1.25 / d, -2.5, 1e-300), znVector(0.1 / d, 7.0, -3.75e12),
                        znVector(-0.0, 4.0 / d, 0.5), znVector(2.0, -9.0 / d, 6.125), space);
    }
};

TEST_P(Bez3RecordTest, RoundTrip) {
    for (int space = 0; space <= 2; ++space) {
        const znCvBez3 c = Sample(space);
        int len = 0;
        const auto buf = c.Write(Text(), len);
        const std::string rec = Framed(buf, len);
        int used = -1;
        const znCvBez3 back(Text(), rec.data(), static_cast<int>(rec.size()), used);
        EXPECT_EQ(used, len);
        EXPECT_EQ(back.ClassCode(), 2);
        EXPECT_EQ(back.SpaceType(), space);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(SameBits(back.P(i), c.P(i))) << space << i;
        // Through the interface as well.
        int len2 = 0;
        const znCvData& d = c;
        d.Write(Text(), len2);
        EXPECT_EQ(len2, len);
    }
}

// A record cut anywhere before its end reads nothing and throws nothing.
TEST_P(Bez3RecordTest, ShortRecordUsesNothing) {
    int len = 0;
    const auto buf = Sample(1).Write(Text(), len);
    // Text mode: the unterminated record itself is short, its last number having no end.
    const int last = Text() ? len : len - 1;
    for (int n = 0; n <= last; ++n) {
        const std::string cut(buf.get(), static_cast<std::size_t>(n));
        int used = -1;
        const znCvBez3 x(Text(), cut.data(), n, used);
        EXPECT_EQ(used, 0) << "cut at " << n;
    }
    int used = -1;
    const znCvBez3 none(Text(), nullptr, 0, used);
    EXPECT_EQ(used, 0);
}

TEST_P(Bez3RecordTest, AnotherTagIsAFormatError) {
    int len = 0;
    const auto buf = znCvLine(znVector(1, 2, 3), znVector(4, 5, 6)).Write(Text(), len);
    const std::string rec = Framed(buf, len);
    int used = -1;
    EXPECT_TRUE(ThrowsAt<znErrInvFormat>(
        [&] { znCvBez3(Text(), rec.data(), static_cast<int>(rec.size()), used); }, "znCvBez3",
        1338));
    EXPECT_EQ(used, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, Bez3RecordTest, ::testing::ValuesIn(kRecordModes),
                         [](const auto& info) { return std::string(info.param.name); });

class Bez3RecordLayoutTest : public GeomTest {};

TEST_F(Bez3RecordLayoutTest, Layout) {
    const znCvBez3 c(znVector(1, 0, 0), znVector(0, 2, 0), znVector(0, 0, 3), znVector(-1, 0, 0),
                     2);
    int len = 0;
    auto buf = c.Write(1, len);
    const std::string text(buf.get(), static_cast<std::size_t>(len));
    EXPECT_EQ(text.rfind("\tbez3   \t2\n\t1.000000000000000e+00\t0", 0), 0u) << text;
    // The tag line, then the four points on lines of their own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 1 + 1 + 12);

    // Binary: the tag padded to 8, the space type, four vectors of 24 bytes.
    for (int swap : {1, 0}) {
        znStr::SwapScope scope(*zn_Str, swap);
        buf = c.Write(0, len);
        EXPECT_EQ(len, 8 + 4 + 96);
        EXPECT_EQ(std::string(buf.get(), 8), std::string("bez3   \0", 8));
        EXPECT_EQ(buf[swap ? 8 : 11], 2);
    }
}

TEST_F(Bez3RecordLayoutTest, MalformedRecords) {
    const std::string v = "\t0\t0\t0";
    const std::string points = v + "\n" + v + "\n" + v + "\n" + v + "\n";
    struct Case {
        const char* what;
        std::string text;
        const char* file;
        int line;
    };
    const Case cases[] = {
        {"line tag", "\tline   \t0\n" + points, "znCvBez3", 1338},
        {"greg3 tag", "\tgreg3  \t0\n" + points, "znCvBez3", 1338},
        {"space type 3", "\tbez3   \t3\n" + points, "znCvBez3", 1343},
        {"space type -1", "\tbez3   \t-1\n" + points, "znCvBez3", 1343},
        {"not a number", "\tbez3   \t0\n\tnan\t0\t0\n" + v + "\n" + v + "\n" + v + "\n", "znStr",
         371},
        {"infinite", "\tbez3   \t0\n" + v + "\n" + v + "\n" + v + "\n\t0\t-inf\t0\n", "znStr", 371},
    };
    for (const Case& c : cases) {
        int used = -1;
        EXPECT_TRUE(ThrowsAt<znErrInvFormat>(
            [&] { znCvBez3(1, c.text.data(), static_cast<int>(c.text.size()), used); }, c.file,
            c.line))
            << c.what;
    }
    // Binary: a space type out of range and a stored NaN.
    int len = 0;
    auto buf = Curve().Write(0, len);
    std::string rec(buf.get(), static_cast<std::size_t>(len));
    rec[8] = 5;
    int used = -1;
    EXPECT_TRUE(
        ThrowsAt<znErrInvFormat>([&] { znCvBez3(0, rec.data(), len, used); }, "znCvBez3", 1343));
    rec[8] = 0;
    const double nan = std::nan("");
    std::memcpy(&rec[12 + 24 * 2 + 8], &nan, 8);
    EXPECT_THROW(znCvBez3(0, rec.data(), len, used), znErrInvFormat);
}

}  // namespace
