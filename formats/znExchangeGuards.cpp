// The guards the exchange formats' readers and writers share.
#include "znExchangeGuards.h"

#include <cstdint>
#include <iterator>
#include <new>
#include <vector>

#include "znAtData.h"
#include "znAtHash.h"
#include "znBasic.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElemAttrs.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// The world's mode bit of polygon-mesh editing, in which nothing is written.
constexpr std::uint32_t kPolygonMeshMode = 0x8000;

// The model attributes a read may change that no history step records: the scene tables
// and the current camera. A failed read puts back the copies.
class SceneSnapshot {
  public:
    void Take(const znModel& model) {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            const znAtDataPtr value = model.GetAttr(kNames[i]);
            if (value) values_[i] = value->Clone();
        }
    }
    void Restore(znModel& model) const {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (model.GetAttr(kNames[i])) model.RemoveAttr(kNames[i]);
            if (values_[i]) model.SetAttr(values_[i].Get());
        }
    }

  private:
    static constexpr const char* kNames[] = {
        znSceneAttrModule::kLinkTable,   znSceneAttrModule::kMaterialTable,
        znSceneAttrModule::kTextureTable, znSceneAttrModule::kCameraTable,
        znSceneAttrModule::kLightTable,  znSceneAttrModule::kCurrentCamera,
    };
    znAtDataPtr values_[std::size(kNames)];
};

// The elements of a model that keep a tolerance of their own: its free curves and its
// points. A read that raised the model's tolerance gives them the new one once it has
// succeeded, as the tolerance's own setter would have.
class OwnTolerances {
  public:
    void Collect(znModel& model) {
        for (znRingNode* n : znRingNode::Members(*model.RingHeadForKind(ZN_KIND_CURVE))) {
            if (n->Type() != ZN_KIND_CURVE) continue;
            auto* curve = static_cast<znCurve*>(n);
            if (!curve->IsOwned()) curves_.push_back(curve);
        }
        for (znRingNode* n : znRingNode::Members(*model.RingHeadForKind(ZN_KIND_POINT))) {
            if (n->Type() == ZN_KIND_POINT) points_.push_back(static_cast<znPoint*>(n));
        }
    }
    void Spread(double tolerance) const {
        for (znCurve* curve : curves_)
            curve->SetOwnTolerance(tolerance);
        for (znPoint* point : points_)
            point->SetOwnTolerance(tolerance);
    }

  private:
    std::vector<znCurve*> curves_;
    std::vector<znPoint*> points_;
};

}  // namespace

class znReadGuard::State {
  public:
    ~State() {
        if (!committed_) Rollback();
    }

    znModel* Begin(znModel* target, double wanted) {
        previous_ = zn_World->CurrentModel();
        if (zn_Eps != nullptr) elemTolerance_ = zn_Eps->ElemTol();
        if (target != nullptr) {
            model_ = target;
            scene_.Take(*model_);
            fresh_ = target->History() == nullptr && target->FirstShell() == nullptr &&
                     target->FirstGroup() == nullptr;
        } else {
            model_ = Euler().CreateModel(0);
            if (model_ == nullptr) throw std::bad_alloc();
            made_ = true;
        }
        tolerance_ = model_->Tolerance();
        scale_ = model_->Scale();
        Euler().SetCurrentModel(model_);
        if (model_->Tolerance() < wanted) {
            if (!made_) ownTolerances_.Collect(*model_);
            raisedTo_ = wanted;
            model_->SetTolerance(wanted);
            if (zn_Eps != nullptr) zn_Eps->SetElemTol(wanted);
        }
        // A new model has nothing a step would have to give back: every record would only
        // cost time and memory in a read of a million faces.
        if (!made_ && !fresh_) {
            zn_World->HistoryOps()->Open(model_, 1);
            stepOpen_ = true;
        }
        return model_;
    }

    void CloseStep() {
        if (!stepOpen_) return;
        zn_World->HistoryOps()->Close(model_);
        stepOpen_ = false;
    }

