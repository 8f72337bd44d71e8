// A closed triangulated torus of 1,000,000 triangles built into one shell by the polygon-set
// builder, in faces per second. Each iteration builds into a fresh model, which is deleted
// outside the timing. The first benchmark starts from a fresh process heap, so its figure
// includes the system's first touch of every page; the second keeps the heap grown by one
// untimed build and times the kernel thread, as a long modelling session would see it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchSupport.h"
#include "RealWorld.h"
#include "znArray.h"
#include "znBasic.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znShape.h"
#include "znWorld.h"

namespace {

// n x m quads around the torus, each split into two triangles.
znPolygon Torus(int n, int m) {
    znPolygon g;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * pi * i / n;
        for (int j = 0; j < m; ++j) {
            const double b = 2 * pi * j / m;
            const double r = 3.0 + std::cos(b);
            g.Points().Append(znVector(r * std::cos(a), r * std::sin(a), std::sin(b)));
        }
    }
    const auto at = [&](int i, int j) { return ((i + n) % n) * m + (j + m) % m; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            for (int v : {at(i, j), at(i + 1, j), at(i + 1, j + 1), -1, at(i, j), at(i + 1, j + 1), at(i, j + 1), -1})
                g.PointRuns().Append(v);
        }
    }
    return g;
}

// Builds the torus into a fresh model and deletes it again; false when it was refused. The
// seconds of the build alone go to `seconds` when given.
bool BuildOnce(const znPolygon& torus, double* seconds) {
    auto* model = new znModel(zn_World);
    znArray<znPoint*> out;
    const double t0 = bench::ThreadSeconds();
    const znArray<znSs*> shells = zn_World->Basic()->BuildFromPolygonSet(torus, 0, &out, model);
    if (seconds != nullptr) *seconds = bench::ThreadSeconds() - t0;
    const bool built = shells.Size() == 1;
    zn_World->Basic()->DeleteModel(model);
    return built;
}

void BM_TorusToShell(benchmark::State& state) {
    realworld::Start();
    const znPolygon torus = Torus(1000, 500);
    for (auto _ : state) {
        state.PauseTiming();
        auto* model = new znModel(zn_World);
        znArray<znPoint*> out;
        state.ResumeTiming();
        const znArray<znSs*> shells = zn_World->Basic()->BuildFromPolygonSet(torus, 0, &out, model);
        benchmark::DoNotOptimize(shells.Size());
        state.PauseTiming();
        if (shells.Size() != 1) state.SkipWithError("the torus was refused");
        zn_World->Basic()->DeleteModel(model);
        state.ResumeTiming();
    }
    state.counters["faces/s"] =
        benchmark::Counter(1000000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    znWorld::Release();
}
BENCHMARK(BM_TorusToShell)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TorusToShellKeptHeap(benchmark::State& state) {
    bench::KeepHeap();
    realworld::Start();
    const znPolygon torus = Torus(1000, 500);
    if (!BuildOnce(torus, nullptr)) state.SkipWithError("the torus was refused");
    for (auto _ : state) {
        double seconds = 0;
        if (!BuildOnce(torus, &seconds)) {
            state.SkipWithError("the torus was refused");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["faces/s"] =
        benchmark::Counter(1000000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    znWorld::Release();
}
BENCHMARK(BM_TorusToShellKeptHeap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
