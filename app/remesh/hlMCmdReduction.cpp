#include "hlMCmdReduction.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "Roles.h"
#include "hlDiagnostics.h"
#include "hlParamCache.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEuler.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"


namespace {

using At = hlAttrAccessor;

// Keys at or below this one are dropped or just collapsed edges.
constexpr double kDroppedBelow = -999'999.0;

void Report(const char* line) { hlremesh::Diagnostics() << line << '\n'; }

}  // namespace

// Values are looked up once per element while it lives; whatever leaves the scope,
// normally or by a throw, finds every value looked up again.
class hlMCmdReduction::CacheScope {
  public:
    explicit CacheScope(ParamCache& cache) : cache_(cache) { cache_.Begin(); }
    ~CacheScope() { cache_.End(); }
    CacheScope(const CacheScope&) = delete;
    CacheScope& operator=(const CacheScope&) = delete;

  private:
    ParamCache& cache_;
};

hlMCmdReduction::hlMCmdReduction(platform::MessageSink& messages)
    : ktMeshCommand("hlMCmdReduction"),
      messages_(messages),
      geometry_(messages),
      topology_(geometry_.Topology()),
      params_(std::make_unique<ParamCache>()) {}

hlMCmdReduction::~hlMCmdReduction() = default;

int hlMCmdReduction::Init() {
    ktModelingCommand::Init();
    workShells_.clear();
    selectionKeys_.clear();
    queue_ = hlEdgeQueue();
    ringQuadrics_.clear();
    ringPoints_.clear();
    return 0;
}

void hlMCmdReduction::ShowParamError(const hlErrParam& e) { messages_.Show(e.Text(), platform::MessageIcon::Stop); }

int hlMCmdReduction::Execute() {
    return RunGuarded(kFailure, [&] {
        const CacheScope scope(*params_);
        int status = kFailure;
        try {
            status = Prepare();
        } catch (const hlErrParam& e) {
            ShowParamError(e);
            queue_ = hlEdgeQueue();
            throw;
        } catch (...) {
            queue_ = hlEdgeQueue();
            throw;
        }
        if (status != 0) queue_ = hlEdgeQueue();
        return status_ = status;
    });
}

int hlMCmdReduction::Prepare() {
    // A rounded partner goes and comes again with every pass: it is never reduced.
    DropPartnerElements();
    workShells_.clear();
    selectionKeys_.clear();
    queue_ = hlEdgeQueue();
    const ktElemList selection = selection_.value_or(ktElemList{});
    if (selection.empty()) {
        messages_.Show("要素が選択されていません", platform::MessageIcon::Stop);
        return kFailure;
    }
    for (const znElem* elem : selection) {
        if (elem == nullptr || elem->Type() != ZN_KIND_SHELL) return kFailure;
    }
    const hlAttrAccessor at;
    for (const znElem* elem : selection) {
        selectionKeys_.push_back(elem->Id());
        if (!at.HasAttr(elem, At::kSPrecision)) workShells_.push_back(elem->Id());
    }
    NumberEdges();
    CalculateAllEdges();
    return 0;
}

std::vector<znShell*> hlMCmdReduction::WorkShells() const {
    std::vector<znShell*> shells;
    const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr || model->ElementTable() == nullptr) return shells;
    for (int id : workShells_) {
        if (znElem* shell = model->ElementTable()->Find(ZN_KIND_SHELL, id)) shells.push_back(static_cast<znShell*>(shell));
    }
    return shells;
}

void hlMCmdReduction::NumberEdges() {
    queue_ = hlEdgeQueue();
    std::vector<double> keys;
    int count = 0;
    for (znShell* shell : WorkShells()) {
        for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
            if (params_->EType(e) == At::kUnqueued) continue;
            params_->SetEId(e, count++);
            queue_.edges.push_back(e);
            queue_.ids.push_back(e->Id());
            keys.push_back(0.0);
        }
    }
    queue_.heap.Build(std::move(keys));
}

void hlMCmdReduction::CalculateAllEdges() {
    // Every edge is costed: one left at its first key of 0 would be the least, and would
    // collapse onto a position never computed for it.
    for (znEdge* e : queue_.edges) {
        if (!CalculateEdge(e)) Exclude(e);
    }
}

void hlMCmdReduction::Exclude(znEdge* edge) {
    SetKey(edge, hlEdgeHeap::kDropped);
    params_->SetType(edge, At::kExcluded);
}

