// Free-form surface work that the display and the rounding repeat for every face: filling
// loops with Gregory patches, tessellating patches into triangle meshes at the display's
// counts, and projecting points onto a patch.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "RealWorld.h"
#include "znBound.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znModel.h"
#include "znPolygon.h"
#include "znSfGreg3.h"
#include "znSfLib0.h"
#include "znSurface.h"
#include "znWorld.h"

namespace {

// The world as the modeler starts it, with one current model, for the whole run.
class World {
  public:
    World() {
        realworld::Start();
        model_ = new znModel(zn_World);
        zn_World->SetCurrentModel(model_);
    }
    ~World() {
        zn_World->SetCurrentModel(nullptr);
        delete model_;
        znWorld::Release();
    }

  private:
    znModel* model_;
};

World& TheWorld() {
    static World world;
    return world;
}

znCurve Bezier(const znVector& p0, const znVector& p1, const znVector& p2, const znVector& p3) {
    return znCurve(new znCvBez3(p0, p1, p2, p3), 0.0);
}

// Four bulging cubics meeting at four sharp corners, out of any plane.
znBound CurvedQuad() {
    const znVector a(0, 0, 0), b(3, 0, 0.5), c(3, 3, 0), d(0, 3, 0.4);
    znBound loop;
    loop.Insert(Bezier(a, {1, -0.5, 0.3}, {2, -0.4, 0.8}, b), -1);
    loop.Insert(Bezier(b, {3.6, 1, 0.4}, {3.5, 2, 0.1}, c), -1);
    loop.Insert(Bezier(c, {2, 3.5, -0.2}, {1, 3.4, 0.3}, d), -1);
    loop.Insert(Bezier(d, {-0.4, 2, 0.6}, {-0.5, 1, 0.1}, a), -1);
    return loop;
}

// A regular polygon of n bulging cubic sides, for the n-sided fill.
znBound CurvedPolygon(int n) {
    znBound loop;
    std::vector<znVector> at;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * i / n;
        at.emplace_back(3.0 * std::cos(t), 3.0 * std::sin(t), 0.3 * (i % 2));
    }
    for (int i = 0; i < n; ++i) {
        const znVector& a = at[i];
        const znVector& b = at[(i + 1) % n];
        const znVector mid = (a + b) * 0.5;
        const znVector out = mid * 0.15 + znVector(0, 0, 0.2);
        loop.Insert(Bezier(a, a + (b - a) / 3.0 + out, b - (b - a) / 3.0 + out, b), -1);
    }
    return loop;
}

const znSfGreg3& Patch() {
    TheWorld();
    static const znArray<znSurface> patches =
        static_cast<const znSfLib0*>(zn_World->SurfaceLibrary())->FillLoop(CurvedQuad(), 4);
    return *static_cast<const znSfGreg3*>(patches.At(0)->Data());
}

void BM_FillFourSidedLoop(benchmark::State& state) {
    TheWorld();
    const auto* lib = static_cast<const znSfLib0*>(zn_World->SurfaceLibrary());
    const znBound loop = CurvedQuad();
    for (auto _ : state)
        benchmark::DoNotOptimize(lib->FillLoop(loop, 4));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillFourSidedLoop);

void BM_FillNSidedLoop(benchmark::State& state) {
    TheWorld();
    const auto* lib = static_cast<const znSfLib0*>(zn_World->SurfaceLibrary());
    const znBound loop = CurvedPolygon(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(lib->FillLoop(loop, 5));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillNSidedLoop)->Arg(5)->Arg(8);

// Triangles per second at the display's default count and at finer ones.
void BM_PatchTriangleMesh(benchmark::State& state) {
    const znSfGreg3& patch = Patch();
    const int count = static_cast<int>(state.range(0));
    std::int64_t triangles = 0;
    for (auto _ : state) {
        const znPolygon mesh = patch.TriangleMesh(1, 1, count, 0.0);
        triangles += 2 * count * count;
        benchmark::DoNotOptimize(mesh.Points().Size());
    }
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PatchTriangleMesh)->Arg(4)->Arg(16)->Arg(64);

void BM_PatchAdaptiveGrid(benchmark::State& state) {
    const znSfGreg3& patch = Patch();
    for (auto _ : state) {
        int nu = 0, nv = 0;
        znArray<znVector> params, points, normals;
        patch.TessellateGrid(2, 8, &nu, &nv, &params, &points, &normals, 0.001);
        benchmark::DoNotOptimize(nu * nv);
    }
}
BENCHMARK(BM_PatchAdaptiveGrid);

void BM_ProjectPointOntoPatch(benchmark::State& state) {
    const znSfGreg3& patch = Patch();
    std::vector<znVector> probes;
    for (int i = 0; i < 64; ++i) {
        znVector p;
        patch.Evaluate((i % 8 + 0.5) / 8.0, (i / 8 + 0.5) / 8.0, &p, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        probes.push_back(p + znVector(0.01 * (i % 3), -0.02, 0.05));
    }
    std::size_t k = 0;
    for (auto _ : state) {
        double u = 0, v = 0, d = 0;
        znVector foot;
        benchmark::DoNotOptimize(
            patch.ProjectPoint(probes[k++ % probes.size()], &foot, &u, &v, &d, 1, -1.0, 0, 0, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProjectPointOntoPatch);

}  // namespace
