// Shells in groups drawn, picked, highlighted and fitted where their placements put them,
// and faces and shells drawn in the colours and pictures of the table entries they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "SceneDrawKit.h"
#include "znAtValues.h"
#include "znFace.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using roundtest::Mesh;
using scenekit::Rgb;

Mesh Square(double cx, double cy, double half) {
    return {{{cx - half, cy - half, 0}, {cx + half, cy - half, 0}, {cx + half, cy + half, 0}, {cx - half, cy + half, 0}},
            {{0, 1, 2, 3}}};
}

znMatrix Translation(double x, double y, double z) {
    znMatrix m;
    m.Translate(znVector(x, y, z));
    return m;
}

znGroup* Group(const znMatrix& m) {
    znGroup* g = zn_World->GroupOps()->CreateGroup();
    zn_World->GroupOps()->TransformGroup(g, m);
    return g;
}

bool Near(const znVector& a, const znVector& b, double tol = 1e-9) { return (a - b).Length() <= tol; }

bool White(const Rgb& c) { return scenekit::Close(c, scenekit::kWhite, 3); }

class ScenePlacement : public scenekit::SceneDrawTest {
  protected:
    // A square of half-size 0.2 at the origin in group A (moved 0.7 along x), and A under
    // two parents: P1 moves it 0.6 up, P2 turns it half round z and halves it. The square
    // shows at (0.7, 0.6) and at (-0.35, 0), nowhere else.
    void SetUp() override {
        SceneDrawTest::SetUp();
        square_ = Build(Square(0, 0, 0.2));
        InStep([&] {
            znGroup* a = Group(Translation(0.7, 0, 0));
            znGroup* p1 = Group(Translation(0, 0.6, 0));
            znMatrix turn;
            turn.Rotate(znVector(0, 0, 1), std::numbers::pi);
            turn.Scale(0.5);
            znGroup* p2 = Group(turn);
            zn_World->GroupOps()->AddShell(a, square_);
            zn_World->GroupOps()->AddGroup(p1, a);
            zn_World->GroupOps()->AddGroup(p2, a);
        });
        scene_.RequestRedraw(1, -1);
    }
    bool Covered(const znVector& p) {
        const auto at = At(p);
        return !White(Pixel(at[0], at[1]));
    }

    znShell* square_ = nullptr;
    const znVector first_{0.7, 0.6, 0};
    const znVector second_{-0.35, 0, 0};
};

TEST_F(ScenePlacement, EveryPathOfGroupsIsAPlacement) {
    const std::vector<ktPlacement> all = ktPlacements(square_);
    ASSERT_EQ(all.size(), 2u);
    std::vector<znVector> centres;
    for (const ktPlacement& p : all) {
        centres.push_back(znVector(0, 0, 0) * p.matrix);
        // The inverse takes the placed point back.
        EXPECT_TRUE(Near(znVector(0.2, 0.1, 0) * p.matrix * p.inverse, znVector(0.2, 0.1, 0)));
    }
    EXPECT_TRUE(std::any_of(centres.begin(), centres.end(), [&](const znVector& c) { return Near(c, first_); }));
    EXPECT_TRUE(std::any_of(centres.begin(), centres.end(), [&](const znVector& c) { return Near(c, second_); }));
    // A shell outside every group stays where its points are.
    const std::vector<ktPlacement> alone = ktPlacements(Build(Square(0, 0, 0.1)));
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(alone[0].matrix.IsIdentity(0.0));
}

TEST_F(ScenePlacement, AShellIsDrawnOncePerPlacementInEveryMode) {
    for (const int bits : {int(ktScene::kShade), int(ktScene::kWire), kAll}) {
        SCOPED_TRACE(bits);
        scene_.RequestRedraw(1, 1);
        Frame(bits);
        scenekit::Keep(kSize, kSize, "placed-square");
        if (bits != ktScene::kWire) {
            EXPECT_TRUE(Covered(first_));
            EXPECT_TRUE(Covered(second_));
        } else {
            // The outlines: the right edge of each placed square.
            EXPECT_TRUE(Covered(first_ + znVector(0.2, 0, 0)));
            EXPECT_TRUE(Covered(second_ + znVector(0.1, 0, 0)));
        }
        // Not where the square's own points are, nor where its own group alone puts it.
        EXPECT_FALSE(Covered(znVector(0, 0, 0)));
        EXPECT_FALSE(Covered(znVector(0.7, 0, 0)));
        // The replayed lists draw the same.
        Frame(bits);
        EXPECT_TRUE(Covered(bits != ktScene::kWire ? first_ : first_ + znVector(0.2, 0, 0)));
    }
}

