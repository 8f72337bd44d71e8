// Models whose faces crowd round one vertex or one edge, where an operator that walks a
// whole loop or every edge at a place for each face it makes or kills turns quadratic.
//
// BM_FanSave and BM_FanReopen: a disc of N triangles round one hub, each named from it (topo::HubFan), made
// as the exchange readers make an indexed set, written as a binary native file and read
// back. Saving kills the faces one by one into the face round the rim, whose loop holds
// every rim edge; reading makes them again. BM_BookOpen: a book of N triangular pages on
// one spine (topo::Book), generated as the readers do, whose sewing looks at every open
// edge at the spine's ends for each page. Each case runs once on a fresh world (an
// iteration of the largest sizes takes seconds; the fan's save or read is timed the second
// time it runs), timed by the kernel thread's processor time. What to compare is the
// growth from one size to the next: about 4x from a size to four times it when no
// operation's cost grows with the faces at a vertex or edge.
//
// BM_BookRead, BM_StackInOneSetRead and BM_StackOfShapesRead: faces on one place in a
// VRML97 file, read as Open reads it (znFileKWF::ImportVRML into a new model, at the
// read's tolerance of 0.001), where the merge sews what the file gives apart: a book of N
// triangular pages in one IndexedFaceSet, its tips 6.3e-3 apart on a circle that grows
// with the pages, and one triangle N times, in one IndexedFaceSet naming its three points
// again and again or as N Shapes. Each must open as the merge leaves it: a shell a page,
// and a shell a copy of the stacks, copies of one face being never sewn onto each other.
// The second of two reads is timed.
//
// BM_NearCopiesRead: one triangle N times in one IndexedFaceSet, each copy moved by its own
// random vector with components up to 10^-exponent of the triangle's size, read as Open
// reads it: every copy's corners lie apart by the bits, but within the sewing's reach of
// the other copies'. BM_WalkRead: the unit triangle N times in one IndexedFaceSet, copy k
// moved by k * 10^-exponent along x: each copy within the sewing's reach of the next
// thousandth / 10^-exponent, the first far from the last; the walk also a million out
// along y and z, where the rounding of its numbers is as wide as the tolerance.
// BM_PlacedCopiesRead: such walks and near copies, 1e-4 and 1e-5, written at the origin,
// a million out, scaled by 1e-3 and turned, each a shell of its own wherever it stands.
// BM_RoundedBookReopen and BM_RoundedPrismsReopen: a book of N pages and N four-sided
// prisms on one place, each shell rounded, written as Save As writes a VRML97 file and
// read again. The counts of the model read are the label: they must not change with the
// code that reads them.
//
// These time the second of two reads in the kernel thread's processor time, in a heap the
// first has grown: the kernel's own work. BM_WalkOpened, BM_NearCopiesOpened,
// BM_PlacedCopiesOpened and BM_RoundedPrismsOpened time what the user meets: the same
// files opened by a program of their own (zn_hostile_read open, beside this benchmark, or
// the reader that QORTEX_OPEN_WITH names, an older build for the figures before), through
// the read command as the window's Open goes, by the wall clock from its start to its end,
// with its processor time in user and in system mode and its peak resident memory as
// counters. A read of 8,000 rounded prisms makes a model of 1.5 million faces: its first
// read in a fresh process spends more time in the system, handing the process the pages
// of that model, than in the kernel.
//
// BM_RoundedPrismsRoundTrip: 2,500 and 10,000 rounded prisms apart, each format of Save As
// in turn: a program of its own opens their native file and saves it in the format, and
// another opens that file again; both by the wall clock, with their peak memory. The
// export of 10,000 shells passes the VRML97 read's 20,000 groups; the round-trip table's
// row of as many rounded prisms, every format saved and opened in one test process, took
// 275 s and 11 GB there, and holds a model a fiftieth of the size now.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "OpenInProcess.h"
#include "PolygonMeshes.h"
#include "RealWorld.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znPolygon.h"
#include "znReadReport.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSsOp0.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

std::string ScratchPath() {
    return "/tmp/qortex_valence_bench_" + std::to_string(getpid()) + ".dmd";
}

