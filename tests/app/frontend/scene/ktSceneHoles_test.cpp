// Faces with holes: the frame's top and bottom are each one face around a hole. Seen from
// straight above, every mode that fills faces fills the top around an open hole, from the
// lists that compile it and from the lists replayed; picks find the face; a rounded frame
// shows its holed faces too.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "HoledFrame.h"
#include "SceneDrawKit.h"
#include "znFace.h"
#include "znModel.h"
#include "znPolygon.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using List = std::unique_ptr<znArray<znElem*>>;
using scenekit::Close;
using scenekit::kWhite;
using scenekit::Rgb;

// Points of the frame's top plane over its ring and over its hole, each well away from
// the edges.
const std::vector<znVector> kOnRing = {
    {0.5, 0.5, 1}, {1.5, 0.5, 1}, {2.5, 1.5, 1}, {1.5, 2.5, 1}, {0.5, 2.5, 1}};
const std::vector<znVector> kInHole = {
    {1.5, 1.5, 1}, {1.25, 1.25, 1}, {1.75, 1.75, 1}, {1.25, 1.75, 1}};

class SceneHoles : public scenekit::SceneDrawTest {
  protected:
    void SetUp() override {
        SceneDrawTest::SetUp();
        frame_ = Build(holedframe::Quads());
        InStep([&] { caps_ = holedframe::OpenHoles(frame_); });
        // An upward face without a hole beside the frame, lit as the top must be.
        Build({{{3.3, 1.3, 1}, {3.7, 1.3, 1}, {3.7, 1.7, 1}, {3.3, 1.7, 1}}, {{0, 1, 2, 3}}});
        // Straight down on the frame's middle, the whole frame in sight.
        scene_.SetGazePoint(znVector(1.5, 1.5, 0.5));
        scene_.SetZoom(0.5);
        scene_.RequestRedraw(1, 1);
    }

    // The current picture over the hole: the background at full depth.
    void ExpectHoleOpen(const char* what, const std::vector<znVector>& hole = kInHole) {
        for (const znVector& p : hole) {
            const auto at = At(p);
            EXPECT_TRUE(Close(Pixel(at[0], at[1]), kWhite))
                << what << " over the hole at " << p[0] << " " << p[1];
            EXPECT_EQ(Depth(at[0], at[1]), 1.0f)
                << what << " over the hole at " << p[0] << " " << p[1];
        }
    }
    // The round pair of the frame, made in a step of its own.
    void Round() {
        MarkPair(frame_, 0, -1);
        cmdkit::BareCommand command;
        command.Init();
        const ktElemList selection{frame_};
        command.SetSelection(&selection);
        command.OpenHistoryStep();
        command.MakePairShells(1);
        command.UnlinkPairShells();
        command.CloseHistoryStep();
        ASSERT_EQ(cmdkit::Shells(Model()).size(), 3u);
        scene_.RequestRedraw(1, 1);
    }

    znShell* frame_ = nullptr;
    std::array<znFace*, 2> caps_ = {nullptr, nullptr};
};

TEST_F(SceneHoles, EveryModeThatFillsFacesFillsTheRingAndLeavesTheHoleOpen) {
    const Rgb reference = [&] {
        Frame(ktScene::kShade);
        const auto at = At(znVector(3.5, 1.5, 1));
        return Pixel(at[0], at[1]);
    }();
    ASSERT_FALSE(Close(reference, kWhite));
    const struct Case {
        const char* what;
        int bits;
        int smooth;       // option 2
        int transparent;  // the frame's material, and option 6
        // Over the ring: the lit colour of the upward reference face, the background
        // colour of the hidden-line fill, or some blend of the material.
        enum { kLit, kFill, kBlend } ring;
    } kCases[] = {
        {"shaded, flat", ktScene::kShade, 0, 0, Case::kLit},
        {"shaded, smooth", ktScene::kShade, 1, 0, Case::kLit},
        {"hidden line", ktScene::kWire, 0, 0, Case::kFill},
        {"shaded, blended in the transparent pass", ktScene::kShade, 0, 1, Case::kBlend},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        scene_.SetOption(2, c.smooth);
        scene_.SetOption(4, 1);
        scene_.SetOption(6, c.transparent);
        if (c.transparent != 0)
            SetShellReals(frame_, "S$Material",
                          {0.2, 0.2, 0.2, 0.8, 0.2, 0.2, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.5, 0.5, 1});
        scene_.RequestRedraw(1, 1);
        // The first frame compiles the lists, the second replays them.
        for (const bool replay : {false, true}) {
            const long compiled = ktScene::listCount.compiled;
            Frame(c.bits);
            if (replay) {
                EXPECT_EQ(ktScene::listCount.compiled, compiled) << "replayed";
            }
            if (!replay) scenekit::Keep(kSize, kSize, c.what);
            for (const znVector& p : kOnRing) {
                const auto at = At(p);
                const Rgb colour = Pixel(at[0], at[1]);
                // The blended pass writes no depth.
                if (c.ring != Case::kBlend) {
                    EXPECT_LT(Depth(at[0], at[1]), 1.0f)
                        << replay << " over the ring at " << p[0] << " " << p[1];
                }
                switch (c.ring) {
                    case Case::kLit:
                        EXPECT_TRUE(Close(colour, reference, 3))
                            << replay << " at " << p[0] << " " << p[1];
                        break;
                    case Case::kFill:
                        EXPECT_TRUE(Close(colour, kWhite))
                            << replay << " at " << p[0] << " " << p[1];
                        break;
                    case Case::kBlend:
                        EXPECT_FALSE(Close(colour, kWhite))
                            << replay << " at " << p[0] << " " << p[1];
                        EXPECT_FALSE(Close(colour, reference, 3))
                            << replay << " at " << p[0] << " " << p[1];
                        break;
                }
            }
            ExpectHoleOpen(replay ? "replayed" : "compiled");
        }
    }
}

