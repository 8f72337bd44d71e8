#include "VlGroupNodes.h"

#include <algorithm>
#include <cmath>

#include "VlBindableNodes.h"
#include "VlDiagnostics.h"

namespace {

bool IsVec3(const VlSFVec3f& field, float x, float y, float z) {
    return field.GetValue() == VlVec3f(x, y, z);
}

// No rotation: axis 0 0 1 and angle 0.
bool IsNoRotation(const VlSFRotation& field) {
    return field.GetValue() == VlRotation();
}

}  // namespace

void VlExtendBox(bool first, const VlVec3f& lower, const VlVec3f& upper, VlVec3f* min,
                 VlVec3f* max) {
    if (first) {
        *min = lower;
        *max = upper;
        return;
    }
    min->x = std::min(min->x, lower.x);
    min->y = std::min(min->y, lower.y);
    min->z = std::min(min->z, lower.z);
    max->x = std::max(max->x, upper.x);
    max->y = std::max(max->y, upper.y);
    max->z = std::max(max->z, upper.z);
}

VlGroup::VlGroup() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    bboxSize.SetValue(VlVec3f(-1.0f, -1.0f, -1.0f));
    RegisterEventIn("addChildren");
    RegisterEventIn("removeChildren");
    RegisterMember("children", &children, 0);
    RegisterMember("bboxCenter", &bboxCenter, 1);
    RegisterMember("bboxSize", &bboxSize, 1);
    RegisterDone();
}

int VlGroup::GetGroupBoundingBox(VlVec3f* min, VlVec3f* max) {
    bool any = false;
    for (int i = 0; i < children.GetCount(); ++i) {
        VlNode* child = children.Values()[static_cast<std::size_t>(i)];
        VlVec3f lower, upper;
        if (child == nullptr || child->GetBoundingBox(&lower, &upper) != 0) continue;
        VlExtendBox(!any, lower, upper, min, max);
        any = true;
    }
    return any ? 0 : 1;
}

int VlGroup::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    return GuardedBoundingBox(min, max, [&] { return GetGroupBoundingBox(min, max); });
}

bool VlGroup::IsGroupDefault(const VlMemberTable& member) const {
    if (member.field == &children) return children.GetCount() == 0;
    if (member.field == &bboxCenter) return IsVec3(bboxCenter, 0.0f, 0.0f, 0.0f);
    if (member.field == &bboxSize) return IsVec3(bboxSize, -1.0f, -1.0f, -1.0f);
    return false;
}

int VlGroup::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    return WriteMemberLines(stream, context,
                            [this](const VlMemberTable& member) { return IsGroupDefault(member); });
}

VlNode* VlGroup::GetChild(int index) {
    if (index >= children.GetCount()) return nullptr;
    return children.GetNode(index);
}

VlInline::VlInline() {
    VlClassManager::Register(classInfo_, kClassName, VlGroup::ClassInfo());
    RegisterMember("url", &url, 0);
    RegisterDone();
}

VlTransform::VlTransform() {
    VlClassManager::Register(classInfo_, kClassName, VlGroup::ClassInfo());
    scale.SetValue(VlVec3f(1.0f, 1.0f, 1.0f));
    RegisterMember("center", &center, 0);
    RegisterMember("rotation", &rotation, 0);
    RegisterMember("scale", &scale, 0);
    RegisterMember("scaleOrientation", &scaleOrientation, 0);
    RegisterMember("translation", &translation, 0);
    RegisterDone();
}

void VlTransform::GetLocalMatrix(VlMatrix* matrix) const {
    const VlVec3f& c = center.GetValue();
    const VlRotation& orientation = scaleOrientation.GetValue();
    matrix->Identity();
    matrix->Translate(translation.GetValue());
    matrix->Translate(c);
    matrix->Rotate(rotation.GetValue());
    matrix->Rotate(orientation);
    matrix->Scale(scale.GetValue());
    matrix->RotateAxis(orientation.axis.x, orientation.axis.y, orientation.axis.z,
                       -orientation.angle);
    matrix->Translate(-c.x, -c.y, -c.z);
}

