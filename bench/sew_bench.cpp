// Sewing separate square laminas into one sheet: a 100 x 100 grid in the plane z = 0 (plain
// mode, then the T-junction mode on the result, as the generation of shells does), and a
// 20 x 20 grid in z = 0 and in the plane x + y + z = 0, where every edge has the same key
// and each edge is compared with every later one. Rates are sewn pairs per second of the
// kernel thread's processor time; each iteration sews a fresh model built outside it, after
// one untimed sewing that grows the heap.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "RealWorld.h"
#include "znBasic.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPolygon.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znWorld.h"

namespace {

// n x n unit squares, each on four points of its own, counter-clockwise seen from the side
// the plane's normal points to. tilted lays the grid into x + y + z = 0.
znPolygon SeparateSquares(int n, bool tilted) {
    znPolygon g;
    const auto place = [tilted](double u, double v) {
        if (!tilted) return znVector(u, v, 0.0);
        // Two directions in the plane x + y + z = 0.
        return znVector(u, v - u, -v);
    };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const std::int32_t base = g.Points().Size();
            g.Points().Append(place(i, j));
            g.Points().Append(place(i + 1, j));
            g.Points().Append(place(i + 1, j + 1));
            g.Points().Append(place(i, j + 1));
            for (std::int32_t k : {base, base + 1, base + 2, base + 3, -1})
                g.PointRuns().Append(k);
        }
    }
    return g;
}

znArray<znShell*> FreshLaminas(const znPolygon& squares) {
    auto* model = new znModel(zn_World);
    zn_World->SetCurrentModel(model);
    znArray<znPoint*> points;
    const znArray<znSs*> made = zn_World->Basic()->BuildFromPolygonSet(squares, 0, &points, model);
    znHistory::Create(model);
    zn_World->HistoryOps()->Open(model, 0);
    znArray<znShell*> shells;
    for (std::int32_t i = 0; i < made.Size(); ++i)
        shells.Append(made[i]->Shell());
    return shells;
}

void DropModel() {
    znModel* model = zn_World->CurrentModel();
    zn_World->HistoryOps()->Close(model);
    zn_World->Basic()->DeleteModel(model);
    zn_World->SetCurrentModel(nullptr);
}

void RunSew(benchmark::State& state, int n, bool tilted, bool secondPass) {
    bench::KeepHeap();
    realworld::Start();
    const znPolygon squares = SeparateSquares(n, tilted);
    const double pairs = 2.0 * n * (n - 1);
    // One untimed sewing first, so that the timed ones find the heap grown.
    {
        const znArray<znShell*> shells = FreshLaminas(squares);
        znSsOp0::SewShells(shells, 1e-4, 0, 0, nullptr, nullptr);
        DropModel();
    }
    for (auto _ : state) {
        const znArray<znShell*> shells = FreshLaminas(squares);
        if (shells.Size() != n * n) {
            state.SkipWithError("the laminas were refused");
            break;
        }
        const double t0 = bench::ThreadSeconds();
        znArray<znShell*> sewn = znSsOp0::SewShells(shells, 1e-4, 0, 0, nullptr, nullptr);
        if (secondPass) sewn = znSsOp0::SewShells(sewn, 1e-4, 1, 0, nullptr, nullptr);
        state.SetIterationTime(bench::ThreadSeconds() - t0);
        if (sewn.Size() != 1) {
            state.SkipWithError("the laminas did not become one sheet");
            break;
        }
        DropModel();
    }
    state.counters["pairs/s"] =
        benchmark::Counter(pairs * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    znWorld::Release();
}

void BM_SewGrid100(benchmark::State& state) {
    RunSew(state, 100, false, true);
}
void BM_SewGrid20(benchmark::State& state) {
    RunSew(state, 20, false, false);
}
void BM_SewGrid20EqualKeys(benchmark::State& state) {
    RunSew(state, 20, true, false);
}

BENCHMARK(BM_SewGrid100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SewGrid20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SewGrid20EqualKeys)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
