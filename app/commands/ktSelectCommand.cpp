#include "ktSelectCommand.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>

#include "ktModelingCommand.h"
#include "ktScene.h"
#include "znArray.h"
#include "znAtData.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// The element of that kind and id in the current model, or null.
znElem* Resolve(int kind, int id) {
    znModel* model = CurrentModel();
    if (model == nullptr || model->ElementTable() == nullptr) return nullptr;
    return model->ElementTable()->Find(kind, id);
}

// A rounded partner carries "S$PairShell" with a role other than 0; it is reached through
// its polygon shell and never selected itself.
bool IsRoundedPartner(const znShell* shell) {
    const znAtDataPtr pair = shell->GetAttr(ktModelingCommand::kPairShell);
    if (!pair || pair->ValueType() != 1 || pair->Count() < 1) return false;
    return static_cast<const std::int32_t*>(pair->Data())[0] != 0;
}

template <class T>
void AppendRing(T* head, std::vector<int>& ids) {
    for (T* e = head; e != nullptr; e = e->Next()) ids.push_back(e->Id());
}

// Pick rectangle sides in pixels: points and lines need more room than faces to be hit.
int PickSize(int kind) {
    switch (kind) {
        case ZN_KIND_VERTEX:
            return 12;
        case ZN_KIND_EDGE:
            return 10;
        default:
            return 8;
    }
}

}  // namespace

ktSelectCommand::ktSelectCommand(int kind, int readyStatus, const char* className)
    : kind_(kind), readyStatus_(readyStatus), className_(className) {
    status_ = readyStatus;
}

ktSCmdShell::ktSCmdShell() : ktSelectCommand(ZN_KIND_SHELL, 28, "ktSCmdShell") {}
ktSCmdFace::ktSCmdFace() : ktSelectCommand(ZN_KIND_FACE, 29, "ktSCmdFace") {}
ktSCmdEdge::ktSCmdEdge() : ktSelectCommand(ZN_KIND_EDGE, 30, "ktSCmdEdge") {}
ktSCmdVertex::ktSCmdVertex() : ktSelectCommand(ZN_KIND_VERTEX, 31, "ktSCmdVertex") {}

// ---- command state ------------------------------------------------------------------

void ktSelectCommand::ForgetClick() {
    pickX_ = pickY_ = pickWidth_ = pickHeight_ = -1;
}

int ktSelectCommand::Init() {
    debug_.clear();
    selection_.reset();
    allSelected_ = 0;
    status_ = readyStatus_;
    dragStat_ = 1;
    ForgetClick();
    return 0;
}

int ktSelectCommand::Start() {
    dragStat_ = 1;
    ForgetClick();
    return 0;
}

int ktSelectCommand::ButtonUp(int x, int y, int) {
    dragStat_ = 4;
    pickX_ = x;
    pickY_ = y;
    pickWidth_ = pickHeight_ = PickSize(kind_);
    return 0;
}

const char* ktSelectCommand::DebugString() { return DebugWithState(className_); }

// ---- picking ------------------------------------------------------------------------

std::optional<ktElemList> ktSelectCommand::Pick(int max) {
    if (scene_ == nullptr) {
        status_ = 12;
        return std::nullopt;
    }
    if (pickWidth_ <= 0 || pickHeight_ <= 0) {
        status_ = 10;
        return std::nullopt;
    }
    // Picking draws: without a current context there is nothing to draw into.
    if (scene_->MakeCurrent(nullptr) != 0) {
        status_ = 74;
        return std::nullopt;
    }
    const std::unique_ptr<znArray<znElem*>> found(
        scene_->Pick(kind_, pickX_, pickY_, pickWidth_, pickHeight_));
    if (!found) return std::nullopt;
    // Nearest first: the first max of them are the nearest.
    const int keep = std::clamp(max, 0, found->Size());
    return ktElemList(found->Data(), found->Data() + keep);
}

// ---- the selection ------------------------------------------------------------------

bool ktSelectCommand::Accepts(const znElem* elem) const {
    return elem != nullptr && elem->Type() == kind_ && elem->Id() != 0 && Resolve(kind_, elem->Id()) == elem;
}

std::vector<int> ktSelectCommand::LiveIds() const {
    std::vector<int> live;
    if (!selection_) return live;
    live.reserve(selection_->size());
    for (int id : *selection_)
        if (Resolve(kind_, id) != nullptr) live.push_back(id);
    return live;
}

int ktSelectCommand::Clear() {
    allSelected_ = 0;
    selection_.reset();
    return 0;
}

int ktSelectCommand::SelectAll() {
    Clear();
    allSelected_ = 1;
    znModel* model = CurrentModel();
    if (model == nullptr) {
        allSelected_ = 0;
        return 0;
    }
    std::vector<int> ids;
    for (znShell* shell = model->FirstShell(); shell != nullptr; shell = shell->Next()) {
        if (IsRoundedPartner(shell)) continue;
        switch (kind_) {
            case ZN_KIND_SHELL:
                ids.push_back(shell->Id());
                break;
            case ZN_KIND_FACE:
                AppendRing(shell->FaceRing(), ids);
                break;
            case ZN_KIND_EDGE:
                AppendRing(shell->EdgeRing(), ids);
                break;
            case ZN_KIND_VERTEX:
                AppendRing(shell->VertexRing(), ids);
                break;
            default:
                break;
        }
    }
    selection_ = std::move(ids);
    return 0;
}

int ktSelectCommand::Set(const ktElemList* list) {
    allSelected_ = 0;
    if (list == nullptr) return Clear();
    std::vector<int> ids;
    for (const znElem* e : *list)
        if (Accepts(e)) ids.push_back(e->Id());
    selection_ = std::move(ids);
    return 0;
}

int ktSelectCommand::Count() const { return static_cast<int>(LiveIds().size()); }

std::optional<ktElemList> ktSelectCommand::GetSelection() const {
    if (!selection_) return std::nullopt;
    ktElemList elems;
    for (int id : *selection_)
        if (znElem* e = Resolve(kind_, id)) elems.push_back(e);
    if (elems.empty()) return std::nullopt;
    return elems;
}

int ktSelectCommand::Add(const ktElemList* list) {
    allSelected_ = 0;
    if (list == nullptr || list->empty()) return 0;
    std::vector<int> ids = LiveIds();
    if (ids.empty()) return Set(list);
    std::unordered_set<int> held(ids.begin(), ids.end());
    for (const znElem* e : *list)
        if (Accepts(e) && held.insert(e->Id()).second) ids.push_back(e->Id());
    selection_ = std::move(ids);
    return 0;
}

int ktSelectCommand::Toggle(const ktElemList* list) {
    allSelected_ = 0;
    if (list == nullptr || list->empty()) return 0;
    std::vector<int> ids = LiveIds();
    if (ids.empty()) return Set(list);
    // An element that empties the selection does not turn the rest of the list into a
    // Set: later elements of other kinds are still ignored.
    for (const znElem* e : *list) {
        if (!Accepts(e)) continue;
        const auto at = std::find(ids.begin(), ids.end(), e->Id());
        if (at != ids.end())
            ids.erase(at);
        else
            ids.push_back(e->Id());
    }
    selection_ = std::move(ids);
    return 0;
}