TEST_F(ScenePlacement, APickFindsTheFaceWhereItIsSeenAndRemembersThePlacement) {
    Frame(kAll);
    for (const znVector& seen : {first_, second_}) {
        const auto at = At(seen);
        const std::unique_ptr<znArray<znElem*>> faces(scene_.Pick(38, at[0], at[1], 3, 3));
        ASSERT_NE(faces, nullptr);
        ASSERT_EQ(faces->Size(), 1);
        EXPECT_EQ(static_cast<znFace*>((*faces)[0])->Shell(), square_);
        EXPECT_TRUE(Near(znVector() * scene_.ActivePlacement((*faces)[0]).matrix, seen));
        // A vertex picked there is the one seen there.
        const znVector corner = seen + (seen[0] > 0 ? znVector(0.2, 0.2, 0) : znVector(-0.1, -0.1, 0));
        const auto c = At(corner);
        const std::unique_ptr<znArray<znElem*>> vertices(scene_.Pick(33, c[0], c[1], 5, 5));
        ASSERT_NE(vertices, nullptr);
        const ktPlacement placed = scene_.ActivePlacement((*vertices)[0]);
        EXPECT_TRUE(Near(static_cast<znVertex*>((*vertices)[0])->Position() * placed.matrix, corner, 1e-9));
    }
    // Where only the square's own points are, nothing.
    const auto origin = At(znVector());
    EXPECT_EQ(std::unique_ptr<znArray<znElem*>>(scene_.Pick(38, origin[0], origin[1], 3, 3)), nullptr);
}

TEST_F(ScenePlacement, TheSelectionIsOutlinedAtEveryPlacement) {
    Frame(0);
    znArray<znElem*> list;
    list.Append(square_);
    scene_.DrawSelection(&list);
    glFinish();
    for (const znVector& edge : {first_ + znVector(0.2, 0, 0), second_ + znVector(0.1, 0, 0)}) {
        const auto at = At(edge);
        EXPECT_GT(CountNear(at[0] - 2, at[1] - 2, at[0] + 2, at[1] + 2, {255, 0, 0}, 10), 0);
    }
    const auto own = At(znVector(0.2, 0, 0));
    EXPECT_EQ(CountNear(own[0] - 2, own[1] - 2, own[0] + 2, own[1] + 2, {255, 0, 0}, 10), 0);
}

TEST_F(ScenePlacement, FitCentresOnThePlacedBox) {
    scene_.SetViewpoint(-30, 20, 0, 10);
    ASSERT_EQ(scene_.FitView(), 0);
    znVector gaze;
    scene_.GetGazePoint(gaze);
    // The placed corners span x from -0.45 to 0.9 and y from -0.1 to 0.8.
    EXPECT_TRUE(Near(gaze, znVector(0.225, 0.35, 0), 1e-9));
    int widest = 0;
    for (const ktPlacement& p : ktPlacements(square_))
        for (znVertex* v = square_->VertexRing(); v != nullptr; v = v->Next()) {
            int x, y;
            scene_.Project(v->Position() * p.matrix, x, y);
            widest = std::max({widest, std::abs(x - 100), std::abs(y - 100)});
        }
    EXPECT_NEAR(widest, 90, 2);
}

// Fit on a model far larger or smaller than the default camera frames: a cube scaled by
// its group.
class SceneFitScale : public scenekit::SceneDrawTest, public ::testing::WithParamInterface<double> {};