long FaceCount(const znModel* model) {
    long faces = 0;
    for (znShell* s = model->FirstShell(); s != nullptr; s = s->Next()) {
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
            ++faces;
    }
    return faces;
}

// A fresh current model holding the set's shells, as an import of an indexed face set
// makes them: built by the polygon-set builder, or generated and sewn where that refuses
// the set (as it refuses a book, whose spine has more than two faces).
znModel* Generated(const znPolygon& set) {
    auto* model = new znModel(zn_World);
    zn_World->SetCurrentModel(model);
    znArray<znPoint*> points;
    if (zn_World->Euler()->BuildFromPolygonSetRecorded(set, 0, &points).Size() == 0)
        zn_World->SurfaceShapeOps()->GenerateSsFromPolygons(set, 0.0, 0, znIndexOut::Into(points));
    return model;
}

void Drop(znModel* model) {
    zn_World->Basic()->DeleteModel(model);
    zn_World->SetCurrentModel(nullptr);
}

// The fan saved (read false) or saved and then read back (read true); the time of the
// save or of the read.
void RunFan(benchmark::State& state, bool read) {
    bench::KeepHeap();
    realworld::Start();
    const int n = static_cast<int>(state.range(0));
    const znPolygon fan = topo::HubFan(n);
    const std::string path = ScratchPath();
    for (auto _ : state) {
        znModel* model = Generated(fan);
        // The triangles and the face round the rim.
        if (FaceCount(model) != n + 1) {
            state.SkipWithError("the fan did not become one disc");
            Drop(model);
            break;
        }
        // The second of two saves or reads is timed: the first grows the heap, whose fresh
        // pages the kernel clears at a cost that is no part of the operators'.
        double seconds = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            double t0 = bench::ThreadSeconds();
            znModelFile::WriteModelFile(model, path.c_str(), 0, 1, 0);
            seconds = bench::ThreadSeconds() - t0;
            if (!read) continue;
            t0 = bench::ThreadSeconds();
            znModel* back = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
            seconds = bench::ThreadSeconds() - t0;
            const long faces = back != nullptr ? FaceCount(back) : 0;
            if (back != nullptr) zn_World->Basic()->DeleteModel(back);
            zn_World->SetCurrentModel(model);
            if (faces != n + 1) state.SkipWithError("the fan did not read back whole");
        }
        state.SetIterationTime(seconds);
        Drop(model);
    }
    std::remove(path.c_str());
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    znWorld::Release();
}

void BM_FanSave(benchmark::State& state) {
    RunFan(state, false);
}
void BM_FanReopen(benchmark::State& state) {
    RunFan(state, true);
}

void BM_BookOpen(benchmark::State& state) {
    bench::KeepHeap();
    realworld::Start();
    const int n = static_cast<int>(state.range(0));
    const znPolygon book = topo::Book(n);
    for (auto _ : state) {
        const double t0 = bench::ThreadSeconds();
        znModel* model = Generated(book);
        state.SetIterationTime(bench::ThreadSeconds() - t0);
        // Each page a lamina of its own: the spine joins more than two faces.
        const long faces = FaceCount(model);
        Drop(model);
        if (faces != 2L * n) {
            state.SkipWithError("the book did not keep its pages");
            break;
        }
    }
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    znWorld::Release();
}

// Faces on one place, written as a VRML97 file.
enum class OnePlace { kBook, kStackInOneSet, kStackOfShapes };

