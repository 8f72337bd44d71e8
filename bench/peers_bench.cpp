// The peers beside the exchange files of a height field. Times are the thread's processor
// time; each case runs its peer in the same iteration as the project's work, so that the
// ratios come from one run.
//
// BM_PeerReads/n: the n x n height field read by Coin3D as VRML97 (SoInput::openFile,
// SoDB::readAll) and by OpenMesh as OFF (IO::read_mesh into a triangle mesh), with the
// heap each keeps for its result, per triangle.
//
// BM_SaveAsAgainstCoin/n: the field read into a model once, then written with Save As's
// settings as KWF3 (".kw3"), KWF version 1 (".kwf") and VRML97 (".wrl"), beside Coin3D
// writing the scene it read from the same file (SoWriteAction); each writer's ratio to
// Coin's write (aim: at most 2). These are the wall-clock times a user waits (the
// compressing writers deflate on a second thread while they print, and a save ends with
// the file synced to disk, which Coin's write does not), each beside the processor time
// of all the process's threads (the *_cpu_ms counters).
//
// BM_MemoryAfterModel/n: the field read into a new model, which is then deleted, twice:
// the resident bytes of the process at each stage (after the deletion, and once the free
// heap went back as the program hands it back after a file command), what the pools keep
// (their resident and idle bytes), and the peak of the second read.
#include <benchmark/benchmark.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "BenchSupport.h"
#include "PeerMeshFiles.h"
#include "XmlEnvironment.h"
#include "znArray.h"
#include "znEuler.h"
#include "znFileKWF.h"
#include "znFileKWF3.h"
#include "znLibProvider0.h"
#include "znMemory.h"
#include "znModel.h"
#include "znOp0Registry.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using bench::ThreadSeconds;

constexpr double kMiB = 1024.0 * 1024.0;

double Timed(const auto& work) {
    const double start = ThreadSeconds();
    work();
    return ThreadSeconds() - start;
}

double ProcessSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Wall-clock and whole-process processor seconds of work, added to a running total.
struct Spent {
    double wall = 0.0;
    double processor = 0.0;
    template <class Work>
    void Add(const Work& work) {
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = ProcessSeconds();
        work();
        processor += ProcessSeconds() - processorStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// Bytes of the C library's heap in use.
double HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The start-up world as the exchange entry points need it, with nothing kept: the memory
// case must see what the process hands back.
class PeerWorld {
  public:
    PeerWorld() {
        znWorld::Initialize(zn_LibProvider0, zn_Op0Registry);
        znInstallSceneAttrModule(zn_World);
        auto* environment = new XmlEnvironment();
        zn_World->RegisterModule(environment);
        environment->SetEncoding("Shift_JIS");
    }
    ~PeerWorld() { znWorld::Release(); }
    PeerWorld(const PeerWorld&) = delete;
    PeerWorld& operator=(const PeerWorld&) = delete;
};

// The field read into a new model, as Open reads it; null when the read failed.
znModel* ReadField(const std::string& path) {
    try {
        return znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr);
    } catch (...) {
        return nullptr;
    }
}

void DeleteModel(znModel* model) {
    if (zn_World->CurrentModel() == model) zn_World->Euler()->SetCurrentModel(nullptr);
    zn_World->Euler()->DeleteModel(model, nullptr);
}

// Coin's scene of the file, referenced, and the thread seconds its read took; null when
// the file did not open or read.
SoSeparator* CoinScene(const std::string& path, double* seconds) {
    SoInput input;
    if (!input.openFile(path.c_str())) return nullptr;
    SoSeparator* scene = nullptr;
    *seconds = Timed([&] { scene = SoDB::readAll(&input); });
    if (scene != nullptr) scene->ref();
    return scene;
}

bool FilesReady(benchmark::State& state, int n) {
    if (bench::HeightFieldFile(n, ".wrl").empty() || bench::HeightFieldFile(n, ".off").empty()) {
        state.SkipWithError("the height field could not be written");
        return false;
    }
    return true;
}

void BM_PeerReads(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!FilesReady(state, n)) return;
    SoDB::init();
    const std::string& wrl = bench::HeightFieldFile(n, ".wrl");
    const std::string& off = bench::HeightFieldFile(n, ".off");
    double coin = 0.0, openmesh = 0.0, coinBytes = 0.0, openmeshBytes = 0.0;
    int k = 0;
    for (auto _ : state) {
        ++k;
        double before = HeapInUse();
        double read = 0.0;
        SoSeparator* scene = CoinScene(wrl, &read);
        if (scene == nullptr) {
            state.SkipWithError("Coin could not read the file");
            return;
        }
        coin += read;
        coinBytes += HeapInUse() - before;
        scene->unref();

        before = HeapInUse();
        OpenMesh::TriMesh_ArrayKernelT<> mesh;
        bool meshRead = false;
        openmesh += Timed([&] { meshRead = OpenMesh::IO::read_mesh(mesh, off); });
        if (!meshRead || static_cast<long long>(mesh.n_faces()) != bench::HeightFieldTriangles(n)) {
            state.SkipWithError("OpenMesh did not read the mesh");
            return;
        }
        openmeshBytes += HeapInUse() - before;
    }
    const double triangles = static_cast<double>(bench::HeightFieldTriangles(n));
    state.counters["triangles"] = triangles;
    state.counters["coin_vrml_ms"] = 1e3 * coin / k;
    state.counters["openmesh_off_ms"] = 1e3 * openmesh / k;
    state.counters["openmesh_to_coin"] = openmesh / coin;
    state.counters["coin_bytes_per_tri"] = coinBytes / k / triangles;
    state.counters["openmesh_bytes_per_tri"] = openmeshBytes / k / triangles;
}
BENCHMARK(BM_PeerReads)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(3);

