#include "znKWF3Base64.h"

#include <array>
#include <cstdint>

namespace znKWF3 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kGroupsPerLine = 18;

// Values by character: 0 to 63 for the alphabet, kPad for "=", kSkip for the rest.
constexpr std::uint8_t kPad = 64;
constexpr std::uint8_t kSkip = 255;

constexpr std::array<std::uint8_t, 128> MakeValues() {
    std::array<std::uint8_t, 128> values{};
    for (auto& v : values)
        v = kSkip;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    values['='] = kPad;
    return values;
}

constexpr std::array<std::uint8_t, 128> kValues = MakeValues();

// The values again, each already in its place within a group of four characters, with a
// bit above the group's 24 that marks anything but the alphabet.
constexpr std::uint32_t kNotInGroup = 1u << 24;

constexpr std::array<std::uint32_t, 128> MakePlaced(int shift) {
    std::array<std::uint32_t, 128> placed{};
    for (std::size_t c = 0; c < placed.size(); ++c)
        placed[c] = kValues[c] < 64 ? std::uint32_t{kValues[c]} << shift : kNotInGroup;
    return placed;
}

constexpr std::array<std::uint32_t, 128> kPlaced[4] = {MakePlaced(18), MakePlaced(12),
                                                        MakePlaced(6), MakePlaced(0)};

}  // namespace

std::string EncodeBase64(const unsigned char* bytes, std::size_t length) {
    const std::size_t groups = (length + 2) / 3;
    std::string out;
    out.reserve(groups * 4 + groups / kGroupsPerLine + 1);
    int inLine = 0;
    for (std::size_t i = 0; i < length; i += 3) {
        const std::size_t left = length - i;
        const unsigned a = bytes[i];
        const unsigned b = left > 1 ? bytes[i + 1] : 0u;
        const unsigned c = left > 2 ? bytes[i + 2] : 0u;
        out += kAlphabet[a >> 2];
        out += kAlphabet[((a << 4) | (b >> 4)) & 63];
        out += left > 1 ? kAlphabet[((b << 2) | (c >> 6)) & 63] : '=';
        out += left > 2 ? kAlphabet[c & 63] : '=';
        if (++inLine == kGroupsPerLine) {
            out += '\n';
            inLine = 0;
        }
    }
    // A full last line has its line feed already.
    if (inLine > 0 || length == 0) out += '\n';
    return out;
}

std::vector<unsigned char> DecodeBase64(std::u16string_view text) {
    std::vector<unsigned char> out(text.size() / 4 * 3);
    unsigned char* to = out.data();
    const auto value = [](char16_t unit) { return unit < kValues.size() ? kValues[unit] : kSkip; };
    std::uint8_t group[4];
    int n = 0;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Groups of four characters of the alphabet, as nearly all of a payload is.
        while (n == 0 && size - i >= 4 && (text[i] | text[i + 1] | text[i + 2] | text[i + 3]) < 128) {
            const std::uint32_t group4 = kPlaced[0][text[i]] | kPlaced[1][text[i + 1]] |
                                         kPlaced[2][text[i + 2]] | kPlaced[3][text[i + 3]];
            if (group4 & kNotInGroup) break;
            *to++ = static_cast<unsigned char>(group4 >> 16);
            *to++ = static_cast<unsigned char>(group4 >> 8);
            *to++ = static_cast<unsigned char>(group4);
            i += 4;
        }
        if (i == size) break;
        const std::uint8_t v = value(text[i++]);
        if (v == kSkip) continue;
        group[n++] = v;
        if (n < 4) continue;
        n = 0;
        const bool thirdPad = group[2] == kPad;
        const bool fourthPad = group[3] == kPad;
        // Padding where a value belongs counts as 0.
        unsigned g[4];
        for (int k = 0; k < 4; ++k)
            g[k] = group[k] == kPad ? 0u : group[k];
        *to++ = static_cast<unsigned char>(((g[0] << 2) | (g[1] >> 4)) & 255);
        if (!(thirdPad && fourthPad))
            *to++ = static_cast<unsigned char>(((g[1] << 4) | (g[2] >> 2)) & 255);
        if (!fourthPad) *to++ = static_cast<unsigned char>(((g[2] << 6) | g[3]) & 255);
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

}  // namespace znKWF3
