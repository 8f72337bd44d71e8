// The solids, point sets and line sets, as issued in immediate mode.
#include <GL/gl.h>

#include <cmath>
#include <limits>

#include "DrawFixture.h"
#include "DrawScene.h"
#include "GlCallLog.h"
#include "VlDraw.h"
#include "VlGeometryNodes.h"
#include "VlOGLControl.h"
#include "VlTraversal.h"
#include "VrmlTestSupport.h"

namespace vrmltest {
namespace {

class VlDrawGeometryTest : public DrawFixture {
  protected:
    // The immediate-mode primitives of the scene's first root.
    std::vector<GlPrimitive> Drawn(const std::string& text, int* result = nullptr) {
        scene_ = std::make_unique<DrawScene>(text);
        EXPECT_EQ(scene_->read, 0) << text;
        GlCallLog log;
        const int drawn = scene_->Root(0)->ExecTraverse(VlMatrix());
        if (result != nullptr) *result = drawn;
        calls_ = log.Calls();
        return log.Primitives();
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const GlCall& call : calls_) n += call.name == name;
        return n;
    }

    std::unique_ptr<DrawScene> scene_;
    std::vector<GlCall> calls_;
};

VlVec3f Point(const GlVertex& v) {
    return VlVec3f(static_cast<float>(v.point[0]), static_cast<float>(v.point[1]),
                   static_cast<float>(v.point[2]));
}

TEST_F(VlDrawGeometryTest, ABoxHasItsFacesAtHalfItsSize) {
    const auto drawn = Drawn("Box { size 2 4 6 }");
    ASSERT_EQ(drawn.size(), 6u);
    ASSERT_EQ(drawn[0].vertices.size(), 4u);
    const VlVec3f front[4] = {{1, -2, 3}, {1, 2, 3}, {-1, 2, 3}, {-1, -2, 3}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(Point(drawn[0].vertices[static_cast<std::size_t>(i)]), front[i]));
    EXPECT_EQ(drawn[0].vertices[0].normal[2], 1.0);
    EXPECT_EQ(Count("glTexCoord2f"), 0) << "untextured";
    for (const GlPrimitive& p : drawn) EXPECT_EQ(p.mode, static_cast<unsigned>(GL_POLYGON));

    // Textured, each corner carries its own coordinate in place of generated ones.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_GEN_S);
    const auto textured = Drawn("Box { }");
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_EQ(Count("glTexCoord2f"), 24);
    EXPECT_EQ(textured[0].vertices[1].texture[0], 1.0);
    EXPECT_EQ(textured[0].vertices[1].texture[1], 1.0);
}

TEST_F(VlDrawGeometryTest, ACylinderWithoutTopGivesItsSidesAndANineteenCornerBottom) {
    const auto drawn = Drawn("Cylinder { top FALSE radius 2 height 4 }");
    ASSERT_EQ(drawn.size(), 19u);
    for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(drawn[i].vertices.size(), 4u);
    const GlPrimitive& bottom = drawn.back();
    ASSERT_EQ(bottom.vertices.size(), 19u);
    EXPECT_TRUE(Near(Point(bottom.vertices.front()), Point(bottom.vertices.back())));
    EXPECT_EQ(bottom.vertices[0].normal[1], -1.0);
    for (const GlVertex& v : bottom.vertices) {
        EXPECT_NEAR(std::hypot(v.point[0], v.point[2]), 2.0, 1e-5);
        EXPECT_EQ(v.point[1], -2.0);
    }
    EXPECT_EQ(Drawn("Cylinder { }").size(), 20u);
    EXPECT_EQ(Drawn("Cylinder { side FALSE bottom FALSE }").size(), 1u);
}

TEST_F(VlDrawGeometryTest, AConeHasItsBottomAtItsRadius) {
    const auto drawn = Drawn("Cone { bottomRadius 2 height 3 }");
    ASSERT_EQ(drawn.size(), 19u);
    EXPECT_EQ(drawn[0].vertices.size(), 3u);
    EXPECT_TRUE(Near(Point(drawn[0].vertices[0]), VlVec3f(0, 1.5f, 0)));
    const GlPrimitive& bottom = drawn.back();
    ASSERT_EQ(bottom.vertices.size(), 19u);
    for (const GlVertex& v : bottom.vertices) {
        EXPECT_NEAR(std::hypot(v.point[0], v.point[2]), 2.0, 1e-5);
        EXPECT_EQ(v.point[1], -1.5);
    }
    // The side's normal leans by the slope: (h/2, r) normalised.
    const double length = std::hypot(1.5, 2.0);
    EXPECT_NEAR(drawn[0].vertices[0].normal[1], 2.0 / length, 1e-6);
    EXPECT_NEAR(drawn[0].vertices[0].normal[2], 1.5 / length, 1e-6);
}

TEST_F(VlDrawGeometryTest, ASphereIsAGluSphereOnTheSharedQuadric) {
    Drawn("Sphere { radius 3 }");
    ASSERT_EQ(Count("gluSphere"), 1);
    EXPECT_EQ(calls_[0].name, "gluSphere");
    EXPECT_EQ(calls_[0].args, (std::vector<double>{3, 32, 32}));
    GLUquadric* quadric = VlOGLControl::GetCurrent()->GetQuadric();
    ASSERT_NE(quadric, nullptr);
    Drawn("Sphere { }");
    EXPECT_EQ(VlOGLControl::GetCurrent()->GetQuadric(), quadric);

    VlOGLControl::SetCurrent(nullptr);
    Drawn("Sphere { }");
    EXPECT_EQ(Count("gluSphere"), 0) << "no manager, no sphere";
}

TEST_F(VlDrawGeometryTest, LineSetsDrawTerminatedPolylinesAndSetColoursWhereTheyChange) {
    const std::string coords = "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } ";
    EXPECT_TRUE(Drawn("IndexedLineSet { " + coords + "coordIndex [ 0 1 ] }").empty());
    const auto one = Drawn("IndexedLineSet { " + coords + "coordIndex [ 0 1 -1 ] }");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].mode, static_cast<unsigned>(GL_LINE_STRIP));
    EXPECT_EQ(one[0].vertices.size(), 2u);

    const auto two = Drawn("IndexedLineSet { " + coords +
                           "color Color { color [ 1 0 0, 0 1 0 ] } colorIndex [ -1 -1 0 0 1 -1 -1 1 1 ] "
                           "coordIndex [ -1 -1 0 1 2 -1 -1 3 0 ] }");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].vertices.size(), 3u);
    EXPECT_EQ(two[1].vertices.size(), 2u);
    EXPECT_EQ(two[0].vertices[1].color[0], 1.0);
    EXPECT_EQ(two[0].vertices[2].color[1], 1.0);
    EXPECT_EQ(Count("glColor3f"), 3) << "red, green; the second strip starts afresh with green";
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING) == GL_FALSE) << "lighting comes back on";
}

