#include "ktModelingCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

#include "znAtValues.h"
#include "znBound.h"
#include "znBox.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znTempFile.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "ktModelingCommand";
constexpr int kLineNoShellsFile = 120;

// The shells of the model in ring order, taken before anything changes the ring.
znArray<znShell*> ShellsOf(const znModel& model) {
    return model.GetShells();
}

// Whether the polygon shell is linked with a partner at the moment.
bool IsLinked(znShell* shell) {
    znSs* shape = shell->SurfaceSet();
    if (shape == nullptr || (shape->ShapeKind() != 0 && shape->ShapeKind() != 1)) return false;
    return ShapeOps().GetRoundLinkShell(shape) != nullptr;
}

}  // namespace

// ---- common state -------------------------------------------------------------------

int ktModelingCommand::Init() {
    debug_.clear();
    selection_.reset();
    targets_.reset();
    result_.reset();
    status_ = 5;
    dragStat_ = 1;
    changed_ = 0;
    stepId_ = -1;
    return 0;
}

const char* ktModelingCommand::DebugString() { return DebugWithState("ktModelingCommand"); }

int ktModelingCommand::Execute() {
    dragStat_ = 4;
    status_ = 0;
    return 0;
}

int ktModelingCommand::SetSelection(const ktElemList* list) {
    if (list == nullptr) return 4;
    selection_ = *list;
    return 0;
}

std::optional<ktElemList> ktModelingCommand::GetSelection() const {
    if (!selection_ || selection_->empty()) return std::nullopt;
    return selection_;
}

// ---- failure firewall ---------------------------------------------------------------

int ktModelingCommand::RunGuarded(int failure, const std::function<int()>& work) {
    try {
        return work();
    } catch (const znError&) {
    } catch (const std::bad_alloc&) {
    }
    // Links are not recorded, so cancelling the step would leave them behind; unlinking
    // again afterwards catches any that the undo brought back with a shell.
    try {
        UnlinkPairShells();
    } catch (...) {
    }
    CancelOpenStep();
    try {
        UnlinkPairShells();
    } catch (...) {
    }
    changed_ = 0;
    result_.reset();
    status_ = failure;
    return failure;
}

void ktModelingCommand::CancelOpenStep() {
    if (stepId_ == -1) return;
    stepId_ = -1;
    znModel* model = CurrentModel();
    if (model == nullptr || model->History() == nullptr) return;
    if (model->History()->State() != znHistory::kOpen) return;
    try {
        HistoryOps().Cancel(model);
    } catch (...) {
        // A step that cannot be taken back must at least not block every later command.
        try {
            HistoryOps().Close(model);
        } catch (...) {
        }
    }
}

// ---- shells read into the model ----------------------------------------------------

ktElemList ktModelingCommand::LoadShellsOnly(znModel* model, const char* path) {
    znEuler& euler = *zn_World->Euler();
    // Read into a model of its own, the file leaves its model attributes there; its shells
    // reach the model through a file that holds nothing else. Both go however this ends.
    class Scratch {
      public:
        Scratch(znEuler& euler, znModel* read) : euler_(euler), read_(read) {}
        ~Scratch() {
            if (!file.empty()) std::remove(file.c_str());
            try {
                euler_.DeleteModel(read_, nullptr);
            } catch (...) {
                // What went wrong before is the failure to report.
            }
        }
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        std::string file;

      private:
        znEuler& euler_;
        znModel* read_;
    };
    znModel* read = euler.LoadModel(path, nullptr, nullptr);
    Scratch scratch(euler, read);
    if (read->FirstShell() == nullptr) return {};
    const znArray<znAtDataPtr> attributes = read->GetAttrList();
    for (int i = 0; i < attributes.Size(); ++i)
        read->RemoveAttr(attributes[i]->Name(), znElem::kAttrDirect | znElem::kAttrNoHook);
    char name[ZN_MAX_PATH];
    if (znTempFileName(name, "zn") == nullptr) throw znErrFileNoOpen(kUnit, kLineNoShellsFile);
    scratch.file = name;
    euler.SaveShells(read->GetShells(), name, 0, 1);
    znArray<znShell*> shells;
    euler.LoadShells(shells, model, name, nullptr, nullptr);
    return ktElemList(shells.Data(), shells.Data() + shells.Size());
}

