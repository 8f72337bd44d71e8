#include "znKWF3Numbers.h"

#include <clocale>
#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "VlText.h"
#include "znAssert.h"
#include "znError.h"
#include "znReadRefusal.h"

namespace znKWF3 {

namespace {

constexpr const char* kReadUnit = "znFileKWF3Read";
constexpr int kLineNotFinite = 3010;
constexpr int kLineIntRange = 3020;
constexpr int kLineNoMemory = 3030;
constexpr int kLineTooMany = 3040;

constexpr const char* kHeader = "znKWF3Numbers";
constexpr int kLineVectorCount = 3050;

// Significant digits of the two precisions: single precision writes six; double
// precision fifteen where they give the value back, else sixteen, else seventeen, which
// give back every double.
constexpr int kSingleDigits = 6;
constexpr int kDoubleDigits = 15;
constexpr int kExactDigits = 17;
// The magnitudes the single-precision fixed form covers.
constexpr double kFixedLow = 0.0001;
constexpr double kFixedHigh = 10000.0;
// A remainder above this rounds the last fraction digit up.
constexpr double kRoundUp = 4.99;
// A list token this long or longer ends the list.
constexpr std::size_t kLongToken = 64;

// ---- writing -------------------------------------------------------------------------

int DecimalDigits(std::int64_t n) {
    int digits = 0;
    for (; n > 0; n /= 10) ++digits;
    return digits;
}

std::int64_t PowerOfTen(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// About six significant digits in fixed notation, for kFixedLow <= |value| <= kFixedHigh;
// trailing zeros, and then a trailing point, taken off.
int FormatFixed(char* buffer, double value) {
    const bool negative = value < 0.0;
    const double a = std::fabs(value);
    const double whole = std::trunc(a);
    std::int64_t ip = static_cast<std::int64_t>(whole);
    const int count = kSingleDigits - DecimalDigits(ip) + (a < 0.1 ? 1 : 0) +
                      (a < 0.01 ? 1 : 0) + (a < 0.001 ? 1 : 0);
    // The fraction is scaled one decimal at a time, as it always was, so that numbers
    // written before are written the same now.
    double f = a - whole;
    for (int i = 0; i < count; ++i) f *= 10.0;
    std::int64_t d = static_cast<std::int64_t>(f);
    if ((f - static_cast<double>(d)) * 10.0 > kRoundUp) d += 1;
    if (d == PowerOfTen(count)) {
        d = 0;
        ip += 1;
    }
    char* p = buffer;
    if (negative) *p++ = '-';
    p = std::to_chars(p, p + kNumberChars, ip).ptr;
    *p++ = '.';
    char* const fraction = p;
    p += count;
    for (char* q = p; q > fraction; d /= 10) *--q = static_cast<char>('0' + d % 10);
    while (p[-1] == '0') --p;
    if (p[-1] == '.') --p;
    *p = '\0';
    return static_cast<int>(p - buffer);
}

int FormatGeneral(char* buffer, double value, int digits) {
    char* end = std::to_chars(buffer, buffer + kNumberChars - 1, value,
                              std::chars_format::general, digits)
                    .ptr;
    *end = '\0';
    return static_cast<int>(end - buffer);
}

double ConvertOutOfRange(const char* first, const char* last);

// Whether the readers take the text for value, to the bit.
bool ReadsBack(const char* text, int length, double value) {
    double read = 0.0;
    const std::from_chars_result r = std::from_chars(text, text + length, read);
    if (r.ec == std::errc::result_out_of_range) read = ConvertOutOfRange(text, r.ptr);
    else if (r.ec != std::errc()) return false;
    return r.ptr == text + length && std::memcmp(&read, &value, sizeof read) == 0;
}

// "%.15g", or the fewest digits past fifteen that give the value back. An infinity or a
// NaN, which no text gives back, stays "%.15g".
int FormatExact(char* buffer, double value) {
    int n = FormatGeneral(buffer, value, kDoubleDigits);
    if (!std::isfinite(value)) return n;
    for (int digits = kDoubleDigits + 1; digits <= kExactDigits && !ReadsBack(buffer, n, value);
         ++digits)
        n = FormatGeneral(buffer, value, digits);
    return n;
}

// ---- reading -------------------------------------------------------------------------

bool IsSpace(char16_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsListSeparator(char16_t c, bool commas) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || (commas && c == ',');
}

bool IsTupleSeparator(char16_t c) {
    return c == ' ' || c == '"' || c == ',' || c == '\t' || c == '\n' || c == '\r';
}

bool SeparatesList(char16_t c) {
    return IsListSeparator(c, false);
}
bool SeparatesVectors(char16_t c) {
    return IsListSeparator(c, true);
}

// Characters outside ASCII end a number; they turn into a byte no conversion takes.
char Narrow(char16_t c) {
    return c < 0x80 ? static_cast<char>(c) : '#';
}

// A decimal conversion that does not depend on the process locale, for the values
// std::from_chars reports as out of range: it tells an overflow (infinite) from an
// underflow (zero or subnormal).
double ConvertOutOfRange(const char* first, const char* last) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c == static_cast<locale_t>(0)) return HUGE_VAL;
    const std::string copy(first, last);
    return strtod_l(copy.c_str(), nullptr, c);
}

// A leading "+" is taken as a sign; a second sign after it converts nothing.
bool SkipPlus(const char*& first, const char* last) {
    if (first < last && *first == '+') {
        ++first;
        if (first < last && (*first == '+' || *first == '-')) return false;
    }
    return true;
}

// A number's text as a refusal quotes it.
std::string Quoted(const char* first, const char* last) {
    return "\"" + VlQuoteText(std::string_view(first, static_cast<std::size_t>(last - first))) +
           "\"";
}

double ToDouble(const char* first, const char* last) {
    if (!SkipPlus(first, last)) return 0.0;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(first, last, value);
    if (r.ec == std::errc::invalid_argument) return 0.0;
    if (r.ec == std::errc::result_out_of_range) value = ConvertOutOfRange(first, r.ptr);
    if (!std::isfinite(value))
        znRefuse<znErrInvFormat>(kReadUnit, kLineNotFinite,
                                 Quoted(first, last) + " is not a finite number");
    return value;
}

int ToInt(const char* first, const char* last) {
    if (!SkipPlus(first, last)) return 0;
    long long value = 0;
    const std::from_chars_result r = std::from_chars(first, last, value, 10);
    if (r.ec == std::errc::invalid_argument) return 0;
    if (r.ec == std::errc::result_out_of_range || value < INT_MIN || value > INT_MAX)
        znRefuse<znErrInvFormat>(kReadUnit, kLineIntRange,
                                 Quoted(first, last) + " is beyond the whole numbers of a file");
    return static_cast<int>(value);
}

// The tokens of a text. Text of chars is converted where it lies; UTF-16 text is copied
// token by token into a small buffer, which a list never needs to outgrow.
template <class Ch, bool (*Separates)(char16_t)>
class Tokens {
  public:
    explicit Tokens(std::basic_string_view<Ch> text)
        : at_(text.data()), end_(text.data() + text.size()) {}

