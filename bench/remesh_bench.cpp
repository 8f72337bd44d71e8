// The menu's remeshing commands on the bumpy sphere (100,820 triangles, 50,412 vertices):
// one edge collapse through the command, with its step and pair-shell bracket, beside
// the same tie, join and face kills made bare in an open step of the same run, and once
// more with the step's opening and closing timed too; and scale optimisation of the whole
// sphere with its one undo. Times are processor times of the kernel's thread; each
// iteration's step is undone and dropped outside the measured work, so every iteration
// starts from the same model and history.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSupport.h"
#include "BumpySphere.h"
#include "CommandWorld.h"
#include "FakeRoles.h"
#include "hlMCmdECollapse.h"
#include "hlMCmdScaleOptimizer.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPtLib.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// The sphere in a world as start-up builds it; null, with the benchmark skipped and the
// world gone, when the sphere does not become one shell.
znShell* StartSphere(benchmark::State& state) {
    znShell* shell = bench::StartCommandWorld(bench::BumpySphere());
    if (shell == nullptr) {
        state.SkipWithError("the sphere was not built into one shell");
        bench::EndCommandWorld();
    }
    return shell;
}

// Takes the last step back and drops it.
void TakeBack() {
    znModel* model = zn_World->CurrentModel();
    zn_World->HistoryOps()->Undo(model);
    zn_World->HistoryOps()->Prune(model, 0, 0);
}

// The collapse of an interior edge between two triangles, as the command makes it.
void BareCollapse(znEdge* edge) {
    znEuler& euler = *zn_World->Euler();
    znHalfEdge* h1 = edge->FirstHalfEdge();
    znHalfEdge* h2 = edge->SecondHalfEdge();
    znEdge* w1 = h1->Next()->Edge();
    znEdge* w2 = h2->Next()->Edge();
    const znVector m = (h1->Vertex()->Position() + h2->Vertex()->Position()) / 2.0;
    znPoint p = zn_World->PointLibrary()->MakePoint3(m.GetX(), m.GetY(), m.GetZ(), 0.0);
    euler.TiePoint(h2->Vertex(), &p);
    euler.TiePoint(h1->Vertex(), &p);
    euler.Jvke(h1, h2);
    euler.Kef(w1->SecondHalfEdge(), w1->FirstHalfEdge(), nullptr);
    euler.Kef(w2->SecondHalfEdge(), w2->FirstHalfEdge(), nullptr);
}

void BM_CollapseOneEdge(benchmark::State& state) {
    bench::KeepHeap();
    znShell* shell = StartSphere(state);
    if (shell == nullptr) return;
    znModel* model = zn_World->CurrentModel();
    const int edgeId = shell->EdgeRing()->Id();
    const auto edge = [model, edgeId] {
        return static_cast<znEdge*>(model->ElementTable()->Find(ZN_KIND_EDGE, edgeId));
    };
    fakeroles::Messages messages;
    double command = 0.0, bare = 0.0, step = 0.0;
    for (auto _ : state) {
        hlMCmdECollapse collapse(messages);
        collapse.Init();
        const ktElemList selection{edge()};
        collapse.SetSelection(&selection);
        double t0 = bench::ThreadSeconds();
        const int status = collapse.Execute();
        const double tCommand = bench::ThreadSeconds() - t0;
        TakeBack();
        if (status != 0) {
            state.SkipWithError("the command refused the edge");
            break;
        }

        t0 = bench::ThreadSeconds();
        zn_World->HistoryOps()->Open(model, 0);
        const double t1 = bench::ThreadSeconds();
        BareCollapse(edge());
        const double tBare = bench::ThreadSeconds() - t1;
        zn_World->HistoryOps()->Close(model);
        const double tStep = bench::ThreadSeconds() - t0;
        TakeBack();

        state.SetIterationTime(tCommand);
        command += tCommand;
        bare += tBare;
        step += tStep;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["command us"] = 1e6 * command / n;
    state.counters["bare us"] = 1e6 * bare / n;
    // The same with the opening and closing of a step around them: closing a step repairs
    // the texture data of every face of the shells it changed.
    state.counters["bare in step us"] = 1e6 * step / n;
    // The aim: the command within twice the bare calls and a millisecond.
    state.counters["aim met"] = command / n <= 2.0 * bare / n + 1e-3 ? 1.0 : 0.0;
    bench::EndCommandWorld();
}

void BM_ScaleOptimisation(benchmark::State& state) {
    bench::KeepHeap();
    znShell* shell = StartSphere(state);
    if (shell == nullptr) return;
    znModel* model = zn_World->CurrentModel();
    fakeroles::Messages messages;
    double undo = 0.0;
    for (auto _ : state) {
        hlMCmdScaleOptimizer scale(messages);
        scale.Init();
        const ktElemList selection{shell};
        scale.SetSelection(&selection);
        double t0 = bench::ThreadSeconds();
        const int status = scale.Execute();
        state.SetIterationTime(bench::ThreadSeconds() - t0);
        if (status != 0) {
            state.SkipWithError("the command refused the sphere");
            break;
        }
        t0 = bench::ThreadSeconds();
        zn_World->HistoryOps()->Undo(model);
        undo += bench::ThreadSeconds() - t0;
        zn_World->HistoryOps()->Prune(model, 0, 0);
    }
    state.counters["undo ms"] = 1e3 * undo / static_cast<double>(state.iterations());
    bench::EndCommandWorld();
}

BENCHMARK(BM_CollapseOneEdge)->MinTime(1.0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleOptimisation)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
