// Models whose faces crowd round one vertex or one edge, where an operator that walks a
// whole loop or every edge at a place for each face it makes or kills turns quadratic.
//
// BM_FanSave and BM_FanReopen: a disc of N triangles round one hub, each named from it (topo::HubFan), made
// as the exchange readers make an indexed set, written as a binary native file and read
// back. Saving kills the faces one by one into the face round the rim, whose loop holds
// every rim edge; reading makes them again. BM_BookOpen: a book of N triangular pages on
// one spine (topo::Book), generated as the readers do, whose sewing looks at every open
// edge at the spine's ends for each page. Each case runs once on a fresh world (an
// iteration of the largest sizes takes seconds; the fan's save or read is timed the second
// time it runs), timed by the kernel thread's processor time. What to compare is the
// growth from one size to the next: about 4x from a size to four times it when no
// operation's cost grows with the faces at a vertex or edge.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "PolygonMeshes.h"
#include "RealWorld.h"
#include "znEuler.h"
#include "znFace.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znPolygon.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znWorld.h"

namespace {

std::string ScratchPath() {
    return "/tmp/qortex_valence_bench_" + std::to_string(getpid()) + ".dmd";
}

long FaceCount(const znModel* model) {
    long faces = 0;
    for (znShell* s = model->FirstShell(); s != nullptr; s = s->Next()) {
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
            ++faces;
    }
    return faces;
}

// A fresh current model holding the set's shells, as an import of an indexed face set
// makes them: built by the polygon-set builder, or generated and sewn where that refuses
// the set (as it refuses a book, whose spine has more than two faces).
znModel* Generated(const znPolygon& set) {
    auto* model = new znModel(zn_World);
    zn_World->SetCurrentModel(model);
    znArray<znPoint*> points;
    if (zn_World->Euler()->BuildFromPolygonSetRecorded(set, 0, &points).Size() == 0)
        zn_World->SurfaceShapeOps()->GenerateSsFromPolygons(set, 0.0, 0, znIndexOut::Into(points));
    return model;
}

void Drop(znModel* model) {
    zn_World->Basic()->DeleteModel(model);
    zn_World->SetCurrentModel(nullptr);
}

// The fan saved (read false) or saved and then read back (read true); the time of the
// save or of the read.
void RunFan(benchmark::State& state, bool read) {
    bench::KeepHeap();
    realworld::Start();
    const int n = static_cast<int>(state.range(0));
    const znPolygon fan = topo::HubFan(n);
    const std::string path = ScratchPath();
    for (auto _ : state) {
        znModel* model = Generated(fan);
        // The triangles and the face round the rim.
        if (FaceCount(model) != n + 1) {
            state.SkipWithError("the fan did not become one disc");
            Drop(model);
            break;
        }
        // The second of two saves or reads is timed: the first grows the heap, whose fresh
        // pages the kernel clears at a cost that is no part of the operators'.
        double seconds = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            double t0 = bench::ThreadSeconds();
            znModelFile::WriteModelFile(model, path.c_str(), 0, 1, 0);
            seconds = bench::ThreadSeconds() - t0;
            if (!read) continue;
            t0 = bench::ThreadSeconds();
            znModel* back = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
            seconds = bench::ThreadSeconds() - t0;
            const long faces = back != nullptr ? FaceCount(back) : 0;
            if (back != nullptr) zn_World->Basic()->DeleteModel(back);
            zn_World->SetCurrentModel(model);
            if (faces != n + 1) state.SkipWithError("the fan did not read back whole");
        }
        state.SetIterationTime(seconds);
        Drop(model);
    }
    std::remove(path.c_str());
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    znWorld::Release();
}

void BM_FanSave(benchmark::State& state) {
    RunFan(state, false);
}
void BM_FanReopen(benchmark::State& state) {
    RunFan(state, true);
}

void BM_BookOpen(benchmark::State& state) {
    bench::KeepHeap();
    realworld::Start();
    const int n = static_cast<int>(state.range(0));
    const znPolygon book = topo::Book(n);
    for (auto _ : state) {
        const double t0 = bench::ThreadSeconds();
        znModel* model = Generated(book);
        state.SetIterationTime(bench::ThreadSeconds() - t0);
        // Each page a lamina of its own: the spine joins more than two faces.
        const long faces = FaceCount(model);
        Drop(model);
        if (faces != 2L * n) {
            state.SkipWithError("the book did not keep its pages");
            break;
        }
    }
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    znWorld::Release();
}

// The fan's sizes, the same for its save and its reopen.
static void FanSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("triangles")
        ->Arg(10000)
        ->Arg(20000)
        ->Arg(50000)
        ->Arg(200000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FanSave)->Apply(FanSizes);
BENCHMARK(BM_FanReopen)->Apply(FanSizes);
BENCHMARK(BM_BookOpen)
    ->ArgName("pages")
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
