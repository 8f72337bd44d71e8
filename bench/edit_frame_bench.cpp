// An edit in the window and the frame after it, off-screen as the view draws it (faces,
// edges and vertices on OSMesa at 800 x 600), against a frame with nothing changed. Three
// models, opened through the read command: the largest EDA part at hand (model 0,
// Infineon_EasyPIM-2B.wrl of kicad-packages3d; skipped where it is not installed), a
// height field of 199,712 triangles in one shell (1), and 208 separate fields of 968
// triangles each, 201,344 in all (2).
//
// BM_EditFrame/model/edit: edit 0 divides one face about its centre to the midpoints of
// its sides, 1 moves one face by a drag of the move tool, 2 undoes a division and 3 redoes
// it; each through its command, with the frame after it. The time is the edit and its
// frame, command_ms the command alone, meshed the faces its frame meshed and pieces the
// lists of pieces of shells it compiled; still_ms a frame with nothing changed, drawn in the
// same run, and ratio the two (the aim: at most 2); cpu_ms and still_cpu_ms the processor
// time of the program's own thread for each, which a busy machine stretches less. pixels
// is the checksum of the last frame.
//
// BM_FirstPicture/0: the read and the first frame against the read and a frame with
// nothing changed (ratio: the aim at most 1), and the first and the still frame's
// processor time of the program's own thread.
//
// BM_FiftyEdits/0: the heap after the part is opened, drawn, and 50 faces near its middle
// are divided, each with a frame after it, against the heap after its .dmd, saved with
// those 50 steps, is opened and drawn (ratio: the aim at most 1.2); and what each edit
// added to the heap and to the resident memory on average. Times are wall clock:
// the rasteriser runs on threads of its own.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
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
#include "ktDivideCommands.h"
#include "ktDragTools.h"
#include "ktEditCommands.h"
#include "ktFileCommands.h"
#include "ktScene.h"
#include "znBound.h"
#include "znFace.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znShell.h"
#include "znSurface.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kBits = ktScene::kShade | ktScene::kWire | ktScene::kPoints;
constexpr const char* kPart = "/usr/share/kicad/3dmodels/Transistor_Power_Module.3dshapes/Infineon_EasyPIM-2B.wrl";

// The faces meshed and the lists of pieces compiled so far, where the scene counts them:
// the rows build against an older scene too, for the figures before.
template <class Count>
double Meshed(const Count& c) {
    if constexpr (requires { c.meshed; })
        return static_cast<double>(c.meshed);
    else
        return 0.0;
}
template <class Count>
double Pieces(const Count& c) {
    if constexpr (requires { c.pieces; })
        return static_cast<double>(c.pieces);
    else
        return 0.0;
}

// The bytes of the process's memory resident now.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0.0, resident = 0.0;
    statm >> pages >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Scratch(const char* what) {
    return "/tmp/qortex_edit_frame_" + std::to_string(::getpid()) + "_" + what;
}

bool Save(const std::string& path) {
    hmMCmdWriteModel c;
    c.Init();
    c.SetFileName(path.c_str());
    return c.Execute() == 0;
}

// A height field of n x n points as one IndexedFaceSet at (x0, y0), two triangles a cell.
void WriteField(std::FILE* f, int n, double x0, double y0) {
    std::fputs("Shape { geometry IndexedFaceSet { coord Coordinate { point [\n", f);
    const double last = n - 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = i / last, y = j / last;
            std::fprintf(f, "%.6f %.6f %.6f,\n", x0 + x, y0 + y, 0.05 * std::sin(6 * x) * std::cos(5 * y));
        }
    std::fputs("] } coordIndex [\n", f);
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = n * j + i;
            std::fprintf(f, "%d %d %d -1, %d %d %d -1,\n", a, a + 1, a + n + 1, a, a + n + 1, a + n);
        }
    std::fputs("] } }\n", f);
}

// Model 1: one field of 317 x 317 points; model 2: 16 x 13 fields of 23 x 23 points, apart.
bool WriteModel(int which, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fputs("#VRML V2.0 utf8\n", f);
    if (which == 1) {
        WriteField(f, 317, 0, 0);
    } else {
        for (int j = 0; j < 13; ++j)
            for (int i = 0; i < 16; ++i) WriteField(f, 23, i * 1.25, j * 1.25);
    }
    return std::fclose(f) == 0;
}

