// One step of the move tool on a rounded torus of 10,000 faces with one face selected, and
// the frame drawn after it, into an OSMesa surface of 800 x 600. Beside it, in the same
// iterations, what such a step cannot do without: re-rounding the changed pair after its
// vertices moved and drawing the frame that recompiles it. The ratio of the two is the
// cost of the tool itself (locating, the vertex list, the pair upkeep). Times are wall
// clock: the rasteriser runs on threads of its own.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "OsMesaSurface.h"
#include "RealWorld.h"
#include "TorusSceneKit.h"
#include "ktDragTools.h"
#include "ktScene.h"
#include "znAtValues.h"
#include "znBasic.h"
#include "znBound.h"
#include "znFace.h"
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

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The world, the rounded torus pair and the scene, made once; the pair's step closed, so
// that the tool opens its own.
struct Stage : bench::TorusScene {
    Stage() : bench::TorusScene(kAround, kWidth, kHeight) {
        zn_World->HistoryOps()->Close(model);
        face = control->Shell()->FaceRing();
        znArray<znSurface*> one;
        one.Append(face->Surface());
        corners = zn_World->SurfaceShapeOps()->CollectVerticesOfFaces(one);
    }

    znFace* face = nullptr;
    znArray<znPoint*> corners;
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

void BM_MoveStepAndFrame(benchmark::State& state) {
    Stage& s = TheStage();
    znSsOp0& ops = *static_cast<znSsOp0*>(zn_World->SurfaceShapeOps());
    ktScene& scene = *s.scene;
    znSs* control = s.control;
    const znArray<znPoint*>& corners = s.corners;
    znVector centre;
    s.face->GetPolygons(1, 0)[0].VertexCentroid(centre);
    int px = 0, py = 0;
    scene.Project(centre, px, py);

    hcMCmdMoveElem move;
    move.SetScene(&scene);
    move.Init();
    move.Start();
    const ktElemList selection{s.face};
    move.SetSelection(&selection);
    move.ButtonDown(px, py, 0);

    double tool = 0.0, baseline = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        const auto t0 = std::chrono::steady_clock::now();
        move.Drag(px + (k % 2 == 1 ? 10 : 0), py, 0);
        scene.Render(1, ktScene::kShade);
        glFinish();
        const auto t1 = std::chrono::steady_clock::now();

        const znVector offset(0, 0, k % 2 == 1 ? 0.01 : -0.01);
        for (int i = 0; i < corners.Size(); ++i)
            ops.MoveVertex(corners[i], offset, 0);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ops.ReRoundShell(control));
        scene.Render(1, ktScene::kShade);
        glFinish();
        const auto t3 = std::chrono::steady_clock::now();

        tool += Seconds(t1 - t0);
        baseline += Seconds(t3 - t2);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    move.ButtonUp(px, py, 0);
    state.counters["tool_ms"] = 1e3 * tool / k;
    state.counters["baseline_ms"] = 1e3 * baseline / k;
    state.counters["ratio"] = baseline > 0.0 ? tool / baseline : 0.0;
}

}  // namespace

BENCHMARK(BM_MoveStepAndFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
