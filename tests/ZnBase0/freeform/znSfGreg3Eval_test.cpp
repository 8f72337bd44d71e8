// Gregory patch evaluation: exact corners and edges, the bicubic case, derivatives against
// finite differences, degenerate normals, principal curvatures and area.
#include <gtest/gtest.h>

#include <cmath>

#include "GeomTestWorld.h"
#include "Greg3Kit.h"
#include "znSfGreg3.h"

namespace {

using greg3test::WarpedPoints;

// Everything one evaluation can give.
struct Eval {
    znVector P, Su, Sv, N, Suu, Suv, Svu, Svv, Nu, Nv;
};

Eval All(const znSfGreg3& g, double u, double v) {
    Eval e;
    g.Evaluate(u, v, &e.P, &e.Su, &e.Sv, &e.N, &e.Suu, &e.Suv, &e.Svu, &e.Svv, &e.Nu, &e.Nv);
    return e;
}

// Position, first derivatives and normal only: the corner and edge paths.
Eval First(const znSfGreg3& g, double u, double v, bool normal = false) {
    Eval e;
    g.Evaluate(u, v, &e.P, &e.Su, &e.Sv, normal ? &e.N : nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr);
    return e;
}

// De Casteljau on the rows, then on the column: independent of the Bernstein sums.
znVector Casteljau(const znVector* q, double t) {
    znVector a[4] = {q[0], q[1], q[2], q[3]};
    for (int r = 3; r > 0; --r)
        for (int k = 0; k < r; ++k)
            a[k] = (1.0 - t) * a[k] + t * a[k + 1];
    return a[0];
}

znVector Bicubic(const znVector* p, double u, double v) {
    znVector col[4];
    for (int j = 0; j < 4; ++j)
        col[j] = Casteljau(p + 4 * j, u);
    return Casteljau(col, v);
}

// The blended form: each inner point replaced by (B inner + A twin) / (A + B).
znVector Blended(const znVector* p, double u, double v) {
    const double A = u * (1.0 - u), B = v * (1.0 - v);
    znVector q[16];
    for (int i = 0; i < 16; ++i)
        q[i] = p[i];
    const int inner[4] = {5, 6, 9, 10};
    for (int k = 0; k < 4; ++k)
        q[inner[k]] = (B * p[inner[k]] + A * p[16 + k]) / (A + B);
    return Bicubic(q, u, v);
}

class Greg3EvalTest : public GeomTest {
  protected:
    znSfGreg3 Patch() const {
        znVector p[20];
        WarpedPoints(p);
        return znSfGreg3(p, 0);
    }
};

TEST_F(Greg3EvalTest, CornersComeFromControlPoints) {
    const znSfGreg3 g = Patch();
    const struct {
        double u, v;
        int p, su1, su0, sv1, sv0;
    } corners[] = {{0, 0, 0, 1, 0, 4, 0},
                   {1, 0, 3, 3, 2, 7, 3},
                   {0, 1, 12, 13, 12, 12, 8},
                   {1, 1, 15, 15, 14, 15, 11}};
    for (const auto& c : corners) {
        for (bool normal : {false, true}) {
            const Eval e = First(g, c.u, c.v, normal);
            EXPECT_TRUE(SameBits(e.P, g.P(c.p))) << c.p << normal;
            EXPECT_TRUE(Near(e.Su, 3.0 * (g.P(c.su1) - g.P(c.su0)), 1e-14)) << c.p << normal;
            EXPECT_TRUE(Near(e.Sv, 3.0 * (g.P(c.sv1) - g.P(c.sv0)), 1e-14)) << c.p << normal;
        }
        const Eval e = First(g, c.u, c.v);
        EXPECT_TRUE(SameBits(e.Su, 3.0 * (g.P(c.su1) - g.P(c.su0))));
        EXPECT_TRUE(SameBits(e.Sv, 3.0 * (g.P(c.sv1) - g.P(c.sv0))));
        // The general path agrees there as well.
        const Eval a = All(g, c.u, c.v);
        EXPECT_TRUE(Near(a.P, e.P, 1e-14));
        EXPECT_TRUE(Near(a.Su, e.Su, 1e-13));
        EXPECT_TRUE(Near(a.Sv, e.Sv, 1e-13));
    }
}

TEST_F(Greg3EvalTest, EqualTwinsGiveTheBicubicPatch) {
    znVector p[20];
    WarpedPoints(p);
    const znSfGreg3 bicubic(p, 1);
    for (double u : {0.0, 0.13, 0.5, 0.77, 1.0}) {
        for (double v : {0.0, 0.21, 0.5, 0.9, 1.0}) {
            EXPECT_TRUE(Near(All(bicubic, u, v).P, Bicubic(p, u, v), 1e-13)) << u << " " << v;
            EXPECT_TRUE(Near(First(bicubic, u, v, true).P, Bicubic(p, u, v), 1e-13));
        }
    }
    // The general patch is the blend of inner points and twins.
    const znSfGreg3 g(p, 0);
    for (double u : {0.13, 0.5, 0.77, 1.5}) {
        for (double v : {0.21, 0.5, 0.9}) {
            EXPECT_TRUE(Near(All(g, u, v).P, Blended(p, u, v), 1e-12)) << u << " " << v;
            EXPECT_FALSE(Near(All(g, u, v).P, Bicubic(p, u, v), 1e-6)) << u << " " << v;
        }
    }
}

// Every derivative output against central differences of the one below it.
TEST_F(Greg3EvalTest, DerivativesMatchFiniteDifferences) {
    const znSfGreg3 g = Patch();
    const double h = 1e-5;
    const struct {
        double u, v;
    } at[] = {{0.3, 0.4}, {0.5, 0.5}, {0.85, 0.1}, {0.02, 0.97}, {1.5, 0.5}};
    for (const auto& a : at) {
        const Eval e = All(g, a.u, a.v);
        const Eval pu = All(g, a.u + h, a.v), mu = All(g, a.u - h, a.v);
        const Eval pv = All(g, a.u, a.v + h), mv = All(g, a.u, a.v - h);
        const double s = 1.0 / (2.0 * h);
        const double tol = 2e-6;
        EXPECT_TRUE(Near(e.Su, (pu.P - mu.P) * s, tol)) << a.u << " " << a.v;
        EXPECT_TRUE(Near(e.Sv, (pv.P - mv.P) * s, tol)) << a.u << " " << a.v;
        EXPECT_TRUE(Near(e.Suu, (pu.Su - mu.Su) * s, tol)) << a.u << " " << a.v;
        EXPECT_TRUE(Near(e.Svv, (pv.Sv - mv.Sv) * s, tol)) << a.u << " " << a.v;
        EXPECT_TRUE(Near(e.Suv, (pv.Su - mv.Su) * s, tol)) << a.u << " " << a.v;
        EXPECT_TRUE(Near(e.Suv, (pu.Sv - mu.Sv) * s, tol)) << a.u << " " << a.v;
        EXPECT_TRUE(SameBits(e.Svu, e.Suv));
        EXPECT_TRUE(Near(e.Nu, (pu.N - mu.N) * s, tol)) << a.u << " " << a.v;
        EXPECT_TRUE(Near(e.Nv, (pv.N - mv.N) * s, tol)) << a.u << " " << a.v;
        EXPECT_NEAR(e.N.Length(), 1.0, 1e-14);
        EXPECT_TRUE(Near(e.N * e.N.Length(), e.Su.Cross(e.Sv) / e.Su.Cross(e.Sv).Length(), 1e-14));
    }
}

TEST_F(Greg3EvalTest, EdgePathAgreesWithGeneralPath) {
    const znSfGreg3 g = Patch();
    const struct { double u, v; } at[] = {{0.5, 0.0}, {0.3, 1.0}, {0.0, 0.6}, {1.0, 0.25}};
    for (const auto& a : at) {
        const Eval edge = First(g, a.u, a.v, true);
        const Eval general = All(g, a.u, a.v);
        EXPECT_TRUE(Near(edge.P, general.P, 1e-13)) << a.u << " " << a.v;
        EXPECT_TRUE(Near(edge.Su, general.Su, 1e-12)) << a.u << " " << a.v;
        EXPECT_TRUE(Near(edge.Sv, general.Sv, 1e-12)) << a.u << " " << a.v;
        EXPECT_TRUE(Near(edge.N, general.N, 1e-12)) << a.u << " " << a.v;
        // Without a normal the edge path answers as well.
        const Eval plain = First(g, a.u, a.v);
        EXPECT_TRUE(SameBits(plain.P, edge.P));
        EXPECT_TRUE(SameBits(plain.Su, edge.Su));
    }
}

// Which control points each edge derivative may depend on.
TEST_F(Greg3EvalTest, EdgesDependOnTheRightInnerPoints) {
    znVector p[20];
    WarpedPoints(p);
    const znSfGreg3 g(p, 0);
    struct Case {
        const char* what;
        int moved;
        double u, v;
        bool pChanges, suChanges, svChanges;
    };
    const Case cases[] = {
        {"u=0, twin", 16, 0.0, 0.4, false, false, false},
        {"u=0, inner", 5, 0.0, 0.4, false, true, false},
        {"u=1, twin", 19, 1.0, 0.7, false, false, false},
        {"u=1, inner", 10, 1.0, 0.7, false, true, false},
        {"v=0, inner", 5, 0.4, 0.0, false, false, false},
        {"v=0, inner 6", 6, 0.4, 0.0, false, false, false},
        {"v=0, twin", 16, 0.4, 0.0, false, false, true},
        {"v=0, twin 17", 17, 0.4, 0.0, false, false, true},
        {"v=1, twin", 18, 0.6, 1.0, false, false, true},
        {"inside, twin 19", 19, 0.6, 0.6, true, true, true},
    };
    for (const Case& c : cases) {
        znVector q[20];
        for (int i = 0; i < 20; ++i)
            q[i] = p[i];
        q[c.moved] += znVector(0.3, -0.2, 0.5);
        const znSfGreg3 h(q, 0);
        for (bool normal : {false, true}) {
            const Eval a = First(g, c.u, c.v, normal);
            const Eval b = First(h, c.u, c.v, normal);
            EXPECT_EQ(!SameBits(a.P, b.P), c.pChanges) << c.what;
            EXPECT_EQ(!SameBits(a.Su, b.Su), c.suChanges) << c.what;
            EXPECT_EQ(!SameBits(a.Sv, b.Sv), c.svChanges) << c.what;
        }
    }
    // With equal twins the inner points govern every edge.
    znVector q[20];
    for (int i = 0; i < 20; ++i)
        q[i] = p[i];
    q[5] += znVector(0, 0, 1);
    EXPECT_FALSE(
        SameBits(First(znSfGreg3(p, 1), 0.4, 0.0).Sv, First(znSfGreg3(q, 1), 0.4, 0.0).Sv));
}

TEST_F(Greg3EvalTest, FlatPatchHasThePlaneNormal) {
    // An uneven planar grid with twins in the plane, tilted out of the axes.
    const znVector o(1, 2, 3);
    const znVector a(0.6, 0.8, 0.0);
    const znVector b(-0.48, 0.36, 0.8);
    const znVector n = a.Cross(b) / a.Cross(b).Length();
    znVector p[20];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            p[i + 4 * j] = o + (i + 0.1 * j) * a + (j + 0.05 * i * i) * b;
    p[16] = p[5] + 0.2 * a - 0.1 * b;
    p[17] = p[6] - 0.1 * a;
    p[18] = p[9] + 0.1 * b;
    p[19] = p[10] + 0.15 * a + 0.05 * b;
    const znSfGreg3 g(p, 0);
    for (double u : {0.0, 0.25, 0.5, 1.0}) {
        for (double v : {0.0, 0.4, 1.0}) {
            const Eval e = All(g, u, v);
            EXPECT_TRUE(Near(e.N, n, 1e-12)) << u << " " << v;
            EXPECT_TRUE(Near(e.Nu, znVector(), 1e-12));
            EXPECT_TRUE(Near(e.Nv, znVector(), 1e-12));
            EXPECT_TRUE(Near(First(g, u, v, true).N, n, 1e-12)) << u << " " << v;
            EXPECT_NEAR((e.P - o) * n, 0.0, 1e-12);
        }
    }
}

TEST_F(Greg3EvalTest, CollapsedEdgeGetsTheNeighbouringNormal) {
    // A triangle-like patch: the edge v = 0 collapsed onto P0.
    znVector p[20];
    WarpedPoints(p);
    for (int i = 1; i < 4; ++i)
        p[i] = p[0];
    const znSfGreg3 g(p, 0);
    znVector expect = (p[7] - p[3]).Cross(p[4] - p[0]);
    expect = expect / expect.Length();
    for (double u : {0.0, 0.5, 1.0}) {
        EXPECT_TRUE(Near(First(g, u, 0.0, true).N, expect, 1e-14)) << u;
        EXPECT_TRUE(Near(All(g, u, 0.0).N, expect, 1e-14)) << u;
    }
    // It points the way the normal points just beside the edge.
    EXPECT_GT(All(g, 0.5, 1e-3).N * expect, 0.9);
    // Where the derivatives vanish the normal's derivatives are reported as zero.
    const Eval e = All(g, 0.5, 0.0);
    EXPECT_TRUE(std::isfinite(e.Nu.GetX()) && std::isfinite(e.Nv.GetZ()));

    // A point patch has no normal at all.
    for (znVector& q : p)
        q = znVector(1, 1, 1);
    EXPECT_TRUE(SameBits(First(znSfGreg3(p, 0), 0.5, 0.0, true).N, znVector()));
}

// z = c(x) + c(y) over x = 2u - 1, y = 2v - 1 in Bezier form; the control values of x^2
// are 1, -1/3, -1/3, 1.
znSfGreg3 Quadric(bool bothWays) {
    const double x[4] = {-1.0, -1.0 / 3.0, 1.0 / 3.0, 1.0};
    const double sq[4] = {1.0, -1.0 / 3.0, -1.0 / 3.0, 1.0};
    znVector p[20];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            p[i + 4 * j] = znVector(x[i], x[j], 0.5 * sq[i] + (bothWays ? 0.5 * sq[j] : 0.0));
    return znSfGreg3(p, 1);
}

TEST_F(Greg3EvalTest, PrincipalCurvatures) {
    // Paraboloid z = (x^2 + y^2) / 2: umbilic at the apex with both curvatures 1.
    {
        const znSfGreg3 g = Quadric(true);
        znVector n, d1, d2;
        double k1 = 0, k2 = 0;
        EXPECT_EQ(g.PrincipalCurvatures(0.5, 0.5, &n, &d1, &d2, &k1, &k2), 1);
        EXPECT_NEAR(k1, 1.0, 1e-12);
        EXPECT_NEAR(k2, 1.0, 1e-12);
        EXPECT_TRUE(Near(n, znVector(0, 0, 1), 1e-14));
        EXPECT_TRUE(Near(d1, znVector(1, 0, 0), 1e-14));
        EXPECT_TRUE(Near(d2, znVector(0, 1, 0), 1e-14));
        // Through the interface.
        double c1 = 0;
        EXPECT_EQ(g.Curvature(0.5, 0.5, nullptr, nullptr, nullptr, &c1, nullptr), 1);
        EXPECT_NEAR(c1, 1.0, 1e-12);
    }
    // Parabolic cylinder z = x^2 / 2: flat along the rulings, curvature 1 across them.
    {
        const znSfGreg3 g = Quadric(false);
        znVector d1, d2;
        double k1 = 7, k2 = 7;
        EXPECT_EQ(g.PrincipalCurvatures(0.5, 0.3, nullptr, &d1, &d2, &k1, &k2), 0);
        EXPECT_NEAR(k1, 0.0, 1e-12);
        EXPECT_NEAR(k2, 1.0, 1e-12);
        EXPECT_TRUE(Near(d1, znVector(0, 1, 0), 1e-12));
        EXPECT_TRUE(Near(d2, znVector(1, 0, 0), 1e-12));
    }
    // A point patch: no tangent plane, no curvature, nothing undefined.
    {
        znVector p[20];
        const znSfGreg3 g(p, 0);
        znVector d1(9, 9, 9);
        double k1 = 7, k2 = 7;
        EXPECT_EQ(g.PrincipalCurvatures(0.5, 0.5, nullptr, &d1, nullptr, &k1, &k2), 1);
        EXPECT_EQ(k1, 0.0);
        EXPECT_EQ(k2, 0.0);
        EXPECT_TRUE(SameBits(d1, znVector(9, 9, 9)));
    }
}

TEST_F(Greg3EvalTest, Area) {
    znVector p[20];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            p[i + 4 * j] = znVector(i / 3.0, j / 3.0, 0.0);
    const znSfGreg3 square(p, 1);
    EXPECT_NEAR(square.Area(0.0, 0.0, 1.0, 1.0), 1.0, 1e-8);
    EXPECT_NEAR(square.Area(0.25, 0.5, 0.75, 1.0), 0.25, 1e-8);
    // The paraboloid over [-1, 1]^2: the integral of sqrt(1 + x^2 + y^2).
    EXPECT_NEAR(Quadric(true).Area(0.0, 0.0, 1.0, 1.0), 5.1231569, 1e-6);
}

}  // namespace
