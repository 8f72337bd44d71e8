// Face and edge division as the menu commands run them: every face of a flat 100 x 100
// grid divided in each mode, and 10,000 of its edges cut into five, each run one command
// with its step and pair-shell bracket. Figures per second of the kernel thread's
// processor time: faces or edges, and Euler edits (each division edit adds one edge).
#include <benchmark/benchmark.h>

#include <functional>

#include "BenchSupport.h"
#include "CommandWorld.h"
#include "EulerSteps.h"
#include "RealWorld.h"
#include "ktDivideCommands.h"
#include "znAtValues.h"
#include "znBasic.h"
#include "znEuler.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

constexpr int kSide = 100;

// n x n unit quads in z = 0; its border is an opening.
znPolygon FlatGrid(int n) {
    znPolygon g;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            g.Points().Append(znVector(i, j, 0));
    const auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (int v : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), -1})
                g.PointRuns().Append(v);
    return g;
}

// Runs the command once an iteration on a fresh grid, pick choosing its selection; the
// counters give the picked elements and the edges made per second.
void RunOnGrid(benchmark::State& state, const std::function<ktElemList(znShell*)>& pick,
               const std::function<int(ktModelingCommand&)>& setUp, ktModelingCommand& command,
               const char* perSecond) {
    bench::KeepHeap();
    double seconds = 0.0;
    double picked = 0.0;
    double edits = 0.0;
    for (auto _ : state) {
        znShell* shell = bench::StartCommandWorld(FlatGrid(kSide));
        if (shell == nullptr) {
            state.SkipWithError("the grid was refused");
            bench::EndCommandWorld();
            return;
        }
        const ktElemList selection = pick(shell);
        const double edgesBefore = static_cast<double>(topo::EdgesOf(shell).size());
        command.Init();
        setUp(command);
        command.SetSelection(&selection);
        const double t0 = bench::ThreadSeconds();
        const int status = command.Execute();
        const double t = bench::ThreadSeconds() - t0;
        if (status != 0) state.SkipWithError("the command failed");
        state.SetIterationTime(t);
        seconds += t;
        picked += static_cast<double>(selection.size());
        edits += static_cast<double>(topo::EdgesOf(shell).size()) - edgesBefore;
        bench::EndCommandWorld();
    }
    state.counters[perSecond] = picked / seconds;
    state.counters["edits_per_s"] = edits / seconds;
    state.counters["edits_per_element"] = edits / picked;
}

ktElemList GridFaces(znShell* shell) {
    ktElemList faces;
    for (znFace* f : topo::FacesOf(shell)) {
        if (topo::HalfEdgesOf(f->OuterLoop()).size() == 4) faces.push_back(f);
    }
    return faces;
}

// Arg: the mode (1 spokes to the corners, 2 to the side midpoints, 3 inset).
void BM_DivideGridFaces(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    hcMCmdDivideFace command;
    RunOnGrid(
        state, GridFaces,
        [mode](ktModelingCommand& c) { return static_cast<hcMCmdDivideFace&>(c).SetMode(mode); },
        command, "faces_per_s");
}

void BM_DivideEdgesIntoFive(benchmark::State& state) {
    miMCmdDivideEdge command;
    RunOnGrid(
        state,
        [](znShell* shell) {
            const std::vector<znEdge*> edges = topo::EdgesOf(shell);
            return ktElemList(edges.begin(), edges.begin() + 10000);
        },
        [](ktModelingCommand& c) { return static_cast<miMCmdDivideEdge&>(c).SetDivisions(5); },
        command, "edges_per_s");
}

BENCHMARK(BM_DivideGridFaces)->DenseRange(1, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DivideEdgesIntoFive)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
