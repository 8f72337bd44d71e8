// KWF3 writing: the scene tables (materials, textures, links, viewpoints and lights), the
// Binary elements of embedded images and link strings, and the references to table
// entries.
//
// Every live entry is written with its Id (its name, made unique, or a generated one);
// removed entries are left out and keep their indices only through the generated Ids of
// the entries after them. Attributes holding their default are left out. The Ids of the
// material, texture and link entries are kept by index for the reference writers.
#include <cmath>
#include <string>

#include "znAtIDHash.h"
#include "znEps.h"
#include "znFileKWF3Write.h"
#include "znKWF3Base64.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3Printer.h"
#include "znKWF3SceneNames.h"
#include "znKWF3ShellNames.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znTextCodec.h"

namespace {

using znKWF3::OutElement;

bool Differs(double value, double standard) {
    return std::fabs(value - standard) > znEps::Current().DistTol();
}

bool Differs(const znVector& value, const znVector& standard) {
    return !(value - standard).IsZero();
}

// Single values and vectors, each only where it is not the default.
class NumberWriter {
  public:
    NumberWriter(OutElement* element, bool doublePrecision)
        : element_(element), double_(doublePrecision) {}

    void Number(const char16_t* name, double value, double standard) const {
        if (Differs(value, standard)) element_->SetDouble(name, value, double_);
    }
    void Vector(const char16_t* name, const znVector& value, const znVector& standard) const {
        if (!Differs(value, standard)) return;
        char text[znKWF3::kVectorChars];
        element_->Set(name, std::string_view(text, static_cast<std::size_t>(
                                                  znKWF3::FormatVector(text, value, 3, double_))));
    }
    // The axis and the angle, when either is not (0, 0, 1) and 0.
    void Orientation(const znVector& axis, double angle) const {
        if (!Differs(axis, znVector(0.0, 0.0, 1.0)) && !Differs(angle, 0.0)) return;
        char text[znKWF3::kVectorChars + znKWF3::kNumberChars];
        int length = znKWF3::FormatVector(text, axis, 3, double_);
        text[length++] = ' ';
        length += znKWF3::FormatDouble(text + length, angle, double_);
        element_->Set(znKWF3::kOrientationAttr,
                      std::string_view(text, static_cast<std::size_t>(length)));
    }

  private:
    OutElement* element_;
    bool double_;
};

// The text up to the first zero of bytes held in a byte array.
std::string_view TextOf(const znByteArray& bytes) {
    const auto* text = reinterpret_cast<const char*>(bytes.Data());
    std::size_t length = 0;
    while (length < static_cast<std::size_t>(bytes.Size()) && text[length] != '\0')
        ++length;
    return std::string_view(text, length);
}

// Appends a reference to the entry of ids at index, when one was written.
void WriteRef(OutElement* parent, const char16_t* name, const std::vector<std::string>& ids,
              int index) {
    if (index < 1 || static_cast<std::size_t>(index) >= ids.size() ||
        ids[static_cast<std::size_t>(index)].empty())
        return;
    parent->Append(name)->SetText(znKWF3::kRefAttr, ids[static_cast<std::size_t>(index)]);
}

}  // namespace

// The container is made when the first payload is written, after the Textures element:
// it follows Textures, or Links when only link strings are embedded.
std::string znFileKWF3Write::WriteBinary(OutElement* referrer, const char16_t* attribute,
                                         const char16_t* format, const znByteArray& bytes) {
    OutElement* binaries = RootElement()->FirstChild(znKWF3::kBinariesElement);
    if (binaries == nullptr) binaries = RootElement()->Append(znKWF3::kBinariesElement);
    OutElement* binary = binaries->Append(znKWF3::kBinaryElement);
    const std::string id = MakeName("_Bin");
    binary->Set(znKWF3::kIdAttr, id);
    binary->Set(znKWF3::kEncodeAttr, znKWF3::kBase64Value);
    binary->Set(znKWF3::kFormatAttr, format);
    binary->AppendText(znKWF3::EncodeBase64(bytes.Data(), static_cast<std::size_t>(bytes.Size())));
    referrer->Set(attribute, id);
    return id;
}

