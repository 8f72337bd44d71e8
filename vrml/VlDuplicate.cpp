#include "VlDuplicate.h"

#include "VlDiagnostics.h"
#include "VlNode.h"

VlNodeDuplicator::VlNodeDuplicator(VlNode* source_) : source(source_) {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

int VlNodeDuplicator::Duplicate() {
    if (source == nullptr) {
        duplicate = nullptr;
        return 0;
    }
    if (source->GetRefCount() != references) {
        VlReport(VlChannel::kError, "VlNodeDuplicator::Duplicate()\n");
        VlReportf(VlChannel::kError, "  RefCount Mismatch %d %d\n", references,
                  source->GetRefCount());
    }
    duplicate = source->Duplicate();
    if (duplicate == nullptr) return 1;
    duplicate->SetRefCount(references);
    return 0;
}

VlNodeDuplicator* VlDuplicateMap::Find(const VlNode* node) const {
    const auto found = index_.find(node);
    return found != index_.end() ? entries_[found->second].get() : nullptr;
}

VlNodeDuplicator& VlDuplicateMap::Append(VlNode* node) {
    index_.emplace(node, entries_.size());
    entries_.push_back(std::make_unique<VlNodeDuplicator>(node));
    return *entries_.back();
}

bool VlDuplicateMap::Enter(const char* operation) {
    if (depth_ >= kMaxDepth) {
        if (!reportedDeep_) {
            VlReportf(VlChannel::kError, "%s\n", operation);
            VlReportf(VlChannel::kError, "  Node graph deeper than %d levels.\n", kMaxDepth);
            reportedDeep_ = true;
        }
        return false;
    }
    ++depth_;
    return true;
}

VlNode* VlApplyDuplicate(VlDuplicateMap* map, VlNode* node) {
    VlNodeDuplicator* entry = map != nullptr ? map->Find(node) : nullptr;
    if (entry == nullptr) {
        VlReport(VlChannel::kError, "VlApplyDuplicate()\n");
        VlReport(VlChannel::kError, "  Node not found.\n");
        return nullptr;
    }
    ++entry->applied;
    return entry->duplicate;
}

VlNode* VlFindDuplicate(const VlDuplicateMap& map, const VlNode* node) {
    const VlNodeDuplicator* entry = map.Find(node);
    return entry != nullptr ? entry->duplicate : nullptr;
}

VlNode* VlApplyDuplicateHeld(VlDuplicateMap* map, VlNode* node) {
    VlNode* duplicate = VlApplyDuplicate(map, node);
    if (duplicate == nullptr) return nullptr;
    VlNodeDuplicator* entry = map->Find(node);
    if (!entry->membersApplied) {
        entry->membersApplied = true;
        duplicate->ApplyDuplicateMembers(map);
    }
    return duplicate;
}
