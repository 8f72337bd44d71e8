#include "znSfMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeomTestWorld.h"
#include "RealWorld.h"
#include "znBound.h"
#include "znCurve.h"
#include "znPolygon.h"
#include "znSurface.h"

namespace {

// The plane z = 0 over [0, 2] x [0, 1]: S(u, v) = (2u, v, 0), normal +z.
void MakePlane(znSurface& s) {
    s.SetPlane(1.0, 1.0, znVector(0, 0, 0), znVector(1, 0, 0), znVector(0, 1, 0), znVector(0, 0, 1),
               0.0, 0.0, 2.0, 1.0);
}

// A loop of straight entries through the points; with pairs each corner carries the
// texture value (x / 2, y, 0), a linear map of the position.
znBound Polygon(const std::vector<znVector>& pts, bool pairs) {
    const std::int32_t n = static_cast<std::int32_t>(pts.size());
    znBound b(n, pairs ? 1 : 0);
    for (std::int32_t i = 0; i < n; ++i) {
        b.Curve(i)->SetLine(pts[i], pts[(i + 1) % n], 0.0);
        if (pairs) *b.Point(i) = znVector(pts[i].GetX() / 2, pts[i].GetY(), 0.0);
    }
    return b;
}

struct MeshStats {
    double area = 0.0;     // signed about +z
    double minArea = 1e9;  // smallest signed triangle area
    int triangles = 0;
};

MeshStats Stats(const znPolygon& m) {
    MeshStats s;
    const znArray<std::int32_t>& r = m.PointRuns();
    const znArray<znVector>& p = m.Points();
    for (std::int32_t i = 0; i + 3 < r.Size() + 1; i += 4) {
        EXPECT_EQ(r[i + 3], -1);
        const znVector a = p[r[i]], b = p[r[i + 1]], c = p[r[i + 2]];
        const double area = znVector::Cross(b - a, c - a).GetZ() / 2;
        s.area += area;
        s.minArea = std::min(s.minArea, area);
        ++s.triangles;
    }
    return s;
}

class SfMeshTest : public RealWorldTest {
  protected:
    void SetUp() override {
        RealWorldTest::SetUp();
        MakePlane(plane_);
    }
    znSurface plane_;
};

const std::vector<znVector> kQuad = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};

TEST_F(SfMeshTest, StraightQuadAtCountOneIsTwoTrianglesOnTheShorterDiagonal) {
    // A count of 1 forces tolerance 0, so each straight side gives its two end points.
    znPolygon m;
    znSfMesh::BuildPatch(m, Polygon(kQuad, true), plane_, 1, 1, 1, 1, 0.5);
    EXPECT_EQ(m.Flags(), 3u);
    ASSERT_EQ(m.Points().Size(), 4);
    const MeshStats s = Stats(m);
    EXPECT_EQ(s.triangles, 2);
    EXPECT_NEAR(s.area, 2.0, 1e-12);
    EXPECT_GT(s.minArea, 0.0);
    ASSERT_EQ(m.Normals().Size(), 4);
    ASSERT_EQ(m.TexCoords().Size(), 4);
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(Near(m.Normals()[i], znVector(0, 0, 1)));
        const znVector& p = m.Points()[i];
        EXPECT_TRUE(Near(m.TexCoords()[i], znVector(p.GetX() / 2, p.GetY(), 0)));
    }
}

struct QuadCase {
    const char* name;
    int count;
    int normals;
    int texture;
    bool pairs;
    bool splitSides;  // every side in two collinear entries
};

class SfMeshQuad : public SfMeshTest, public ::testing::WithParamInterface<QuadCase> {};

