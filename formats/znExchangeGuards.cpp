// The guards the exchange formats' readers and writers share.
#include "znExchangeGuards.h"

#include <bit>
#include <cstdint>
#include <iterator>
#include <new>
#include <vector>

#include "znAtData.h"
#include "znAtHash.h"
#include "znBasic.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znElemAttrs.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znReadRefusal.h"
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

// Numbers as they were: the positions of vertices' points and, of a shell a transform is
// to move, also the geometric values (points, normals, matrices) of its elements. A
// transform puts new values in place of these, so the values themselves are held;
// positions change in place and are copied. Each is kept with the kind and id of its
// element and given back, after the step is taken back, to the element found again under
// them; one that is not found any more is left as it is. Only the elements that carry
// such values are held: most carry none, and a shell of a million faces must not cost a
// list of every element.
class znWriteBracket::Kept {
  public:
    explicit Kept(znModel* model) : model_(model) {}

    // The values of every element of the shell and the positions of its vertices.
    void AddShell(znShell& shell) {
        if (positions_.empty()) ring_ = shell.Id();
        Walk(shell, [&](znElem& elem) {
            const znAtHash* table = elem.AttrTable();
            if (table == nullptr) return;
            const znArray<znAtDataPtr> list = table->List();
            for (int i = 0; i < list.Size(); ++i) {
                if (znIsTransformedValue(*list[i]))
                    values_.push_back({elem.Type(), elem.Id(), list[i]});
            }
        });
    }

    void AddPosition(const znVertex& v) {
        const znPtData* data = PositionData(v);
        positions_.push_back({v.Id(), data != nullptr ? data->Position() : znVector()});
    }

    void GiveBack() {
        const znElHash& table = *model_->ElementTable();
        constexpr int kDirectNoHook = znElem::kAttrDirect | znElem::kAttrNoHook;
        for (const Value& kept : values_) {
            znElem* elem = table.Find(kept.type, kept.id);
            if (elem == nullptr || elem->Type() != kept.type) continue;
            const znAtHash* attrs = elem->AttrTable();
            const znAtDataPtr now =
                attrs != nullptr ? attrs->Find(kept.value->Name()) : znAtDataPtr();
            if (now.Get() == kept.value.Get()) continue;
            elem->znElem::RemoveAttr(kept.value->Name(), kDirectNoHook);
            elem->znElem::SetAttr(kept.value.Get(), kDirectNoHook);
        }
        // The vertices of a shell kept whole are where they were in its ring unless the
        // step taken back changed the ring; the others are looked up by their ids.
        znShell* shell = ring_ != 0 ? model_->FindShell(ring_) : nullptr;
        znVertex* v = shell != nullptr ? shell->VertexRing() : nullptr;
        for (const Position& kept : positions_) {
            znVertex* at = v != nullptr && v->Id() == kept.id ? v : nullptr;
            if (at == nullptr) {
                znElem* found = table.Find(ZN_KIND_VERTEX, kept.id);
                at = found != nullptr && found->Type() == ZN_KIND_VERTEX
                         ? static_cast<znVertex*>(found)
                         : nullptr;
            }
            if (at != nullptr) {
                if (znPtData* data = PositionData(*at)) {
                    if (!SameBits(data->Position(), kept.position))
                        data->SetPosition(kept.position);
                }
            }
            v = at != nullptr ? at->Next() : nullptr;
        }
    }

  private:
    struct Value {
        int type;
        int id;
        znAtDataPtr value;
    };
    struct Position {
        int id;
        znVector position;
    };

    static znPtData* PositionData(const znVertex& v) {
        znPoint* point = v.Point();
        znPtData* data = point != nullptr ? point->Data() : nullptr;
        return data != nullptr && !data->IsParametric() ? data : nullptr;
    }

    static bool SameBits(const znVector& a, const znVector& b) {
        for (int i = 0; i < 3; ++i) {
            if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
                return false;
        }
        return true;
    }

    // Every element whose values a transform changes, the positions of the vertices kept
    // on the way, in ring order.
    template <class Visit>
    void Walk(znShell& shell, Visit&& visit) {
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
        for (znVertex* v = shell.VertexRing(); v != nullptr; v = v->Next()) {
            visit(*v);
            AddPosition(*v);
        }
    }

    znModel* model_;
    int ring_ = 0;  // the shell kept whole, whose vertex ring the positions follow
    std::vector<Value> values_;
    std::vector<Position> positions_;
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
    if (!kept_) kept_ = std::make_unique<Kept>(model_);
    kept_->AddShell(*shell);
}

void znWriteBracket::Place(znShell* shell, const znMatrix& placement) {
    Keep(shell);
    // The Euler module refuses such a matrix by its own checks, whose words would name no
    // more than a save that failed.
    constexpr const char* kWords =
        "グループの配置の行列が特異に近いか、形状をその位置に移すと座標が扱える数値の範囲を超えるため、"
        "形状をその位置に置けません";
    try {
        Euler().TransformShell(shell, placement);
    } catch (const znErrInvEuler&) {
        znNoteRefusal(kWords);
        throw;
    } catch (const znErrInvMatrix&) {
        znNoteRefusal(kWords);
        throw;
    }
}

void znWriteBracket::KeepPosition(znVertex* vertex) {
    if (!kept_) kept_ = std::make_unique<Kept>(model_);
    kept_->AddPosition(*vertex);
}
