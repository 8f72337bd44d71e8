// The values fields hold that are objects of the class registry: texts, colours and
// images. Each copies as a value (a string or an image copies its own text or pixels).
//
// Memory that cannot be had throws std::bad_alloc; the reader and the writer of a scene
// turn it into their failure result. The setters' 0 results stay for their callers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "VlObject.h"
#include "VlToken.h"

// An owned text of any length, or no text (the empty value). A text and no text print
// alike; only a program tells them apart.
class VlString : public VlObject {
  public:
    static constexpr char kClassName[] = "VlString";

    VlString();
    explicit VlString(const char* text);
    explicit VlString(std::string_view text);
    // The value at the cursor, which moves past its token: a quoted string's pieces
    // joined, any other token's text; with no token (commas aside) no text.
    explicit VlString(VlToken& cursor);
    // A copy has an original, so its class is registered already.
    VlString(const VlString&) = default;
    VlString(VlString&&) noexcept = default;
    VlString& operator=(const VlString&) = default;
    VlString& operator=(VlString&&) noexcept = default;
    ~VlString() override = default;

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // A copy of text, or no text for null. 0.
    int Set(const char* text);
    int Set(std::string_view text);
    int Assign(const VlString& other);
    int Copy(const VlString& other) { return Assign(other); }

    // The text, or null for no text.
    const char* Get() const { return null_ ? nullptr : text_.c_str(); }
    // The text, empty for no text.
    std::string_view View() const { return text_; }
    // No text, or an empty one.
    bool IsEmpty() const { return text_.empty(); }

    friend bool operator==(const VlString& a, const VlString& b) {
        return a.null_ == b.null_ && a.text_ == b.text_;
    }

  private:
    void Register();

    std::string text_;
    bool null_ = true;

    static inline VlClassInfo* classInfo_ = nullptr;
};

// A colour's red, green and blue.
class VlCol : public VlObject {
  public:
    static constexpr char kClassName[] = "VlCol";

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    VlCol();
    VlCol(float r_, float g_, float b_);
    // Up to three numbers from the cursor, which moves past them; missing ones are 0.
    explicit VlCol(VlToken& cursor);
    VlCol(const VlCol&) = default;
    VlCol& operator=(const VlCol&) = default;
    ~VlCol() override = default;

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    friend bool operator==(const VlCol& x, const VlCol& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b;
    }

  private:
    void Register();

    static inline VlClassInfo* classInfo_ = nullptr;
};

// A pixel image: width x height pixels of components bytes each (1 to 4), every pixel's
// bytes most significant first, rows as they come. Empty: all zero and no bytes.
class VlImage : public VlObject {
  public:
    static constexpr char kClassName[] = "VlImage";

    VlImage();
    // Copies width x height x components bytes; negative sizes or no bytes give an empty
    // image.
    VlImage(int width, int height, int components, const unsigned char* bytes);
    // The SFImage syntax at the cursor: width, height and components, then one number per
    // pixel. Too few tokens, and sizes that the tokens left cannot hold, are reported and
    // give an empty image (the cursor then moves to the end of its list); a count of
    // components above 4 is reported and taken as 4.
    explicit VlImage(VlToken& cursor);
    VlImage(const VlImage&) = default;
    VlImage(VlImage&&) noexcept = default;
    VlImage& operator=(const VlImage&) = default;
    VlImage& operator=(VlImage&&) noexcept = default;
    ~VlImage() override = default;

    const char* GetClassName() const override { return kClassName; }
    VlClassInfo* GetClassInfo() const override { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

    // Replaces the image by a copy, as the constructor does. 0.
    int Set(int width, int height, int components, const unsigned char* bytes);
    void Get(int* width, int* height, int* components, const unsigned char** bytes) const;
    int Assign(const VlImage& other);
    int Components() const { return components_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pixel bytes; empty for an empty image.
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    // "%d %d %d \n" with the sizes, then each pixel as one hexadecimal number of
    // 2 x components digits ("0x0A0B"), followed by a line feed after every eighth and a
    // blank after every other.
    int Print(VlOutStream& stream, VlIsTableSet* context) const override;

    friend bool operator==(const VlImage& x, const VlImage& y) {
        return x.width_ == y.width_ && x.height_ == y.height_ &&
               x.components_ == y.components_ && x.bytes_ == y.bytes_;
    }

  private:
    void Register();
    void Clear();

    int width_ = 0;
    int height_ = 0;
    int components_ = 0;
    std::vector<std::uint8_t> bytes_;

    static inline VlClassInfo* classInfo_ = nullptr;
};