    // The next token of fewer than kLongToken characters. False at the end of the text,
    // and at a longer token, which ends a list.
    bool NextShort(const char*& first, const char*& last) {
        const Ch* start = nullptr;
        const std::size_t n = Next(start);
        if (n == 0 || n >= kLongToken) return false;
        Narrowed(start, n, first, last);
        return true;
    }

    // The next token, however long. False at the end of the text.
    bool NextAny(std::string& copy, const char*& first, const char*& last) {
        const Ch* start = nullptr;
        const std::size_t n = Next(start);
        if (n == 0) return false;
        if constexpr (std::is_same_v<Ch, char>) {
            first = start;
            last = start + n;
        } else {
            copy.resize(n);
            for (std::size_t i = 0; i < n; ++i) copy[i] = Narrow(start[i]);
            first = copy.data();
            last = first + n;
        }
        return true;
    }

  private:
    std::size_t Next(const Ch*& start) {
        while (at_ < end_ && Separates(static_cast<char16_t>(*at_))) ++at_;
        start = at_;
        while (at_ < end_ && !Separates(static_cast<char16_t>(*at_))) ++at_;
        return static_cast<std::size_t>(at_ - start);
    }

    void Narrowed(const Ch* start, std::size_t n, const char*& first, const char*& last) {
        if constexpr (std::is_same_v<Ch, char>) {
            first = start;
        } else {
            for (std::size_t i = 0; i < n; ++i) buffer_[i] = Narrow(start[i]);
            first = buffer_;
        }
        last = first + n;
    }

