// Plane surface data.
#include "znSfPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "GeomTestWorld.h"
#include "znCvLine.h"
#include "znError.h"
#include "znMatrix.h"

namespace {

// An oblique right-handed frame, so that no coordinate axis hides a swapped term.
const znVector kO(1.0, -2.0, 0.5);
const znVector kU(2.0 / 3.0, 2.0 / 3.0, 1.0 / 3.0);
const znVector kV(-2.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0);
const znVector kN(1.0 / 3.0, -2.0 / 3.0, 2.0 / 3.0);

// The plane over X in [0.5, 3], Y in [-1, 1] with the given orientation code.
std::unique_ptr<znSfPlane> PlaneWithCode(int code) {
    auto p = std::make_unique<znSfPlane>();
    p->Init(1.0, 1.0, kO, kU, kV, kN, 0.5, -1.0, 3.0, 1.0);
    if (code >= 4) p->Reverse();
    p->RotateParameters(code & 3);
    return p;
}

std::vector<znVector> Corners(const znSfPlane& p) {
    return {p.PointAt(0, 0), p.PointAt(1, 0), p.PointAt(1, 1), p.PointAt(0, 1)};
}

// Whether the two planes cover the same rectangle, whatever their parameterisations.
bool SameRectangle(const znSfPlane& a, const znSfPlane& b) {
    for (const znVector& c : Corners(a)) {
        bool found = false;
        for (const znVector& d : Corners(b))
            found = found || (c - d).Length() < 1e-12;
        if (!found) return false;
    }
    return true;
}

znSfPlane& AsPlane(znSfData& d) {
    return static_cast<znSfPlane&>(d);
}

class PlaneCodeTest : public GeomTestP<int> {
  protected:
    void SetUp() override {
        GeomTestP<int>::SetUp();
        plane_ = PlaneWithCode(GetParam());
    }
    std::unique_ptr<znSfPlane> plane_;
};

TEST_P(PlaneCodeTest, MapAndDerivatives) {
    const znSfPlane& p = *plane_;
    ASSERT_EQ(p.Orientation(), GetParam());
    ASSERT_EQ(p.Check(), 0);
    const double h = 0.125;
    for (double u : {0.0, 0.25, 0.7, 1.0}) {
        for (double v : {0.0, 0.4, 1.0}) {
            znVector s, du, dv, n, f[6];
            for (znVector& x : f)
                x = znVector(9, 9, 9);
            EXPECT_EQ(p.Evaluate(u, v, &s, &du, &dv, &n, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]),
                      0);
            for (const znVector& x : f)
                EXPECT_TRUE(SameBits(x, znVector()));
            EXPECT_TRUE(SameBits(s, p.PointAt(u, v)));
            double pu = -1, pv = -1;
            p.ParamsOf(s, &pu, &pv);
            EXPECT_NEAR(pu, u, 1e-14);
            EXPECT_NEAR(pv, v, 1e-14);
            // The derivatives are those of the map (which is linear).
            EXPECT_TRUE(Near(du, (p.PointAt(u + h, v) - s) / h, 1e-12));
            EXPECT_TRUE(Near(dv, (p.PointAt(u, v + h) - s) / h, 1e-12));
            znVector cross = du.Cross(dv);
            cross.Normalize();
            EXPECT_TRUE(Near(cross, n, 1e-12));
            EXPECT_TRUE(Near(n, p.SurfaceNormal(), 0.0));
        }
    }
    EXPECT_TRUE(Near(p.SurfaceNormal(), GetParam() < 4 ? kN : -kN, 0.0));
    znVector origin, uDir, vDir, normal, du, dv;
    double uLen = 0, vLen = 0;
    EXPECT_EQ(p.Frame(&origin, &uDir, &vDir, &normal, &uLen, &vLen, 0.0), 1);
    p.Evaluate(0, 0, nullptr, &du, &dv, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr);
    EXPECT_TRUE(SameBits(origin, p.Corner()));
    EXPECT_TRUE(Near(uDir * uLen, du));
    EXPECT_TRUE(Near(vDir * vLen, dv));
    EXPECT_TRUE(Near(normal, p.SurfaceNormal(), 0.0));
    EXPECT_NEAR(p.Area(0, 0, 1, 1), 5.0, 1e-12);
    EXPECT_NEAR(p.Area(1, 0, 0, 0.5), -2.5, 1e-12);
}

