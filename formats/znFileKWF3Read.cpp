// The KWF3 reader driver: the file, the root, the model, the history step and what comes
// after the element passes.
#include "znFileKWF3Read.h"

#include <xercesc/dom/DOMElement.hpp>

#include <iterator>
#include <new>
#include <vector>

#include "znAtData.h"
#include "znCurve.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileBytes.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znModel.h"
#include "znPoint.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znWorld.h"
#include "znXmlText.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Read";
constexpr int kLineNoRoot = 1320;
constexpr int kLineModeWithHistory = 1330;
constexpr int kLineBadScale = 1340;
constexpr int kLineGroupsTooDeep = 1350;

znFileKWF3Read::PassHook& Hook() {
    static znFileKWF3Read::PassHook hook;
    return hook;
}

znEuler& Euler() {
    return *zn_World->Euler();
}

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

// Everything a read changes outside its history step, and the step itself: taken when
// the read begins, given back unless the read commits.
class znFileKWF3Read::Transaction {
  public:
    Transaction() = default;
    ~Transaction() {
        if (!committed_) Rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Takes the target, or makes a model without a history, makes it current, raises its
    // tolerance to the document's precision (0.001 single, the distance tolerance double)
    // for the read and opens a cancellable step.
    znModel* Begin(znModel* target, bool doublePrecision) {
        previous_ = zn_World->CurrentModel();
        if (zn_Eps != nullptr) elemTolerance_ = zn_Eps->ElemTol();
        if (target != nullptr) {
            model_ = target;
            scene_.Take(*model_);
        } else {
            model_ = Euler().CreateModel(0);
            if (model_ == nullptr) throw std::bad_alloc();
            made_ = true;
        }
        tolerance_ = model_->Tolerance();
        scale_ = model_->Scale();
        Euler().SetCurrentModel(model_);
        const znEps& eps = znEps::Current();
        const double wanted = doublePrecision ? eps.DistTol() : eps.AngleTol();
        if (model_->Tolerance() < wanted) {
            if (!made_) ownTolerances_.Collect(*model_);
            raisedTo_ = wanted;
            model_->SetTolerance(wanted);
            if (zn_Eps != nullptr) zn_Eps->SetElemTol(wanted);
        }
        zn_World->HistoryOps()->Open(model_, 1);
        stepOpen_ = true;
        return model_;
    }

    void CloseStep() {
        zn_World->HistoryOps()->Close(model_);
        stepOpen_ = false;
    }

    // After the step: a model the read made keeps a history from here on unless
    // giveHistory is false.
    void Commit(bool giveHistory) {
        if (made_ && giveHistory) Euler().CreateHistory(model_);
        if (raisedTo_ > 0.0) ownTolerances_.Spread(raisedTo_);
        Euler().SetCurrentModel(previous_);
        committed_ = true;
    }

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
                scene_.Restore(*model_);
                model_->SetTolerance(tolerance_);
                model_->SetScale(scale_);
                Euler().SetCurrentModel(previous_);
            }
        } catch (...) {
        }
        if (zn_Eps != nullptr) zn_Eps->SetElemTol(elemTolerance_);
    }

    znModel* model_ = nullptr;
    znModel* previous_ = nullptr;
    bool made_ = false;
    bool stepOpen_ = false;
    bool committed_ = false;
    double tolerance_ = 0.0;
    double scale_ = 1.0;
    double elemTolerance_ = 0.0;
    double raisedTo_ = 0.0;
    SceneSnapshot scene_;
    OwnTolerances ownTolerances_;
};

znFileKWF3Read::znFileKWF3Read() = default;
znFileKWF3Read::~znFileKWF3Read() = default;

void znFileKWF3Read::SetPassHook(PassHook hook) {
    Hook() = std::move(hook);
}

void znFileKWF3Read::Pass(std::string_view name) {
    if (Hook()) Hook()(*this, name);
}

znModel* znFileKWF3Read::Read(znModel* target, const char* path, int mode,
                              znArray<znShell*>* newShells, int* plainOut, int* doubleOut) {
    int plain = 0;
    {
        const std::vector<char> bytes = znReadFileBytes(path, &plain);
        document_ = znKWF3::Document::Parse(std::string_view(bytes.data(), bytes.size()));
    }
    xercesc::DOMElement* root = document_->Root();
    if (root == nullptr) throw znErrInvFormat(kUnit, kLineNoRoot);
    readMode_ = mode & 3;
    nameConflictMode_ = mode & 12;
    if (readMode_ == 2 && target != nullptr && target->History() != nullptr)
        throw znErrInvModel(kUnit, kLineModeWithHistory);
    doublePrecision_ = znKWF3::Attribute(root, znKWF3::kPrecisionAttr) == znKWF3::kDoubleValue;
    double scale = 1.0;
    if (const char16_t* text = znKWF3::FindAttribute(root, znKWF3::kScaleAttr)) {
        scale = znKWF3::ParseDouble(std::u16string_view(text));
        if (!(scale > 0.0)) throw znErrInvFormat(kUnit, kLineBadScale);
    }
    // The stamps a file carries would pass for the reader's own.
    document_->RemoveBookkeeping();
    hasTarget_ =
        target != nullptr && (target->FirstShell() != nullptr || target->FirstGroup() != nullptr);
    if (target != nullptr) basePath_ = path;

    Transaction transaction;
    model_ = transaction.Begin(target, doublePrecision_);
    shellCounter_ = hasTarget_ ? model_->IdCounter(ZN_KIND_SHELL) : 0;
    const double targetScale = hasTarget_ ? model_->Scale() : 1.0;
    roundShells_.clear();

    RunPasses(root);

    const znArray<znShell*> read = ShellsRead();
    if (hasTarget_) {
        const double ratio = scale / targetScale;
        if (ratio != 1.0) {
            for (int i = 0; i < read.Size(); ++i)
                Euler().ScaleShell(read[i], znVector(0.0, 0.0, 0.0), ratio);
        }
    } else {
        // Recorded only: a new model's geometry stays as written.
        model_->SetScale(scale);
    }
    Round(read);
    roundShells_.clear();
    const znArray<znShell*> result = hasTarget_ ? read : model_->GetShells();
    transaction.CloseStep();
    transaction.Commit(readMode_ != 2);

    if (newShells != nullptr) *newShells = result;
    if (plainOut != nullptr) *plainOut = plain;
    if (doubleOut != nullptr) *doubleOut = doublePrecision_ ? 1 : 0;
    return model_;
}

