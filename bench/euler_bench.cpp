#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "EulerSteps.h"
#include "TopologyWorld.h"
#include "znBasic.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEuler0.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLibProvider0.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"
#include "znAtSceneElem.h"
#include "znSceneAttrModule.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

class EulerOperations : public topo::HistoryOperations {
  public:
    znEuler* CreateEuler(int level) override {
        return level == 0 ? znNewEuler0(0) : HistoryOperations::CreateEuler(level);
    }
};

class Random {
  public:
    explicit Random(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    int Below(int n) {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return static_cast<int>(s_ % static_cast<std::uint64_t>(n));
    }

  private:
    std::uint64_t s_;
};

znPoint At(const znVector& v) {
    znPoint p;
    p.SetPosition(v, 0.0);
    return p;
}

// The validated operators need a point on every vertex, a curve on every edge and a shape
// element on the shell; the grid's vertices get distinct positions.
void Dress(znModel* model, znShell* shell) {
    znBasic& b = *zn_World->Basic();
    int i = 0;
    for (znVertex* v : topo::VerticesOf(shell)) {
        ++i;
        const znPoint p = At(znVector(i % 101, (i / 101) % 101, i / 10201));
        b.Tpt3(v, znEuler0::NewPointLike(&p));
    }
    for (znEdge* e : topo::EdgesOf(shell))
        b.Tcv3(e, znEuler0::NewCurveLike(nullptr));
    znSs* ss = b.Mss(model);
    b.Ttyss(ss, 0);
    b.Tss(shell, ss);
}

// One round of edits on a random face of the grid, each a step of its own: an edge split,
// the face split from the new vertex, a strut into one of the halves and its removal, the
// halves merged again, the split vertex killed and an edge turned. The grid's faces all
// survive a round, so rounds can pick among them.
int Round(znEuler0& e, znModel* model, const std::vector<znFace*>& faces, Random& r) {
    znFace* f = faces[static_cast<std::size_t>(r.Below(static_cast<int>(faces.size())))];
    std::vector<znHalfEdge*> loop = topo::HalfEdgesOf(f->OuterLoop());
    znHalfEdge* h = loop[static_cast<std::size_t>(r.Below(static_cast<int>(loop.size())))];
    const znVector a = h->Vertex()->Point()->Position();
    const znVector b = h->Next()->Vertex()->Point()->Position();
    const znPoint mid = At((a + b) * 0.5);
    const znPoint tip = At(a + znVector(0.1, 0.2, 0.3));
    int edits = 0;
    auto step = [&](auto&& edit) {
        topo::OpenStep(model);
        edit();
        topo::CloseStep(model);
        ++edits;
    };
    step([&] { e.Mve(h, &mid); });
    znHalfEdge* split = h;  // leaves the new vertex
    znHalfEdge* across = split->Next()->Next();
    step([&] { e.Mef(split, across, nullptr); });
    znHalfEdge* kept = across->Prev();
    znHalfEdge* made = kept->Mate();
    if (kept->Face() != f) std::swap(kept, made);
    step([&] { e.Mev(made, &tip, nullptr); });
    znHalfEdge* strutTip = made->Prev();
    step([&] { e.Kev(strutTip, nullptr, nullptr); });
    step([&] { e.Kef(kept, made, nullptr); });
    znHalfEdge* survivor = split->Mate()->Next();
    step([&] { e.Kve(split, nullptr); });
    step([&] { e.Xchghf(survivor->Edge()); });
    return edits;
}

// Random validated edits on a closed shell of 100 x 100 quadrilaterals and two caps, each
// edit in a step of its own, then the whole session undone and redone step by step.
// With a second argument of 1 the scene-attribute module is installed and every corner
// carries a texture coordinate, so that its hooks carry them through every edit; the
// repair at each close is left out (it has a benchmark of its own).
void BM_EulerEditsUndoRedo(benchmark::State& state) {
    const int rounds = static_cast<int>(state.range(0));
    const bool textured = state.range(1) != 0;
    const znAtTxtCoordMap::Repair repair = znAtTxtCoordMap::SetRepair([](znShell*) {});
    double edit = 0.0;
    double undo = 0.0;
    double redo = 0.0;
    int edits = 0;
    int faceCount = 0;
    for (auto _ : state) {
        EulerOperations ops;
        znWorld::Initialize(zn_LibProvider0, &ops);
        znSceneAttrModule* scene = textured ? znInstallSceneAttrModule(zn_World) : nullptr;
        auto* model = new znModel(zn_World);
        zn_World->SetCurrentModel(model);
        znHistory::Create(model);
        topo::OpenStep(model);
        const topo::Lamina lamina = topo::MakeLamina(model, 100);
        for (int i = 0; i < 100; ++i)
            topo::Extrude(lamina.made);
        Dress(model, lamina.shell);
        if (scene != nullptr) {
            for (znFace* f : topo::FacesOf(lamina.shell)) {
                for (znHalfEdge* h : topo::HalfEdgesOf(f->OuterLoop()))
                    scene->SetTexCoord(h, h->Vertex()->Point()->Position() * 0.01);
            }
        }
        topo::CloseStep(model);
        const std::vector<znFace*> faces = topo::FacesOf(lamina.shell);
        faceCount = static_cast<int>(faces.size());
        auto& euler = *static_cast<znEuler0*>(zn_World->Euler());
        Random r(7);

        const Clock::time_point t0 = Clock::now();
        edits = 0;
        for (int i = 0; i < rounds; ++i)
            edits += Round(euler, model, faces, r);
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < edits; ++i)
            topo::UndoStep(model);
        const Clock::time_point t2 = Clock::now();
        for (int i = 0; i < edits; ++i)
            topo::RedoStep(model);
        const Clock::time_point t3 = Clock::now();

        edit += Seconds(t0, t1);
        undo += Seconds(t1, t2);
        redo += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t3));

        for (int kind : {ZN_KIND_SS, ZN_KIND_CS}) {
            znRingNode** head = model->RingHeadForKind(kind);
            while (*head != nullptr) {
                auto* s = static_cast<znShapeElem*>(*head);
                if (znShell* shell = s->Shell()) shell->SetShape(nullptr);
                s->SetShell(nullptr);
                if (s->Id() != 0) model->ElementTable()->Remove(s);
                if (s->Type() == ZN_KIND_SS)
                    delete static_cast<znSs*>(s);
                else
                    delete static_cast<znCs*>(s);
            }
        }
        topo::DeleteShells(model);
        zn_World->SetCurrentModel(nullptr);
        delete model;
        znWorld::Release();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["faces"] = faceCount;
    state.counters["edits"] = edits;
    state.counters["edits_per_s"] = edits * runs / edit;
    state.counters["undo_steps_per_s"] = edits * runs / undo;
    state.counters["redo_steps_per_s"] = edits * runs / redo;
    znAtTxtCoordMap::SetRepair(repair);
}
BENCHMARK(BM_EulerEditsUndoRedo)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
