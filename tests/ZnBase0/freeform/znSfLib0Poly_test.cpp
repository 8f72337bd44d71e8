// Polygon meshes of loops of boundary curves: tessellated patches of filled loops, flat
// meshes of planar loops, and the routes the fill types take between them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "LoopKit.h"
#include "znBound.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znError.h"
#include "znSfGreg3.h"
#include "znSfLib0.h"

namespace {

using loopkit::Bezier;
using loopkit::CurvedQuad;

class PolyTest : public geomtest::LibWorld {};

znCurve Line(const znVector& a, const znVector& b) {
    return znCurve(new znCvLine(a, b), 0.0);
}

// Straight curves through the corners; with tex, each corner's (x, y) as its texture
// coordinate.
znBound Polygon(const std::vector<znVector>& corners, bool tex = false) {
    znBound b;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i)
        b.Insert(Line(corners[i], corners[(i + 1) % n]), -1);
    if (tex) {
        b.Vectors() = znArray<znVector>(static_cast<std::int32_t>(2 * n));
        for (std::size_t i = 0; i < n; ++i)
            *b.Point(static_cast<std::int32_t>(i)) = znVector(corners[i][0], corners[i][1], 0);
    }
    return b;
}

const std::vector<znVector> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
const std::vector<znVector> kPentagon = {
    {0, 0, 0}, {2, 0, 0}, {3, 1.5, 0}, {1, 3, 0}, {-1, 1.5, 0}};
const std::vector<znVector> kTriangle = {{0, 0, 0}, {3, 0.5, 0}, {1.25, 2.75, 0}};
const std::vector<znVector> kL = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};

std::vector<std::vector<std::int32_t>> Runs(const znPolygon& m) {
    std::vector<std::vector<std::int32_t>> out;
    int start = 0, end = 0;
    for (int from = 0; m.NextRun(from, start, end) > 0; from = end) {
        std::vector<std::int32_t> run;
        for (int k = start; k < end; ++k)
            run.push_back(m.PointRuns()[k]);
        out.push_back(run);
    }
    return out;
}

// The sum of the faces' areas measured along n: negative for a face turned against n.
double SignedArea(const znPolygon& m, const znVector& n) {
    double sum = 0;
    for (const auto& run : Runs(m)) {
        std::vector<znVector> p;
        for (std::int32_t k : run)
            p.push_back(m.Points()[k]);
        double area = 0;
        const znVector normal = znVector::NewellNormal(p.data(), static_cast<int>(p.size()), &area);
        sum += (normal * n) * area;
    }
    return sum;
}

// Every face turns the way of n (degenerate ones aside).
bool AllFacesAlong(const znPolygon& m, const znVector& n) {
    for (const auto& run : Runs(m)) {
        std::vector<znVector> p;
        for (std::int32_t k : run)
            p.push_back(m.Points()[k]);
        double area = 0;
        const znVector normal = znVector::NewellNormal(p.data(), static_cast<int>(p.size()), &area);
        if (area > 1e-12 && normal * n < 1 - 1e-9) return false;
    }
    return true;
}

double Distance(const znCurve& c, const znVector& p) {
    double d = 1e9;
    c.ProjectPoint(p, nullptr, nullptr, &d, 1, 0.0, 0, 0.0);
    return d;
}

double Distance(const znSurface& s, const znVector& p) {
    double d = 1e9;
    s.ProjectPoint(p, nullptr, nullptr, nullptr, &d, 1, 0.0, 0, 0.0, 0.0);
    return d;
}