// The drawn faces whose centres lie nearest the middle of the box of the faces' centres,
// nearest first, as many as asked for.
std::vector<znFace*> MiddleFaces(std::size_t count) {
    const znModel* model = CurrentModel();
    if (model == nullptr) return {};
    znVector lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    std::vector<std::pair<znFace*, znVector>> centres;
    for (znShell* s = model->FirstShell(); s != nullptr; s = s->Next())
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
            // An open shell's border is a face without a surface, its centre in the middle.
            if (f->Surface() == nullptr) continue;
            const znArray<znBound> bounds = f->GetPolygons(1, 0);
            if (bounds.Size() != 1) continue;
            znVector c;
            bounds[0].VertexCentroid(c);
            centres.emplace_back(f, c);
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
    const znVector middle = (lo + hi) * 0.5;
    const auto nearer = [&middle](const auto& a, const auto& b) {
        return (a.second - middle).Length() < (b.second - middle).Length();
    };
    count = std::min(count, centres.size());
    std::partial_sort(centres.begin(), centres.begin() + static_cast<std::ptrdiff_t>(count), centres.end(), nearer);
    std::vector<znFace*> faces;
    for (std::size_t i = 0; i < count; ++i) faces.push_back(centres[i].first);
    return faces;
}

struct Stage {
    // Opens the model unless it is the one open now, in a new view drawn once.
    bool Open(int which) {
        if (which == open) return ok;
        open = which;
        ok = false;
        if (!bench::SystemStarted()) return false;
        std::string path = kPart;
        if (which != 0) {
            path = Scratch("model.wrl");
            if (!WriteModel(which, path)) return false;
        }
        if (scene) scene->ReleaseModelLists();
        const int read = bench::ReadModel(path);
        if (which != 0) std::remove(path.c_str());
        if (read != 0) return false;
        NewView();
        scene->Render(1, kBits);
        glFinish();
        middle = MiddleFaces(200);
        face = middle.empty() ? nullptr : middle[0];
        ok = face != nullptr;
        return ok;
    }

    void NewView() {
        if (!surface) surface = std::make_unique<OsMesaSurface>(kWidth, kHeight);
        if (scene) scene->ReleaseContext();
        scene = std::make_unique<ktScene>();
        scene->SetupPixelFormat(surface.get());
        scene->MakeCurrent(nullptr);
        scene->SetViewport(0, 0, kWidth, kHeight);
        scene->FitView();
    }

    // The edit's frame: as the view draws after a command.
    void Frame() {
        scene->Render(1, kBits);
        glFinish();
    }

    // A frame with nothing changed, the mean of three.
    double Still() {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i) {
            scene->Render(0, kBits);
            glFinish();
        }
        return Seconds(std::chrono::steady_clock::now() - t0) / 3.0;
    }

    int Divide(znFace* which = nullptr) {
        hcMCmdDivideFace c;
        c.Init();
        c.SetMode(2);
        const ktElemList selection{which != nullptr ? which : face};
        c.SetSelection(&selection);
        return c.Execute();
    }

    int Move(int step) {
        znVector centre;
        face->GetPolygons(1, 0)[0].VertexCentroid(centre);
        int px = 0, py = 0;
        scene->Project(centre, px, py);
        hcMCmdMoveElem move;
        move.SetScene(scene.get());
        move.Init();
        move.Start();
        const ktElemList selection{face};
        move.SetSelection(&selection);
        move.ButtonDown(px, py, 0);
        move.Drag(px + (step % 2 == 0 ? 10 : -10), py, 0);
        return move.ButtonUp(px, py, 0);
    }

    static int Undo() {
        miMCmdUndo c;
        c.Init();
        return c.Execute();
    }

    static int Redo() {
        miMCmdRedo c;
        c.Init();
        return c.Execute();
    }

    std::unique_ptr<OsMesaSurface> surface;
    std::unique_ptr<ktScene> scene;
    znFace* face = nullptr;
    std::vector<znFace*> middle;  // the faces nearest the middle, face first
    int open = -1;
    bool ok = false;
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

