// Turning pen samples into stroke points on the rounded torus of 10,000 faces, drawn into
// an 800 x 600 OSMesa surface: Get3DPoints over a stroke of samples, each over a face in view,
// reported per sample; beside it the bare work a sample needs, a 1 x 1 pick through one
// display list of the same polygons and the crossing of the eye ray with the face's mesh.
// Times are wall clock: the rasteriser runs on threads of its own.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "OsMesaSurface.h"
#include "TorusPairKit.h"
#include "ktScene.h"
#include "ktTablet.h"
#include "znFace.h"
#include "znHstOp.h"
#include "znWorld.h"
#include "znLoop.h"
#include "znPolygon.h"
#include "znShell.h"
#include "znSurface.h"

namespace {

constexpr int kSamples = 20;

// The torus in view and the pixels of the centres of some of its faces.
struct PenStage {
    PenStage() : torus(bench::RoundedTorusPair(100)), surface(800, 600) {
        // The pair is made inside a step; the tool opens its own.
        zn_World->HistoryOps()->Close(torus.model);
        scene.SetupPixelFormat(&surface);
        scene.MakeCurrent(nullptr);
        scene.SetViewport(0, 0, 800, 600);
        scene.FitView();
        scene.Render(1, ktScene::kShade);
        // Faces far apart round the ring, so that each sample picks anew. A centre taken
        // blindly misses about a third of the time: on the far side of the ring it lies
        // behind a nearer face, near the outline its face is under a pixel wide, and the
        // truncated pixel can sit on an edge where the nearest face in the pick square is
        // not the one the eye ray crosses. Only centres where the face shows are kept.
        const znFace* f = torus.control->Shell()->FaceRing();
        for (int i = 0; f != nullptr && samples.size() < kSamples; f = f->Next(), ++i) {
            if (i % 97 != 0) continue;
            int x = 0, y = 0;
            scene.Project(f->OuterLoop()->Center(), x, y);
            if (Shows(f, x, y)) samples.push_back({x, y, 512});
        }
    }
    // The face is the nearest under the pixel and the eye ray through it meets its mesh.
    bool Shows(const znFace* face, int x, int y) {
        const std::unique_ptr<znArray<znElem*>> hits(scene.Pick(ZN_KIND_FACE, x, y, 1, 1));
        if (hits == nullptr || hits->Size() == 0 || (*hits)[0] != face) return false;
        znVector eye, near;
        scene.GetEyePoint(eye);
        if (scene.Unproject(x, y, near) != 0) return false;
        znPolygon mesh;
        face->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 0, 0.0);
        znArray<znVector> crossings;
        return mesh.IntersectLine(crossings, eye, near, nullptr).Size() > 0;
    }
    bench::TorusPair torus;
    OsMesaSurface surface;
    ktScene scene;
    std::vector<TabletSample> samples;
};

PenStage& Stage() {
    static PenStage stage;
    return stage;
}

void BM_Get3DPointsPerSample(benchmark::State& state) {
    PenStage& s = Stage();
    if (s.samples.size() != kSamples) {
        state.SkipWithError("too few faces show for the stroke");
        return;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        TabletStrokeCommand command;
        command.Reset(&s.scene);
        std::vector<TabletSample> copy = s.samples;
        std::vector<TabletPoint> points;
        if (command.Get3DPoints(copy, points) != 0) {
            state.SkipWithError(("the conversion failed: " + std::to_string(command.GetStatus())).c_str());
            break;
        }
        found = points.size();
    }
    state.counters["hits"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.samples.size()));
    state.counters["ms/sample"] = benchmark::Counter(static_cast<double>(state.iterations() * s.samples.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BarePickAndCrossPerSample(benchmark::State& state) {
    PenStage& s = Stage();
    const GLuint list = bench::BareTorusList(s.torus, true);
    std::vector<GLuint> buffer(1 << 20);
    const znFace* face = s.torus.control->Shell()->FaceRing();
    znVector eye;
    s.scene.GetEyePoint(eye);
    for (auto _ : state) {
        for (const TabletSample& p : s.samples) {
            glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
            glRenderMode(GL_SELECT);
            s.scene.SetPickMatrix(p.x, p.y, 1, 1);
            s.scene.SetModelView();
            glInitNames();
            glPushName(0);
            glCallList(list);
            benchmark::DoNotOptimize(glRenderMode(GL_RENDER));
            znVector near;
            s.scene.Unproject(p.x, p.y, near);
            znPolygon mesh;
            face->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 0, 0.0);
            znArray<znVector> crossings;
            benchmark::DoNotOptimize(mesh.IntersectLine(crossings, eye, near, nullptr).Size());
        }
    }
    glDeleteLists(list, 1);
    state.counters["ms/sample"] = benchmark::Counter(static_cast<double>(state.iterations() * s.samples.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Get3DPointsPerSample)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BarePickAndCrossPerSample)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