TEST_P(SfMeshQuad, CoversTheLoopOnTheSurface) {
    const QuadCase& c = GetParam();
    std::vector<znVector> pts = kQuad;
    if (c.splitSides) {
        pts = {{0, 0, 0}, {0.5, 0, 0}, {2, 0, 0}, {2, 0.7, 0},
               {2, 1, 0}, {1.2, 1, 0}, {0, 1, 0}, {0, 0.4, 0}};
    }
    const znBound b = Polygon(pts, c.pairs);
    znPolygon m;
    znSfMesh::BuildPatch(m, b, plane_, 1, c.normals, c.count, c.texture, 0.0);
    const MeshStats s = Stats(m);
    EXPECT_NEAR(s.area, 2.0, 1e-9);
    EXPECT_GT(s.minArea, 0.0);
    const std::int32_t n = m.Points().Size();
    ASSERT_GT(n, 4);
    for (std::int32_t i = 0; i < n; ++i) {
        const znVector& p = m.Points()[i];
        EXPECT_NEAR(p.GetZ(), 0.0, 1e-12);
        EXPECT_GE(p.GetX(), -1e-12);
        EXPECT_LE(p.GetX(), 2 + 1e-12);
    }
    // Every loop corner is a mesh point, and the points after the interior one all lie
    // on the loop (the sampled sides).
    for (const znVector& corner : pts) {
        bool found = false;
        for (std::int32_t i = 0; i < n && !found; ++i)
            found = Near(m.Points()[i], corner, 1e-12);
        EXPECT_TRUE(found);
    }
    for (std::int32_t i = 1; i < n; ++i) {
        const znVector& p = m.Points()[i];
        const double d = std::min({p.GetX(), 2 - p.GetX(), p.GetY(), 1 - p.GetY()});
        EXPECT_NEAR(d, 0.0, 1e-12) << i;
    }
    EXPECT_EQ(m.Normals().Size(), c.normals != 0 ? n : 0);
    for (std::int32_t i = 0; i < m.Normals().Size(); ++i)
        EXPECT_TRUE(Near(m.Normals()[i], znVector(0, 0, 1)));
    const bool tex = c.texture == 1 && c.pairs;
    ASSERT_EQ(m.TexCoords().Size(), tex ? n : 0);
    // The corner values are a linear map of the position: interpolation along the sides
    // and the warp inside both reproduce it.
    for (std::int32_t i = 0; i < m.TexCoords().Size(); ++i) {
        const znVector& p = m.Points()[i];
        EXPECT_TRUE(Near(m.TexCoords()[i], znVector(p.GetX() / 2, p.GetY(), 0), 1e-6)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SfMeshQuad,
                         ::testing::Values(QuadCase{"Plain", 4, 0, 0, false, false},
                                           QuadCase{"NormalsAndTexture", 4, 1, 1, true, false},
                                           QuadCase{"TextureWithoutPairs", 4, 0, 1, false, false},
                                           QuadCase{"TextureFlagNotOne", 4, 0, 2, true, false},
                                           QuadCase{"JointsInSides", 3, 1, 1, true, true},
                                           QuadCase{"NegativeCount", -2, 0, 1, true, true}),
                         [](const ::testing::TestParamInfo<QuadCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(SfMeshTest, ThreeSidedFaceIsMeshedWithACollapsedSide) {
    const std::vector<znVector> tri = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}};
    znPolygon m;
    znSfMesh::BuildPatch(m, Polygon(tri, true), plane_, 1, 1, 2, 1, 0.0);
    const MeshStats s = Stats(m);
    EXPECT_NEAR(s.area, 1.0, 1e-9);
    EXPECT_GE(s.minArea, -1e-12);
    ASSERT_EQ(m.TexCoords().Size(), m.Points().Size());
    // The plane's parameters do not follow the triangle's sides, so only the boundary
    // samples (after the single interior point) carry the linear map exactly.
    EXPECT_EQ(m.TexCoords()[0].GetZ(), 0.0);
    for (std::int32_t i = 1; i < m.Points().Size(); ++i) {
        const znVector& p = m.Points()[i];
        EXPECT_TRUE(Near(m.TexCoords()[i], znVector(p.GetX() / 2, p.GetY(), 0), 1e-6)) << i;
    }
}

TEST_F(SfMeshTest, TwoSidedLensCollapsesTwoSides) {
    znBound b(2, 0);
    const znVector lower[4] = {{0, 0, 0}, {0.5, -0.5, 0}, {1.5, -0.5, 0}, {2, 0, 0}};
    const znVector upper[4] = {{2, 0, 0}, {1.5, 1, 0}, {0.5, 1, 0}, {0, 0, 0}};
    b.Curve(0)->SetBezier(lower, 0.0);
    b.Curve(1)->SetBezier(upper, 0.0);
    znPolygon m;
    znSfMesh::BuildPatch(m, b, plane_, 0, 0, 16, 0, 0.0);
    const MeshStats s = Stats(m);
    // Green's theorem on the two cubics: the lens area.
    double exact = 0.0;
    for (const znVector* cps : {lower, upper}) {
        for (int k = 0; k < 4000; ++k) {
            auto at = [&](double t) {
                const double a = (1 - t) * (1 - t) * (1 - t), bb = 3 * t * (1 - t) * (1 - t),
                             cc = 3 * t * t * (1 - t), d = t * t * t;
                return cps[0] * a + cps[1] * bb + cps[2] * cc + cps[3] * d;
            };
            const znVector p = at(k / 4000.0), q = at((k + 1) / 4000.0);
            exact += (p.GetX() * q.GetY() - q.GetX() * p.GetY()) / 2;
        }
    }
    EXPECT_NEAR(s.area, exact, 0.02 * exact);
    EXPECT_GE(s.minArea, -1e-12);
    // Both corner points appear among the mesh points more than once: the collapsed sides.
    int atStart = 0, atEnd = 0;
    for (std::int32_t i = 0; i < m.Points().Size(); ++i) {
        atStart += Near(m.Points()[i], znVector(0, 0, 0), 1e-12) ? 1 : 0;
        atEnd += Near(m.Points()[i], znVector(2, 0, 0), 1e-12) ? 1 : 0;
    }
    EXPECT_GE(atStart, 3);
    EXPECT_GE(atEnd, 3);
}

TEST_F(SfMeshTest, LoopsWithoutTwoToFourCornersGiveAnEmptyMesh) {
    // One corner: a triangle whose two later joints are tangent-continuous is not
    // buildable from lines, so use a single closed cubic (no corner at all) and a hexagon.
    znBound smooth(1, 0);
    const znVector loop[4] = {{0, 0, 0}, {2, 1, 0}, {-2, 1, 0}, {0, 0, 0}};
    smooth.Curve(0)->SetBezier(loop, 0.0);
    const std::vector<znVector> hex = {{0, 0, 0}, {1, -0.2, 0}, {2, 0, 0},
                                       {2, 1, 0}, {1, 1.2, 0},  {0, 1, 0}};
    for (const znBound& b : {smooth, Polygon(hex, false)}) {
        znPolygon m;
        znSfMesh::BuildPatch(m, b, plane_, 1, 1, 4, 0, 0.0);
        EXPECT_EQ(m.Points().Size(), 0);
        EXPECT_EQ(m.PointRuns().Size(), 0);
        EXPECT_EQ(m.Flags(), 3u);
    }
}

TEST_F(SfMeshTest, ReversedSurfaceTurnsTheMeshWithItsNormal) {
    znSurface rev;
    plane_.ReversedCopy(rev);
    ASSERT_EQ(rev.IsReversed(), 1);
    // The loop runs clockwise about +z, counter-clockwise about the reversed normal.
    const std::vector<znVector> cw = {{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}};
    znPolygon m;
    znSfMesh::BuildPatch(m, Polygon(cw, false), rev, 1, 1, 4, 0, 0.0);
    const MeshStats s = Stats(m);
    EXPECT_NEAR(s.area, -2.0, 1e-9);
    EXPECT_LE(s.minArea, 0.0);
    for (std::int32_t i = 0; i < m.Normals().Size(); ++i)
        EXPECT_TRUE(Near(m.Normals()[i], znVector(0, 0, -1)));
    ASSERT_EQ(m.Normals().Size(), m.Points().Size());
}

TEST_F(SfMeshTest, StripFollowsTheShorterDiagonal) {
    // Top row of two points over a bottom row of three: the middle bottom point lies under
    // the second top point, so the strip moves along the bottom first.
    znPolygon m;
    const znVector pts[5] = {{0, 1, 0}, {2, 1, 0}, {0, 0, 0}, {1.9, 0, 0}, {2, 0, 0}};
    m.Points() = znArray<znVector>(pts, 5);
    znSfMesh::StitchStrip(m, 0, 2, 1, 2, 3, 1);
    const std::int32_t want[12] = {0, 2, 3, -1, 0, 3, 1, -1, 1, 3, 4, -1};
    ASSERT_EQ(m.PointRuns().Size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m.PointRuns()[i], want[i]) << i;
}

}  // namespace