std::string Number(double v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

std::string FaceSet(const std::string& points, const std::string& indices) {
    return "Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points +
           "] } coordIndex [ " + indices + "] } }\n";
}

bool WriteOnePlace(OnePlace kind, int n, const std::string& path) {
    std::string text = "#VRML V2.0 utf8\n";
    const std::string triangle = "0 0 0, 1 0 0, 0 1 0, ";
    if (kind == OnePlace::kBook) {
        const double radius = n / 1000.0;
        std::string points = "0 0 0, 0 0 1, ", indices;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * i / n;
            points += Number(radius * std::cos(a)) + " " + Number(radius * std::sin(a)) + " 0.5, ";
            indices += "0 1 " + std::to_string(i + 2) + " -1 ";
        }
        text += FaceSet(points, indices);
    } else if (kind == OnePlace::kStackInOneSet) {
        std::string indices;
        for (int i = 0; i < n; ++i)
            indices += "0 1 2 -1 ";
        text += FaceSet(triangle, indices);
    } else {
        const std::string shape = FaceSet(triangle, "0 1 2 -1 ");
        for (int i = 0; i < n; ++i)
            text += shape;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

// "shells faces vertices" of a model.
std::string Counts(const znModel* model) {
    long shells = 0, faces = 0, vertices = 0;
    for (znShell* s = model->FirstShell(); s != nullptr; s = s->Next()) {
        ++shells;
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
            ++faces;
        for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
            ++vertices;
    }
    return std::to_string(shells) + " " + std::to_string(faces) + " " + std::to_string(vertices);
}

void RunOnePlace(benchmark::State& state, OnePlace kind) {
    bench::KeepHeap();
    realworld::Start();
    znInstallSceneAttrModule(zn_World);
    const int n = static_cast<int>(state.range(0));
    const std::string path = ScratchPath() + ".wrl";
    // Shells the merge leaves: every page and every copy apart.
    const long shells = n;
    const std::string expected =
        std::to_string(shells) + " " + std::to_string(2 * shells) + " " + std::to_string(3 * shells);
    if (!WriteOnePlace(kind, n, path)) state.SkipWithError("the file could not be written");
    for (auto _ : state) {
        // The second of two reads is timed, as the fan's are.
        std::string fault;
        double seconds = 0.0;
        for (int pass = 0; pass < 2 && fault.empty(); ++pass) {
            const double t0 = bench::ThreadSeconds();
            znModel* model = znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr);
            seconds = bench::ThreadSeconds() - t0;
            if (model == nullptr) {
                fault = "the file was not read";
                break;
            }
            const std::string counts = Counts(model);
            zn_World->Euler()->DeleteModel(model, nullptr);
            if (counts != expected) fault = "opened as " + counts + ", not " + expected;
        }
        state.SetIterationTime(seconds);
        if (!fault.empty()) {
            state.SkipWithError(fault.c_str());
            break;
        }
    }
    std::remove(path.c_str());
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    znWorld::Release();
}

void BM_BookRead(benchmark::State& state) {
    RunOnePlace(state, OnePlace::kBook);
}
void BM_StackInOneSetRead(benchmark::State& state) {
    RunOnePlace(state, OnePlace::kStackInOneSet);
}
void BM_StackOfShapesRead(benchmark::State& state) {
    RunOnePlace(state, OnePlace::kStackOfShapes);
}

// One triangle n times in one face set, each copy moved by a vector of its own whose
// components lie within spread of 0; the same file for the same n and spread.
bool WriteNearCopies(int n, double spread, const std::string& path) {
    std::mt19937_64 random(20261215);
    // Uniform in [-1, 1) from the generator's bits alone, the same on every library.
    const auto jitter = [&] {
        return spread * (static_cast<double>(random() >> 11) * 0x1.0p-52 - 1.0);
    };
    std::string points, indices;
    for (int i = 0; i < n; ++i) {
        const double dx = jitter(), dy = jitter(), dz = jitter();
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{1.0, 0.0}, std::pair{0.0, 1.0}})
            points += Number(x + dx) + " " + Number(y + dy) + " " + Number(dz) + ", ";
        indices += std::to_string(3 * i) + " " + std::to_string(3 * i + 1) + " " +
                   std::to_string(3 * i + 2) + " -1 ";
    }
    std::ofstream out(path, std::ios::binary);
    out << "#VRML V2.0 utf8\n" << FaceSet(points, indices);
    return static_cast<bool>(out.flush());
}

// Reads the file as Open does, twice, and times the second read; the counts of the model
// read, or the fault, in counts.
double TimedRead(const std::string& path, std::string& counts, std::string& fault) {
    double seconds = 0.0;
    for (int pass = 0; pass < 2 && fault.empty(); ++pass) {
        const double t0 = bench::ThreadSeconds();
        znModel* model = nullptr;
        znReadReport report;
        try {
            model = znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr, &report);
        } catch (const znError&) {
            fault = "the file was refused: " + report.reason;
            break;
        }
        seconds = bench::ThreadSeconds() - t0;
        if (model == nullptr) {
            fault = "the file was not read";
            break;
        }
        counts = Counts(model);
        zn_World->Euler()->DeleteModel(model, nullptr);
    }
    return seconds;
}