// The mesh's border: edges that a single face uses.
std::vector<std::pair<std::int32_t, std::int32_t>> BorderEdges(const znPolygon& m) {
    std::map<std::pair<std::int32_t, std::int32_t>, int> uses;
    for (const auto& run : Runs(m)) {
        for (std::size_t i = 0; i < run.size(); ++i) {
            std::int32_t a = run[i], b = run[(i + 1) % run.size()];
            if (a > b) std::swap(a, b);
            ++uses[{a, b}];
        }
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (const auto& [e, n] : uses) {
        if (n == 1) out.push_back(e);
    }
    return out;
}

TEST_F(PolyTest, AFilledQuadrilateralMeshLiesOnItsPatch) {
    const znSfLib0 lib;
    for (int normals : {0, 1}) {
        const znBound loop = CurvedQuad();
        const znPolygon mesh = lib.FillLoopToMesh(loop, 4, 1, normals, 6, 0.0);
        const znArray<znSurface> patches = lib.FillLoop(loop, 4);
        ASSERT_EQ(patches.Size(), 1);
        ASSERT_GT(Runs(mesh).size(), 8u);
        EXPECT_EQ(mesh.Flags(), 3u);
        EXPECT_EQ(mesh.Normals().Size(), normals != 0 ? mesh.Points().Size() : 0);
        EXPECT_EQ(mesh.TexCoords().Size(), 0);
        for (std::int32_t k = 0; k < mesh.Points().Size(); ++k) {
            const znVector& p = mesh.Points()[k];
            EXPECT_LT(Distance(patches[0], p), 1e-6) << k;
            if (normals == 0) continue;
            znVector n;
            double u = 0, v = 0;
            patches[0].ProjectPoint(p, nullptr, &u, &v, nullptr, 1, 0.0, 0, 0.0, 0.0);
            patches[0].Evaluate(u, v, nullptr, nullptr, nullptr, &n);
            EXPECT_GT(mesh.Normals()[k] * n, 0.999) << k;
        }
        // The border of the mesh runs along the loop's curves.
        const auto border = BorderEdges(mesh);
        ASSERT_FALSE(border.empty());
        for (const auto& [a, b] : border) {
            for (std::int32_t k : {a, b}) {
                double best = 1e9;
                for (int i = 0; i < 4; ++i)
                    best = std::min(best, Distance(*loop.Curve(i), mesh.Points()[k]));
                EXPECT_LT(best, 1e-6) << k;
            }
        }
        EXPECT_TRUE(ThrowsAt<znErrNoIntpl>(
            [&] { lib.FillLoopToMesh(Polygon(kPentagon), 4, 1, normals, 4, 0.0); }, "znSfLib0Poly",
            2481));
    }
}

// The patch meshes of an n-sided or cut flat loop cover it exactly, all turned one way.
TEST_F(PolyTest, PatchMeshesOfAFlatLoopCoverItsArea) {
    const znSfLib0 lib;
    const struct Case {
        const std::vector<znVector>* corners;
        int fillType;
        int count;
        double tol;
        double area;
    } cases[] = {
        {&kPentagon, 5, 4, 0.0, 7.5}, {&kPentagon, 5, 1, 0.0, 7.5}, {&kPentagon, 5, 4, 0.01, 7.5},
        {&kL, 6, 4, 0.0, 5.0},        {&kL, 6, 4, 0.01, 5.0},       {&kSquare, 4, 3, 0.0, 4.0},
    };
    const znVector up(0, 0, 1);
    for (const Case& c : cases) {
        const znPolygon mesh =
            lib.FillLoopToMesh(Polygon(*c.corners), c.fillType, 1, 1, c.count, c.tol);
        // Neighbouring patches sample their shared curved spokes at different points, so
        // the chords leave slivers of overlap and gap.
        EXPECT_NEAR(SignedArea(mesh, up), c.area, 0.02 * c.area)
            << c.fillType << " count " << c.count;
        EXPECT_TRUE(AllFacesAlong(mesh, up)) << c.fillType << " count " << c.count;
        ASSERT_EQ(mesh.Normals().Size(), mesh.Points().Size());
        for (std::int32_t k = 0; k < mesh.Normals().Size(); ++k)
            EXPECT_NEAR(mesh.Normals()[k] * up, 1.0, 1e-9) << c.fillType << " count " << c.count;
    }
    // Count 1: one coarse fan of five triangles about the centre.
    const znPolygon fan = lib.FillLoopToMesh(Polygon(kPentagon), 5, 1, 0, 1, 0.0);
    EXPECT_EQ(fan.Points().Size(), 6);
    EXPECT_EQ(Runs(fan).size(), 5u);
}

// Fill types without patches divide the loop and fan its pieces flat.
TEST_F(PolyTest, OtherFillTypesGiveFlatFans) {
    const znSfLib0 lib;
    const znVector up(0, 0, 1);
    const znPolygon square = lib.FillLoopToMesh(Polygon(kSquare), 1, 1, 1, 4, 0.0);
    EXPECT_EQ(square.Points().Size(), 5);
    EXPECT_EQ(Runs(square).size(), 4u);
    ASSERT_EQ(square.Normals().Size(), 5);
    for (std::int32_t k = 0; k < 5; ++k)
        EXPECT_NEAR(square.Normals()[k] * up, 1.0, 1e-12);
    EXPECT_NEAR(SignedArea(square, up), 4.0, 1e-12);

    const znPolygon l = lib.FillLoopToMesh(Polygon(kL), 2, 1, 0, 4, 0.0);
    EXPECT_NEAR(SignedArea(l, up), 5.0, 1e-12);
    EXPECT_TRUE(AllFacesAlong(l, up));
    EXPECT_EQ(l.Normals().Size(), 0);

    EXPECT_EQ(lib.FillLoopToMesh(Polygon(kSquare), 3, 1, 1, 4, 0.0).Points().Size(), 0);
    const znBound warped = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}});
    EXPECT_TRUE(ThrowsAt<znErrNoIntpl>([&] { lib.FillLoopToMesh(warped, 0, 1, 0, 4, 0.0); },
                                       "znSfLib0Poly", 2421));
}

