// Scene records: the entries of a model's link, material, texture, camera and light
// tables.
//
// Plain value types: no base class, no virtual operations. Each owns its name and, for
// links and textures, byte arrays; a copy duplicates all of them, so no two records ever
// share storage. The tables keep them in znArray blocks, which default-construct every
// slot of a block's capacity and assign to fill, copy and move them.
//
// freeNext is the entry's state inside a table: 0 for a live record; in the header
// (entry 0) and in cleared entries the next cleared entry, -1 at the end of that chain.
//
// Byte arrays (url, string, pixels) are set from bytes and a length: a negative length
// takes a zero-terminated text with its zero (nothing for null); a positive length equal
// to the current size overwrites the bytes in place; anything else makes a new array of
// exactly that length.
#pragma once

#include <cstdint>
#include <memory>

#include "znArray.h"
#include "znVector.h"

using znByteArray = znArray<unsigned char>;

// What every record starts with: its table state and its owned name.
class znSceneRecordHead {
  public:
    std::int32_t FreeNext() const { return freeNext_; }
    void SetFreeNext(std::int32_t next) { freeNext_ = next; }
    // Null when the record has no name.
    const char* Name() const { return name_.get(); }
    // Frees the current name and duplicates the text; null leaves no name.
    void SetName(const char* name);

  protected:
    // unit numbers the record class, named in its allocation failures.
    explicit znSceneRecordHead(std::uint8_t unit) : unit_(unit) {}
    znSceneRecordHead(const znSceneRecordHead& other);
    // Assignment to itself keeps everything.
    znSceneRecordHead& operator=(const znSceneRecordHead& other);
    ~znSceneRecordHead() = default;

  private:
    // The class number sits beside freeNext in what would be padding: a table of a
    // million entries keeps a word less for each.
    std::int32_t freeNext_ = 0;
    std::uint8_t unit_;
    std::unique_ptr<char[]> name_;
};

// Replaces a byte array by the rules above.
void znSetSceneBytes(znByteArray& array, const void* bytes, int length);

class znXmlLink : public znSceneRecordHead {
  public:
    znXmlLink();
    znXmlLink(const char* name, int show, const void* url, const void* string, int urlLength,
              int stringLength);
    znXmlLink(const znXmlLink& other);
    znXmlLink& operator=(const znXmlLink& other);

    const znByteArray& Url() const { return url_; }
    const znByteArray& String() const { return string_; }
    void SetUrl(const void* bytes, int length) { znSetSceneBytes(url_, bytes, length); }
    void SetString(const void* bytes, int length) { znSetSceneBytes(string_, bytes, length); }

    // 0 none, 1 the name, 2 the URL, 3 the string.
    std::int32_t show = 0;

  private:
    znByteArray url_;
    znByteArray string_;
};

class znMaterial : public znSceneRecordHead {
  public:
    znMaterial();
    znMaterial(const char* name, double ambientIntensity, const znVector* diffuseColor,
               const znVector* emissiveColor, double shininess, const znVector* specularColor,
               double transparency);
    znMaterial(const znMaterial& other) = default;
    znMaterial& operator=(const znMaterial& other) = default;

    double ambientIntensity = 0.0;
    znVector diffuseColor;
    znVector emissiveColor;
    double shininess = 0.0;
    znVector specularColor;
    double transparency = 0.0;
};

class znTexture : public znSceneRecordHead {
  public:
    // Bits of format.
    static constexpr std::int32_t kImageMask = 0xFF;    // 0 pixels, 1 JPEG, 2 PNG, 3 BMP
    static constexpr std::int32_t kUrlMask = 0xF00;     // 0x100: pixels hold a URL text
    static constexpr std::int32_t kMappingMask = 0xF000;  // 0x1000 environment, 0x2000 reflection

    znTexture();
    znTexture(const char* name, int format, int repeat, const void* pixels, int length,
              double blend);
    znTexture(const znTexture& other);
    znTexture& operator=(const znTexture& other);

    const znByteArray& Pixels() const { return pixels_; }
    void SetPixels(const void* bytes, int length) { znSetSceneBytes(pixels_, bytes, length); }
    void SetRepeat(int r) { repeat = r; }
    void SetBlend(double b) { blend = b; }

    std::int32_t format = 0;
    std::int32_t repeat = 0;  // bit 0 repeat in S, bit 1 in T
    double blend = 1.0;

  private:
    znByteArray pixels_;
};

class znCamera : public znSceneRecordHead {
  public:
    znCamera();
    znCamera(const char* name, double fieldOfView, const znVector* position,
             const znVector* orientationAxis, double orientationAngle, double distance,
             double nearClip, double farClip);
    znCamera(const znCamera& other) = default;
    znCamera& operator=(const znCamera& other) = default;

    double fieldOfView = 0.7853981633974483;
    znVector position{0.0, 0.0, 10.0};
    znVector orientationAxis{0.0, 0.0, 1.0};
    double orientationAngle = 0.0;
    double distance = 10.0;
    double nearClip = 0.0;
    double farClip = 0.0;
};

class znLight : public znSceneRecordHead {
  public:
    static constexpr std::int32_t kTypeMask = 0xFF;  // 0 directional, 1 point, 2 spot
    static constexpr std::int32_t kOnMask = 0xF00;

    znLight();
    znLight(const char* name, int kind, const znVector* position, const znVector* orientationAxis,
            double orientationAngle, double ambientIntensity, const znVector* color,
            double intensity, const znVector* attenuation, double radius, double beamWidth,
            double cutOffAngle);
    znLight(const znLight& other) = default;
    znLight& operator=(const znLight& other) = default;

    bool IsOn() const { return (kind & kOnMask) != 0; }

    std::int32_t kind = 0x100;
    znVector position;
    znVector orientationAxis{0.0, 0.0, 1.0};
    double orientationAngle = 0.0;
    double ambientIntensity = 0.0;
    znVector color{1.0, 1.0, 1.0};
    double intensity = 1.0;
    znVector attenuation{1.0, 0.0, 0.0};
    double radius = 100.0;
    double beamWidth = 1.5707963267948966;
    double cutOffAngle = 0.7853981633974483;
};
