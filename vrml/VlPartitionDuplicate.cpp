// The partition's deep copy for PROTO instances (VlDuplicate.h).
#include <string>

#include "VlDiagnostics.h"
#include "VlDuplicate.h"
#include "VlFieldFactory.h"
#include "VlPartition.h"

namespace {

void ReportDuplicate(const char* step) {
    VlReport(VlChannel::kError, "VlPartition::Duplicate()\n");
    VlReportf(VlChannel::kError, "  %s\n", step);
}

}  // namespace

std::unique_ptr<VlPartition> VlPartition::DuplicateFrom() {
    auto copy = std::make_unique<VlPartition>();
    VlDuplicateMap map;
    // Clones that no pointer of the copy reached: let go of once counting is back.
    std::vector<VlNode*> unreached;
    {
        // Setting node-valued fields while cloning and mapping neither adds nor releases
        // references: the counts are set from what the copy holds.
        const VlNode::CountingStepScope uncounted(0);
        BuildDuplicateMap(&map);
        copy->SetName(name_.c_str());
        for (VlNode* node : roots_)
            copy->AppendNode(node);
        if (DuplicateNode(&map) != 0) ReportDuplicate("DuplicateNode()");
        if (copy->ApplyDuplicate(&map) != 0) ReportDuplicate("ApplyDuplicate()");
        if (VerifyDuplicate(&map) != 0) ReportDuplicate("VerifyDuplicate()");
        for (int i = 0; i < map.GetCount(); ++i) {
            VlNodeDuplicator& entry = map.GetEntry(i);
            if (entry.duplicate == nullptr) continue;
            if (entry.applied > 0) {
                entry.duplicate->SetRefCount(entry.applied);
                continue;
            }
            // Its members still name the source's nodes, uncounted: they are dropped
            // before it goes.
            for (int m = 0; m < entry.duplicate->GetMemberCount(); ++m)
                entry.duplicate->GetMember(m).field->ReleaseNodes();
            unreached.push_back(entry.duplicate);
            entry.duplicate = nullptr;
        }
    }
    for (VlNode* node : unreached) {
        node->SetRefCount(1);
        node->Release();
    }
    copy->fields_ = CopyDeclarations(fields_);
    copy->eventIns_ = CopyDeclarations(eventIns_);
    copy->eventOuts_ = CopyDeclarations(eventOuts_);
    copy->AddBindings(&copy->isFields_, DuplicateIsTable(isFields_, map));
    copy->AddBindings(&copy->isEventIns_, DuplicateIsTable(isEventIns_, map));
    copy->AddBindings(&copy->isEventOuts_, DuplicateIsTable(isEventOuts_, map));
    CopyRoutes(*copy, map);
    CopyLabels(*copy, &map);
    map.RestoreMarks();
    copy->protoOwner_ = protoOwner_ != nullptr ? protoOwner_ : this;
    return copy;
}

VlDuplicateMap* VlPartition::BuildDuplicateMap(VlDuplicateMap* map) {
    for (VlNode* node : roots_) {
        if (node != nullptr) map = node->BuildDuplicateMap(map);
    }
    return map;
}

int VlPartition::DuplicateNode(VlDuplicateMap* map) {
    for (int i = 0; i < map->GetCount(); ++i) {
        if (map->GetEntry(i).Duplicate() == 0) continue;
        VlReport(VlChannel::kError, "VlPartition::DuplicateNode()\n");
        VlReport(VlChannel::kError, "  Duplicate Failed.\n");
        return 1;
    }
    return 0;
}

int VlPartition::ApplyDuplicate(VlDuplicateMap* map) {
    int result = 0;
    std::vector<VlNode*> roots;
    roots.swap(roots_);
    rootSet_.clear();
    for (VlNode* node : roots) {
        if (node == nullptr) continue;
        VlNode* duplicate = VlApplyDuplicateHeld(map, node);
        if (duplicate == nullptr) {
            VlReport(VlChannel::kError, "VlPartition::ApplyDuplicate()\n");
            VlReport(VlChannel::kError, "  Duplicate Failed.\n");
            result = 1;
            continue;
        }
        roots_.push_back(duplicate);
        rootSet_.insert(duplicate);
    }
    return result;
}

