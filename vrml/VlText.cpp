#include "VlText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

unsigned char Lower(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A hexadecimal digit's value; any other character counts 0.
std::uint32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    return 0;
}

bool IsHexStart(const char* text) {
    return text[0] == '0' && text[1] == 'x';
}

// The digits after "0x", shifted in one by one, wrapping in 32 bits.
std::uint32_t Hexadecimal(const char* digits) {
    std::uint32_t value = 0;
    for (; *digits != '\0'; ++digits)
        value = (value << 4) + HexDigit(*digits);
    return value;
}

// What atoi reads: an optional sign, then decimal digits up to the first other
// character; held in the int range instead of overflowing.
std::int64_t Decimal(const char* text) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min(kLimit, value * 10 + (*text - '0'));
    return negative ? -value : value;
}

int ToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

int VlCompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = Lower(a[i]);
        const unsigned char y = Lower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

char* VlStrUpper(char* destination, const char* source) {
    if (destination == nullptr || source == nullptr) return nullptr;
    char* out = destination;
    while ((*out++ = Upper(*source++)) != '\0') {
    }
    return destination;
}

std::string VlStrUpper(std::string_view source) {
    std::string upper(source);
    for (char& c : upper)
        c = Upper(c);
    return upper;
}

int VlFindString(const char* text, const char* const* table) {
    if (text == nullptr || table == nullptr) return -1;
    for (int i = 0; table[i] != nullptr; ++i) {
        if (std::strcmp(table[i], text) == 0) return i;
    }
    return -1;
}

int VlNormalizeEventName(char* name) {
    if (name == nullptr) return 0;
    const std::size_t length = std::strlen(name);
    if (std::strncmp(name, "set_", 4) == 0) {
        std::memmove(name, name + 4, length - 4 + 1);
    } else if (length >= 8 && std::strcmp(name + length - 8, "_changed") == 0) {
        name[length - 8] = '\0';
    }
    return 0;
}

void VlNormalizeEventName(std::string* name) {
    if (name->starts_with("set_")) {
        name->erase(0, 4);
    } else if (name->ends_with("_changed")) {
        name->resize(name->size() - 8);
    }
}

int VlAtoi(const char* text) {
    if (text == nullptr) return 0;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    if (IsHexStart(text)) {
        const std::uint32_t value = Hexadecimal(text + 2);
        return static_cast<int>(negative ? 0u - value : value);
    }
    const std::int64_t value = Decimal(text);
    return ToInt(negative ? -value : value);
}

int VlAtou(const char* text) {
    if (text == nullptr) return 0;
    if (IsHexStart(text)) return static_cast<int>(Hexadecimal(text + 2));
    std::uint32_t value = 0;
    for (; *text != '\0'; ++text)
        value = value * 10u + static_cast<std::uint32_t>(static_cast<unsigned char>(*text) - '0');
    return static_cast<int>(value);
}

namespace {

// How a text ends, character by character: whether its last character is a lone lead byte
// (Shift_JIS only) or a single '"', and how many single backslashes come right before it.
struct TextEnd {
    std::size_t lastStart = 0;
    bool loneLead = false;
    bool quote = false;
    std::size_t backslashesBefore = 0;
};

TextEnd EndOf(std::string_view text, bool shiftJis) {
    TextEnd end;
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = VlCharLength(text, i, shiftJis);
        const bool single = length == 1;
        end.lastStart = i;
        end.loneLead = shiftJis && single && static_cast<unsigned char>(text[i]) >= 0x80;
        end.quote = single && text[i] == '"';
        end.backslashesBefore = run;
        run = single && text[i] == '\\' ? run + 1 : 0;
        i += length;
    }
    return end;
}

}  // namespace

void VlAppendQuoted(std::string* out, std::string_view text, bool ownQuotes, bool shiftJis) {
    TextEnd end = EndOf(text, shiftJis);
    if (end.loneLead) {
        text = text.substr(0, end.lastStart);
        end = EndOf(text, shiftJis);
    }
    if (ownQuotes && text.size() >= 2 && text.front() == '"' && end.quote &&
        end.backslashesBefore % 2 == 0)
        text = text.substr(1, text.size() - 2);
    out->reserve(out->size() + text.size() + 2);
    out->push_back('"');
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = VlCharLength(text, i, shiftJis);
        const char c = text[i];
        if (length == 1 && c == '"' && backslashes % 2 == 0) out->push_back('\\');
        out->append(text.substr(i, length));
        backslashes = length == 1 && c == '\\' ? backslashes + 1 : 0;
        i += length;
    }
    if (backslashes % 2 == 1) out->push_back('\\');
    out->push_back('"');
}

namespace {

// The length of the valid UTF-8 character that begins at text[i], or 0 when none does there
// (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const auto follows = [&](std::size_t k, unsigned low, unsigned high) {
        return i + k < text.size() && byte(k) >= low && byte(k) <= high;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return follows(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Whether a valid character is shown by its bytes' values: the C0 and C1 controls, DEL,
// the line and paragraph separators, and the quote marks.
bool ShownEscaped(std::string_view c) {
    const auto first = static_cast<unsigned char>(c[0]);
    switch (c.size()) {
        case 1: return first < 0x20 || first == 0x7F || c[0] == '"' || c[0] == '\'';
        case 2: return first == 0xC2 && static_cast<unsigned char>(c[1]) < 0xA0;
        case 3: return c == "\xE2\x80\xA8" || c == "\xE2\x80\xA9";
        default: return false;
    }
}

}  // namespace

std::string VlQuoteText(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    std::size_t shown = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = Utf8Length(text, i);
        const std::string_view c = text.substr(i, length == 0 ? 1 : length);
        const bool escaped = length == 0 || ShownEscaped(c);
        const std::size_t width = escaped ? 4 * c.size() : 1;
        if (shown + width > kVlQuoteMost) break;
        if (escaped) {
            for (const char byte : c) {
                const auto value = static_cast<unsigned char>(byte);
                out += "\\x";
                out += kDigits[value >> 4];
                out += kDigits[value & 0xF];
            }
        } else {
            out += c;
        }
        shown += width;
        i += c.size();
    }
    if (i < text.size()) out += "...";
    return out;
}