// Starts a world for a read and writes the file write makes for the size; its path.
template <class Write>
std::string Written(benchmark::State& state, Write&& write) {
    bench::KeepHeap();
    realworld::Start();
    znInstallSceneAttrModule(zn_World);
    const std::string path = ScratchPath() + ".wrl";
    if (!write(static_cast<int>(state.range(0)), path)) state.SkipWithError("the file could not be written");
    return path;
}

// Runs the timed read of the file write makes for the size; the counts read are the label.
// With apart, the file holds n copies of one triangle, which must open as n shells of one
// triangle each, as the formats tests ask of their smaller files: a read that joins copies
// fails the run.
template <class Write>
void RunRead(benchmark::State& state, Write&& write, bool apart = false) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = Written(state, write);
    const std::string each = std::to_string(n) + " " + std::to_string(2 * n) + " " + std::to_string(3 * n);
    for (auto _ : state) {
        std::string counts, fault;
        state.SetIterationTime(TimedRead(path, counts, fault));
        if (fault.empty() && apart && counts != each) fault = "opened as " + counts + ", not " + each;
        if (!fault.empty()) {
            state.SkipWithError(fault.c_str());
            break;
        }
        state.SetLabel(counts);
    }
    std::remove(path.c_str());
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    znWorld::Release();
}

void BM_NearCopiesRead(benchmark::State& state) {
    const double spread = std::pow(10.0, -static_cast<double>(state.range(1)));
    RunRead(state, [spread](int n, const std::string& path) { return WriteNearCopies(n, spread, path); }, true);
}

// The unit triangle n times in one face set, copy k moved by k * step along x, the whole
// walk moved away along y and z (along x, steps finer than a float's there would lay the
// copies on one place).
bool WriteWalk(int n, double step, const std::string& path, double away = 0.0) {
    std::string points, indices;
    const std::string rest = " " + Number(away) + " " + Number(away) + ", ";
    const std::string up = " " + Number(away + 1.0) + " " + Number(away) + ", ";
    for (int i = 0; i < n; ++i) {
        const double x = i * step;
        points += Number(x) + rest + Number(1.0 + x) + rest + Number(x) + up;
        indices += std::to_string(3 * i) + " " + std::to_string(3 * i + 1) + " " +
                   std::to_string(3 * i + 2) + " -1 ";
    }
    std::ofstream out(path, std::ios::binary);
    out << "#VRML V2.0 utf8\n" << FaceSet(points, indices);
    return static_cast<bool>(out.flush());
}

void BM_WalkRead(benchmark::State& state) {
    const double step = std::pow(10.0, -static_cast<double>(state.range(1)));
    const auto out = static_cast<double>(state.range(2));
    RunRead(
        state, [step, out](int n, const std::string& path) { return WriteWalk(n, step, path, out); }, true);
}

// Copies of the unit triangle in one face set, a walk (copy k moved by k * 1e-4 along x) or
// near copies (each moved by its own vector of components within 1e-5), written where
// placed: at the origin, a million out along every axis, scaled by 1e-3, or turned 30
// degrees about z and then about x. The numbers are written as single-precision floats, as
// exporters write them: a million out a float's step is 0.0625, so the walk lays some 600
// copies on one place, each heap a step from the next, and the near copies all on one.
enum class Copies { kWalk, kNear };
enum Placement { kAtOrigin, kMillionOut, kScaledDown, kTurned };

