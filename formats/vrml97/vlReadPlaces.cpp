// The nodes and fields of a VRML97 scene as a refusal names them.
#include <string>
#include <string_view>

#include "VlField.h"
#include "VlNode.h"
#include "vlExchange.h"
#include "znReadRefusal.h"

namespace {

std::string NodeName(const VlNode& node) {
    return std::string(VlVrmlName(node.GetClassName()));
}

}  // namespace

znPlace vlNodePlace(const void* node) {
    const auto& n = *static_cast<const VlNode*>(node);
    return {NodeName(n), n.GetLine(), false};
}

znPlace vlFieldPlace(const void* field) {
    const auto& f = *static_cast<const VlField*>(field);
    std::string what = std::string("field ") + (f.GetName() != nullptr ? f.GetName() : "");
    const VlNode* owner = f.GetOwner();
    if (owner == nullptr) return {what, 0, true};
    // Told with its node, which knows the line: "field point of the Coordinate".
    return {what + " of the " + NodeName(*owner), owner->GetLine(), false};
}
