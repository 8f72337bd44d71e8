// Writing and reading a native model file of about 100,000 faces in each encoding: text,
// binary little-endian and binary big-endian. The model is a closed grid shell (a lamina
// extruded layer by layer) built once by raw primitives on the start-up world.
//
// Reading a file that keeps its history: a height field and one triangle apart, built in
// one step through the Euler module, the triangle then moved 0.001 in each of a number of
// steps of its own, saved with its history as the window saves (binary, little-endian).
// The read checks every step the user can reach; each case is to be read beside the same
// model with no moves (the first of its size), which the checks should cost little more.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "BenchSupport.h"
#include "EulerSteps.h"
#include "TopologyWorld.h"
#include "znBasic.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znOp0Registry.h"
#include "znPolygon.h"
#include "znShape.h"
#include "znShell.h"
#include "znVector.h"
#include "znWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAround = 400;
constexpr int kLayers = 250;  // 400 x 250 sides and two caps: 100,002 faces
constexpr double kFaces = kAround * kLayers + 2;

struct Encoding {
    int text;
    int option;  // binary: 1 little-endian, 0 big-endian
};
const Encoding kEncodings[] = {{1, 1}, {0, 1}, {0, 0}};

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double FileBytes(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0;
}

std::string ScratchPath() {
    return "/tmp/qortex_file_bench_" + std::to_string(getpid()) + ".dmd";
}

// The start-up world with one current model holding the grid shell.
class GridWorld {
  public:
    GridWorld() {
        bench::KeepHeap();
        znWorld::Initialize(zn_LibProvider0, zn_Op0Registry);
        model_ = new znModel(zn_World);
        zn_World->SetCurrentModel(model_);
        const topo::Lamina lamina = topo::MakeLamina(model_, kAround);
        for (int i = 0; i < kLayers; ++i)
            topo::Extrude(lamina.made);
    }
    ~GridWorld() {
        topo::DeleteShells(model_);
        zn_World->SetCurrentModel(nullptr);
        delete model_;
        znWorld::Release();
    }
    GridWorld(const GridWorld&) = delete;
    GridWorld& operator=(const GridWorld&) = delete;

    znModel* Model() const { return model_; }

  private:
    znModel* model_ = nullptr;
};

// The benchmark's time is the processor time of the kernel's thread (bench::ThreadSeconds);
// the rate by the wall clock, which also counts waiting for the disk, is reported beside it.
class Timing {
  public:
    void Start() {
        cpu_ = bench::ThreadSeconds();
        wall_ = Clock::now();
    }
    void Stop(benchmark::State& state) {
        state.SetIterationTime(bench::ThreadSeconds() - cpu_);
        wallTotal_ += Seconds(wall_, Clock::now());
    }
    void SetRates(benchmark::State& state, double bytes) const {
        const double runs = static_cast<double>(state.iterations());
        state.counters["file_MB"] = bytes / 1e6;
        state.counters["MB_per_s"] =
            benchmark::Counter(bytes * runs / 1e6, benchmark::Counter::kIsRate);
        state.counters["faces_per_s"] =
            benchmark::Counter(kFaces * runs, benchmark::Counter::kIsRate);
        state.counters["MB_per_s_wall"] = bytes * runs / 1e6 / wallTotal_;
    }

  private:
    double cpu_ = 0.0;
    Clock::time_point wall_;
    double wallTotal_ = 0.0;
};

void BM_WriteModelFile(benchmark::State& state) {
    const Encoding e = kEncodings[state.range(0)];
    GridWorld world;
    const std::string path = ScratchPath();
    // An untimed first write, so that the timed ones find the heap grown (steady state).
    znModelFile::WriteModelFile(world.Model(), path.c_str(), e.text, e.option, 0);
    Timing timing;
    for (auto _ : state) {
        timing.Start();
        znModelFile::WriteModelFile(world.Model(), path.c_str(), e.text, e.option, 0);
        timing.Stop(state);
    }
    timing.SetRates(state, FileBytes(path));
    std::remove(path.c_str());
}

