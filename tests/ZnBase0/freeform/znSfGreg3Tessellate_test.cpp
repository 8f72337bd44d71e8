// The grid operation of the Gregory patch: layout, parameters, points and normals of the
// uniform, refined, extrusion and adaptive grids checked against the patch evaluation;
// refinement that stops where the grid is flat; determinism; bad counts and tolerances.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "GeomTestWorld.h"
#include "Greg3Kit.h"
#include "znError.h"
#include "znSfGreg3.h"

namespace {

using greg3test::WarpedPoints;

struct Grid {
    int nu = -1;
    int nv = -1;
    znArray<znVector> params, points, normals;
};

Grid Tessellate(const znSfGreg3& g, int mode, int count, double tol) {
    Grid r;
    g.TessellateGrid(mode, count, &r.nu, &r.nv, &r.params, &r.points, &r.normals, tol);
    return r;
}

bool SameGrid(const Grid& a, const Grid& b) {
    if (a.nu != b.nu || a.nv != b.nv) return false;
    const znArray<znVector>* x[3] = {&a.params, &a.points, &a.normals};
    const znArray<znVector>* y[3] = {&b.params, &b.points, &b.normals};
    for (int k = 0; k < 3; ++k) {
        if (x[k]->Size() != y[k]->Size()) return false;
        for (int i = 0; i < x[k]->Size(); ++i)
            if (!SameBits((*x[k])[i], (*y[k])[i])) return false;
    }
    return true;
}

using greg3test::PointAt;

using greg3test::NormalAt;

// Every entry's point and normal are the patch's at its parameters, the parameters form a
// full grid (one u per column, one v per row, both increasing, corners exactly 0 and 1).
::testing::AssertionResult ConsistentGrid(const znSfGreg3& g, const Grid& r) {
    const int n = r.nu * r.nv;
    if (r.nu < 2 || r.nv < 2 || r.params.Size() != n || r.points.Size() != n ||
        r.normals.Size() != n) {
        return ::testing::AssertionFailure() << "sizes " << r.nu << " x " << r.nv;
    }
    const znVector corners[4] = {r.params[0], r.params[r.nu - 1], r.params[r.nu * (r.nv - 1)],
                                 r.params[n - 1]};
    const znVector expected[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (int c = 0; c < 4; ++c)
        if (!SameBits(corners[c], expected[c])) return ::testing::AssertionFailure() << "corner";
    for (int i = 0; i < r.nv; ++i) {
        for (int j = 0; j < r.nu; ++j) {
            const int k = i * r.nu + j;
            const znVector& q = r.params[k];
            if (q.GetX() != r.params[j].GetX() || q.GetY() != r.params[i * r.nu].GetY() ||
                q.GetZ() != 0.0) {
                return ::testing::AssertionFailure() << "not a grid at " << k;
            }
            if (j > 0 && !(q.GetX() > r.params[k - 1].GetX()))
                return ::testing::AssertionFailure() << "u order at " << k;
            if (i > 0 && !(q.GetY() > r.params[k - r.nu].GetY()))
                return ::testing::AssertionFailure() << "v order at " << k;
            if (!Near(r.points[k], PointAt(g, q.GetX(), q.GetY()), 1e-12))
                return ::testing::AssertionFailure() << "point " << k;
            if (!Near(r.normals[k], NormalAt(g, q.GetX(), q.GetY()), 1e-12))
                return ::testing::AssertionFailure() << "normal " << k;
        }
    }
    return ::testing::AssertionSuccess();
}

znSfGreg3 WarpedPatch() {
    znVector p[20];
    WarpedPoints(p);
    return znSfGreg3(p, 0);
}

// A flat unit square with evenly spaced points, lifted by z = scale * b(i) b(j), where
// b = (0, 1/3, -1/3, 0) is u (1 - u)(1 - 2u) in the Bernstein basis: zero on the edges,
// the diagonals' crossing and the middle lines, equal and of the opposite sign of scale at
// the quarter points (0.75, 0.25) and (0.25, 0.75).
znSfGreg3 SquarePatch(double scale) {
    static constexpr double b[4] = {0.0, 1.0 / 3.0, -1.0 / 3.0, 0.0};
    znVector p[20];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            p[i + 4 * j] = znVector(i / 3.0, j / 3.0, scale * b[i] * b[j]);
    return znSfGreg3(p, 1);
}

// A straight extrusion of a curved row along y, every column straight and evenly spaced.
znSfGreg3 ExtrudedPatch() {
    znVector p[20];
    const znVector row[4] = {{0, 0, 0}, {1, 0, 1}, {2, 0, -1}, {3, 0, 0.5}};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            p[i + 4 * j] = row[i] + znVector(0.0, 2.0 * j, 0.0);
    return znSfGreg3(p, 1);
}

class Greg3TessellateTest : public GeomTest {};

// The plain uniform grid: (count + 1)^2 entries in row order, u fastest.
TEST_F(Greg3TessellateTest, UniformGridLayout) {
    const znSfGreg3 g = WarpedPatch();
    for (int count : {1, 3, 4, 6}) {
        SCOPED_TRACE(count);
        const Grid r = Tessellate(g, 1, count, 0.0);
        ASSERT_EQ(r.nu, count + 1);
        ASSERT_EQ(r.nv, count + 1);
        EXPECT_TRUE(ConsistentGrid(g, r));
        for (int k = 0; k < r.nu * r.nv; ++k) {
            EXPECT_EQ(r.params[k].GetX(), static_cast<double>(k % r.nu) / count) << k;
            EXPECT_EQ(r.params[k].GetY(), static_cast<double>(k / r.nu) / count) << k;
        }
        EXPECT_TRUE(SameBits(r.points[0], g.P(0)));
        EXPECT_TRUE(SameBits(r.points[r.nu - 1], g.P(3)));
        EXPECT_TRUE(SameBits(r.points[r.nu * (r.nv - 1)], g.P(12)));
        EXPECT_TRUE(SameBits(r.points[r.nu * r.nv - 1], g.P(15)));
    }
    const Grid d = Tessellate(g, 1, 4, 0.0);
    EXPECT_TRUE(SameBits(d.params[7], znVector(0.5, 0.25, 0.0)));
}

// The display mesh asks for points and then, with the same arguments, for the
// parameters: both calls must describe one grid.
TEST_F(Greg3TessellateTest, SameArgumentsGiveTheSameGrid) {
    const znSfGreg3 g = WarpedPatch();
    const struct {
        int mode, count;
        double tol;
    } cases[] = {{1, 4, 0.0}, {1, 5, 0.0}, {0, 7, 0.0}, {1, 12, 0.01}, {2, 4, 0.01}, {2, 6, 0.002}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.count << " " << c.tol);
        const Grid a = Tessellate(g, c.mode, c.count, c.tol);
        EXPECT_TRUE(SameGrid(a, Tessellate(g, c.mode, c.count, c.tol)));
        EXPECT_TRUE(SameGrid(a, Tessellate(g, c.mode, -c.count, c.tol)));
        int nu = 0;
        int nv = 0;
        znArray<znVector> params;
        g.TessellateGrid(c.mode, c.count, &nu, &nv, &params, nullptr, nullptr, c.tol);
        EXPECT_EQ(nu, a.nu);
        EXPECT_EQ(nv, a.nv);
        ASSERT_EQ(params.Size(), a.params.Size());
        for (int k = 0; k < params.Size(); ++k)
            EXPECT_TRUE(SameBits(params[k], a.params[k])) << k;
    }
}

// Mode 2 without a tolerance is mode 1; below the angle tolerance it is raised to it.
TEST_F(Greg3TessellateTest, ModeAndToleranceChoices) {
    const znSfGreg3 g = WarpedPatch();
    EXPECT_TRUE(SameGrid(Tessellate(g, 2, 4, 0.0), Tessellate(g, 1, 4, 0.0)));
    EXPECT_TRUE(SameGrid(Tessellate(g, 7, 4, -1.0), Tessellate(g, 1, 4, 0.0)));
    EXPECT_TRUE(SameGrid(Tessellate(g, 2, 6, 0.0001), Tessellate(g, 2, 6, 0.001)));
    // At exactly the angle tolerance the uniform grid is not refined.
    const Grid r = Tessellate(g, 1, 6, 0.001);
    EXPECT_EQ(r.nu, 7);
    EXPECT_EQ(r.nv, 7);
}

// The refined grid grows 1, 2, 4, 6, ... steps until the midpoint of every cell lies on
// its test diagonal, and never beyond the count.
TEST_F(Greg3TessellateTest, RefinedGridStopsWhenFlat) {
    const znSfGreg3 g = WarpedPatch();
    const double tol = 0.01;
    const Grid r = Tessellate(g, 1, 40, tol);
    ASSERT_EQ(r.nu, r.nv);
    const int m = r.nu - 1;
    EXPECT_LT(m, 40);
    EXPECT_EQ(m % 2, 0);
    EXPECT_TRUE(ConsistentGrid(g, r));
    const bool diagonalA = (g.P(3) - g.P(12)).Length2() >= (g.P(0) - g.P(15)).Length2();
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) {
            const znVector X = PointAt(g, (j + 0.5) / m, (i + 0.5) / m);
            const znVector a = r.points[i * r.nu + (diagonalA ? j : j + 1)];
            const znVector b = r.points[(i + 1) * r.nu + (diagonalA ? j + 1 : j)];
            const znVector d = b - a;
            const double off = znVector::Cross(d, X - a).Length() / d.Length();
            EXPECT_LE(off, tol + 1e-9) << i << "," << j;
        }
    }
    // One step fewer in the sequence would not have been flat.
    const Grid coarser = Tessellate(g, 1, m - 2 > 0 ? m - 2 : 1, 0.0);
    bool someCellFails = false;
    const int mc = coarser.nu - 1;
    for (int i = 0; i < mc && !someCellFails; ++i) {
        for (int j = 0; j < mc && !someCellFails; ++j) {
            const znVector X = PointAt(g, (j + 0.5) / mc, (i + 0.5) / mc);
            const znVector a = coarser.points[i * coarser.nu + (diagonalA ? j : j + 1)];
            const znVector b = coarser.points[(i + 1) * coarser.nu + (diagonalA ? j + 1 : j)];
            someCellFails = X.OnLine(a, b, tol) == 0;
        }
    }
    EXPECT_TRUE(someCellFails);

    // A tolerance barely above the angle tolerance runs into the count: 1, 2, 4, 5.
    const Grid capped = Tessellate(g, 1, 5, 0.0011);
    EXPECT_EQ(capped.nu, 6);
    EXPECT_TRUE(ConsistentGrid(g, capped));
    // Without any output array the refinement still runs and reports the same counts.
    int nu = 0;
    int nv = 0;
    g.TessellateGrid(1, 40, &nu, &nv, nullptr, nullptr, nullptr, tol);
    EXPECT_EQ(nu, r.nu);
    EXPECT_EQ(nv, r.nv);
}