void BM_EditFrame(benchmark::State& state) {
    Stage& s = TheStage();
    const int edit = static_cast<int>(state.range(1));
    if (!s.Open(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the model could not be opened");
        return;
    }
    const double c = bench::ThreadSeconds();
    const double still = s.Still();
    const double stillCpu = (bench::ThreadSeconds() - c) / 3.0;
    double edits = 0.0, commands = 0.0, meshed = 0.0, pieces = 0.0, editCpu = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        // What comes before the edit timed, with its frames.
        if (edit >= 2) {
            s.Divide();
            s.Frame();
        }
        if (edit == 3) {
            Stage::Undo();
            s.Frame();
        }
        const ktScene::ListCount before = ktScene::listCount;
        const double c0 = bench::ThreadSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        int status = 0;
        switch (edit) {
            case 0: status = s.Divide(); break;
            case 1: status = s.Move(k); break;
            case 2: status = Stage::Undo(); break;
            default: status = Stage::Redo(); break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        s.Frame();
        const double t = Seconds(std::chrono::steady_clock::now() - t0);
        editCpu += bench::ThreadSeconds() - c0;
        commands += Seconds(t1 - t0);
        meshed += Meshed(ktScene::listCount) - Meshed(before);
        pieces += Pieces(ktScene::listCount) - Pieces(before);
        if (status != 0 && edit != 1) {
            state.SkipWithError("the edit failed");
            return;
        }
        edits += t;
        state.SetIterationTime(t);
    }
    state.counters["still_ms"] = 1e3 * still;
    state.counters["command_ms"] = k > 0 ? 1e3 * commands / k : 0.0;
    state.counters["cpu_ms"] = k > 0 ? 1e3 * editCpu / k : 0.0;
    state.counters["still_cpu_ms"] = 1e3 * stillCpu;
    state.counters["meshed"] = k > 0 ? meshed / k : 0.0;
    state.counters["pieces"] = k > 0 ? pieces / k : 0.0;
    state.counters["ratio"] = still > 0.0 && k > 0 ? edits / k / still : 0.0;
    state.counters["pixels"] = bench::FrameChecksum(kWidth, kHeight);
}

void BM_FirstPicture(benchmark::State& state) {
    Stage& s = TheStage();
    double read = 0.0, first = 0.0, still = 0.0, firstCpu = 0.0, stillCpu = 0.0;
    for (auto _ : state) {
        if (!bench::SystemStarted()) break;
        s.open = -1;
        if (s.scene) s.scene->ReleaseModelLists();
        const auto t0 = std::chrono::steady_clock::now();
        if (bench::ReadModel(kPart) != 0) {
            state.SkipWithError("the part could not be opened");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = bench::ThreadSeconds();
        s.NewView();
        s.Frame();
        firstCpu = bench::ThreadSeconds() - c1;
        const auto t2 = std::chrono::steady_clock::now();
        read = Seconds(t1 - t0);
        first = Seconds(t2 - t1);
        const double c2 = bench::ThreadSeconds();
        still = s.Still();
        stillCpu = (bench::ThreadSeconds() - c2) / 3.0;
        state.SetIterationTime(Seconds(t2 - t0));
    }
    state.counters["read_ms"] = 1e3 * read;
    state.counters["first_ms"] = 1e3 * first;
    state.counters["still_ms"] = 1e3 * still;
    state.counters["first_cpu_ms"] = 1e3 * firstCpu;
    state.counters["still_cpu_ms"] = 1e3 * stillCpu;
    state.counters["ratio"] = read + still > 0.0 ? (read + first) / (read + still) : 0.0;
}

void BM_FiftyEdits(benchmark::State& state) {
    Stage& s = TheStage();
    bench::KeepHeap();
    const std::string dmd = Scratch("fifty.dmd");
    double opened = 0.0, edited = 0.0, reopened = 0.0, openedRss = 0.0, editedRss = 0.0;
    for (auto _ : state) {
        s.open = -1;
        if (!s.Open(0)) {
            state.SkipWithError("the part could not be opened");
            return;
        }
        znReturnFreeHeap();
        opened = bench::HeapBytes();
        openedRss = ResidentBytes();
        // Each division on a face of its own near the middle: a face divided again and
        // again becomes too small to divide.
        int divided = 0;
        for (std::size_t i = 0; i < s.middle.size() && divided < 50; ++i) {
            if (s.Divide(s.middle[i]) != 0) continue;
            ++divided;
            s.Frame();
        }
        if (divided < 50) {
            state.SkipWithError("fewer than 50 faces could be divided");
            return;
        }
        znReturnFreeHeap();
        edited = bench::HeapBytes();
        editedRss = ResidentBytes();
        if (!Save(dmd)) {
            state.SkipWithError("the .dmd could not be saved");
            return;
        }
        s.scene->ReleaseModelLists();
        s.open = -1;
        if (bench::ReadModel(dmd) != 0) {
            state.SkipWithError("the .dmd could not be opened");
            return;
        }
        s.NewView();
        s.Frame();
        znReturnFreeHeap();
        reopened = bench::HeapBytes();
    }
    std::remove(dmd.c_str());
    state.counters["opened_MB"] = opened / 1e6;
    state.counters["per_edit_MB"] = (edited - opened) / 50e6;
    state.counters["rss_per_edit_MB"] = (editedRss - openedRss) / 50e6;
    state.counters["edited_MB"] = edited / 1e6;
    state.counters["reopened_MB"] = reopened / 1e6;
    state.counters["ratio"] = reopened > 0.0 ? edited / reopened : 0.0;
}

void Edits(benchmark::internal::Benchmark* b) {
    for (int model : {0, 1, 2})
        for (int edit : {0, 1, 2, 3}) b->Args({model, edit});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}

BENCHMARK(BM_EditFrame)->Apply(Edits);
BENCHMARK(BM_FirstPicture)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FiftyEdits)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
