#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>

#include "BenchSupport.h"
#include "EulerSteps.h"
#include "TopologyWorld.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"

namespace {

// Times of one build, undo and redo, and the most the heap held above the empty model,
// sampled after each of them: the elements, their table and the step's records.
struct Run {
    double build = 0.0;
    double undo = 0.0;
    double redo = 0.0;
    double heldBytes = 0.0;
    double historyBytes = 0.0;  // held once the undo has taken the elements away
    int records = 0;
};

// A closed shell of around x layers quadrilaterals and two caps: a lamina of `around`
// vertices extruded `layers` times, built by raw primitives (with the marks that set
// their ring heads) in one history step, then that step undone and redone. Undo and redo
// replay every record through the executors: each should cost about what its primitive
// cost, so a large step replays in time proportional to its size, and the cost per face
// stays the same from ten thousand faces to a million.
Run BuildUndoRedo(int around, int layers) {
    Run run;
    topo::Basic0Libraries libs;
    topo::HistoryOperations ops;
    znWorld::Initialize(&libs, &ops);
    auto* model = new znModel(zn_World);
    zn_World->SetCurrentModel(model);
    znHistory::Create(model);
    const double empty = bench::HeapBytes();

    const double t0 = bench::ThreadSeconds();
    topo::OpenStep(model);
    const topo::Lamina lamina = topo::MakeLamina(model, around);
    for (int i = 0; i < layers; ++i)
        topo::Extrude(lamina.made);
    topo::CloseStep(model);
    const double t1 = bench::ThreadSeconds();
    double held = bench::HeapBytes();
    run.records = model->History()->Current()->RecordCount();
    const double t2 = bench::ThreadSeconds();
    topo::UndoStep(model);
    const double t3 = bench::ThreadSeconds();
    run.historyBytes = bench::HeapBytes() - empty;
    held = std::max(held, run.historyBytes + empty);
    const double t4 = bench::ThreadSeconds();
    topo::RedoStep(model);
    const double t5 = bench::ThreadSeconds();
    held = std::max(held, bench::HeapBytes());

    run.build = t1 - t0;
    run.undo = t3 - t2;
    run.redo = t5 - t4;
    run.heldBytes = held - empty;

    topo::DeleteShells(model);
    zn_World->SetCurrentModel(nullptr);
    delete model;
    znWorld::Release();
    return run;
}

// Times are the processor time of the thread (see bench::ThreadSeconds). Steady state: one
// untimed run first, so that the timed ones find the pools and the heap
// as a process that has built such a model before leaves them.
void BM_GridShellBuildUndoRedo(benchmark::State& state) {
    const int around = static_cast<int>(state.range(0));
    const int layers = static_cast<int>(state.range(1));
    const double faces = static_cast<double>(around) * layers + 2;
    bench::KeepHeap();
    BuildUndoRedo(around, layers);
    Run total;
    for (auto _ : state) {
        const Run run = BuildUndoRedo(around, layers);
        total.build += run.build;
        total.undo += run.undo;
        total.redo += run.redo;
        total.heldBytes = std::max(total.heldBytes, run.heldBytes);
        total.historyBytes = std::max(total.historyBytes, run.historyBytes);
        total.records = run.records;
        state.SetIterationTime(run.build + run.undo + run.redo);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["faces"] = faces;
    state.counters["primitives"] = total.records;
    state.counters["build_faces_per_s"] = faces * runs / total.build;
    state.counters["undo_faces_per_s"] = faces * runs / total.undo;
    state.counters["redo_faces_per_s"] = faces * runs / total.redo;
    state.counters["build_ns_per_face"] = total.build / runs / faces * 1e9;
    state.counters["undo_ns_per_face"] = total.undo / runs / faces * 1e9;
    state.counters["redo_ns_per_face"] = total.redo / runs / faces * 1e9;
    state.counters["bytes_per_face"] = total.heldBytes / faces;
    // The step's records and their list, apart from the elements and their table.
    state.counters["history_bytes_per_face"] = total.historyBytes / faces;
}
// 10,002 and 100,002 faces, then 1,000,002: left to itself the library times the largest
// shell once, and one run disturbed by the machine would decide its figure.
BENCHMARK(BM_GridShellBuildUndoRedo)
    ->Args({100, 100})
    ->Args({400, 250})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridShellBuildUndoRedo)
    ->Args({1000, 1000})
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