TEST_F(VlDrawGeometryTest, UncolouredPointsAndLinesTakeTheLastEmissiveColour) {
    VlSetEmissiveColor(0.5f, 0.25f, 1.0f);
    const auto points = Drawn("PointSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] } }");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].mode, static_cast<unsigned>(GL_POINTS));
    EXPECT_EQ(Count("glColor4fv"), 1) << "set once for all points";
    for (const GlVertex& v : points[0].vertices) {
        EXPECT_EQ(v.color[0], 0.5);
        EXPECT_EQ(v.color[2], 1.0);
    }
    const auto lines = Drawn("IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] } coordIndex [ 0 1 -1 ] }");
    EXPECT_EQ(lines[0].vertices[1].color[1], 0.25);
}

TEST_F(VlDrawGeometryTest, PointsBeyondTheColoursKeepTheLastOneWithOneReport) {
    CapturedDiagnostics diagnostics;
    const auto points = Drawn(
        "PointSet { coord Coordinate { point [ 0 0 0, 1 0 0, 2 0 0, 3 0 0 ] } "
        "color Color { color [ 1 0 0, 0 0 1 ] } }");
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(points[0].vertices.size(), 4u);
    EXPECT_EQ(points[0].vertices[0].color[0], 1.0);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(points[0].vertices[i].color[2], 1.0) << i;
    EXPECT_EQ(diagnostics.Error(),
              "VlPointSet::ExecTraverse\n  2 colours for 4 points: the last one goes on.\n");
}

// Bad input draws what it can: a polyline naming a point that is not there is skipped
// with the list's one report; coordinates that are not numbers or near the float limit
// are drawn without a trap.
TEST_F(VlDrawGeometryTest, BadIndicesSkipTheirPolylineAndOddNumbersDraw) {
    CapturedDiagnostics diagnostics;
    const auto lines = Drawn(
        "IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] } coordIndex [ 0 7 -1 1 0 -1 ] }");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Near(Point(lines[0].vertices[0]), VlVec3f(1, 0, 0)));
    EXPECT_NE(diagnostics.Error().find("Index Out Of Range"), std::string::npos);

    VlNodeRef box(new VlBox);
    static_cast<VlBox&>(*box.Get()).size.SetValue(
        VlVec3f(std::numeric_limits<float>::quiet_NaN(), 1e38f, -1e38f));
    const auto feedback = Feedback([&] { box->ExecTraverse(VlMatrix()); });
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    (void)feedback;
}

// In selection every solid is a hit under the names of the path that reached it.
TEST_F(VlDrawGeometryTest, SolidsAreNamedByTheirPathInPickModeTwo) {
    DrawScene scene(
        "Group { children [ Shape { geometry Box { } } Transform { children [ Shape { geometry "
        "Sphere { } } ] } ] }\n"
        "Shape { geometry Cone { } }\n");
    ASSERT_EQ(scene.read, 0);
    VlTraversal::SetPickMode(2);
    const auto hits = Select([&] { scene.Draw(); });
    // Group at root 0 names 0; the box's shape is child 0; the transform is child 1 and
    // names itself 1, the sphere's shape is its child 0; the cone's shape is root 1.
    const std::vector<std::vector<unsigned>> expected = {{0, 0}, {0, 1, 0}, {1}};
    EXPECT_EQ(hits, expected);
}

}  // namespace
}  // namespace vrmltest