int ktModelingCommand::LoadAndPair(int failure, const std::function<ktElemList()>& load,
                                   const std::function<void(const ktElemList&)>& pair) {
    znModel* model = CurrentModel();
    if (model == nullptr) return status_ = 11;
    // What a failure has to take back: the steps closed so far and the shells read.
    int steps = 0;
    std::vector<int> loadedIds;
    const int result = RunGuarded(failure, [&] {
        znHistory* history = model->History();
        const znHistoryNode* before = history != nullptr ? history->Current() : nullptr;
        // The load comes before the step: a model with an open step refuses it.
        const ktElemList loaded = load();
        for (znElem* shell : loaded)
            loadedIds.push_back(shell->Id());
        const bool loadStep = history != nullptr && history->Current() != before;
        steps = loadStep ? 1 : 0;
        pair(loaded);
        ++steps;
        // One undo must take the whole command back: undoing only the pairing would leave
        // shells marked for partners that no later command gives them.
        if (loadStep) HistoryOps().Merge(model, 1);
        steps = 0;
        return 0;
    });
    if (result != 0) DropLoad(model, steps, loadedIds);
    return result;
}

void ktModelingCommand::DropLoad(znModel* model, int steps, const std::vector<int>& loadedIds) {
    try {
        if (model->History() != nullptr) {
            // The pairing step, when it was closed, and the load's own step.
            for (int i = 0; i < steps; ++i)
                HistoryOps().Undo(model);
            if (steps > 0) HistoryOps().Prune(model, 0, 0);
            return;
        }
        // Without a history the read shells were added unrecorded.
        for (const int id : loadedIds) {
            if (znShell* shell = model->FindShell(id)) zn_World->Euler()->KillShell(shell);
        }
    } catch (...) {
        // The failure is reported already; what could not be taken back stays.
    }
}

// ---- history-step bracket -----------------------------------------------------------

int ktModelingCommand::OpenHistoryStep() {
    if (stepId_ != -1) return 1;
    znModel* model = CurrentModel();
    if (model == nullptr) return 11;
    const bool ownHistory = model->History() != nullptr;
    // Opened cancellable, so that a failed command can be undone and removed with the
    // redo chain given back; a successful close drops that chain as a plain open would.
    HistoryOps().Open(model, 1);
    stepId_ = 0;
    if (ownHistory) {
        try {
            stepId_ = HistoryOps().NewMark();
        } catch (...) {
            CancelOpenStep();
            throw;
        }
    }
    return 0;
}

int ktModelingCommand::CloseHistoryStep() {
    if (stepId_ == -1) return 1;
    znModel* model = CurrentModel();
    if (model != nullptr) HistoryOps().Close(model);
    stepId_ = -1;
    return 0;
}

int ktModelingCommand::RenewStepMark() {
    if (stepId_ <= 0) return 2;
    stepId_ = HistoryOps().NewMark();
    return 0;
}

int ktModelingCommand::DropToStepMark() {
    // Without a history of its own the model has no mark to go back to.
    if (stepId_ <= 0) return 2;
    HistoryOps().DropMark(stepId_);
    // The mark's own record went with it: a later drop needs a fresh one.
    stepId_ = HistoryOps().NewMark();
    return 0;
}

int ktModelingCommand::RollBackStep() {
    const bool ownHistory = stepId_ > 0;
    znModel* current = CurrentModel();
    znHistory* history = current != nullptr ? current->History() : nullptr;
    // The step was opened cancellable: cancelled, it goes and the steps the user could
    // redo before the command come back. Closing it first would drop those for good, and
    // a refused command must leave the history as it found it.
    if (ownHistory && history != nullptr && history->State() == znHistory::kOpen &&
        history->IsCancellable()) {
        stepId_ = -1;
        HistoryOps().Cancel(current);
        return 0;
    }
    if (CloseHistoryStep() != 0) return 1;
    znModel* model = CurrentModel();
    if (ownHistory && model != nullptr && model->History() != nullptr) {
        HistoryOps().Undo(model);
        HistoryOps().Prune(model, 0, 0);
    }
    return 0;
}

// ---- pair shells --------------------------------------------------------------------

