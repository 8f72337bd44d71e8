#include "VlAppearanceNodes.h"

VlAppearance::VlAppearance() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("material", &material, 0);
    RegisterMember("texture", &texture, 0);
    RegisterMember("textureTransform", &textureTransform, 0);
    RegisterDone();
}

int VlAppearance::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    return WriteMembersBesidesEmpty(stream, context);
}

VlDirectionalLight::VlDirectionalLight() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    color.SetValue(1.0f, 1.0f, 1.0f);
    direction.SetValue(VlVec3f(0.0f, 0.0f, -1.0f));
    intensity.SetValue(1.0f);
    on.SetValue(kVlTrue);
    RegisterMember("ambientIntensity", &ambientIntensity, 0);
    RegisterMember("color", &color, 0);
    RegisterMember("direction", &direction, 0);
    RegisterMember("intensity", &intensity, 0);
    RegisterMember("on", &on, 0);
    RegisterDone();
}

namespace {

constexpr float kAmbientIntensity = 0.2f;
constexpr float kDiffuse = 0.8f;
constexpr float kShininess = 0.2f;

}  // namespace

VlMaterial::VlMaterial() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    ambientIntensity.SetValue(kAmbientIntensity);
    diffuseColor.SetValue(kDiffuse, kDiffuse, kDiffuse);
    shininess.SetValue(kShininess);
    RegisterMember("ambientIntensity", &ambientIntensity, 0);
    RegisterMember("diffuseColor", &diffuseColor, 0);
    RegisterMember("emissiveColor", &emissiveColor, 0);
    RegisterMember("shininess", &shininess, 0);
    RegisterMember("specularColor", &specularColor, 0);
    RegisterMember("transparency", &transparency, 0);
    RegisterDone();
}

int VlMaterial::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    const VlCol black(0.0f, 0.0f, 0.0f);
    return WriteMemberLines(stream, context, [&](const VlMemberTable& member) {
        if (member.field == &ambientIntensity) return ambientIntensity.GetValue() == kAmbientIntensity;
        if (member.field == &diffuseColor)
            return diffuseColor.GetValue() == VlCol(kDiffuse, kDiffuse, kDiffuse);
        if (member.field == &emissiveColor) return emissiveColor.GetValue() == black;
        if (member.field == &shininess) return shininess.GetValue() == kShininess;
        if (member.field == &specularColor) return specularColor.GetValue() == black;
        if (member.field == &transparency) return transparency.GetValue() == 0.0f;
        return false;
    });
}

VlImageTexture::VlImageTexture() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("url", &url, 0);
    RegisterMember("repeatS", &repeatS, 1);
    RegisterMember("repeatT", &repeatT, 1);
    RegisterDone();
}

VlPixelTexture::VlPixelTexture() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    RegisterMember("image", &image, 0);
    RegisterMember("repeatS", &repeatS, 1);
    RegisterMember("repeatT", &repeatT, 1);
    RegisterDone();
}

VlMovieTexture::VlMovieTexture() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    loop.SetValue(kVlFalse);
    speed.SetValue(1.0f);
    RegisterMember("loop", &loop, 0);
    RegisterMember("speed", &speed, 0);
    RegisterMember("startTime", &startTime, 0);
    RegisterMember("stopTime", &stopTime, 0);
    RegisterMember("url", &url, 0);
    RegisterMember("repeatS", &repeatS, 1);
    RegisterMember("repeatT", &repeatT, 1);
    RegisterDone();
}

VlTextureTransform::VlTextureTransform() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    scale.SetValue(VlVec2f(1.0f, 1.0f));
    RegisterMember("center", &center, 0);
    RegisterMember("rotation", &rotation, 0);
    RegisterMember("scale", &scale, 0);
    RegisterMember("translation", &translation, 0);
    RegisterDone();
}

VlFontStyle::VlFontStyle() {
    VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
    family.SetValue("SERIF");
    const VlString begin("BEGIN");
    justify.SetValues(1, &begin);
    language.SetValue("");
    size.SetValue(1.0f);
    spacing.SetValue(1.0f);
    style.SetValue("PLAIN");
    RegisterMember("family", &family, 1);
    RegisterMember("horizontal", &horizontal, 1);
    RegisterMember("justify", &justify, 1);
    RegisterMember("language", &language, 1);
    RegisterMember("leftToRight", &leftToRight, 1);
    RegisterMember("size", &size, 1);
    RegisterMember("spacing", &spacing, 1);
    RegisterMember("style", &style, 1);
    RegisterMember("topToBottom", &topToBottom, 1);
    RegisterDone();
}