TEST_P(PlaneCodeTest, TurningAndMirroringKeepThePlane) {
    znSfPlane& p = *plane_;
    const std::unique_ptr<znSfData> before = p.Clone();
    p.Reverse().Reverse();
    EXPECT_EQ(p.Orientation(), GetParam());
    p.RotateParameters(4);
    EXPECT_EQ(p.Orientation(), GetParam());
    p.RotateParameters(-1).RotateParameters(1);
    EXPECT_EQ(p.Orientation(), GetParam());
    EXPECT_EQ(p.IsSame(*before, 0.0), 1);
    for (int k = 1; k < 4; ++k) {
        auto q = p.Clone();
        q->RotateParameters(k);
        EXPECT_NE(q->Orientation(), GetParam());
        EXPECT_EQ(q->Orientation() & 4, GetParam() & 4);
        EXPECT_TRUE(SameRectangle(AsPlane(*q), p));
        EXPECT_EQ(q->IsSame(p, 0.0), 0);  // same geometry, another code
        q->Reverse();
        EXPECT_TRUE(SameRectangle(AsPlane(*q), p));
    }
}

TEST_P(PlaneCodeTest, MeshesAndGrids) {
    const znSfPlane& p = *plane_;
    const znPolygon mesh = p.TriangleMesh(0, 1, 0, 0.0);
    ASSERT_EQ(mesh.Points().Size(), 4);
    ASSERT_EQ(mesh.Normals().Size(), 4);
    EXPECT_EQ(mesh.Flags(), 3u);
    const std::int32_t runs[8] = {0, 1, 2, -1, 0, 2, 3, -1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mesh.PointRuns()[i], runs[i]);
    // Both triangles turn counter-clockwise about the surface normal.
    const znVector* c = mesh.Points().Data();
    EXPECT_TRUE(Near(c[0].TriangleNormal(c[1], c[2]), p.SurfaceNormal(), 1e-12));
    EXPECT_TRUE(Near(c[0].TriangleNormal(c[2], c[3]), p.SurfaceNormal(), 1e-12));
    EXPECT_TRUE(SameBits(mesh.Normals()[3], p.SurfaceNormal()));
    EXPECT_EQ(p.TriangleMesh(0, 0, 0, 0.0).Normals().Size(), 0);

    int nu = 0, nv = 0;
    znArray<znVector> params, points, normals;
    p.TessellateGrid(0, 50, &nu, &nv, &params, &points, &normals, 0.0);
    EXPECT_EQ(nu, 2);
    EXPECT_EQ(nv, 2);
    ASSERT_EQ(points.Size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(SameBits(points[i], p.PointAt(params[i].GetX(), params[i].GetY())));
        EXPECT_TRUE(SameBits(normals[i], p.SurfaceNormal()));
    }
    EXPECT_TRUE(SameBits(params[1], znVector(1, 0, 0)));

    const znBox box = p.Box(0.0);
    EXPECT_EQ(box.Tolerance(), 1e-6);
    for (const znVector& x : Corners(p))
        EXPECT_TRUE(box.Contains(x));
}

TEST_P(PlaneCodeTest, CurvesOfThePlane) {
    const znSfPlane& p = *plane_;
    for (int dir : {1, 3}) {
        auto iso = p.IsoCurve(dir, 0.3);
        const auto& line = static_cast<const znCvLine&>(*iso);
        EXPECT_TRUE(SameBits(line.P0(), dir == 1 ? p.PointAt(0.3, 0) : p.PointAt(0, 0.3)));
        EXPECT_TRUE(SameBits(line.P1(), dir == 1 ? p.PointAt(0.3, 1) : p.PointAt(1, 0.3)));
    }
    std::unique_ptr<znCvData> edge;
    znVector sweep;
    int kind = 0;
    EXPECT_EQ(p.EdgeCurve(&edge, &sweep, &kind, 0.0), 1);
    EXPECT_EQ(kind, 1);
    EXPECT_TRUE(SameBits(static_cast<znCvLine&>(*edge).P1(), p.PointAt(1, 0)));
    EXPECT_TRUE(Near(sweep, p.PointAt(0, 1) - p.PointAt(0, 0), 0.0));
}

