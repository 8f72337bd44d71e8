// Rounding a closed control shell of 10,000 quads (a 100 x 100 grid around a torus) into a
// Gregory shell, every tie recorded in an open history step, in faces per second; copying
// the same shell, as the rounding command does first, beside it; and turning the rounded
// shell back into its control mesh, with the solver's steps for each coordinate. The time
// is the processor time of the kernel's thread; each iteration works on a fresh model
// built (and for the reverse rounding, rounded) outside it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchSupport.h"
#include "RealWorld.h"
#include "RoundBenchKit.h"
#include "znBasic.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znEuler.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znWorld.h"

namespace {

constexpr int kAround = 100;
constexpr int kFaces = kAround * kAround;

// A fresh current model holding the torus shell, with a history and an open step.
znSs* FreshShell(const znPolygon& torus) {
    auto* model = new znModel(zn_World);
    zn_World->SetCurrentModel(model);
    znArray<znPoint*> points;
    const znArray<znSs*> shells = zn_World->Basic()->BuildFromPolygonSet(torus, 0, &points, model);
    znHistory::Create(model);
    zn_World->HistoryOps()->Open(model, 0);
    return shells.Size() == 1 ? shells[0] : nullptr;
}

template <class Prepare, class Work>
void RunOnTorus(benchmark::State& state, Prepare prepare, Work work) {
    bench::KeepHeap();
    realworld::Start();
    const znPolygon torus = bench::TorusGrid(kAround, kAround);
    znSsOp0& ops = *static_cast<znSsOp0*>(zn_World->SurfaceShapeOps());
    for (auto _ : state) {
        znSs* ss = FreshShell(torus);
        if (ss == nullptr) {
            state.SkipWithError("the torus was refused");
            break;
        }
        prepare(ops, ss);
        const double t0 = bench::ThreadSeconds();
        work(ops, ss);
        state.SetIterationTime(bench::ThreadSeconds() - t0);
        bench::DropModel();
    }
    state.counters["faces/s"] =
        benchmark::Counter(kFaces * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    znWorld::Release();
}

void Nothing(znSsOp0&, znSs*) {}

void Round(znSsOp0& ops, znSs* ss) {
    ops.RoundShell(ss);
}

void BM_RoundTorusShell(benchmark::State& state) {
    RunOnTorus(state, Nothing, Round);
}

void BM_CopyTorusShell(benchmark::State& state) {
    RunOnTorus(state, Nothing,
               [](znSsOp0& ops, znSs* ss) { benchmark::DoNotOptimize(ops.CopyShell(ss)); });
}

void BM_UnroundTorusShell(benchmark::State& state) {
    int steps[3] = {-1, -1, -1};
    const auto prepare = [&](znSsOp0& ops, znSs* ss) {
        ops.RoundShell(ss);
        if (steps[0] >= 0) return;
        // The solver takes the same steps on every run of the same shell: counted once, on
        // a copy taken through the operation's own stages.
        znSs* copy = ops.CopyShell(ss);
        znShell* shell = copy->Shell();
        znSsOp0::SetRoundVectors(shell);
        zn_World->Euler()->SetShellShape(shell, -1, 0);
        ops.SolveUnroundPositions(shell, steps);
        ops.KillShell(copy);
    };
    RunOnTorus(state, prepare, [](znSsOp0& ops, znSs* ss) { ops.UpdateRoundShell(ss); });
    state.counters["steps x"] = steps[0];
    state.counters["steps y"] = steps[1];
    state.counters["steps z"] = steps[2];
}

BENCHMARK(BM_RoundTorusShell)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTorusShell)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnroundTorusShell)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
