// A closed triangulated torus of 1,000,000 triangles built into one shell by the polygon-set
// builder, in faces per second. Each iteration builds into a fresh model, which is deleted
// outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>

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

}  // namespace
