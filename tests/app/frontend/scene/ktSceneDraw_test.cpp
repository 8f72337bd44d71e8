// Drawing the model into a 200 x 200 off-screen surface, checked by the pixels read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "SceneDrawKit.h"
#include "znAtValues.h"
#include "znEdge.h"
#include "znFace.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znSsOp.h"
#include "znWorld.h"

namespace {

using roundtest::Mesh;
using scenekit::Close;
using scenekit::kWhite;
using scenekit::Rgb;

class SceneDraw : public scenekit::SceneDrawTest {};

// Line colour (0.5, 0, 1) as the buffer holds it.
const Rgb kLine = {128, 0, 255};

Mesh Square(double half, double z) {
    return {{{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}}, {{0, 1, 2, 3}}};
}

TEST_F(SceneDraw, BackgroundIsWhiteUntilTheModelNamesAColour) {
    Build(roundtest::Cube());
    // Shading and wireframe off: the cube leaves no pixel.
    Frame(0);
    EXPECT_EQ(CountNot(100, 100, 99, kWhite), 0);
    SetModelReals("M#BackColor", {0, 0, 1});
    Frame(0);
    EXPECT_TRUE(Close(Pixel(3, 3), {0, 0, 255}));
    EXPECT_EQ(CountNot(100, 100, 99, {0, 0, 255}), 0);
}

TEST_F(SceneDraw, HiddenLineHidesAnEdgeBehindAFace) {
    Build(Square(2.0, 0.0));
    Build(Square(0.5, -2.0));
    // The back square's left edge, clear of the front square's edges.
    const auto p = At(znVector(-0.5, 0.0, -2.0));
    for (int hidden : {1, 0}) {
        scene_.SetOption(4, hidden);
        Frame(ktScene::kWire);
        EXPECT_EQ(Close(Pixel(p[0], p[1]), kLine, 3), hidden == 0) << hidden;
    }
}

TEST_F(SceneDraw, ShadingLightsTheFaces) {
    Build(roundtest::Cube());
    Frame(ktScene::kShade);
    EXPECT_FALSE(Close(Pixel(100, 100), kWhite));
    EXPECT_LT(Depth(100, 100), 1.0f);
}

TEST_F(SceneDraw, RoundedShellIsLitOverAnInvisibleControlShell) {
    znShell* control = RoundedCube();
    ASSERT_EQ(cmdkit::Shells(Model()).size(), 2u);
    Frame(ktScene::kShade);
    EXPECT_FALSE(Close(Pixel(100, 100), kWhite));
    // Just inside the control cube's corner the rounded surface has pulled away: the
    // control face there draws nothing and writes no depth.
    const auto corner = At(znVector(0.97, 0.97, 1.0));
    EXPECT_TRUE(Close(Pixel(corner[0], corner[1]), kWhite));
    EXPECT_EQ(Depth(corner[0], corner[1]), 1.0f);

    // Edges: the control shell's at the line colour, the rounded shell's at half of it.
    scene_.SetOption(4, 0);
    Frame(ktScene::kWire);
    EXPECT_GT(CountNear(0, 0, 199, 199, kLine, 3), 0);
    EXPECT_GT(CountNear(0, 0, 199, 199, {64, 0, 128}, 3), 0);
    EXPECT_EQ(ktScene::GetPairShell(control, nullptr), 0);
}

TEST_F(SceneDraw, VertexPointSizeFollowsTheEdgeCount) {
    Build(roundtest::CubeWithSplitEdge(1));
    LoneVertex(znVector(-1.2, 0.3, 0));
    scene_.SetOption(4, 0);
    Frame(ktScene::kPoints);
    struct Case {
        const char* what;
        znVector at;
        int minPixels, maxPixels;
    } cases[] = {
        {"divided edge", {1, 1, 0}, 9, 25},  // the extra corner halves the edge from (1, 1, -1)
        {"cube corner", {-1, -1, 1}, 1, 2},
        {"isolated", {-1.2, 0.3, 0}, 9, 25},
    };
    for (const Case& c : cases) {
        const auto p = At(c.at);
        const int n = CountNot(p[0], p[1], 4, kWhite);
        EXPECT_GE(n, c.minPixels) << c.what;
        EXPECT_LE(n, c.maxPixels) << c.what;
    }
}

TEST_F(SceneDraw, TransparentShellIsBlendedInTheSecondPass) {
    znShell* shell = Build(Square(1.0, 0.0));
    std::vector<double> material = {0.2, 0.2, 0.2, 0.8, 0.0, 0.0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.5, 0.5, 1};
    SetShellReals(shell, "S$Material", material);
    scene_.SetOption(6, 0);
    Frame(ktScene::kShade);
    const Rgb opaque = Pixel(100, 100);
    scene_.SetOption(6, 1);
    Frame(ktScene::kShade);
    const Rgb blended = Pixel(100, 100);
    EXPECT_FALSE(Close(opaque, kWhite));
    // Half the white background shows through.
    EXPECT_GT(blended[1], opaque[1] + 60);
    EXPECT_GE(blended[1], 120);
}

TEST_F(SceneDraw, DefaultMaterialOfSeventeenValuesKeepsTheLastAtOne) {
    ktSceneMaterial m;
    std::vector<double> values(17, 0.25);
    values[16] = 7.0;
    SetModelReals("M#DefMaterial", values);
    EXPECT_EQ(scene_.GetMaterial(nullptr, m), 1);
    EXPECT_EQ(m.further[0], 7.0);
    EXPECT_EQ(m.further[1], 1.0);
    EXPECT_EQ(m.diffuse[0], 0.25);
    values.push_back(3.0);
    SetModelReals("M#DefMaterial", values);
    scene_.GetMaterial(nullptr, m);
    EXPECT_EQ(m.further[1], 3.0);
}

TEST_F(SceneDraw, PlainModeLightsOnlyTheHeadlight) {
    Build(roundtest::Cube());
    std::vector<double> light(22, 0.0);
    light[0] = 1;
    light[1] = 1;
    light[20] = 180;
    SetModelReals("M#Light2", light);
    // Plain mode after a frame outside it leaves no light of that frame on.
    for (int plain : {0, 1}) {
        scene_.SetPlainMode(plain);
        Frame(ktScene::kShade);
        scene_.DrawFaces(0);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0)) << plain;
        EXPECT_EQ(glIsEnabled(GL_LIGHT2) == GL_TRUE, plain == 0) << plain;
    }
}

