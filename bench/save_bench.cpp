// Save As and the reopen of what it wrote, through the commands as the window runs them,
// on two models opened from VRML97 files:
//
// BM_SaveAsAndReopen/0: the peers' 300 x 300 height field, one shell of 178,802 triangles.
// BM_SaveAsAndReopen/1: 200 placed parts, as the models of circuit-board programs come:
// each a torus of 25 x 20 quads cut into 1,000 triangles with a Material of its own, in a
// Transform that moves, turns and scales it (200 shells under 200 groups, 200,000
// triangles).
//
// Each run saves the model opened as Save As writes .kwf and .wrl, then opens that .wrl
// as a new document (and the model again, untimed, for the next run). Reported: the
// processor time of all the process's threads for each, in ms (the compressing writers
// deflate on a second thread), the mean of the runs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "BenchSupport.h"
#include "CommandSystem.h"
#include "PeerMeshFiles.h"
#include "ktFileCommands.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using bench::CommandSystem;

double ProcessSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <class Work>
double ProcessTimed(const Work& work) {
    const double start = ProcessSeconds();
    work();
    return ProcessSeconds() - start;
}

int Open(const std::string& path) {
    ktMCmdReadModel c;
    c.Init();
    c.SetFileName(path.c_str());
    return c.Execute();
}

int SaveAs(const std::string& path) {
    hmMCmdWriteModel c;
    c.Init();
    c.SetFileName(path.c_str());
    return c.Execute();
}

std::string ScratchFile(const char* what) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/qortex_save_bench_" +
           std::to_string(::getpid()) + "_" + what;
}

void Put(std::string& text, double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    text.append(buffer, end);
    text += ' ';
}

// The placed parts of /1, written once; empty when the file cannot be written.
const std::string& PlacedPartsFile() {
    static const std::string path = [] {
        constexpr int kParts = 200, kAround = 25, kTube = 20;
        std::string text = "#VRML V2.0 utf8\n";
        for (int part = 0; part < kParts; ++part) {
            text += "Transform { translation ";
            Put(text, 3.0 * (part % 20));
            Put(text, 3.0 * (part / 20));
            Put(text, 0.1 * (part % 7));
            text += "rotation 0.267 0.535 0.802 ";
            Put(text, 0.05 * part);
            text +=
                "scale 0.3937 0.3937 0.3937 children Shape {\n"
                "  appearance Appearance { material Material { diffuseColor ";
            Put(text, 0.2 + 0.003 * part);
            text += "0.5 0.8 } }\n  geometry IndexedFaceSet { coord Coordinate { point [\n";
            for (int i = 0; i < kAround; ++i) {
                for (int j = 0; j < kTube; ++j) {
                    const double u = 2.0 * M_PI * i / kAround, v = 2.0 * M_PI * j / kTube;
                    const double r = 1.0 + 0.3 * std::cos(v);
                    Put(text, r * std::cos(u));
                    Put(text, r * std::sin(u));
                    Put(text, 0.3 * std::sin(v));
                    text += ",\n";
                }
            }
            text += "] } coordIndex [\n";
            for (int i = 0; i < kAround; ++i) {
                for (int j = 0; j < kTube; ++j) {
                    const int a = i * kTube + j, b = ((i + 1) % kAround) * kTube + j;
                    const int c = ((i + 1) % kAround) * kTube + (j + 1) % kTube;
                    const int d = i * kTube + (j + 1) % kTube;
                    text += std::to_string(a) + ' ' + std::to_string(b) + ' ' + std::to_string(c) +
                            " -1 " + std::to_string(a) + ' ' + std::to_string(c) + ' ' +
                            std::to_string(d) + " -1\n";
                }
            }
            text += "] } } }\n";
        }
        const std::string name = ScratchFile("parts.wrl");
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (f == nullptr) return std::string();
        const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) != 0 || !written) return std::string();
        std::atexit([] { std::remove(ScratchFile("parts.wrl").c_str()); });
        return name;
    }();
    return path;
}

void BM_SaveAsAndReopen(benchmark::State& state) {
    const std::string& source =
        state.range(0) == 0 ? bench::HeightFieldFile(300, ".wrl") : PlacedPartsFile();
    if (source.empty()) {
        state.SkipWithError("the model's file could not be written");
        return;
    }
    const CommandSystem system;
    if (!system.Ok() || Open(source) != 0) {
        state.SkipWithError("the model could not be opened");
        return;
    }
    const znModel* model = zn_World->CurrentModel();
    const double shells = model->GetShells().Size();
    const std::string kwf = ScratchFile("saved.kwf"), wrl = ScratchFile("saved.wrl");
    double kwfSave = 0.0, wrlSave = 0.0, reopen = 0.0;
    int k = 0;
    for (auto _ : state) {
        int status = 0;
        kwfSave += ProcessTimed([&] { status |= SaveAs(kwf); });
        wrlSave += ProcessTimed([&] { status |= SaveAs(wrl); });
        reopen += ProcessTimed([&] { status |= Open(wrl); });
        if (status != 0) {
            state.SkipWithError("a save or the reopen failed");
            break;
        }
        ++k;
        state.PauseTiming();
        Open(source);
        state.ResumeTiming();
    }
    std::remove(kwf.c_str());
    std::remove(wrl.c_str());
    if (k == 0) return;
    state.counters["shells"] = shells;
    state.counters["kwf_save_ms"] = 1e3 * kwfSave / k;
    state.counters["wrl_save_ms"] = 1e3 * wrlSave / k;
    state.counters["wrl_reopen_ms"] = 1e3 * reopen / k;
}
BENCHMARK(BM_SaveAsAndReopen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
