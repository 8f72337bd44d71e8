// The quadric reducer on the bumpy sphere (100,820 triangles, 50,412 vertices) down to
// 5,000 vertices with angle pi: the time of Run alone (processor time of the kernel's
// thread), the vertices left, the time of the one undo that gives the sphere back, and the
// error: 20,000 area-weighted samples of the original surface, their distances to the
// nearest triangle of the reduced one, mean and largest over the bounding-box diagonal.
// The FNV-1a hash of the reduced model's dump is printed and kept as a counter, so that a
// faster reducer can be checked to give the very same mesh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "BumpySphere.h"
#include "MeshQuality.h"
#include "ModelDump.h"
#include "RealWorld.h"
#include "SphereModel.h"
#include "znBasic.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znModel.h"
#include "znQEMReduce.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using bench::SurfaceError;
using bench::Triangle;
using bench::TrianglesOf;

std::uint64_t DumpHash(const znModel& model) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : topo::DumpModel(model)) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

void BM_ReduceBumpySphere(benchmark::State& state) {
    bench::KeepHeap();
    realworld::Start();
    const znPolygon sphere = bench::BumpySphere();
    const std::vector<Triangle> original = TrianglesOf(sphere);
    const double vertices = static_cast<double>(sphere.Points().Size());
    double left = 0.0, undo = 0.0, mean = 0.0, largest = 0.0;
    int records = 0;
    std::uint64_t dump = 0;
    for (auto _ : state) {
        znModel* model = nullptr;
        znShell* shell = bench::OpenSphereModel(sphere, model);
        if (shell == nullptr) {
            state.SkipWithError("the sphere was not built into one shell");
            break;
        }
        const int shellId = shell->Id();
        {
            znQEMReduce reducer(shell, nullptr);
            const int before = model->History()->Current()->RecordCount();
            const double t0 = bench::ThreadSeconds();
            reducer.Run(5000.0 / vertices, M_PI);
            state.SetIterationTime(bench::ThreadSeconds() - t0);
            records = model->History()->Current()->RecordCount() - before;
        }
        zn_World->HistoryOps()->Close(model);
        shell = static_cast<znShell*>(model->ElementTable()->Find(ZN_KIND_SHELL, shellId));
        if (shell == nullptr) {
            state.SkipWithError("the sphere vanished");
            break;
        }
        dump = DumpHash(*model);
        left = 0.0;
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
            left += 1.0;
        const std::array<double, 2> error = SurfaceError(original, TrianglesOf(shell));
        mean = error[0];
        largest = error[1];
        const double t1 = bench::ThreadSeconds();
        zn_World->HistoryOps()->Undo(model);
        undo = bench::ThreadSeconds() - t1;
        shell = static_cast<znShell*>(model->ElementTable()->Find(ZN_KIND_SHELL, shellId));
        int back = 0;
        for (const znVertex* v = shell != nullptr ? shell->VertexRing() : nullptr; v != nullptr;
             v = v->Next())
            ++back;
        if (back != sphere.Points().Size()) {
            state.SkipWithError("the undo did not give the sphere back");
            break;
        }
        zn_World->Basic()->DeleteModel(model);
        zn_World->SetCurrentModel(nullptr);
    }
    state.counters["vertices_left"] = left;
    state.counters["undo_ms"] = undo * 1e3;
    // Every change goes into the step for the one undo: the history's share of the work.
    state.counters["records_per_removed_vertex"] = records / std::max(1.0, vertices - left);
    state.counters["mean_err"] = mean;
    state.counters["max_err"] = largest;
    state.counters["dump_hash_low"] = static_cast<double>(dump & 0xFFFFFFFFu);
    std::fprintf(stderr, "reduced dump hash %016llx\n", static_cast<unsigned long long>(dump));
    znWorld::Release();
}

BENCHMARK(BM_ReduceBumpySphere)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
