#include "VlNumbers.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "VlObject.h"
#include "VlText.h"
#include "VlToken.h"

namespace {

thread_local VlNumberWatch* t_watch = nullptr;
thread_local const char* t_node = nullptr;
thread_local const char* t_field = nullptr;

}  // namespace

float VlStrToFloat(const char* text) {
    if (text == nullptr) return 0.0f;
    if (*text == '+') ++text;
    float value = 0.0f;
    const std::from_chars_result read =
        std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
    if (read.ec != std::errc() || !std::isfinite(value)) return 0.0f;
    return value;
}

bool VlIsFloatBeyondRange(const char* text) {
    if (text == nullptr) return false;
    if (*text == '+') ++text;
    const char* const last = text + std::strlen(text);
    float value = 0.0f;
    const std::from_chars_result read =
        std::from_chars(text, last, value, std::chars_format::general);
    if (read.ec == std::errc::invalid_argument) return false;
    if (read.ec == std::errc()) return !std::isfinite(value);
    // Out of range: an overflow converts to an infinity, an underflow to zero or a
    // subnormal. The "C" locale keeps the conversion independent of the process's.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c == static_cast<locale_t>(0)) return true;
    const std::string number(text, read.ptr);
    return !std::isfinite(strtof_l(number.c_str(), nullptr, c));
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the digits after "0x" are hexadecimal digits, at least one, of a value that 32
// bits hold.
bool IsHex32(const char* digits) {
    if (*digits == '\0') return false;
    while (*digits == '0')
        ++digits;
    int significant = 0;
    for (; *digits != '\0'; ++digits, ++significant) {
        if (!IsHexDigit(*digits)) return false;
    }
    return significant <= 8;
}

bool IsHexStart(const char* text) {
    return text[0] == '0' && text[1] == 'x';
}

}  // namespace

bool VlIsIntegerMisread(const char* text) {
    if (text == nullptr) return false;
    const char* at = text;
    if (*at == '+' || *at == '-') ++at;
    if (IsHexStart(at)) return !IsHex32(at + 2);
    // One sign at most, and no word that a conversion would take for a number ("inf").
    if (!IsDigit(*at) && *at != '.') return true;
    const char* const first = *text == '+' ? text + 1 : text;
    const char* const last = at + std::strlen(at);
    // Nearly every token: digits alone.
    std::int64_t whole = 0;
    const std::from_chars_result integer = std::from_chars(first, last, whole);
    if (integer.ptr == last)
        return integer.ec != std::errc() || whole < INT32_MIN || whole > INT32_MAX;
    double value = 0.0;
    const std::from_chars_result number =
        std::from_chars(first, last, value, std::chars_format::general);
    return number.ec != std::errc() || number.ptr != last || value != VlAtoi(text);
}

bool VlIsPixelMisread(const char* text) {
    if (text == nullptr) return false;
    if (IsHexStart(text)) return !IsHex32(text + 2);
    if (!IsDigit(*text)) return true;
    const char* const last = text + std::strlen(text);
    std::uint64_t value = 0;
    const std::from_chars_result read = std::from_chars(text, last, value);
    return read.ec != std::errc() || read.ptr != last || value > UINT32_MAX;
}

VlNumberWatch::VlNumberWatch(std::vector<const char*> fields)
    : fields_(std::move(fields)), outer_(t_watch) {
    t_watch = this;
}

VlNumberWatch::~VlNumberWatch() {
    t_watch = outer_;
}

namespace {

// Whether the field being read is the one an entry of a watch names: "field", or
// "Node.field" with the node's VRML name, its class name less the library's prefix.
bool Names(std::string_view entry, const char* node, const char* field) {
    if (field == nullptr) return false;
    const std::size_t dot = entry.find('.');
    if (dot == std::string_view::npos) return entry == field;
    if (entry.substr(dot + 1) != field || node == nullptr) return false;
    return entry.substr(0, dot) == VlVrmlName(node);
}

}  // namespace