bool ktModelingCommand::ReadPair(const znShell* shell, int& role, int& partner) {
    const znAtDataPtr value = shell->GetAttr(kPairShell);
    if (!value || value->ValueType() != 1 || value->Count() != 2) return false;
    const auto* v = static_cast<const std::int32_t*>(value->Data());
    role = v[0];
    partner = v[1];
    return true;
}

bool ktModelingCommand::PartnerIdOf(const znShell* shell, int& partner) {
    int role = 0;
    return ReadPair(shell, role, partner) && role == 0 && partner != -1;
}

void ktModelingCommand::WritePair(znShell* shell, int role, int partner) {
    const std::int32_t values[2] = {role, partner};
    znAtDataPtr value(new znAtInt(kPairShell));
    value->SetValues(values, 2);
    shell->SetAttr(value.Get(), 0);
}

znShell* ktModelingCommand::PartnerShellOf(const znShell* shell) {
    int partnerId = 0;
    if (!PartnerIdOf(shell, partnerId)) return nullptr;
    znShell* partner = shell->Model() != nullptr ? shell->Model()->FindShell(partnerId) : nullptr;
    int role = 0, polygonId = 0;
    if (partner == nullptr || partner == shell || !ReadPair(partner, role, polygonId) ||
        role != 1 || polygonId != shell->Id())
        return nullptr;
    return partner;
}

int ktModelingCommand::LinkPairShells() {
    znModel* model = CurrentModel();
    if (model == nullptr) return 0;
    const znArray<znShell*> shells = ShellsOf(*model);
    for (int i = 0; i < shells.Size(); ++i) {
        znShell* partner = PartnerShellOf(shells[i]);
        if (partner == nullptr) continue;
        znSs* polygon = shells[i]->SurfaceSet();
        znSs* rounded = partner->SurfaceSet();
        if (polygon == nullptr || rounded == nullptr) continue;
        // A pair the kernel will not link (its shells no longer match, or are of the wrong
        // kinds) stays unlinked: nothing re-rounds it, a command that changes its polygon
        // shell replaces the partner, and a save leaves the partner out as always. Refused
        // here it would block every command and every save of the model. The refusal
        // comes before the link writes anything.
        try {
            ShapeOps().LinkRoundShell(polygon, rounded);
        } catch (const znError&) {
        }
    }
    return 0;
}

int ktModelingCommand::UnlinkPairShells() {
    znModel* model = CurrentModel();
    if (model == nullptr) return 0;
    const znArray<znShell*> shells = ShellsOf(*model);
    for (int i = 0; i < shells.Size(); ++i) {
        int partnerId = 0;
        // A pair whose partner is missing was never linked; unlinking it would throw.
        if (PartnerIdOf(shells[i], partnerId) && IsLinked(shells[i]))
            ShapeOps().UnlinkRoundShell(shells[i]->SurfaceSet());
    }
    return 0;
}

const ktElemList& ktModelingCommand::Targets() {
    if (!targets_) GatherTargetShells();
    return *targets_;
}

int ktModelingCommand::RemovePairShells() {
    znModel* model = CurrentModel();
    if (model == nullptr) return 0;
    Targets();
    ktElemList& targets = *targets_;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        auto* shell = static_cast<znShell*>(targets[i]);
        int partnerId = 0;
        if (!PartnerIdOf(shell, partnerId)) continue;
        if (znShell* partner = PartnerShellOf(shell)) {
            if (IsLinked(shell)) ShapeOps().UnlinkRoundShell(shell->SurfaceSet());
            // A rounded shell selected beside its polygon shell is a target too: drop it
            // before it is freed, or the later steps of the bracket would use it.
            for (std::size_t j = targets.size(); j-- > 0;) {
                if (targets[j] != partner) continue;
                targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(j));
                if (j < i) --i;
            }
            ShapeOps().KillShell(partner->Shape());
        }
        WritePair(shell, 0, -1);
    }
    return 0;
}

int ktModelingCommand::ReroundPairShells() {
    znModel* model = CurrentModel();
    if (model == nullptr) return 0;
    for (znElem* elem : Targets()) {
        auto* shell = static_cast<znShell*>(elem);
        if (PartnerShellOf(shell) != nullptr && IsLinked(shell))
            ShapeOps().ReRoundShell(shell->SurfaceSet());
    }
    return 0;
}

