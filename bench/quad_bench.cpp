// The triangle-to-quad pass after a reduction (mode -1, angle pi/4) on the bumpy sphere
// (100,820 triangles): the time of Run alone (processor time of the kernel's thread), the
// share of real faces that came out as quadrilaterals, and the valences of the vertices
// (3, 4, 5, 6, 7 or more) as shares of all vertices. One undo must give the sphere back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "BenchSupport.h"
#include "BumpySphere.h"
#include "MeshQuality.h"
#include "RealWorld.h"
#include "SphereModel.h"
#include "znBasic.h"
#include "znElHash.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znMeshFeature.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using bench::Measure;
using bench::Shape;

void BM_QuadPassBumpySphere(benchmark::State& state) {
    bench::KeepHeap();
    realworld::Start();
    const znPolygon sphere = bench::BumpySphere();
    Shape shape;
    for (auto _ : state) {
        znModel* model = nullptr;
        znShell* built = bench::OpenSphereModel(sphere, model);
        if (built == nullptr) {
            state.SkipWithError("the sphere was not built into one shell");
            break;
        }
        const int shellId = built->Id();
        {
            znMeshFeature pass(built);
            const double t0 = bench::ThreadSeconds();
            pass.Run(-1, M_PI / 4);
            state.SetIterationTime(bench::ThreadSeconds() - t0);
        }
        zn_World->HistoryOps()->Close(model);
        const auto* shell = static_cast<znShell*>(model->ElementTable()->Find(ZN_KIND_SHELL, shellId));
        shape = Measure(shell);
        zn_World->HistoryOps()->Undo(model);
        if (Measure(shell).faces != sphere.PointRuns().Size() / 4) {
            state.SkipWithError("the undo did not give the sphere back");
            break;
        }
        zn_World->Basic()->DeleteModel(model);
        zn_World->SetCurrentModel(nullptr);
    }
    state.counters["quad_share"] = shape.quadShare;
    state.counters["faces"] = shape.faces;
    const char* names[5] = {"val3", "val4", "val5", "val6", "val7up"};
    for (std::size_t i = 0; i < 5; ++i)
        state.counters[names[i]] = shape.valences[i];
    znWorld::Release();
}

BENCHMARK(BM_QuadPassBumpySphere)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
