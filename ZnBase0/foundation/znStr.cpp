// The stream codec. See znStr.h for the encodings.
//
// Binary numbers are assembled byte by byte from their bit patterns, so the files do not
// depend on the host's byte order. Text numbers go through std::to_chars/from_chars,
// which never consult the process locale: other parts of the program switch it.
#include "znStr.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "znError.h"
#include "znMatrix.h"
#include "znReach.h"
#include "znVector.h"

znStr* zn_Str = nullptr;

namespace {

constexpr const char* kUnit = "znStr";
constexpr int kLineInt = 313;
constexpr int kLineDouble = 338;
constexpr int kLineVector = 371;
constexpr int kLineMatrix = 414;
constexpr int kLineBase64 = 457;
constexpr int kLineToken = 543;
constexpr int kLineNotFinite = 548;

// Text mode writes a value only while more than this much capacity is left; every value
// fits well inside its margin and leaves room for the zero byte after the text.
constexpr int kIntRoom = 16;
constexpr int kDoubleRoom = 32;
constexpr int kVectorRoom = 96;
constexpr int kMatrixRoom = 512;

// The text of the largest double at 16 significant digits.
constexpr long double kMaxText = 1.797693134862316e308L;

constexpr int kLineChars = 72;  // Base64 characters per line
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Between Base64 groups only these are skipped.
bool IsBase64Space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The bytes of a binary run of n raw bytes: n rounded up to a multiple of 4.
std::int64_t RoundedSize(std::int64_t n) {
    return ((n - 1) / 4) * 4 + 4;
}

std::int32_t PackFlags(const znMatrix& m) {
    // Unsigned arithmetic keeps a negative kind well defined; the conversion back wraps.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m.Kind()) * 256u +
                                     static_cast<std::uint32_t>(m.Rigid()));
}

void UnpackFlags(std::int32_t packed, znMatrix& m) {
    m.SetFlags(packed & 0xFF, packed >> 8);
}

// ---- binary numbers ----

// Whole-number shifts and ors over single bytes, which the compiler turns into one load or
// store (and a byte swap where the order asks for it) whatever the host's order.
std::uint32_t Get32(const unsigned char* p, bool little) {
    if (little) {
        return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
               (std::uint32_t{p[3]} << 24);
    }
    return std::uint32_t{p[3]} | (std::uint32_t{p[2]} << 8) | (std::uint32_t{p[1]} << 16) |
           (std::uint32_t{p[0]} << 24);
}

void Put32(unsigned char* p, std::uint32_t v, bool little) {
    if (!little) v = __builtin_bswap32(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFFu);
}

std::uint64_t Get64(const unsigned char* p, bool little) {
    const std::uint64_t lo = Get32(little ? p : p + 4, little);
    const std::uint64_t hi = Get32(little ? p + 4 : p, little);
    return lo | (hi << 32);
}

void Put64(unsigned char* p, std::uint64_t v, bool little) {
    const auto lo = static_cast<std::uint32_t>(v & 0xFFFFFFFFu);
    const auto hi = static_cast<std::uint32_t>(v >> 32);
    Put32(little ? p : p + 4, lo, little);
    Put32(little ? p + 4 : p, hi, little);
}

void PutInt(unsigned char*& p, std::int32_t v, bool little) {
    Put32(p, static_cast<std::uint32_t>(v), little);
    p += 4;
}

void PutDouble(unsigned char*& p, double v, bool little) {
    Put64(p, std::bit_cast<std::uint64_t>(v), little);
    p += 8;
}

std::int32_t GetInt(const unsigned char*& p, bool little) {
    const auto v = Get32(p, little);
    p += 4;
    return static_cast<std::int32_t>(v);
}

// A stored double that is not finite is a malformed record.
double GetDouble(const unsigned char*& p, bool little, int line) {
    const double v = std::bit_cast<double>(Get64(p, little));
    p += 8;
    if (!std::isfinite(v)) throw znErrInvFormat(kUnit, line);
    return v;
}

// ---- text numbers ----