int hlMCmdReduction::KeyIndex(const znEdge* edge) {
    const int k = params_->EId(edge);
    if (k < 0 || static_cast<std::size_t>(k) >= queue_.edges.size() || queue_.edges[static_cast<std::size_t>(k)] != edge)
        throw hlErrParam(hlErrParam::kImpossible, 206);
    return k;
}

void hlMCmdReduction::SetKey(const znEdge* edge, double key) { queue_.heap.SetKey(KeyIndex(edge), key); }

void hlMCmdReduction::StoreCost(znEdge* edge, double cost) {
    const int k = KeyIndex(edge);
    // An excluded edge leaves the queue at the next search for the least edge, or has
    // left it: where its key stands no longer matters.
    if (params_->EType(edge) == At::kExcluded)
        queue_.heap.WriteKey(k, cost);
    else
        queue_.heap.SetKey(k, cost);
}

// ---- passes -------------------------------------------------------------------------

int hlMCmdReduction::RunPass(const std::function<void()>& work) {
    bool threw = false;
    params_->BeginJournal();
    const int status = RunGuarded(kFailure, [&] {
        const CacheScope scope(*params_);
        try {
            // The selection as the model holds it now; the targets are gathered from it
            // anew.
            selection_.emplace();
            const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
            for (int id : selectionKeys_) {
                znElem* shell = model != nullptr ? model->ElementTable()->Find(ZN_KIND_SHELL, id) : nullptr;
                if (shell != nullptr) selection_->push_back(shell);
            }
            targets_.reset();
            if (!OpenHistory()) return status_ = kFailure;
            work();
            CloseHistory();
            return status_ = 0;
        } catch (const hlErrParam& e) {
            threw = true;
            ShowParamError(e);
            throw;
        } catch (...) {
            threw = true;
            throw;
        }
    });
    if (threw) {
        // The step was taken back: the parameters go back with it. The queue, whose keys
        // and order the pass changed, no longer fits.
        params_->RestoreJournal(zn_World != nullptr ? zn_World->CurrentModel() : nullptr);
        queue_ = hlEdgeQueue();
    } else {
        params_->EndJournal();
    }
    return status;
}

bool hlMCmdReduction::OpenHistory() {
    if (OpenHistoryStep() != 0) {
        Report("Can't Open History !!");
        return false;
    }
    LinkPairShells();
    RemovePairShells();
    return true;
}

void hlMCmdReduction::CloseHistory() {
    MakePairShells(0);
    ReroundPairShells();
    UnlinkPairShells();
    changed_ = 1;
    if (CloseHistoryStep() != 0) Report("Can't close History !!");
}

bool hlMCmdReduction::CollapseMinEdge() {
    for (;;) {
        znEdge* e = GetMinEdge();
        if (e == nullptr) {
            Report("Can't Find MinEdge !!");
            return false;
        }
        const znVector p = params_->MinV(e);
        // The ends are joined where the merged vertex goes: the same as joining them at
        // the midpoint and moving the vertex there afterwards, one point fewer.
        znVertex* v = EdgeCollapse(e, &p);
        if (v == nullptr) {
            // Nothing was changed: the edge is refused as the collapse test refuses, and
            // the next one is tried, so that one edge that cannot go never ends a pass.
            Report("Can't Collapse !!");
            Exclude(e);
            continue;
        }
        if (!update(v)) {
            Report("Can't Update !!");
            return false;
        }
        return true;
    }
}

// ---- readouts -----------------------------------------------------------------------

int hlMCmdReduction::GetVertexCount() const {
    int n = 0;
    for (const znShell* shell : WorkShells()) n += hlRefTopology::CountVOnS(shell);
    return n;
}

int hlMCmdReduction::GetFaceCount() const {
    int n = 0;
    for (const znShell* shell : WorkShells()) n += hlRefTopology::CountRealFOnS(shell);
    return n;
}

double hlMCmdReduction::TopKey() const {
    const hlEdgeHeap& heap = queue_.heap;
    return heap.Empty() ? 0.0 : heap.Key(heap.Top());
}

void hlMCmdReduction::PopNegativeKeys() {
    hlEdgeHeap& heap = queue_.heap;
    while (!heap.Empty() && heap.Key(heap.Top()) < 0.0) heap.Pop();
}

// ---- the least edge -----------------------------------------------------------------

