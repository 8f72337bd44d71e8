// The control mesh of the bumpy sphere (100,820 triangles, 50,412 vertices) with flags 15
// (copies with links, the pass before, the reducer, the pass after), ratio 5000/50412 and
// angle pi/4: the time of the whole operation (processor time of the kernel's thread),
// and, on fresh models, the time of each stage run alone on the input: the pass in mode 0
// with half the angle, the reducer, the pass in mode -1; the reducer alone on the input is
// the baseline. Of the control mesh: the share of quadrilaterals, the valences (3, 4, 5,
// 6, 7 or more) as shares of all vertices and the distance of the input to it (mean and
// largest over the diagonal, quadrilaterals split along their shorter diagonal).
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

#include "BenchSupport.h"
#include "BumpySphere.h"
#include "MeshQuality.h"
#include "RealWorld.h"
#include "SphereModel.h"
#include "znBasic.h"
#include "znElHash.h"
#include "znHstOp.h"
#include "znMeshFeature.h"
#include "znModel.h"
#include "znQEMReduce.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znWorld.h"

namespace {

// Runs work on the sphere of a fresh model inside its open step and answers its thread
// time; the model is dropped afterwards. False when the sphere was not one shell.
bool Timed(const znPolygon& sphere, const std::function<void(znShell*)>& work, double& seconds,
           const std::function<void(znModel*)>& after = {}) {
    znModel* model = nullptr;
    znShell* shell = bench::OpenSphereModel(sphere, model);
    if (shell == nullptr) return false;
    const double t0 = bench::ThreadSeconds();
    work(shell);
    seconds = bench::ThreadSeconds() - t0;
    zn_World->HistoryOps()->Close(model);
    if (after) after(model);
    zn_World->Basic()->DeleteModel(model);
    zn_World->SetCurrentModel(nullptr);
    return true;
}

void BM_ZentracMeshBumpySphere(benchmark::State& state) {
    bench::KeepHeap();
    realworld::Start();
    const znPolygon sphere = bench::BumpySphere();
    const std::vector<bench::Triangle> original = bench::TrianglesOf(sphere);
    const double ratio = 5000.0 / 50412.0;
    const double angle = M_PI / 4;
    double whole = 0.0, before = 0.0, reduce = 0.0, after = 0.0, alone = 0.0, unused = 0.0;
    bench::Shape shape;
    std::array<double, 2> error{};
    for (auto _ : state) {
        bool ok = Timed(
            sphere,
            [&](znShell* shell) {
                znArray<znSs*> set;
                set.Append(static_cast<znSs*>(shell->Shape()));
                const znArray<znSs*> out = zn_World->SurfaceShapeOps()->MakeZentracMesh(set, 15, ratio, angle);
                if (out.Size() == 1) {
                    shape = bench::Measure(out[0]->Shell());
                    error = bench::SurfaceError(original, bench::TrianglesOf(out[0]->Shell(), true));
                }
            },
            unused);
        // The measures above took time of their own: the whole is timed again without them.
        ok = ok && Timed(sphere, [&](znShell* shell) {
            znArray<znSs*> set;
            set.Append(static_cast<znSs*>(shell->Shape()));
            zn_World->SurfaceShapeOps()->MakeZentracMesh(set, 15, ratio, angle);
        }, whole);
        ok = ok && Timed(sphere, [&](znShell* shell) {
            znMeshFeature pass(shell);
            pass.Run(0, angle / 2);
        }, before);
        ok = ok && Timed(sphere, [&](znShell* shell) {
            znQEMReduce reducer(shell, nullptr);
            reducer.Run(ratio, angle);
        }, alone);
        // The stages after the first on what the first left.
        ok = ok && Timed(sphere, [&](znShell* shell) {
            const int id = shell->Id();
            {
                znMeshFeature pass(shell);
                pass.Run(0, angle / 2);
            }
            double t = bench::ThreadSeconds();
            {
                znQEMReduce reducer(shell, nullptr);
                reducer.Run(ratio, angle);
            }
            reduce = bench::ThreadSeconds() - t;
            auto* left = static_cast<znShell*>(zn_World->CurrentModel()->ElementTable()->Find(ZN_KIND_SHELL, id));
            t = bench::ThreadSeconds();
            if (left != nullptr) {
                znMeshFeature pass(left);
                pass.Run(-1, angle);
            }
            after = bench::ThreadSeconds() - t;
        }, unused);
        if (!ok) {
            state.SkipWithError("the sphere was not built into one shell");
            break;
        }
        state.SetIterationTime(whole);
    }
    state.counters["pass0_ms"] = before * 1e3;
    state.counters["reduce_ms"] = reduce * 1e3;
    state.counters["pass_after_ms"] = after * 1e3;
    state.counters["reducer_alone_ms"] = alone * 1e3;
    state.counters["whole_over_reducer"] = whole / alone;
    state.counters["quad_share"] = shape.quadShare;
    state.counters["faces"] = shape.faces;
    const char* names[5] = {"val3", "val4", "val5", "val6", "val7up"};
    for (std::size_t i = 0; i < 5; ++i)
        state.counters[names[i]] = shape.valences[i];
    state.counters["mean_err"] = error[0];
    state.counters["max_err"] = error[1];
    znWorld::Release();
}

BENCHMARK(BM_ZentracMeshBumpySphere)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
