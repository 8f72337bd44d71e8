#include "VlDuplicate.h"

#include <utility>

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

namespace {

// The last number a map was given.
unsigned long lastMapMark = 0;

}  // namespace

VlDuplicateMap::VlDuplicateMap() : mark_(++lastMapMark) {}

void VlDuplicateMap::RestoreMarks() {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (entry->source == nullptr) continue;
        entry->source->duplicateMark_ = entry->previousMark;
        entry->source->duplicateEntry_ = entry->previousEntry;
    }
}

const VlNodeDuplicator* VlDuplicateMap::Find(const VlNode* node) const {
    if (node == nullptr || node->duplicateMark_ != mark_) return nullptr;
    return &entries_[node->duplicateEntry_];
}

VlNodeDuplicator* VlDuplicateMap::Find(const VlNode* node) {
    return const_cast<VlNodeDuplicator*>(std::as_const(*this).Find(node));
}

VlNodeDuplicator& VlDuplicateMap::Append(VlNode* node) {
    VlNodeDuplicator& entry = entries_.emplace_back(node);
    if (node != nullptr) {
        entry.previousMark = std::exchange(node->duplicateMark_, mark_);
        entry.previousEntry = std::exchange(node->duplicateEntry_, entries_.size() - 1);
    }
    return entry;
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

namespace {

// VlApplyDuplicate on the entry found for a node, null when there is none.
VlNode* Apply(VlNodeDuplicator* entry) {
    if (entry == nullptr) {
        VlReport(VlChannel::kError, "VlApplyDuplicate()\n");
        VlReport(VlChannel::kError, "  Node not found.\n");
        return nullptr;
    }
    ++entry->applied;
    return entry->duplicate;
}

}  // namespace

VlNode* VlApplyDuplicate(VlDuplicateMap* map, VlNode* node) {
    return Apply(map != nullptr ? map->Find(node) : nullptr);
}

VlNode* VlFindDuplicate(const VlDuplicateMap& map, const VlNode* node) {
    const VlNodeDuplicator* entry = map.Find(node);
    return entry != nullptr ? entry->duplicate : nullptr;
}

VlNode* VlApplyDuplicateHeld(VlDuplicateMap* map, VlNode* node) {
    VlNodeDuplicator* entry = map->Find(node);
    VlNode* duplicate = Apply(entry);
    if (duplicate == nullptr) return nullptr;
    if (!entry->membersApplied) {
        entry->membersApplied = true;
        duplicate->ApplyDuplicateMembers(map);
    }
    return duplicate;
}