int ktModelingCommand::MakePairShells(int regather) {
    znModel* model = CurrentModel();
    if (model == nullptr) return 0;
    if (regather != 0 || !targets_) GatherTargetShells();
    if (targets_->empty()) return 0;
    znAtDataPtr prototype(new znAtInt(kPairShell));
    zn_World->RegisterAttrType(prototype.Get());
    for (znElem* elem : *targets_) {
        auto* shell = static_cast<znShell*>(elem);
        int role = 0, partnerId = 0;
        if (!ReadPair(shell, role, partnerId) || role != 0 || partnerId != -1) continue;
        znSs* polygon = shell->SurfaceSet();
        if (polygon == nullptr) continue;
        znSs* copy = ShapeOps().CopyShell(polygon);
        ShapeOps().RoundShell(copy);
        ShapeOps().LinkRoundShell(polygon, copy);
        WritePair(shell, 0, copy->Shell()->Id());
        WritePair(copy->Shell(), 1, shell->Id());
    }
    return 0;
}

int ktModelingCommand::GatherTargetShells() {
    targets_.emplace();
    if (!selection_) return 0;
    // An Open selects every shell it read: tens of thousands for a file of many Shapes.
    std::unordered_set<const znShell*> seen;
    for (znElem* elem : *selection_) {
        znShell* shell = ShellOf(elem);
        if (shell != nullptr && seen.insert(shell).second) targets_->push_back(shell);
    }
    return 0;
}

znShell* ktModelingCommand::ShellOf(znElem* elem) {
    if (elem == nullptr) return nullptr;
    switch (elem->Type()) {
        case ZN_KIND_VERTEX:
            return static_cast<znVertex*>(elem)->Shell();
        case ZN_KIND_EDGE:
            return static_cast<znEdge*>(elem)->Shell();
        case ZN_KIND_FACE:
            return static_cast<znFace*>(elem)->Shell();
        case ZN_KIND_SHELL:
            return static_cast<znShell*>(elem);
        default:
            return nullptr;
    }
}

bool ktModelingCommand::OnRoundedPartner(znElem* elem) {
    const znShell* shell = ShellOf(elem);
    int role = 0, partner = 0;
    return shell != nullptr && ReadPair(shell, role, partner) && role == 1;
}

int ktModelingCommand::DropPartnerElements() {
    if (!selection_) return 0;
    const auto kept = std::remove_if(selection_->begin(), selection_->end(),
                                     [](znElem* elem) { return OnRoundedPartner(elem); });
    const auto dropped = static_cast<int>(selection_->end() - kept);
    selection_->erase(kept, selection_->end());
    return dropped;
}

int ktModelingCommand::GetFrameMatrix(znMatrix& frame, znMatrix& inverse) const {
    frame.SetIdentity();
    inverse.SetIdentity();
    znModel* model = CurrentModel();
    if (model == nullptr) return 0;
    const znAtDataPtr value = model->GetAttr(kFrameMatrix);
    if (!value || value->ValueType() != 4 || value->Count() < 1) return 0;
    frame = *static_cast<const znMatrix*>(value->Data());
    inverse = frame;
    inverse.Inverse(znEps::Current().RelTol());
    return 0;
}

// ---- vertex lists -------------------------------------------------------------------

namespace {

template <class T>
znArray<T*> OneOf(T* elem) {
    znArray<T*> list;
    list.Append(elem);
    return list;
}

void AppendOnce(ktElemList& list, const znArray<znPoint*>& points) {
    for (int i = 0; i < points.Size(); ++i) {
        if (std::find(list.begin(), list.end(), points[i]) == list.end())
            list.push_back(points[i]);
    }
}

}  // namespace

