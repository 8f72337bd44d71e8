#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "BenchHeap.h"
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
// cost, so a large step replays in time proportional to its size, and the cost per face
// stays the same from ten thousand faces to a million.
//
// The memory figure is the most the heap held above the empty model, sampled after the
// build, the undo and the redo, per face: the elements, their table and the step's records.
void BM_GridShellBuildUndoRedo(benchmark::State& state) {
    const int around = static_cast<int>(state.range(0));
    const int layers = static_cast<int>(state.range(1));
    const double faces = static_cast<double>(around) * layers + 2;
    double build = 0.0;
    double undo = 0.0;
    double redo = 0.0;
    double primitives = 0.0;
    double peak = 0.0;
    bench::KeepHeap();
    for (auto _ : state) {
        topo::Basic0Libraries libs;
        topo::HistoryOperations ops;
        znWorld::Initialize(&libs, &ops);
        auto* model = new znModel(zn_World);
        zn_World->SetCurrentModel(model);
        znHistory::Create(model);
        const double empty = bench::HeapBytes();

        const Clock::time_point t0 = Clock::now();
        topo::OpenStep(model);
        const topo::Lamina lamina = topo::MakeLamina(model, around);
        for (int i = 0; i < layers; ++i)
            topo::Extrude(lamina.made);
        topo::CloseStep(model);
        const Clock::time_point t1 = Clock::now();
        double held = bench::HeapBytes();
        const int records = model->History()->Current()->RecordCount();
        const Clock::time_point t2 = Clock::now();
        topo::UndoStep(model);
        const Clock::time_point t3 = Clock::now();
        held = std::max(held, bench::HeapBytes());
        const Clock::time_point t4 = Clock::now();
        topo::RedoStep(model);
        const Clock::time_point t5 = Clock::now();
        held = std::max(held, bench::HeapBytes());

        build += Seconds(t0, t1);
        undo += Seconds(t2, t3);
        redo += Seconds(t4, t5);
        primitives = records;
        peak = std::max(peak, held - empty);
        state.SetIterationTime(Seconds(t0, t1) + Seconds(t2, t3) + Seconds(t4, t5));

        topo::DeleteShells(model);
        zn_World->SetCurrentModel(nullptr);
        delete model;
        znWorld::Release();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["faces"] = faces;
    state.counters["primitives"] = primitives;
    state.counters["build_faces_per_s"] = faces * runs / build;
    state.counters["undo_faces_per_s"] = faces * runs / undo;
    state.counters["redo_faces_per_s"] = faces * runs / redo;
    state.counters["build_ns_per_face"] = build / runs / faces * 1e9;
    state.counters["undo_ns_per_face"] = undo / runs / faces * 1e9;
    state.counters["redo_ns_per_face"] = redo / runs / faces * 1e9;
    state.counters["bytes_per_face"] = peak / faces;
}
// 10,002, 100,002 and 1,000,002 faces. A warm-up run first, so that the figures are those
// of a process whose pools and heap have been through one build already.
BENCHMARK(BM_GridShellBuildUndoRedo)
    ->Args({100, 100})
    ->Args({400, 250})
    ->Args({1000, 1000})
    ->MinWarmUpTime(0.2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
