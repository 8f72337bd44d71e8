#include "YsReadChar.h"

#include <cstdint>
#include <cstring>

namespace {

// Room beyond the expected size, so that the read that finds the end needs no new buffer.
constexpr std::size_t kSlack = 16;
constexpr std::size_t kFirstCapacity = 16384;

}  // namespace

std::size_t YsReadChar::Read(void*, std::size_t) {
    return 0;
}

bool YsReadChar::Load() {
    if (loaded_) return !outOfMemory_;
    loaded_ = true;
    const std::size_t expected = ExpectedSize();
    std::size_t capacity =
        expected > 0 && expected < ~std::size_t{0} - kSlack ? expected + kSlack : kFirstCapacity;
    char* data = static_cast<char*>(std::malloc(capacity));
    std::size_t size = 0;
    while (data != nullptr) {
        if (capacity - size <= 1) {
            // Full: twice the room, as long as the sizes stay representable.
            char* grown = capacity <= ~std::size_t{0} / 2
                              ? static_cast<char*>(std::realloc(data, capacity * 2))
                              : nullptr;
            if (grown == nullptr) {
                std::free(data);
                data = nullptr;
                break;
            }
            data = grown;
            capacity *= 2;
        }
        const std::size_t got = Read(data + size, capacity - 1 - size);
        if (got == 0) break;
        size += got;
    }
    if (data == nullptr) {
        outOfMemory_ = true;
        return false;
    }
    data[size] = '\0';
    buffer_.data_ = data;
    buffer_.size_ = size;
    position_ = 0;
    encoding_ = YsIsValidUtf8(reinterpret_cast<const unsigned char*>(data), size)
                    ? YsEncoding::kUtf8
                    : YsEncoding::kShiftJis;
    return true;
}

YsBuffer YsReadChar::TakeBuffer() {
    YsBuffer taken = std::move(buffer_);
    buffer_ = YsBuffer();
    position_ = 0;
    return taken;
}

void YsReadChar::Reset() {
    buffer_ = YsBuffer();
    position_ = 0;
    encoding_ = YsEncoding::kUtf8;
    loaded_ = false;
    outOfMemory_ = false;
}

bool YsIsValidUtf8(const unsigned char* bytes, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if ((word & 0x8080808080808080ull) != 0) break;
            i += 8;
        }
        if (i >= n) break;
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (n - i < length) return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}