void znFileKWF3Write::WriteMaterials(OutElement* root) {
    const znSceneAttrModule* scene = Scene();
    const int n = scene != nullptr ? scene->GetMaterialCount(Model(), nullptr) : 0;
    if (n == 0) return;
    OutElement* materials = root->Append(znKWF3::kMaterialsElement);
    materialIds.assign(static_cast<std::size_t>(n) + 1, std::string());
    const znVector black(0.0, 0.0, 0.0);
    for (int i = 1; i <= n; ++i) {
        const znMaterial material = scene->GetMaterial(Model(), i);
        if (material.FreeNext() != 0) continue;
        OutElement* element = materials->Append(znKWF3::kMaterialElement);
        materialIds[static_cast<std::size_t>(i)] = WriteId(i, znAtIDHash::kMaterialKind, element);
        const NumberWriter out(element, DoublePrecision());
        out.Number(znKWF3::kAmbientIntensityAttr, material.ambientIntensity, 0.2);
        out.Vector(znKWF3::kDiffuseColorAttr, material.diffuseColor, znVector(0.8, 0.8, 0.8));
        out.Vector(znKWF3::kEmissiveColorAttr, material.emissiveColor, black);
        out.Number(znKWF3::kShininessAttr, material.shininess, 0.2);
        out.Vector(znKWF3::kSpecularColorAttr, material.specularColor, black);
        out.Number(znKWF3::kTransparencyAttr, material.transparency, 0.0);
    }
}

void znFileKWF3Write::WriteTextures(OutElement* root) {
    const znSceneAttrModule* scene = Scene();
    const int n = scene != nullptr ? scene->GetTextureCount(Model(), nullptr) : 0;
    if (n == 0) return;
    OutElement* textures = root->Append(znKWF3::kTexturesElement);
    textureIds.assign(static_cast<std::size_t>(n) + 1, std::string());
    for (int i = 1; i <= n; ++i) {
        const znTexture texture = scene->GetTexture(Model(), i);
        if (texture.FreeNext() != 0) continue;
        OutElement* element = textures->Append(znKWF3::kTextureElement);
        textureIds[static_cast<std::size_t>(i)] = WriteId(i, znAtIDHash::kTextureKind, element);
        if (texture.repeat != 1 && texture.repeat != 3)
            element->Set(znKWF3::kRepeatSAttr, znKWF3::kFalseValue);
        if (texture.repeat != 2 && texture.repeat != 3)
            element->Set(znKWF3::kRepeatTAttr, znKWF3::kFalseValue);
        const int mapping = texture.format & znTexture::kMappingMask;
        if (mapping != 0) {
            element->Set(znKWF3::kMappingAttr,
                                 mapping == 0x1000 ? znKWF3::kEnvironmentMapping
                                                   : znKWF3::kReflectionMapping);
            NumberWriter(element, DoublePrecision()).Number(znKWF3::kBlendAttr, texture.blend, 1.0);
        }
        const int kind = texture.format & ~znTexture::kMappingMask;
        if ((texture.format & znTexture::kUrlMask) == 0x100) {
            element->SetText(znKWF3::kUrlAttr, TextOf(texture.Pixels()));
            // Kind 1 is what a reader takes without a file.
            if (kind == 0x100 || kind == 0x102 || kind == 0x103)
                element->Set(znKWF3::kFileAttr, znKWF3::kImageKinds[kind & 3]);
        } else {
            const char16_t* format =
                kind == 0 || kind == 2 || kind == 3 ? znKWF3::kImageKinds[kind] : znKWF3::kImageKinds[1];
            WriteBinary(element, znKWF3::kBinAttr, format, texture.Pixels());
        }
    }
}