znEdge* hlMCmdReduction::GetMinEdge() {
    hlEdgeHeap& heap = queue_.heap;
    while (!heap.Empty() && (heap.Key(heap.Top()) < kDroppedBelow || queue_.TopEdge() == nullptr)) heap.Pop();
    if (heap.Empty()) return nullptr;
    if (heap.Key(heap.Top()) < 0.0) hlremesh::Diagnostics() << "minus: " << heap.Key(heap.Top()) << '\n';
    for (;;) {
        while (!heap.Empty() && (queue_.TopEdge() == nullptr || !IsCollapsible(queue_.TopEdge()))) heap.Pop();
        if (heap.Empty()) return nullptr;
        znEdge* e = queue_.TopEdge();
        // Every candidate must lie between triangles, not only the first: a collapse
        // beside a larger face would join it to its neighbour instead of closing a sliver.
        // The hole beside a border edge is no face the collapse closes.
        if (hlRefTopology::BesideTriangles(e)) return e;
        params_->SetType(e, At::kExcluded);
        heap.Pop();
    }
}

bool hlMCmdReduction::IsCollapsible(znEdge* edge) {
    const auto refuse = [&] {
        params_->SetType(edge, At::kExcluded);
        return false;
    };
    znHalfEdge* h1 = edge->FirstHalfEdge();
    znHalfEdge* h2 = edge->SecondHalfEdge();
    if (h1 == nullptr || h2 == nullptr || h1->Loop() == nullptr || h2->Loop() == nullptr) return refuse();
    if (params_->EType(edge) >= At::kFixed) return refuse();
    for (const znHalfEdge* wing : {h2->Prev(), h2->Next(), h1->Prev(), h1->Next()}) {
        if (params_->EType(wing->Edge()) == At::kUnqueued) return refuse();
    }
    znVertex* vA = h1->Vertex();
    znVertex* vB = h2->Vertex();
    const std::vector<znVertex*> nB = topology_.GetAllVOnV(vB);
    const std::vector<znVertex*> nA = topology_.GetAllVOnV(vA);
    int common = 0;
    for (const znVertex* x : nB) common += static_cast<int>(std::count(nA.begin(), nA.end(), x));
    if (common > 2) return refuse();
    if (topology_.GetAllLOnV(h2->Prev()->Vertex()) <= 3 || topology_.GetAllLOnV(h1->Prev()->Vertex()) <= 3)
        return refuse();
    if (topology_.CountEOnV(vB) <= 3 || topology_.CountEOnV(vA) <= 3) return refuse();
    if (Folds(edge)) return refuse();
    return true;
}

bool hlMCmdReduction::Folds(znEdge* edge) {
    const znVector p = params_->MinV(edge);
    const znVertex* ends[2] = {edge->FirstHalfEdge()->Vertex(), edge->SecondHalfEdge()->Vertex()};
    for (const znVertex* v : ends) {
        const znVertex* other = v == ends[0] ? ends[1] : ends[0];
        for (const znHalfEdge* h : topology_.GetAllHOnV(v)) {
            if (!hlRefTopology::IsReal(h)) continue;
            const znVertex* b = h->Next()->Vertex();
            const znVertex* c = h->Prev()->Vertex();
            // The two triangles on the edge go with it.
            if (b == other || c == other) continue;
            const znVector& at = v->Position();
            const znVector before = znVector::Cross(b->Position() - at, c->Position() - at);
            const znVector after = znVector::Cross(b->Position() - p, c->Position() - p);
            if (!(before * after > 0.0)) return true;
        }
    }
    return false;
}

void hlMCmdReduction::Readmit(znEdge* edge) {
    if (!hlRefTopology::BesideTriangles(edge)) return;
    int type = At::kInterior;
    if (hlRefTopology::GetEdgeClass(edge) == hlRefTopology::kBorder)
        type = geometry_.IsSharpBorder(edge) ? At::kFixed : At::kBorder;
    else if (params_->VType(edge->FirstHalfEdge()->Vertex()) == At::kFixedVertex &&
             params_->VType(edge->SecondHalfEdge()->Vertex()) == At::kFixedVertex)
        type = At::kFixed;
    params_->SetType(edge, type);
}

// ---- collapses ----------------------------------------------------------------------

znVertex* hlMCmdReduction::EdgeCollapse(znEdge* edge, const znVector* at) {
    switch (params_->EType(edge)) {
        case At::kInterior: return NormalCollapse(edge, at);
        case At::kBorder: return BoundaryCollapse(edge, at);
        default: return nullptr;
    }
}

