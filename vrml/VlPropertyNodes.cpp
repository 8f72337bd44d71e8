#include "VlPropertyNodes.h"

#include <cstring>

#include "VlDiagnostics.h"
#include "VlGroupNodes.h"

namespace {

bool IsClass(const VlNode* node, const char* name) {
    return std::strcmp(node->GetClassName(), name) == 0;
}

// An element of a property node's list by index, with the typed getters' reports.
template <typename List>
auto ElementAt(const char* operation, const List& list, int index) -> decltype(list.Get(index)) {
    if (index >= list.GetCount()) {
        VlReportf(VlChannel::kError, "%s\n", operation);
        VlReportf(VlChannel::kError, "  Index %d is out of range.\n", index);
        VlReportf(VlChannel::kError, "  Maximum %d\n", list.GetCount());
        return nullptr;
    }
    return list.Get(index);
}

void ReportWrongClass(const char* operation, const char* expected) {
    VlReportf(VlChannel::kError, "%s\n", operation);
    VlReportf(VlChannel::kError, "  %s\n", expected);
}

}  // namespace

VlNormal::VlNormal() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("vector", &vector, 1);
    RegisterDone();
}

VlColor::VlColor() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("color", &color, 0);
    RegisterMember("rgb", &color, 0);
    RegisterDone();
}

VlCoordinate::VlCoordinate() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("point", &point, 0);
    RegisterDone();
}

int VlCoordinate::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    if (!boxValid_) {
        const std::span<const VlVec3f> points = point.Values();
        if (points.empty()) return 1;
        for (std::size_t i = 0; i < points.size(); ++i)
            VlExtendBox(i == 0, points[i], points[i], &boxMin_, &boxMax_);
        boxValid_ = true;
    }
    *min = boxMin_;
    *max = boxMax_;
    return 0;
}

int VlCoordinate::Invalidate() {
    boxValid_ = false;
    boxMin_ = VlVec3f();
    boxMax_ = VlVec3f();
    return 0;
}

VlTextureCoordinate::VlTextureCoordinate() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("point", &point, 0);
    RegisterDone();
}

VlMFVec3f* VlNode::GetMFVec3f(VlNode* node) {
    if (node == nullptr) return nullptr;
    if (IsClass(node, VlCoordinate::kClassName)) return &static_cast<VlCoordinate*>(node)->point;
    if (IsClass(node, VlNormal::kClassName)) return &static_cast<VlNormal*>(node)->vector;
    ReportWrongClass("VlNode::GetMFVec3f()", "Node must be VlCoordinate or VlNormal.");
    return nullptr;
}

VlMFVec2f* VlNode::GetMFVec2f(VlNode* node) {
    if (node == nullptr) return nullptr;
    if (IsClass(node, VlTextureCoordinate::kClassName))
        return &static_cast<VlTextureCoordinate*>(node)->point;
    ReportWrongClass("VlNode::GetMFVec2f()", "Node must be VlTextureCoordinate.");
    return nullptr;
}

VlMFColor* VlNode::GetMFColor(VlNode* node) {
    if (node == nullptr) return nullptr;
    if (IsClass(node, VlColor::kClassName)) return &static_cast<VlColor*>(node)->color;
    ReportWrongClass("VlNode::GetMFColor()", "Node must be VlColor.");
    return nullptr;
}

const VlCol* VlNode::GetColor(VlNode* node, int index) {
    if (node == nullptr) return nullptr;
    if (!IsClass(node, VlColor::kClassName)) {
        ReportWrongClass("VlNode::GetColor()", "Source node is not a Color node.");
        VlReportf(VlChannel::kError, "  %s is given.\n", node->GetClassName());
        return nullptr;
    }
    return ElementAt("VlNode::GetColor()", static_cast<VlColor*>(node)->color, index);
}

const VlVec3f* VlNode::GetCoord(VlNode* node, int index) {
    if (node == nullptr) return nullptr;
    if (!IsClass(node, VlCoordinate::kClassName)) {
        ReportWrongClass("VlNode::GetCoord()", "Source node is not a Coordinate node.");
        VlReportf(VlChannel::kError, "  %s is given.\n", node->GetClassName());
        return nullptr;
    }
    return ElementAt("VlNode::GetCoord()", static_cast<VlCoordinate*>(node)->point, index);
}
