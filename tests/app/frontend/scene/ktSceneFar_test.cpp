// Models far from the origin, where a float steps by 1/16 (at a million) or 1/2 (at map
// coordinates, y about 4,000,000): each drawn, picked and dragged as the same model at the
// origin, under a camera framed the same on it. Both stand in one model, a million or
// more apart, so either lies far outside the other's view.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SceneDrawKit.h"
#include "ktDragTools.h"
#include "znAtValues.h"
#include "znFace.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using roundtest::Mesh;
using scenekit::Close;
using scenekit::kWhite;
using scenekit::Rgb;

// The cube [-0.5, 0.5]^3.
Mesh UnitCube() {
    Mesh m = roundtest::Cube();
    for (znVector& p : m.points) p = p * 0.5;
    return m;
}

// A field of n x n unit cells in triangles from the origin, its heights rolling by up to
// 0.4: shaded, every triangle shows where its corners are.
Mesh Terrain(int n) {
    Mesh m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            m.points.emplace_back(i, j, 0.4 * std::sin(1.3 * i) * std::cos(0.9 * j));
    const auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return m;
}

using Pixels = std::vector<Rgb>;

class FarScene : public scenekit::SceneDrawTest {
  protected:
    void SetUp() override {
        SceneDrawTest::SetUp();
        // Smooth shading: a flat-shaded triangle takes the colour of one of its corners,
        // and which one the rasteriser takes for the display lists' triangles varies with
        // the numbers it is given, at the origin too.
        scene_.SetOption(2, 1);
    }
    // The camera on the point, turned and zoomed as the case says.
    void Aim(const znVector& at, double ax, double ay, double distance, double zoom) {
        scene_.SetGazePoint(at);
        scene_.SetViewpoint(ax, ay, 0, distance);
        scene_.SetZoom(zoom);
    }

    Pixels Shot(int bits, const std::string& name) {
        scene_.RequestRedraw(1, 1);
        SceneDrawTest::Frame(bits);
        scenekit::Keep(kSize, kSize, name.c_str());
        return Read();
    }
    // The frame as it is now.
    static Pixels Read() {
        std::vector<unsigned char> p(static_cast<std::size_t>(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        Pixels out;
        for (std::size_t i = 0; i < p.size(); i += 4) out.push_back({p[i], p[i + 1], p[i + 2]});
        return out;
    }

    // Pixels that are not the background.
    static int Covered(const Pixels& f) {
        int n = 0;
        for (const Rgb& p : f) n += Close(p, kWhite) ? 0 : 1;
        return n;
    }
    // Pixels whose colour, within a few levels, is at no pixel next to them in the other
    // frame either: an edge passing a pixel's centre within a rounding may fill the pixel
    // or its neighbour.
    static int Differing(const Pixels& a, const Pixels& b) {
        const auto near = [](const Pixels& f, int x, int y, const Rgb& c) {
            for (int j = std::max(0, y - 1); j <= std::min(kSize - 1, y + 1); ++j)
                for (int i = std::max(0, x - 1); i <= std::min(kSize - 1, x + 1); ++i)
                    if (Close(f[j * kSize + i], c, 6)) return true;
            return false;
        };
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Rgb& p = a[y * kSize + x];
                const Rgb& q = b[y * kSize + x];
                n += Close(p, q, 6) || (near(b, x, y, p) && near(a, x, y, q)) ? 0 : 1;
            }
        return n;
    }
    // Pixels covered on one side of the vertical middle and not at their mirror image.
    static int Asymmetric(const Pixels& f) {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize / 2; ++x)
                n += Close(f[y * kSize + x], kWhite) != Close(f[y * kSize + kSize - 1 - x], kWhite) ? 1 : 0;
        return n;
    }
};

struct Place {
    const char* label;
    znVector offset;
};

const Place kFar[] = {{"a million along x", {1e6, 0, 0}},
                      {"map coordinates", {500000, 4000000, 0}},
                      {"off every axis", {-1e6 + 0.3, 2e6 + 0.7, -3e5 + 0.1}}};

// A rounded cube at the origin and the same cube at the place.
class FarCube : public FarScene, public ::testing::WithParamInterface<Place> {
  protected:
    void SetUp() override {
        FarScene::SetUp();
        near_ = RoundedCube(UnitCube());
        far_ = RoundedCube(roundtest::Moved(UnitCube(), GetParam().offset));
    }
    std::string Name(const char* what) const { return std::string("far-cube-") + what; }

