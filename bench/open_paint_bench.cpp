// The paint that follows File > Open in the window, off-screen: the 300 x 300 height field
// (178,802 triangles) opened through the read command, as its source .wrl and as its own
// export (Save As to .wrz: one Shape, and so one material entry, per face), then drawn on
// OSMesa at 800 x 600 as the view draws it (plain mode, faces, edges and vertices).
//
// BM_OpenPaint/0 (source) and /1 (export): the first frame, which compiles every list, and
// the bytes of heap the lists hold afterwards (Mesa's display lists live in the same heap);
// BM_ReplayPaint/0 and /1: a frame replayed from those lists, as a turn of the view draws.
// Each reports a checksum of the frame's pixels: a change to the drawing must leave it as
// it was. Times are wall clock: the rasteriser runs on threads of its own.
//
// BM_OpenToPicture/1 and /2: the time from Open to the first picture, the read and the
// first frame, of the field's own export (1) and of the export of the same field with a
// Material on its Shape (2), which Save As writes with an Appearance per face.
//
// BM_OnePlacePaint/kind/N and BM_OnePlaceReplay/kind/N: faces crowded on one place, opened
// through the read command and drawn as the field is: a book (kind 0) of N triangles on the
// spine (0,0,0)-(1,0,0), their tips on a circle of radius 40 in the plane x = 0.5 (N shells
// of two faces), and a stack (kind 1), one triangle N times in one IndexedFaceSet (N
// shells). The first frame, which compiles every list, and a frame replayed after it, each
// with the checksum of its pixels; read as growth from 10,000 to 40,000.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "OsMesaSurface.h"
#include "ViewInProcess.h"
#include "VrmlGridFile.h"
#include "ktFileCommands.h"
#include "ktScene.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kBits = ktScene::kShade | ktScene::kWire | ktScene::kPoints;

std::string Scratch(const char* what) {
    return "/tmp/qortex_open_paint_" + std::to_string(::getpid()) + "_" + what;
}

// A view as a new window makes it, fitted to the model, its lists not compiled yet.
void NewView(std::unique_ptr<ktScene>& scene, OsMesaSurface* surface) {
    if (scene) scene->ReleaseContext();
    scene = std::make_unique<ktScene>();
    scene->SetupPixelFormat(surface);
    scene->SetPlainMode(1);
    scene->MakeCurrent(nullptr);
    scene->SetViewport(0, 0, kWidth, kHeight);
    scene->FitView();
}

// The system, the two files written once, and the view's scene.
struct Stage {
    Stage() {
        if (!bench::SystemStarted()) return;
        if (!bench::WriteGridFile(files[0], 300, true) || bench::ReadModel(files[0]) != 0 || !Save(files[2]))
            return;
        if (!bench::WriteGridFile(files[0], 300) || bench::ReadModel(files[0]) != 0 || !Save(files[1])) return;
        surface = std::make_unique<OsMesaSurface>(kWidth, kHeight);
        ok = true;
    }
    ~Stage() {
        for (const std::string& f : files) std::remove(f.c_str());
    }

    // Opens the file unless it is the one open now.
    bool Open(int which) {
        if (open != which && bench::ReadModel(files[which]) != 0) return false;
        open = which;
        return true;
    }

    void NewView() { ::NewView(scene, surface.get()); }

    static bool Save(const std::string& path) {
        hmMCmdWriteModel write;
        write.Init();
        write.SetFileName(path.c_str());
        return write.Execute() == 0;
    }