void VlNumberWatch::Check(const VlToken& token, Kind kind, bool (*misread)(const char*)) {
    VlNumberWatch* watch = t_watch;
    if (watch == nullptr || watch->seen_ || !misread(token.Text())) return;
    bool named = watch->fields_.empty();
    for (const char* field : watch->fields_)
        named = named || Names(field, t_node, t_field);
    if (!named) return;
    watch->seen_ = true;
    watch->first_.line = token.Line();
    watch->first_.node = t_node != nullptr ? t_node : "";
    watch->first_.field = t_field != nullptr ? t_field : "";
    watch->first_.text = token.Text();
    watch->first_.kind = kind;
}

void VlNumberWatch::NoteZero(const VlToken& token) {
    Check(token, Kind::kFloat, VlIsFloatBeyondRange);
}

void VlNumberWatch::NoteInteger(const VlToken& token) {
    Check(token, Kind::kInteger, VlIsIntegerMisread);
}

void VlNumberWatch::NotePixel(const VlToken& token) {
    Check(token, Kind::kPixel, VlIsPixelMisread);
}

VlNumberWatch::FieldScope::FieldScope(const char* node, const char* field)
    : node_(t_node), field_(t_field) {
    t_node = node;
    t_field = field;
}

VlNumberWatch::FieldScope::~FieldScope() {
    t_node = node_;
    t_field = field_;
}

namespace {

constexpr std::uint64_t kPowersOf10[] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL,
                                         10000000000000000000ULL};

// The count (6 to 9) significant digits of |value| rounded as printf rounds (to nearest,
// ties to even, on the exact binary value), and the decimal exponent of the first; false
// where the exact product would not fit 128 bits (magnitudes from 10^count up or below
// 10^(count - 20), subnormals, infinities and NaNs), which are left to the library.
bool SignificantDigits(double value, int count, std::uint32_t* digits, int* exponent) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased == 0 || biased == 0x7ff) return false;
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = biased - 1075;  // |value| = mantissa * 2^shift
    // The exponent of the leading digit, one too low at most: 2^(shift + 52) <= |value|.
    int lead = static_cast<int>(std::floor((shift + 52) * 0.30102999566398120));
    const std::uint64_t low = kPowersOf10[count - 1];
    const std::uint64_t high = kPowersOf10[count];
    for (int attempt = 0; attempt < 3; ++attempt) {
        // |value| * 10^scale holds the count digits before its point.
        const int scale = count - 1 - lead;
        if (scale < 0 || scale > 19 || shift > 20 || shift < -126) return false;
        unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPowersOf10[scale];
        std::uint64_t whole = 0;
        bool up = false;
        if (shift >= 0) {
            whole = static_cast<std::uint64_t>(scaled << shift);
        } else {
            const unsigned __int128 one = static_cast<unsigned __int128>(1) << -shift;
            const unsigned __int128 rest = scaled & (one - 1);
            const unsigned __int128 half = one >> 1;
            scaled >>= -shift;
            if (scaled >= kPowersOf10[count + 1]) {
                ++lead;
                continue;
            }
            whole = static_cast<std::uint64_t>(scaled);
            up = rest > half || (rest == half && (whole & 1) != 0);
        }
        if (whole >= high) {
            ++lead;
            continue;
        }
        if (whole < low) {
            --lead;
            continue;
        }
        if (up) ++whole;
        if (whole == high) {
            whole = low;
            ++lead;
        }
        *digits = static_cast<std::uint32_t>(whole);
        *exponent = lead;
        return true;
    }
    return false;
}

