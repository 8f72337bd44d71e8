// The drawing of the generated grid's IndexedFaceSet (1,996,002 triangles, no normals:
// one array entry per corner with the unit face normal) on an OSMesa context of
// 800 x 600, lit, the unit square filling the view; beside it a bare program that draws
// the same flat-shaded triangles from corner arrays it built beforehand, with the same
// lighting: the ratio is what gathering the arrays at each drawing costs. Times are wall
// clock up to glFinish, since the GL may rasterize on threads of its own; the aim is a
// ratio of at most 1.2.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "OsMesaSurface.h"
#include "VlGlViewer.h"
#include "VlGeometryNodes.h"
#include "VlMFields.h"
#include "VlPartition.h"
#include "VrmlGridFile.h"

// The grid's face set, from the reader's benchmarks in this binary.
VlIndexedFaceSet* GridFaces(const VlPartition& partition);

using bench::GridFile;

namespace {

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SetUpView() {
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.1, 1.1, -0.1, 1.1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glClearColor(0, 0, 0, 1);
}

// The bare program's arrays, built beforehand: the same flat-shaded triangles, one entry
// per corner with its triangle's unit normal.
struct BareGrid {
    std::vector<float> points, normals;
};

BareGrid MakeBareGrid(VlIndexedFaceSet& faces) {
    BareGrid bare;
    const auto points = VlNode::GetMFVec3f(faces.coord.GetValue())->Values();
    const auto index = faces.coordIndex.Values();
    for (std::size_t at = 0; at + 3 < index.size(); at += 4) {
        const VlVec3f& a = points[static_cast<std::size_t>(index[at])];
        const VlVec3f& b = points[static_cast<std::size_t>(index[at + 1])];
        const VlVec3f& c = points[static_cast<std::size_t>(index[at + 2])];
        VlVec3f n;
        VlFaceNormal(&n, a, b, c);
        n.Normalize();
        for (const VlVec3f* v : {&a, &b, &c}) {
            bare.points.insert(bare.points.end(), {v->x, v->y, v->z});
            bare.normals.insert(bare.normals.end(), {n.x, n.y, n.z});
        }
    }
    return bare;
}

void DrawBare(const BareGrid& bare) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, bare.points.data());
    glNormalPointer(GL_FLOAT, 0, bare.normals.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(bare.points.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

template <typename Draw>
double TimedFrame(Draw draw) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    const double start = WallSeconds();
    draw();
    glFinish();
    return WallSeconds() - start;
}

void BM_DrawGridAgainstBare(benchmark::State& state) {
    VlPartition partition;
    VlIndexedFaceSet* faces = partition.ReadFile(GridFile().c_str()) == 0 ? GridFaces(partition) : nullptr;
    if (faces == nullptr) {
        state.SkipWithError("the grid did not read whole");
        return;
    }
    OsMesaSurface surface(800, 600);
    if (!surface.MakeCurrent()) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    VlResetDrawingState();
    SetUpView();
    const BareGrid bare = MakeBareGrid(*faces);
    // One frame of each first, so that neither pays for the GL's first use.
    TimedFrame([&] { partition.Traverse(VlMatrix()); });
    TimedFrame([&] { DrawBare(bare); });
    double drawn = 0.0, bareTime = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        const double library = TimedFrame([&] { partition.Traverse(VlMatrix()); });
        bareTime += TimedFrame([&] { DrawBare(bare); });
        drawn += library;
        state.SetIterationTime(library);
    }
    state.counters["draw_ms"] = 1e3 * drawn / k;
    state.counters["bare_ms"] = 1e3 * bareTime / k;
    state.counters["ratio"] = bareTime > 0.0 ? drawn / bareTime : 0.0;
    VlResetDrawingState();
    surface.DoneCurrent();
}

}  // namespace

BENCHMARK(BM_DrawGridAgainstBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
