#include "VlValue.h"

#include <cstring>
#include <new>

#include "VlDiagnostics.h"
#include "VlNumbers.h"
#include "VlStream.h"
#include "VlTokenRead.h"

namespace {

// The number of bytes of an image, or nothing for negative sizes; sizes a program asks
// for that no memory could hold are refused like any allocation.
std::size_t ImageBytes(int width, int height, int components) {
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    const auto c = static_cast<std::uint64_t>(components);
    // Each factor is below 2^31, so the first product fits and the second is checked.
    const std::uint64_t pixels = w * h;
    const std::uint64_t most = std::vector<std::uint8_t>().max_size();
    if (c != 0 && pixels > most / c) throw std::bad_alloc();
    return static_cast<std::size_t>(pixels * c);
}

void ReportShortImage(int line) {
    VlReport(VlChannel::kError, "VlImage::VlImate()\n");
    VlReportf(VlChannel::kError, "  Error near line %d\n", line);
}

void AppendHex(std::string* text, std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text->append("0x");
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text->push_back(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

VlString::VlString() {
    Register();
}

VlString::VlString(const char* text) {
    Register();
    Set(text);
}

VlString::VlString(std::string_view text) {
    Register();
    Set(text);
}

VlString::VlString(VlToken& cursor) {
    Register();
    VlToken at = vl_read::SkipCommas(cursor);
    if (!at) {
        cursor = at;
        return;
    }
    if (at.Kind() == VlTokenKind::kString) {
        text_.clear();
        for (VlToken piece = at.Child(); piece; piece = piece.Next())
            text_ += piece.Text();
        null_ = false;
    } else {
        Set(at.Text());
    }
    cursor = at.Next();
}

void VlString::Register() {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

int VlString::Set(const char* text) {
    if (text == nullptr) {
        text_.clear();
        null_ = true;
        return 0;
    }
    return Set(std::string_view(text));
}

int VlString::Set(std::string_view text) {
    text_.assign(text);
    null_ = false;
    return 0;
}

int VlString::Assign(const VlString& other) {
    if (this != &other) {
        text_ = other.text_;
        null_ = other.null_;
    }
    return 0;
}

VlCol::VlCol() {
    Register();
}

VlCol::VlCol(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {
    Register();
}

VlCol::VlCol(VlToken& cursor) {
    Register();
    r = vl_read::Float(cursor);
    g = vl_read::Float(cursor);
    b = vl_read::Float(cursor);
}

void VlCol::Register() {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

VlImage::VlImage() {
    Register();
}

VlImage::VlImage(int width, int height, int components, const unsigned char* bytes) {
    Register();
    Set(width, height, components, bytes);
}

VlImage::VlImage(VlToken& cursor) {
    Register();
    VlToken at = vl_read::SkipCommas(cursor);
    if (!at) {
        VlReport(VlChannel::kError, "VlImage::VlImage()\n");
        VlReport(VlChannel::kError, "  No statement.\n");
        return;
    }
    const int line = at.Line();
    if (!vl_read::HasValues(at, 3)) {
        ReportShortImage(line);
        cursor = VlToken();
        return;
    }
    const int width = vl_read::Int(at);
    const int height = vl_read::Int(at);
    int components = vl_read::Int(at);
    cursor = at;
    if (static_cast<std::int64_t>(width) * height * components == 0) return;
    if (static_cast<unsigned>(components) > 4) {
        VlReport(VlChannel::kError, "VlImage::VlImage()\n");
        VlReportf(VlChannel::kError, "  Illegal Unit Length %d. Assuming 4 bytes unit.\n",
                  components);
        components = 4;
    }
    // Nothing is allocated for sizes the text cannot hold: negative ones leave the
    // pixels unread, and more pixels than tokens are read to the end of the list.
    if (width < 0 || height < 0) {
        ReportShortImage(line);
        return;
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (!vl_read::HasValues(at, pixels)) {
        ReportShortImage(line);
        cursor = VlToken();
        return;
    }
    bytes_.resize(ImageBytes(width, height, components));
    std::uint8_t* out = bytes_.data();
    for (std::uint64_t i = 0; i < pixels; ++i) {
        at = vl_read::SkipCommas(at);
        const auto value = static_cast<std::uint32_t>(VlAtou(at.Text()));
        VlNumberWatch::NotePixel(at);
        at = at.Next();
        for (int shift = 8 * (components - 1); shift >= 0; shift -= 8)
            *out++ = static_cast<std::uint8_t>(value >> shift);
    }
    width_ = width;
    height_ = height;
    components_ = components;
    cursor = at;
}

void VlImage::Register() {
    VlClassManager::Register(classInfo_, kClassName, VlObject::ClassInfo());
}

void VlImage::Clear() {
    width_ = height_ = components_ = 0;
    bytes_.clear();
}

int VlImage::Set(int width, int height, int components, const unsigned char* bytes) {
    if (width < 0 || height < 0 || components < 0 || bytes == nullptr) {
        Clear();
        return 0;
    }
    const std::size_t size = ImageBytes(width, height, components);
    std::vector<std::uint8_t> copy(bytes, bytes + size);
    bytes_.swap(copy);
    width_ = width;
    height_ = height;
    components_ = components;
    return 0;
}

void VlImage::Get(int* width, int* height, int* components, const unsigned char** bytes) const {
    if (width != nullptr) *width = width_;
    if (height != nullptr) *height = height_;
    if (components != nullptr) *components = components_;
    if (bytes != nullptr) *bytes = bytes_.empty() ? nullptr : bytes_.data();
}

int VlImage::Assign(const VlImage& other) {
    if (this != &other) *this = other;
    return 0;
}

int VlImage::Print(VlOutStream& stream, VlIsTableSet*) const {
    std::string text;
    VlAppendInt(&text, width_);
    text += ' ';
    VlAppendInt(&text, height_);
    text += ' ';
    VlAppendInt(&text, components_);
    text += " \n";
    stream.Write(text);
    if (components_ <= 0) return 0;
    const int digits = 2 * (components_ < 4 ? components_ : 4);
    const std::size_t pixels = bytes_.size() / static_cast<std::size_t>(components_);
    const std::uint8_t* in = bytes_.data();
    text.clear();
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t value = 0;
        for (int k = 0; k < components_; ++k)
            value = (value << 8) | *in++;
        AppendHex(&text, value, digits);
        if (i % 8 == 7) {
            text += '\n';
            stream.Write(text);
            text.clear();
        } else {
            text += ' ';
        }
    }
    if (!text.empty()) stream.Write(text);
    return 0;
}
