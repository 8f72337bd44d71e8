// KWF version 1 files of the 400 x 250 quad torus as a Gregory shell with an edge round
// factor on every edge and a Bezier curve on every tenth, written and read through the
// entry points, plain and gzip, beside a baseline in the same binary: Coin3D reading the
// same plain bytes (SoInput::openFile, SoDB::readAll). Times are the thread's processor
// time.
//
// Each iteration writes the torus plain and gzip, reads both files into a new model and
// runs the baseline. It reports every time, the kernel's part of the plain read apart
// (the polygon-set builder, and the edge calls: finding each edge between its two
// vertices, storing its factor, tying its curve), and the ratios the format aims at: the
// read without the kernel's building against Coin (aim: at most 1.5), the same without
// the edge calls too, and the plain write against the plain read (aim: below 1).
//
// BM_KwfHeightFieldParts/n: the n x n height field the peers read, opened as a new model,
// then written as Save As writes it (gzip) and in its three parts: the scene tree of the
// shells (vlWriteKWFFile), its text printed into a sink that keeps nothing, and the
// tree's release.
#include <benchmark/benchmark.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "Kw3BenchKit.h"
#include "PeerMeshFiles.h"
#include "VlPartition.h"
#include "VlStream.h"
#include "vlExchange.h"
#include "znEuler.h"
#include "znFileKWF.h"
#include "znModel.h"
#include "znOp0Registry.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

constexpr int kAroundTube = 400;
constexpr int kAroundRing = 250;

using bench::KernelClock;
using bench::Timed;

std::string ScratchPath(const char* what) {
    return "/tmp/qortex_kwf_bench_" + std::to_string(::getpid()) + "_" + what + ".kwf";
}

struct ReadKernel {
    double build = 0.0;
    double edgeCalls = 0.0;
};

// A read into a new model, deleted again outside the time.
double TimedRead(const std::string& path, znModel* current, ReadKernel* kernel = nullptr) {
    const double builtBefore = KernelClock::build;
    const double edgesBefore = KernelClock::edges;
    znModel* read = nullptr;
    const double seconds =
        Timed([&] { read = znFileKWF::Read(nullptr, path.c_str(), 0, nullptr, nullptr); });
    if (kernel != nullptr) {
        kernel->build += KernelClock::build - builtBefore;
        kernel->edgeCalls += KernelClock::edges - edgesBefore;
    }
    zn_World->Euler()->DeleteModel(read, nullptr);
    zn_World->Euler()->SetCurrentModel(current);
    return seconds;
}

double TimedCoinRead(const std::string& path) {
    SoSeparator* scene = nullptr;
    const double seconds = Timed([&] {
        SoInput input;
        if (input.openFile(path.c_str())) scene = SoDB::readAll(&input);
    });
    if (scene != nullptr) {
        scene->ref();
        scene->unref();
    }
    return seconds;
}

void BM_KwfRoundedTorus(benchmark::State& state) {
    SoDB::init();
    bench::TorusWorld world(bench::TorusKind::kRounded, kAroundTube, kAroundRing);
    const znArray<znShell*> shells = world.Model()->GetShells();
    const std::string plain = ScratchPath("plain");
    const std::string gzip = ScratchPath("gzip");
    // Untimed first runs, so that the timed ones find the heap grown.
    znFileKWF::Write(shells, plain.c_str(), 1);
    znFileKWF::Write(shells, gzip.c_str(), 0);
    TimedRead(plain, world.Model());
    TimedCoinRead(plain);

    double writePlain = 0.0, writeGzip = 0.0, readPlain = 0.0, readGzip = 0.0;
    double baseline = 0.0;
    ReadKernel kernel;
    for (auto _ : state) {
        writePlain += Timed([&] { znFileKWF::Write(shells, plain.c_str(), 1); });
        writeGzip += Timed([&] { znFileKWF::Write(shells, gzip.c_str(), 0); });
        const double r = TimedRead(plain, world.Model(), &kernel);
        readPlain += r;
        readGzip += TimedRead(gzip, world.Model());
        baseline += TimedCoinRead(plain);
        state.SetIterationTime(r);
    }
    const double runs = static_cast<double>(state.iterations());
    const auto ms = [runs](double seconds) { return 1e3 * seconds / runs; };
    state.counters["file_MB"] = static_cast<double>(bench::Slurp(plain).size()) / 1e6;
    state.counters["gzip_MB"] = static_cast<double>(bench::Slurp(gzip).size()) / 1e6;
    state.counters["write_plain_ms"] = ms(writePlain);
    state.counters["write_gzip_ms"] = ms(writeGzip);
    state.counters["read_plain_ms"] = ms(readPlain);
    state.counters["read_gzip_ms"] = ms(readGzip);
    state.counters["read_kernel_build_ms"] = ms(kernel.build);
    state.counters["read_kernel_edge_calls_ms"] = ms(kernel.edgeCalls);
    state.counters["coin_read_ms"] = ms(baseline);
    state.counters["read_less_kernel_per_coin"] = (readPlain - kernel.build) / baseline;
    state.counters["read_less_kernel_and_edge_calls_per_coin"] =
        (readPlain - kernel.build - kernel.edgeCalls) / baseline;
    state.counters["write_per_read_plain"] = writePlain / readPlain;
    std::remove(plain.c_str());
    std::remove(gzip.c_str());
}

BENCHMARK(BM_KwfRoundedTorus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KwfHeightFieldParts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& wrl = bench::HeightFieldFile(n, ".wrl");
    if (wrl.empty()) {
        state.SkipWithError("the height field could not be written");
        return;
    }
    znWorld::Initialize(zn_LibProvider0, zn_Op0Registry);
    znInstallSceneAttrModule(zn_World);
    znModel* model = nullptr;
    try {
        model = znFileKWF::ImportVRML(nullptr, wrl.c_str(), 0.001, 0, nullptr, nullptr);
    } catch (...) {
    }
    if (model == nullptr) {
        state.SkipWithError("the field could not be read");
        znWorld::Release();
        return;
    }
    zn_World->Euler()->SetCurrentModel(model);
    const znArray<znShell*> shells = model->GetShells();
    const std::string path = ScratchPath("field");
    double whole = 0.0, tree = 0.0, print = 0.0, release = 0.0;
    for (auto _ : state) {
        whole += Timed([&] { znFileKWF::Write(shells, path.c_str(), 0); });
        std::unique_ptr<VlPartition> scene;
        tree += Timed([&] { scene = vlWriteKWFFile(shells); });
        print += Timed([&] {
            VlFileOutStream stream;
            stream.OpenSink(path.c_str(), [](std::string_view) { return true; });
            scene->WriteVrml(stream);
            stream.Close();
        });
        release += Timed([&] { scene.reset(); });
    }
    std::remove(path.c_str());
    zn_World->Euler()->SetCurrentModel(nullptr);
    zn_World->Euler()->DeleteModel(model, nullptr);
    znWorld::Release();
    const double runs = static_cast<double>(state.iterations());
    state.counters["write_gzip_ms"] = 1e3 * whole / runs;
    state.counters["tree_ms"] = 1e3 * tree / runs;
    state.counters["print_ms"] = 1e3 * print / runs;
    state.counters["release_ms"] = 1e3 * release / runs;
}
BENCHMARK(BM_KwfHeightFieldParts)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
