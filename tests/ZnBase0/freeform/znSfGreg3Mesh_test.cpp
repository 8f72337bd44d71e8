// Gregory patch triangle mesh: triangles of a grid built here by evaluation, the diagonal
// choice, orientation against the surface normals, repaired normals along collapsed edges,
// and the mesh of the patch's own tessellation grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GeomTestWorld.h"
#include "Greg3Kit.h"
#include "znError.h"
#include "znSfGreg3.h"

namespace {

using greg3test::WarpedPoints;

struct Grid {
    int nu = 0, nv = 0;
    znArray<znVector> params, points, normals;
};

// A uniform grid, u fastest, evaluated point by point.
Grid MakeGrid(const znSfGreg3& g, int nu, int nv) {
    Grid grid;
    grid.nu = nu;
    grid.nv = nv;
    grid.params = znArray<znVector>(nu * nv);
    grid.points = znArray<znVector>(nu * nv);
    grid.normals = znArray<znVector>(nu * nv);
    for (int r = 0; r < nv; ++r) {
        for (int c = 0; c < nu; ++c) {
            const double u = nu > 1 ? double(c) / (nu - 1) : 0.0;
            const double v = nv > 1 ? double(r) / (nv - 1) : 0.0;
            const int k = r * nu + c;
            grid.params[k] = znVector(u, v, 0.0);
            g.Evaluate(u, v, &grid.points[k], nullptr, nullptr, &grid.normals[k], nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr);
        }
    }
    return grid;
}

std::vector<std::vector<int>> Triangles(const znPolygon& mesh) {
    std::vector<std::vector<int>> tris;
    std::vector<int> run;
    const znArray<std::int32_t>& runs = mesh.PointRuns();
    for (int i = 0; i < runs.Size(); ++i) {
        if (runs[i] < 0) {
            tris.push_back(run);
            run.clear();
        } else {
            run.push_back(runs[i]);
        }
    }
    EXPECT_TRUE(run.empty()) << "last run not closed";
    return tris;
}

znSfGreg3 Warped() {
    znVector p[20];
    WarpedPoints(p);
    return znSfGreg3(p, 0);
}

// A flat parallelogram: S(u, v) = u a + v b.
znSfGreg3 Parallelogram(const znVector& a, const znVector& b) {
    znVector p[20];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            p[i + 4 * j] = (i / 3.0) * a + (j / 3.0) * b;
    return znSfGreg3(p, 1);
}

class Greg3MeshTest : public GeomTest {};

TEST_F(Greg3MeshTest, TrianglesCoverTheGridCells) {
    const znSfGreg3 g = Warped();
    const int sizes[][2] = {{2, 2}, {5, 5}, {4, 3}, {2, 6}, {7, 2}, {1, 4}, {3, 1}};
    for (const auto& s : sizes) {
        const int nu = s[0], nv = s[1];
        SCOPED_TRACE(std::to_string(nu) + " x " + std::to_string(nv));
        const Grid grid = MakeGrid(g, nu, nv);
        const znPolygon mesh = g.MeshFromGrid(nu, nv, grid.points, &grid.normals);
        EXPECT_EQ(mesh.Flags(), 3u);
        ASSERT_EQ(mesh.Points().Size(), nu * nv);
        for (int k = 0; k < nu * nv; ++k)
            EXPECT_TRUE(SameBits(mesh.Points()[k], grid.points[k]));
        EXPECT_EQ(mesh.Normals().Size(), nu * nv);
        EXPECT_EQ(mesh.TexCoords().Size(), 0);
        const auto tris = Triangles(mesh);
        const int cells = (nu > 1 && nv > 1) ? (nu - 1) * (nv - 1) : 0;
        ASSERT_EQ(static_cast<int>(tris.size()), 2 * cells);
        // Triangles 2c and 2c + 1 belong to cell c and together use its four corners.
        for (int t = 0; t < static_cast<int>(tris.size()); t += 2) {
            const int cell = t / 2, r = cell / (nu - 1), c = cell % (nu - 1);
            const int m = r * nu + c;
            const std::set<int> corners = {m, m + 1, m + nu, m + nu + 1};
            std::set<int> used;
            for (int k = t; k < t + 2; ++k) {
                ASSERT_EQ(tris[k].size(), 3u);
                for (int idx : tris[k]) {
                    EXPECT_TRUE(corners.count(idx)) << "triangle " << k << " index " << idx;
                    used.insert(idx);
                }
                EXPECT_EQ(std::set<int>(tris[k].begin(), tris[k].end()).size(), 3u);
            }
            EXPECT_EQ(used, corners);
        }
    }
}

TEST_F(Greg3MeshTest, TrianglesTurnWithTheSurfaceNormal) {
    const znSfGreg3 warped = Warped();
    // The warped patch, the same transposed (normal turned over) and two parallelograms
    // whose cells are cut along opposite diagonals.
    znSfGreg3 reversed(warped);
    reversed.Reverse();
    const znSfGreg3 longMain = Parallelogram(znVector(2, 0, 0), znVector(1, 1, 0));
    const znSfGreg3 longOther = Parallelogram(znVector(2, 0, 0), znVector(-1, 1, 0));
    const znSfGreg3* patches[] = {&warped, &reversed, &longMain, &longOther};
    for (const znSfGreg3* g : patches) {
        const Grid grid = MakeGrid(*g, 6, 5);
        const znPolygon mesh = g->MeshFromGrid(6, 5, grid.points, &grid.normals);
        for (const auto& t : Triangles(mesh)) {
            const znVector& a = grid.points[t[0]];
            const znVector n = znVector::Cross(grid.points[t[1]] - a, grid.points[t[2]] - a);
            for (int idx : t)
                EXPECT_GT(n * grid.normals[idx], 0.0);
        }
    }
}

TEST_F(Greg3MeshTest, DiagonalChoice) {
    struct Case {
        znVector a, b;
        std::vector<int> runs;
    } cases[] = {
        // Equal diagonals: cut from (0, 0) to (1, 1).
        {{1, 0, 0}, {0, 1, 0}, {0, 1, 3, -1, 0, 3, 2, -1}},
        // (0, 0)-(1, 1) is the longer one: cut from (1, 0) to (0, 1).
        {{2, 0, 0}, {1, 1, 0}, {0, 1, 2, -1, 1, 3, 2, -1}},
        // (1, 0)-(0, 1) is the longer one.
        {{2, 0, 0}, {-1, 1, 0}, {0, 1, 3, -1, 0, 3, 2, -1}},
    };
    for (const Case& c : cases) {
        const znSfGreg3 g = Parallelogram(c.a, c.b);
        const Grid grid = MakeGrid(g, 2, 2);
        const znPolygon mesh = g.MeshFromGrid(2, 2, grid.points, nullptr);
        const znArray<std::int32_t>& runs = mesh.PointRuns();
        ASSERT_EQ(runs.Size(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(runs[i], c.runs[i]) << i;
        // Without normals the mesh has none.
        EXPECT_EQ(mesh.Normals().Size(), 0);
    }
    // On a larger grid the one choice holds for every cell.
    const znSfGreg3 g = Parallelogram(znVector(2, 0, 0), znVector(1, 1, 0));
    const Grid grid = MakeGrid(g, 4, 3);
    const auto tris = Triangles(g.MeshFromGrid(4, 3, grid.points, nullptr));
    for (int t = 0; t < static_cast<int>(tris.size()); t += 2) {
        const int m = tris[t][0];
        EXPECT_EQ(tris[t], (std::vector<int>{m, m + 1, m + 4}));
        EXPECT_EQ(tris[t + 1], (std::vector<int>{m + 1, m + 5, m + 4}));
    }
}

// P0 = P1 = P2 = P3: the side v = 0 has shrunk to an apex, turned by quarters to the others.
znSfGreg3 CollapsedPatch(int quarters) {
    znVector p[20];
    WarpedPoints(p);
    for (int i = 0; i < 4; ++i)
        p[i] = znVector(1.5, -0.5, 0.2);
    znSfGreg3 g(p, 0);
    g.RotateParameters(quarters);
    return g;
}

TEST_F(Greg3MeshTest, NormalsAlongCollapsedSides) {
    for (int quarters = 0; quarters < 4; ++quarters) {
        SCOPED_TRACE(quarters);
        const znSfGreg3 g = CollapsedPatch(quarters);
        Grid grid = MakeGrid(g, 5, 4);
        // The samplers leave zero normals where the derivatives vanish.
        const znVector apex(1.5, -0.5, 0.2);
        auto onApex = [&](int k) { return grid.points[k].IsEqual(apex) != 0; };
        int apexEntries = 0;
        for (int k = 0; k < grid.normals.Size(); ++k) {
            if (onApex(k)) {
                grid.normals[k] = znVector();
                ++apexEntries;
            }
        }
        ASSERT_EQ(apexEntries, (quarters % 2 == 0) ? 5 : 4);
        const znArray<znVector> before = grid.normals.Detach();
        const znPolygon mesh = g.MeshFromGrid(5, 4, grid.points, &grid.normals);
        ASSERT_EQ(mesh.Normals().Size(), 20);
        // The evaluation's normal at the apex, and the way the patch turns inside.
        znVector expected, centre;
        g.Evaluate(0.5, 0.5, nullptr, nullptr, nullptr, &centre, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr);
        for (int k = 0; k < 20; ++k) {
            if (!onApex(k)) {
                EXPECT_TRUE(SameBits(mesh.Normals()[k], before[k])) << k;
                continue;
            }
            const znVector& t = grid.params[k];
            g.Evaluate(t.GetX(), t.GetY(), nullptr, nullptr, nullptr, &expected, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr);
            EXPECT_TRUE(Near(mesh.Normals()[k], expected, 1e-12)) << k;
            EXPECT_NEAR(mesh.Normals()[k].Length(), 1.0, 1e-12);
            EXPECT_GT(mesh.Normals()[k] * centre, 0.0);
        }
        // The caller's array is not changed behind its back.
        for (int k = 0; k < 20; ++k)
            EXPECT_TRUE(SameBits(grid.normals[k], before[k]));
    }
}

TEST_F(Greg3MeshTest, GridThatDoesNotFillItsArraysIsRefused) {
    const znSfGreg3 g = Warped();
    const Grid grid = MakeGrid(g, 3, 3);
    EXPECT_THROW(g.MeshFromGrid(4, 3, grid.points, nullptr), znErrInvSurface);
    EXPECT_THROW(g.MeshFromGrid(-3, -3, grid.points, nullptr), znErrInvSurface);
    const znArray<znVector> fewNormals(4);
    EXPECT_THROW(g.MeshFromGrid(3, 3, grid.points, &fewNormals), znErrInvSurface);
}

TEST_F(Greg3MeshTest, MeshOfTheTessellationGrid) {
    const znSfGreg3 g = Warped();
    for (int normals : {1, 0}) {
        SCOPED_TRACE(normals);
        znPolygon mesh;
        try {
            mesh = g.TriangleMesh(1, normals, 4, 0.0);
        } catch (const znErrNoModule&) {
            GTEST_SKIP() << "the grid tessellation is not linked in";
        }
        int nu = 0, nv = 0;
        znArray<znVector> params, points;
        g.TessellateGrid(1, 4, &nu, &nv, &params, &points, nullptr, 0.0);
        EXPECT_EQ(nu, 5);
        EXPECT_EQ(nv, 5);
        ASSERT_EQ(mesh.Points().Size(), nu * nv);
        EXPECT_EQ(mesh.Normals().Size(), normals != 0 ? nu * nv : 0);
        EXPECT_EQ(static_cast<int>(Triangles(mesh).size()), 2 * (nu - 1) * (nv - 1));
        // The mesh points are the patch at the grid's parameters.
        for (int k = 0; k < nu * nv; ++k) {
            znVector p;
            g.Evaluate(params[k].GetX(), params[k].GetY(), &p, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
            EXPECT_TRUE(Near(mesh.Points()[k], p, 1e-9)) << k;
        }
        // Same triangles as the grid built here.
        const Grid grid = MakeGrid(g, nu, nv);
        EXPECT_EQ(Triangles(mesh), Triangles(g.MeshFromGrid(nu, nv, grid.points, nullptr)));
        if (normals != 0) {
            for (int k = 0; k < nu * nv; ++k)
                EXPECT_TRUE(Near(mesh.Normals()[k], grid.normals[k], 1e-9)) << k;
        }
    }
}

}  // namespace
