// Writing and reading a native model file of about 100,000 faces in each encoding: text,
// binary little-endian and binary big-endian. The model is a closed grid shell (a lamina
// extruded layer by layer) built once by raw primitives on the start-up world.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "BenchSupport.h"
#include "EulerSteps.h"
#include "TopologyWorld.h"
#include "znBasic.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znOp0Registry.h"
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

}  // namespace