    znShell* near_ = nullptr;
    znShell* far_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Places, FarCube, ::testing::ValuesIn(kFar),
                         [](const ::testing::TestParamInfo<Place>& info) {
                             std::string name;
                             for (const char* c = info.param.label; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The rounded cube drawn straight on and turned, shaded with its edges: the same picture
// as at the origin, a ball as round on the left as on the right.
TEST_P(FarCube, IsDrawnAsAtTheOrigin) {
    struct View {
        const char* label;
        double ax, ay, distance, zoom;
        int bits;
    };
    const View views[] = {
        // The whole ball in the frame: where the frame's edge clips a flat-shaded triangle,
        // the rasteriser may take its colour from either end, at the origin too.
        {"straight-on", 0, 0, 4, 1, ktScene::kShade},
        {"turned-with-edges", -30, 25, 4, 1, ktScene::kShade | ktScene::kWire},
        {"corner-zoomed-in", -30, 25, 4, 6, ktScene::kShade},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.label);
        // Zoomed in, on a point inside the ball near a corner, where it curves most.
        const znVector corner = v.zoom > 2 ? znVector(0.2, 0.2, 0.3) : znVector();
        Aim(corner, v.ax, v.ay, v.distance, v.zoom);
        const Pixels near = Shot(v.bits, Name("near-") + v.label);
        Aim(GetParam().offset + corner, v.ax, v.ay, v.distance, v.zoom);
        const Pixels far = Shot(v.bits, Name("far-") + v.label);
        ASSERT_GT(Covered(near), 1000);
        EXPECT_NEAR(Covered(far), Covered(near), 10);
        // Where a square of the ball has diagonals equally long to the last bit, the
        // kernel's face mesh may cut it along either, and the lit colour across it moves
        // by a few levels: allowed on a hundredth of the ball.
        EXPECT_LT(Differing(near, far), Covered(near) / 100) << Differing(near, far) << " of " << Covered(near);
        if (v.ax == 0 && v.ay == 0) {
            EXPECT_LT(Asymmetric(near), 10);
            EXPECT_LT(Asymmetric(far), 10);
        }
    }
}

// Picks over the whole cube, at the same pixels of the same framing, name the same faces
// of the control cube, and picks at the corners the same vertices.
TEST_P(FarCube, PicksNameWhatTheyNameAtTheOrigin) {
    // The pixels of the corners, as the cube at the origin shows them.
    Aim(znVector(), -30, 25, 4, 1.5);
    std::vector<std::array<int, 2>> corners;
    for (const znVertex* v = near_->VertexRing(); v != nullptr; v = v->Next()) corners.push_back(At(v->Position()));
    // The index in the shell's ring of the first face or vertex picked, -1 for none.
    const auto first = [](const znArray<znElem*>* list, const znShell* shell, int kind) {
        if (list == nullptr || list->Size() == 0) return -1;
        int i = 0;
        if (kind == 38) {
            for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next(), ++i)
                if (f == (*list)[0]) return i;
        } else {
            for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next(), ++i)
                if (v == (*list)[0]) return i;
        }
        ADD_FAILURE() << "another shell's element";
        return -2;
    };
    const auto pickAll = [&](const znVector& at, const znShell* shell) {
        Aim(at, -30, 25, 4, 1.5);
        Shot(ktScene::kShade, Name("picked"));
        std::vector<int> seen;
        for (int y = 40; y < 160; y += 6)
            for (int x = 40; x < 160; x += 6) {
                const std::unique_ptr<znArray<znElem*>> faces(scene_.Pick(38, x, y, 3, 3));
                seen.push_back(first(faces.get(), shell, 38));
            }
        for (const auto& c : corners) {
            const std::unique_ptr<znArray<znElem*>> vertices(scene_.Pick(33, c[0], c[1], 5, 5));
            seen.push_back(first(vertices.get(), shell, 33));
        }
        return seen;
    };
    const std::vector<int> atOrigin = pickAll(znVector(), near_);
    const std::vector<int> farAway = pickAll(GetParam().offset, far_);
    ASSERT_EQ(atOrigin.size(), farAway.size());
    int hits = 0;
    for (std::size_t i = 0; i < atOrigin.size(); ++i) {
        EXPECT_EQ(farAway[i], atOrigin[i]) << i;
        hits += atOrigin[i] >= 0 ? 1 : 0;
    }
    EXPECT_GT(hits, 200);
    // Every corner picked as itself.
    for (std::size_t k = 0; k < corners.size(); ++k) EXPECT_EQ(atOrigin[atOrigin.size() - corners.size() + k], static_cast<int>(k));
}