void BM_ReadModelFile(benchmark::State& state) {
    const Encoding e = kEncodings[state.range(0)];
    GridWorld world;
    const std::string path = ScratchPath();
    znModelFile::WriteModelFile(world.Model(), path.c_str(), e.text, e.option, 0);
    // An untimed first read, as for the writes.
    zn_World->Basic()->DeleteModel(znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr));
    zn_World->SetCurrentModel(world.Model());
    Timing timing;
    for (auto _ : state) {
        int text = -1;
        int option = -1;
        timing.Start();
        znModel* read = znModelFile::ReadModelFile(path.c_str(), &text, &option);
        timing.Stop(state);
        // Deleting the read model is not part of the read.
        zn_World->Basic()->DeleteModel(read);
        zn_World->SetCurrentModel(world.Model());
    }
    timing.SetRates(state, FileBytes(path));
    std::remove(path.c_str());
}

// Argument: 0 text, 1 binary little-endian, 2 binary big-endian.
BENCHMARK(BM_WriteModelFile)
    ->ArgName("encoding")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadModelFile)
    ->ArgName("encoding")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A height field of side x side points, two triangles a cell: (side - 1)^2 * 2 faces.
znPolygon Field(int side) {
    znPolygon g;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i)
            g.Points().Append(znVector(i, j, 0.25 * std::sin(0.3 * i) * std::cos(0.2 * j)));
    }
    auto face = [&](int a, int b, int c) {
        g.PointRuns().Append(a);
        g.PointRuns().Append(b);
        g.PointRuns().Append(c);
        g.PointRuns().Append(-1);
    };
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i;
            face(a, a + 1, a + side + 1);
            face(a, a + side + 1, a + side);
        }
    }
    return g;
}

znPolygon Triangle() {
    znPolygon g;
    g.Points().Append(znVector(-3, 0, 0));
    g.Points().Append(znVector(-2, 0, 0));
    g.Points().Append(znVector(-3, 1, 0));
    for (int k : {0, 1, 2, -1})
        g.PointRuns().Append(k);
    return g;
}

// The field and the triangle, a shell each, built in one step, the triangle moved in each of
// `steps` steps after it, saved with the history.
void WriteFieldWithSteps(const std::string& path, int side, int steps) {
    znModel* model = zn_World->Basic()->CreateModel(1);
    zn_World->SetCurrentModel(model);
    model->SetTolerance(1e-6);
    zn_World->Euler()->SetCurrentModel(model);
    zn_World->HistoryOps()->Open(model, 0);
    zn_World->Euler()->BuildFromPolygonSetRecorded(Field(side), 0, nullptr);
    const znArray<znSs*> made = zn_World->Euler()->BuildFromPolygonSetRecorded(Triangle(), 0, nullptr);
    zn_World->HistoryOps()->Close(model);
    znShell* triangle = made.Size() == 1 ? made[0]->Shell() : nullptr;
    for (int k = 0; k < steps && triangle != nullptr; ++k) {
        zn_World->HistoryOps()->Open(model, 0);
        zn_World->Euler()->MoveShell(triangle, znVector(0.001, 0.0, 0.0));
        zn_World->HistoryOps()->Close(model);
    }
    znModelFile::WriteModelFile(model, path.c_str(), 0, 1, 1);
    zn_World->Basic()->DeleteModel(model);
}

// Arguments: the field's side in points, the steps.
void BM_ReadSavedHistory(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int steps = static_cast<int>(state.range(1));
    bench::KeepHeap();
    znWorld::Initialize(zn_LibProvider0, zn_Op0Registry);
    const std::string path = ScratchPath();
    WriteFieldWithSteps(path, side, steps);
    zn_World->Basic()->DeleteModel(znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr));
    Timing timing;
    int read_steps = 0;
    for (auto _ : state) {
        timing.Start();
        znModel* read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
        timing.Stop(state);
        read_steps = -1;
        for (const znHistoryNode* n = read->History()->First(); n != nullptr; n = n->Next())
            ++read_steps;
        zn_World->Basic()->DeleteModel(read);
    }
    // The field's step and the moves, as the read found them.
    state.counters["steps_read"] = read_steps;
    state.counters["faces"] = static_cast<double>((side - 1) * (side - 1) * 2 + 1);
    state.counters["steps"] = steps;
    state.counters["file_MB"] = FileBytes(path) / 1e6;
    std::remove(path.c_str());
    zn_World->SetCurrentModel(nullptr);
    znWorld::Release();
}

BENCHMARK(BM_ReadSavedHistory)
    ->ArgNames({"side", "steps"})
    ->Args({200, 0})
    ->Args({200, 25})
    ->Args({200, 100})
    ->Args({200, 400})
    ->Args({200, 1600})
    ->Args({46, 0})
    ->Args({46, 10000})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