TEST_P(SceneFitScale, FitShowsTheWholeModelAndResetGivesTheDepthBack) {
    const double scale = GetParam();
    znShell* cube = Build(roundtest::Cube());
    InStep([&] {
        znMatrix m;
        m.Scale(scale);
        m.Translate(znVector(3 * scale, -2 * scale, scale));
        zn_World->GroupOps()->AddShell(Group(m), cube);
    });
    scene_.SetViewpoint(-30, 20, 0, 10);
    ASSERT_EQ(scene_.FitView(), 0);
    double zoom, fovy, aspect, zNear, zFar, ax, ay, az, distance;
    scene_.GetZoom(zoom);
    scene_.GetPerspective(fovy, aspect, zNear, zFar);
    scene_.GetViewpoint(ax, ay, az, distance);
    EXPECT_GE(zoom, 0.1);
    EXPECT_LE(zoom, 10.0);
    const double radius = std::sqrt(3.0) * scale;
    EXPECT_LT(zNear, distance - radius);
    EXPECT_GT(zFar, distance + radius);
    const ktPlacement placed = ktPlacements(cube)[0];
    int widest = 0;
    for (znVertex* v = cube->VertexRing(); v != nullptr; v = v->Next()) {
        int x, y;
        scene_.Project(v->Position() * placed.matrix, x, y);
        widest = std::max({widest, std::abs(x - 100), std::abs(y - 100)});
    }
    EXPECT_NEAR(widest, 90, 2);
    scene_.RequestRedraw(1, -1);
    Frame(kAll);
    EXPECT_FALSE(White(Pixel(100, 100)));

    scene_.ResetCamera();
    scene_.GetPerspective(fovy, aspect, zNear, zFar);
    EXPECT_EQ(zNear, 0.1);
    EXPECT_EQ(zFar, 100.0);
}

INSTANTIATE_TEST_SUITE_P(Scales, SceneFitScale, ::testing::Values(1000.0, 0.0005));

// ---- materials of the table -----------------------------------------------------------

class SceneTableMaterial : public scenekit::SceneDrawTest {
  protected:
    static znSceneAttrModule& Tables() { return *dynamic_cast<znSceneAttrModule*>(zn_World->Module(0)); }
    static int Entry(const char* name, const znVector& diffuse) {
        const znVector black(0, 0, 0);
        return Tables().SetMaterial(Model(), znMaterial(name, 0.2, &diffuse, &black, 0.0, &black, 0.0), 0);
    }
    static Rgb Channel(const Rgb& c) {
        // Which channel stands out: 1 where it beats both others by a margin.
        Rgb out{};
        for (int i = 0; i < 3; ++i) out[i] = c[i] > c[(i + 1) % 3] + 60 && c[i] > c[(i + 2) % 3] + 60 ? 1 : 0;
        return out;
    }
};

