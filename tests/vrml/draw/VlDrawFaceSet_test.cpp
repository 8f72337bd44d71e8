// Indexed face sets: faces cut from coordIndex, the two array layouts, attribute bindings,
// batches, culling, names in selection, and what bad input draws.
#include <GL/gl.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "DrawFixture.h"
#include "DrawScene.h"
#include "GlCallLog.h"
#include "VlExportFaceSet.h"
#include "VlGeometryNodes.h"
#include "VlTraversal.h"
#include "VrmlTestSupport.h"

namespace vrmltest {
namespace {

class VlDrawFaceSetTest : public DrawFixture {
  protected:
    // The face set of the text, read and held.
    VlIndexedFaceSet& FaceSet(const std::string& text) {
        scene_ = std::make_unique<DrawScene>("IndexedFaceSet { " + text + " }");
        EXPECT_EQ(scene_->read, 0) << text;
        return static_cast<VlIndexedFaceSet&>(*scene_->Root(0));
    }
    // What the face set drew in GL's render mode, batch by batch.
    std::vector<GlPrimitive> Drawn(const std::string& text) {
        VlIndexedFaceSet& set = FaceSet(text);
        GlCallLog log;
        EXPECT_EQ(set.ExecTraverse(VlMatrix()), 0);
        calls_ = log.Calls();
        return log.ArrayDraws();
    }

    std::unique_ptr<DrawScene> scene_;
    std::vector<GlCall> calls_;
};

constexpr char kSquare[] = "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 0 0 ] } ";

std::vector<std::vector<double>> Points(const GlPrimitive& p) {
    std::vector<std::vector<double>> points;
    for (const GlVertex& v : p.vertices) points.push_back({v.point[0], v.point[1], v.point[2]});
    return points;
}

TEST_F(VlDrawFaceSetTest, OnlyTerminatedOrLongerIndexListsDraw) {
    EXPECT_TRUE(Drawn(std::string(kSquare) + "coordIndex [ 0 1 2 ]").empty());
    const auto one = Drawn(std::string(kSquare) + "coordIndex [ 0 1 2 -1 ]");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].mode, static_cast<unsigned>(GL_TRIANGLES));
    EXPECT_EQ(Points(one[0]), (std::vector<std::vector<double>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
}

// Triangles and quadrilaterals go as one batch each whatever their order; other faces
// one by one; empty faces draw nothing.
TEST_F(VlDrawFaceSetTest, TrianglesAndQuadsGoInTwoBatches) {
    const auto drawn = Drawn(std::string(kSquare) +
                             "coordIndex [ 0 1 2 3 -1 0 1 2 -1 -1 -1 0 1 2 3 4 -1 0 1 2 3 -1 1 2 3 ]");
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].mode, static_cast<unsigned>(GL_TRIANGLES));
    EXPECT_EQ(drawn[0].vertices.size(), 6u);
    EXPECT_EQ(drawn[1].mode, static_cast<unsigned>(GL_QUADS));
    EXPECT_EQ(drawn[1].vertices.size(), 8u);
    EXPECT_EQ(drawn[2].mode, static_cast<unsigned>(GL_POLYGON));
    EXPECT_EQ(drawn[2].vertices.size(), 5u);
}

// Per-vertex normals of a Normal node share the coordinates' arrays; a normalIndex that
// says the same thing moves to per-corner arrays with the same polygons.
TEST_F(VlDrawFaceSetTest, SharedAndPerCornerLayoutsGiveTheSamePolygons) {
    const std::string base = std::string(kSquare) +
                             "normal Normal { vector [ 0 0 1, 0 1 0, 1 0 0, 0 0 -1, 0 1 0 ] } "
                             "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1, 2 0 ] } "
                             "coordIndex [ 0 1 2 3 -1 1 4 2 -1 ] ";
    EXPECT_TRUE(FaceSet(base).CanShareArrays());
    const auto shared = Drawn(base);
    EXPECT_FALSE(FaceSet(base + "normalIndex [ 0 1 2 3 -1 1 4 2 -1 ]").CanShareArrays());
    const auto corners = Drawn(base + "normalIndex [ 0 1 2 3 -1 1 4 2 -1 ]");
    ASSERT_EQ(shared.size(), corners.size());
    for (std::size_t i = 0; i < shared.size(); ++i) {
        ASSERT_EQ(shared[i].vertices.size(), corners[i].vertices.size());
        for (std::size_t k = 0; k < shared[i].vertices.size(); ++k) {
            const GlVertex &a = shared[i].vertices[k], &b = corners[i].vertices[k];
            EXPECT_EQ(std::vector<double>(a.point, a.point + 3), std::vector<double>(b.point, b.point + 3));
            EXPECT_EQ(std::vector<double>(a.normal, a.normal + 3), std::vector<double>(b.normal, b.normal + 3));
            EXPECT_EQ(std::vector<double>(a.texture, a.texture + 2), std::vector<double>(b.texture, b.texture + 2));
        }
    }
    for (const char* extra : {"normalPerVertex FALSE", "color Color { color [ 1 0 0 ] } colorPerVertex FALSE",
                              "color Color { color [ 1 0 0 ] } colorIndex [ 0 ]", "texCoordIndex [ 0 ]"})
        EXPECT_FALSE(FaceSet(base + extra).CanShareArrays()) << extra;
    EXPECT_FALSE(FaceSet(kSquare).CanShareArrays()) << "no Normal node";
}