// ---- display lists ------------------------------------------------------------------------

class SceneLists : public scenekit::SceneDrawTest {
  protected:
    long Compiled() const { return ktScene::listCount.compiled; }
    long InSelection() const { return ktScene::listCount.inSelection; }
};

TEST_F(SceneLists, RequestsCompileOnceAndFramesReplay) {
    znShell* shell = Build(roundtest::Cube());
    long before = Compiled();
    Frame(kAll);
    EXPECT_EQ(Compiled() - before, 3);  // faces, edges, vertices of the one shell
    before = Compiled();
    Frame(kAll);
    Frame(kAll);
    EXPECT_EQ(Compiled(), before);

    SetShellReals(shell, "S$Material", std::vector<double>(17, 0.5));
    scene_.RequestRedraw(1, 1);
    scene_.RequestRedraw(1, -2);
    EXPECT_EQ(scene_.GetRedrawKind(), -2);
    before = Compiled();
    Frame(kAll);
    EXPECT_EQ(Compiled() - before, 3);
    EXPECT_EQ(scene_.GetRedrawPending(), 0);
    before = Compiled();
    Frame(kAll);
    EXPECT_EQ(Compiled(), before);
}

// Lists let go while a read runs: a frame without any request compiles them again and
// shows the model as before, and the one after it replays.
TEST_F(SceneLists, ListsLetGoAreCompiledAgainByTheNextFrame) {
    Build(roundtest::Cube());
    Frame(kAll);
    const Rgb before = Pixel(100, 100);
    ASSERT_FALSE(Close(before, kWhite));
    EXPECT_EQ(scene_.ReleaseModelLists(), 1);
    EXPECT_EQ(scene_.GetRedrawPending(), 0);
    long compiled = Compiled();
    Frame(kAll);
    EXPECT_EQ(Compiled() - compiled, 3);
    EXPECT_EQ(Pixel(100, 100), before);
    compiled = Compiled();
    Frame(kAll);
    EXPECT_EQ(Compiled(), compiled);
    // Without a context there is nothing to let go.
    ktScene unattached;
    EXPECT_EQ(unattached.ReleaseModelLists(), 0);
}

TEST_F(SceneLists, ADragStepOnOneShellLeavesTheOthersCompiled) {
    Build(roundtest::Cube());
    znShell* moved = Build(roundtest::Moved(roundtest::Cube(), znVector(3, 0, 0)));
    Frame(kAll);
    const long before = Compiled();
    InStep([&] { zn_World->SurfaceShapeOps()->MoveShell(moved->SurfaceSet(), znVector(0.5, 0, 0)); });
    scene_.RequestRedraw(1, 1);
    Frame(kAll);
    EXPECT_EQ(Compiled() - before, 3);
}

TEST_F(SceneLists, APickWithARebuildPendingCompilesInSelectionMode) {
    Build(roundtest::Cube());
    const long compiled = Compiled(), selected = InSelection();
    delete scene_.Pick(38, 100, 100, 4, 4);
    EXPECT_EQ(Compiled() - compiled, 1);
    EXPECT_EQ(InSelection() - selected, 1);
    // The frame replays the list the pick made.
    Frame(ktScene::kShade);
    EXPECT_EQ(Compiled() - compiled, 1);
    EXPECT_FALSE(Close(Pixel(100, 100), kWhite));
}

}  // namespace