    void Commit(bool giveHistory) {
        if (made_ && giveHistory) Euler().CreateHistory(model_);
        if (raisedTo_ > 0.0) ownTolerances_.Spread(raisedTo_);
        Euler().SetCurrentModel(previous_);
        committed_ = true;
    }

    bool Made() const { return made_; }

  private:
    void Rollback() noexcept {
        if (model_ == nullptr) return;
        try {
            if (stepOpen_) zn_World->HistoryOps()->Cancel(model_);
        } catch (...) {
            // What the step could not take back stays; the read's own failure is reported.
        }
        try {
            if (made_) {
                Euler().SetCurrentModel(previous_);
                Euler().DeleteModel(model_, nullptr);
            } else {
                if (fresh_) DropEverything();
                scene_.Restore(*model_);
                model_->SetTolerance(tolerance_);
                model_->SetScale(scale_);
                Euler().SetCurrentModel(previous_);
            }
        } catch (...) {
        }
        if (zn_Eps != nullptr) zn_Eps->SetElemTol(elemTolerance_);
    }

    // The shells and groups a failed read left in an empty model handed in; the model
    // has no history, so nothing is recorded.
    void DropEverything() {
        znBasic& basic = *zn_World->Basic();
        while (znGroup* group = model_->FirstGroup())
            basic.DeleteWithLinks(group);
        while (znShell* shell = model_->FirstShell())
            basic.DeleteShell(shell);
    }

    znModel* model_ = nullptr;
    znModel* previous_ = nullptr;
    bool made_ = false;
    bool fresh_ = false;
    bool stepOpen_ = false;
    bool committed_ = false;
    double tolerance_ = 0.0;
    double scale_ = 1.0;
    double elemTolerance_ = 0.0;
    double raisedTo_ = 0.0;
    SceneSnapshot scene_;
    OwnTolerances ownTolerances_;
};


void znCheckShellsToWrite(const znArray<znShell*>& shells, const char* unit, int lineNoShells,
                          int lineMeshMode) {
    if (shells.Size() == 0 || shells[0] == nullptr) throw znErrInvShell(unit, lineNoShells);
    const znModel* model = shells[0]->Model();
    for (int i = 1; i < shells.Size(); ++i) {
        if (shells[i] == nullptr || shells[i]->Model() != model)
            throw znErrInvShell(unit, lineNoShells);
    }
    if (zn_World->TestMode(kPolygonMeshMode)) throw znErrInvMode(unit, lineMeshMode);
}

znReadGuard::znReadGuard() : state_(std::make_unique<State>()) {}
znReadGuard::~znReadGuard() = default;

znModel* znReadGuard::Begin(znModel* target, double tolerance) {
    return state_->Begin(target, tolerance);
}

void znReadGuard::CloseStep() {
    state_->CloseStep();
}

void znReadGuard::Commit(bool giveHistory) {
    state_->Commit(giveHistory);
}

bool znReadGuard::MadeModel() const {
    return state_->Made();
}