int ktModelingCommand::CollectVertices() {
    result_.emplace();
    if (!selection_) return 0;
    znSsOp& ops = ShapeOps();
    for (znElem* elem : *selection_) {
        if (elem == nullptr) continue;
        switch (elem->Type()) {
            case ZN_KIND_VERTEX: {
                znPoint* point = static_cast<znVertex*>(elem)->Point();
                if (point != nullptr) AppendOnce(*result_, OneOf(point));
                break;
            }
            case ZN_KIND_EDGE: {
                znCurve* curve = static_cast<znEdge*>(elem)->Curve();
                if (curve != nullptr)
                    AppendOnce(*result_, ops.CollectVerticesOfEdges(OneOf(curve)));
                break;
            }
            case ZN_KIND_FACE: {
                znSurface* surface = static_cast<znFace*>(elem)->Surface();
                if (surface != nullptr)
                    AppendOnce(*result_, ops.CollectVerticesOfFaces(OneOf(surface)));
                break;
            }
            case ZN_KIND_SHELL: {
                znArray<znSurface*> surfaces;
                for (znFace* f = static_cast<znShell*>(elem)->FaceRing(); f != nullptr; f = f->Next())
                    if (f->Surface() != nullptr) surfaces.Append(f->Surface());
                if (surfaces.Size() > 0) AppendOnce(*result_, ops.CollectVerticesOfFaces(surfaces));
                break;
            }
            default: break;
        }
    }
    return static_cast<int>(result_->size());
}

// ---- element frames -----------------------------------------------------------------

namespace {

const znVector kWorldX(1.0, 0.0, 0.0);
const znVector kWorldY(0.0, 1.0, 0.0);
const znVector kWorldZ(0.0, 0.0, 1.0);

// The unit area normal of the face's outer boundary; zero for a degenerate one.
znVector FaceNormal(const znFace* face) {
    znVector normal;
    const znArray<znBound> bounds = face->GetPolygons(1, 0);
    if (bounds.Size() > 0) bounds[0].AreaNormal(normal);
    return normal;
}

// Adds the normal of a face that has a surface: an opening's bare face would turn an open
// sheet's border edge into a zero sum.
void AddFaceNormal(const znFace* face, znVector& sum) {
    if (face != nullptr && face->Surface() != nullptr) sum += FaceNormal(face);
}

// x and y for a frame whose z is given: x level with the world's xz plane, so that a face
// seen from above or below keeps the world's x.
void AxesAroundNormal(const znVector& z, znVector& x, znVector& y) {
    if (z.IsEqual(kWorldY)) {
        x = kWorldX;
        y = -kWorldZ;
    } else if (z.IsEqual(-kWorldY)) {
        x = kWorldX;
        y = kWorldZ;
    } else {
        x = znVector::Cross(kWorldY, z);
        x.Normalize();
        y = znVector::Cross(z, x);
        y.Normalize();
    }
}

// The edge's axes: the edge direction becomes x or y, whichever world axis it is closer
// to, turned to point along that axis.
void EdgeAxes(const znVector& e, const znVector& z, znVector& x, znVector& y) {
    // Comparing the cosines' magnitudes compares the folded angles to the two axes.
    if (std::fabs(e[0]) <= std::fabs(e[1])) {
        y = e[1] <= 0.0 ? -e : e;
        x = znVector::Cross(y, z);
    } else {
        x = e[0] < 0.0 ? -e : e;
        y = znVector::Cross(z, x);
    }
    x.Normalize();
    y.Normalize();
}

}  // namespace

