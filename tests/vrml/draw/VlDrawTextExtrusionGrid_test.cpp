// Texts as bitmap-font display lists, extrusions swept along their spines and elevation
// grids as triangles.
#include <GL/gl.h>

#include <cmath>
#include <sstream>

#include "DrawFixture.h"
#include "DrawScene.h"
#include "GlCallLog.h"
#include "VlOGLControl.h"
#include "VlTextExtrusionGrid.h"
#include "VrmlTestSupport.h"

namespace vrmltest {
namespace {

class VlDrawTextExtrusionGridTest : public DrawFixture {
  protected:
    std::vector<GlPrimitive> Drawn(const std::string& text) {
        scene_ = std::make_unique<DrawScene>(text);
        EXPECT_EQ(scene_->read, 0) << text;
        GlCallLog log;
        EXPECT_EQ(scene_->Root(0)->ExecTraverse(VlMatrix()), 0);
        calls_ = log.Calls();
        return log.Primitives();
    }
    std::vector<GlCall> Calls(const std::string& name) const {
        std::vector<GlCall> found;
        for (const GlCall& call : calls_)
            if (call.name == name) found.push_back(call);
        return found;
    }

    std::unique_ptr<DrawScene> scene_;
    std::vector<GlCall> calls_;
};

VlVec3f Point(const GlVertex& v) {
    return VlVec3f(static_cast<float>(v.point[0]), static_cast<float>(v.point[1]), static_cast<float>(v.point[2]));
}

TEST_F(VlDrawTextExtrusionGridTest, TheDefaultExtrusionIsASquareTubeWithTwoCaps) {
    const auto drawn = Drawn("Extrusion { }");
    ASSERT_EQ(drawn.size(), 7u) << "five sides, the last of no area, and two caps";
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(drawn[i].vertices.size(), 4u);
        for (const GlVertex& v : drawn[i].vertices) {
            EXPECT_NEAR(std::fabs(v.point[0]), 1.0, 1e-6);
            EXPECT_NEAR(std::fabs(v.point[2]), 1.0, 1e-6);
        }
    }
    // The flat ring is turned a quarter about x, as the placement turns vectors: (1, 1)
    // of the cross-section lies at z -1.
    EXPECT_TRUE(Near(Point(drawn[0].vertices[0]), VlVec3f(1, 1, -1), 1e-5f));
    EXPECT_TRUE(Near(Point(drawn[0].vertices[3]), VlVec3f(1, 0, -1), 1e-5f));
    EXPECT_TRUE(Near(Point(drawn[4].vertices[0]), Point(drawn[4].vertices[1]), 1e-6f)) << "the closing side";
    const GlPrimitive &begin = drawn[5], &end = drawn[6];
    ASSERT_EQ(begin.vertices.size(), 5u);
    for (const GlVertex& v : begin.vertices) EXPECT_NEAR(v.point[1], 0.0, 1e-6);
    for (const GlVertex& v : end.vertices) EXPECT_NEAR(v.point[1], 1.0, 1e-6);
    const VlVec3f last = Point(begin.vertices[4]);
    EXPECT_TRUE(Near(Point(end.vertices[0]), VlVec3f(last.x, last.y + 1, last.z), 1e-5f))
        << "the end cap runs backwards";
    EXPECT_EQ(begin.vertices[0].normal[1], 1.0);
}

TEST_F(VlDrawTextExtrusionGridTest, ExtrusionSpinesAndCapsChooseWhatIsDrawn) {
    struct Case {
        const char* fields;
        std::size_t polygons;
    };
    const Case cases[] = {
        {"spine [ 0 0 0 ]", 0},
        {"spine [ 0 0 0, 0 0 0, 0 0 0 ]", 0},
        {"spine [ 0 0 0, 0 0 0, 0 1 0 ]", 7},
        {"spine [ 0 0 0, 0 1 0, 0 2 0 ]", 12},
        {"beginCap FALSE endCap FALSE", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(Drawn(std::string("Extrusion { ") + c.fields + " }").size(), c.polygons) << c.fields;
    // The repeated first point: drawing starts at spine index 1, whose ring lies at y 0.
    const auto repeated = Drawn("Extrusion { spine [ 0 0 0, 0 0 0, 0 1 0 ] }");
    for (const GlVertex& v : repeated[5].vertices) EXPECT_NEAR(v.point[1], 0.0, 1e-6);
}

TEST_F(VlDrawTextExtrusionGridTest, ACrossSectionIsCutTo256Points) {
    std::ostringstream text;
    text << "Extrusion { beginCap FALSE endCap FALSE crossSection [ ";
    for (int i = 0; i < 300; ++i) text << std::cos(i * 0.02) << " " << std::sin(i * 0.02) << ", ";
    text << "] }";
    EXPECT_EQ(Drawn(text.str()).size(), 256u);
}

TEST_F(VlDrawTextExtrusionGridTest, AShortScaleListIsReportedOnce) {
    CapturedDiagnostics diagnostics;
    const auto drawn = Drawn("Extrusion { spine [ 0 0 0, 0 1 0, 0 2 0 ] scale [ 2 2, 3 3 ] }");
    EXPECT_EQ(drawn.size(), 12u);
    EXPECT_EQ(diagnostics.Error(),
              "VlExtrusion::ExecTraverse\n  2 scales for 3 spine points: the others scale by 1.\n");
}

TEST_F(VlDrawTextExtrusionGridTest, AThreeByTwoGridDrawsFourTrianglesFromRowsOfThree) {
    const auto drawn = Drawn(
        "ElevationGrid { xDimension 3 zDimension 2 xSpacing 1 zSpacing 2 height [ 0 1 2 3 4 5 ] }");
    ASSERT_EQ(drawn.size(), 4u);
    for (const GlPrimitive& p : drawn) EXPECT_EQ(p.vertices.size(), 3u);
    EXPECT_TRUE(Near(Point(drawn[0].vertices[0]), VlVec3f(0, 0, 0)));
    EXPECT_TRUE(Near(Point(drawn[0].vertices[1]), VlVec3f(1, 1, 0)));
    EXPECT_TRUE(Near(Point(drawn[0].vertices[2]), VlVec3f(0, 3, 2)));
    EXPECT_TRUE(Near(Point(drawn[3].vertices[1]), VlVec3f(2, 5, 2)));
    EXPECT_TRUE(Calls("glColor3f").empty());
    EXPECT_TRUE(Drawn("ElevationGrid { xDimension 3 zDimension 1 height [ 0 1 2 ] }").empty());
}

TEST_F(VlDrawTextExtrusionGridTest, GridColoursComePerCornerOrPerCellFromAColorNode) {
    const std::string grid = "xDimension 3 zDimension 2 height [ 0 0 0 0 0 0 ] ";
    const auto perCorner = Drawn("ElevationGrid { " + grid +
                                 "color Color { color [ 0 0 0, 0.1 0 0, 0.2 0 0, 0.3 0 0, 0.4 0 0, 0.5 0 0 ] } }");
    // Corner (i, j) takes colour i + 3 j: the first triangle's corners are 0, 1 and 3.
    EXPECT_NEAR(perCorner[0].vertices[1].color[0], 0.1, 1e-6);
    EXPECT_NEAR(perCorner[0].vertices[2].color[0], 0.3, 1e-6);
    const auto perCell = Drawn("ElevationGrid { " + grid +
                               "colorPerVertex FALSE color Color { color [ 0 1 0, 0 0 1 ] } }");
    EXPECT_EQ(perCell[1].vertices[0].color[1], 1.0);
    EXPECT_EQ(perCell[2].vertices[0].color[2], 1.0);
    EXPECT_EQ(Calls("glColor3f").size(), 2u) << "once a cell";
    Drawn("ElevationGrid { " + grid + "color Coordinate { point [ 1 0 0 ] } }");
    EXPECT_TRUE(Calls("glColor3f").empty()) << "a colour node that is no Color";
}

TEST_F(VlDrawTextExtrusionGridTest, ShortGridListsLeaveOutWhatTheyLackWithOneReport) {
    CapturedDiagnostics diagnostics;
    EXPECT_EQ(Drawn("ElevationGrid { xDimension 3 zDimension 3 height [ 0 1 2 3 4 5 7 ] }").size(), 4u);
    EXPECT_EQ(diagnostics.Error(),
              "VlElevationGrid::ExecTraverse\n  7 heights for 3 x 3 points: the rows they lack are not drawn.\n");
    CapturedDiagnostics huge;
    EXPECT_TRUE(Drawn("ElevationGrid { xDimension 2000000000 zDimension 2000000000 }").empty());
    EXPECT_NE(huge.Error().find("0 heights for 2000000000 x 2000000000 points"), std::string::npos);
    CapturedDiagnostics colours;
    const auto drawn = Drawn("ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 0 0 ] color Color { color [ 1 0 0 ] } }");
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_EQ(colours.Error(),
              "VlElevationGrid::ExecTraverse\n  1 colours do not reach every point: the others keep the current colour.\n");
}

TEST_F(VlDrawTextExtrusionGridTest, TextCallsOneListPerCharacterFromBase1000) {
    Drawn("Text { string [ \"ab\" \"cd\" ] }");
    const auto lists = Calls("glCallLists");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].args, (std::vector<double>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(Calls("glListBase")[0].args[0], 1000);
    EXPECT_EQ(Calls("glNewList").size(), 256u) << "the font is built on the first text";
    GLint base = -1;
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 0) << "the caller's list base is left alone";
    const auto bitmaps = Feedback([&] { scene_->Root(0)->ExecTraverse(VlMatrix()); });
    ASSERT_EQ(bitmaps.size(), 4u);
    EXPECT_TRUE(Near(bitmaps[0].vertices[0].point, VlVec3f(0, 0, 0), 0.05f)) << "at the local origin";

    Drawn("Text { string [ \"x\" ] }");
    EXPECT_TRUE(Calls("glNewList").empty()) << "built once";

    const std::string longText(300, 'x');
    Drawn("Text { string [ \"" + longText + "\" \"ab\" ] }");
    EXPECT_TRUE(Calls("glCallLists").empty());
    ASSERT_EQ(Calls("glDisable").size(), 1u);
    EXPECT_EQ(Calls("glEnable").size(), 1u) << "lighting off and on all the same";

    const std::string nearly(250, 'y');
    Drawn("Text { string [ \"" + nearly + "\" \"abcd\" \"ef\" \"g\" ] }");
    EXPECT_EQ(Calls("glCallLists")[0].args.size(), 254u) << "255 or more drops the rest";

    VlOGLControl::SetCurrent(nullptr);
    Drawn("Text { string [ \"ab\" ] }");
    EXPECT_TRUE(calls_.empty()) << "nothing without a manager";
}

}  // namespace
}  // namespace vrmltest
