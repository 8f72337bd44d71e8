// Filling a mesh's planar outline into triangles through the level-0 surface library.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GeomTestWorld.h"
#include "SurfaceWorld.h"
#include "znError.h"
#include "znPolygon.h"

namespace {

using Ints = std::vector<std::int32_t>;
using Vecs = std::vector<znVector>;

template <class T>
znArray<T> Arr(const std::vector<T>& v) {
    return znArray<T>(v.data(), static_cast<std::int32_t>(v.size()));
}

znPolygon Mesh(const Vecs& points, const Ints& runs, std::uint32_t flags, const Vecs& tex = {}) {
    znPolygon m;
    m.Points() = Arr(points);
    m.PointRuns() = Arr(runs);
    m.TexCoords() = Arr(tex);
    m.SetFlags(flags);
    return m;
}

class FillBoundariesTest : public geomtest::SurfaceWorld {};

const Vecs kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST_F(FillBoundariesTest, OneTriangle) {
    const Vecs tex = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (const std::uint32_t bit : {1u, 0u}) {
        const znPolygon m = Mesh(kSquare, {3, 1, 2, -1}, bit | 2, tex);
        znPolygon r;
        EXPECT_EQ(&m.FillBoundaries(r, 1), &r);
        EXPECT_EQ(r.Flags(), bit | 2);
        ASSERT_EQ(r.Points().Size(), 3);
        EXPECT_TRUE(Near(r.Points()[0], kSquare[3]));
        EXPECT_TRUE(Near(r.Points()[2], kSquare[2]));
        EXPECT_EQ(std::vector<std::int32_t>(r.PointRuns().Data(), r.PointRuns().Data() + 4),
                  (Ints{0, 1, 2, -1}));
        ASSERT_EQ(r.Normals().Size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Near(r.Normals()[i], znVector(0, 0, bit != 0 ? 1 : -1))) << bit << i;
        ASSERT_EQ(r.TexCoords().Size(), 3);
        EXPECT_TRUE(Near(r.TexCoords()[0], tex[3]));
        znPolygon plain;
        m.FillBoundaries(plain, 0);
        EXPECT_EQ(plain.TexCoords().Size(), 0);
    }
}

TEST_F(FillBoundariesTest, TooLittleGivesAnEmptyMesh) {
    const struct Case {
        const char* label;
        Vecs points;
        Ints runs;
        std::uint32_t flags;
    } cases[] = {
        {"two points", {kSquare[0], kSquare[1]}, {0, 1, 0, -1}, 1},
        {"runs (0, 1, -1, -1)", kSquare, {0, 1, -1, -1}, 1},
        {"three runs", kSquare, {0, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        znPolygon r = Mesh(kSquare, {0, 1, 2, -1}, 0);
        Mesh(c.points, c.runs, c.flags).FillBoundaries(r, 0);
        EXPECT_EQ(r.Points().Size() + r.PointRuns().Size() + r.Normals().Size(), 0) << c.label;
        EXPECT_EQ(r.Flags(), c.flags | 2) << c.label;
    }
}

TEST_F(FillBoundariesTest, OnePlanarFaceBecomesTriangles) {
    for (const std::uint32_t bit : {1u, 0u}) {
        znPolygon r;
        Mesh(kSquare, {0, 1, 2, 3, -1}, bit).FillBoundaries(r, 0);
        EXPECT_EQ(r.Flags() & 1, bit);
        ASSERT_GE(r.Points().Size(), 4);
        ASSERT_EQ(r.Normals().Size(), r.Points().Size());
        for (std::int32_t i = 0; i < r.Normals().Size(); ++i)
            EXPECT_TRUE(Near(r.Normals()[i], znVector(0, 0, bit != 0 ? 1 : -1))) << i;
    }
}

TEST_F(FillBoundariesTest, RefusalsLeaveTheResultAlone) {
    const struct Case {
        const char* label;
        Ints runs;
        bool noIntpl;
    } cases[] = {
        {"two faces", {0, 1, 2, -1, 0, 2, 3, -1}, true},
        {"an index past the points", {0, 1, 4, -1}, false},
        {"an index past the points in a face", {0, 1, 2, 7, -1}, false},
    };
    for (const Case& c : cases) {
        znPolygon r = Mesh({kSquare[0]}, {0}, 1);
        const znPolygon m = Mesh(kSquare, c.runs, 1);
        if (c.noIntpl) {
            EXPECT_THROW(m.FillBoundaries(r, 0), znErrNoIntpl) << c.label;
        } else {
            EXPECT_THROW(m.FillBoundaries(r, 0), znErrInvPolygon) << c.label;
        }
        EXPECT_EQ(r.Points().Size(), 1) << c.label;
        EXPECT_EQ(r.PointRuns().Size(), 1) << c.label;
        EXPECT_EQ(r.Flags(), 1u) << c.label;
    }
}


class IntersectLineTest : public geomtest::SurfaceWorld {};

TEST_F(IntersectLineTest, CrossingsAndTheirParameters) {
    const Vecs triangle = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    const struct Case {
        const char* label;
        Vecs points;
        Ints runs;
        znVector a, b;
        std::vector<double> t;
    } cases[] = {
        {"through the diagonal of a square of two triangles", kSquare, {0, 1, 2, -1, 0, 2, 3, -1},
         {0.5, 0.5, -1}, {0.5, 0.5, 1}, {0.5}},
        {"in a triangle's plane across two edges", triangle, {0, 1, 2, -1}, {-1, 0.5, 0},
         {3, 0.5, 0}, {0.625, 0.25}},
        {"missing every box", kSquare, {0, 1, 2, -1, 0, 2, 3, -1}, {5, 5, -1}, {5, 5, 1}, {}},
        {"beyond b", kSquare, {0, 1, 2, 3, -1}, {0.25, 0.5, -2}, {0.25, 0.5, -1}, {2}},
        {"behind a", kSquare, {0, 1, 2, 3, -1}, {0.25, 0.5, 1}, {0.25, 0.5, 2}, {-1}},
        {"a face with an index past the points is skipped", kSquare, {0, 1, 9, -1, 0, 2, 3, -1},
         {0.75, 0.25, -1}, {0.75, 0.25, 1}, {}},
    };
    for (const Case& c : cases) {
        const znPolygon m = Mesh(c.points, c.runs, 3);
        znArray<znVector> points;
        znArray<double> t;
        EXPECT_EQ(&m.IntersectLine(points, c.a, c.b, &t), &points) << c.label;
        ASSERT_EQ(t.Size(), static_cast<std::int32_t>(c.t.size())) << c.label;
        ASSERT_EQ(points.Size(), t.Size()) << c.label;
        for (std::int32_t i = 0; i < t.Size(); ++i) {
            EXPECT_NEAR(t[i], c.t[i], 1e-9) << c.label << " " << i;
            EXPECT_TRUE(Near(points[i], c.a + (c.b - c.a) * c.t[i], 1e-9)) << c.label << " " << i;
        }
    }
}

}  // namespace
