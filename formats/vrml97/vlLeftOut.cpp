// What of a VRML97 scene the import takes nothing from, by the names the file uses, for
// the prompt before a save over the file would lose it.
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VlGroupNodes.h"
#include "VlObject.h"
#include "VlPartition.h"
#include "vlExchange.h"
#include "znReadReport.h"

namespace {

template <class Node>
Node* As(VlNode* node) {
    return node != nullptr && node->IsKindOf(Node::kClassName) ? static_cast<Node*>(node)
                                                                : nullptr;
}

std::string_view NameOf(const VlNode& node) { return VlVrmlName(node.GetClassName()); }

}  // namespace

void vlNoteLeftOut(VlPartition& partition, znReadReport& report,
                   const std::function<bool(VlNode&)>& kept) {
    // Each node once, in the order of the file; an explicit stack, as a scene may nest
    // deeper than the call stack goes.
    std::unordered_set<const VlNode*> seen;
    std::vector<std::pair<VlGroup*, int>> open;
    const auto visit = [&](VlNode* node) {
        if (node == nullptr) return;
        auto* shape = As<VlShape>(node);
        // A Shape the import takes, most of a large scene, costs no look-up.
        if (shape != nullptr && kept(*shape)) return;
        if (!seen.insert(node).second) return;
        if (shape != nullptr) {
            // The geometry is what the user put there and loses: a Box, a Sphere.
            VlNode* geometry = shape->geometry.GetValue();
            report.NoteLeftOut(NameOf(geometry != nullptr ? *geometry : *node));
            return;
        }
        // An Inline makes an empty group: its url, never loaded, is not written again.
        auto* group = As<VlGroup>(node);
        if (group != nullptr && As<VlInline>(node) == nullptr && kept(*node)) {
            open.emplace_back(group, 0);
            return;
        }
        report.NoteLeftOut(NameOf(*node));
    };
    for (int i = 0; i < partition.GetNodeCount(); ++i) {
        visit(partition.GetNode(i));
        while (!open.empty()) {
            auto& [group, next] = open.back();
            if (next >= group->children.GetCount()) {
                open.pop_back();
                continue;
            }
            visit(group->children.GetNode(next++));
        }
    }
    report.NoteLeftOut("ROUTE", partition.GetRouter().GetRouteCount());
}
