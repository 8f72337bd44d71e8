#include "VlTextExtrusionGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "VlPropertyNodes.h"

namespace {

// A list position computed in 64 bits, as the int a list's Get takes: positions beyond
// the int range are outside every list either way.
int ListPosition(std::int64_t position) {
    return static_cast<int>(std::clamp<std::int64_t>(position, INT32_MIN, INT32_MAX));
}

}  // namespace

VlText::VlText() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("string", &string, 0);
    RegisterMember("fontStyle", &fontStyle, 0);
    RegisterMember("length", &length, 0);
    RegisterMember("maxExtent", &maxExtent, 0);
    RegisterDone();
}

int VlText::GetBoundingBox(VlVec3f* min, VlVec3f* max) {
    *min = VlVec3f();
    *max = VlVec3f();
    return 0;
}

int VlText::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    return WriteMembersBesidesEmpty(stream, context);
}

VlExtrusion::VlExtrusion() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    const VlVec2f square[] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}, {-1.0f, 1.0f},
                              {1.0f, 1.0f}};
    crossSection.SetValues(5, square);
    const VlRotation none(0.0f, 1.0f, 0.0f, 0.0f);
    orientation.SetValues(1, &none);
    const VlVec2f one(1.0f, 1.0f);
    scale.SetValues(1, &one);
    const VlVec3f line[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    spine.SetValues(2, line);
    RegisterMember("beginCap", &beginCap, 1);
    RegisterMember("ccw", &ccw, 1);
    RegisterMember("convex", &convex, 1);
    RegisterMember("creaseAngle", &creaseAngle, 1);
    RegisterMember("crossSection", &crossSection, 1);
    RegisterMember("endCap", &endCap, 1);
    RegisterMember("orientation", &orientation, 1);
    RegisterMember("scale", &scale, 1);
    RegisterMember("solid", &solid, 1);
    RegisterMember("spine", &spine, 1);
    RegisterEventIn("crossSection");
    RegisterEventIn("orientation");
    RegisterEventIn("scale");
    RegisterEventIn("spine");
    RegisterDone();
}

int VlExtrusion::PlaceCrossSection(VlVec3f* ring, int* count, int b) const {
    const int spineCount = spine.GetCount();
    // The segment whose direction turns the ring, and the point it is moved to. A point
    // that is not there has been reported: the second is then not read.
    const VlVec3f* p0 = nullptr;
    const VlVec3f* p1 = nullptr;
    const VlVec3f* anchor = nullptr;
    if (b < spineCount - 1) {
        p0 = spine.Get(b);
        if (p0 != nullptr) p1 = spine.Get(b + 1);
        anchor = p0;
    } else {
        p0 = spine.Get(spineCount - 2);
        if (p0 != nullptr) p1 = spine.Get(spineCount - 1);
        anchor = p1;
    }

    const int n = std::min(crossSection.GetCount(), kMaxRingPoints);
    VlVec2f factor(1.0f, 1.0f);
    if (scale.GetCount() == 1) {
        factor = scale.Values()[0];
    } else if (b >= 0 && b < scale.GetCount()) {
        factor = scale.Values()[static_cast<std::size_t>(b)];
    }
    const std::span<const VlVec2f> section = crossSection.Values();
    for (int k = 0; k < n; ++k) {
        const VlVec2f& c = section[static_cast<std::size_t>(k)];
        ring[k] = VlVec3f(factor.x * c.x, factor.y * c.y, 0.0f);
    }
    *count = n;
    if (p0 == nullptr || p1 == nullptr) return 1;

    constexpr float kShortest = 0.001f * 0.001f;
    const auto squared = [](const VlVec3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; };
    VlVec3f d = *p1 - *p0;
    float length2 = squared(d);
    if (length2 <= kShortest) {
        // Back over the points that coincide, to the last segment with a direction.
        const std::span<const VlVec3f> s = spine.Values();
        bool found = false;
        for (int i = std::min(b - 1, spineCount - 2); i >= 0 && !found; --i) {
            d = s[static_cast<std::size_t>(i) + 1] - s[static_cast<std::size_t>(i)];
            length2 = squared(d);
            found = length2 > kShortest;
        }
        if (!found) return 1;
    }
    if (std::fabs(length2 - 1.0f) >= 0.01f) d.Normalize();

    constexpr float kOneDegree = 3.14159265f / 180.0f;
    const float angle = std::acos(std::clamp(d.z, -1.0f, 1.0f));
    if (angle > kOneDegree) {
        // The rotation taking z to d, applied to vectors as VlRotation::Apply does.
        VlMatrix turn;
        turn.Rotate(VlRotation(d.y, -d.x, 0.0f, angle));
        for (int k = 0; k < n; ++k)
            ring[k] = turn.InverseTransformPoint(ring[k], 0.0f);
    }
    for (int k = 0; k < n; ++k)
        ring[k] = VlVec3f(ring[k].x + anchor->x, ring[k].y + anchor->y, ring[k].z + anchor->z);
    return 0;
}

VlElevationGrid::VlElevationGrid() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterEventIn("height");
    RegisterMember("color", &color, 0);
    RegisterMember("normal", &normal, 0);
    RegisterMember("texCoord", &texCoord, 0);
    RegisterMember("height", &height, 1);
    RegisterMember("ccw", &ccw, 1);
    RegisterMember("colorPerVertex", &colorPerVertex, 1);
    RegisterMember("creaseAngle", &creaseAngle, 1);
    RegisterMember("normalPerVertex", &normalPerVertex, 1);
    RegisterMember("solid", &solid, 1);
    RegisterMember("xDimension", &xDimension, 1);
    RegisterMember("xSpacing", &xSpacing, 1);
    RegisterMember("zDimension", &zDimension, 1);
    RegisterMember("zSpacing", &zSpacing, 1);
    RegisterDone();
}

int VlElevationGrid::GetGridPoint(int i, int j, VlVec3f* point) const {
    *point = VlVec3f(static_cast<float>(i) * xSpacing.GetValue(), 0.0f,
                     static_cast<float>(j) * zSpacing.GetValue());
    const int columns = xDimension.GetValue();
    if (i < 0 || i >= columns || j < 0 || j >= zDimension.GetValue()) return 1;
    const float* h = height.Get(ListPosition(i + static_cast<std::int64_t>(j) * columns));
    if (h == nullptr) return 1;
    point->y = *h;
    return 0;
}

int VlElevationGrid::GetColor(int i, int j, VlCol* colour) const {
    VlNode* node = color.GetValue();
    if (node == nullptr || std::strcmp(node->GetClassName(), VlColor::kClassName) != 0) return 1;
    const std::int64_t columns =
        colorPerVertex.IsTrue() ? xDimension.GetValue() : xDimension.GetValue() - std::int64_t{1};
    const VlCol* found =
        static_cast<const VlColor*>(node)->color.Get(ListPosition(i + j * columns));
    if (found == nullptr) return 1;
    *colour = *found;
    return 0;
}
