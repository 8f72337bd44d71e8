// Copy then Paste of a rounded pair of 10,000 faces (a 100 x 100 quad torus and its
// Gregory partner), end to end through the commands: the buffer is written and read back
// and the pasted polygon shell gets a new rounded partner. Beside it, in the same
// iteration, the parts it is made of: writing the polygon shell to a file and reading it
// back, and copying and rounding the shell read. The ratio of the commands' time to the
// sum of the parts is reported. Times are processor times of the kernel's thread; each
// iteration's steps are undone and dropped outside the measured work.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "RoundBenchKit.h"
#include "ktEditCommands.h"
#include "ktRoundCommands.h"
#include "ktSystemCommands.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znWorld.h"

namespace {

constexpr int kAround = 100;

template <class Command>
int Run(Command& c, const ktElemList* selection) {
    c.Init();
    if (selection != nullptr) c.SetSelection(selection);
    return c.Execute();
}

// Undoes the steps and drops them, so every iteration starts from the same history.
void TakeBack(znModel* model, int steps) {
    for (int i = 0; i < steps; ++i)
        zn_World->HistoryOps()->Undo(model);
    zn_World->HistoryOps()->Prune(model, 0, 0);
}

void BM_CopyPasteRoundedPair(benchmark::State& state) {
    bench::KeepHeap();
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("qortex_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    setenv("XDG_CACHE_HOME", scratch.c_str(), 1);
    ktMCmdInitSystem start;
    if (Run(start, nullptr) != 0) {
        state.SkipWithError("start-up failed");
        return;
    }
    znEuler& euler = *zn_World->Euler();
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    znModel* model = euler.CreateModel(0);
    euler.SetCurrentModel(model);
    znArray<znPoint*> points;
    const znArray<znSs*> built =
        zn_World->Basic()->BuildFromPolygonSet(bench::TorusGrid(kAround, kAround), 0, &points, model);
    euler.CreateHistory(model);
    znShell* polygon = built.Size() == 1 ? built[0]->Shell() : nullptr;
    const ktElemList selection{polygon};
    hcMCmdRoundShell round;
    if (polygon == nullptr || Run(round, &selection) != 0) {
        state.SkipWithError("the torus pair was not made");
        return;
    }
    const std::string parts = (scratch / "parts.dmd").string();
    // One unmeasured round first, so that the heap has grown to what a round needs.
    {
        miMCmdCopy copy;
        miMCmdPaste paste;
        Run(copy, &selection);
        Run(paste, nullptr);
        TakeBack(model, 2);
    }

    double commands = 0.0, copies = 0.0, sum = 0.0;
    for (auto _ : state) {
        miMCmdCopy copy;
        miMCmdPaste paste;
        double t0 = bench::ThreadSeconds();
        const int copied = Run(copy, &selection);
        const double tCopy = bench::ThreadSeconds() - t0;
        const int pasted = Run(paste, nullptr);
        const double t = bench::ThreadSeconds() - t0;
        TakeBack(model, 2);
        if (copied != 0 || pasted != 0) {
            state.SkipWithError("copy or paste failed");
            break;
        }

        znArray<znShell*> shells;
        shells.Append(polygon);
        znArray<znShell*> read;
        t0 = bench::ThreadSeconds();
        euler.SaveShells(shells, parts.c_str(), 0, 1);
        euler.LoadShells(read, model, parts.c_str(), nullptr, nullptr);
        double part = bench::ThreadSeconds() - t0;
        zn_World->HistoryOps()->Open(model, 0);
        t0 = bench::ThreadSeconds();
        znSs* rounded = ops.CopyShell(read[0]->SurfaceSet());
        ops.RoundShell(rounded);
        part += bench::ThreadSeconds() - t0;
        zn_World->HistoryOps()->Close(model);
        TakeBack(model, 2);

        state.SetIterationTime(t);
        commands += t;
        copies += tCopy;
        sum += part;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["copy ms"] = 1e3 * copies / n;
    state.counters["parts ms"] = 1e3 * sum / n;
    state.counters["ratio"] = sum > 0.0 ? commands / sum : 0.0;
    ktMCmdTermSystem stop;
    Run(stop, nullptr);
    std::filesystem::remove_all(scratch);
}

BENCHMARK(BM_CopyPasteRoundedPair)->MinTime(2.0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