// Appends "\t" and the value; the caller has checked the room.
char* AppendInt(char* p, char* end, std::int32_t v) {
    *p++ = '\t';
    return std::to_chars(p, end, v).ptr;
}

char* AppendDouble(char* p, char* end, double v) {
    *p++ = '\t';
    return std::to_chars(p, end, v, std::chars_format::scientific, 15).ptr;
}

// The next number of a text run: skips white space from pos and takes the characters up
// to the next white space. False when the buffer ends first, before the number or
// before the white space that must close it.
struct Span {
    const char* begin;
    const char* end;
};

bool NextNumber(const char* buf, int len, int& pos, Span& s) {
    while (pos < len && IsSpace(buf[pos]))
        ++pos;
    if (pos >= len) return false;
    const int first = pos;
    while (pos < len && !IsSpace(buf[pos]))
        ++pos;
    if (pos >= len) return false;
    s = {buf + first, buf + pos};
    return true;
}

// A leading '+' is accepted as "%d" and "%lf" accept it; from_chars takes only '-'.
const char* SkipPlus(const char* b, const char* e) {
    if (e - b >= 2 && b[0] == '+' && b[1] != '+' && b[1] != '-') return b + 1;
    return b;
}

// The whole span must be the number.
std::int32_t ParseInt(const Span& s, int line) {
    const char* b = SkipPlus(s.begin, s.end);
    std::int32_t v = 0;
    const auto r = std::from_chars(b, s.end, v);
    if (r.ec != std::errc() || r.ptr != s.end) throw znErrInvFormat(kUnit, line);
    return v;
}

double ParseDouble(const Span& s, int line) {
    const char* b = SkipPlus(s.begin, s.end);
    double v = 0.0;
    auto r = std::from_chars(b, s.end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range && r.ptr == s.end) {
        // Tiny values underflow to the nearest subnormal or zero, as "%lf" reads them.
        // The largest doubles print at 16 digits as a text that lies past the largest
        // double, and our own files must read back: up to that text, take the largest.
        long double w = 0.0L;
        const auto rw = std::from_chars(b, s.end, w, std::chars_format::general);
        if (rw.ec == std::errc() && rw.ptr == s.end) {
            if (std::fabs(w) > static_cast<long double>(DBL_MAX) && std::fabs(w) <= kMaxText) {
                w = std::copysign(static_cast<long double>(DBL_MAX), w);
            }
            v = static_cast<double>(w);
            r = rw;
        }
    }
    if (r.ec != std::errc() || r.ptr != s.end || !std::isfinite(v)) {
        throw znErrInvFormat(kUnit, line);
    }
    return v;
}

// ---- text mode ----

