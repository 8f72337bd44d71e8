// The menu's remeshing commands on the bumpy sphere (100,820 triangles, 50,412 vertices):
// one edge collapse through the command, with its step and pair-shell bracket, beside
// the same tie, join and face kills made bare in an open step of the same run, and once
// more with the step's opening and closing timed too; and scale optimisation of the whole
// sphere with its one undo. On a 300 x 300 grid of squares each cut into two triangles,
// all 90,000 diagonals merged by the quadrilateral command beside the same face kills
// made bare. And the edge-cost queue built over 150,000 keys and popped empty, beside a
// std::priority_queue built from the same keys and popped as often. Times are processor
// times of the kernel's thread; each iteration's step is undone and dropped outside the
// measured work, so every iteration starts from the same model and history.
//
// The quadric reduction of the Reduction dialog takes the bumpy sphere down to 5,000
// vertices: the initialisation, the reduction's Execute (numbering and costing every
// edge) and the pass of collapses with its history bracket, each timed apart; the one
// undo; the error of the reduced surface as zn_bench_qem measures it; and, in the same
// run, the kernel's reducer brought to the same count, to which the three are compared,
// as they are to OpenMesh's 1,330 ms for the same reduction on this machine.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BumpySphere.h"
#include "CommandWorld.h"
#include "FakeRoles.h"
#include "MeshQuality.h"
#include "SphereModel.h"
#include "awMCmdQuadrilateral.h"
#include "hlEdgeHeap.h"
#include "hlMCmdECollapse.h"
#include "hlMCmdInitQEM.h"
#include "hlMCmdReduction.h"
#include "hlMCmdScaleOptimizer.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPtLib.h"
#include "znQEMReduce.h"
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

// A command's times beside those of the same work made bare in an open step, and of the
// work with the step's opening and closing, summed over the iterations.
struct Beside {
    double command = 0.0;
    double bare = 0.0;
    double step = 0.0;

    void Add(benchmark::State& state, double tCommand, double tBare, double tStep) {
        state.SetIterationTime(tCommand);
        command += tCommand;
        bare += tBare;
        step += tStep;
    }
    // The means in the unit (seconds times scale), named with it.
    void Report(benchmark::State& state, double scale, const std::string& unit) const {
        const double n = static_cast<double>(state.iterations());
        state.counters["command " + unit] = scale * command / n;
        state.counters["bare " + unit] = scale * bare / n;
        // Closing a step repairs the texture data of every face of the shells it changed.
        state.counters["bare in step " + unit] = scale * step / n;
    }
};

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
    Beside times;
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
        times.Add(state, tCommand, tBare, tStep);
    }
    times.Report(state, 1e6, "us");
    // The aim: the command within twice the bare calls and a millisecond.
    const double n = static_cast<double>(state.iterations());
    state.counters["aim met"] = times.command / n <= 2.0 * times.bare / n + 1e-3 ? 1.0 : 0.0;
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

constexpr int kGridSide = 300;

// n x n unit squares in z = 0, each cut into two triangles by its diagonal from (i, j) to
// (i + 1, j + 1); the border is an opening.
znPolygon TriangulatedGrid(int n) {
    znPolygon g;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            g.Points().Append(znVector(i, j, 0));
    const auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            for (int v : {at(i, j), at(i + 1, j), at(i + 1, j + 1), -1, at(i, j), at(i + 1, j + 1), at(i, j + 1), -1})
                g.PointRuns().Append(v);
        }
    }
    return g;
}

// The ids of the grid's diagonals: the edges that run neither along x nor along y.
std::vector<int> DiagonalIds(const znShell* shell) {
    std::vector<int> ids;
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        const znVector d = e->SecondHalfEdge()->Vertex()->Position() - e->FirstHalfEdge()->Vertex()->Position();
        if (d.GetX() != 0.0 && d.GetY() != 0.0) ids.push_back(e->Id());
    }
    return ids;
}

// The edges of the ids as they are now; those gone are left out.
ktElemList EdgesOf(const znModel* model, const std::vector<int>& ids) {
    ktElemList edges;
    edges.reserve(ids.size());
    for (int id : ids) {
        if (znElem* e = model->ElementTable()->Find(ZN_KIND_EDGE, id)) edges.push_back(e);
    }
    return edges;
}