int VlTransform::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    return GuardedBoundingBox(min, max, [&] {
        VlVec3f lower, upper;
        if (GetGroupBoundingBox(&lower, &upper) != 0) return 1;
        VlMatrix matrix;
        GetLocalMatrix(&matrix);
        for (int corner = 0; corner < 8; ++corner) {
            const VlVec3f point((corner & 1) != 0 ? upper.x : lower.x,
                                (corner & 2) != 0 ? upper.y : lower.y,
                                (corner & 4) != 0 ? upper.z : lower.z);
            const VlVec3f moved = matrix.TransformPoint(point, 1.0f);
            VlExtendBox(corner == 0, moved, moved, min, max);
        }
        return 0;
    });
}

int VlTransform::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    return WriteMemberLines(stream, context, [this](const VlMemberTable& member) {
        if (member.field == &center) return IsVec3(center, 0.0f, 0.0f, 0.0f);
        if (member.field == &rotation) return IsNoRotation(rotation);
        if (member.field == &scale) return IsVec3(scale, 1.0f, 1.0f, 1.0f);
        if (member.field == &scaleOrientation) return IsNoRotation(scaleOrientation);
        if (member.field == &translation) return IsVec3(translation, 0.0f, 0.0f, 0.0f);
        return IsGroupDefault(member);
    });
}

VlAnchor::VlAnchor() {
    VlClassManager::Register(classInfo_, kClassName, VlGroup::ClassInfo());
    description.SetValue("");
    RegisterMember("description", &description, 0);
    RegisterMember("parameter", &parameter, 0);
    RegisterMember("url", &url, 0);
    RegisterDone();
}

VlCollision::VlCollision() {
    VlClassManager::Register(classInfo_, kClassName, VlGroup::ClassInfo());
    collide.SetValue(kVlTrue);
    RegisterMember("collide", &collide, 0);
    RegisterMember("proxy", &proxy, 1);
    RegisterDone();
}

VlBillboard::VlBillboard() {
    VlClassManager::Register(classInfo_, kClassName, VlGroup::ClassInfo());
    axisOfRotation.SetValue(VlVec3f(0.0f, 1.0f, 0.0f));
    RegisterMember("axisOfRotation", &axisOfRotation, 0);
    RegisterDone();
}

VlLOD::VlLOD() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("level", &level, 0);
    RegisterMember("center", &center, 1);
    RegisterMember("range", &range, 1);
    RegisterDone();
}

VlNode* VlLOD::GetActiveLevel(const VlMatrix& matrix) const {
    const VlVec3f eye = VlViewpoint::GetCurrent()->position.GetValue();
    const VlVec3f at = matrix.TransformPoint(center.GetValue(), 1.0f);
    const float dx = eye.x - at.x, dy = eye.y - at.y, dz = eye.z - at.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    int index = 0;
    while (index < range.GetCount() && !(range.Values()[static_cast<std::size_t>(index)] > distance))
        ++index;
    return level.GetNode(index);
}

VlSwitch::VlSwitch() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    whichChoice.SetValue(-1);
    RegisterMember("choice", &choice, 0);
    RegisterMember("whichChoice", &whichChoice, 0);
    RegisterDone();
}

VlNode* VlSwitch::GetActiveChoice() const {
    const int which = whichChoice.GetValue();
    return which < 0 ? nullptr : choice.GetNode(which);
}

VlShape::VlShape() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("appearance", &appearance, 0);
    RegisterMember("geometry", &geometry, 0);
    RegisterDone();
}

int VlShape::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    VlNode* shape = geometry.GetValue();
    if (shape == nullptr) return 1;
    return GuardedBoundingBox(min, max, [&] {
        if (shape->GetBoundingBox(min, max) == 0) return 0;
        // A walk cut at the depth cap has said so once already.
        if (!VlGraphLevel::IsStopped(VlGraphLevel::kBoundingBox)) {
            VlReport(VlChannel::kError, "VlShape::GetBoundingBox()\n");
            VlReport(VlChannel::kError, "  Failed to calculate bounding box of\n");
            VlReport(VlChannel::kError, "  geometry node.\n");
            VlReportf(VlChannel::kError, "    geometry node type = %s\n", shape->GetClassName());
        }
        return 1;
    });
}

int VlShape::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    return WriteMembersBesidesEmpty(stream, context);
}