TEST_F(PolyTest, MeshFlatLoopsFansOnlyWhereItMust) {
    znArray<znBound> loops;
    loops.Append(Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));             // a triangle stays whole
    loops.Append(Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}}));  // off its plane
    znBound one;
    one.Insert(Bezier({5, 0, 0}, {6, 1, 0}, {4, 1, 0}, {5, 0, 0}), -1);
    loops.Append(one);
    znBound two;
    two.Insert(Line({7, 0, 0}, {8, 0, 0}), -1);
    two.Insert(Line({8, 0, 0}, {7, 0, 0}), -1);
    loops.Append(two);
    const znPolygon mesh = znSfLib0::MeshFlatLoops(loops, 0, 1);
    const std::vector<std::vector<std::int32_t>> want = {{0, 1, 2}, {7, 3, 4}, {7, 4, 5}, {7, 5, 6},
                                                         {7, 6, 3}, {8, 8, 8}, {9, 10, 9}};
    EXPECT_EQ(Runs(mesh), want);
    EXPECT_EQ(mesh.Points().Size(), 11);
    // Without the fan flag a planar quadrilateral stays one polygon; the warped one is
    // fanned all the same.
    znArray<znBound> quads;
    quads.Append(Polygon(kSquare));
    quads.Append(loops[1]);
    EXPECT_EQ(Runs(znSfLib0::MeshFlatLoops(quads, 1, 0)).size(), 5u);
}

// Flat meshes of planar loops through the library slot, with the plane's normal.
TEST_F(PolyTest, FlatMeshesCoverTheLoopWithThePlaneNormal) {
    const znSfLib0 lib;
    const znSurface plane = lib.MakePlaneByNormal(znVector(), znVector(0, 0, 1));
    znSurface reversed(plane);
    reversed.SetFlags(reversed.Flags() | 0x200u);
    const struct Case {
        const std::vector<znVector>* corners;
        int fillType;
        int fan;
        double area;
        std::size_t runs;  // 0: not checked
    } cases[] = {
        {&kSquare, 1, 0, 4.0, 1}, {&kSquare, 1, 1, 4.0, 1},   {&kSquare, 2, 0, 4.0, 1},
        {&kSquare, 2, 1, 4.0, 4}, {&kPentagon, 6, 1, 7.5, 5}, {&kL, 2, 0, 5.0, 2},
        {&kL, 6, 1, 5.0, 8},      {&kPentagon, 0, 0, 7.5, 1}, {&kTriangle, 2, 1, 3.8125, 1},
        {&kTriangle, 6, 1, 3.8125, 1},
    };
    for (const Case& c : cases) {
        for (const znSurface* s : std::vector<const znSurface*>{&plane, &reversed}) {
            const znVector n = s == &plane ? znVector(0, 0, 1) : znVector(0, 0, -1);
            const znPolygon mesh =
                lib.FillLoopToElementMesh(Polygon(*c.corners), c.fillType, c.fan, 1, 1, 2, *s, 0.0);
            EXPECT_NEAR(SignedArea(mesh, znVector(0, 0, 1)), c.area, 1e-12) << c.fillType;
            EXPECT_TRUE(AllFacesAlong(mesh, znVector(0, 0, 1))) << c.fillType;
            EXPECT_EQ(Runs(mesh).size(), c.runs) << c.fillType << " fan " << c.fan;
            ASSERT_EQ(mesh.Normals().Size(), mesh.Points().Size());
            for (std::int32_t k = 0; k < mesh.Normals().Size(); ++k)
                EXPECT_NEAR(mesh.Normals()[k] * n, 1.0, 1e-12);
        }
    }
    // No normals asked: none made, and any surface will do.
    const znPolygon bare =
        lib.FillLoopToElementMesh(Polygon(kSquare), 1, 0, 1, 0, 2, znSurface(), 0.0);
    EXPECT_EQ(bare.Normals().Size(), 0);
    EXPECT_EQ(bare.Points().Size(), 4);  // a line samples its two ends
}