TEST_F(VlDrawFaceSetTest, WithoutNormalsEachCornerTakesTheUnitFaceNormal) {
    const auto drawn = Drawn("coord Coordinate { point [ 0 0 0, 2 0 0, 2 0 -2, 0 0 -2 ] } "
                             "coordIndex [ 0 1 2 3 -1 ]");
    ASSERT_EQ(drawn.size(), 1u);
    for (const GlVertex& v : drawn[0].vertices)
        EXPECT_EQ(std::vector<double>(v.normal, v.normal + 3), (std::vector<double>{0, 1, 0}));
}

TEST_F(VlDrawFaceSetTest, ColoursBindPerFaceOrPerVertex) {
    const std::string base = std::string(kSquare) + "color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } ";
    const auto perFace = Drawn(base + "colorPerVertex FALSE coordIndex [ 0 1 2 -1 1 2 3 -1 0 2 3 -1 ]");
    ASSERT_EQ(perFace.size(), 1u);
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(perFace[0].vertices[static_cast<std::size_t>(3 * f + k)].color[f], 1.0) << f;
    const auto indexed = Drawn(base + "colorPerVertex FALSE colorIndex [ 2 0 ] coordIndex [ 0 1 2 -1 1 2 3 -1 ]");
    EXPECT_EQ(indexed[0].vertices[0].color[2], 1.0);
    EXPECT_EQ(indexed[0].vertices[3].color[0], 1.0);
    const auto perVertex = Drawn(base + "coordIndex [ 2 1 0 -1 ]");
    EXPECT_EQ(perVertex[0].vertices[0].color[2], 1.0);
    EXPECT_EQ(perVertex[0].vertices[2].color[0], 1.0);
}

// Colours without normals draw unlit, and lighting comes back afterwards.
TEST_F(VlDrawFaceSetTest, ColoursWithoutNormalsDrawUnlit) {
    glEnable(GL_LIGHTING);
    Drawn(std::string(kSquare) + "color Color { color [ 1 0 0 ] } colorPerVertex FALSE coordIndex [ 0 1 2 -1 ]");
    bool off = false;
    for (const GlCall& call : calls_) off |= call.name == "glDisable" && call.args[0] == GL_LIGHTING;
    EXPECT_TRUE(off);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

std::string Ring(int corners, int repeat = 1) {
    std::ostringstream text;
    text << "coord Coordinate { point [ ";
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * 3.141592653589793 * i / corners;
        text << std::cos(a) << " " << std::sin(a) << " 0, ";
    }
    text << "] } coordIndex [ ";
    for (int r = 0; r < repeat; ++r) {
        for (int i = 0; i < corners; ++i) text << i << " ";
        text << "-1 ";
    }
    text << "]";
    return text.str();
}

TEST_F(VlDrawFaceSetTest, AFaceKeepsItsFirst256Corners) {
    for (int corners : {300, 100000}) {
        const auto drawn = Drawn(Ring(corners) + " ");
        ASSERT_EQ(drawn.size(), 1u) << corners;
        EXPECT_EQ(drawn[0].vertices.size(), 256u) << corners;
        EXPECT_NEAR(drawn[0].vertices.back().point[0], std::cos(2 * 3.141592653589793 * 255 / corners), 1e-5)
            << corners;
    }
}

