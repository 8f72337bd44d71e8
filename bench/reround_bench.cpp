// The drag loop of a rounded shell: a closed control shell of quads around a torus (1,000
// and 100,000 faces) linked with its rounded copy; one drag step moves a vertex and
// re-rounds the pair, which must cost what the vertex's neighbourhood costs, whatever the
// size of the shell. Linking and unlinking the pair, which a drag does once on each button
// press and release, beside it. The time is the processor time of the kernel's thread; the
// pair is built once per benchmark, outside the measured work, in one open history step.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "RealWorld.h"
#include "RoundBenchKit.h"
#include "znBasic.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// nu x nv quads around a torus; nu * nv faces.
struct RoundPair {
    znSs* polygon = nullptr;
    znSs* gregory = nullptr;
};

// A fresh current model holding the torus shell and its rounded copy, unlinked, with a
// history and an open step.
RoundPair FreshPair(znSsOp0& ops, int faces) {
    const int nu = faces >= 100000 ? 400 : 40;
    const int nv = faces / nu;
    auto* model = new znModel(zn_World);
    zn_World->SetCurrentModel(model);
    znArray<znPoint*> points;
    const znArray<znSs*> shells =
        zn_World->Basic()->BuildFromPolygonSet(bench::TorusGrid(nu, nv), 0, &points, model);
    znHistory::Create(model);
    zn_World->HistoryOps()->Open(model, 0);
    RoundPair pair;
    if (shells.Size() != 1) return pair;
    pair.polygon = shells[0];
    pair.gregory = ops.CopyShell(pair.polygon);
    ops.RoundShell(pair.gregory);
    return pair;
}

// Runs the measured part of work once an iteration on a pair of the benchmark's size.
template <class Work>
void RunOnPair(benchmark::State& state, Work work) {
    bench::KeepHeap();
    realworld::Start();
    znSsOp0& ops = *static_cast<znSsOp0*>(zn_World->SurfaceShapeOps());
    const RoundPair pair = FreshPair(ops, static_cast<int>(state.range(0)));
    if (pair.polygon == nullptr) {
        state.SkipWithError("the torus was refused");
    } else {
        long step = 0;
        for (auto _ : state)
            state.SetIterationTime(work(ops, pair, step++));
    }
    bench::DropModel();
    znWorld::Release();
}

// One drag step: a vertex moves back and forth along a small offset and the pair is
// re-rounded around it.
void BM_DragStep(benchmark::State& state) {
    bool linked = false;
    RunOnPair(state, [&](znSsOp0& ops, const RoundPair& pair, long step) {
        if (!linked) {
            ops.LinkRoundShell(pair.polygon, pair.gregory);
            linked = true;
        }
        znVertex* v = pair.polygon->Shell()->VertexRing();
        const znVector offset(0.0, 0.0, step % 2 == 0 ? 0.05 : -0.05);
        const double t0 = bench::ThreadSeconds();
        ops.MoveVertex(v->Point(), offset, 0);
        benchmark::DoNotOptimize(ops.ReRoundShell(pair.polygon));
        return bench::ThreadSeconds() - t0;
    });
}

void BM_LinkPair(benchmark::State& state) {
    RunOnPair(state, [](znSsOp0& ops, const RoundPair& pair, long) {
        const double t0 = bench::ThreadSeconds();
        ops.LinkRoundShell(pair.polygon, pair.gregory);
        const double t = bench::ThreadSeconds() - t0;
        ops.UnlinkRoundShell(pair.polygon);
        return t;
    });
}

void BM_UnlinkPair(benchmark::State& state) {
    RunOnPair(state, [](znSsOp0& ops, const RoundPair& pair, long) {
        ops.LinkRoundShell(pair.polygon, pair.gregory);
        const double t0 = bench::ThreadSeconds();
        ops.UnlinkRoundShell(pair.polygon);
        return bench::ThreadSeconds() - t0;
    });
}

BENCHMARK(BM_DragStep)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkPair)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnlinkPair)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
