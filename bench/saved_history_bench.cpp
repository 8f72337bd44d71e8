// Opening a native file whose history holds steps that each change a whole shell: a closed
// cylinder of `around` x `layers` quads and its two caps, made in one step as a new
// primitive is, then moved as a whole in each of `steps` steps, or given the rounding level
// of every edge (alternately sharp and round, as the rounding-level command does with the
// shell selected). Saved as the window saves (binary, little-endian), with its history and
// without.
//
// The read checks every step the user can reach by undoing and redoing it, so its cost is
// set beside what the kernel takes for the same in memory: every step undone and redone on
// the model read. Per case, in the kernel thread's processor time:
// - the iteration's time: the read of the file with its history;
// - "plain s": the read of the same model saved without history;
// - "undo redo s": every step of the read model undone, then every one redone;
// - "walk ratio": (the read - the plain read) / (undo redo), the history's share of the read
//   against the kernel's own replay of it: 2 or less is the aim.
// And each file opened by a program of its own as the window opens it (zn_hostile_read, or
// the reader QORTEX_OPEN_WITH names): its user and system time and peak memory, and
// "peak ratio", the peak with the history over the peak without: 1.5 or less is the aim.
// One run per case.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "OpenInProcess.h"
#include "ktRoundCommands.h"
#include "ktSystemCommands.h"
#include "znBasic.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znPolygon.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVector.h"
#include "znWorld.h"

namespace {

enum Kind { kMove = 0, kLevels = 1 };

// A closed cylinder: around x layers side quads and two caps of `around` corners.
znPolygon Cylinder(int around, int layers) {
    znPolygon g;
    const double pi = std::acos(-1.0);
    for (int j = 0; j <= layers; ++j) {
        for (int i = 0; i < around; ++i) {
            const double a = 2 * pi * i / around;
            g.Points().Append(znVector(std::cos(a), std::sin(a), static_cast<double>(j) / layers));
        }
    }
    const auto at = [around](int i, int j) { return j * around + i % around; };
    for (int j = 0; j < layers; ++j) {
        for (int i = 0; i < around; ++i) {
            for (int v : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), -1})
                g.PointRuns().Append(v);
        }
    }
    for (int i = around - 1; i >= 0; --i)
        g.PointRuns().Append(at(i, 0));
    g.PointRuns().Append(-1);
    for (int i = 0; i < around; ++i)
        g.PointRuns().Append(at(i, layers));
    g.PointRuns().Append(-1);
    return g;
}

// Builds the cylinder and its steps in a model of its own and saves it twice, with its
// history and without; false when a step was refused.
bool WriteCylinderWithSteps(int around, int layers, int steps, Kind kind, const std::string& withSteps,
                            const std::string& plain) {
    znEuler& euler = *zn_World->Euler();
    znHstOp& history = *zn_World->HistoryOps();
    znModel* model = euler.CreateModel(1);
    euler.SetCurrentModel(model);
    history.Open(model, 0);
    const znArray<znSs*> built = euler.BuildFromPolygonSetRecorded(Cylinder(around, layers), 0, nullptr);
    history.Close(model);
    znShell* shell = built.Size() == 1 ? built[0]->Shell() : nullptr;
    bool made = shell != nullptr;
    const ktElemList selection{shell};
    for (int k = 0; k < steps && made; ++k) {
        if (kind == kMove) {
            history.Open(model, 0);
            zn_World->SurfaceShapeOps()->MoveShell(shell->SurfaceSet(), znVector(0.001, 0.0, 0.0));
            history.Close(model);
        } else {
            ktMCmdRoundEdge level;
            level.Init();
            level.SetSelection(&selection);
            level.SetLevel(k % 2);
            made = level.Execute() == 0;
        }
    }
    // A refused save throws.
    if (made) {
        znModelFile::WriteModelFile(model, withSteps.c_str(), 0, 1, 1);
        znModelFile::WriteModelFile(model, plain.c_str(), 0, 1, 0);
    }
    zn_World->Basic()->DeleteModel(model);
    zn_World->SetCurrentModel(nullptr);
    return made;
}

// The read of a file in the kernel thread's processor time; the model read is current.
double TimedRead(const std::string& path, znModel** read) {
    const double t0 = bench::ThreadSeconds();
    *read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
    const double t = bench::ThreadSeconds() - t0;
    zn_World->Euler()->SetCurrentModel(*read);
    return t;
}