// value as "%.<count>g" (count 6 to 9) into buffer (32 bytes); the end of the text.
char* FormatG(char* buffer, double value, int count) {
    char* out = buffer;
    std::uint32_t digits = 0;
    int exponent = 0;
    if (value == 0.0 || !SignificantDigits(value, count, &digits, &exponent) ||
        exponent >= count) {
        return std::to_chars(buffer, buffer + 32, value, std::chars_format::general, count).ptr;
    }
    if (std::signbit(value)) *out++ = '-';
    char all[9];
    for (int i = count - 1; i >= 0; --i) {
        all[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int kept = count;
    while (all[kept - 1] == '0') --kept;
    if (exponent >= 0) {
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i) *out++ = all[i];
        if (kept > whole) {
            *out++ = '.';
            for (int i = whole; i < kept; ++i) *out++ = all[i];
        }
    } else if (exponent >= -4) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i) *out++ = '0';
        for (int i = 0; i < kept; ++i) *out++ = all[i];
    } else {
        *out++ = all[0];
        if (kept > 1) {
            *out++ = '.';
            for (int i = 1; i < kept; ++i) *out++ = all[i];
        }
        *out++ = 'e';
        *out++ = '-';
        const int magnitude = -exponent;
        if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
        *out++ = static_cast<char>('0' + magnitude / 10 % 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
    }
    return out;
}

// value as "%.6g" into buffer (32 bytes); the end of the text.
char* FormatG6(char* buffer, double value) {
    return FormatG(buffer, value, 6);
}

// Whether text is one that VlStrToFloat reads as value, to the bit.
bool ReadsBack(const char* first, const char* last, float value) {
    float read = 0.0f;
    const std::from_chars_result result =
        std::from_chars(first, last, read, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(read)) return false;
    return std::memcmp(&read, &value, sizeof read) == 0;
}

// value as the first of "%.6g", "%.7g", "%.8g" and "%.9g" that reads back as value into
// buffer (32 bytes); the end of the text. Nine digits hold every finite float; an
// infinity or a NaN, which no text reads back as, is written "%.6g" as before.
char* FormatFloat(char* buffer, float value) {
    for (int count = 6;; ++count) {
        char* end = FormatG(buffer, value, count);
        if (count == 9 || !std::isfinite(value) || ReadsBack(buffer, end, value)) return end;
    }
}

// The texts of values formatted lately on this thread, by the value's bits. A mesh
// written a Shape per face prints each shared point once for every face around it and a
// flat face's normal once for each of its corners: most values come again soon.
template <class Bits>
struct FormattedValue {
    Bits bits = 0;
    std::uint8_t size = 0;  // 0: empty
    char text[23];
};
constexpr int kFormattedBits = 11;

// Appends the text format gives value, kept in table for the next time.
template <class Value, class Bits>
void AppendCached(std::string* text, Value value, FormattedValue<Bits> (&table)[1 << kFormattedBits],
                  char* (*format)(char*, Value)) {
    Bits bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    FormattedValue<Bits>& entry =
        table[(static_cast<std::uint64_t>(bits) * 0x9E3779B97F4A7C15ULL) >> (64 - kFormattedBits)];
    if (entry.size == 0 || entry.bits != bits) {
        // Copied whole: a copy of a fixed size costs a few moves.
        char buffer[32] = {};
        const auto size = static_cast<std::size_t>(format(buffer, value) - buffer);
        if (size > sizeof entry.text) {
            text->append(buffer, size);
            return;
        }
        entry.bits = bits;
        entry.size = static_cast<std::uint8_t>(size);
        std::memcpy(entry.text, buffer, sizeof entry.text);
    }
    // Appended at the entry's full size and cut back, for the same reason.
    const std::size_t end = text->size() + entry.size;
    text->append(entry.text, sizeof entry.text);
    text->resize(end);
}

thread_local FormattedValue<std::uint64_t> t_formattedG6[1 << kFormattedBits];
thread_local FormattedValue<std::uint32_t> t_formattedFloats[1 << kFormattedBits];

}  // namespace

void VlAppendG6(std::string* text, double value) {
    AppendCached(text, value, t_formattedG6, FormatG6);
}

void VlAppendFloat(std::string* text, float value) {
    AppendCached(text, value, t_formattedFloats, FormatFloat);
}

void VlAppendInt(std::string* text, int value) {
    char buffer[16];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    text->append(buffer, written.ptr);
}

void VlAppendNumbers(std::string* text, std::initializer_list<float> numbers) {
    bool first = true;
    for (const float number : numbers) {
        if (!first) text->push_back(' ');
        first = false;
        VlAppendFloat(text, number);
    }
}