// A flat patch needs no refinement at all; for the single first cell only a bulge above
// the corner triangles counts, one below them never does.
TEST_F(Greg3TessellateTest, FirstCellQuarterPointsAreSigned) {
    // The quarter points lie at z = -scale (3/32)^2 = -scale * 0.0087890625.
    const double below = 10.0 / 0.0087890625;
    const struct {
        double scale;
        bool refines;
    } cases[] = {{0.0, false}, {below, false}, {-below, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const znSfGreg3 g = SquarePatch(c.scale);
        ASSERT_NEAR(PointAt(g, 0.75, 0.25).GetZ(), -c.scale * 0.0087890625, 1e-9);
        ASSERT_NEAR(PointAt(g, 0.25, 0.75).GetZ(), -c.scale * 0.0087890625, 1e-9);
        ASSERT_NEAR(PointAt(g, 0.5, 0.5).GetZ(), 0.0, 1e-9);
        const Grid r = Tessellate(g, 1, 8, 0.01);
        EXPECT_EQ(r.nu > 2, c.refines);
        EXPECT_EQ(r.nv, r.nu);
    }
    // With count 1 nothing is ever tested.
    EXPECT_EQ(Tessellate(SquarePatch(-below), 1, 1, 0.01).nu, 2);
}

// An extruded patch is sampled on its two boundary lines across the straight direction,
// in mode 0 only; its transpose on the two columns.
TEST_F(Greg3TessellateTest, ExtrusionGetsTwoLines) {
    znSfGreg3 g = ExtrudedPatch();
    for (int count : {3, 4}) {
        SCOPED_TRACE(count);
        const Grid r = Tessellate(g, 0, count, 0.0);
        ASSERT_EQ(r.nu, count + 1);
        ASSERT_EQ(r.nv, 2);
        EXPECT_TRUE(ConsistentGrid(g, r));
        for (int j = 0; j <= count; ++j) {
            EXPECT_EQ(r.params[j].GetY(), 0.0);
            EXPECT_EQ(r.params[count + 1 + j].GetY(), 1.0);
        }
        const Grid full = Tessellate(g, 1, count, 0.0);
        EXPECT_EQ(full.nv, count + 1);
    }
    // The refinement works on the same two rows.
    const Grid refined = Tessellate(g, 0, 4, 0.0011);
    EXPECT_EQ(refined.nv, 2);
    EXPECT_LE(refined.nu, 5);
    EXPECT_TRUE(ConsistentGrid(g, refined));

    g.Reverse();
    for (int count : {3, 4}) {
        const Grid t = Tessellate(g, 0, count, 0.0);
        ASSERT_EQ(t.nu, 2);
        ASSERT_EQ(t.nv, count + 1);
        EXPECT_TRUE(ConsistentGrid(g, t));
    }
}

class Greg3AdaptiveTest : public GeomTest {};

TEST_F(Greg3AdaptiveTest, FlatPatchStaysCoarse) {
    const znSfGreg3 g = SquarePatch(0.0);
    const struct { int count, n; } cases[] = {{4, 3}, {1, 2}, {0, 2}, {50, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const Grid r = Tessellate(g, 2, c.count, 0.001);
        EXPECT_EQ(r.nu, c.n);
        EXPECT_EQ(r.nv, c.n);
        EXPECT_TRUE(ConsistentGrid(g, r));
    }
}

// A warped patch refines within its split budget; every inserted line is a whole grid
// line with its points and normals from the evaluation.
TEST_F(Greg3AdaptiveTest, WarpedPatchRefinesWithinBudget) {
    const znSfGreg3 g = SquarePatch(50.0);
    const Grid r4 = Tessellate(g, 2, 4, 0.001);
    EXPECT_GT(r4.nu * r4.nv, 9);
    EXPECT_LE(r4.nu, 5);
    EXPECT_LE(r4.nv, 5);
    EXPECT_TRUE(ConsistentGrid(g, r4));

    // Budget 0: one column pass splits the only interval, then the refinement stops.
    const Grid r1 = Tessellate(g, 2, 1, 0.001);
    EXPECT_EQ(r1.nu, 3);
    EXPECT_EQ(r1.nv, 2);

    // The direction code decides which lines go first.
    const struct { int code, nu, nv; } cases[] = {{0, 3, 2}, {3, 3, 2}, {1, 2, 3}};
    for (const auto& c : cases) {
        Grid r;
        g.TessellateAdaptive(&r.nu, &r.nv, &r.params, &r.points, &r.normals, 0.001, 1, c.code);
        EXPECT_EQ(r.nu, c.nu) << c.code;
        EXPECT_EQ(r.nv, c.nv) << c.code;
        EXPECT_TRUE(ConsistentGrid(g, r));
    }

    // A larger budget makes a finer grid, all of whose lines are still whole.
    const Grid r12 = Tessellate(g, 2, 12, 0.001);
    EXPECT_GT(r12.nu * r12.nv, r4.nu * r4.nv);
    EXPECT_TRUE(ConsistentGrid(g, r12));
}

// Degenerate and wild patches end within the budget: a single point, a three-sided
// patch (its edge v = 1 collapsed onto one apex) and one whose points jump by a million.
TEST_F(Greg3AdaptiveTest, DegenerateInputTerminates) {
    znVector same[20];
    for (znVector& p : same)
        p = znVector(1, 2, 3);
    znVector apex[20];
    WarpedPoints(apex);
    for (int k = 12; k < 16; ++k)
        apex[k] = znVector(1.5, 3.0, 2.0);
    znVector wild[20];
    for (int k = 0; k < 20; ++k)
        wild[k] = znVector(k % 4, k / 4, (k % 2 == 0 ? 1e6 : -1e6) * (k % 3));
    const znVector* patches[3] = {same, apex, wild};
    for (const znVector* p : patches) {
        const znSfGreg3 g(p, 0);
        for (int count : {1, 16, 64}) {
            SCOPED_TRACE(count);
            const Grid r = Tessellate(g, 2, count, 0.001);
            ASSERT_GE(r.nu, 2);
            ASSERT_GE(r.nv, 2);
            EXPECT_LE(r.nu + r.nv, 4 * count + 8);
            EXPECT_EQ(r.points.Size(), r.nu * r.nv);
            const Grid refined = Tessellate(g, 1, count, 0.01);
            EXPECT_LE(refined.nu, count + 1);
            EXPECT_EQ(refined.normals.Size(), refined.nu * refined.nv);
        }
    }
}

// Counts beyond what any grid needs are refused before anything is allocated, the
// caller's arrays untouched; a zero count gives the corner grid; odd tolerances do not
// break the choice of grid.
TEST_F(Greg3TessellateTest, BadCountsAndTolerances) {
    const znSfGreg3 g = WarpedPatch();
    for (int count :
         {INT_MIN, INT_MAX, znSfGreg3::kMaxGridCount + 1, -znSfGreg3::kMaxGridCount - 1}) {
        for (int mode : {0, 1, 2}) {
            Grid r;
            r.points.SetSize(3);
            EXPECT_THROW(
                g.TessellateGrid(mode, count, &r.nu, &r.nv, &r.params, &r.points, &r.normals, 0.01),
                znErrNoMemory)
                << count << " " << mode;
            EXPECT_EQ(r.nu, -1);
            EXPECT_EQ(r.points.Size(), 3);
        }
    }
    const Grid zero = Tessellate(g, 1, 0, 0.0);
    EXPECT_EQ(zero.nu, 2);
    EXPECT_TRUE(ConsistentGrid(g, zero));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(SameGrid(Tessellate(g, 2, 4, nan), Tessellate(g, 1, 4, 0.0)));
    EXPECT_EQ(Tessellate(g, 1, 30, inf).nu, 2);
    EXPECT_EQ(Tessellate(g, 2, 30, inf).nu, 3);
}

// The caller's arrays may share their blocks with other holders, who must not see the
// grid written into them.
TEST_F(Greg3TessellateTest, SharedOutputArraysAreNotWrittenThrough) {
    const znSfGreg3 g = WarpedPatch();
    for (int mode : {1, 2}) {
        znArray<znVector> mine(25);
        const znArray<znVector> theirs = mine;
        int nu = 0;
        int nv = 0;
        g.TessellateGrid(mode, 4, &nu, &nv, nullptr, &mine, nullptr, mode == 2 ? 0.01 : 0.0);
        ASSERT_EQ(theirs.Size(), 25);
        for (int k = 0; k < 25; ++k)
            EXPECT_TRUE(SameBits(theirs[k], znVector())) << k;
        EXPECT_EQ(mine.Size(), nu * nv);
    }
}

}  // namespace
