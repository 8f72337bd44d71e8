// Exchange files opened and inserted through the read command, as the File menu does it,
// beside the peers' reads of the same bytes in the same binary. Times are the thread's
// processor time.
//
// BM_OpenAgainstCoin/n: the VRML97 height field of n x n points (2 (n-1)^2 triangles)
// opened as a new document, beside Coin3D's read of the same file (aim: at most 2x), the
// time per triangle (aim: the same at every size, 2 million triangles at n = 1000), and the
// peak memory of the Open above the program before it, per triangle (aim: at most 1.2 KB),
// measured in a child process before the runs grow the heap. The child inherits the heap
// earlier benchmarks of the same process grew, which hides part of the figure: run one size
// alone (--benchmark_filter=BM_OpenAgainstCoin/600) for its exact peak.
//
// BM_InsertAgainstOpen/n: the same file inserted into a model with a history, one undo step
// (aim: at most 1.5x the Open), with the records that step holds per triangle and the bytes
// the inserted shell and its step hold per triangle once the Insert is done. More runs than
// the Open's: the two reads are timed in turn and their ratio is what counts.
//
// BM_OpenTilesAgainstCoin: the 301 x 301 field written as 900 Shapes of 10 x 10 cells whose
// borders meet (VrmlGridFile.h's WriteTiledGridFile), opened, the Shapes merged into one
// shell, beside Coin3D's read of the same file (aim: at most 2x, as for the same field as
// one Shape), with the peak memory of the Open as BM_OpenAgainstCoin measures it.
//
// BM_OpenExportAgainstCoin: the 300 x 300 field opened and saved as .wrl as Save As writes
// it (one Shape per face: 178,802 triangles, about 77 MB), then that file opened beside
// Coin3D's read of it (aim: at most 1.5x), with the peak memory of the Open.
//
// BM_Kw3OpenAgainstDom/n: the same mesh written as a plain KWF3 file and opened, beside a
// bare Xerces DOM parse of the same bytes with a walk turning its numbers into numbers
// (aim: at most 3x).
//
// BM_LeftOutAgainstParse/n: the n x n field with a Material opened and saved as Save writes
// .wrl (a Shape per face, each with an Appearance, the Material shared by USE: 178,802
// Shapes at n = 300); that file parsed as Open parses it, and the look for what a save over
// it would lose (vlNoteLeftOut) run over the scene. Reported: the parse, the look, and the
// look as a share of the parse (aim: about 1 per cent). The file names nothing; a look that
// names something is an error.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CommandSystem.h"
#include "VlPartition.h"
#include "Kw3BenchKit.h"
#include "VrmlGridFile.h"
#include "XmlPlatform.h"
#include "ktFileCommands.h"
#include "vlExchange.h"
#include "znFileKWF3.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"
#include "znReadReport.h"
#include "znWorld.h"

namespace {

using bench::CommandSystem;
using bench::Timed;

std::string ScratchFile(const char* what, int n, const char* ending) {
    return "/tmp/qortex_open_bench_" + std::to_string(::getpid()) + "_" + what + "_" +
           std::to_string(n) + ending;
}

int Read(const std::string& path, int insert) {
    ktMCmdReadModel c;
    c.Init();
    c.SetFileName(path.c_str());
    c.SetInsertMode(insert);
    return c.Execute();
}

int Write(const std::string& path) {
    hmMCmdWriteModel c;
    c.Init();
    c.SetFileName(path.c_str());
    return c.Execute();
}

int New() {
    hcMCmdInitModel c;
    c.Init();
    return c.Execute();
}

// Kilobytes of a line of /proc/self/status.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    }
    return -1;
}

// Bytes the read of path adds to the process at its peak, measured in a child: the peak
// resident size is reset to the present one before the read. Negative when it failed.
double PeakBytesOfRead(const std::string& path) {
    int fds[2];
    if (::pipe(fds) != 0) return -1.0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKb("VmRSS:");
        double bytes = -1.0;
        if (Read(path, 0) == 0) bytes = 1024.0 * static_cast<double>(StatusKb("VmHWM:") - before);
        [[maybe_unused]] const auto written = ::write(fds[1], &bytes, sizeof bytes);
        ::_exit(0);
    }
    ::close(fds[1]);
    double bytes = -1.0;
    if (::read(fds[0], &bytes, sizeof bytes) != sizeof bytes) bytes = -1.0;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return bytes;
}