TEST_F(SceneTableMaterial, FacesAndShellsDrawTheEntriesTheyNameTheFacesFirst) {
    scene_.SetPlainMode(1);
    const int red = Entry("Red", znVector(1, 0, 0));
    const int green = Entry("Green", znVector(0, 1, 0));
    const int blue = Entry("Blue", znVector(0, 0, 1));
    znShell* byFace = Build(Square(-0.9, 0, 0.2));
    znShell* byShell = Build(Square(-0.3, 0, 0.2));
    znShell* both = Build(Square(0.3, 0, 0.2));
    znShell* own = Build(Square(0.9, 0, 0.2));
    InStep([&] {
        // A square is a sheet: both of its faces, as a file gives them.
        for (znFace* f = byFace->FaceRing(); f != nullptr; f = f->Next()) Tables().SetMaterialIndex(f, red);
        Tables().SetMaterialIndex(byShell, green);
        Tables().SetMaterialIndex(both, green);
        for (znFace* f = both->FaceRing(); f != nullptr; f = f->Next()) Tables().SetMaterialIndex(f, blue);
        Tables().SetMaterialIndex(own, red);
    });
    SetShellReals(own, "S$Material", {0.2, 0.2, 0.2, 0.8, 0.8, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    scene_.RequestRedraw(1, -1);
    Frame(ktScene::kShade);
    scenekit::Keep(kSize, kSize, "table-materials");
    const auto colour = [&](double x) {
        const auto at = At(znVector(x, 0, 0));
        return Pixel(at[0], at[1]);
    };
    EXPECT_EQ(Channel(colour(-0.9)), (Rgb{1, 0, 0}));
    EXPECT_EQ(Channel(colour(-0.3)), (Rgb{0, 1, 0}));
    EXPECT_EQ(Channel(colour(0.3)), (Rgb{0, 0, 1}));
    // A shell with a material of its own keeps the plain look: no table colour.
    const Rgb plain = colour(0.9);
    EXPECT_FALSE(White(plain));
    EXPECT_EQ(Channel(plain), (Rgb{0, 0, 0}));
    EXPECT_NEAR(plain[0], plain[2], 3);

    // A changed entry is drawn at the next request.
    const znVector yellow(1, 1, 0), black(0, 0, 0);
    Tables().SetMaterial(Model(), znMaterial("Red", 0.2, &yellow, &black, 0.0, &black, 0.0), red);
    scene_.RequestRedraw(1, 1);
    Frame(ktScene::kShade);
    const Rgb now = colour(-0.9);
    EXPECT_GT(now[1], 150);
    EXPECT_LT(now[2], 60);
}

// ---- textures of the table -------------------------------------------------------------

class SceneTableTexture : public SceneTableMaterial {
  protected:
    // A square at (cx, 0) whose faces name the entries, the picture spanning it once: its
    // left column on the left half, its right column on the right.
    znShell* Textured(double cx, int material, int texture) {
        znShell* s = Build(Square(cx, 0, 0.2));
        InStep([&] {
            for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
                Tables().SetMaterialIndex(f, material);
                Tables().SetTextureIndex(f, texture, 0);
                znHalfEdge* first = f->OuterLoop()->FirstHalfEdge();
                znHalfEdge* h = first;
                do {
                    const znVector p = h->Vertex()->Position();
                    Tables().SetTexCoord(h, znVector((p[0] - cx + 0.2) / 0.4, (p[1] + 0.2) / 0.4, 0));
                    h = h->Next();
                } while (h != first);
            }
        });
        return s;
    }
    static int Texture(const char* name, int format, const std::vector<unsigned char>& bytes) {
        return Tables().SetTexture(Model(), znTexture(name, format, 3, bytes.data(), static_cast<int>(bytes.size()), 1.0), 0);
    }
    static int Url(const char* name, int kind, const std::string& file) {
        return Tables().SetTexture(Model(), znTexture(name, 0x100 | kind, 3, file.c_str(), -1, 1.0), 0);
    }
    Rgb Colour(double x) {
        const auto at = At(znVector(x, 0, 0));
        return Pixel(at[0], at[1]);
    }
};

TEST_F(SceneTableTexture, ReadableBmpPicturesAreDrawnWithTheFacesCoordinatesOthersShowTheColour) {
    cmdkit::TempDir dir;
    const std::vector<unsigned char> picture = scenekit::Bmp(2, 2, false, [](int x, int) {
        return x == 0 ? std::array<unsigned char, 3>{255, 0, 0} : std::array<unsigned char, 3>{0, 0, 255};
    });
    const std::string bmp = dir.File("left-right.bmp");
    scenekit::WriteFile(bmp, picture);
    // Image bytes the scene cannot read: a PNG signature.
    const std::string png = dir.File("other.png");
    scenekit::WriteFile(png, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    const int green = Entry("Green", znVector(0, 1, 0));
    const struct {
        const char* what;
        int texture;
        bool drawn;  // the picture shows, else the material's colour
    } cases[] = {
        {"bmp file", Url("file", 3, bmp), true},
        {"embedded bmp", Texture("embedded", 3, picture), true},
        {"missing file", Url("gone", 3, dir.File("gone.bmp")), false},
        {"png file", Url("png", 2, png), false},
    };
    const double xs[] = {-0.9, -0.3, 0.3, 0.9};
    for (std::size_t i = 0; i < std::size(cases); ++i) Textured(xs[i], green, cases[i].texture);
    // A shell with a texture of its own, above: it keeps to the texture option.
    znShell* own = Build(Square(0, 0.6, 0.2));
    ASSERT_EQ(scene_.AddTexture(4, bmp), 1);
    znAtDataPtr id(new znAtInt("S$TextureID"));
    const std::int32_t four = 4;
    id->SetValues(&four, 1);
    InStep([&] { own->SetAttr(id.Get(), 0); });
    const struct {
        const char* what;
        int plain, option;
        bool pictures;
    } modes[] = {{"texture option", 0, 1, true}, {"plain mode", 1, 0, true}, {"neither", 0, 0, false}};
    for (const auto& mode : modes) {
        scene_.SetPlainMode(0);
        scene_.SetOption(5, mode.option);
        scene_.SetPlainMode(mode.plain);
        scene_.RequestRedraw(1, -1);
        Frame(ktScene::kShade);
        scenekit::Keep(kSize, kSize, mode.what);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const bool drawn = cases[i].drawn && mode.pictures;
            EXPECT_EQ(Channel(Colour(xs[i] - 0.1)), drawn ? (Rgb{1, 0, 0}) : (Rgb{0, 1, 0})) << mode.what << cases[i].what;
            EXPECT_EQ(Channel(Colour(xs[i] + 0.1)), drawn ? (Rgb{0, 0, 1}) : (Rgb{0, 1, 0})) << mode.what << cases[i].what;
        }
        if (mode.option == 0) {
            const auto at = At(znVector(-0.1, 0.6, 0));
            EXPECT_EQ(Channel(Pixel(at[0], at[1])), (Rgb{0, 0, 0})) << mode.what;
        }
    }

    // An entry that comes to name a readable picture is drawn with it at the next frame.
    scene_.SetOption(5, 1);
    Tables().SetTexture(Model(), znTexture("gone", 0x103, 3, bmp.c_str(), -1, 1.0), cases[2].texture);
    scene_.RequestRedraw(1, 1);
    Frame(ktScene::kShade);
    EXPECT_EQ(Channel(Colour(0.2)), (Rgb{1, 0, 0}));
    EXPECT_EQ(Channel(Colour(0.4)), (Rgb{0, 0, 1}));

    // A relative url, as a VRML97 file names a picture beside itself: looked up in the folder
    // of the document opened when the current folder does not hold it.
    Tables().SetTexture(Model(), znTexture("beside", 0x103, 3, "left-right.bmp", -1, 1.0), cases[2].texture);
    scene_.RequestRedraw(1, -1);
    Frame(ktScene::kShade);
    EXPECT_EQ(Channel(Colour(0.2)), (Rgb{0, 1, 0}));
    scene_.SetDocumentFolder(dir.Path());
    scene_.RequestRedraw(1, -1);
    Frame(ktScene::kShade);
    EXPECT_EQ(Channel(Colour(0.2)), (Rgb{1, 0, 0}));
    EXPECT_EQ(Channel(Colour(0.4)), (Rgb{0, 0, 1}));
}

TEST(SceneTableMaterialRecord, TheEntryMapsOntoTheSceneRecord) {
    const znVector diffuse(0.5, 1.0, 0.25), emissive(0.1, 0, 0), specular(0, 0.3, 0);
    const ktSceneMaterial m = ktTableMaterial(znMaterial("m", 0.4, &diffuse, &emissive, 0.5, &specular, 0.25));
    // Values out of range, or not numbers, from a file are held to [0, 1].
    const znVector wild(2.0, -1.0, std::nan(""));
    const ktSceneMaterial held = ktTableMaterial(znMaterial("w", 3.0, &wild, &wild, -2.0, &wild, 7.0));
    const struct {
        double got, want;
    } cases[] = {
        {m.ambient[0], 0.2},      {m.ambient[1], 0.4},      {m.diffuse[2], 0.25},   {m.emission[0], 0.1},
        {m.specular[1], 0.3},     {m.shininess, 64.0},      {m.transparency[1], 0.25},
        {held.diffuse[0], 1.0},   {held.diffuse[1], 0.0},   {held.diffuse[2], 0.0}, {held.ambient[0], 1.0},
        {held.shininess, 0.0},    {held.transparency[0], 1.0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_DOUBLE_EQ(cases[i].got, cases[i].want) << i;
}

}  // namespace