    const Ch* at_;
    const Ch* end_;
    char buffer_[kLongToken];
};


template <class Ch>
double ParseOne(std::basic_string_view<Ch> text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(static_cast<char16_t>(text[i]))) ++i;
    text.remove_prefix(i);
    if constexpr (std::is_same_v<Ch, char>) {
        return ToDouble(text.data(), text.data() + text.size());
    } else {
        // Nothing past the first character outside ASCII can belong to the number.
        std::string copy;
        for (const Ch c : text) {
            if (c >= 0x80) break;
            copy.push_back(static_cast<char>(c));
        }
        return ToDouble(copy.data(), copy.data() + copy.size());
    }
}

template <class Ch>
void ParseTuple(std::basic_string_view<Ch> text, double* const* values, int n) {
    Tokens<Ch, IsTupleSeparator> tokens(text);
    std::string copy;
    int i = 0;
    for (const char *first = nullptr, *last = nullptr; i < n && tokens.NextAny(copy, first, last);
         ++i) {
        *values[i] = ToDouble(first, last);
    }
    for (; i < n; ++i) *values[i] = 0.0;
}

template <class T>
void Keep(std::vector<T>& read, const T& value) {
    try {
        read.push_back(value);
    } catch (const std::bad_alloc&) {
        znRefuse<znErrNoMemory>(kReadUnit, kLineNoMemory,
                                "there is not enough memory for the numbers it lists");
    }
    if (read.size() > static_cast<std::size_t>(INT32_MAX))
        znRefuse<znErrInvFormat>(kReadUnit, kLineTooMany,
                                 "it lists more numbers than a list may hold");
}

template <class Ch>
void ParseVectors(std::basic_string_view<Ch> text, znArray<znVector>& vectors, int count) {
    ZN_ASSERT(count == 2 || count == 3, kHeader, kLineVectorCount);
    vectors = znArray<znVector>();
    Tokens<Ch, SeparatesVectors> tokens(text);
    std::vector<znVector> read;
    for (bool more = true; more;) {
        znVector v;
        for (int i = 0; i < count; ++i) {
            const char* first = nullptr;
            const char* last = nullptr;
            if (!tokens.NextShort(first, last)) {
                more = false;
                break;
            }
            v[i] = ToDouble(first, last);
            if (i == count - 1) Keep(read, v);
        }
    }
    vectors = znArray<znVector>(read.data(), static_cast<std::int32_t>(read.size()));
}

// Reads the tokens of a list into values or buffer with convert.
template <class T, class Ch, class Convert>
int ReadList(std::basic_string_view<Ch> text, znArray<T>* values, T* buffer, int max,
             Convert convert) {
    if (values == nullptr && (buffer == nullptr || max <= 0)) return 0;
    Tokens<Ch, SeparatesList> tokens(text);
    std::vector<T> read;
    int stored = 0;
    const char* first = nullptr;
    const char* last = nullptr;
    while (tokens.NextShort(first, last)) {
        const T value = convert(first, last);
        if (values != nullptr) {
            Keep(read, value);
        } else {
            buffer[stored] = value;
            if (++stored == max) return stored;
        }
    }
    if (values == nullptr) return stored;
    const auto n = static_cast<std::int32_t>(read.size());
    values->Insert(read.data(), n, -1);
    return n;
}

}  // namespace

// ---- writing -------------------------------------------------------------------------

int FormatInt(char* buffer, int value) {
    char* end = std::to_chars(buffer, buffer + kNumberChars - 1, value).ptr;
    *end = '\0';
    return static_cast<int>(end - buffer);
}