double Triangles(int n) {
    return 2.0 * (n - 1) * (n - 1);
}

struct OpenFigures {
    double seconds = 0.0;  // an Open's time, the mean of the runs
    double peak = 0.0;     // bytes an Open adds at its peak, measured in a child
};

// Opens the file as a new document beside Coin3D's read of it in every run, and reports
// the times of both, their ratio and the peak memory of the Open.

OpenFigures OpenBesideCoin(benchmark::State& state, const std::string& path) {
    SoDB::init();
    // Before any run has grown the heap, which would hide what the read takes.
    const double peak = PeakBytesOfRead(path);
    bench::KeepHeap();
    // Untimed first runs, so that the timed ones find the heap grown.
    Read(path, 0);
    bench::CoinRead(path);
    double open = 0.0, coin = 0.0;
    for (auto _ : state) {
        New();
        int status = 0;
        const double seconds = Timed([&] { status = Read(path, 0); });
        const double read = bench::CoinRead(path);
        if (status != 0 || read < 0.0) {
            state.SkipWithError("a read failed");
            return {};
        }
        open += seconds;
        coin += read;
        state.SetIterationTime(seconds);
    }
    New();
    const double runs = static_cast<double>(state.iterations());
    state.counters["open_ms"] = 1e3 * open / runs;
    state.counters["coin_ms"] = 1e3 * coin / runs;
    state.counters["open_per_coin"] = open / coin;
    state.counters["peak_MB"] = peak / 1e6;
    return {open / runs, peak};
}