bool WritePlacedCopies(Copies kind, int n, int placement, const std::string& path) {
    std::mt19937_64 random(20261217);
    // Uniform in [-1, 1) from the generator's bits alone, the same on every library.
    const auto jitter = [&] { return 1e-5 * (static_cast<double>(random() >> 11) * 0x1.0p-52 * 2.0 - 1.0); };
    const double c = std::cos(M_PI / 6.0), s = std::sin(M_PI / 6.0);
    const auto point = [&](double x, double y, double z) {
        if (placement == kTurned) {
            const double x1 = c * x - s * y, y1 = s * x + c * y;
            x = x1;
            y = c * y1 - s * z;
            z = s * y1 + c * z;
        }
        const double scale = placement == kScaledDown ? 1e-3 : 1.0;
        const double out = placement == kMillionOut ? 1e6 : 0.0;
        std::string text;
        for (const double v : {x, y, z}) {
            char number[32];
            text.append(number,
                        std::to_chars(number, number + sizeof number, static_cast<float>(out + scale * v)).ptr);
            text += ' ';
        }
        return text + ", ";
    };
    std::string points, indices;
    for (int i = 0; i < n; ++i) {
        const double dx = kind == Copies::kWalk ? i * 1e-4 : jitter();
        const double dy = kind == Copies::kWalk ? 0.0 : jitter();
        const double dz = kind == Copies::kWalk ? 0.0 : jitter();
        points += point(dx, dy, dz) + point(1.0 + dx, dy, dz) + point(dx, 1.0 + dy, dz);
        indices += std::to_string(3 * i) + " " + std::to_string(3 * i + 1) + " " +
                   std::to_string(3 * i + 2) + " -1 ";
    }
    std::ofstream out(path, std::ios::binary);
    out << "#VRML V2.0 utf8\n" << FaceSet(points, indices);
    return static_cast<bool>(out.flush());
}

void BM_PlacedCopiesRead(benchmark::State& state, Copies kind) {
    const auto placement = static_cast<int>(state.range(1));
    RunRead(
        state, [&](int n, const std::string& path) { return WritePlacedCopies(kind, n, placement, path); }, true);
}

// A four-sided prism: a square of side 1 on z = 0 and its copy on z = 1, outward faces;
// its corner at (x0, y0, 0).
void AppendPrism(znPolygon& set, double x0 = 0.0, double y0 = 0.0) {
    const std::int32_t base = set.Points().Size();
    for (const double z : {0.0, 1.0}) {
        for (const auto& [x, y] :
             {std::pair{0.0, 0.0}, std::pair{1.0, 0.0}, std::pair{1.0, 1.0}, std::pair{0.0, 1.0}})
            set.Points().Append(znVector(x0 + x, y0 + y, z));
    }
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& face : faces) {
        for (const int corner : face)
            set.PointRuns().Append(base + corner);
        set.PointRuns().Append(-1);
    }
}

// The shells of the set made as the readers make them, each rounded, saved as Save As
// writes a VRML97 file, or as a binary native file where the path ends in .dmd; false when
// a shell refuses the rounding or the file is not written.
bool WriteRounded(const znPolygon& set, const std::string& path) {
    znModel* model = Generated(set);
    auto& ops = *static_cast<znSsOp0*>(zn_World->SurfaceShapeOps());
    znArray<znShell*> shells;
    bool rounded = true;
    try {
        for (znShell* s = model->FirstShell(); s != nullptr; s = s->Next())
            shells.Append(s);
        for (std::int32_t i = 0; i < shells.Size(); ++i)
            ops.RoundShell(static_cast<znSs*>(shells[i]->Shape()));
        std::remove(path.c_str());
        if (path.ends_with(".dmd")) {
            znModelFile::WriteModelFile(model, path.c_str(), 0, 1, 0);
            rounded = std::filesystem::exists(path);
        } else
            znFileKWF::ExportVRML(model->GetShells(), path.c_str(), 4, 2, 1, 0.0, 1, 1);
    } catch (const znError&) {
        rounded = false;
    }
    Drop(model);
    return rounded;
}

void BM_RoundedBookReopen(benchmark::State& state) {
    RunRead(state, [](int n, const std::string& path) { return WriteRounded(topo::Book(n), path); });
}

void BM_RoundedPrismsReopen(benchmark::State& state) {
    RunRead(state, [](int n, const std::string& path) {
        znPolygon set;
        for (int i = 0; i < n; ++i)
            AppendPrism(set);
        return WriteRounded(set, path);
    });
}

// Opens the file write makes for the size in a program of its own; its wall time is the
// iteration's, its counts the label.
template <class Write>
void RunOpened(benchmark::State& state, Write&& write) {
    const std::string path = Written(state, write);
    for (auto _ : state) {
        const bench::Opened opened = bench::OpenInAProcess(path);
        if (!bench::Record(state, opened, opened.wall)) break;
    }
    std::remove(path.c_str());
    znWorld::Release();
}