// Every step of the current model undone, then every one redone: the processor time, and
// how many steps.
double UndoRedoAll(znModel* model, int* steps) {
    znHstOp& history = *zn_World->HistoryOps();
    const znHistory& h = *model->History();
    *steps = 0;
    const double t0 = bench::ThreadSeconds();
    while (h.Current() != h.First()) {
        history.Undo(model);
        ++*steps;
    }
    while (h.Current()->Next() != nullptr)
        history.Redo(model);
    return bench::ThreadSeconds() - t0;
}

void DropCurrent(znModel* model) {
    zn_World->Basic()->DeleteModel(model);
    zn_World->SetCurrentModel(nullptr);
}

// Arguments: around, layers, steps, what each step does (Kind).
void BM_OpenWholeShellSteps(benchmark::State& state) {
    const int around = static_cast<int>(state.range(0));
    const int layers = static_cast<int>(state.range(1));
    const int steps = static_cast<int>(state.range(2));
    const Kind kind = static_cast<Kind>(state.range(3));
    bench::KeepHeap();
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("qortex_saved_history_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    setenv("XDG_CACHE_HOME", scratch.c_str(), 1);
    const std::string withSteps = (scratch / "steps.dmd").string();
    const std::string plain = (scratch / "plain.dmd").string();
    // The files are made by a process of its own: a program started from this one counts
    // this one's memory in its peak, so this one stays small until the opens below are done.
    const pid_t maker = ::fork();
    if (maker == 0) {
        ktMCmdInitSystem start;
        start.Init();
        const bool made =
            start.Execute() == 0 && WriteCylinderWithSteps(around, layers, steps, kind, withSteps, plain);
        ::_exit(made ? 0 : 1);
    }
    int status = 1;
    if (maker < 0 || ::waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("the model or its steps were not made");
        std::filesystem::remove_all(scratch);
        return;
    }
    const bench::Opened opened = bench::OpenInAProcess(withSteps);
    const bench::Opened plainOpened = bench::OpenInAProcess(plain);
    ktMCmdInitSystem start;
    start.Init();
    if (start.Execute() != 0) {
        state.SkipWithError("the system did not start");
        std::filesystem::remove_all(scratch);
        return;
    }
    double plainSeconds = 0.0, readSeconds = 0.0, replaySeconds = 0.0;
    int replayed = 0;
    // An untimed first read, so that the timed ones find the heap grown as a session has it.
    znModel* warm = nullptr;
    TimedRead(plain, &warm);
    DropCurrent(warm);
    for (auto _ : state) {
        znModel* read = nullptr;
        plainSeconds = TimedRead(plain, &read);
        DropCurrent(read);
        readSeconds = TimedRead(withSteps, &read);
        replaySeconds = UndoRedoAll(read, &replayed);
        DropCurrent(read);
    }
    ktMCmdTermSystem stop;
    stop.Execute();

    // The iteration's time is the read's in this process.
    if (bench::Record(state, opened, readSeconds) && plainOpened.fault.empty()) {
        state.counters["plain s"] = plainSeconds;
        state.counters["undo redo s"] = replaySeconds;
        state.counters["walk ratio"] = replaySeconds > 0.0 ? (readSeconds - plainSeconds) / replaySeconds : 0.0;
        state.counters["steps undone"] = replayed;
        state.counters["plain peak MB"] = plainOpened.peak;
        state.counters["peak ratio"] = plainOpened.peak > 0.0 ? opened.peak / plainOpened.peak : 0.0;
        state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(withSteps)) / 1e6;
    }
    std::filesystem::remove_all(scratch);
}

BENCHMARK(BM_OpenWholeShellSteps)
    ->ArgNames({"around", "layers", "steps", "kind"})
    // A prism of 10,000 vertices moved 100 and 400 times.
    ->Args({5000, 1, 100, kMove})
    ->Args({5000, 1, 400, kMove})
    // 40,034 faces moved 1,000 times; 4,621 faces moved 10,000 times.
    ->Args({278, 144, 1000, kMove})
    ->Args({149, 31, 10000, kMove})
    // 10,002 faces given the level of every edge 100 times.
    ->Args({100, 100, 100, kLevels})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