int FormatDouble(char* buffer, double value, bool doublePrecision) {
    if (doublePrecision) return FormatExact(buffer, value);
    const double a = std::fabs(value);
    if (a >= kFixedLow && a <= kFixedHigh) return FormatFixed(buffer, value);
    return FormatGeneral(buffer, value, kSingleDigits);
}

bool SingleKeeps(double value) {
    char buffer[kNumberChars];
    return ReadsBack(buffer, FormatDouble(buffer, value, false), value);
}

int FormatVector(char* buffer, const znVector& vector, int count, bool doublePrecision) {
    int n = FormatDouble(buffer, vector[0], doublePrecision);
    buffer[n++] = ' ';
    n += FormatDouble(buffer + n, vector[1], doublePrecision);
    if (count == 3) {
        buffer[n++] = ' ';
        n += FormatDouble(buffer + n, vector[2], doublePrecision);
    }
    return n;
}

std::string IntListText(std::span<const int> values) {
    std::string text;
    text.reserve(values.size() * 4);
    char number[kNumberChars];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text.push_back(' ');
        text.append(number, static_cast<std::size_t>(FormatInt(number, values[i])));
    }
    return text;
}

std::string DoubleListText(std::span<const double> values, bool doublePrecision) {
    std::string text;
    text.reserve(values.size() * 10);
    char number[kNumberChars];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text.push_back(' ');
        text.append(number, static_cast<std::size_t>(FormatDouble(number, values[i], doublePrecision)));
    }
    return text;
}

std::string VectorListText(std::span<const znVector> vectors, int count, bool doublePrecision) {
    std::string text;
    // About what six digits, a sign, a point and a separator take.
    text.reserve(vectors.size() * static_cast<std::size_t>(count) * 11 + 1);
    char line[kVectorChars];
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        text.append(line, static_cast<std::size_t>(FormatVector(line, vectors[i], count, doublePrecision)));
        if (i + 1 < vectors.size()) text.push_back(',');
        text.push_back('\n');
    }
    return text;
}

// ---- reading -------------------------------------------------------------------------

double ParseDouble(std::u16string_view text) {
    return ParseOne(text);
}
double ParseDouble(std::string_view text) {
    return ParseOne(text);
}

void ParseDouble2(std::u16string_view text, double& a, double& b) {
    double* const values[] = {&a, &b};
    ParseTuple(text, values, 2);
}
void ParseDouble3(std::u16string_view text, double& a, double& b, double& c) {
    double* const values[] = {&a, &b, &c};
    ParseTuple(text, values, 3);
}
void ParseDouble4(std::u16string_view text, double& a, double& b, double& c, double& d) {
    double* const values[] = {&a, &b, &c, &d};
    ParseTuple(text, values, 4);
}
void ParseDouble2(std::string_view text, double& a, double& b) {
    double* const values[] = {&a, &b};
    ParseTuple(text, values, 2);
}
void ParseDouble3(std::string_view text, double& a, double& b, double& c) {
    double* const values[] = {&a, &b, &c};
    ParseTuple(text, values, 3);
}
void ParseDouble4(std::string_view text, double& a, double& b, double& c, double& d) {
    double* const values[] = {&a, &b, &c, &d};
    ParseTuple(text, values, 4);
}

void ParseVectorList(std::u16string_view text, znArray<znVector>& vectors, int count) {
    ParseVectors(text, vectors, count);
}
void ParseVectorList(std::string_view text, znArray<znVector>& vectors, int count) {
    ParseVectors(text, vectors, count);
}

int ReadIntList(std::u16string_view text, znArray<int>* values, int* buffer, int max) {
    return ReadList(text, values, buffer, max, ToInt);
}
int ReadIntList(std::string_view text, znArray<int>* values, int* buffer, int max) {
    return ReadList(text, values, buffer, max, ToInt);
}
int ReadDoubleList(std::u16string_view text, znArray<double>* values, double* buffer,
                   int max) {
    return ReadList(text, values, buffer, max, ToDouble);
}
int ReadDoubleList(std::string_view text, znArray<double>* values, double* buffer, int max) {
    return ReadList(text, values, buffer, max, ToDouble);
}

}  // namespace znKWF3
