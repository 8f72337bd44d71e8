#include "VlGeometryNodes.h"

#include "VlDiagnostics.h"

namespace {

// A box centred on the origin with the given half extents.
int CentredBox(float x, float y, float z, VlVec3f* min, VlVec3f* max) {
    *min = VlVec3f(-x, -y, -z);
    *max = VlVec3f(x, y, z);
    return 0;
}

}  // namespace

VlSphere::VlSphere() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    radius.SetValue(1.0f);
    RegisterMember("radius", &radius, 1);
    RegisterDone();
}

int VlSphere::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    const float r = radius.GetValue();
    return CentredBox(r, r, r, min, max);
}

VlBox::VlBox() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    size.SetValue(VlVec3f(2.0f, 2.0f, 2.0f));
    RegisterMember("size", &size, 1);
    RegisterDone();
}

int VlBox::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    const VlVec3f& s = size.GetValue();
    return CentredBox(s.x / 2.0f, s.y / 2.0f, s.z / 2.0f, min, max);
}

int VlBox::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    return WriteMemberLines(stream, context, [this](const VlMemberTable& member) {
        return member.field == &size && size.GetValue() == VlVec3f(2.0f, 2.0f, 2.0f);
    });
}

VlCylinder::VlCylinder() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    height.SetValue(2.0f);
    radius.SetValue(1.0f);
    RegisterMember("bottom", &bottom, 1);
    RegisterMember("height", &height, 1);
    RegisterMember("radius", &radius, 1);
    RegisterMember("side", &side, 1);
    RegisterMember("top", &top, 1);
    RegisterDone();
}

int VlCylinder::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    const float r = radius.GetValue();
    return CentredBox(r, height.GetValue() / 2.0f, r, min, max);
}

VlCone::VlCone() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    bottomRadius.SetValue(1.0f);
    height.SetValue(2.0f);
    RegisterMember("bottomRadius", &bottomRadius, 1);
    RegisterMember("height", &height, 1);
    RegisterMember("side", &side, 1);
    RegisterMember("bottom", &bottom, 1);
    RegisterDone();
}

int VlCone::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    const float r = bottomRadius.GetValue();
    return CentredBox(r, height.GetValue() / 2.0f, r, min, max);
}

VlPointSet::VlPointSet() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("color", &color, 0);
    RegisterMember("coord", &coord, 0);
    RegisterDone();
}

int VlPointSet::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    return GetBoundingBoxOf(coord.GetValue(), min, max);
}

VlIndexedLineSet::VlIndexedLineSet() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("color", &color, 0);
    RegisterMember("coord", &coord, 0);
    RegisterMember("colorIndex", &colorIndex, 1);
    RegisterMember("colorPerVertex", &colorPerVertex, 1);
    RegisterMember("coordIndex", &coordIndex, 1);
    RegisterDone();
}

int VlIndexedLineSet::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    return GetBoundingBoxOf(coord.GetValue(), min, max);
}

int VlIndexedLineSet::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    return WriteMembersBesidesEmpty(stream, context);
}

int VlIndexedLineSet::Invalidate() {
    pointList_ = nullptr;
    colourList_ = nullptr;
    return 0;
}

int VlIndexedLineSet::GetSegment(int* count, const VlVec3f** points, const VlCol** colours,
                                 int polyline, int start) {
    *count = 0;
    if (pointList_ == nullptr) {
        pointList_ = GetMFVec3f(coord.GetValue());
        colourList_ = GetMFColor(color.GetValue());
    }
    if (pointList_ == nullptr) {
        VlReport(VlChannel::kError, "VlIndexedLineSet::GetSegment()\n");
        VlReport(VlChannel::kError, "  No Coordinate is specified.\n");
        return 1;
    }
    const bool perVertex = colorPerVertex.IsTrue();
    const bool colourIndexed = colorIndex.GetCount() > 0;
    const int end = coordIndex.GetCount();
    for (int at = start; at >= 0 && at < end && *count < kMaxSegmentPoints; ++at) {
        const int index = coordIndex.Values()[static_cast<std::size_t>(at)];
        if (index == -1) break;
        const VlVec3f* point = pointList_->Get(index);
        const VlCol* colour = nullptr;
        if (colourList_ != nullptr) {
            int colourAt = perVertex ? index : polyline;
            bool known = true;
            if (colourIndexed) {
                const int* entry = colorIndex.Get(perVertex ? at : polyline);
                known = entry != nullptr;
                if (known) colourAt = *entry;
            }
            if (known) colour = colourList_->Get(colourAt);
        }
        if (point == nullptr || (colourList_ != nullptr && colour == nullptr)) {
            *count = 0;
            return 1;
        }
        points[*count] = point;
        colours[*count] = colour;
        ++*count;
    }
    return 0;
}

VlIndexedFaceSet::VlIndexedFaceSet() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("color", &color, 0);
    RegisterMember("coord", &coord, 0);
    RegisterMember("normal", &normal, 0);
    RegisterMember("texCoord", &texCoord, 0);
    RegisterMember("ccw", &ccw, 1);
    RegisterMember("colorIndex", &colorIndex, 1);
    RegisterMember("colorPerVertex", &colorPerVertex, 1);
    RegisterMember("convex", &convex, 1);
    RegisterMember("coordIndex", &coordIndex, 1);
    RegisterMember("creaseAngle", &creaseAngle, 1);
    RegisterMember("normalIndex", &normalIndex, 1);
    RegisterMember("normalPerVertex", &normalPerVertex, 1);
    RegisterMember("solid", &solid, 1);
    RegisterMember("texCoordIndex", &texCoordIndex, 1);
    RegisterDone();
}

int VlIndexedFaceSet::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    return GetBoundingBoxOf(coord.GetValue(), min, max);
}

int VlIndexedFaceSet::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    return WriteMembersBesidesEmpty(stream, context);
}