namespace {

TEST_F(SceneDraw, SelectionIsHighlightedInRed) {
    znShell* quad = Build(Square(0.5, 0.0));
    const Rgb red = {255, 0, 0};
    // The square's side spans about 76 pixels; lines are 2 wide, points 4.
    struct Case {
        const char* what;
        znElem* elem;
        int minRed, maxRed;
    } cases[] = {
        {"vertex", quad->VertexRing(), 9, 25},
        {"edge", quad->EdgeRing(), 100, 250},
        {"face", quad->FaceRing(), 450, 800},
        {"shell", quad, 450, 800},
    };
    for (const Case& c : cases) {
        Frame(0);
        znArray<znElem*> list;
        list.Append(c.elem);
        EXPECT_EQ(scene_.DrawSelection(&list), 0);
        const int n = CountNear(0, 0, 199, 199, red, 2);
        EXPECT_GE(n, c.minRed) << c.what;
        EXPECT_LE(n, c.maxRed) << c.what;
        EXPECT_EQ(CountNear(90, 90, 110, 110, red, 2), 0) << c.what;
    }
    Frame(0);
    EXPECT_EQ(scene_.DrawSelection(nullptr), 0);
    EXPECT_EQ(CountNear(0, 0, 199, 199, red, 2), 0);
}

TEST_F(SceneDraw, TexturedShellDrawsItsImageOutsidePlainMode) {
    // A 2 x 2 texture of pure green: the lit face comes out green, never grey.
    cmdkit::TempDir dir;
    std::vector<unsigned char> bmp(54 + 2 * 8, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = 2;
    bmp[22] = 2;
    bmp[26] = 1;
    bmp[28] = 24;
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 2; ++x) bmp[54 + r * 8 + x * 3 + 1] = 255;
    const std::string file = dir.File("green.bmp");
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);

    znShell* shell = Build(Square(1.0, 0.0));
    ASSERT_EQ(scene_.AddTexture(4, file), 1);
    znAtDataPtr id(new znAtInt("S$TextureID"));
    const std::int32_t four = 4;
    id->SetValues(&four, 1);
    InStep([&] { shell->SetAttr(id.Get(), 0); });
    EXPECT_EQ(scene_.GetTextureId(shell), 4);
    scene_.SetOption(5, 1);
    Frame(ktScene::kShade);
    const Rgb p = Pixel(100, 100);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 0);
    EXPECT_GT(p[1], 100);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A flat face is filled and lit as its plane gives, whatever its corners: corners in line,
// and two vertices a hair apart, which leave a side of no length, draw it as a plain square
// draws. A face passed over would show what lies behind it: here the background, and in
// the saved model the inside of its box.
TEST_F(SceneDraw, FlatFacesDrawWhateverTheirCorners) {
    // A hair past 1: the next double, so that two vertices stand apart by a side of no length.
    const double h = std::nextafter(1.0, 2.0);
    const struct {
        const char* what;
        Mesh face;  // built when there is no file
        const char* file;
        znVector gaze;
        double distance;
    } cases[] = {
        {"corners in line", {{{-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2, 3, 4}}},
         nullptr, znVector(), 10},
        {"a side of no length", {{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {h, 1, 0}, {-1, 1, 0}}, {{0, 1, 2, 3, 4}}},
         nullptr, znVector(), 10},
        {"a side of no length among corners in line",
         {{{-1, -1, 0}, {1, -1, 0}, {1, 0, 0}, {1, 1, 0}, {h, 1, 0}, {0, 1, 0}, {-1, 1, 0}}, {{0, 1, 2, 3, 4, 5, 6}}},
         nullptr, znVector(), 10},
        // Divided, moved, rounded and unrounded, and divided again: two of its top faces hold
        // a side of no length between vertices 7e-18 apart.
        {"the saved model", {}, QORTEX_SCENE_FILES_DIR "/side-of-no-length.dmd", znVector(-0.03, -0.43, 1), 0.5},
    };
    Build(Square(1.0, 0.0));
    Frame(ktScene::kShade);
    const Rgb lit = Pixel(100, 100);
    ASSERT_FALSE(Close(lit, kWhite));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.file != nullptr)
            ASSERT_EQ(cmdkit::OpenModel(c.file), 0);
        else
            Build(c.face);
        scene_.SetGazePoint(c.gaze);
        scene_.SetViewpoint(0, 0, 0, c.distance);
        Frame(ktScene::kShade);
        scenekit::Keep(kSize, kSize, c.what);
        EXPECT_EQ(CountNot(100, 100, 60, lit), 0);
    }
}

}  // namespace