TEST_F(SceneHoles, APickOverTheRingGivesTheHoledFaceAndOverTheHoleNothing) {
    for (const znVector& p : kOnRing) {
        const auto at = At(p);
        const List faces(scene_.Pick(38, at[0], at[1], 2, 2));
        ASSERT_NE(faces, nullptr) << p[0] << " " << p[1];
        // The top before the bottom under it.
        ASSERT_EQ(faces->Size(), 2);
        EXPECT_EQ((*faces)[0], caps_[0]);
        EXPECT_EQ((*faces)[1], caps_[1]);
        const List shells(scene_.Pick(40, at[0], at[1], 2, 2));
        ASSERT_NE(shells, nullptr);
        EXPECT_EQ((*shells)[0], frame_);
    }
    for (const znVector& p : kInHole) {
        const auto at = At(p);
        EXPECT_EQ(List(scene_.Pick(38, at[0], at[1], 2, 2)), nullptr) << p[0] << " " << p[1];
    }
    // The lists compiled while picking draw the face as well.
    Frame(ktScene::kShade);
    const auto at = At(kOnRing[0]);
    EXPECT_FALSE(Close(Pixel(at[0], at[1]), kWhite));
}

TEST_F(SceneHoles, ARoundedFrameShowsItsHoledFacesLitFromAboveOverTheControlFaces) {
    Round();
    if (HasFatalFailure()) return;
    Frame(ktScene::kShade);
    scenekit::Keep(kSize, kSize, "rounded frame");
    // The rounded top lies between the ring's middle and the hole: below z = 1, inside
    // the control frame's outline.
    for (const znVector& p :
         std::vector<znVector>{{0.85, 1.5, 0.8}, {1.5, 0.85, 0.8}, {2.15, 1.5, 0.8}}) {
        const auto at = At(p);
        const Rgb colour = Pixel(at[0], at[1]);
        // Lit on its front: a face shown from behind gets a quarter of the light.
        for (int channel : colour)
            EXPECT_GT(channel, 128) << p[0] << " " << p[1];
        EXPECT_LT(Depth(at[0], at[1]), 1.0f);
        // The invisible control face over it answers the pick.
        const List faces(scene_.Pick(38, at[0], at[1], 2, 2));
        ASSERT_NE(faces, nullptr);
        EXPECT_EQ((*faces)[0], caps_[0]);
    }
    // The rounded walls narrow the hole: its middle stays open.
    ExpectHoleOpen("rounded", {{1.5, 1.5, 1}, {1.4, 1.6, 1}});
}

TEST_F(SceneHoles, AHoledFacesMeshCoversItsRingFacingAlongItsNormals) {
    for (int cap = 0; cap < 2; ++cap) {
        SCOPED_TRACE(cap == 0 ? "top" : "bottom");
        const znVector up(0, 0, cap == 0 ? 1.0 : -1.0);
        znPolygon mesh;
        ktScene::FaceDisplayMesh(*caps_[static_cast<std::size_t>(cap)], mesh);
        const znArray<znVector>& points = mesh.Points();
        const znArray<std::int32_t>& runs = mesh.PointRuns();
        ASSERT_EQ(mesh.Normals().Size(), points.Size());
        for (int i = 0; i < points.Size(); ++i)
            EXPECT_LT((mesh.Normals()[i] - up).Length(), 1e-12);
        znVector area;
        ASSERT_EQ(runs.Size() % 4, 0);
        for (int k = 0; k < runs.Size(); k += 4) {
            ASSERT_EQ(runs[k + 3], -1);
            const znVector& a = points[runs[k]];
            const znVector& b = points[runs[k + 1]];
            const znVector& c = points[runs[k + 2]];
            const znVector part = znVector::Cross(b - a, c - a) * 0.5;
            EXPECT_GT(part * up, 0.0);
            area += part;
            const znVector middle = (a + b + c) * (1.0 / 3.0);
            EXPECT_FALSE(middle[0] > 1 && middle[0] < 2 && middle[1] > 1 && middle[1] < 2)
                << "a triangle over the hole at " << middle[0] << " " << middle[1];
        }
        EXPECT_LT((area - up * 8.0).Length(), 1e-9);
    }
}

TEST_F(SceneHoles, UnderTheShellsCreaseAngleTheRingsCornersTakeTheNormalsOfTheWalls) {
    // Every corner is smooth at 180 degrees: each face's mesh there takes the mean normal.
    SetShellReals(frame_, "S@CrsAng", {3.14159265358979323846});
    znPolygon ring;
    ktScene::FaceDisplayMesh(*caps_[0], ring);
    int corners = 0;
    for (znFace* f = frame_->FaceRing(); f != nullptr; f = f->Next()) {
        if (f == caps_[0] || f == caps_[1] || f->Surface() == nullptr) continue;
        znPolygon wall;
        ktScene::FaceDisplayMesh(*f, wall);
        for (int i = 0; i < wall.Points().Size(); ++i)
            for (int k = 0; k < ring.Points().Size(); ++k) {
                if ((wall.Points()[i] - ring.Points()[k]).Length() > 1e-12) continue;
                ++corners;
                EXPECT_LT((wall.Normals()[i] - ring.Normals()[k]).Length(), 1e-9);
                EXPECT_GT(ring.Normals()[k][2], 0.5);
            }
    }
    // Each of the eight walls meets the top at two corners.
    EXPECT_EQ(corners, 16);
}

}  // namespace
