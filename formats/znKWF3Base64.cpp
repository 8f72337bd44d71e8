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
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3);
    std::uint8_t group[4];
    int n = 0;
    for (const char16_t unit : text) {
        const std::uint8_t value = unit < kValues.size() ? kValues[unit] : kSkip;
        if (value == kSkip) continue;
        group[n++] = value;
        if (n < 4) continue;
        n = 0;
        const bool thirdPad = group[2] == kPad;
        const bool fourthPad = group[3] == kPad;
        // Padding where a value belongs counts as 0.
        unsigned v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = group[i] == kPad ? 0u : group[i];
        out.push_back(static_cast<unsigned char>(((v[0] << 2) | (v[1] >> 4)) & 255));
        if (!(thirdPad && fourthPad))
            out.push_back(static_cast<unsigned char>(((v[1] << 4) | (v[2] >> 2)) & 255));
        if (!fourthPad) out.push_back(static_cast<unsigned char>(((v[2] << 6) | v[3]) & 255));
    }
    return out;
}

}  // namespace znKWF3