void BM_OpenAgainstCoin(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = n == 1000 ? bench::GridFile() : ScratchFile("grid", n, ".wrl");
    if (n != 1000 && !bench::WriteGridFile(path, n)) {
        state.SkipWithError("the grid file could not be written");
        return;
    }
    const CommandSystem system;
    const OpenFigures figures = OpenBesideCoin(state, path);
    state.counters["open_ns_per_triangle"] = 1e9 * figures.seconds / Triangles(n);
    state.counters["peak_bytes_per_triangle"] = figures.peak / Triangles(n);
    if (n != 1000) std::remove(path.c_str());
}
BENCHMARK(BM_OpenAgainstCoin)->Arg(300)->Arg(600)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_InsertAgainstOpen(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = ScratchFile("insert", n, ".wrl");
    if (!bench::WriteGridFile(path, n)) {
        state.SkipWithError("the grid file could not be written");
        return;
    }
    const CommandSystem system;
    bench::KeepHeap();
    Read(path, 0);
    New();
    Read(path, 1);
    double open = 0.0, insert = 0.0, records = 0.0, held = 0.0;
    for (auto _ : state) {
        New();
        int opened = 0, inserted = 0;
        open += Timed([&] { opened = Read(path, 0); });
        New();
        const double before = bench::HeapBytes();
        const double seconds = Timed([&] { inserted = Read(path, 1); });
        held += bench::HeapBytes() - before;
        if (opened != 0 || inserted != 0) {
            state.SkipWithError("a read failed");
            return;
        }
        insert += seconds;
        records += zn_World->CurrentModel()->History()->Current()->RecordCount();
        state.SetIterationTime(seconds);
    }
    New();
    const double runs = static_cast<double>(state.iterations());
    state.counters["open_ms"] = 1e3 * open / runs;
    state.counters["insert_ms"] = 1e3 * insert / runs;
    state.counters["insert_per_open"] = insert / open;
    state.counters["records_per_triangle"] = records / runs / Triangles(n);
    state.counters["held_bytes_per_triangle"] = held / runs / Triangles(n);
    std::remove(path.c_str());
}
BENCHMARK(BM_InsertAgainstOpen)->Arg(300)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_OpenTilesAgainstCoin(benchmark::State& state) {
    const std::string path = ScratchFile("tiles", 301, ".wrl");
    if (!bench::WriteTiledGridFile(path, 301, 10)) {
        state.SkipWithError("the tiled field could not be written");
        return;
    }
    const CommandSystem system;
    OpenBesideCoin(state, path);
    std::remove(path.c_str());
}
BENCHMARK(BM_OpenTilesAgainstCoin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenExportAgainstCoin(benchmark::State& state) {
    const std::string field = ScratchFile("field", 300, ".wrl");
    const std::string exported = ScratchFile("export", 300, ".wrl");
    const CommandSystem system;
    if (!bench::WriteGridFile(field, 300) || Read(field, 0) != 0 || Write(exported) != 0) {
        state.SkipWithError("the field could not be opened and saved");
        return;
    }
    New();
    std::remove(field.c_str());
    OpenBesideCoin(state, exported);
    std::remove(exported.c_str());
}
BENCHMARK(BM_OpenExportAgainstCoin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Kw3OpenAgainstDom(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string wrl = ScratchFile("mesh", n, ".wrl");
    const std::string kw3 = ScratchFile("mesh", n, ".kw3");
    const CommandSystem system;
    bench::KeepHeap();
    if (!bench::WriteGridFile(wrl, n) || Read(wrl, 0) != 0) {
        state.SkipWithError("the mesh could not be opened");
        return;
    }
    znFileKWF3::Write(zn_World->CurrentModel()->GetShells(), kw3.c_str(), 1, 0);
    const std::string bytes = bench::Slurp(kw3);
    const XmlPlatformUse library;
    Read(kw3, 0);
    double open = 0.0, dom = 0.0;
    for (auto _ : state) {
        New();
        int status = 0;
        const double seconds = Timed([&] { status = Read(kw3, 0); });
        if (status != 0) {
            state.SkipWithError("the KWF3 file did not open");
            return;
        }
        open += seconds;
        dom += bench::TimedBaseline(bytes);
        state.SetIterationTime(seconds);
    }
    New();
    const double runs = static_cast<double>(state.iterations());
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["open_ms"] = 1e3 * open / runs;
    state.counters["dom_ms"] = 1e3 * dom / runs;
    state.counters["open_per_dom"] = open / dom;
    std::remove(wrl.c_str());
    std::remove(kw3.c_str());
}
BENCHMARK(BM_Kw3OpenAgainstDom)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LeftOutAgainstParse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string field = ScratchFile("material", n, ".wrl");
    const std::string exported = ScratchFile("material_export", n, ".wrl");
    const CommandSystem system;
    const bool saved = bench::WriteGridFile(field, n, true) && Read(field, 0) == 0 &&
                       Write(exported) == 0;
    New();
    std::remove(field.c_str());
    const std::string text = bench::Slurp(exported);
    std::remove(exported.c_str());
    if (!saved) {
        state.SkipWithError("the field could not be opened and saved");
        return;
    }
    double parse = 0.0, look = 0.0;
    for (auto _ : state) {
        std::vector<char> bytes(text.begin(), text.end());
        VlPartition partition;
        znReadReport report;
        bool parsed = false;
        const double parseSeconds =
            Timed([&] { parsed = vlParseScene(partition, bytes, exported.c_str(), &report); });
        if (!parsed) {
            state.SkipWithError("the saved field does not parse");
            return;
        }
        const double lookSeconds =
            Timed([&] { vlNoteLeftOut(partition, report, [](VlNode&) { return true; }); });
        if (!report.leftOut.empty()) {
            state.SkipWithError(("the look names " + report.leftOut.front().kind).c_str());
            return;
        }
        parse += parseSeconds;
        look += lookSeconds;
        state.SetIterationTime(parseSeconds + lookSeconds);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["parse_ms"] = 1e3 * parse / runs;
    state.counters["look_ms"] = 1e3 * look / runs;
    state.counters["look_per_parse"] = look / parse;
}
BENCHMARK(BM_LeftOutAgainstParse)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
