// The names of the scene-table elements of KWF3 documents (materials, textures and their
// binaries, links, viewpoints and lights) and of their attributes, shared by the table
// readers and writers. The table containers (Materials, Textures, Links, Environment,
// Binaries) are named in znKWF3Document.h.
#pragma once

namespace znKWF3 {

// Elements: the definitions, which are also the names of the references to them.
inline constexpr char16_t kMaterialElement[] = u"Material";
inline constexpr char16_t kTextureElement[] = u"Texture";
inline constexpr char16_t kLinkElement[] = u"Link";
inline constexpr char16_t kBinaryElement[] = u"Binary";
inline constexpr char16_t kViewpointElement[] = u"Viewpoint";
inline constexpr char16_t kLightElement[] = u"Light";

// Material.
inline constexpr char16_t kAmbientIntensityAttr[] = u"ambientIntensity";
inline constexpr char16_t kDiffuseColorAttr[] = u"diffuseColor";
inline constexpr char16_t kEmissiveColorAttr[] = u"emissiveColor";
inline constexpr char16_t kShininessAttr[] = u"shininess";
inline constexpr char16_t kSpecularColorAttr[] = u"specularColor";
inline constexpr char16_t kTransparencyAttr[] = u"transparency";

// Texture.
inline constexpr char16_t kUrlAttr[] = u"url";
inline constexpr char16_t kBinAttr[] = u"bin";
inline constexpr char16_t kFileAttr[] = u"file";
inline constexpr char16_t kRepeatSAttr[] = u"repeatS";
inline constexpr char16_t kRepeatTAttr[] = u"repeatT";
inline constexpr char16_t kMappingAttr[] = u"mapping";
inline constexpr char16_t kBlendAttr[] = u"blend";
inline constexpr char16_t kEnvironmentMapping[] = u"environment";
inline constexpr char16_t kReflectionMapping[] = u"reflection";

// Binary.
inline constexpr char16_t kEncodeAttr[] = u"encode";
inline constexpr char16_t kFormatAttr[] = u"format";
inline constexpr char16_t kBase64Value[] = u"BASE64";
inline constexpr char16_t kBase64LowerValue[] = u"base64";
inline constexpr char16_t kTextFormat[] = u"TEXT";

// The image kinds 0 to 3 of file and format, as written; a reader takes the lower-case
// name too, and any other value as kind 1.
inline constexpr const char16_t* kImageKinds[] = {u"PIXEL", u"JPEG", u"PNG", u"BMP"};
inline constexpr const char16_t* kImageKindsLower[] = {u"pixel", u"jpeg", u"png", u"bmp"};

// Link.
inline constexpr char16_t kXmlLinkAttr[] = u"xml:link";
inline constexpr char16_t kSimpleValue[] = u"simple";
inline constexpr char16_t kHrefAttr[] = u"href";
inline constexpr char16_t kShowAttr[] = u"show";
inline constexpr char16_t kStrBinAttr[] = u"strBin";
// The show kinds 0 to 3.
inline constexpr const char16_t* kShowKinds[] = {u"none", u"name", u"url", u"string"};

// Viewpoint and Light.
inline constexpr char16_t kFieldOfViewAttr[] = u"fieldOfView";
inline constexpr char16_t kPositionAttr[] = u"position";
inline constexpr char16_t kOrientationAttr[] = u"orientation";
inline constexpr char16_t kDistanceAttr[] = u"distance";
inline constexpr char16_t kNearClipAttr[] = u"nearClip";
inline constexpr char16_t kFarClipAttr[] = u"farClip";
inline constexpr char16_t kBindAttr[] = u"bind";
inline constexpr char16_t kTypeAttrOfLight[] = u"type";
inline constexpr char16_t kColorAttr[] = u"color";
inline constexpr char16_t kIntensityAttr[] = u"intensity";
inline constexpr char16_t kAttenuationAttr[] = u"attenuation";
inline constexpr char16_t kRadiusAttr[] = u"radius";
inline constexpr char16_t kBeamWidthAttr[] = u"beamWidth";
inline constexpr char16_t kCutOffAngleAttr[] = u"cutOffAngle";
inline constexpr char16_t kOnAttr[] = u"on";
inline constexpr char16_t kTrueValue[] = u"true";
inline constexpr char16_t kFalseValue[] = u"false";
// The light kinds 0 to 2 of type; kind 0 is written without one.
inline constexpr const char16_t* kLightKinds[] = {u"directional", u"point", u"spot"};

}  // namespace znKWF3