void BM_WalkOpened(benchmark::State& state) {
    const double step = std::pow(10.0, -static_cast<double>(state.range(1)));
    RunOpened(state, [step](int n, const std::string& path) { return WriteWalk(n, step, path); });
}
void BM_NearCopiesOpened(benchmark::State& state) {
    const double spread = std::pow(10.0, -static_cast<double>(state.range(1)));
    RunOpened(state, [spread](int n, const std::string& path) { return WriteNearCopies(n, spread, path); });
}
void BM_RoundedPrismsOpened(benchmark::State& state) {
    RunOpened(state, [](int n, const std::string& path) {
        znPolygon set;
        for (int i = 0; i < n; ++i)
            AppendPrism(set);
        return WriteRounded(set, path);
    });
}

void BM_PlacedCopiesOpened(benchmark::State& state, Copies kind) {
    const auto placement = static_cast<int>(state.range(1));
    RunOpened(state, [&](int n, const std::string& path) { return WritePlacedCopies(kind, n, placement, path); });
}

// n rounded prisms 2 apart on a square grid, in a binary native file, opened and saved as
// Save As writes the format of the ending by a program of its own, and the file saved
// opened again by another: the round trip every format must give each shell back from.
// The time is the second open's; the first program's wall time and peak memory are
// counters beside the second's. Past 10,000 shells the VRML97 export writes more than the
// 20,000 groups the read lets a scene make by sharing; a file that opens with fewer shells
// than it was saved with is a fault of the run.
void BM_RoundedPrismsRoundTrip(benchmark::State& state, const char* ending) {
    bench::KeepHeap();
    realworld::Start();
    znInstallSceneAttrModule(zn_World);
    const int n = static_cast<int>(state.range(0));
    const std::string native = ScratchPath();
    {
        znPolygon set;
        const int side = static_cast<int>(std::ceil(std::sqrt(n)));
        for (int i = 0; i < n; ++i)
            AppendPrism(set, 3.0 * (i % side), 3.0 * (i / side));
        if (!WriteRounded(set, native)) state.SkipWithError("the file could not be written");
    }
    const std::string saved = "/tmp/qortex_valence_bench_" + std::to_string(getpid()) + "_saved" + ending;
    for (auto _ : state) {
        const bench::Opened saving = bench::OpenInAProcess(native, saved);
        if (!saving.fault.empty()) {
            state.SkipWithError(saving.fault.c_str());
            break;
        }
        const bench::Opened opened = bench::OpenInAProcess(saved);
        if (!bench::Record(state, opened, opened.wall)) break;
        state.counters["saving s"] = saving.wall;
        state.counters["saving peak MB"] = saving.peak;
        if (opened.counts.rfind(std::to_string(n) + " ", 0) != 0) {
            state.SkipWithError(("opened as " + opened.counts + ", not " + std::to_string(n) + " shells").c_str());
            break;
        }
    }
    std::remove(native.c_str());
    std::remove(saved.c_str());
    znWorld::Release();
}

// The fan's sizes, the same for its save and its reopen.
static void FanSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("triangles")
        ->Arg(10000)
        ->Arg(20000)
        ->Arg(50000)
        ->Arg(200000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FanSave)->Apply(FanSizes);
BENCHMARK(BM_FanReopen)->Apply(FanSizes);
BENCHMARK(BM_BookOpen)
    ->ArgName("pages")
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The sizes of the faces on one place read from a file: the growth from 10,000 to 40,000,
// and the smaller sizes at which a quadratic read still ends.
static void OnePlaceSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("faces")
        ->Arg(2500)
        ->Arg(5000)
        ->Arg(10000)
        ->Arg(20000)
        ->Arg(40000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BookRead)->Apply(OnePlaceSizes);
BENCHMARK(BM_StackInOneSetRead)->Apply(OnePlaceSizes);
BENCHMARK(BM_StackOfShapesRead)->Apply(OnePlaceSizes);