// Coin's write of a scene to a file, its file closed (and so flushed) in the time; false
// when the file cannot be opened.
bool CoinWrite(SoNode* scene, const std::string& path, Spent& spent) {
    SoOutput output;
    if (!output.openFile(path.c_str())) return false;
    output.setHeaderString("#VRML V2.0 utf8");
    spent.Add([&] {
        SoWriteAction write(&output);
        write.apply(scene);
        output.closeFile();
    });
    return true;
}

void BM_SaveAsAgainstCoin(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!FilesReady(state, n)) return;
    SoDB::init();
    const std::string& wrl = bench::HeightFieldFile(n, ".wrl");
    const PeerWorld world;
    znModel* model = ReadField(wrl);
    if (model == nullptr) {
        state.SkipWithError("the field could not be read");
        return;
    }
    zn_World->Euler()->SetCurrentModel(model);
    const znArray<znShell*> shells = model->GetShells();
    double read = 0.0;
    SoSeparator* scene = CoinScene(wrl, &read);
    if (scene == nullptr) {
        state.SkipWithError("Coin could not read the file");
        DeleteModel(model);
        return;
    }
    const std::string base = "/tmp/qortex_peer_save_" + std::to_string(::getpid());
    Spent kw3, kwf, vrml, coin;
    int k = 0;
    for (auto _ : state) {
        ++k;
        kw3.Add([&] { znFileKWF3::Write(shells, (base + ".kw3").c_str(), 0, 0); });
        kwf.Add([&] { znFileKWF::Write(shells, (base + ".kwf").c_str(), 0); });
        vrml.Add([&] { znFileKWF::ExportVRML(shells, (base + ".wrl").c_str(), 4, 2, 1, 0.0, 1, 1); });
        if (!CoinWrite(scene, base + ".iv", coin)) {
            state.SkipWithError("Coin could not write");
            break;
        }
    }
    for (const char* suffix : {".kw3", ".kwf", ".wrl", ".iv"}) std::remove((base + suffix).c_str());
    scene->unref();
    DeleteModel(model);
    const std::pair<const char*, const Spent*> writers[] = {
        {"kw3", &kw3}, {"kwf", &kwf}, {"wrl", &vrml}, {"coin_write", &coin}};
    for (const auto& [name, spent] : writers) {
        state.counters[std::string(name) + "_ms"] = 1e3 * spent->wall / k;
        state.counters[std::string(name) + "_cpu_ms"] = 1e3 * spent->processor / k;
        if (spent != &coin) state.counters[std::string(name) + "_to_coin"] = spent->wall / coin.wall;
    }
}
BENCHMARK(BM_SaveAsAgainstCoin)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MemoryAfterModel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!FilesReady(state, n)) return;
    const std::string& wrl = bench::HeightFieldFile(n, ".wrl");
    const PeerWorld world;
    for (auto _ : state) {
        // What earlier cases left free goes back first, so that the start is the program's.
        znReturnFreeHeap();
        const double empty = bench::ResidentBytes();
        znModel* model = ReadField(wrl);
        const double held = bench::ResidentBytes();
        if (model == nullptr) {
            state.SkipWithError("the field could not be read");
            return;
        }
        DeleteModel(model);
        const double returned = bench::ResidentBytes();
        znReturnFreeHeap();
        const double trimmed = bench::ResidentBytes();
        const double poolsResident = static_cast<double>(znPoolResidentBytes());
        const double poolsIdle = static_cast<double>(znPoolIdleBytes());
        bench::ResetPeakResident();
        model = ReadField(wrl);
        const double secondPeak = bench::PeakResidentBytes();
        if (model != nullptr) DeleteModel(model);
        const double triangles = static_cast<double>(bench::HeightFieldTriangles(n));
        state.counters["empty_MiB"] = empty / kMiB;
        state.counters["model_MiB"] = held / kMiB;
        state.counters["after_delete_MiB"] = returned / kMiB;
        state.counters["after_heap_return_MiB"] = trimmed / kMiB;
        state.counters["kept_bytes_per_tri"] = (trimmed - empty) / triangles;
        state.counters["pools_resident_MiB"] = poolsResident / kMiB;
        state.counters["pools_idle_MiB"] = poolsIdle / kMiB;
        state.counters["second_read_peak_MiB"] = secondPeak / kMiB;
        state.counters["after_second_delete_MiB"] = bench::ResidentBytes() / kMiB;
    }
}
BENCHMARK(BM_MemoryAfterModel)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
