// VRML97 files through the exchange entry points. Times are the thread's processor time.
//
// BM_ImportAgainstCoin: the peers' 1000 x 1000 height field (91.7 MB, 1,000,000 points,
// 1,996,002 triangles) imported into a new model (znFileKWF::ImportVRML, as Open reads
// it), then read by Coin3D (SoInput::openFile and SoDB::readAll) in the same iteration.
// Reported: the whole import, the kernel's shell building inside it (the polygon-set
// generator and the merge of the shells built, timed where they are called), the import less that, Coin's read, and the ratio
// of the import less the kernel to Coin (aim: at most 1.5).
//
// BM_TorusExportThenImport: the 400 x 250 quad torus exported (File Save's settings) and
// that file imported into a new model; both times and their ratio (aim: the export
// faster than the import).
//
// BM_ManyShellsReadBack/n: n four-sided prisms (cubes) apart from each other, each rounded
// as the Round command rounds a shell, their rounded shells written as Save As writes .wrl
// (a Group around a Group of Shapes for each, 2n + 1 groups) and that file imported into a
// new model, as Open reads it. Reported: the export, the import, the file's size, and the
// shells read back (n); the import once refused such a file past 20,000 groups, and the
// kernel's cycle test of every group added once walked every group of the model.
//
// BM_ExportStages/n: the n x n height field of the peers' cases read once, then exported
// as Save As writes .wrl, stage by stage: the scene built from the model, its text
// printed (into a sink that keeps nothing), and the scene let go of; the bytes printed.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "Kw3BenchKit.h"
#include "PeerMeshFiles.h"
#include "RoundBenchKit.h"
#include "VlPartition.h"
#include "VlStream.h"
#include "VrmlGridFile.h"
#include "znArray.h"
#include "znBasic.h"
#include "znEuler.h"
#include "znSsOp.h"
#include "znShell.h"
#include "znShape.h"
#include "znPolygon.h"
#include "znError.h"
#include "znFileKWF.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znPoint.h"
#include "znSceneAttrModule.h"
#include "vlExchange.h"
#include "znWorld.h"

namespace {

using bench::KernelClock;

// The start-up world with the scene attributes, its shell operations timed.
class WrlWorld {
  public:
    WrlWorld() {
        bench::KeepHeap();
        static bench::TimingRegistry registry;
        znWorld::Initialize(zn_LibProvider0, &registry);
        znInstallSceneAttrModule(zn_World);
    }
    ~WrlWorld() { znWorld::Release(); }
    WrlWorld(const WrlWorld&) = delete;
    WrlWorld& operator=(const WrlWorld&) = delete;
};

// Imports path into a new model, which goes; the thread seconds it took, negative when
// it failed.
double Import(const std::string& path) {
    double seconds = -1.0;
    znModel* model = nullptr;
    seconds = bench::Timed([&] {
        model = znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr);
    });
    if (model == nullptr) return -1.0;
    zn_World->Euler()->DeleteModel(model, nullptr);
    return seconds;
}

void BM_ImportAgainstCoin(benchmark::State& state) {
    const std::string& path = bench::GridFile();
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0 ||
        status.st_size != bench::kGridFileBytes) {
        state.SkipWithError("the grid file could not be written");
        return;
    }
    SoDB::init();
    const WrlWorld world;
    double import = 0.0, kernel = 0.0, coin = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        KernelClock::build = 0.0;
        const double seconds = Import(path);
        const double built = KernelClock::build;
        const double read = bench::CoinRead(path);
        if (seconds < 0.0 || read < 0.0) {
            state.SkipWithError("a read failed");
            return;
        }
        import += seconds;
        kernel += built;
        coin += read;
    }
    state.counters["import_ms"] = 1e3 * import / k;
    state.counters["kernel_ms"] = 1e3 * kernel / k;
    state.counters["import_less_kernel_ms"] = 1e3 * (import - kernel) / k;
    state.counters["coin_ms"] = 1e3 * coin / k;
    state.counters["ratio_to_coin"] = (import - kernel) / coin;
}
BENCHMARK(BM_ImportAgainstCoin)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TorusExportThenImport(benchmark::State& state) {
    const WrlWorld world;
    znModel* model = zn_World->Euler()->CreateModel(0);
    zn_World->Euler()->SetCurrentModel(model);
    znArray<znPoint*> points;
    zn_World->Basic()->BuildFromPolygonSet(bench::TorusGrid(400, 250), 0, &points, model);
    const znArray<znShell*> shells = model->GetShells();
    const std::string path = "/tmp/qortex_wrl_bench_" + std::to_string(::getpid()) + ".wrl";
    double exported = 0.0, imported = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        exported += bench::Timed(
            [&] { znFileKWF::ExportVRML(shells, path.c_str(), 4, 2, 1, 0.0, 1, 1); });
        const double seconds = Import(path);
        if (seconds < 0.0) {
            state.SkipWithError("the export did not read back");
            break;
        }
        imported += seconds;
    }
    std::remove(path.c_str());
    zn_World->Euler()->SetCurrentModel(nullptr);
    zn_World->Euler()->DeleteModel(model, nullptr);
    state.counters["export_ms"] = 1e3 * exported / k;
    state.counters["import_ms"] = 1e3 * imported / k;
    state.counters["export_to_import"] = exported / imported;
}
BENCHMARK(BM_TorusExportThenImport)->Unit(benchmark::kMillisecond)->Iterations(2);