int WriteText(char* buf, int cap, int code, int count, const void* values) {
    if (cap > 0) std::memset(buf, 0, static_cast<std::size_t>(cap));
    if (count <= 0) return 0;

    if (code == znStr::kToken || code == znStr::kRaw) {
        const auto* src = static_cast<const char*>(values);
        if (code == znStr::kToken && IsSpace(src[0])) throw znErrInvFormat(kUnit, kLineToken);
        if (static_cast<std::int64_t>(cap) < static_cast<std::int64_t>(count) + 1) return 0;
        std::memcpy(buf, src, static_cast<std::size_t>(count));
        return count;
    }

    if (code >= znStr::kInt && code <= znStr::kMatrix) {
        const int room = code == znStr::kInt      ? kIntRoom
                         : code == znStr::kDouble ? kDoubleRoom
                         : code == znStr::kVector ? kVectorRoom
                                                  : kMatrixRoom;
        char* const end = buf + (cap > 0 ? cap : 0);
        char* p = buf;
        for (int k = 0; k < count; ++k) {
            if (end - p <= room) {
                std::memset(buf, 0, static_cast<std::size_t>(cap > 0 ? cap : 0));
                return 0;
            }
            switch (code) {
                case znStr::kInt:
                    p = AppendInt(p, end, static_cast<const std::int32_t*>(values)[k]);
                    break;
                case znStr::kDouble:
                    p = AppendDouble(p, end, static_cast<const double*>(values)[k]);
                    break;
                case znStr::kVector: {
                    const znVector& v = static_cast<const znVector*>(values)[k];
                    for (int i = 0; i < 3; ++i)
                        p = AppendDouble(p, end, v[i]);
                    break;
                }
                default: {
                    const znMatrix& m = static_cast<const znMatrix*>(values)[k];
                    for (int i = 0; i < 4; ++i) {
                        for (int j = 0; j < 4; ++j)
                            p = AppendDouble(p, end, m.Element(i, j));
                        *p++ = '\n';
                    }
                    p = AppendInt(p, end, PackFlags(m));
                    break;
                }
            }
            if ((code == znStr::kVector || code == znStr::kMatrix) && k + 1 < count) *p++ = '\n';
        }
        return static_cast<int>(p - buf);
    }

    // Base64. The size is exact: every character, line feed and the zero byte counted.
    const std::int64_t size = znStr::Base64Size(count);
    if (static_cast<std::int64_t>(cap) < size) return 0;
    const auto* src = static_cast<const unsigned char*>(values);
    int pos = 0;
    int column = 0;
    auto put = [&](char c) {
        buf[pos++] = c;
        if (++column == kLineChars) {
            buf[pos++] = '\n';
            column = 0;
        }
    };
    for (int i = 0; i < count; i += 3) {
        const int n = count - i < 3 ? count - i : 3;
        const std::uint32_t b0 = src[i];
        const std::uint32_t b1 = n > 1 ? src[i + 1] : 0u;
        const std::uint32_t b2 = n > 2 ? src[i + 2] : 0u;
        const std::uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        put(kAlphabet[(group >> 18) & 0x3F]);
        put(kAlphabet[(group >> 12) & 0x3F]);
        put(n > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        put(n > 2 ? kAlphabet[group & 0x3F] : '=');
    }
    if (column != 0) buf[pos++] = '\n';
    buf[pos++] = '\0';
    return pos;
}

int ReadBase64(const char* buf, int len, int count, void* values) {
    if (len <= 0 || buf[0] == '\0') return 0;
    const void* zero = std::memchr(buf, 0, static_cast<std::size_t>(len));
    if (zero == nullptr) return 0;
    const int textLen = static_cast<int>(static_cast<const char*>(zero) - buf);

    auto* dst = static_cast<unsigned char*>(values);
    int out = 0;
    char quad[4];
    int q = 0;
    bool ended = false;  // a padded group closes the text
    for (int i = 0; i < textLen; ++i) {
        const char c = buf[i];
        if (IsBase64Space(c)) continue;
        if (ended) throw znErrInvFormat(kUnit, kLineBase64);
        quad[q++] = c;
        if (q < 4) continue;
        q = 0;
        int n = 3;
        if (quad[2] == '=') {
            if (quad[3] != '=') throw znErrInvFormat(kUnit, kLineBase64);
            n = 1;
        } else if (quad[3] == '=') {
            n = 2;
        }
        std::uint32_t group = 0;
        for (int j = 0; j < 4; ++j) {
            const int v = j <= n ? Base64Value(quad[j]) : 0;
            if (v < 0) throw znErrInvFormat(kUnit, kLineBase64);
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        // Never more bytes than the caller has room for.
        if (n > count - out) throw znErrInvFormat(kUnit, kLineBase64);
        dst[out++] = static_cast<unsigned char>(group >> 16);
        if (n > 1) dst[out++] = static_cast<unsigned char>(group >> 8);
        if (n > 2) dst[out++] = static_cast<unsigned char>(group);
        ended = n < 3;
    }
    if (q != 0 || out != count) throw znErrInvFormat(kUnit, kLineBase64);
    return textLen + 1;
}

int ReadText(const char* buf, int len, int code, int count, void* values) {
    if (count <= 0 || len <= 0) return 0;

    if (code == znStr::kToken) {
        int pos = 0;
        while (pos < len && IsSpace(buf[pos]))
            ++pos;
        if (pos >= len || len - pos < count) return 0;
        std::memcpy(values, buf + pos, static_cast<std::size_t>(count));
        return pos + count;
    }
    if (code == znStr::kRaw) {
        if (len < count) return 0;
        std::memcpy(values, buf, static_cast<std::size_t>(count));
        return count;
    }
    if (code < znStr::kInt || code > znStr::kMatrix) return ReadBase64(buf, len, count, values);

    int pos = 0;
    Span s[17];
    for (int k = 0; k < count; ++k) {
        switch (code) {
            case znStr::kInt:
                if (!NextNumber(buf, len, pos, s[0])) return 0;
                static_cast<std::int32_t*>(values)[k] = ParseInt(s[0], kLineInt);
                break;
            case znStr::kDouble:
                if (!NextNumber(buf, len, pos, s[0])) return 0;
                static_cast<double*>(values)[k] = ParseDouble(s[0], kLineDouble);
                break;
            case znStr::kVector: {
                // All three numbers must be complete before any is converted.
                for (int i = 0; i < 3; ++i) {
                    if (!NextNumber(buf, len, pos, s[i])) return 0;
                }
                znVector& v = static_cast<znVector*>(values)[k];
                v.Set(ParseDouble(s[0], kLineVector), ParseDouble(s[1], kLineVector),
                      ParseDouble(s[2], kLineVector));
                break;
            }
            default: {
                for (int i = 0; i < 17; ++i) {
                    if (!NextNumber(buf, len, pos, s[i])) return 0;
                }
                double e[16];
                for (int i = 0; i < 16; ++i)
                    e[i] = ParseDouble(s[i], kLineMatrix);
                const std::int32_t packed = ParseInt(s[16], kLineMatrix);
                znMatrix& m = static_cast<znMatrix*>(values)[k];
                for (int i = 0; i < 16; ++i)
                    m.Element(i / 4, i % 4) = e[i];
                UnpackFlags(packed, m);
                break;
            }
        }
    }
    return pos;
}

// ---- binary mode ----

std::int64_t BinarySize(int code, int count) {
    const std::int64_t n = count;
    switch (code) {
        case znStr::kInt:
            return n * 4;
        case znStr::kDouble:
            return n * 8;
        case znStr::kVector:
            return n * 24;
        case znStr::kMatrix:
            return n * znStr::kMatrixBytes;
        default:
            return RoundedSize(n);
    }
}

int WriteBinary(bool little, char* buf, int cap, int code, int count, const void* values) {
    if (count <= 0) return 0;
    const std::int64_t size = BinarySize(code, count);
    if (static_cast<std::int64_t>(cap) < size) return 0;
    auto* p = reinterpret_cast<unsigned char*>(buf);
    switch (code) {
        case znStr::kInt:
            for (int k = 0; k < count; ++k) {
                PutInt(p, static_cast<const std::int32_t*>(values)[k], little);
            }
            break;
        case znStr::kDouble:
            for (int k = 0; k < count; ++k) {
                PutDouble(p, static_cast<const double*>(values)[k], little);
            }
            break;
        case znStr::kVector:
            for (int k = 0; k < count; ++k) {
                const znVector& v = static_cast<const znVector*>(values)[k];
                for (int i = 0; i < 3; ++i)
                    PutDouble(p, v[i], little);
            }
            break;
        case znStr::kMatrix:
            for (int k = 0; k < count; ++k) {
                const znMatrix& m = static_cast<const znMatrix*>(values)[k];
                for (int i = 0; i < 16; ++i)
                    PutDouble(p, m.Element(i / 4, i % 4), little);
                PutInt(p, PackFlags(m), little);
            }
            break;
        default:
            std::memcpy(p, values, static_cast<std::size_t>(count));
            std::memset(p + count, 0, static_cast<std::size_t>(size - count));
            break;
    }
    return static_cast<int>(size);
}

int ReadBinary(bool little, const char* buf, int len, int code, int count, void* values) {
    if (count <= 0) return 0;
    const std::int64_t size = BinarySize(code, count);
    if (static_cast<std::int64_t>(len) < size) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(buf);
    switch (code) {
        case znStr::kInt:
            for (int k = 0; k < count; ++k)
                static_cast<std::int32_t*>(values)[k] = GetInt(p, little);
            break;
        case znStr::kDouble:
            for (int k = 0; k < count; ++k) {
                static_cast<double*>(values)[k] = GetDouble(p, little, kLineDouble);
            }
            break;
        case znStr::kVector:
            for (int k = 0; k < count; ++k) {
                double c[3];
                for (int i = 0; i < 3; ++i)
                    c[i] = GetDouble(p, little, kLineVector);
                static_cast<znVector*>(values)[k].Set(c[0], c[1], c[2]);
            }
            break;
        case znStr::kMatrix:
            for (int k = 0; k < count; ++k) {
                double e[16];
                for (int i = 0; i < 16; ++i)
                    e[i] = GetDouble(p, little, kLineMatrix);
                const std::int32_t packed = GetInt(p, little);
                znMatrix& m = static_cast<znMatrix*>(values)[k];
                for (int i = 0; i < 16; ++i)
                    m.Element(i / 4, i % 4) = e[i];
                UnpackFlags(packed, m);
            }
            break;
        default:
            std::memcpy(values, p, static_cast<std::size_t>(count));
            break;
    }
    return static_cast<int>(size);
}

// A number that is not finite has no text the readers take and no place in a file: writing
// one is refused, so that a save fails rather than leave a file that cannot be read back.
void RequireFinite(int code, int count, const void* values) {
    if (code != znStr::kDouble && code != znStr::kVector && code != znStr::kMatrix) return;
    for (int k = 0; k < count; ++k) {
        bool finite = true;
        switch (code) {
            case znStr::kDouble:
                finite = std::isfinite(static_cast<const double*>(values)[k]);
                break;
            case znStr::kVector:
                finite = znIsFinite(static_cast<const znVector*>(values)[k]);
                break;
            case znStr::kMatrix:
                finite = znIsFinite(static_cast<const znMatrix*>(values)[k]);
                break;
            default:
                return;
        }
        if (!finite) throw znErrInvFormat(kUnit, kLineNotFinite);
    }
}

}  // namespace

std::int64_t znStr::Base64Size(std::int64_t n) {
    if (n <= 0) return 0;
    const std::int64_t chars = (n + 2) / 3 * 4;
    const std::int64_t lineFeeds = (chars + kLineChars - 1) / kLineChars;
    return chars + lineFeeds + 1;
}

int znStr::Write(int text, char* buf, int cap, int code, int count, const void* values) const {
    RequireFinite(code, count, values);
    if (text) return WriteText(buf, cap, code, count, values);
    return WriteBinary(swap_ != 0, buf, cap, code, count, values);
}

int znStr::WriteTaggedInts(int text, char* buf, int cap, const char* tag, int tagChars,
                           const std::int32_t* values, int count) const {
    if (text || tagChars <= 0) {
        const int t = Write(text, buf, cap, kToken, tagChars, tag);
        if (t <= 0 || count <= 0) return t;
        const int n = Write(text, buf + t, cap - t, kInt, count, values);
        return n > 0 ? t + n : 0;
    }
    const std::int64_t tagBytes = RoundedSize(tagChars);
    const std::int64_t size = tagBytes + 4 * std::int64_t{count > 0 ? count : 0};
    if (static_cast<std::int64_t>(cap) < size) return 0;
    std::memcpy(buf, tag, static_cast<std::size_t>(tagChars));
    std::memset(buf + tagChars, 0, static_cast<std::size_t>(tagBytes - tagChars));
    auto* p = reinterpret_cast<unsigned char*>(buf + tagBytes);
    const bool little = swap_ != 0;
    for (int k = 0; k < count; ++k)
        PutInt(p, values[k], little);
    return static_cast<int>(size);
}

int znStr::Read(int text, const char* buf, int len, int code, int count, void* values) const {
    if (text) return ReadText(buf, len, code, count, values);
    return ReadBinary(swap_ != 0, buf, len, code, count, values);
}
