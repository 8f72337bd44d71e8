// Shells from the bumpy sphere's 100,820 triangles, as an import of an indexed face set
// asks for them: tolerance 0, polygon shells, edges sewn by the input points they were
// made from, with the report of the vertex point of each input point. Rates are triangles
// per second of the kernel thread's processor time; each iteration works on a fresh model
// with its history step open, made and deleted outside the timing, after one untimed
// generation that grows the heap.
//
// BM_GenerateBumpySphere times the operation as a whole. BM_GenerateBumpySpherePhases
// makes the same calls the operation makes in this mode, one by one, and reports the
// share of the time spent sewing the laminas together. BM_GenerateSeparateTriangles times
// a set that stays in pieces, generated without the report, where every edge stays open.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "BumpySphere.h"
#include "RealWorld.h"
#include "znBasic.h"
#include "znEps.h"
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

int VertexCount(const znShell* shell) {
    int n = 0;
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        ++n;
    return n;
}

void FreshModel() {
    auto* model = new znModel(zn_World);
    zn_World->SetCurrentModel(model);
    znHistory::Create(model);
    zn_World->HistoryOps()->Open(model, 0);
}

void DropModel() {
    znModel* model = zn_World->CurrentModel();
    zn_World->HistoryOps()->Close(model);
    zn_World->Basic()->DeleteModel(model);
    zn_World->SetCurrentModel(nullptr);
}

// The number of shells made; a single shell must hold one vertex per point.
int Generate(const znPolygon& sphere) {
    znArray<znPoint*> report;
    const znArray<znSs*> shells = zn_World->SurfaceShapeOps()->GenerateSsFromPolygons(
        sphere, 0.0, 0, znIndexOut::Into(report));
    if (shells.Size() == 1 && VertexCount(shells[0]->Shell()) != sphere.Points().Size()) return -1;
    return shells.Size();
}

double Triangles(const znPolygon& set) {
    double n = 0;
    for (std::int32_t i = 0; i < set.PointRuns().Size(); ++i)
        n += set.PointRuns()[i] < 0 ? 1 : 0;
    return n;
}

// The world and the sphere, after one untimed generation that grows the heap.
znPolygon Prepared() {
    bench::KeepHeap();
    realworld::Start();
    znPolygon sphere = bench::BumpySphere();
    if (sphere.Points().Size() != 50412 || Triangles(sphere) != 100820.0) std::abort();
    FreshModel();
    Generate(sphere);
    DropModel();
    return sphere;
}

void BM_GenerateBumpySphere(benchmark::State& state) {
    const znPolygon sphere = Prepared();
    for (auto _ : state) {
        FreshModel();
        const double t0 = bench::ThreadSeconds();
        const int made = Generate(sphere);
        state.SetIterationTime(bench::ThreadSeconds() - t0);
        DropModel();
        if (made != 1) {
            state.SkipWithError("the sphere did not become one shell");
            break;
        }
    }
    state.counters["triangles/s"] = benchmark::Counter(
        Triangles(sphere) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    znWorld::Release();
}

void BM_GenerateBumpySpherePhases(benchmark::State& state) {
    const znPolygon sphere = Prepared();
    double building = 0.0;
    double sewing = 0.0;
    for (auto _ : state) {
        FreshModel();
        const double tol = zn_Eps->DistTol();
        std::vector<znPoint> temporaries;
        const double t0 = bench::ThreadSeconds();
        const znArray<znShell*> laminas =
            znSsOp0::BuildShellsFromPolygons(sphere, tol, 0, 1, temporaries);
        const double t1 = bench::ThreadSeconds();
        const znArray<znShell*> sewn = znSsOp0::SewShells(laminas, tol, 0, 1, nullptr, nullptr);
        const double t2 = bench::ThreadSeconds();
        state.SetIterationTime(t2 - t0);
        building += t1 - t0;
        sewing += t2 - t1;
        temporaries.clear();
        const bool whole = sewn.Size() == 1 && VertexCount(sewn[0]) == sphere.Points().Size();
        DropModel();
        if (!whole) {
            state.SkipWithError("the sphere did not become one shell");
            break;
        }
    }
    state.counters["triangles/s"] = benchmark::Counter(
        Triangles(sphere) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sew share"] = sewing / (building + sewing);
    znWorld::Release();
}

// 6,400 triangles on a grid, none touching another, generated with tolerance 0 and no
// report: nothing pairs, and every one of the 19,200 edges stays open for the pass that
// looks for T-junctions.
znPolygon SeparateTriangles(int side) {
    znPolygon set;
    set.SetFlags(0);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const std::int32_t first = set.Points().Size();
            set.Points().Append(znVector(i, j, 0.01 * ((7 * i + 3 * j) % 5)));
            set.Points().Append(znVector(i + 0.7, j, 0.0));
            set.Points().Append(znVector(i, j + 0.7, 0.02));
            for (std::int32_t k = 0; k < 3; ++k)
                set.PointRuns().Append(first + k);
            set.PointRuns().Append(-1);
        }
    }
    return set;
}

void BM_GenerateSeparateTriangles(benchmark::State& state) {
    bench::KeepHeap();
    realworld::Start();
    const znPolygon set = SeparateTriangles(80);
    for (auto _ : state) {
        FreshModel();
        const double t0 = bench::ThreadSeconds();
        const znArray<znSs*> shells =
            zn_World->SurfaceShapeOps()->GenerateSsFromPolygons(set, 0.0, 0, znIndexOut::None());
        state.SetIterationTime(bench::ThreadSeconds() - t0);
        const bool apart = shells.Size() == 80 * 80;
        DropModel();
        if (!apart) {
            state.SkipWithError("the triangles did not stay apart");
            break;
        }
    }
    state.counters["triangles/s"] = benchmark::Counter(
        Triangles(set) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    znWorld::Release();
}

BENCHMARK(BM_GenerateBumpySphere)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateBumpySpherePhases)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateSeparateTriangles)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