void znFileKWF3Read::RunPasses(xercesc::DOMElement* root) {
    if (!hasTarget_) {
        Pass("ReadCoordSystems");
        ReadCoordSystems(root);
    }
    Pass("ReadMaterials");
    ReadMaterials(root);
    Pass("ReadTextures");
    ReadTextures(root);
    Pass("ReadLinks");
    ReadLinks(root);
    Pass("ReadEnvironment");
    ReadEnvironment(root);
    Pass("ReadGroup");
    ReadGroup(root, nullptr);
    Pass("ResolveGroupRefs");
    ResolveGroupRefs(root);
}

znArray<znShell*> znFileKWF3Read::ShellsRead() const {
    znArray<znShell*> shells;
    for (znShell* s = model_->FirstShell(); s != nullptr; s = s->Next()) {
        if (s->Id() > shellCounter_) shells.Append(s);
    }
    return shells;
}

void znFileKWF3Read::Round(const znArray<znShell*>& shells) {
    if (readMode_ != 1 && readMode_ != 2) return;
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    znSceneAttrModule* scene = Scene();
    // Rounding in the order of the ring; a copy joins the ring at its head, ahead of
    // every shell still to come, and carries no mark.
    std::vector<znShell*> marked;
    for (int i = 0; i < shells.Size(); ++i) {
        if (IsMarkedForRounding(shells[i])) marked.push_back(shells[i]);
    }
    if (marked.empty()) return;
    for (znShell* shell : marked) {
        znSs* ss = shell->SurfaceSet();
        if (ss == nullptr) continue;
        if (readMode_ == 1) {
            ops.RoundShell(ss);
            continue;
        }
        znSs* copy = ops.CopyShell(ss);
        ops.RoundShell(copy);
        ops.LinkRoundShell(ss, copy);
        if (scene != nullptr) {
            const int hidden = scene->GetVisibilityOff(shell);
            scene->SetVisibilityOff(shell, 1);
            scene->SetVisibilityOff(copy->Shell(), hidden);
        }
    }
}

// ---- shared services ------------------------------------------------------------------

znSceneAttrModule* znFileKWF3Read::Scene() {
    return zn_World != nullptr ? dynamic_cast<znSceneAttrModule*>(zn_World->Module(0)) : nullptr;
}

namespace {

int ReadStamp(const xercesc::DOMElement* element, const char16_t* name) {
    int value = 0;
    znKWF3::ReadIntList(znKWF3::Attribute(element, name), nullptr, &value, 1);
    return value;
}

}  // namespace

int znFileKWF3Read::GetZnID(const xercesc::DOMElement* element) {
    return ReadStamp(element, znKWF3::kZnIDAttr);
}

int znFileKWF3Read::GetZnIX(const xercesc::DOMElement* element) {
    return ReadStamp(element, znKWF3::kZnIXAttr);
}

void znFileKWF3Read::SetZnID(xercesc::DOMElement* element, int id) {
    znKWF3::SetIntAttribute(element, znKWF3::kZnIDAttr, id);
}

void znFileKWF3Read::SetZnIX(xercesc::DOMElement* element, int index) {
    znKWF3::SetIntAttribute(element, znKWF3::kZnIXAttr, index);
}

void znFileKWF3Read::ReadId(const xercesc::DOMElement* element, znElem* kernelElement) {
    const std::u16string_view id = znKWF3::Attribute(element, znKWF3::kIdAttr);
    if (id.empty() || id.front() == u'_') return;
    if (znSceneAttrModule* scene = Scene())
        scene->SetUserID(kernelElement, znUtf16ToUtf8(id).c_str());
}

void znFileKWF3Read::ApplySceneIndices(znElem* element, int material, int texture, int link) {
    znSceneAttrModule* scene = Scene();
    if (scene == nullptr) return;
    if (material > 0) scene->SetMaterialIndex(element, material);
    if (texture != 0 && element->Type() == ZN_KIND_FACE)
        scene->SetTextureIndex(static_cast<znFace*>(element), texture > 0 ? texture : -texture,
                               texture < 0 ? 1 : 0);
    if (link > 0) scene->SetLinkIndex(element, link);
}

void znFileKWF3Read::MarkForRounding(const znShell* shell) {
    roundShells_.insert(shell->Id());
}

bool znFileKWF3Read::IsMarkedForRounding(const znShell* shell) const {
    return roundShells_.count(shell->Id()) != 0;
}

znFileKWF3Read::GroupLevel::GroupLevel(znFileKWF3Read& reader) : reader_(reader) {
    if (reader_.groupDepth_ >= kMaxGroupDepth) throw znErrInvFormat(kUnit, kLineGroupsTooDeep);
    ++reader_.groupDepth_;
}

void znFileKWF3Read::ShellState::Clear() {
    points = znArray<znPoint*>();
    extraPoints = znArray<znVector>();
    tmpVertices.clear();
    noGeometryFaces.clear();
}
