#include <benchmark/benchmark.h>

#include <chrono>

#include "EulerSteps.h"
#include "TopologyWorld.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// A closed shell of around x layers quadrilaterals and two caps: a lamina of `around`
// vertices extruded `layers` times, built by raw primitives (with the marks that set
// their ring heads) in one history step, then that step undone and redone. Undo and redo
// replay every record through the executors: each should cost about what its primitive
// cost, so a large step replays in time proportional to its size.
void BM_GridShellBuildUndoRedo(benchmark::State& state) {
    const int around = static_cast<int>(state.range(0));
    const int layers = static_cast<int>(state.range(1));
    double build = 0.0;
    double undo = 0.0;
    double redo = 0.0;
    double primitives = 0.0;
    for (auto _ : state) {
        topo::Basic0Libraries libs;
        topo::HistoryOperations ops;
        znWorld::Initialize(&libs, &ops);
        auto* model = new znModel(zn_World);
        zn_World->SetCurrentModel(model);
        znHistory::Create(model);

        const Clock::time_point t0 = Clock::now();
        topo::OpenStep(model);
        const topo::Lamina lamina = topo::MakeLamina(model, around);
        for (int i = 0; i < layers; ++i)
            topo::Extrude(lamina.made);
        topo::CloseStep(model);
        const Clock::time_point t1 = Clock::now();
        const int records = model->History()->Current()->RecordCount();
        topo::UndoStep(model);
        const Clock::time_point t2 = Clock::now();
        topo::RedoStep(model);
        const Clock::time_point t3 = Clock::now();

        build += Seconds(t0, t1);
        undo += Seconds(t1, t2);
        redo += Seconds(t2, t3);
        primitives = records;
        state.SetIterationTime(Seconds(t0, t3));

        topo::DeleteShells(model);
        zn_World->SetCurrentModel(nullptr);
        delete model;
        znWorld::Release();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["faces"] = around * layers + 2;
    state.counters["primitives"] = primitives;
    state.counters["build_prim_per_s"] = primitives * runs / build;
    state.counters["undo_prim_per_s"] = primitives * runs / undo;
    state.counters["redo_prim_per_s"] = primitives * runs / redo;
}
BENCHMARK(BM_GridShellBuildUndoRedo)
    ->Args({40, 25})
    ->Args({100, 100})
    ->Args({400, 250})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
