// The frame after an edit: it meshes again the faces the edit changed and those that share
// a vertex with them (whose smoothed normals take theirs in), compiles the pieces of the
// shell that hold them, and shows what a scene drawing the model afresh shows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "CommandSteps.h"
#include "SceneDrawKit.h"
#include "ktDivideCommands.h"
#include "ktEditCommands.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using roundtest::Mesh;
using scenekit::Rgb;

constexpr int kSide = 16;

// A grid of kSide x kSide quads over hills and hollows, so that every vertex's normal
// leans its own way; each quad cut in two triangles where asked.
Mesh Hills(bool triangles) {
    Mesh m = roundtest::Grid(kSide, kSide);
    if (triangles) {
        std::vector<std::vector<int>> cut;
        for (const std::vector<int>& q : m.faces) {
            cut.push_back({q[0], q[1], q[2]});
            cut.push_back({q[0], q[2], q[3]});
        }
        m.faces = cut;
    }
    for (znVector& p : m.points) {
        p[0] -= kSide / 2.0;
        p[1] -= kSide / 2.0;
        p[2] = 0.8 * std::sin(0.9 * p[0]) * std::cos(0.7 * p[1]);
    }
    return m;
}

class SceneEdits : public scenekit::SceneDrawTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        SceneDrawTest::SetUp();
        pieces_ = ktScene::pieceElements;
        // Pieces of 16 elements on average: the grid's families are cut into many.
        ktScene::pieceElements = 64;
        shell_ = Build(Hills(GetParam()));
        scene_.SetViewpoint(-35, 20, 0, 10);
        scene_.FitView();
    }
    void TearDown() override {
        ktScene::pieceElements = pieces_;
        SceneDrawTest::TearDown();
    }

    // The model drawn by a scene of its own, under the same camera.
    std::vector<Rgb> Afresh() {
        std::vector<Rgb> seen;
        {
            ktScene fresh;
            fresh.SetupPixelFormat(&surface_);
            fresh.MakeCurrent(nullptr);
            fresh.SetViewport(0, 0, kSize, kSize);
            double a[4], zoom = 1.0, fovy = 0.0, aspect = 0.0, zNear = 0.0, zFar = 0.0;
            znVector gaze;
            scene_.GetViewpoint(a[0], a[1], a[2], a[3]);
            scene_.GetGazePoint(gaze);
            scene_.GetZoom(zoom);
            scene_.GetPerspective(fovy, aspect, zNear, zFar);
            fresh.SetViewpoint(a[0], a[1], a[2], a[3]);
            fresh.SetGazePoint(gaze);
            fresh.SetZoom(zoom);
            fresh.SetPerspective(fovy, aspect, zNear, zFar);
            fresh.Render(1, kAll);
            glFinish();
            seen = FramePixels();
            fresh.ReleaseContext();
        }
        scene_.MakeCurrent(nullptr);
        return seen;
    }

    // The face whose corners lie nearest the grid's middle.
    znFace* Middle() const {
        znFace* best = nullptr;
        double nearest = 1e300;
        for (znFace* f = shell_->FaceRing(); f != nullptr; f = f->Next()) {
            double d = 0.0;
            const znHalfEdge* first = f->OuterLoop()->FirstHalfEdge();
            const znHalfEdge* h = first;
            do {
                const znVector& p = h->Vertex()->Position();
                d += p[0] * p[0] + p[1] * p[1];
                h = h->Next();
            } while (h != first);
            if (d < nearest) {
                nearest = d;
                best = f;
            }
        }
        return best;
    }

    // The faces with a surface, which are drawn.
    static int Faces(const znShell* shell) {
        int n = 0;
        for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) n += f->Surface() != nullptr ? 1 : 0;
        return n;
    }

    znShell* shell_ = nullptr;
    long pieces_ = 0;
};