TEST_F(PolyTest, FlatMeshesCarryInterpolatedTextureCoordinates) {
    const znSfLib0 lib;
    const znSurface plane = lib.MakePlaneByNormal(znVector(), znVector(0, 0, 1));
    // The corners' (x, y) as texture coordinates: every point's must be its own (x, y).
    for (int fillType : {1, 2}) {
        const znPolygon mesh =
            lib.FillLoopToElementMesh(Polygon(kL, true), fillType, 1, 1, 0, 3, plane, 0.0);
        ASSERT_EQ(mesh.TexCoords().Size(), mesh.Points().Size());
        for (std::int32_t k = 0; k < mesh.Points().Size(); ++k) {
            const znVector& p = mesh.Points()[k];
            const znVector& t = mesh.TexCoords()[k];
            EXPECT_LT((t - znVector(p[0], p[1], 0)).Length(), 1e-12) << k;
        }
    }
    // Patch meshes spread them bilinearly over each patch: the flat square's are exact.
    const znPolygon patch = lib.FillLoopToMesh(Polygon(kSquare, true), 4, 1, 0, 4, 0.0);
    ASSERT_EQ(patch.TexCoords().Size(), patch.Points().Size());
    for (std::int32_t k = 0; k < patch.Points().Size(); ++k) {
        const znVector& p = patch.Points()[k];
        EXPECT_LT((patch.TexCoords()[k] - znVector(p[0], p[1], 0)).Length(), 1e-9) << k;
    }
}

TEST_F(PolyTest, ATriangleIsItsOwnFlatMeshWhateverTheFill) {
    // Exports mesh every face of a triangle shell this way: the corners exactly as the
    // loop gives them, in its order, one run, whether or not the fill type divides.
    const auto Same = [](const znVector& a, const znVector& b) {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    };
    const znSfLib0 lib;
    const znSurface plane = lib.MakePlaneByNormal(znVector(), znVector(0, 0, 1));
    for (int fillType : {1, 2, 6}) {
        for (int fan : {0, 1}) {
            const znPolygon mesh = lib.FillLoopToElementMesh(Polygon(kTriangle, true), fillType,
                                                             fan, 1, 1, 2, plane, 0.0);
            ASSERT_EQ(mesh.Points().Size(), 3) << fillType << " fan " << fan;
            ASSERT_EQ(mesh.TexCoords().Size(), 3);
            ASSERT_EQ(mesh.Normals().Size(), 3);
            for (std::int32_t k = 0; k < 3; ++k) {
                const znVector& p = kTriangle[static_cast<std::size_t>(k)];
                EXPECT_TRUE(Same(mesh.Points()[k], p)) << fillType << " corner " << k;
                EXPECT_TRUE(Same(mesh.TexCoords()[k], znVector(p[0], p[1], 0)));
                EXPECT_TRUE(Same(mesh.Normals()[k], znVector(0, 0, 1)));
            }
            EXPECT_EQ(Runs(mesh), (std::vector<std::vector<std::int32_t>>{{0, 1, 2}}));
            EXPECT_EQ(mesh.Flags(), znPolygon::kOrientation | znPolygon::kTriangles);
        }
    }
}

TEST_F(PolyTest, MeshRefusals) {
    const znSfLib0 lib;
    const znSurface plane = lib.MakePlaneByNormal(znVector(), znVector(0, 0, 1));
    znArray<znBound> none;
    znArray<znBound> two;
    two.Append(Polygon(kSquare));
    two.Append(Polygon(kSquare));
    for (const znArray<znBound>* list : {&none, &two}) {
        EXPECT_TRUE(ThrowsAt<znErrNoIntpl>(
            [&] { lib.FillSingleLoopToMesh(*list, 2, 1, 0, 2, 0.0); }, "znSfLib0Poly", 2291));
        EXPECT_TRUE(ThrowsAt<znErrNoModule>(
            [&] { lib.FillSingleLoopToElementMesh(*list, 2, 0, 1, 0, 2, plane, 0.0); },
            "znSfLib0Poly", 2398));
    }
    znArray<znBound> one;
    one.Append(Polygon(kSquare));
    EXPECT_EQ(lib.FillSingleLoopToMesh(one, 1, 1, 0, 2, 0.0).Points().Size(), 5);
    EXPECT_EQ(lib.FillSingleLoopToElementMesh(one, 1, 0, 1, 0, 2, plane, 0.0).Points().Size(), 4);
    EXPECT_TRUE(ThrowsAt<znErrInvSurface>([&] { lib.FillLoopToMesh(znBound(), 4, 1, 0, 2, 0.0); },
                                          "znSfLib0", 713));
    EXPECT_TRUE(ThrowsAt<znErrInvSurface>(
        [&] { lib.FillLoopToElementMesh(znBound(), 2, 0, 1, 0, 2, plane, 0.0); }, "znSfLib0", 713));
    // Normals need a plane: a patch refuses, and so does a surface without data rather than
    // handing out zero normals.
    const znArray<znSurface> patches = lib.FillLoop(Polygon(kSquare), 4);
    EXPECT_THROW(lib.FillLoopToElementMesh(Polygon(kSquare), 1, 0, 1, 1, 2, patches[0], 0.0),
                 znErrNoModule);
    EXPECT_TRUE(ThrowsAt<znErrNoModule>(
        [&] { lib.FillLoopToElementMesh(Polygon(kSquare), 1, 0, 1, 1, 2, znSurface(), 0.0); },
        "znSfLib0Poly", 2372));
}

}  // namespace