// 700 corners are more than the scratch holds: arrays of their own, correct all the same,
// and the next small face set draws right after them.
TEST_F(VlDrawFaceSetTest, LargeFaceSetsDrawFromArraysOfTheirOwn) {
    std::ostringstream text;
    text << "coord Coordinate { point [ ";
    for (int i = 0; i < 700; ++i) text << i << " " << i % 3 << " 0, ";
    text << "] } coordIndex [ ";
    for (int q = 0; q < 175; ++q) text << 4 * q << " " << 4 * q + 1 << " " << 4 * q + 2 << " " << 4 * q + 3 << " -1 ";
    text << "]";
    const auto big = Drawn(text.str());
    ASSERT_EQ(big.size(), 1u);
    ASSERT_EQ(big[0].vertices.size(), 700u);
    EXPECT_EQ(big[0].vertices[699].point[0], 699.0);
    const auto small = Drawn(std::string(kSquare) + "coordIndex [ 0 1 2 -1 ]");
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0].vertices[2].point[1], 1.0);
}

TEST_F(VlDrawFaceSetTest, SolidCullsBackFacesAndOtherwiseBothSidesAreLit) {
    // A triangle seen from its back, filling the view's centre.
    const std::string back = "coord Coordinate { point [ -4 -4 0, 4 4 0, 4 -4 0 ] } coordIndex [ 0 1 2 -1 ] ";
    glClearColor(0, 0, 0, 0);
    glColor3f(1, 1, 1);
    struct Case {
        const char* solid;
        bool culled;
    };
    for (const Case& c : {Case{"solid TRUE", true}, {"solid FALSE", false}}) {
        glClear(GL_COLOR_BUFFER_BIT);
        Drawn(back + c.solid);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.culled) << c.solid;
        GLint twoSided = -1;
        glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
        EXPECT_EQ(twoSided == GL_TRUE, !c.culled) << c.solid;
        const auto pixel = Pixel(kWidth / 2 + 50, kHeight / 2 - 50);
        EXPECT_EQ(pixel[0] == 0, c.culled) << c.solid;
    }
}

// In selection every face is a polygon of its own under its own name.
TEST_F(VlDrawFaceSetTest, InSelectionEachFaceIsItsOwnNamedPolygon) {
    DrawScene scene("Group { children [ Shape { } Shape { geometry IndexedFaceSet { " + std::string(kSquare) +
                    "coordIndex [ 0 1 2 -1 0 2 3 -1 1 4 2 -1 ] } } ] }");
    ASSERT_EQ(scene.read, 0);
    VlTraversal::SetPickMode(2);
    GlCallLog log;
    const auto hits = Select([&] { scene.Draw(); });
    EXPECT_EQ(hits, (std::vector<std::vector<unsigned>>(3, std::vector<unsigned>{0, 1})));
    const auto draws = log.ArrayDraws();
    ASSERT_EQ(draws.size(), 3u);
    for (const GlPrimitive& p : draws) EXPECT_EQ(p.mode, static_cast<unsigned>(GL_POLYGON));
    const auto feedback = Polygons(Feedback([&] { scene.Draw(); }));
    EXPECT_EQ(feedback.size(), 3u);
}

// An index outside its list leaves its face out, with one report for the drawing.
TEST_F(VlDrawFaceSetTest, AFaceWithAnIndexOutsideItsListIsLeftOut) {
    const std::string faces = "coordIndex [ 0 1 2 -1 0 2 3 -1 ] ";
    struct Case {
        std::string extra;
        std::size_t corners;
    };
    const Case cases[] = {
        {"coordIndex [ 0 1 9 -1 0 2 3 -1 ]", 3},
        {faces + "normal Normal { vector [ 0 0 1 ] } normalIndex [ 0 0 0 -1 0 0 5 -1 ]", 3},
        {faces + "normal Normal { vector [ 0 0 1, 0 0 1, 0 0 1 ] }", 3},
        {faces + "color Color { color [ 1 0 0 ] } colorIndex [ 0 0 0 -1 3 0 0 -1 ]", 3},
        {faces + "color Color { color [ 1 0 0 ] } colorPerVertex FALSE", 3},
        {faces + "texCoord TextureCoordinate { point [ 0 0 ] } texCoordIndex [ 0 0 0 -1 0 0 ]", 3},
        {faces + "texCoord TextureCoordinate { point [ 0 0 ] }", 0},
    };
    for (const Case& c : cases) {
        CapturedDiagnostics diagnostics;
        const auto drawn = Drawn(std::string(kSquare) + c.extra);
        std::size_t corners = 0;
        for (const GlPrimitive& p : drawn) corners += p.vertices.size();
        EXPECT_EQ(corners, c.corners) << c.extra;
        const std::string& error = diagnostics.Error();
        EXPECT_NE(error.find("VlIndexedFaceSet::ExecTraverse\n"), std::string::npos) << c.extra;
        EXPECT_EQ(error.find("VlIndexedFaceSet::ExecTraverse\n"), error.rfind("VlIndexedFaceSet::ExecTraverse\n"))
            << c.extra;
    }
}