TEST_P(SceneEdits, AnEditRebuildsWhatItTouchedAndShowsWhatAFreshSceneShows) {
    znFace* face = Middle();
    ASSERT_NE(face, nullptr);
    struct Edit {
        const char* what;
        std::function<void()> work;
    };
    const auto divide = [&] {
        hcMCmdDivideFace c;
        const ktElemList selection{face};
        ASSERT_EQ(cmdsteps::RunWith(c, selection, [](hcMCmdDivideFace& d) { d.SetMode(2); }), 0);
    };
    const auto lift = [&] {
        InStep([&] {
            const znHalfEdge* first = face->OuterLoop()->FirstHalfEdge();
            const znHalfEdge* h = first;
            do {
                zn_World->SurfaceShapeOps()->MoveVertex(h->Vertex()->Point(), znVector(0, 0, 0.4), 0);
                h = h->Next();
            } while (h != first);
        });
    };
    const Edit edits[] = {
        {"divided", divide},
        {"undone", [] { ASSERT_EQ(cmdsteps::Undo(), 0); }},
        {"redone", [] { ASSERT_EQ(cmdsteps::Run<miMCmdRedo>(), 0); }},
        {"lifted", lift},
        {"undone again", [] { ASSERT_EQ(cmdsteps::Undo(), 0); }},
        {"divided again", divide},
    };
    // What a frame drawing everything compiles.
    scene_.ReleaseModelLists();
    const long all = ktScene::listCount.pieces;
    Frame(kAll);
    const long pieces = ktScene::listCount.pieces - all;
    ASSERT_GT(pieces, 3 * 8);
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.work();
        const int faces = Faces(shell_);
        scene_.RequestRedraw(1, 1);
        const ktScene::ListCount before = ktScene::listCount;
        Frame(kAll);
        const std::vector<Rgb> edited = FramePixels();
        // The faces round the edit, two rings deep, out of 256 or more.
        EXPECT_GT(ktScene::listCount.meshed - before.meshed, 0);
        EXPECT_LE(ktScene::listCount.meshed - before.meshed, 40) << faces;
        // One list a family for the shell, and the pieces holding what changed.
        EXPECT_EQ(ktScene::listCount.compiled - before.compiled, 3);
        EXPECT_LE(ktScene::listCount.pieces - before.pieces, pieces / 3);
        const std::vector<Rgb> fresh = Afresh();
        int differing = 0;
        for (std::size_t i = 0; i < edited.size(); ++i) differing += edited[i] == fresh[i] ? 0 : 1;
        EXPECT_EQ(differing, 0);
    }
}

// A frame without a change replays; a redraw request without a change meshes nothing.
TEST_P(SceneEdits, ARequestWithoutAChangeMeshesNothing) {
    Frame(kAll);
    const ktScene::ListCount before = ktScene::listCount;
    scene_.RequestRedraw(1, 1);
    Frame(kAll);
    Frame(kAll);
    EXPECT_EQ(ktScene::listCount.meshed, before.meshed);
    EXPECT_EQ(ktScene::listCount.pieces, before.pieces);
}

// A whole shell's motion, a new model and lists let go mesh every face again.
TEST_P(SceneEdits, WholeChangesMeshEveryFace) {
    Frame(kAll);
    const int faces = Faces(shell_);
    struct Edit {
        const char* what;
        std::function<void()> work;
    };
    const Edit edits[] = {
        {"shell moved",
         [&] { InStep([&] { zn_World->SurfaceShapeOps()->MoveShell(shell_->SurfaceSet(), znVector(0.2, 0, 0)); }); }},
        {"lists let go", [&] { scene_.ReleaseModelLists(); }},
        {"another model", [&] { scene_.RequestRedraw(1, -1); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.work();
        scene_.RequestRedraw(1, scene_.GetRedrawKind());
        const long meshed = ktScene::listCount.meshed;
        Frame(kAll);
        EXPECT_EQ(ktScene::listCount.meshed - meshed, faces);
        const std::vector<Rgb> edited = FramePixels();
        EXPECT_EQ(edited, Afresh());
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, SceneEdits, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "triangles" : "quads"; });

}  // namespace