// Pieces keep the parameterisation: a piece's (a, b) is this plane's point at the
// corresponding parameters, and joining the pieces gives this plane back.
TEST_P(PlaneCodeTest, SplitSubSurfaceJoin) {
    const znSfPlane& p = *plane_;
    for (int dir : {1, 3}) {
        // This plane's point at parameter t in direction dir and s across it.
        auto at = [&](double t, double s) { return dir == 1 ? p.PointAt(t, s) : p.PointAt(s, t); };
        auto covers = [&](const znSfData& piece, double t0, double t1) {
            const znSfPlane& q = static_cast<const znSfPlane&>(piece);
            bool ok = q.Check() == 0 && q.Orientation() == p.Orientation();
            for (double a : {0.0, 0.5, 1.0}) {
                for (double s : {0.0, 1.0}) {
                    const znVector got = dir == 1 ? q.PointAt(a, s) : q.PointAt(s, a);
                    ok = ok && (got - at(t0 + (t1 - t0) * a, s)).Length() < 1e-12;
                }
            }
            return ok;
        };
        int ok = 0;
        std::unique_ptr<znSfData> before, after;
        auto mid = p.Split(dir, 0.25, 0.75, &ok, &before, &after);
        EXPECT_EQ(ok, 1);
        ASSERT_TRUE(mid && before && after);
        EXPECT_TRUE(covers(*mid, 0.25, 0.75)) << dir;
        EXPECT_TRUE(covers(*before, 0.0, 0.25)) << dir;
        EXPECT_TRUE(covers(*after, 0.75, 1.0)) << dir;

        double tA = 0, tB = 0;
        auto whole = mid->Join(dir, before.get(), after.get(), &ok, &tA, &tB);
        ASSERT_NE(whole, nullptr) << dir;
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(whole->IsSame(p, 1e-12), 1) << dir;
        EXPECT_NEAR(tA, 0.25, 1e-12);
        EXPECT_NEAR(tB, 0.75, 1e-12);
        auto left = mid->Join(dir, before.get(), nullptr, &ok, &tA, &tB);
        ASSERT_NE(left, nullptr);
        EXPECT_TRUE(covers(*left, 0.0, 0.75)) << dir;
        EXPECT_NEAR(tA, 1.0 / 3.0, 1e-12);
        EXPECT_NEAR(tB, 1.0, 1e-12);
        // Pieces in the wrong order, or of the other direction, do not join.
        EXPECT_EQ(mid->Join(dir, after.get(), nullptr, &ok, nullptr, nullptr), nullptr);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(mid->Join(dir, nullptr, before.get(), &ok, nullptr, nullptr), nullptr);
        EXPECT_EQ(mid->Join(4 - dir, before.get(), nullptr, &ok, nullptr, nullptr), nullptr);

        double start = 0, end = 0;
        auto longer = p.SubSurface(dir, -1.0, 2.0, &ok, &start, &end);
        EXPECT_TRUE(covers(*longer, -1.0, 2.0)) << dir;
        EXPECT_NEAR(start, 1.0 / 3.0, 1e-15);
        EXPECT_NEAR(end, 2.0 / 3.0, 1e-15);

        // Cuts at the ends make no empty pieces; an empty range makes none at all.
        EXPECT_NE(p.Split(dir, 0.0, 1.0, &ok, &before, &after), nullptr);
        EXPECT_EQ(before, nullptr);
        EXPECT_EQ(after, nullptr);
        EXPECT_EQ(p.Split(dir, 0.5, 0.5, &ok, nullptr, nullptr), nullptr);
        EXPECT_EQ(ok, 1);
    }
}

