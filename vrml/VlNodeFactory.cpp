#include "VlNodeFactory.h"

#include <cstring>
#include <iterator>

#include "VlAppearanceNodes.h"
#include "VlBindableNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlInterpolatorNodes.h"
#include "VlPropertyNodes.h"
#include "VlSensorNodes.h"
#include "VlTextExtrusionGrid.h"

namespace {

struct Maker {
    const char* keyword;
    VlNode* (*make)();
};

template <typename Node>
VlNode* Make() {
    return new Node;
}

// The VRML97 node table in its order.
constexpr Maker kMakers[] = {
    {"Group", Make<VlGroup>},
    {"Transform", Make<VlTransform>},
    {"Anchor", Make<VlAnchor>},
    {"Collision", Make<VlCollision>},
    {"Billboard", Make<VlBillboard>},
    {"Inline", Make<VlInline>},
    {"LOD", Make<VlLOD>},
    {"Switch", Make<VlSwitch>},
    {"DirectionalLight", Make<VlDirectionalLight>},
    {"PointLight", Make<VlPointLight>},
    {"SpotLight", Make<VlSpotLight>},
    {"Shape", Make<VlShape>},
    {"AudioClip", Make<VlAudioClip>},
    {"Sound", Make<VlSound>},
    {"Script", Make<VlScript>},
    {"WorldInfo", Make<VlWorldInfo>},
    {"ProximitySensor", Make<VlProximitySensor>},
    {"TimeSensor", Make<VlTimeSensor>},
    {"VisibilitySensor", Make<VlVisibilitySensor>},
    {"TouchSensor", Make<VlTouchSensor>},
    {"CylinderSensor", Make<VlCylinderSensor>},
    {"SphereSensor", Make<VlSphereSensor>},
    {"PlaneSensor", Make<VlPlaneSensor>},
    {"Sphere", Make<VlSphere>},
    {"Box", Make<VlBox>},
    {"Cylinder", Make<VlCylinder>},
    {"Cone", Make<VlCone>},
    {"Text", Make<VlText>},
    {"PointSet", Make<VlPointSet>},
    {"IndexedLineSet", Make<VlIndexedLineSet>},
    {"IndexedFaceSet", Make<VlIndexedFaceSet>},
    {"Extrusion", Make<VlExtrusion>},
    {"ElevationGrid", Make<VlElevationGrid>},
    {"Coordinate", Make<VlCoordinate>},
    {"Normal", Make<VlNormal>},
    {"Color", Make<VlColor>},
    {"TextureCoordinate", Make<VlTextureCoordinate>},
    {"Appearance", Make<VlAppearance>},
    {"Material", Make<VlMaterial>},
    {"ImageTexture", Make<VlImageTexture>},
    {"PixelTexture", Make<VlPixelTexture>},
    {"MovieTexture", Make<VlMovieTexture>},
    {"TextureTransform", Make<VlTextureTransform>},
    {"FontStyle", Make<VlFontStyle>},
    {"ScalarInterpolator", Make<VlScalarInterpolator>},
    {"PositionInterpolator", Make<VlPositionInterpolator>},
    {"CoordinateInterpolator", Make<VlCoordinateInterpolator>},
    {"OrientationInterpolator", Make<VlOrientationInterpolator>},
    {"NormalInterpolator", Make<VlNormalInterpolator>},
    {"ColorInterpolator", Make<VlColorInterpolator>},
    {"Viewpoint", Make<VlViewpoint>},
    {"Fog", Make<VlFog>},
    {"Background", Make<VlBackground>},
    {"NavigationInfo", Make<VlNavigationInfo>},
};
static_assert(std::size(kMakers) == 54);

const Maker* FindMaker(const char* keyword) {
    if (keyword == nullptr) return nullptr;
    for (const Maker& maker : kMakers) {
        if (std::strcmp(maker.keyword, keyword) == 0) return &maker;
    }
    return nullptr;
}

// The position of the index-th entry that has a class, or -1.
int HeldAt(int index) {
    if (index < 0) return -1;
    for (int i = 0; i < static_cast<int>(std::size(kMakers)); ++i) {
        if (kMakers[i].make != nullptr && index-- == 0) return i;
    }
    return -1;
}

}  // namespace

int VlNodeNameCount() {
    return static_cast<int>(std::size(kMakers));
}

const char* VlNodeName(int index) {
    if (index < 0 || index >= VlNodeNameCount()) return nullptr;
    return kMakers[index].keyword;
}

bool VlIsNodeName(const char* keyword) {
    return FindMaker(keyword) != nullptr;
}

int VlNodeKeywordCount() {
    int count = 0;
    for (const Maker& maker : kMakers)
        count += maker.make != nullptr ? 1 : 0;
    return count;
}

const char* VlNodeKeyword(int index) {
    const int at = HeldAt(index);
    return at >= 0 ? kMakers[at].keyword : nullptr;
}

bool VlHasNodeClass(const char* keyword) {
    const Maker* maker = FindMaker(keyword);
    return maker != nullptr && maker->make != nullptr;
}

VlNode* VlCreateBuiltInNode(const char* keyword) {
    const Maker* maker = FindMaker(keyword);
    return maker != nullptr && maker->make != nullptr ? maker->make() : nullptr;
}
