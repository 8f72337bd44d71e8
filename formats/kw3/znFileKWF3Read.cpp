// The KWF3 reader driver: the file, the root, the model, the history step and what comes
// after the element passes.
#include "znFileKWF3Read.h"

#include <xercesc/dom/DOMElement.hpp>

#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "znAtData.h"
#include "znCurve.h"
#include "znEps.h"
#include "znError.h"
#include "znExchangeGuards.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileBytes.h"
#include "znHistory.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znReadOrder.h"
#include "znReadRefusal.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znShellExchange.h"
#include "znWorld.h"
#include "znTextCodec.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Read";
constexpr int kLineVrmlText = 1310;
constexpr int kLineNoRoot = 1320;
constexpr int kLineModeWithHistory = 1330;
constexpr int kLineBadScale = 1340;
constexpr int kLineGroupsTooDeep = 1350;

znFileKWF3Read::PassHook& Hook() {
    static znFileKWF3Read::PassHook hook;
    return hook;
}

}  // namespace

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
        const std::string_view text(bytes.data(), bytes.size());
        // Text of the other exchange format, named as this one: the parser would only say
        // that it is no XML.
        if (text.starts_with("#VRML"))
            znRefuse<znErrFileNoRead>(kUnit, kLineVrmlText,
                                      "the file holds VRML text, not a KWF3 document (named "
                                      ".wrl, it opens as a VRML97 scene)");
        document_ = znKWF3::Document::Parse(text, znKWF3::Document::TableMode::kAside);
    }
    xercesc::DOMElement* root = document_->Root();
    if (root == nullptr) {
        const znReadPlace place(znKWF3::ElementPlace, document_->TopElement());
        znRefuse<znErrInvFormat>(kUnit, kLineNoRoot, "the document's top element must be KWF3");
    }
    readMode_ = mode & 3;
    nameConflictMode_ = mode & 12;
    if (readMode_ == 2 && target != nullptr && target->History() != nullptr)
        znRefuse<znErrInvModel>(kUnit, kLineModeWithHistory,
                                "this read mode needs a model without a history");
    doublePrecision_ = znKWF3::Attribute(root, znKWF3::kPrecisionAttr) == znKWF3::kDoubleValue;
    double scale = 1.0;
    if (const char16_t* text = znKWF3::FindAttribute(root, znKWF3::kScaleAttr)) {
        const znReadPlace place(znKWF3::ElementPlace, root);
        scale = znKWF3::ParseDouble(std::u16string_view(text));
        if (!(scale > 0.0))
            znRefuse<znErrInvFormat>(kUnit, kLineBadScale, "the scale is not above 0");
    }
    // The stamps a file carries would pass for the reader's own.
    document_->RemoveBookkeeping();
    hasTarget_ =
        target != nullptr && (target->FirstShell() != nullptr || target->FirstGroup() != nullptr);
    if (target != nullptr) basePath_ = path;

    znReadGuard transaction;
    const znEps& eps = znEps::Current();
    model_ = transaction.Begin(target, doublePrecision_ ? eps.DistTol() : eps.AngleTol());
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
    // A new model's shells and groups iterate in the order the document gives them, the
    // rounded copies after them, as they were made.
    if (!hasTarget_) znExchange::TurnToFirstMade(*model_);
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
    // Rounding in the order of the ring; a copy joins the ring at its head, ahead of
    // every shell still to come, and carries no mark.
    std::vector<znShell*> marked;
    for (int i = 0; i < shells.Size(); ++i) {
        if (IsMarkedForRounding(shells[i])) marked.push_back(shells[i]);
    }
    for (znShell* shell : marked) {
        const znReadPlace place("rounding of a Zentrac shell");
        znExchange::RoundZentracShell(shell, readMode_);
    }
}

// ---- shared services ------------------------------------------------------------------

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
    if (reader_.groupDepth_ >= kMaxGroupDepth)
        znRefuse<znErrInvFormat>(kUnit, kLineGroupsTooDeep,
                                 "groups nest more than " + std::to_string(kMaxGroupDepth) +
                                     " deep");
    ++reader_.groupDepth_;
}

void znFileKWF3Read::ShellState::Clear() {
    points = znArray<znPoint*>();
    extraPoints = znArray<znVector>();
    tmpVertices.clear();
    noGeometryFaces.clear();
    runs = znArray<int>();
    listedEdges.clear();
}
