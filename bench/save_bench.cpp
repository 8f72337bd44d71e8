// Save As and the reopen of what it wrote, through the commands as the window runs them,
// on two models opened from VRML97 files, and the open and save of models of many groups:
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
//
// Models of many groups, opened from VRML97 files of one Group holding n children:
// BM_GroupsOpen/0/n and BM_GroupsSave/0/0/n: n empty DEF'd Groups (62,500 to 500,000);
// BM_GroupsOpen/1/n and BM_GroupsSave/1/f/n: n DEF'd Groups, each holding a Shape of one
// triangle (n shells in n groups, 15,625 to 125,000);
// BM_GroupsOpen/2/n and BM_GroupsSave/2/f/n: n Shapes of one triangle (n shells in one
// group).
// The open (after File > New, untimed) through the read command, and Save As of the model
// opened to .dmd (f = 0) and .kw3 (f = 1; a model of empty groups has no shape for it and
// is refused), each the processor time of all the process's threads as the benchmark's
// time. Read as growth from size to size: twice the groups or shells should take about
// twice the time, where a save that searched every group's set from its first slot for
// each member it released grew as their square.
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
#include "znGroup.h"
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

bool WriteText(const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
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
        if (!WriteText(name, text)) return std::string();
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

enum GroupsModel { kEmptyGroups = 0, kShellInEachGroup = 1, kShellsInOneGroup = 2 };

// The VRML97 text of a groups model of n children. The triangles lie apart, two units
// from one another on a grid, so that the read joins none.
std::string GroupsText(int model, int n) {
    std::string text = "#VRML V2.0 utf8\nGroup { children [\n";
    const auto triangle = [&](int i) {
        const int x = 2 * (i % 256), y = 2 * (i / 256);
        const std::string x0 = std::to_string(x), x1 = std::to_string(x + 1);
        const std::string y0 = std::to_string(y), y1 = std::to_string(y + 1);
        text += "Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + x0 + ' ' + y0 +
                " 0, " + x1 + ' ' + y0 + " 0, " + x0 + ' ' + y1 +
                " 0 ] } coordIndex [ 0 1 2 -1 ] } }";
    };
    for (int i = 1; i <= n; ++i) {
        if (model == kShellsInOneGroup) {
            triangle(i);
        } else {
            text += "DEF G" + std::to_string(i) + " Group {";
            if (model == kShellInEachGroup) {
                text += " children [ ";
                triangle(i);
                text += " ]";
            }
            text += " }";
        }
        text += '\n';
    }
    return text + "] }\n";
}

// A groups model's file, written for one benchmark and removed after it.
class GroupsFile {
  public:
    GroupsFile(int model, int n) : name_(ScratchFile("groups.wrl")) {
        written_ = WriteText(name_, GroupsText(model, n));
    }
    ~GroupsFile() { std::remove(name_.c_str()); }
    GroupsFile(const GroupsFile&) = delete;
    GroupsFile& operator=(const GroupsFile&) = delete;
    bool Written() const { return written_; }
    const std::string& Name() const { return name_; }

  private:
    std::string name_;
    bool written_ = false;
};

int NewModel() {
    hcMCmdInitModel c;
    c.Init();
    return c.Execute();
}

// The groups and shells of the current model, as counters of the run.
void CountModel(benchmark::State& state) {
    const znModel* model = zn_World->CurrentModel();
    double groups = 0.0;
    for (const znGroup* g = model->FirstGroup(); g != nullptr; g = g->Next())
        groups += 1.0;
    state.counters["groups"] = groups;
    state.counters["shells"] = model->GetShells().Size();
}

void BM_GroupsOpen(benchmark::State& state) {
    const GroupsFile file(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const CommandSystem system;
    if (!file.Written() || !system.Ok()) {
        state.SkipWithError("the model's file could not be written");
        return;
    }
    for (auto _ : state) {
        // The model before goes untimed: its deletion is no part of the open.
        int status = NewModel();
        state.SetIterationTime(ProcessTimed([&] { status |= Open(file.Name()); }));
        if (status != 0) {
            state.SkipWithError("the model could not be opened");
            return;
        }
    }
    CountModel(state);
}

void BM_GroupsSave(benchmark::State& state) {
    const GroupsFile file(static_cast<int>(state.range(0)), static_cast<int>(state.range(2)));
    const CommandSystem system;
    if (!file.Written() || !system.Ok() || Open(file.Name()) != 0) {
        state.SkipWithError("the model could not be opened");
        return;
    }
    const std::string saved = ScratchFile(state.range(1) == 0 ? "groups.dmd" : "groups.kw3");
    for (auto _ : state) {
        int status = 0;
        state.SetIterationTime(ProcessTimed([&] { status = SaveAs(saved); }));
        if (status != 0) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    std::remove(saved.c_str());
    CountModel(state);
}

constexpr int kGroupSizes[] = {62500, 125000, 250000, 500000};
constexpr int kShellSizes[] = {15625, 31250, 62500, 125000};

BENCHMARK(BM_GroupsOpen)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const int n : kGroupSizes)
            b->Args({kEmptyGroups, n});
        for (const int model : {kShellInEachGroup, kShellsInOneGroup}) {
            for (const int n : kShellSizes)
                b->Args({model, n});
        }
    })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_GroupsSave)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const int n : kGroupSizes)
            b->Args({kEmptyGroups, 0, n});
        for (const int model : {kShellInEachGroup, kShellsInOneGroup}) {
            for (const int format : {0, 1}) {
                for (const int n : kShellSizes)
                    b->Args({model, format, n});
            }
        }
    })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