TEST_P(PlaneCodeTest, Projection) {
    const znSfPlane& p = *plane_;
    const znVector onPlane = p.PointAt(0.3, 0.6);
    const znVector q = onPlane + 2.0 * kN;
    znVector foot;
    double u = -1, v = -1, dist = -1;
    EXPECT_EQ(p.ProjectPoint(q, &foot, &u, &v, &dist, 1, 0.0, 0, 0.0, 0.0), 1);
    EXPECT_TRUE(Near(foot, onPlane));
    EXPECT_NEAR(u, 0.3, 1e-14);
    EXPECT_NEAR(v, 0.6, 1e-14);
    EXPECT_NEAR(dist, 2.0, 1e-14);
    EXPECT_EQ(p.ProjectPoint(q, &foot, &u, &v, &dist, 1, 1.5, 0, 0.0, 0.0), 0);

    // Over the plane but outside the rectangle: refused inside, foot and distance given.
    const znVector outside = p.PointAt(1.5, 0.5) - 0.5 * kN;
    foot = znVector();
    dist = -1;
    EXPECT_EQ(p.ProjectPoint(outside, &foot, &u, &v, &dist, 1, 0.0, 0, 0.0, 0.0), 0);
    EXPECT_TRUE(Near(foot, p.PointAt(1.5, 0.5)));
    EXPECT_NEAR(dist, 0.5, 1e-14);
    EXPECT_EQ(p.ProjectPoint(outside, nullptr, &u, &v, nullptr, 0, 0.0, 0, 0.0, 0.0), 1);
    EXPECT_NEAR(u, 1.5, 1e-14);

    // Above, on and below, measured along N whatever the code.
    EXPECT_EQ(p.ProjectPoint(q, &foot, &u, &v), 0);
    EXPECT_EQ(p.ProjectPoint(onPlane + 0.5e-6 * kN, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(p.ProjectPoint(outside, nullptr, &u, &v), 2);
    EXPECT_NEAR(v, 0.5, 1e-14);
}

INSTANTIATE_TEST_SUITE_P(AllCodes, PlaneCodeTest, ::testing::Range(0, 8));

class PlaneTest : public GeomTest {};

// Init picks the code from the rectangle's directions so that S(0, 0) is (ua, va) and
// S(1, 1) is (ub, vb), in axis units times the factors.
TEST_F(PlaneTest, InitCodes) {
    struct Case {
        double ua, va, ub, vb;
        int code;
    };
    const Case cases[] = {
        {1, 2, 4, 6, 0}, {4, 6, 1, 2, 2}, {1, 6, 4, 2, 5}, {4, 2, 1, 6, 7}, {1, 2, 1, 2, 0},
    };
    const double fu = 2.0, fv = 0.5;
    for (const Case& c : cases) {
        znSfPlane p;
        p.Init(fu, fv, kO, kU, kV, kN, c.ua, c.va, c.ub, c.vb);
        EXPECT_EQ(p.Orientation(), c.code);
        EXPECT_EQ(p.ParamScale(1), std::fabs(c.ub - c.ua) * fu);
        auto plane = [&](double x, double y) { return kO + x * fu * kU + y * fv * kV; };
        EXPECT_TRUE(Near(p.PointAt(0, 0), plane(c.ua, c.va), 1e-12)) << c.code;
        EXPECT_TRUE(Near(p.PointAt(1, 1), plane(c.ub, c.vb), 1e-12)) << c.code;
    }
}

TEST_F(PlaneTest, PlaneFromNormal) {
    for (const znVector& n : {znVector(0, 0, 1), znVector(1, 0, 0), znVector(0, -1, 0), kN}) {
        const znSfPlane p(kO, n);
        EXPECT_EQ(p.Check(), 0);
        znVector o, u, v, normal;
        EXPECT_TRUE(SameBits(*p.Origin(&o), kO));
        EXPECT_TRUE(SameBits(*p.Normal(&normal), n));
        p.UAxis(&u);
        p.VAxis(&v);
        EXPECT_TRUE(Near(u.Cross(v), n));
        EXPECT_EQ(p.Orientation(), 0);
        EXPECT_EQ(p.ParamScale(3), 1.0);
        znVector e1, e2;
        double k1 = -1, k2 = -1;
        EXPECT_EQ(p.Curvature(0.5, 0.5, nullptr, &e1, &e2, &k1, &k2), 1);
        // Two orthonormal directions in the plane; a plane bends in neither.
        EXPECT_NEAR(e1.Length(), 1.0, 1e-15);
        EXPECT_NEAR(e2.Length(), 1.0, 1e-15);
        EXPECT_NEAR(e1 * e2, 0.0, 1e-15);
        EXPECT_NEAR(e1 * n, 0.0, 1e-15);
        EXPECT_NEAR(e2 * n, 0.0, 1e-15);
        EXPECT_EQ(k1, 0.0);
        EXPECT_EQ(k2, 0.0);
    }
}

TEST_F(PlaneTest, ParameterRange) {
    znSfPlane p;
    p.Init(1.0, 1.0, kO, kU, kV, kN, 1.0, 3.0, 5.0, 4.0);
    EXPECT_EQ(p.ParamScale(1), 4.0);
    EXPECT_EQ(p.ParamScale(3), 1.0);
    EXPECT_EQ(p.ParamShift(1), 0.0);
    EXPECT_EQ(p.ParamStart(1), 0.25);
    EXPECT_EQ(p.ParamStart(3), 3.0);
    EXPECT_EQ(p.ParamEnd(1), 1.25);
    EXPECT_EQ(p.ParamEnd(3), 4.0);
    EXPECT_EQ(p.ParamStart(2), 0.0);
    EXPECT_EQ(p.ParamEnd(2), 0.0);
}

// Every motion moves the points of the plane as it moves any point, and keeps it sound.
TEST_F(PlaneTest, Motions) {
    const double pi = std::acos(-1.0);
    const znVector c(0.5, 1, -1), axis(0, 0.6, 0.8);
    znMatrix rigid;
    rigid.Rotate(axis, 0.7);
    rigid.Translate(znVector(3, 0, -2));
    struct Case {
        const char* what;
        std::function<void(znSfData&)> move;
        std::function<znVector(znVector)> image;
    };
    const Case cases[] = {
        {"translate", [](znSfData& p) { p.Translate(znVector(1, 2, 3)); },
         [](znVector x) { return x + znVector(1, 2, 3); }},
        {"rotate", [&](znSfData& p) { p.Rotate(c, axis, pi / 3); },
         [&](znVector x) {
             x.RotateAbout(c, axis, pi / 3);
             return x;
         }},
        {"scale", [&](znSfData& p) { p.Scale(c, 2.5); },
         [&](znVector x) {
             x.ScaleAbout(c, 2.5);
             return x;
         }},
        {"mirror", [&](znSfData& p) { p.Mirror(c, kV); },
         [&](znVector x) {
             x.Mirror(c, kV);
             return x;
         }},
        {"transform", [&](znSfData& p) { p.Transform(rigid); },
         [&](znVector x) {
             x.Transform(rigid);
             return x;
         }},
    };
    for (int code = 0; code < 8; ++code) {
        for (const Case& m : cases) {
            auto p = PlaneWithCode(code);
            const auto before = p->Clone();
            m.move(*p);
            EXPECT_EQ(p->Check(), 0) << m.what;
            for (double u : {0.0, 0.3, 1.0}) {
                for (double v : {0.0, 0.8}) {
                    const znVector want = m.image(AsPlane(*before).PointAt(u, v));
                    EXPECT_TRUE(Near(p->PointAt(u, v), want, 1e-12)) << m.what << " " << code;
                }
            }
        }
    }
}

TEST_F(PlaneTest, TransformNeedsARigidMatrix) {
    auto p = PlaneWithCode(3);
    const auto before = p->Clone();
    znMatrix scaling;
    scaling.Scale(2.0);
    ASSERT_FALSE(scaling.Rigid());
    EXPECT_TRUE(ThrowsAt<znErrInvSfType>([&] { p->Transform(scaling); }, "znSfPlane", 1404));
    EXPECT_EQ(p->IsSame(*before, 1e-300), 1);
}

TEST_F(PlaneTest, IntersectLine) {
    znSfPlane p;
    p.Init(1, 1, znVector(0, 0, 1), znVector(1, 0, 0), znVector(0, 1, 0), znVector(0, 0, 1), 0, 0,
           4, 2);
    struct Case {
        const char* what;
        znVector a, b;
        int answer;
        double t, u, v;
    };
    const Case cases[] = {
        {"crossing", {1, 1, 0}, {1, 1, 4}, 3, 0.25, 0.25, 0.5},
        {"crossing outside the rectangle", {8, 1, 3}, {8, 1, 2}, 3, 2.0, 2.0, 0.5},
        {"parallel above", {0, 0, 2}, {1, 1, 2}, 0, -1, -1, -1},
        {"in the plane", {0, 0, 1}, {3, 1, 1}, 1, -1, -1, -1},
        {"degenerate on the plane", {2, 1, 1}, {2, 1, 1 + 1e-7}, 1, -1, 0.5, 0.5},
        {"degenerate off the plane", {2, 1, 1.5}, {2, 1, 1.5}, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        const znCvLine line(c.a, c.b);
        znVector point(-1, -1, -1);
        double t = -1, u = -1, v = -1;
        EXPECT_EQ(p.IntersectLine(line, &point, &u, &v, &t), c.answer) << c.what;
        EXPECT_NEAR(t, c.t, 1e-12) << c.what;
        EXPECT_NEAR(u, c.u, 1e-12) << c.what;
        EXPECT_NEAR(v, c.v, 1e-12) << c.what;
        if (c.answer == 3) {
            EXPECT_TRUE(Near(point, line.Evaluate(t)));
            znVector viaLine;
            EXPECT_EQ(line.IntersectPlane(p, &viaLine, nullptr, nullptr, nullptr), 3);
            EXPECT_TRUE(SameBits(viaLine, point));
        }
    }
}

TEST_F(PlaneTest, IntersectPlane) {
    const znSfPlane floor(znVector(0, 0, 1), znVector(0, 0, 1));
    const znSfPlane wall(znVector(2, 5, 0), znVector(std::sqrt(0.5), std::sqrt(0.5), 0));
    znCvLine line{znVector(), znVector()};
    EXPECT_EQ(floor.IntersectPlane(wall, &line), 3);
    for (const znVector& x : {line.P0(), line.P1()}) {
        EXPECT_NEAR((x - znVector(0, 0, 1)) * znVector(0, 0, 1), 0.0, 1e-12);
        EXPECT_NEAR((x - znVector(2, 5, 0)) * znVector(std::sqrt(0.5), std::sqrt(0.5), 0), 0.0,
                    1e-12);
    }
    EXPECT_NEAR((line.P1() - line.P0()).Length(), 1.0, 1e-12);
    EXPECT_EQ(floor.IntersectPlane(wall, nullptr), 3);
    EXPECT_EQ(
        floor.IntersectPlane(znSfPlane(znVector(5, 5, 1 + 0.5e-6), znVector(0, 0, -1)), nullptr),
        1);
    EXPECT_EQ(floor.IntersectPlane(znSfPlane(znVector(5, 5, 2), znVector(0, 0, 1)), nullptr), 0);
}

TEST_F(PlaneTest, Sameness) {
    auto p = PlaneWithCode(5);
    auto q = p->Clone();
    EXPECT_EQ(p->IsSame(*q, 0.0), 1);
    q->Translate(znVector(0, 0, 2e-6));
    EXPECT_EQ(p->IsSame(*q, 0.0), 0);
    EXPECT_EQ(p->IsSame(*q, 1e-5), 1);
    // The frame compares at the relative tolerance whatever distance tolerance is given.
    auto r = p->Clone();
    r->Rotate(kO, kN, 1e-6);
    EXPECT_EQ(p->IsSame(*r, 1.0), 0);
}

}  // namespace