void BM_QuadrilateralGrid(benchmark::State& state) {
    bench::KeepHeap();
    znShell* shell = bench::StartCommandWorld(TriangulatedGrid(kGridSide));
    if (shell == nullptr) {
        state.SkipWithError("the grid was not built into one shell");
        bench::EndCommandWorld();
        return;
    }
    znModel* model = zn_World->CurrentModel();
    const std::vector<int> ids = DiagonalIds(shell);
    if (ids.size() != static_cast<std::size_t>(kGridSide) * kGridSide) {
        state.SkipWithError("the grid has not one diagonal per square");
        bench::EndCommandWorld();
        return;
    }
    // The kills in an open step: the time of the kills alone, and with the step's opening
    // and closing. False when the undo did not give every diagonal back.
    const auto bareKills = [&](double& kills, double& inStep) {
        const ktElemList edges = EdgesOf(model, ids);
        if (edges.size() != ids.size()) return false;
        znEuler& euler = *zn_World->Euler();
        const double t0 = bench::ThreadSeconds();
        zn_World->HistoryOps()->Open(model, 0);
        const double t1 = bench::ThreadSeconds();
        for (znElem* elem : edges) {
            auto* edge = static_cast<znEdge*>(elem);
            euler.Kef(edge->SecondHalfEdge(), edge->FirstHalfEdge(), nullptr);
        }
        kills = bench::ThreadSeconds() - t1;
        zn_World->HistoryOps()->Close(model);
        inStep = bench::ThreadSeconds() - t0;
        TakeBack();
        return true;
    };
    // One pass untimed first, so that neither side pays for the heap's first growth.
    double kills = 0.0, inStep = 0.0;
    if (!bareKills(kills, inStep)) {
        state.SkipWithError("the undo did not give the diagonals back");
        bench::EndCommandWorld();
        return;
    }
    Beside times;
    for (auto _ : state) {
        awMCmdQuadrilateral quadrilateral;
        quadrilateral.Init();
        const ktElemList selection = EdgesOf(model, ids);
        quadrilateral.SetSelection(&selection);
        const double t0 = bench::ThreadSeconds();
        const int status = quadrilateral.Execute();
        const double tCommand = bench::ThreadSeconds() - t0;
        const int triangles = awMCmdQuadrilateral::CountTriangles(shell);
        TakeBack();
        if (status != 0 || selection.size() != ids.size() || triangles != 0) {
            state.SkipWithError("the command left triangles");
            break;
        }
        if (!bareKills(kills, inStep)) {
            state.SkipWithError("the undo did not give the diagonals back");
            break;
        }
        times.Add(state, tCommand, kills, inStep);
    }
    times.Report(state, 1e3, "ms");
    // The aim: the command within 1.5 times the bare kills.
    state.counters["ratio to bare"] = times.command / times.bare;
    state.counters["aim met"] = times.command <= 1.5 * times.bare ? 1.0 : 0.0;
    bench::EndCommandWorld();
}

void BM_EdgeHeapBuildAndPop(benchmark::State& state) {
    constexpr int kKeys = 150'000;
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> cost(0.0, 1.0);
    std::vector<double> keys(kKeys);
    for (double& k : keys) k = cost(random);
    double ours = 0.0, standard = 0.0, sink = 0.0;
    for (auto _ : state) {
        std::vector<double> copy = keys;
        double t0 = bench::ThreadSeconds();
        hlEdgeHeap heap;
        heap.Build(std::move(copy));
        for (int i = 0; i < kKeys; ++i) {
            sink += heap.Key(heap.Top());
            heap.Pop();
        }
        const double tOurs = bench::ThreadSeconds() - t0;

        copy = keys;
        t0 = bench::ThreadSeconds();
        std::priority_queue<double, std::vector<double>, std::greater<>> queue(std::greater<>{}, std::move(copy));
        for (int i = 0; i < kKeys; ++i) {
            sink += queue.top();
            queue.pop();
        }
        const double tStandard = bench::ThreadSeconds() - t0;

        state.SetIterationTime(tOurs);
        ours += tOurs;
        standard += tStandard;
    }
    benchmark::DoNotOptimize(sink);
    const double n = static_cast<double>(state.iterations());
    state.counters["heap ms"] = 1e3 * ours / n;
    state.counters["priority_queue ms"] = 1e3 * standard / n;
    // The aim: within twice the standard queue.
    state.counters["ratio to priority_queue"] = ours / standard;
    state.counters["aim met"] = ours <= 2.0 * standard ? 1.0 : 0.0;
}

constexpr int kReducedVertices = 5000;
// OpenMesh's decimater, the same reduction of the same sphere on this machine.
constexpr double kOpenMeshMs = 1330.0;