// The move tool drags the far cube by what it drags the cube at the origin, pixel for
// pixel, in the ground plane of a frame at the cube, and the rounded cube it carries is
// drawn where it went.
TEST_P(FarCube, IsDraggedAsTheCubeAtTheOrigin) {
    const auto drag = [&](znShell* shell, const znVector& at) {
        znMatrix frame;
        frame.SetFrame(at, znVector(1, 0, 0), znVector(0, 1, 0), znVector(0, 0, 1), -1.0, 0.0);
        znAtDataPtr value(new znAtMatrix("M$Matrix"));
        value->SetValues(&frame, 1);
        InStep([&] { Model()->SetAttr(value.Get(), 0); });
        Aim(at, -30, 25, 4, 1);
        Shot(ktScene::kShade, Name("before-drag"));
        // Beside the middle, which the gaze projects onto to the last bit either way.
        const std::array<int, 2> from = {103, 97};
        const znVector before = shell->VertexRing()->Position();
        hcMCmdMoveElem move;
        move.SetScene(&scene_);
        move.Init();
        move.Start();
        const ktElemList selection{shell};
        move.SetSelection(&selection);
        EXPECT_EQ(move.ButtonDown(from[0], from[1], 0), 0);
        for (int step = 1; step <= 4; ++step) EXPECT_EQ(move.Drag(from[0] + 9 * step, from[1] + 5 * step, 0), 0);
        EXPECT_EQ(move.ButtonUp(from[0] + 36, from[1] + 20, 0), 0);
        return shell->VertexRing()->Position() - before;
    };
    const znVector atOrigin = drag(near_, znVector());
    const znVector farAway = drag(far_, GetParam().offset);
    EXPECT_GT(atOrigin.Length(), 0.1);
    EXPECT_LT((farAway - atOrigin).Length(), 1e-6) << farAway[0] << " " << farAway[1] << " " << farAway[2];
    // Drawn where they went, under the camera left where it was.
    Aim(znVector(), -30, 25, 4, 1);
    const Pixels near = Shot(ktScene::kShade, Name("near-dragged"));
    Aim(GetParam().offset, -30, 25, 4, 1);
    const Pixels far = Shot(ktScene::kShade, Name("far-dragged"));
    ASSERT_GT(Covered(near), 1000);
    EXPECT_LT(Differing(near, far), 40);
}

