// The texture-coordinate repair at a step's close: one strut hung into a textured grid of
// 100 x 100 quads (one region of about 10,000 free vertices), and the same on an untextured
// grid of about 100,000 quads, where only the walk that strips stray texture data runs.
#include <benchmark/benchmark.h>

#include <chrono>

#include "EulerSteps.h"
#include "RealWorld.h"
#include "TopologyWorld.h"
#include "znAtSceneElem.h"
#include "znEuler0.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// An n x n grid of unit quads as one polygon-mesh shell of the current model.
znShell* Grid(int n) {
    znPolygon set;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) set.Points().Append(znVector(i, j, 0));
    }
    const int row = n + 1;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            if (set.PointRuns().Size() > 0) set.PointRuns().Append(-1);
            const int c = j * row + i;
            for (int k : {c, c + 1, c + row + 1, c + row}) set.PointRuns().Append(k);
        }
    }
    znArray<znPoint*> points;
    const znArray<znSs*> made = zn_World->Euler()->BuildFromPolygonSet(set, 0, &points);
    return made.Size() == 1 ? made[0]->Shell() : nullptr;
}

void BM_CloseAfterMev(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool textured = state.range(1) != 0;
    for (auto _ : state) {
        if (realworld::Start() != 0) {
            state.SkipWithError("no world");
            return;
        }
        znSceneAttrModule* scene = znInstallSceneAttrModule(zn_World);
        auto* model = new znModel(zn_World);
        zn_World->SetCurrentModel(model);
        znShell* shell = Grid(n);
        znHistory::Create(model);
        topo::OpenStep(model);
        znFace* inner = nullptr;
        for (znFace* f : topo::FacesOf(shell)) {
            if (f->Surface() == nullptr) continue;
            if (textured) scene->SetTextureIndex(f, 1, 0);
            const znVector c = f->OuterLoop()->Center();
            if (inner == nullptr && c[0] > n / 2 && c[1] > n / 2) inner = f;
        }
        topo::CloseStep(model);

        topo::OpenStep(model);
        znHalfEdge* h = inner->OuterLoop()->FirstHalfEdge();
        znPoint tip;
        tip.SetPosition(h->Vertex()->Position() + znVector(0.25, 0.25, 0), 0.0);
        static_cast<znEuler0*>(zn_World->Euler())->Mev(h, &tip, nullptr);
        const auto t0 = std::chrono::steady_clock::now();
        topo::CloseStep(model);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());

        topo::DeleteShells(model);
        zn_World->SetCurrentModel(nullptr);
        delete model;
        znWorld::Release();
    }
}
BENCHMARK(BM_CloseAfterMev)
    ->Args({100, 1})
    ->Args({316, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