// The kernel's reducer on a fresh copy of the sphere in the current world, to the same
// count; its processor time, or a negative one when the sphere did not become a shell.
double KernelReducerSeconds(const znPolygon& sphere) {
    znModel* model = nullptr;
    znShell* shell = bench::OpenSphereModel(sphere, model);
    double seconds = -1.0;
    if (shell != nullptr) {
        znQEMReduce reducer(shell, nullptr);
        const double t0 = bench::ThreadSeconds();
        reducer.Run(static_cast<double>(kReducedVertices) / sphere.Points().Size(), M_PI);
        seconds = bench::ThreadSeconds() - t0;
        zn_World->HistoryOps()->Close(model);
    }
    zn_World->Basic()->DeleteModel(model);
    zn_World->SetCurrentModel(nullptr);
    return seconds;
}

void BM_QemReductionBumpySphere(benchmark::State& state) {
    bench::KeepHeap();
    const znPolygon sphere = bench::BumpySphere();
    const std::vector<bench::Triangle> original = bench::TrianglesOf(sphere);
    double init = 0.0, prepare = 0.0, pass = 0.0, undo = 0.0, kernel = 0.0;
    std::array<double, 2> error{};
    int left = 0;
    fakeroles::Messages messages;
    for (auto _ : state) {
        znShell* shell = StartSphere(state);
        if (shell == nullptr) return;
        znModel* model = zn_World->CurrentModel();
        const ktElemList selection{shell};
        hlMCmdInitQEM initialisation(messages);
        initialisation.Init();
        initialisation.SetSelection(&selection);
        hlMCmdReduction reduction(messages);
        reduction.Init();
        reduction.SetSelection(&selection);
        const double t0 = bench::ThreadSeconds();
        const int initialised = initialisation.Execute();
        const double t1 = bench::ThreadSeconds();
        const int prepared = initialised == 0 ? reduction.Execute() : initialised;
        const double t2 = bench::ThreadSeconds();
        const int collapses = reduction.GetVertexCount() - kReducedVertices;
        int done = 0;
        const int passed = prepared == 0 ? reduction.RunPass([&] {
            while (done < collapses && reduction.CollapseMinEdge()) ++done;
        })
                                         : prepared;
        const double t3 = bench::ThreadSeconds();
        if (passed != 0 || !messages.shown.empty()) {
            state.SkipWithError("the reduction failed");
            bench::EndCommandWorld();
            return;
        }
        state.SetIterationTime(t3 - t0);
        init += t1 - t0;
        prepare += t2 - t1;
        pass += t3 - t2;
        left = reduction.GetVertexCount();
        error = bench::SurfaceError(original, bench::TrianglesOf(shell));
        const double t4 = bench::ThreadSeconds();
        zn_World->HistoryOps()->Undo(model);
        undo += bench::ThreadSeconds() - t4;
        if (reduction.GetVertexCount() != sphere.Points().Size()) {
            state.SkipWithError("the undo did not give the sphere back");
            bench::EndCommandWorld();
            return;
        }
        kernel += KernelReducerSeconds(sphere);
        bench::EndCommandWorld();
    }
    const double n = static_cast<double>(state.iterations());
    const double total = 1e3 * (init + prepare + pass) / n;
    state.counters["init ms"] = 1e3 * init / n;
    state.counters["execute ms"] = 1e3 * prepare / n;
    state.counters["pass ms"] = 1e3 * pass / n;
    state.counters["three ms"] = total;
    state.counters["undo ms"] = 1e3 * undo / n;
    state.counters["kernel reducer ms"] = 1e3 * kernel / n;
    state.counters["ratio to kernel reducer"] = (init + prepare + pass) / kernel;
    state.counters["ratio to OpenMesh"] = total / kOpenMeshMs;
    state.counters["vertices left"] = left;
    state.counters["mean err"] = error[0];
    state.counters["max err"] = error[1];
    // The aims: within OpenMesh's time, the count reached, and OpenMesh's error.
    state.counters["aim met"] =
        total <= kOpenMeshMs && left == kReducedVertices && error[0] <= 1.25e-4 && error[1] <= 4.3e-4 ? 1.0 : 0.0;
    std::fprintf(stderr, "quadric reduction: %.0f ms, %.2f x the kernel reducer, %.2f x OpenMesh's %.0f ms\n", total,
                 (init + prepare + pass) / kernel, total / kOpenMeshMs, kOpenMeshMs);
}

BENCHMARK(BM_CollapseOneEdge)->MinTime(1.0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleOptimisation)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadrilateralGrid)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeHeapBuildAndPop)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QemReductionBumpySphere)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