int ktModelingCommand::ElementFrame(const znElem* elem, znMatrix& frame, znMatrix& inverse) {
    frame.SetIdentity();
    inverse.SetIdentity();
    if (elem == nullptr) return 0;
    // The frame stands where the user sees the element: a shell in groups keeps its points
    // in its group's frame, and its first placement puts them in the model.
    const znShell* shell = ShellOf(const_cast<znElem*>(elem));
    znMatrix placement, unplace;
    if (shell != nullptr) {
        znArray<znGroup*> path;
        shell->GetTransform(path, &placement, &unplace);
    }
    // Unplaced, everything stays as it is computed.
    const bool placed = placement.IsIdentity(0.0) == 0;
    const auto place = [&](const znVector& p) { return placed ? p * placement : p; };
    const auto placeDirection = [&](const znVector& d) {
        return placed ? d * placement - znVector(0.0, 0.0, 0.0) * placement : d;
    };
    // Normals go through the inverse's transpose, so they stay square to what was placed.
    const auto placeNormal = [&](const znVector& n) {
        if (!placed) return n;
        znVector out;
        for (int k = 0; k < 3; ++k)
            out[k] = unplace.Element(k, 0) * n[0] + unplace.Element(k, 1) * n[1] + unplace.Element(k, 2) * n[2];
        out.Normalize();
        return out;
    };
    znVector origin, x = kWorldX, y = kWorldY, z = kWorldZ;
    switch (elem->Type()) {
        case ZN_KIND_SHELL: {
            znBox box;
            bool any = false;
            if (placed) {
                for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
                    const znVector p = place(v->Position());
                    if (!any) box = znBox::FromPoints(p, p, znBox::kSpace3D);
                    box.Add(p);
                    any = true;
                }
            }
            if (!any) shell->GetBox(box, 0);
            origin = box.Center();
            break;
        }
        case ZN_KIND_FACE: {
            const auto* face = static_cast<const znFace*>(elem);
            const znArray<znBound> bounds = face->GetPolygons(1, 0);
            if (bounds.Size() > 0) {
                bounds[0].VertexCentroid(origin);
                bounds[0].AreaNormal(z);
            }
            origin = place(origin);
            if (!z.IsZero()) z = placeNormal(z);
            if (z.IsZero()) z = kWorldZ;
            AxesAroundNormal(z, x, y);
            break;
        }
        case ZN_KIND_EDGE: {
            const auto* edge = static_cast<const znEdge*>(elem);
            znVector start = edge->FirstHalfEdge()->Vertex()->Position();
            znVector end = edge->SecondHalfEdge()->Vertex()->Position();
            // The curve's ends where it has data; the vertices otherwise.
            if (const znCurve* curve = edge->Curve(); curve != nullptr) {
                curve->StartPoint(&start);
                curve->EndPoint(&end);
            }
            origin = place((start + end) * 0.5);
            znVector e = placeDirection(end - start);
            e.Normalize();
            if (e.IsZero()) e = kWorldZ;
            z = znVector();
            AddFaceNormal(edge->FirstHalfEdge()->Face(), z);
            AddFaceNormal(edge->SecondHalfEdge()->Face(), z);
            z = placeNormal(z);
            z.Normalize();
            EdgeAxes(e, z, x, y);
            break;
        }
        case ZN_KIND_VERTEX: {
            const auto* vertex = static_cast<const znVertex*>(elem);
            origin = place(vertex->Position());
            z = znVector();
            // Round the vertex: from each leaving half-edge to the next through its mate.
            znHalfEdge* const first = vertex->HalfEdge();
            for (znHalfEdge* h = first; h != nullptr && h->Edge() != nullptr;) {
                AddFaceNormal(h->Face(), z);
                h = h->Mate()->Next();
                if (h == first) break;
            }
            z = placeNormal(z);
            z.Normalize();
            AxesAroundNormal(z, x, y);
            break;
        }
        default: return 0;
    }
    const znEps& eps = znEps::Current();
    frame.SetFrame(origin, x, y, z, eps.DistTol(), eps.RelTol());
    inverse = frame;
    inverse.Inverse(eps.RelTol());
    return 0;
}

// ---- face shape ---------------------------------------------------------------------

int ktModelingCommand::IsConvexFace(const znFace* face) {
    const znLoop* loop = face != nullptr ? face->OuterLoop() : nullptr;
    if (loop == nullptr) return 0;
    const znBound polygon = loop->GetPolygon(0, 0);
    const int n = polygon.Count();
    znVector normal;
    polygon.AreaNormal(normal);
    normal.Normalize();
    // A loop without area has no side to turn to: every corner would pass.
    if (n < 3 || normal.IsZero() != 0) return 0;
    std::vector<znVector> starts(static_cast<std::size_t>(n));
    std::vector<znVector> ends(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (polygon.Curve(i)->StartPoint(&starts[static_cast<std::size_t>(i)]) == nullptr ||
            polygon.Curve(i)->EndPoint(&ends[static_cast<std::size_t>(i)]) == nullptr)
            return 0;
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const znVector a = ends[i] - starts[i];
        const znVector b = starts[i == 0 ? starts.size() - 1 : i - 1] - starts[i];
        if (a.IsZero() != 0 || b.IsZero() != 0) return 0;
        znVector d = a.Cross(b);
        if (d.IsZero() != 0) continue;
        d.Normalize();
        if (d.Angle(normal) > 1.5707963267948966) return 0;
    }
    return 1;
}