int VlPartition::VerifyDuplicate(const VlDuplicateMap* map) const {
    for (int i = 0; i < map->GetCount(); ++i) {
        const VlNodeDuplicator& entry = map->GetEntry(i);
        if (entry.applied == entry.references) continue;
        VlReport(VlChannel::kError, "VlPartition::VerifyDuplicate()\n");
        VlReport(VlChannel::kError, "  Verify Error!!\n");
        return 1;
    }
    return 0;
}

std::vector<std::unique_ptr<VlFieldTable>> VlPartition::CopyDeclarations(
    const std::vector<std::unique_ptr<VlFieldTable>>& list) {
    std::vector<std::unique_ptr<VlFieldTable>> copies;
    copies.reserve(list.size());
    for (const std::unique_ptr<VlFieldTable>& source : list) {
        auto copy = std::make_unique<VlFieldTable>();
        copy->typeName = source->typeName;
        copy->name = source->name;
        copy->writtenName = source->writtenName;
        copy->isField = source->isField;
        if (source->defaultValue != nullptr) {
            copy->defaultValue = VlCreateField(source->typeName.c_str());
            if (copy->defaultValue != nullptr) source->defaultValue->CopyTo(*copy->defaultValue);
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

std::vector<VlIsTable> VlPartition::DuplicateIsTable(std::span<const VlIsTable> list,
                                                     const VlDuplicateMap& map) {
    std::vector<VlIsTable> copies;
    copies.reserve(list.size());
    for (const VlIsTable& source : list) {
        VlIsTable copy = source;
        copy.node = source.node != nullptr ? VlFindDuplicate(map, source.node) : nullptr;
        // The source's node is never named by the copy: the binding is kept without it.
        if (source.node != nullptr && copy.node == nullptr) {
            VlReport(VlChannel::kError, "VlPartition::DuplicateIsTable()\n");
            VlReport(VlChannel::kError, "  Failed to find duplicated node.\n");
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

void VlPartition::AddBindings(std::vector<VlIsTable>* list, std::vector<VlIsTable> bindings) {
    for (VlIsTable& binding : bindings) {
        if (binding.node != nullptr) {
            binding.node->Watch();
            isNodes_.insert(binding.node);
        }
        list->push_back(std::move(binding));
    }
}

void VlPartition::CopyRoutes(VlPartition& copy, const VlDuplicateMap& map) const {
    for (int i = 0; i < router_.GetRouteCount(); ++i) {
        const VlRoute* route = router_.GetRouteAt(i);
        if (route == nullptr) continue;
        VlNode* source = route->GetSource();
        VlNode* target = route->GetTarget();
        VlNode* newSource = source != nullptr ? VlFindDuplicate(map, source) : nullptr;
        VlNode* newTarget = target != nullptr ? VlFindDuplicate(map, target) : nullptr;
        bool whole = true;
        if (source != nullptr && newSource == nullptr) {
            ReportDuplicate("Cannot get event launcher.");
            whole = false;
        }
        if (target != nullptr && newTarget == nullptr) {
            ReportDuplicate("Cannot get event target.");
            whole = false;
        }
        // A route with a lost end would stand for an interface binding, which a null end
        // means: it is left out.
        if (!whole) continue;
        copy.router_.AddRoute(newSource, route->GetSourceEvent().c_str(), newTarget,
                              route->GetTargetEvent().c_str());
    }
}

void VlPartition::CopyLabels(VlPartition& copy, VlDuplicateMap* map) const {
    // Oldest first, so that the copy finds the same definition of a name as the source.
    for (int i = labels_.Count() - 1; i >= 0; --i) {
        std::string name;
        VlNode* node = nullptr;
        if (labels_.GetByIndex(&name, &node, i) != 0) {
            VlReport(VlChannel::kError, "VlPartition::DuplicateFrom()\n");
            VlReportf(VlChannel::kError, "  Cannot Get Definition : ID= %d\n", i);
            continue;
        }
        VlNode* duplicate = nullptr;
        if (node != nullptr) {
            duplicate = VlApplyDuplicate(map, node);
            if (duplicate == nullptr) {
                VlReport(VlChannel::kError, "VlPartition::DuplicateFrom()\n");
                VlReport(VlChannel::kError, "  Cannot Duplicate Definition\n");
            }
        }
        copy.AddLabel(name.c_str(), duplicate);
    }
}
