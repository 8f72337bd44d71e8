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
//
// BM_WireSave/side/materials/order: a curve shell of a lattice of side x side x 2 points,
// each joined to the next along every axis and each square of a level by one diagonal
// (6,062, 24,722 and 99,842 edges for sides 30, 60 and 120), built in one pass as the
// kernel builds a line set, saved as Save As writes .wrl. Its edges have one material, or
// one of three at random each (materials 1 or 3); they go into the build in the lattice's
// order (order 0), shuffled and each either way round (1), or so and then saved, opened
// again and only then given their materials (2), whose edges were then made in the order of
// the file. Reported: the save, the planning of its line sets alone (vlWireLineSets.h, as
// the export calls it) and the edges; the sizes a factor 4 apart show the growth.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "Kw3BenchKit.h"
#include "PeerMeshFiles.h"
#include "RoundBenchKit.h"
#include "VlPartition.h"
#include "VlStream.h"
#include "VrmlGridFile.h"
#include "vlWireLineSets.h"
#include "znArray.h"
#include "znBasic.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znSsOp.h"
#include "znShell.h"
#include "znShape.h"
#include "znPolygon.h"
#include "znError.h"
#include "znFileKWF.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPolyline.h"
#include "znPoint.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShellExchange.h"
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

// The lattice of BM_WireSave as a line set: its points, and its edges as polylines of two
// points, shuffled and each either way round by a generator of its own (the same on every
// machine) where asked.
znPolyline LatticeSet(int side, bool shuffled) {
    znPolyline set;
    const auto at = [side](int x, int y, int z) { return (z * side + y) * side + x; };
    std::vector<std::pair<int, int>> edges;
    for (int z = 0; z < 2; ++z) {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                set.Points().Append(znVector(x, y, z));
                if (x + 1 < side) edges.emplace_back(at(x, y, z), at(x + 1, y, z));
                if (y + 1 < side) edges.emplace_back(at(x, y, z), at(x, y + 1, z));
                if (z < 1) edges.emplace_back(at(x, y, z), at(x, y, z + 1));
                if (x + 1 < side && y + 1 < side) edges.emplace_back(at(x, y, z), at(x + 1, y + 1, z));
            }
        }
    }
    std::uint64_t state = 20270301;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    if (shuffled) {
        for (std::size_t i = edges.size(); i > 1; --i)
            std::swap(edges[i - 1], edges[next() % i]);
        for (auto& [a, b] : edges) {
            if (next() % 2 != 0) std::swap(a, b);
        }
    }
    for (const auto& [a, b] : edges) {
        set.Runs().Append(a);
        set.Runs().Append(b);
        set.Runs().Append(-1);
    }
    return set;
}

void BM_WireSave(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int materials = static_cast<int>(state.range(1));
    const int order = static_cast<int>(state.range(2));
    const WrlWorld world;
    znModel* model = zn_World->Euler()->CreateModel(0);
    zn_World->Euler()->SetCurrentModel(model);
    znArray<znPoint*> points;
    const znArray<znCs*> built =
        znExchange::BuildIndexedCurveShells(LatticeSet(side, order != 0), 0, points);
    if (built.Size() != 1) {
        state.SkipWithError("the lattice was not one curve shell");
        return;
    }
    const std::string path = "/tmp/qortex_wrl_bench_" + std::to_string(::getpid()) + ".wrl";
    znShell* shell = built[0]->Shell();
    znModel* reopened = nullptr;
    if (order == 2) {
        znArray<znShell*> one;
        one.Append(shell);
        znFileKWF::ExportVRML(one, path.c_str(), 4, 2, 1, 0.0, 1, 1);
        reopened = znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr);
        if (reopened == nullptr || reopened->GetShells().Size() != 1) {
            state.SkipWithError("the lattice did not open again as one shell");
            return;
        }
        zn_World->Euler()->SetCurrentModel(reopened);
        shell = reopened->FirstShell();
    }
    znSceneAttrModule& scene = *Scene();
    int entries[3] = {};
    const znVector colours[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const znVector grey(0.5, 0.5, 0.5);
    const znVector black(0, 0, 0);
    for (int m = 0; m < materials; ++m) {
        entries[m] = scene.SetMaterial(zn_World->CurrentModel(),
                                       znMaterial(nullptr, 0.2, &colours[m], &grey, 0.2, &black, 0), 0);
    }
    // (A model opened keeps a history: its edits go in a step.)
    if (reopened != nullptr) zn_World->HistoryOps()->Open(reopened, 0);
    std::uint64_t draws = 20270302;
    double edges = 0.0;
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        draws = draws * 6364136223846793005ull + 1442695040888963407ull;
        scene.SetMaterialIndex(e, entries[(draws >> 33) % static_cast<std::uint64_t>(materials)]);
        edges += 1.0;
    }
    if (reopened != nullptr) zn_World->HistoryOps()->Close(reopened);
    // The planner as the export calls it, its polylines and material entries.
    const auto polyline = [](const znEdge* edge, znPolyline& out) {
        edge->Curve()->DisplayPolyline(out, 1, 4, 0.0);
        return true;
    };
    const auto material = [&scene](const znEdge* edge) -> const void* {
        return reinterpret_cast<const void*>(static_cast<std::intptr_t>(scene.GetMaterialIndex(edge)));
    };
    znArray<znShell*> shells;
    shells.Append(shell);
    double saved = 0.0, planned = 0.0, sets = 0.0;
    for (auto _ : state) {
        saved += bench::Timed([&] { znFileKWF::ExportVRML(shells, path.c_str(), 4, 2, 1, 0.0, 1, 1); });
        planned += bench::Timed([&] { sets = static_cast<double>(vlWireLineSets(*shell, polyline, material).size()); });
    }
    std::remove(path.c_str());
    zn_World->Euler()->SetCurrentModel(nullptr);
    if (reopened != nullptr) zn_World->Euler()->DeleteModel(reopened, nullptr);
    zn_World->Euler()->DeleteModel(model, nullptr);
    const double runs = static_cast<double>(state.iterations());
    state.counters["save_ms"] = 1e3 * saved / runs;
    state.counters["plan_ms"] = 1e3 * planned / runs;
    state.counters["edges"] = edges;
    state.counters["sets"] = sets;
}
BENCHMARK(BM_WireSave)
    ->ArgsProduct({{30, 60, 120}, {1, 3}, {0, 1, 2}})
    ->ArgNames({"side", "materials", "order"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