// A polygon cube at the origin and the same cube at the place: its faces are drawn as
// the quads they are, whichever way the kernel would cut a rounded surface's squares.
class FarBox : public FarScene, public ::testing::WithParamInterface<Place> {
  protected:
    void SetUp() override {
        FarScene::SetUp();
        near_ = Build(UnitCube());
        far_ = Build(roundtest::Moved(UnitCube(), GetParam().offset));
    }
    znShell* near_ = nullptr;
    znShell* far_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Places, FarBox, ::testing::ValuesIn(kFar),
                         [](const ::testing::TestParamInfo<Place>& info) {
                             std::string name;
                             for (const char* c = info.param.label; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A red light standing beside the cube, lighting it from there, and the red outlines of a
// selected face and of the selected cube: each where it is at the origin. A light's place
// and the outlines go to GL under the view's origin, not through the lists.
TEST_P(FarBox, PlacedLightsAndOutlinesAreWhereTheyAreAtTheOrigin) {
    const znVector beside(0.4, -0.9, 0.7);
    const auto show = [&](znShell* shell, const znVector& at, const std::string& name) {
        const znVector p = at + beside;
        SetModelReals("M#Light1", {1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, p[0], p[1], p[2], 1, 0, 0, 0, 0, -1, 180, 0});
        Aim(at, -30, 25, 4, 1);
        const Pixels lit = Shot(ktScene::kShade, "far-box-" + name + "-lit");
        const znArray<znElem*> list(std::vector<znElem*>{cmdkit::TopFace(shell), shell}.data(), 2);
        EXPECT_EQ(scene_.DrawSelection(&list), 0);
        glFinish();
        scenekit::Keep(kSize, kSize, ("far-box-" + name + "-selected").c_str());
        return std::make_pair(lit, Read());
    };
    const auto near = show(near_, znVector(), "near");
    const auto far = show(far_, GetParam().offset, "far");
    // The red light shows on the cube, and the outlines over it.
    int reddish = 0, red = 0;
    for (const Rgb& p : near.first) reddish += p[0] > p[1] + 40 ? 1 : 0;
    for (const Rgb& p : near.second) red += Close(p, {255, 0, 0}, 30) ? 1 : 0;
    EXPECT_GT(reddish, 2000);
    EXPECT_GT(red, 300);
    EXPECT_LT(Differing(near.first, far.first), 20);
    EXPECT_LT(Differing(near.second, far.second), 20);
}

// A shell's texture, laid along the model's x and y, shows the same squares on the far
// cube as on a cube near the origin that stands as far from a repeat of the picture:
// its coordinates are generated from the points GL gets, relative to the shell's anchor,
// and the planes add the anchor back.
TEST_P(FarBox, ATexturedCubeShowsItsPictureAsAtTheOrigin) {
    // The picture repeats every 1/16 unit (4 texels, 64 of them a unit).
    const znVector offset = GetParam().offset;
    const znVector phase(offset[0] - std::nearbyint(offset[0] * 16) / 16,
                         offset[1] - std::nearbyint(offset[1] * 16) / 16, 0.0);
    InStep([&] { zn_World->SurfaceShapeOps()->KillShell(near_->SurfaceSet()); });
    near_ = Build(roundtest::Moved(UnitCube(), phase));
    cmdkit::TempDir dir;
    const std::string file = dir.File("checks.bmp");
    scenekit::WriteFile(file, scenekit::Bmp(4, 4, false, [](int x, int y) {
                            const unsigned char v = (x + y) % 2 == 0 ? 230 : 40;
                            return std::array<unsigned char, 3>{v, static_cast<unsigned char>(255 - v), 60};
                        }));
    ASSERT_EQ(scene_.AddTexture(4, file), 1);
    znAtDataPtr id(new znAtInt("S$TextureID"));
    const std::int32_t four = 4;
    id->SetValues(&four, 1);
    InStep([&] {
        near_->SetAttr(id.Get(), 0);
        far_->SetAttr(id.Get(), 0);
    });
    scene_.SetOption(5, 1);
    // Zoomed in on a corner, where a texel is a few pixels wide.
    const znVector corner(0.45, -0.45, 0.45);
    Aim(phase + corner, -30, 25, 4, 10);
    const Pixels near = Shot(ktScene::kShade, "far-box-near-textured");
    Aim(GetParam().offset + corner, -30, 25, 4, 10);
    const Pixels far = Shot(ktScene::kShade, "far-box-far-textured");
    int greenish = 0;
    for (const Rgb& p : near) greenish += p[1] > p[0] + 60 ? 1 : 0;
    EXPECT_GT(greenish, 2000);
    EXPECT_LT(Differing(near, far), 40);
}

// A terrain patch in map coordinates seen from close by, where a float steps by a half:
// the same rolling field as at the origin.
TEST_F(FarScene, ATerrainPatchAtMapCoordinatesZoomedInIsDrawnAsAtTheOrigin) {
    Build(Terrain(12));
    const znVector map(512345.0, 4012345.0, 85.0);
    Build(roundtest::Moved(Terrain(12), map));
    const znVector middle(6.3, 5.8, 0.0);
    for (double zoom : {1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        const std::string z = std::to_string(static_cast<int>(zoom));
        Aim(middle, -50, 20, 8, zoom);
        const Pixels near = Shot(ktScene::kShade | ktScene::kWire, "far-terrain-near-zoom" + z);
        Aim(map + middle, -50, 20, 8, zoom);
        const Pixels far = Shot(ktScene::kShade | ktScene::kWire, "far-terrain-far-zoom" + z);
        ASSERT_GT(Covered(near), kSize * kSize / 2);
        EXPECT_LT(Differing(near, far), 60);
    }
}

}  // namespace