// Near copies at two spreads, from sizes the quadratic read still ends at to 20,000; the
// rounded shells on one place likewise, to 8,000: the file of 10,000 such shells holds more
// groups than a read takes (two for each shell).
static void NearSizes(benchmark::internal::Benchmark* b) {
    for (const int exponent : {7, 5}) {
        for (const int n : {1250, 2500, 5000, 10000, 20000})
            b->Args({n, exponent});
    }
    b->ArgNames({"copies", "spread 10^-"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
static void RoundedSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("shells")
        ->Arg(1000)
        ->Arg(2000)
        ->Arg(4000)
        ->Arg(8000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// Walks at two steps, from sizes the quadratic read still ends at to four times 2,000, at
// the origin and a million out along y and z, where a float's step is 0.0625 and the
// rounding of the coordinates reaches the tolerance.
static void WalkSizes(benchmark::internal::Benchmark* b) {
    for (const int out : {0, 1000000}) {
        for (const int exponent : {5, 4}) {
            for (const int n : {500, 1000, 2000, 4000, 8000}) {
                if (out == 0 || n >= 2000) b->Args({n, exponent, out});
            }
        }
    }
    b->ArgNames({"copies", "step 10^-", "out"})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
// The opens in a program of their own: each at a size and four times it (the walks and
// near copies at one step and spread, the largest of the rows above).
static void OpenedWalkSizes(benchmark::internal::Benchmark* b) {
    for (const int exponent : {5, 4}) {
        for (const int n : {2000, 8000})
            b->Args({n, exponent});
    }
    b->ArgNames({"copies", "step 10^-"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
static void OpenedNearSizes(benchmark::internal::Benchmark* b) {
    for (const int n : {2500, 10000})
        b->Args({n, 5});
    b->ArgNames({"copies", "spread 10^-"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_NearCopiesRead)->Apply(NearSizes);
BENCHMARK(BM_WalkRead)->Apply(WalkSizes);
BENCHMARK(BM_RoundedBookReopen)->Apply(RoundedSizes);
BENCHMARK(BM_RoundedPrismsReopen)->Apply(RoundedSizes);
BENCHMARK(BM_WalkOpened)->Apply(OpenedWalkSizes);
BENCHMARK(BM_NearCopiesOpened)->Apply(OpenedNearSizes);
BENCHMARK(BM_RoundedPrismsOpened)->Apply(RoundedSizes);

// The placed copies from 1,250 to 20,000, at each placement.
static void PlacedSizes(benchmark::internal::Benchmark* b) {
    for (const int placement : {kAtOrigin, kMillionOut, kScaledDown, kTurned}) {
        for (const int n : {1250, 2500, 5000, 10000, 20000})
            b->Args({n, placement});
    }
    b->ArgNames({"copies", "placed"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_PlacedCopiesRead, walk, Copies::kWalk)->Apply(PlacedSizes);
BENCHMARK_CAPTURE(BM_PlacedCopiesRead, near_copies, Copies::kNear)->Apply(PlacedSizes);
BENCHMARK_CAPTURE(BM_PlacedCopiesOpened, walk, Copies::kWalk)->Apply(PlacedSizes);
BENCHMARK_CAPTURE(BM_PlacedCopiesOpened, near_copies, Copies::kNear)->Apply(PlacedSizes);

// The round trips at a size and four times it, 10,000 past the groups the read lets sharing make.
static void RoundTripSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("shells")->Arg(2500)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_RoundedPrismsRoundTrip, wrl, ".wrl")->Apply(RoundTripSizes);
BENCHMARK_CAPTURE(BM_RoundedPrismsRoundTrip, wrz, ".wrz")->Apply(RoundTripSizes);
BENCHMARK_CAPTURE(BM_RoundedPrismsRoundTrip, wrl_gz, ".wrl.gz")->Apply(RoundTripSizes);
BENCHMARK_CAPTURE(BM_RoundedPrismsRoundTrip, kwf, ".kwf")->Apply(RoundTripSizes);
BENCHMARK_CAPTURE(BM_RoundedPrismsRoundTrip, kw3, ".kw3")->Apply(RoundTripSizes);
BENCHMARK_CAPTURE(BM_RoundedPrismsRoundTrip, dmd, ".dmd")->Apply(RoundTripSizes);

}  // namespace
