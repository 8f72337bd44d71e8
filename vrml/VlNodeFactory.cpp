#include "VlNodeFactory.h"

#include <cstring>
#include <iterator>

#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlPropertyNodes.h"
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
    {"Shape", Make<VlShape>},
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
};

}  // namespace

int VlNodeKeywordCount() {
    return static_cast<int>(std::size(kMakers));
}

const char* VlNodeKeyword(int index) {
    if (index < 0 || index >= VlNodeKeywordCount()) return nullptr;
    return kMakers[index].keyword;
}

VlNode* VlCreateBuiltInNode(const char* keyword) {
    if (keyword == nullptr) return nullptr;
    for (const Maker& maker : kMakers) {
        if (std::strcmp(maker.keyword, keyword) == 0) return maker.make();
    }
    return nullptr;
}
