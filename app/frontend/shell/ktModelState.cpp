#include "ktModelState.h"

#include "znAtValues.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znOpData.h"
#include "znWorld.h"

namespace {

// Whether the node's records from the index on are marks only.
bool OnlyMarks(const znHistoryNode& node, int from) {
    for (int i = from; i < node.RecordCount(); ++i) {
        if (node.Record(i)->Index() != ZN_OP_NOP) return false;
    }
    return true;
}

}  // namespace

ktModelPosition ktModelPosition::Now() {
    ktModelPosition at;
    at.model_ = CurrentModel();
    if (at.model_ == nullptr) return at;
    at.history_ = at.model_->History();
    if (at.history_ != nullptr && at.history_->Current() != nullptr) {
        at.node_ = at.history_->Current()->Id();
        at.records_ = at.history_->Current()->RecordCount();
    }
    for (std::size_t i = 0; i < kDisplayAttributes.size(); ++i) {
        const znAtDataPtr value = at.model_->GetAttr(kDisplayAttributes[i]);
        if (!value) continue;
        Setting& setting = at.settings_[i];
        setting.present = true;
        if (value->ValueType() == 2) {
            const auto* data = static_cast<const double*>(value->Data());
            setting.values.assign(data, data + value->Count());
        }
    }
    return at;
}

bool ktModelPosition::ModelChanged() const {
    const ktModelPosition now = Now();
    if (now.model_ != model_ || now.history_ != history_ || now.settings_ != settings_) return true;
    if (history_ == nullptr || history_->Current() == nullptr) return false;
    // Node numbers are never handed out twice: the node of that number is the one the
    // position was taken at, wherever it is in the chain now. Steps done or redone since
    // (or none): back from the current node to the old one.
    bool changes = false;
    for (const znHistoryNode* n = history_->Current(); n != nullptr; n = n->Prev()) {
        if (n->Id() == node_)
            return changes || n->RecordCount() < records_ || !OnlyMarks(*n, records_);
        changes = changes || !OnlyMarks(*n, 0);
    }
    // Steps undone since: on from the current node up to the old one, which was undone
    // whole.
    changes = false;
    for (const znHistoryNode* n = history_->Current()->Next(); n != nullptr; n = n->Next()) {
        changes = changes || !OnlyMarks(*n, 0);
        if (n->Id() == node_) return changes || n->RecordCount() != records_;
    }
    // The old step is gone from the chain: the history was cut back past it.
    return true;
}

ktDisplayTypesScope::ktDisplayTypesScope() {
    const znModel* model = CurrentModel();
    if (model == nullptr) return;
    for (const char* name : kDisplayAttributes) {
        // A model without the setting is written as it always was.
        if (!model->GetAttr(name) || zn_World->FindAttrType(name)) continue;
        const znAtDataPtr prototype(new znAtReal(name));
        zn_World->RegisterAttrType(prototype.Get());
        registered_.push_back(name);
    }
}

ktDisplayTypesScope::~ktDisplayTypesScope() {
    if (zn_World == nullptr) return;
    for (const char* name : registered_) zn_World->UnregisterAttrType(name);
}