TEST_F(VlDrawFaceSetTest, CoordinatesThatAreNotNumbersOrHugeStillDraw) {
    VlIndexedFaceSet& set = FaceSet(std::string(kSquare) + "coordIndex [ 0 1 2 -1 0 2 3 -1 ]");
    auto* points = VlNode::GetMFVec3f(set.coord.GetValue());
    const VlVec3f odd[4] = {{std::numeric_limits<float>::quiet_NaN(), 0, 0}, {1e38f, 0, 0}, {1, -1e38f, 0}, {0, 1, 0}};
    points->SetValues(4, odd);
    const auto drawn = Feedback([&] { set.ExecTraverse(VlMatrix()); });
    GlCallLog log;
    set.ExecTraverse(VlMatrix());
    EXPECT_EQ(log.ArrayDraws().size(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    (void)drawn;
}

}  // namespace
}  // namespace vrmltest

namespace vrmltest {
namespace {

// The export's face set: the IndexedFaceSet of a read text with a triangle list given.
class VlDrawExportFaceSetTest : public DrawFixture {
  protected:
    VlExportFaceSet& Make(const std::string& fields, std::vector<int> triangles) {
        scene_ = std::make_unique<DrawScene>("IndexedFaceSet { " + fields + " }");
        auto& read = static_cast<VlIndexedFaceSet&>(*scene_->Root(0));
        node_ = VlNodeRef(new VlExportFaceSet);
        auto& set = static_cast<VlExportFaceSet&>(*node_.Get());
        for (VlSFNode VlIndexedFaceSet::*member : {&VlIndexedFaceSet::coord, &VlIndexedFaceSet::normal,
                                                   &VlIndexedFaceSet::texCoord})
            (set.*member).SetValue((read.*member).GetValue());
        set.coordIndex.SetValues(read.coordIndex.GetCount(), read.coordIndex.Values().data());
        set.solid.SetValue(read.solid.GetValue());
        set.SetTriangles(std::move(triangles));
        return set;
    }

    std::unique_ptr<DrawScene> scene_;
    VlNodeRef node_;
};

constexpr char kMesh[] =
    "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } "
    "normal Normal { vector [ 0 0 1, 0 0 1, 0 0 1, 0 0 1 ] } "
    "coordIndex [ 0 1 2 -1 0 2 3 -1 ] ";

TEST_F(VlDrawExportFaceSetTest, TheTriangleListIsOneBatch) {
    VlExportFaceSet& set = Make(std::string(kMesh) + "solid FALSE", {0, 1, 2, 0, 2, 3});
    GlCallLog log;
    EXPECT_EQ(set.ExecTraverse(VlMatrix()), 0);
    const auto draws = log.ArrayDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].mode, static_cast<unsigned>(GL_TRIANGLES));
    ASSERT_EQ(draws[0].vertices.size(), 6u);
    EXPECT_EQ(draws[0].vertices[5].point[1], 1.0);
    EXPECT_EQ(draws[0].vertices[5].normal[2], 1.0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S)) << "no texture coordinates: generated ones";
    EXPECT_EQ(Polygons(Feedback([&] { set.ExecTraverse(VlMatrix()); })).size(), 2u);

    VlExportFaceSet& culled = Make(std::string(kMesh) + "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] }",
                                   {0, 1, 2});
    culled.ExecTraverse(VlMatrix());
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
}

TEST_F(VlDrawExportFaceSetTest, WithoutAListItDrawsAsAFaceSet) {
    VlExportFaceSet& set = Make(kMesh, {});
    GlCallLog log;
    set.ExecTraverse(VlMatrix());
    ASSERT_EQ(log.ArrayDraws().size(), 1u);
    EXPECT_EQ(log.ArrayDraws()[0].vertices.size(), 6u);
    EXPECT_STREQ(set.GetClassName(), "VlIndexedFaceSet");
}

TEST_F(VlDrawExportFaceSetTest, TrianglesNamingPointsTheListsLackAreLeftOut) {
    VlExportFaceSet& set = Make(kMesh, {0, 1, 2, 0, 2, 9, 3, -4, 0});
    CapturedDiagnostics diagnostics;
    GlCallLog log;
    set.ExecTraverse(VlMatrix());
    ASSERT_EQ(log.ArrayDraws().size(), 1u);
    EXPECT_EQ(log.ArrayDraws()[0].vertices.size(), 3u);
    EXPECT_EQ(diagnostics.Error(),
              "VlExportFaceSet::ExecTraverse\n  2 triangles name an entry outside its list: not drawn.\n");
}

}  // namespace
}  // namespace vrmltest