namespace {

// Both ends of the edge go to one point, by default its midpoint, so that the edge can be
// joined away.
void TieTogether(znVertex* vA, znVertex* vB, const znVector* at) {
    znPoint p = ktmesh::PointAt(at != nullptr ? *at : (vA->Position() + vB->Position()) / 2.0);
    Euler().TiePoint(vA, &p);
    Euler().TiePoint(vB, &p);
}

// Takes the edge and, with it, the sliver face on one side of it.
void KillWing(znEdge* edge) { Euler().Kef(edge->SecondHalfEdge(), edge->FirstHalfEdge(), nullptr); }

}  // namespace

znVertex* hlMCmdReduction::NormalCollapse(znEdge* edge, const znVector* at) {
    znHalfEdge* h1 = edge->FirstHalfEdge();
    znHalfEdge* h2 = edge->SecondHalfEdge();
    znVertex* vA = h1->Vertex();
    znVertex* vB = h2->Vertex();
    // The wing that goes on each side; the border keeps its edge.
    znEdge* k1 = h1->Prev()->Edge();
    znEdge* r1 = h1->Next()->Edge();
    if (hlRefTopology::GetEdgeClass(r1) == hlRefTopology::kBorder) std::swap(k1, r1);
    znEdge* k2 = h2->Prev()->Edge();
    znEdge* r2 = h2->Next()->Edge();
    if (hlRefTopology::GetEdgeClass(r2) == hlRefTopology::kBorder) std::swap(k2, r2);
    // One edge cannot go twice.
    if (r1 == r2) return nullptr;
    SetKey(edge, hlEdgeHeap::kCollapsed);
    TieTogether(vA, vB, at);
    params_->AddEdgeToVertex(vB, edge);
    params_->AddParams(vB, vA, true);
    params_->AddParams(k1, r1, false);
    params_->AddParams(k2, r2, false);
    params_->Forget(edge);
    params_->Forget(vA);
    Euler().Jvke(h1, h2);
    for (znEdge* r : {r1, r2}) {
        SetKey(r, hlEdgeHeap::kDropped);
        params_->Forget(r);
        KillWing(r);
    }
    return vB;
}

znVertex* hlMCmdReduction::BoundaryCollapse(znEdge* edge, const znVector* at) {
    znHalfEdge* h1 = edge->FirstHalfEdge();
    znHalfEdge* h2 = edge->SecondHalfEdge();
    znVertex* vA = h1->Vertex();
    znVertex* vB = h2->Vertex();
    const znHalfEdge* real = hlRefTopology::GetRealHalfEdge(edge);
    if (real == nullptr) return nullptr;
    znEdge* kept = real->Prev()->Edge();
    znEdge* gone = real->Next()->Edge();
    SetKey(edge, hlEdgeHeap::kDropped);
    TieTogether(vA, vB, at);
    params_->AddEdgeToVertex(vB, edge);
    params_->AddParams(vB, vA, true);
    params_->AddParams(kept, gone, false);
    params_->Forget(edge);
    params_->Forget(vA);
    Euler().Jvke(h1, h2);
    SetKey(gone, hlEdgeHeap::kDropped);
    params_->Forget(gone);
    KillWing(gone);
    return vB;
}

void hlMCmdReduction::MoveVertex(znVertex* vertex, const znVector& position) {
    znPoint p = ktmesh::PointAt(position);
    Euler().TiePoint(vertex, &p);
}

bool hlMCmdReduction::update(znVertex* vertex) {
    for (znEdge* e : topology_.GetAllEOnV(vertex)) {
        // What refused an edge round the merged vertex may hold no more: it is costed
        // again, and takes its place in the queue again, as the edge it is now.
        const bool excluded = params_->EType(e) == At::kExcluded;
        if (excluded) Readmit(e);
        if (!CalculateEdge(e)) {
            // Its old cost and position no longer hold: it may not collapse any more.
            Report("Error1:update()");
            Exclude(e);
        } else if (excluded && params_->EType(e) != At::kExcluded && queue_.heap.Key(KeyIndex(e)) >= 0.0) {
            queue_.heap.Push(KeyIndex(e));
        }
        if (params_->EType(e) != At::kInterior) continue;
        if (params_->VType(e->FirstHalfEdge()->Vertex()) == At::kFixedVertex &&
            params_->VType(e->SecondHalfEdge()->Vertex()) == At::kFixedVertex)
            params_->SetType(e, At::kFixed);
    }
    return true;
}
