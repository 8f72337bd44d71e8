#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "znPolygon.h"

namespace {

// A triangle soup over a grid: every corner its own point, six corners at each inner grid
// point, normals tilted a little from triangle to triangle.
znPolygon Soup(std::int32_t corners) {
    const std::int32_t side = static_cast<std::int32_t>(std::sqrt(corners / 6.0)) + 1;
    znPolygon m;
    znArray<znVector>& points = m.Points();
    znArray<std::int32_t>& runs = m.PointRuns();
    znArray<znVector>& normals = m.Normals();
    points.SetSize(corners);
    normals.SetSize(corners);
    runs.SetSize(corners / 3 * 4);
    std::int32_t c = 0, r = 0;
    for (std::int32_t i = 0; c + 3 <= corners; ++i) {
        const std::int32_t x = (i / 2) % side, y = (i / 2) / side;
        const znVector p0(x, y, 0), p1(x + 1, y, 0), p2(x, y + 1, 0), p3(x + 1, y + 1, 0);
        const znVector corner[2][3] = {{p0, p1, p3}, {p0, p3, p2}};
        const znVector n(0.01 * (i % 7), 0.01 * (i % 5), 1.0);
        for (int k = 0; k < 3; ++k) {
            points[c] = corner[i % 2][k];
            normals[c] = n;
            runs[r++] = c++;
        }
        runs[r++] = -1;
    }
    return m;
}

}  // namespace

// Welding a million-corner soup: one sort and one scan.
static void BM_WeldSoup(benchmark::State& state) {
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        znPolygon m = Soup(n);
        m.Normals() = {};
        state.ResumeTiming();
        m.Weld(1e-6);
        benchmark::DoNotOptimize(m.Points().Data());
    }
}
BENCHMARK(BM_WeldSoup)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Crease normals over the same soup: every grid point a group of up to six corners.
static void BM_CreaseNormalsSoup(benchmark::State& state) {
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        znPolygon m = Soup(n);
        state.ResumeTiming();
        m.CreaseNormals(0.5, 1e-6);
        benchmark::DoNotOptimize(m.Normals().Data());
    }
}
BENCHMARK(BM_CreaseNormalsSoup)->Arg(1000000)->Unit(benchmark::kMillisecond);