// A shell's numbers as they were: the positions of its points and the geometric values
// (points, normals, matrices) of its elements. A transform puts new values in place of
// these, so the values themselves are held; positions change in place and are copied.
// They are given back to the elements found again in the same places, by kind and id,
// after the step is taken back; a shell that is not the same any more is left as it is.
class znWriteBracket::Kept {
  public:
    explicit Kept(znShell* shell) : shell_(shell) {
        std::size_t index = 0;
        Walk(*shell, [&](znElem& elem) {
            places_.push_back({elem.Type(), elem.Id()});
            if (const znAtHash* table = elem.AttrTable()) {
                const znArray<znAtDataPtr> list = table->List();
                for (int i = 0; i < list.Size(); ++i) {
                    if (znIsTransformedValue(*list[i])) values_.push_back({index, list[i]});
                }
            }
            ++index;
        });
        for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
            const znPtData* data = PositionData(*v);
            positions_.push_back(data != nullptr ? data->Position() : znVector());
        }
    }

    void GiveBack() {
        std::vector<znElem*> elems;
        bool same = true;
        Walk(*shell_, [&](znElem& elem) {
            const std::size_t i = elems.size();
            same = same && i < places_.size() && places_[i].type == elem.Type() &&
                   places_[i].id == elem.Id();
            elems.push_back(&elem);
        });
        if (!same || elems.size() != places_.size()) return;
        constexpr int kDirectNoHook = znElem::kAttrDirect | znElem::kAttrNoHook;
        for (const Value& kept : values_) {
            znElem& elem = *elems[kept.element];
            const znAtHash* table = elem.AttrTable();
            const znAtDataPtr now = table != nullptr ? table->Find(kept.value->Name()) : znAtDataPtr();
            if (now.Get() == kept.value.Get()) continue;
            elem.znElem::RemoveAttr(kept.value->Name(), kDirectNoHook);
            elem.znElem::SetAttr(kept.value.Get(), kDirectNoHook);
        }
        std::size_t i = 0;
        for (znVertex* v = shell_->VertexRing(); v != nullptr && i < positions_.size();
             v = v->Next(), ++i) {
            if (znPtData* data = PositionData(*v)) data->SetPosition(positions_[i]);
        }
    }

  private:
    struct Place {
        int type;
        int id;
    };
    struct Value {
        std::size_t element;
        znAtDataPtr value;
    };

    static znPtData* PositionData(const znVertex& v) {
        znPoint* point = v.Point();
        znPtData* data = point != nullptr ? point->Data() : nullptr;
        return data != nullptr && !data->IsParametric() ? data : nullptr;
    }

    // Every element whose values a transform changes, in ring order.
    template <class Visit>
    static void Walk(znShell& shell, Visit&& visit) {
        visit(shell);
        for (znFace* face = shell.FaceRing(); face != nullptr; face = face->Next()) {
            visit(*face);
            for (znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
                visit(*loop);
                znHalfEdge* first = loop->FirstHalfEdge();
                for (znHalfEdge* he = first; he != nullptr;) {
                    visit(*he);
                    he = he->Next();
                    if (he == first) break;
                }
            }
        }
        for (znEdge* edge = shell.EdgeRing(); edge != nullptr; edge = edge->Next())
            visit(*edge);
        for (znVertex* v = shell.VertexRing(); v != nullptr; v = v->Next())
            visit(*v);
    }

    znShell* shell_;
    std::vector<Place> places_;
    std::vector<Value> values_;
    std::vector<znVector> positions_;
};

znWriteBracket::znWriteBracket(znModel* model)
    : model_(model), previous_(zn_World->CurrentModel()) {
    Euler().SetCurrentModel(model_);
    try {
        const znHistory* history = model_->History();
        if (history != nullptr && history->State() != znHistory::kClosed) {
            mark_ = zn_World->HistoryOps()->NewMark();
        } else {
            zn_World->HistoryOps()->Open(model_, 1);
            step_ = true;
        }
    } catch (...) {
        Euler().SetCurrentModel(previous_);
        throw;
    }
}

znWriteBracket::~znWriteBracket() {
    try {
        TakeBack();
    } catch (...) {
        // The build's own failure is the one reported.
    }
    Euler().SetCurrentModel(previous_);
}

void znWriteBracket::TakeBack() {
    if (mark_ > 0) {
        const int mark = mark_;
        mark_ = 0;
        zn_World->HistoryOps()->DropMark(mark);
    } else if (step_) {
        step_ = false;
        zn_World->HistoryOps()->Cancel(model_);
    }
    if (kept_) {
        const std::unique_ptr<Kept> kept = std::move(kept_);
        kept->GiveBack();
    }
}

void znWriteBracket::Keep(znShell* shell) {
    kept_ = std::make_unique<Kept>(shell);
}
