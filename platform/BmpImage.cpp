#include "BmpImage.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
unsigned U16(const unsigned char* p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }

}  // namespace

bool ktDecodeBmp(const unsigned char* data, std::size_t size, ktImage& out) {
    if (data == nullptr || size < 54 || data[0] != 'B' || data[1] != 'M') return false;
    const std::uint32_t offset = U32(data + 10);
    const std::uint32_t header = U32(data + 14);
    if (header < 40 || header > size) return false;
    const auto width = static_cast<std::int32_t>(U32(data + 18));
    const auto rawHeight = static_cast<std::int32_t>(U32(data + 22));
    if (U16(data + 26) != 1 || U16(data + 28) != 24 || U32(data + 30) != 0) return false;
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return false;
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
    if (offset > size || stride * static_cast<std::uint64_t>(height) > size - offset) return false;
    ktImage image;
    image.width = width;
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::int64_t r = 0; r < height; ++r) {
        const std::int64_t source = topDown ? height - 1 - r : r;
        const unsigned char* row = data + offset + static_cast<std::uint64_t>(source) * stride;
        unsigned char* dst = &image.pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) * 3];
        for (std::int32_t c = 0; c < width; ++c) {
            dst[3 * c] = row[3 * c + 2];  // BGR on file
            dst[3 * c + 1] = row[3 * c + 1];
            dst[3 * c + 2] = row[3 * c];
        }
    }
    out = std::move(image);
    return true;
}

bool ktReadBmp(const std::string& file, ktImage& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ktDecodeBmp(bytes.data(), bytes.size(), out);
}
