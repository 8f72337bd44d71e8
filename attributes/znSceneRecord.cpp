// Scene records: names, byte arrays, defaults and copies.
#include "znSceneRecord.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "znError.h"

namespace {

constexpr int kLineName = 87;

// The record classes by the number each record keeps of its class.
constexpr const char* kUnits[] = {"znXmlLink", "znMaterial", "znTexture", "znCamera", "znLight"};
constexpr std::uint8_t kLinkUnit = 0;
constexpr std::uint8_t kMaterialUnit = 1;
constexpr std::uint8_t kTextureUnit = 2;
constexpr std::uint8_t kCameraUnit = 3;
constexpr std::uint8_t kLightUnit = 4;

const znVector& Or(const znVector* v, const znVector& fallback) {
    return v != nullptr ? *v : fallback;
}

}  // namespace

// ---- head ---------------------------------------------------------------------------------

znSceneRecordHead::znSceneRecordHead(const znSceneRecordHead& other)
    : freeNext_(other.freeNext_), unit_(other.unit_) {
    SetName(other.Name());
}

znSceneRecordHead& znSceneRecordHead::operator=(const znSceneRecordHead& other) {
    if (this == &other) return *this;
    SetName(other.Name());
    freeNext_ = other.freeNext_;
    return *this;
}

void znSceneRecordHead::SetName(const char* name) {
    if (name == nullptr) {
        name_.reset();
        return;
    }
    // The copy is made before the old name goes: the text may be the old name itself.
    const std::size_t size = std::strlen(name) + 1;
    std::unique_ptr<char[]> copy(new (std::nothrow) char[size]);
    if (!copy) throw znErrNoMemory(kUnits[unit_], kLineName);
    std::memcpy(copy.get(), name, size);
    name_ = std::move(copy);
}

void znSetSceneBytes(znByteArray& array, const void* bytes, int length) {
    if (bytes == nullptr) {
        length = 0;
    } else if (length < 0) {
        const std::size_t text = std::strlen(static_cast<const char*>(bytes)) + 1;
        if (text > static_cast<std::size_t>(INT_MAX)) throw znErrNoMemory("znArray", 298);
        length = static_cast<int>(text);
    }
    if (length > 0 && length == array.Size()) {
        std::memmove(array.Data(), bytes, static_cast<std::size_t>(length));
        return;
    }
    // Built before the old array goes, so the bytes may lie inside it.
    znByteArray fresh(static_cast<const unsigned char*>(bytes), length);
    array = std::move(fresh);
}

// ---- links --------------------------------------------------------------------------------

znXmlLink::znXmlLink() : znSceneRecordHead(kLinkUnit) {}

znXmlLink::znXmlLink(const char* name, int show0, const void* url, const void* string,
                     int urlLength, int stringLength)
    : znSceneRecordHead(kLinkUnit), show(show0) {
    SetName(name);
    SetUrl(url, urlLength);
    SetString(string, stringLength);
}

znXmlLink::znXmlLink(const znXmlLink& other) : znSceneRecordHead(other), show(other.show) {
    SetUrl(other.url_.Data(), other.url_.Size());
    SetString(other.string_.Data(), other.string_.Size());
}

znXmlLink& znXmlLink::operator=(const znXmlLink& other) {
    if (this == &other) return *this;
    znSceneRecordHead::operator=(other);
    show = other.show;
    SetUrl(other.url_.Data(), other.url_.Size());
    SetString(other.string_.Data(), other.string_.Size());
    return *this;
}

// ---- materials ----------------------------------------------------------------------------

znMaterial::znMaterial() : znSceneRecordHead(kMaterialUnit) {}

znMaterial::znMaterial(const char* name, double ambientIntensity0, const znVector* diffuseColor0,
                       const znVector* emissiveColor0, double shininess0,
                       const znVector* specularColor0, double transparency0)
    : znSceneRecordHead(kMaterialUnit),
      ambientIntensity(ambientIntensity0),
      diffuseColor(Or(diffuseColor0, znVector())),
      emissiveColor(Or(emissiveColor0, znVector())),
      shininess(shininess0),
      specularColor(Or(specularColor0, znVector())),
      transparency(transparency0) {
    SetName(name);
}

// ---- textures -----------------------------------------------------------------------------

znTexture::znTexture() : znSceneRecordHead(kTextureUnit) {}

znTexture::znTexture(const char* name, int format0, int repeat0, const void* pixels, int length,
                     double blend0)
    : znSceneRecordHead(kTextureUnit), format(format0), repeat(repeat0), blend(blend0) {
    SetName(name);
    SetPixels(pixels, length);
}

znTexture::znTexture(const znTexture& other)
    : znSceneRecordHead(other), format(other.format), repeat(other.repeat), blend(other.blend) {
    SetPixels(other.pixels_.Data(), other.pixels_.Size());
}

znTexture& znTexture::operator=(const znTexture& other) {
    if (this == &other) return *this;
    znSceneRecordHead::operator=(other);
    format = other.format;
    repeat = other.repeat;
    blend = other.blend;
    SetPixels(other.pixels_.Data(), other.pixels_.Size());
    return *this;
}

// ---- cameras ------------------------------------------------------------------------------

znCamera::znCamera() : znSceneRecordHead(kCameraUnit) {}

znCamera::znCamera(const char* name, double fieldOfView0, const znVector* position0,
                   const znVector* orientationAxis0, double orientationAngle0, double distance0,
                   double nearClip0, double farClip0)
    : znCamera() {
    fieldOfView = fieldOfView0;
    position = Or(position0, position);
    orientationAxis = Or(orientationAxis0, orientationAxis);
    orientationAngle = orientationAngle0;
    distance = distance0;
    nearClip = nearClip0;
    farClip = farClip0;
    SetName(name);
}

// ---- lights -------------------------------------------------------------------------------

znLight::znLight() : znSceneRecordHead(kLightUnit) {}

znLight::znLight(const char* name, int kind0, const znVector* position0,
                 const znVector* orientationAxis0, double orientationAngle0,
                 double ambientIntensity0, const znVector* color0, double intensity0,
                 const znVector* attenuation0, double radius0, double beamWidth0,
                 double cutOffAngle0)
    : znLight() {
    kind = kind0;
    position = Or(position0, position);
    orientationAxis = Or(orientationAxis0, orientationAxis);
    orientationAngle = orientationAngle0;
    ambientIntensity = ambientIntensity0;
    color = Or(color0, color);
    intensity = intensity0;
    attenuation = Or(attenuation0, attenuation);
    radius = radius0;
    beamWidth = beamWidth0;
    cutOffAngle = cutOffAngle0;
    SetName(name);
}