void znFileKWF3Write::WriteLinks(OutElement* root) {
    const znSceneAttrModule* scene = Scene();
    const int n = scene != nullptr ? scene->GetLinkCount(Model(), nullptr) : 0;
    if (n == 0) return;
    OutElement* links = root->Append(znKWF3::kLinksElement);
    linkIds.assign(static_cast<std::size_t>(n) + 1, std::string());
    for (int i = 1; i <= n; ++i) {
        const znXmlLink link = scene->GetLink(Model(), i);
        if (link.FreeNext() != 0) continue;
        OutElement* element = links->Append(znKWF3::kLinkElement);
        linkIds[static_cast<std::size_t>(i)] = WriteId(i, znAtIDHash::kLinkKind, element);
        const std::string_view url = TextOf(link.Url());
        if (!url.empty()) {
            element->Set(znKWF3::kXmlLinkAttr, znKWF3::kSimpleValue);
            element->SetText(znKWF3::kHrefAttr, url);
        }
        if (link.String().Size() > 0 && link.String()[0] != 0)
            WriteBinary(element, znKWF3::kStrBinAttr, znKWF3::kTextFormat, link.String());
        // A kind no reader makes is not written.
        if (link.show >= 1 && link.show <= 3)
            element->Set(znKWF3::kShowAttr, znKWF3::kShowKinds[link.show]);
    }
}

void znFileKWF3Write::WriteViewpoints(OutElement* environment) {
    const znSceneAttrModule* scene = Scene();
    const int n = scene != nullptr ? scene->GetCameraCount(Model(), nullptr) : 0;
    if (n == 0) return;
    const int current = scene->GetCurrentCamera(Model());
    const znCamera standard;
    for (int i = 1; i <= n; ++i) {
        const znCamera camera = scene->GetCamera(Model(), i);
        if (camera.FreeNext() != 0) continue;
        OutElement* element = environment->Append(znKWF3::kViewpointElement);
        WriteId(i, znAtIDHash::kCameraKind, element);
        const NumberWriter out(element, DoublePrecision());
        out.Number(znKWF3::kFieldOfViewAttr, camera.fieldOfView, standard.fieldOfView);
        NotePosition(camera.position);
        out.Vector(znKWF3::kPositionAttr, camera.position, standard.position);
        out.Orientation(camera.orientationAxis, camera.orientationAngle);
        out.Number(znKWF3::kDistanceAttr, camera.distance, standard.distance);
        out.Number(znKWF3::kNearClipAttr, camera.nearClip, standard.nearClip);
        out.Number(znKWF3::kFarClipAttr, camera.farClip, standard.farClip);
        if (i == current) element->Set(znKWF3::kBindAttr, znKWF3::kTrueValue);
    }
}

void znFileKWF3Write::WriteLights(OutElement* environment) {
    const znSceneAttrModule* scene = Scene();
    const int n = scene != nullptr ? scene->GetLightCount(Model(), nullptr) : 0;
    const znLight standard;
    for (int i = 1; i <= n; ++i) {
        const znLight light = scene->GetLight(Model(), i);
        if (light.FreeNext() != 0) continue;
        OutElement* element = environment->Append(znKWF3::kLightElement);
        WriteId(i, znAtIDHash::kLightKind, element);
        const int kind = light.kind & znLight::kTypeMask;
        if (kind == 1 || kind == 2)
            element->Set(znKWF3::kTypeAttrOfLight, znKWF3::kLightKinds[kind]);
        // Only what belongs to the kind.
        const NumberWriter out(element, DoublePrecision());
        if (kind == 1 || kind == 2) {
            NotePosition(light.position);
            out.Vector(znKWF3::kPositionAttr, light.position, standard.position);
        }
        if (kind == 0 || kind == 2) out.Orientation(light.orientationAxis, light.orientationAngle);
        out.Number(znKWF3::kAmbientIntensityAttr, light.ambientIntensity, standard.ambientIntensity);
        out.Vector(znKWF3::kColorAttr, light.color, standard.color);
        out.Number(znKWF3::kIntensityAttr, light.intensity, standard.intensity);
        if (kind == 1 || kind == 2) {
            out.Vector(znKWF3::kAttenuationAttr, light.attenuation, standard.attenuation);
            out.Number(znKWF3::kRadiusAttr, light.radius, standard.radius);
        }
        if (kind == 2) {
            out.Number(znKWF3::kBeamWidthAttr, light.beamWidth, standard.beamWidth);
            out.Number(znKWF3::kCutOffAngleAttr, light.cutOffAngle, standard.cutOffAngle);
        }
        if (!light.IsOn()) element->Set(znKWF3::kOnAttr, znKWF3::kFalseValue);
    }
}

void znFileKWF3Write::WriteMaterialRef(OutElement* parent, int index) {
    WriteRef(parent, znKWF3::kMaterialElement, materialIds, index);
}

