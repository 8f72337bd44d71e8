// Drawing and picking a rounded torus of 10,000 faces (its polygon control shell hidden
// under it) into an OSMesa surface of 800 x 600: the replayed frame, the frame after a
// request that changed every shell, the frame after a request that changed one small
// shell beside the untouched torus, and face picks of 8 x 8 and 1 x 1 pixels. Beside each
// a bare program draws or picks the same polygons from one display list. Times are wall
// clock: the rasteriser runs on threads of its own.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "OsMesaSurface.h"
#include "RealWorld.h"
#include "RoundBenchKit.h"
#include "TorusPairKit.h"
#include "ktScene.h"
#include "ktSelectCommand.h"
#include "ktViewCommand.h"
#include "znAtValues.h"
#include "znBasic.h"
#include "znFace.h"
#include "znLoop.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znWorld.h"

namespace {

constexpr int kAround = 100;
constexpr int kWidth = 800, kHeight = 600;

// The world, the rounded torus pair, a small cube shell and the scene, made once.
struct Stage {
    Stage() {
        const bench::TorusPair torus = bench::RoundedTorusPair(kAround);
        model = torus.model;
        control = torus.control;
        rounded = torus.rounded;

        surface = std::make_unique<OsMesaSurface>(kWidth, kHeight);
        scene = std::make_unique<ktScene>();
        scene->SetupPixelFormat(surface.get());
        scene->MakeCurrent(nullptr);
        scene->SetViewport(0, 0, kWidth, kHeight);
        scene->FitView();
        scene->Render(1, ktScene::kShade);
    }

    // A small shell beside the torus that the one-shell rebuild moves.
    znShell* Small() {
        if (small == nullptr) {
            znPolygon cube = bench::TorusGrid(4, 4);
            znArray<znPoint*> points;
            small = zn_World->Basic()->BuildFromPolygonSet(cube, 0, &points, model)[0]->Shell();
        }
        return small;
    }

    znModel* model = nullptr;
    znSs* control = nullptr;
    znSs* rounded = nullptr;
    znShell* small = nullptr;
    std::unique_ptr<OsMesaSurface> surface;
    std::unique_ptr<ktScene> scene;
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

GLuint BareList(bool compileOnly) {
    Stage& s = TheStage();
    return bench::BareTorusList({s.model, s.control, s.rounded}, compileOnly);
}

void BareFrame(GLuint list) { bench::BareFrame(*TheStage().scene, list); }

void BM_SceneReplayFrame(benchmark::State& state) {
    ktScene& scene = *TheStage().scene;
    scene.Render(1, ktScene::kShade);
    for (auto _ : state) {
        scene.Render(0, ktScene::kShade);
        glFinish();
    }
}

void BM_BareReplayFrame(benchmark::State& state) {
    TheStage();
    const GLuint list = BareList(true);
    for (auto _ : state) BareFrame(list);
    glDeleteLists(list, 1);
}

// Every shell changed: the line colour is part of every list.
void BM_SceneRebuildFrame(benchmark::State& state) {
    Stage& s = TheStage();
    double grey = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        grey = grey > 0.5 ? 0.0 : 1.0;
        const double colour[3] = {grey, 0.0, 0.0};
        znAtDataPtr value(new znAtReal("M#LineColor"));
        value->SetValues(colour, 3);
        s.model->SetAttr(value.Get(), 0);
        state.ResumeTiming();
        s.scene->Render(1, ktScene::kShade);
    }
}

void BM_BareRebuildFrame(benchmark::State& state) {
    Stage& s = TheStage();
    for (auto _ : state) {
        s.scene->SetProjection();
        s.scene->SetModelView();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const GLuint list = BareList(false);
        glFinish();
        glDeleteLists(list, 1);
    }
}

// One small shell moved beside the untouched torus: only its lists are compiled again.
void BM_SceneRebuildOneShell(benchmark::State& state) {
    Stage& s = TheStage();
    znShell* small = s.Small();
    s.scene->Render(1, ktScene::kShade);
    double step = 0.01;
    for (auto _ : state) {
        state.PauseTiming();
        zn_World->SurfaceShapeOps()->MoveShell(small->SurfaceSet(), znVector(step, 0, 0));
        step = -step;
        state.ResumeTiming();
        s.scene->Render(1, ktScene::kShade);
        glFinish();
    }
}

void Pick(benchmark::State& state, int size) {
    ktScene& scene = *TheStage().scene;
    scene.Render(1, ktScene::kShade);
    for (auto _ : state) {
        std::unique_ptr<znArray<znElem*>> list(scene.Pick(38, kWidth / 2, kHeight / 2, size, size));
        benchmark::DoNotOptimize(list.get());
    }
}

void BarePick(benchmark::State& state, int size) {
    ktScene& scene = *TheStage().scene;
    const GLuint list = BareList(true);
    std::vector<GLuint> buffer(1 << 20);
    for (auto _ : state) {
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        scene.SetPickMatrix(kWidth / 2, kHeight / 2, size, size);
        scene.SetModelView();
        glInitNames();
        glPushName(0);
        glCallList(list);
        benchmark::DoNotOptimize(glRenderMode(GL_RENDER));
    }
    glDeleteLists(list, 1);
}

void BM_ScenePick8(benchmark::State& state) { Pick(state, 8); }
void BM_BarePick8(benchmark::State& state) { BarePick(state, 8); }
void BM_ScenePick1(benchmark::State& state) { Pick(state, 1); }
void BM_BarePick1(benchmark::State& state) { BarePick(state, 1); }

// A face click as the view makes it on release: the 8 x 8 pick of the selection command,
// keeping the nearest face, and the toggle (select, then deselect on the next click).
void BM_FaceClick(benchmark::State& state) {
    Stage& s = TheStage();
    ktScene& scene = *s.scene;
    scene.Render(1, ktScene::kShade);
    // The window centre looks through the torus's hole: click over a face instead.
    int x = 0, y = 0;
    scene.Project(s.control->Shell()->FaceRing()->OuterLoop()->Center(), x, y);
    ktSCmdFace select;
    select.SetScene(&scene);
    select.Init();
    bool hitAny = false;
    for (auto _ : state) {
        select.Start();
        select.ButtonDown(x, y, 0);
        select.ButtonUp(x, y, 0);
        const std::optional<ktElemList> hit = select.Pick(1);
        if (hit && !hit->empty()) {
            select.Toggle(&*hit);
            hitAny = true;
        } else {
            select.Clear();
        }
    }
    if (!hitAny) state.SkipWithError("the click hit no face");
}

// One step of a camera turn and the frame replayed from the compiled lists after it.
void BM_RotateStep(benchmark::State& state) {
    ktScene& scene = *TheStage().scene;
    scene.Render(1, ktScene::kShade);
    hmVCmdRotate rotate;
    rotate.SetScene(&scene);
    rotate.Init();
    rotate.Start();
    rotate.ButtonDown(kWidth / 2, kHeight / 2, 0);
    int x = kWidth / 2;
    for (auto _ : state) {
        x += x > kWidth / 2 ? -1 : 1;
        rotate.Drag(x, kHeight / 2, 0);
        scene.Render(scene.GetRedrawPending(), ktScene::kShade);
        glFinish();
    }
}

BENCHMARK(BM_SceneReplayFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareReplayFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SceneRebuildFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_BareRebuildFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_ScenePick8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BarePick8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ScenePick1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BarePick1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FaceClick)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RotateStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SceneRebuildOneShell)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