    std::string files[3] = {Scratch("field.wrl"), Scratch("export.wrz"),
                            Scratch("material.wrz")};
    std::unique_ptr<OsMesaSurface> surface;
    std::unique_ptr<ktScene> scene;
    int open = -1;
    bool ok = false;
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

// Frames replayed from the lists a first frame compiled, as a turn of the view draws them.
void Replay(benchmark::State& state, std::unique_ptr<ktScene>& scene, OsMesaSurface* surface) {
    NewView(scene, surface);
    scene->Render(1, kBits);
    for (auto _ : state) {
        scene->Render(0, kBits);
        glFinish();
    }
    state.counters["pixels"] = bench::FrameChecksum(kWidth, kHeight);
}

void BM_OpenPaint(benchmark::State& state) {
    Stage& s = TheStage();
    if (!s.ok || !s.Open(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the field could not be opened and saved");
        return;
    }
    double held = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        s.NewView();
        znReturnFreeHeap();
        const double before = bench::HeapBytes();
        state.ResumeTiming();
        s.scene->Render(1, kBits);
        glFinish();
        state.PauseTiming();
        held = bench::HeapBytes() - before;
        state.ResumeTiming();
    }
    state.counters["lists_MB"] = held / 1e6;
    state.counters["pixels"] = bench::FrameChecksum(kWidth, kHeight);
}

void BM_ReplayPaint(benchmark::State& state) {
    Stage& s = TheStage();
    if (!s.ok || !s.Open(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the field could not be opened and saved");
        return;
    }
    Replay(state, s.scene, s.surface.get());
}

void BM_OpenToPicture(benchmark::State& state) {
    Stage& s = TheStage();
    const int which = static_cast<int>(state.range(0));
    if (!s.ok) {
        state.SkipWithError("the field could not be opened and saved");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (s.scene) s.scene->ReleaseContext();
        s.scene.reset();
        state.ResumeTiming();
        if (bench::ReadModel(s.files[which]) != 0) {
            state.SkipWithError("the export did not open");
            return;
        }
        s.open = which;
        s.NewView();
        s.scene->Render(1, kBits);
        glFinish();
    }
    state.counters["pixels"] = bench::FrameChecksum(kWidth, kHeight);
}

// ---- faces on one place -----------------------------------------------------------------

std::string Number(double v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// A book (kind 0) or a stack (kind 1) of n faces as one IndexedFaceSet.
bool WriteOnePlace(int kind, int n, const std::string& path) {
    std::string points, indices;
    if (kind == 0) {
        points = "0 0 0, 1 0 0, ";
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * i / n;
            points += "0.5 " + Number(40.0 * std::cos(a)) + " " + Number(40.0 * std::sin(a)) + ", ";
            indices += "0 1 " + std::to_string(i + 2) + " -1 ";
        }
    } else {
        points = "0 0 0, 1 0 0, 0 1 0, ";
        for (int i = 0; i < n; ++i) indices += "0 1 2 -1 ";
    }
    std::ofstream out(path, std::ios::binary);
    out << "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ " << points
        << "] } coordIndex [ " << indices << "] } }\n";
    return static_cast<bool>(out.flush());
}

// The system, one book or stack opened, and a view of it; made again for another size.
struct OnePlaceStage {
    bool Open(int kind, int n) {
        if (kind == kind_ && n == n_) return true;
        kind_ = -1;
        if (!bench::SystemStarted()) return false;
        if (!surface) surface = std::make_unique<OsMesaSurface>(kWidth, kHeight);
        const std::string path = Scratch("one_place.wrl");
        const bool ok = WriteOnePlace(kind, n, path) && bench::ReadModel(path) == 0;
        std::remove(path.c_str());
        if (!ok) return false;
        kind_ = kind;
        n_ = n;
        return true;
    }

    void NewView() { ::NewView(scene, surface.get()); }

    std::unique_ptr<OsMesaSurface> surface;
    std::unique_ptr<ktScene> scene;

  private:
    int kind_ = -1, n_ = 0;
};

OnePlaceStage& TheOnePlaceStage() {
    static OnePlaceStage stage;
    return stage;
}

void BM_OnePlacePaint(benchmark::State& state) {
    OnePlaceStage& s = TheOnePlaceStage();
    if (!s.Open(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("the faces could not be opened");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.NewView();
        state.ResumeTiming();
        s.scene->Render(1, kBits);
        glFinish();
    }
    state.counters["pixels"] = bench::FrameChecksum(kWidth, kHeight);
}

void BM_OnePlaceReplay(benchmark::State& state) {
    OnePlaceStage& s = TheOnePlaceStage();
    if (!s.Open(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("the faces could not be opened");
        return;
    }
    Replay(state, s.scene, s.surface.get());
}

void OnePlaceSizes(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1})
        for (int n : {10000, 20000, 40000}) b->Args({kind, n});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

BENCHMARK(BM_OpenToPicture)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OpenPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReplayPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_OnePlacePaint)->Apply(OnePlaceSizes);
BENCHMARK(BM_OnePlaceReplay)->Apply(OnePlaceSizes);

}  // namespace
