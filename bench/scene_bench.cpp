// Fitting the view to a model of 100,000 vertices: the camera matrices are made once
// per fit, then every vertex is bounded and projected.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "FakeModules.h"
#include "TopologyBuilder.h"
#include "ktScene.h"
#include "znModel.h"
#include "znWorld.h"

namespace {

void BM_FitView(benchmark::State& state) {
    znWorld::Open(nullptr);
    fakes::OperationProvider ops;
    zn_World->InstallOperationProvider(&ops);
    auto* model = new znModel(zn_World);
    // The builder owns what it made: it lives as long as the model is measured.
    auto build = std::make_unique<topo::TopologyBuilder>(model);
    znShell* shell = build->Shell();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        const double t = i * 0.001;
        build->Vertex(shell, znVector(std::cos(t) * (1 + t), std::sin(t * 1.3) * 2, t * 0.01));
    }
    zn_World->SetCurrentModel(model);
    ktScene scene;
    scene.SetViewport(0, 0, 800, 600);
    for (auto _ : state) {
        scene.SetZoom(1.0);
        benchmark::DoNotOptimize(scene.FitView());
    }
    zn_World->SetCurrentModel(nullptr);
    build.reset();
    delete model;
    znWorld::Release();
}
BENCHMARK(BM_FitView)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