void znFileKWF3Write::WriteTextureRef(OutElement* parent, int index) {
    WriteRef(parent, znKWF3::kTextureElement, textureIds, index);
}

void znFileKWF3Write::WriteLinkRef(OutElement* parent, int index) {
    WriteRef(parent, znKWF3::kLinkElement, linkIds, index);
}

namespace {

// Matrices and centres this close to the identity and the origin are none.
constexpr double kTextureIdentity = 1e-9;
constexpr double kTextureZeroCentre = 1e-6;
// The split of a texture matrix into scale, rotation and translation.
constexpr double kTextureSplitTolerance = 0.001;
constexpr double kTextureSplitAngle = 0.0001;
constexpr const char* kProjectionNames[] = {nullptr, "plane", "sphere", "cylinder"};

// Two numbers as written; a zero is "0", never "-0".
std::string PairText(double a, double b, bool doublePrecision) {
    char text[znKWF3::kVectorChars];
    return std::string(text, znKWF3::FormatVector(text, znVector(a + 0.0, b + 0.0, 0.0), 2,
                                                  doublePrecision));
}

// What scaling by (su, sv) and turning by angle about the centre moves the origin to.
znVector TurnedOrigin(const znVector& c, double su, double sv, double angle) {
    const double x = -c[0] * su;
    const double y = -c[1] * sv;
    return znVector(x * std::cos(angle) - y * std::sin(angle) + c[0],
                    x * std::sin(angle) + y * std::cos(angle) + c[1], 0.0);
}

}  // namespace

void znFileKWF3Write::WriteTextureTransform(OutElement* parent, const znMatrix& matrix,
                                            const znVector& centre) {
    const bool noCentre = centre.IsZero(kTextureZeroCentre) != 0;
    if (matrix.IsIdentity(kTextureIdentity) != 0 && noCentre) return;
    znVector scale;
    znVector axis;
    double angle = 0.0;
    znVector translation;
    if (matrix.Decompose(scale, axis, angle, translation, &centre, kTextureSplitTolerance,
                         kTextureSplitAngle) != 0) {
        // The split turns about an axis: one along -z turns the other way.
        if (axis[2] < 0.0) angle = -angle;
    } else {
        // Too small a scale, or a shear, for the split: the rows say what they can. A
        // shear is lost; the element cannot hold one.
        scale = znVector(std::hypot(matrix.Element(0, 0), matrix.Element(0, 1)),
                         std::hypot(matrix.Element(1, 0), matrix.Element(1, 1)), 1.0);
        angle = std::atan2(matrix.Element(0, 1), matrix.Element(0, 0));
        const znVector turned = TurnedOrigin(centre, scale[0], scale[1], angle);
        translation = znVector(matrix.Element(3, 0) - turned[0], matrix.Element(3, 1) - turned[1],
                               0.0);
    }
    const bool precision = DoublePrecision();
    OutElement* element = parent->Append(znKWF3::kTextureTransformElement);
    // A part whose text reads back as its default is left out.
    const std::string moved = PairText(translation[0], translation[1], precision);
    if (moved != "0 0") element->Set(znKWF3::kTranslationAttr, moved);
    char number[znKWF3::kNumberChars];
    const std::string turned(number, znKWF3::FormatDouble(number, angle + 0.0, precision));
    if (turned != "0") element->Set(znKWF3::kRotationAttr, turned);
    const std::string scaled = PairText(scale[0], scale[1], precision);
    if (scaled != "1 1") element->Set(znKWF3::kScaleAttr, scaled);
    if (!noCentre)
        element->Set(znKWF3::kCenterAttr,
                                 PairText(centre[0], centre[1], precision));
}

void znFileKWF3Write::WriteTextureProjection(OutElement* parent, const znMatrix& projection) {
    const int kind = projection.Kind();
    if (projection.IsIdentity(kTextureIdentity) != 0 && kind == 0) return;
    OutElement* element = parent->Append(znKWF3::kTextureProjectionElement);
    WriteTransform(element, projection);
    // Another kind has no name: a reader takes the absent type as none.
    if (kind >= 1 && kind <= 3)
        element->SetText(znKWF3::kProjectionAttr, kProjectionNames[kind]);
}