// n cubes of side 1, two apart in rows of 100, as one polygon set.
znPolygon Cubes(int n) {
    znPolygon set;
    static constexpr int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                         {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (int i = 0; i < n; ++i) {
        const double x = 2.0 * (i % 100);
        const double y = 2.0 * (i / 100);
        const int first = set.Points().Size();
        for (int c = 0; c < 8; ++c)
            set.Points().Append(znVector(x + ((c + 1) / 2 % 2), y + (c / 2 % 2), c / 4));
        for (const auto& face : kFaces) {
            for (const int corner : face)
                set.PointRuns().Append(first + corner);
            set.PointRuns().Append(-1);
        }
    }
    return set;
}

void BM_ManyShellsReadBack(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const WrlWorld world;
    znModel* model = zn_World->Euler()->CreateModel(0);
    zn_World->Euler()->SetCurrentModel(model);
    znArray<znPoint*> points;
    const znArray<znSs*> cubes =
        zn_World->Basic()->BuildFromPolygonSet(Cubes(n), 0, &points, model);
    znArray<znShell*> rounded;
    for (int i = 0; i < cubes.Size(); ++i) {
        znSs* copy = zn_World->SurfaceShapeOps()->CopyShell(cubes[i]);
        zn_World->SurfaceShapeOps()->RoundShell(copy);
        rounded.Append(copy->Shell());
    }
    const std::string path = "/tmp/qortex_wrl_bench_" + std::to_string(::getpid()) + ".wrl";
    double exported = 0.0, imported = 0.0, bytes = 0.0, shells = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        exported += bench::Timed(
            [&] { znFileKWF::ExportVRML(rounded, path.c_str(), 4, 2, 1, 0.0, 1, 1); });
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0) bytes += static_cast<double>(status.st_size);
        znModel* read = nullptr;
        try {
            imported += bench::Timed([&] {
                read = znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr);
            });
        } catch (const znError&) {
            state.SkipWithError("the export did not read back");
            break;
        }
        shells += read->GetShells().Size();
        zn_World->Euler()->DeleteModel(read, nullptr);
    }
    std::remove(path.c_str());
    zn_World->Euler()->SetCurrentModel(nullptr);
    zn_World->Euler()->DeleteModel(model, nullptr);
    if (k == 0) return;
    state.counters["export_ms"] = 1e3 * exported / k;
    state.counters["import_ms"] = 1e3 * imported / k;
    state.counters["MB"] = bytes / k / 1e6;
    state.counters["shells"] = shells / k;
}
BENCHMARK(BM_ManyShellsReadBack)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportStages(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& path = bench::HeightFieldFile(n, ".wrl");
    if (path.empty()) {
        state.SkipWithError("the height field could not be written");
        return;
    }
    const WrlWorld world;
    znModel* model = znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr);
    if (model == nullptr) {
        state.SkipWithError("the field could not be read");
        return;
    }
    zn_World->Euler()->SetCurrentModel(model);
    const znArray<znShell*> shells = model->GetShells();
    double build = 0.0, print = 0.0, release = 0.0, bytes = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        vlSetExportSolid(1);
        std::unique_ptr<VlPartition> scene;
        build += bench::Timed([&] { scene = vlExportVRMLFile(shells, 4, 1); });
        print += bench::Timed([&] {
            VlFileOutStream stream;
            stream.OpenSink("/tmp/field.wrl", [&](std::string_view text) {
                bytes += static_cast<double>(text.size());
                return true;
            });
            scene->WriteVrml(stream);
            stream.Close();
        });
        release += bench::Timed([&] { scene.reset(); });
    }
    zn_World->Euler()->SetCurrentModel(nullptr);
    zn_World->Euler()->DeleteModel(model, nullptr);
    state.counters["build_ms"] = 1e3 * build / k;
    state.counters["print_ms"] = 1e3 * print / k;
    state.counters["release_ms"] = 1e3 * release / k;
    state.counters["MB"] = bytes / k / 1e6;
}
BENCHMARK(BM_ExportStages)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
