#include "znStr.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "znError.h"
#include "znMatrix.h"
#include "znVector.h"

using namespace std::string_view_literals;

namespace {

constexpr int kText = 1;
constexpr int kBinary = 0;
constexpr unsigned char kFill = 0xAA;  // marks bytes the codec must not touch

struct Encoding {
    const char* name;
    int text;
    int swap;
};
constexpr Encoding kEncodings[] = {
    {"text", kText, 1},
    {"binary, flag 1", kBinary, 1},
    {"binary, flag 0", kBinary, 0},
};

// A heap block of exactly n bytes, so that the sanitizer sees any access past its end.
struct Block {
    explicit Block(std::size_t n, unsigned char fill = kFill) : size(n), data(new char[n]) {
        if (n > 0) std::memset(data.get(), fill, n);
    }
    explicit Block(std::string_view s) : Block(s.size()) {
        if (!s.empty()) std::memcpy(data.get(), s.data(), s.size());
    }
    int Size() const { return static_cast<int>(size); }
    std::string_view View(int n) const { return {data.get(), static_cast<std::size_t>(n)}; }

    std::size_t size;
    std::unique_ptr<char[]> data;
};

std::string Hex(std::string_view s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The bit pattern of a double as 8 bytes, least significant first, built independently
// of the codec from the host's memory (the tests run on little-endian hosts).
std::string LittleEndian(double v) {
    static_assert(std::endian::native == std::endian::little);
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
}
std::string Reversed(std::string s) {
    return {s.rbegin(), s.rend()};
}

znMatrix MakeMatrix(const double (&e)[16], int rigid, int kind) {
    znMatrix m;
    for (int i = 0; i < 16; ++i)
        m.Data()[i] = e[i];
    m.SetFlags(rigid, kind);
    return m;
}

// Elements 1 to 16 row by row, so that the layout shows the element order.
znMatrix Counting(int rigid, int kind) {
    double e[16];
    for (int i = 0; i < 16; ++i)
        e[i] = i + 1;
    return MakeMatrix(e, rigid, kind);
}

bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool Same(const znVector& a, const znVector& b) {
    return SameBits(a[0], b[0]) && SameBits(a[1], b[1]) && SameBits(a[2], b[2]);
}
bool Same(const znMatrix& a, const znMatrix& b) {
    for (int i = 0; i < 16; ++i) {
        if (!SameBits(a.Data()[i], b.Data()[i])) return false;
    }
    return a.Rigid() == b.Rigid() && a.Kind() == b.Kind();
}

// ---- golden encodings ----

const std::int32_t kInt5 = 5, kInt1 = 1, kIntMinus2 = -2, kIntMin = INT_MIN;
const double kTwoDoubles[] = {1.5, -0.25};
const double kOne = 1.0;
const double kBig = 1e300;
// Eight different bytes, so that a partial reversal shows.
const double kPattern = std::bit_cast<double>(std::uint64_t{0x0102030405060708});
const znVector kVec(1.0, -2.0, 0.5);
const znVector kTwoVecs[] = {znVector(1, 2, 3), znVector(-4, 5, 6)};
const char kToken[] = "data   ";
const unsigned char kRawBytes[] = {1, 2, 3, 4, 5};

struct GoldenCase {
    const char* what;
    int text;
    int swap;
    int code;
    int count;
    const void* values;
    std::string_view expected;
};

// The bytes each field type produces, in each mode.
TEST(znStr, GoldenEncodings) {
    const GoldenCase cases[] = {
        {"int 5, text", kText, 1, znStr::kInt, 1, &kInt5, "\t5"sv},
        {"int min, text", kText, 1, znStr::kInt, 1, &kIntMin, "\t-2147483648"sv},
        {"two doubles, text, no other separator", kText, 1, znStr::kDouble, 2, kTwoDoubles,
         "\t1.500000000000000e+00\t-2.500000000000000e-01"sv},
        {"three-digit exponent, text", kText, 1, znStr::kDouble, 1, &kBig,
         "\t1.000000000000000e+300"sv},
        {"vector, text", kText, 1, znStr::kVector, 1, &kVec,
         "\t1.000000000000000e+00\t-2.000000000000000e+00\t5.000000000000000e-01"sv},
        {"two vectors, text, separated by a line feed", kText, 1, znStr::kVector, 2, kTwoVecs,
         "\t1.000000000000000e+00\t2.000000000000000e+00\t3.000000000000000e+00\n"
         "\t-4.000000000000000e+00\t5.000000000000000e+00\t6.000000000000000e+00"sv},
        {"token, text", kText, 1, znStr::kToken, 7, kToken, "data   "sv},
        {"raw bytes, text", kText, 1, znStr::kRaw, 5, kRawBytes, "\x01\x02\x03\x04\x05"sv},
        {"Base64 abc", kText, 1, znStr::kBase64, 3, "abc", "YWJj\n\0"sv},
        {"any other code is Base64", kText, 1, -7, 3, "abc", "YWJj\n\0"sv},
        {"int 1, flag 1", kBinary, 1, znStr::kInt, 1, &kInt1, "\x01\x00\x00\x00"sv},
        {"int 1, flag 0", kBinary, 0, znStr::kInt, 1, &kInt1, "\x00\x00\x00\x01"sv},
        {"int -2, flag 1", kBinary, 1, znStr::kInt, 1, &kIntMinus2, "\xfe\xff\xff\xff"sv},
        {"int -2, flag 0", kBinary, 0, znStr::kInt, 1, &kIntMinus2, "\xff\xff\xff\xfe"sv},
        {"double 1, flag 1", kBinary, 1, znStr::kDouble, 1, &kOne,
         "\x00\x00\x00\x00\x00\x00\xf0\x3f"sv},
        {"double 1, flag 0", kBinary, 0, znStr::kDouble, 1, &kOne,
         "\x3f\xf0\x00\x00\x00\x00\x00\x00"sv},
        {"double pattern, flag 1", kBinary, 1, znStr::kDouble, 1, &kPattern,
         "\x08\x07\x06\x05\x04\x03\x02\x01"sv},
        {"double pattern, flag 0: all eight bytes reversed", kBinary, 0, znStr::kDouble, 1,
         &kPattern, "\x01\x02\x03\x04\x05\x06\x07\x08"sv},
        {"vector x y z, flag 1", kBinary, 1, znStr::kVector, 1, &kVec,
         "\x00\x00\x00\x00\x00\x00\xf0\x3f"
         "\x00\x00\x00\x00\x00\x00\x00\xc0"
         "\x00\x00\x00\x00\x00\x00\xe0\x3f"sv},
        {"vector, flag 0: each double reversed", kBinary, 0, znStr::kVector, 1, &kVec,
         "\x3f\xf0\x00\x00\x00\x00\x00\x00"
         "\xc0\x00\x00\x00\x00\x00\x00\x00"
         "\x3f\xe0\x00\x00\x00\x00\x00\x00"sv},
        {"7-character token takes 8 bytes", kBinary, 1, znStr::kToken, 7, kToken, "data   \0"sv},
        {"raw bytes padded to 4", kBinary, 1, znStr::kRaw, 5, kRawBytes,
         "\x01\x02\x03\x04\x05\0\0\0"sv},
        {"code -2 like a token", kBinary, 0, -2, 3, "abc", "abc\0"sv},
        {"Base64 code in binary is raw", kBinary, 1, znStr::kBase64, 4, "abcd", "abcd"sv},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.what);
        znStr str;
        str.SetSwap(c.swap);
        Block out(256);
        const int n = str.Write(c.text, out.data.get(), out.Size(), c.code, c.count, c.values);
        ASSERT_EQ(n, static_cast<int>(c.expected.size()));
        EXPECT_EQ(Hex(out.View(n)), Hex(c.expected));
        // Text is always followed by zeros up to the capacity; binary touches nothing else.
        const unsigned char after = c.text ? 0 : kFill;
        EXPECT_EQ(static_cast<unsigned char>(out.data[n]), after);
        EXPECT_EQ(static_cast<unsigned char>(out.data[255]), after);
    }
}

// 16 doubles row by row, then kind x 256 + rigid as an int; text ends the rows with
// line feeds and writes the flags as an int field.
TEST(znStr, MatrixLayoutAndFlags) {
    const znMatrix m = Counting(1, 2);  // packed flags 513

    for (int swap : {1, 0}) {
        SCOPED_TRACE(swap);
        znStr str;
        str.SetSwap(swap);
        Block out(znStr::kMatrixBytes);
        ASSERT_EQ(str.Write(kBinary, out.data.get(), out.Size(), znStr::kMatrix, 1, &m),
                  znStr::kMatrixBytes);
        std::string expected;
        for (int i = 0; i < 16; ++i) {
            const std::string le = LittleEndian(i + 1.0);
            expected += swap ? le : Reversed(le);
        }
        expected += swap ? "\x01\x02\x00\x00"sv : "\x00\x00\x02\x01"sv;
        EXPECT_EQ(Hex(out.View(znStr::kMatrixBytes)), Hex(expected));

        znMatrix back = Counting(0, 0);
        back.Data()[0] = 99;
        ASSERT_EQ(str.Read(kBinary, out.data.get(), out.Size(), znStr::kMatrix, 1, &back),
                  znStr::kMatrixBytes);
        EXPECT_TRUE(Same(back, m));
        EXPECT_EQ(back.Kind(), 2);
        EXPECT_EQ(back.Rigid(), 1);
    }

    znStr str;
    Block out(1024);
    const int n = str.Write(kText, out.data.get(), out.Size(), znStr::kMatrix, 1, &m);
    const std::string_view expected =
        "\t1.000000000000000e+00\t2.000000000000000e+00\t3.000000000000000e+00"
        "\t4.000000000000000e+00\n"
        "\t5.000000000000000e+00\t6.000000000000000e+00\t7.000000000000000e+00"
        "\t8.000000000000000e+00\n"
        "\t9.000000000000000e+00\t1.000000000000000e+01\t1.100000000000000e+01"
        "\t1.200000000000000e+01\n"
        "\t1.300000000000000e+01\t1.400000000000000e+01\t1.500000000000000e+01"
        "\t1.600000000000000e+01\n"
        "\t513"sv;
    EXPECT_EQ(out.View(n), expected);
}

// ---- capacity ----

const double kThreeDoubles[] = {1, 2, 3};
const std::int32_t kTwoInts[] = {5, 6};

struct CapacityCase {
    const char* what;
    int text;
    int code;
    int count;
    const void* values;
    int minCap;  // the smallest capacity that succeeds
};

// One byte short of what a run needs gives 0 and, in text mode, a zeroed capacity with
// nothing written past it; the exact capacity succeeds.
TEST(znStr, ShortCapacityGivesZeroAndWritesNothingPastIt) {
    const znMatrix m;
    const CapacityCase cases[] = {
        {"text int needs more than 16", kText, znStr::kInt, 1, &kInt5, 17},
        {"text, second int does not fit: first erased too", kText, znStr::kInt, 2, kTwoInts,
         2 + 17},
        {"text double needs more than 32", kText, znStr::kDouble, 1, &kOne, 33},
        {"text vector needs more than 96", kText, znStr::kVector, 1, &kVec, 97},
        {"text matrix needs more than 512", kText, znStr::kMatrix, 1, &m, 513},
        {"text token needs one byte more", kText, znStr::kToken, 7, kToken, 8},
        {"text raw needs one byte more", kText, znStr::kRaw, 5, kRawBytes, 6},
        {"Base64 abc", kText, znStr::kBase64, 3, "abc", 6},
        {"binary ints", kBinary, znStr::kInt, 2, kTwoInts, 8},
        {"binary doubles", kBinary, znStr::kDouble, 3, kThreeDoubles, 24},
        {"binary vector", kBinary, znStr::kVector, 1, &kVec, 24},
        {"binary matrix", kBinary, znStr::kMatrix, 1, &m, 132},
        {"binary token with padding", kBinary, znStr::kToken, 7, kToken, 8},
    };
    for (const CapacityCase& c : cases) {
        SCOPED_TRACE(c.what);
        znStr str;
        Block out(c.minCap + 8);
        EXPECT_EQ(str.Write(c.text, out.data.get(), c.minCap - 1, c.code, c.count, c.values), 0);
        const unsigned char inside = c.text ? 0 : kFill;
        for (int i = 0; i < c.minCap - 1; ++i) {
            ASSERT_EQ(static_cast<unsigned char>(out.data[i]), inside) << i;
        }
        for (int i = c.minCap - 1; i < out.Size(); ++i) {
            ASSERT_EQ(static_cast<unsigned char>(out.data[i]), kFill) << i;
        }

        Block exact(c.minCap);
        EXPECT_GT(str.Write(c.text, exact.data.get(), exact.Size(), c.code, c.count, c.values), 0);
    }
}

// The tagged run of ints is the token run and the int run written one after the other,
// in every encoding and for tokens of any length; one byte short of them gives 0 and
// writes nothing past the capacity.
TEST(znStr, TaggedIntsAreTheTokenRunThenTheIntRun) {
    const std::int32_t ints[] = {0, -1, 70000, INT_MIN, 2147483647};
    const struct {
        const char* tag;
        int tagChars;
        int count;
    } runs[] = {{"MEV    ", 7, 5}, {"XCHGHF ", 7, 1}, {"ABCDEFGH", 8, 3}, {"Q", 1, 2}};
    for (const Encoding& e : kEncodings) {
        for (const auto& r : runs) {
            SCOPED_TRACE(std::string(e.name) + " " + r.tag);
            znStr str;
            const znStr::SwapScope order(str, e.swap);
            Block two(256);
            const int t = str.Write(e.text, two.data.get(), two.Size(), znStr::kToken, r.tagChars,
                                    r.tag);
            ASSERT_GT(t, 0);
            const int n = str.Write(e.text, two.data.get() + t, two.Size() - t, znStr::kInt,
                                    r.count, ints);
            ASSERT_GT(n, 0);
            Block one(256);
            ASSERT_EQ(str.WriteTaggedInts(e.text, one.data.get(), one.Size(), r.tag, r.tagChars,
                                          ints, r.count),
                      t + n);
            EXPECT_EQ(Hex(one.View(t + n)), Hex(two.View(t + n)));

            // Text needs room for a zero after the last value.
            const int need = t + n + (e.text ? 1 : 0);
            Block shortOf(static_cast<std::size_t>(need + 8));
            EXPECT_EQ(str.WriteTaggedInts(e.text, shortOf.data.get(), need - 1, r.tag,
                                          r.tagChars, ints, r.count),
                      0);
            for (int i = need - 1; i < shortOf.Size(); ++i)
                ASSERT_EQ(static_cast<unsigned char>(shortOf.data[i]), kFill) << i;
        }
    }
}

TEST(znStr, NoValuesGiveZero) {
    znStr str;
    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.name);
        str.SetSwap(e.swap);
        for (int code : {znStr::kToken, znStr::kInt, znStr::kMatrix, znStr::kRaw, 9}) {
            for (int count : {0, -1}) {
                Block b(64);
                EXPECT_EQ(str.Write(e.text, b.data.get(), b.Size(), code, count, kRawBytes), 0);
                EXPECT_EQ(str.Read(e.text, b.data.get(), b.Size(), code, count, nullptr), 0);
            }
        }
    }
}

// ---- Base64 ----

// The size computed from first principles: 4 characters per started group of 3 bytes,
// a line feed per started line of 72, the zero byte.
std::int64_t Base64Bytes(std::int64_t n) {
    const std::int64_t chars = 4 * ((n + 2) / 3);
    return chars + (chars + 71) / 72 + 1;
}

// The capacity rule once used, which undercounts the line feeds of long runs.
std::int64_t OldBase64Check(std::int64_t n) {
    return ((n - 1) / 3) * 4 + n / 72 + 20;
}

std::vector<unsigned char> Bytes(int n) {
    std::vector<unsigned char> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>(i * 37 + i / 256);
    return v;
}

// A buffer that passed the old check was overrun from about 3,079 input bytes: such a
// buffer must now be refused, and a buffer of exactly the needed size must be filled.
TEST(znStr, Base64CapacityIsExact) {
    znStr str;
    for (int n : {3079, 4000, 6000}) {
        SCOPED_TRACE(n);
        const auto bytes = Bytes(n);
        ASSERT_LT(OldBase64Check(n), Base64Bytes(n));

        Block old(static_cast<std::size_t>(OldBase64Check(n)));
        EXPECT_EQ(str.Write(kText, old.data.get(), old.Size(), znStr::kBase64, n, bytes.data()), 0);

        Block exact(static_cast<std::size_t>(Base64Bytes(n)));
        EXPECT_EQ(str.Write(kText, exact.data.get(), exact.Size(), znStr::kBase64, n, bytes.data()),
                  exact.Size());
    }
    // Every length up to a few KB: exact fits, one byte less does not.
    for (int n = 1; n <= 5000; ++n) {
        const auto bytes = Bytes(n);
        const auto size = static_cast<int>(Base64Bytes(n));
        ASSERT_EQ(znStr::Base64Size(n), size) << n;
        Block exact(static_cast<std::size_t>(size));
        ASSERT_EQ(str.Write(kText, exact.data.get(), size, znStr::kBase64, n, bytes.data()), size)
            << n;
        ASSERT_EQ(str.Write(kText, exact.data.get(), size - 1, znStr::kBase64, n, bytes.data()), 0)
            << n;
    }
}

// A line feed after every 72 characters and after a last partial line, then a zero byte.
TEST(znStr, Base64Lines) {
    struct Case {
        int bytes;
        int written;
        std::vector<int> lineLengths;
    };
    const Case cases[] = {
        {1, 6, {4}},       {3, 6, {4}},          {54, 74, {72}},
        {55, 79, {72, 4}}, {108, 147, {72, 72}}, {200, 273, {72, 72, 72, 52}},
    };
    znStr str;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto bytes = Bytes(c.bytes);
        Block out(512);
        const int n =
            str.Write(kText, out.data.get(), out.Size(), znStr::kBase64, c.bytes, bytes.data());
        ASSERT_EQ(n, c.written);
        ASSERT_EQ(out.data[n - 1], '\0');
        ASSERT_EQ(out.data[n - 2], '\n');
        std::vector<int> lines;
        int start = 0;
        for (int i = 0; i < n - 1; ++i) {
            if (out.data[i] == '\n') {
                lines.push_back(i - start);
                start = i + 1;
            }
        }
        EXPECT_EQ(lines, c.lineLengths);
    }
}

TEST(znStr, Base64RoundTrip) {
    znStr str;
    std::vector<int> lengths;
    for (int n = 0; n <= 200; ++n)
        lengths.push_back(n);
    for (int n : {3079, 4096, 5003})
        lengths.push_back(n);
    for (int n : lengths) {
        SCOPED_TRACE(n);
        const auto bytes = Bytes(n);
        Block out(static_cast<std::size_t>(Base64Bytes(n)));
        const int written =
            str.Write(kText, out.data.get(), out.Size(), znStr::kBase64, n, bytes.data());
        ASSERT_EQ(written, n == 0 ? 0 : out.Size());
        if (n == 0) continue;
        std::vector<unsigned char> back(static_cast<std::size_t>(n), 0);
        ASSERT_EQ(str.Read(kText, out.data.get(), written, znStr::kBase64, n, back.data()),
                  written);
        EXPECT_EQ(back, bytes);
    }
}

// Reading stops at the zero byte and skips line breaks (CR LF included) and blanks
// between characters; text that is not Base64, or that does not decode to exactly the
// expected number of bytes, is a format error.
TEST(znStr, Base64Reading) {
    struct Case {
        const char* what;
        std::string_view input;
        int count;
        int result;  // -1: throws znErrInvFormat
        std::string_view bytes;
    };
    const Case cases[] = {
        {"plain", "YWJj\n\0"sv, 3, 6, "abc"sv},
        {"after a separator, CR LF lines", "\tYW\r\nJj\r\n\0rest"sv, 3, 10, "abc"sv},
        {"one padding", "YWI=\n\0"sv, 2, 6, "ab"sv},
        {"two padding", "YQ==\n\0"sv, 1, 6, "a"sv},
        {"starts with the zero byte", "\0YWJj"sv, 3, 0, ""sv},
        {"no zero byte inside the buffer", "YWJj\n"sv, 3, 0, ""sv},
        {"empty buffer", ""sv, 3, 0, ""sv},
        {"incomplete group", "YWJ\n\0"sv, 2, -1, ""sv},
        {"character outside the alphabet", "YW*j\n\0"sv, 3, -1, ""sv},
        {"padding in the first half", "Y=Jj\n\0"sv, 3, -1, ""sv},
        {"padding in third place only", "YW=j\n\0"sv, 3, -1, ""sv},
        {"text after the padding", "YQ==YWJj\n\0"sv, 4, -1, ""sv},
        {"more bytes than asked for", "YWJjYWJj\n\0"sv, 3, -1, ""sv},
        {"fewer bytes than asked for", "YQ==\n\0"sv, 3, -1, ""sv},
    };
    znStr str;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Block in(c.input);
        std::vector<unsigned char> back(static_cast<std::size_t>(c.count), 0);
        if (c.result < 0) {
            EXPECT_THROW(
                str.Read(kText, in.data.get(), in.Size(), znStr::kBase64, c.count, back.data()),
                znErrInvFormat);
            continue;
        }
        EXPECT_EQ(str.Read(kText, in.data.get(), in.Size(), znStr::kBase64, c.count, back.data()),
                  c.result);
        if (c.result > 0) {
            EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(back.data()), back.size()),
                      c.bytes);
        }
    }
}

// ---- text reading ----

// A number runs to the next white space, which must lie inside the buffer; the result
// is the offset of that white space.
TEST(znStr, TextIntReading) {
    struct Case {
        std::string_view input;
        int count;
        int result;
        std::int32_t values[2];
    };
    const Case cases[] = {
        {"\t5"sv, 1, 0, {}},
        {"\t5\n"sv, 1, 2, {5}},
        {"\t"sv, 1, 0, {}},
        {""sv, 1, 0, {}},
        {" \r\n\v\f\t-7\r\n"sv, 1, 8, {-7}},
        {"\t+7 "sv, 1, 3, {7}},
        {"\t1\t2\n"sv, 2, 4, {1, 2}},
        {"\t1\t2"sv, 2, 0, {}},
        {"\t2147483647\t-2147483648\n"sv, 2, 23, {INT_MAX, INT_MIN}},
    };
    znStr str;
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.input));
        const Block in(c.input);
        std::int32_t v[2] = {};
        ASSERT_EQ(str.Read(kText, in.data.get(), in.Size(), znStr::kInt, c.count, v), c.result);
        if (c.result == 0) continue;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(v[i], c.values[i]);
    }
}

TEST(znStr, TextDoubleReading) {
    struct Case {
        std::string_view input;
        int result;  // -1: throws znErrInvFormat
        double value;
    };
    const Case cases[] = {
        {"\t1.500000000000000e+00\n"sv, 22, 1.5},
        {"\t1.5e-07\n"sv, 8, 1.5e-7},       // two-digit exponent
        {"\t-1.5e+300\n"sv, 10, -1.5e300},  // three-digit exponent
        {"\t+2.5E+01\n"sv, 9, 25.0},        // '+' and capital E, as "%lf" reads them
        {"\t42\n"sv, 3, 42.0},
        {"\t.5\n"sv, 3, 0.5},
        {"\t1.797693134862316e+308\n"sv, 23, DBL_MAX},  // the 16-digit text of the largest
        {"\t-1.797693134862316e+308\n"sv, 24, -DBL_MAX},
        {"\t1e-400\n"sv, 7, 0.0},  // underflows to zero, as "%lf" gives
        {"\t1.5"sv, 0, 0.0},
        // A zero byte is not white space: it does not close the number but joins it.
        {"\t1.5\0"sv, 0, 0.0},
        {"\t1.5\0\n"sv, -1, 0.0},
    };
    znStr str;
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.input));
        const Block in(c.input);
        double v = -99.0;
        if (c.result < 0) {
            EXPECT_THROW(str.Read(kText, in.data.get(), in.Size(), znStr::kDouble, 1, &v),
                         znErrInvFormat);
            continue;
        }
        ASSERT_EQ(str.Read(kText, in.data.get(), in.Size(), znStr::kDouble, 1, &v), c.result);
        if (c.result > 0) {
            EXPECT_TRUE(SameBits(v, c.value)) << v;
        }
    }
}

// Tokens skip leading white space; vectors need all their numbers closed by white space
// inside the buffer.
TEST(znStr, TextTokenRawAndVectorReading) {
    znStr str;
    struct Case {
        const char* what;
        int code;
        int count;
        std::string_view input;
        int result;
        std::string_view bytes;  // tokens and raw bytes
    };
    const Case cases[] = {
        {"token after a separator", znStr::kToken, 7, "\n\tdata   \t5\n"sv, 9, "data   "sv},
        {"token only white space", znStr::kToken, 3, " \t\r\n"sv, 0, ""sv},
        {"token cut short", znStr::kToken, 7, "\ndata"sv, 0, ""sv},
        {"raw bytes as they are", znStr::kRaw, 3, " \0x!"sv, 3, " \0x"sv},
        {"raw cut short", znStr::kRaw, 5, "abcd"sv, 0, ""sv},
        {"vector closed", znStr::kVector, 1, "\t1\t2\t3\n"sv, 6, ""sv},
        {"vector not closed", znStr::kVector, 1, "\t1\t2\t3"sv, 0, ""sv},
        {"vector cut short", znStr::kVector, 1, "\t1\t2\n"sv, 0, ""sv},
        {"second vector not closed", znStr::kVector, 2, "\t1\t2\t3\n\t4\t5\t6"sv, 0, ""sv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Block in(c.input);
        char bytes[16] = {};
        znVector v[2];
        void* dst = c.code == znStr::kVector ? static_cast<void*>(v) : bytes;
        ASSERT_EQ(str.Read(kText, in.data.get(), in.Size(), c.code, c.count, dst), c.result);
        if (c.result > 0 && c.code != znStr::kVector) {
            EXPECT_EQ(std::string_view(bytes, static_cast<std::size_t>(c.count)), c.bytes);
        }
        if (c.result > 0 && c.code == znStr::kVector) {
            EXPECT_TRUE(Same(v[0], znVector(1, 2, 3)));
        }
    }
}

// ---- format errors ----

std::string MatrixText(std::string_view element5, std::string_view flags) {
    std::string s;
    for (int i = 0; i < 16; ++i)
        s += i == 5 ? "\t" + std::string(element5) : "\t1.0";
    return s + "\t" + std::string(flags) + "\n";
}

// A number that does not convert, is not finite, or is an int outside 32 bits is a
// format error naming the field type's line; so is a token beginning with white space.
TEST(znStr, MalformedFieldsThrowFormatErrors) {
    struct Case {
        const char* what;
        int text;
        int code;
        std::string input;  // reading; empty: writing the token below
        int line;
    };
    const std::string matrixBadElement = MatrixText("1.0x", "513");
    const std::string matrixBadFlags = MatrixText("1.0", "2.5");
    const std::string matrixInf = MatrixText("inf", "1");
    const Case cases[] = {
        {"int letters", kText, znStr::kInt, "\tabc\n", 313},
        {"int trailing letters", kText, znStr::kInt, "\t5abc\n", 313},
        {"int above 32 bits", kText, znStr::kInt, "\t2147483648\n", 313},
        {"int below 32 bits", kText, znStr::kInt, "\t-2147483649\n", 313},
        {"int two signs", kText, znStr::kInt, "\t+-5\n", 313},
        {"double letters", kText, znStr::kDouble, "\tx1.0\n", 338},
        {"double inf", kText, znStr::kDouble, "\tinf\n", 338},
        {"double nan", kText, znStr::kDouble, "\t-nan\n", 338},
        {"double overflow", kText, znStr::kDouble, "\t1e999\n", 338},
        {"vector letters", kText, znStr::kVector, "\t1\tfoo\t3\n", 371},
        {"vector nan", kText, znStr::kVector, "\t1\t2\tnan\n", 371},
        {"matrix element", kText, znStr::kMatrix, matrixBadElement, 414},
        {"matrix flags not an int", kText, znStr::kMatrix, matrixBadFlags, 414},
        {"matrix inf", kText, znStr::kMatrix, matrixInf, 414},
        {"binary double inf", kBinary, znStr::kDouble, LittleEndian(INFINITY), 338},
        {"binary vector nan", kBinary, znStr::kVector,
         LittleEndian(1) + LittleEndian(2) + LittleEndian(NAN), 371},
        {"binary matrix inf", kBinary, znStr::kMatrix,
         LittleEndian(-INFINITY) + std::string(124, '\0'), 414},
        {"token beginning with a tab", kText, znStr::kToken, "", 543},
    };
    znStr str;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            if (c.input.empty()) {
                Block out(64);
                str.Write(c.text, out.data.get(), out.Size(), c.code, 4, "\tabc");
            } else {
                const Block in(c.input);
                std::int32_t i = 0;
                double d = 0;
                znVector v;
                znMatrix m;
                void* dst = c.code == znStr::kInt      ? static_cast<void*>(&i)
                            : c.code == znStr::kDouble ? static_cast<void*>(&d)
                            : c.code == znStr::kVector ? static_cast<void*>(&v)
                                                       : static_cast<void*>(&m);
                str.Read(c.text, in.data.get(), in.Size(), c.code, 1, dst);
            }
            ADD_FAILURE() << "no exception";
        } catch (const znErrInvFormat& e) {
            EXPECT_STREQ(e.File(), "znStr");
            EXPECT_EQ(e.Line(), c.line);
        }
    }
    // Leading white space of every kind; binary mode pads the characters as they are.
    for (const char* token : {" abc", "\nabc", "\rabc", "\vabc", "\fabc"}) {
        Block out(64);
        EXPECT_THROW(str.Write(kText, out.data.get(), out.Size(), znStr::kToken, 4, token),
                     znErrInvFormat);
        EXPECT_EQ(str.Write(kBinary, out.data.get(), out.Size(), znStr::kToken, 4, token), 4);
    }
}

// A number that is not finite is refused on writing too, in every encoding, whatever the
// room: no reader takes it back, so a save must fail rather than write it.
TEST(znStr, NumbersThatAreNotFiniteAreNotWritten) {
    znMatrix nanMatrix;
    nanMatrix.Element(1, 2) = NAN;
    znMatrix infMatrix;
    infMatrix.Element(3, 0) = -INFINITY;
    const double doubles[] = {1.0, INFINITY};
    const double nan = NAN;
    const znVector vectors[] = {znVector(1, 2, 3), znVector(0, -INFINITY, 0)};
    struct Case {
        const char* what;
        int code;
        int count;
        const void* values;
    };
    const Case cases[] = {
        {"an infinite double after a finite one", znStr::kDouble, 2, doubles},
        {"a NaN double", znStr::kDouble, 1, &nan},
        {"a vector with an infinite coordinate", znStr::kVector, 2, vectors},
        {"a matrix with a NaN element", znStr::kMatrix, 1, &nanMatrix},
        {"a matrix with an infinite translation", znStr::kMatrix, 1, &infMatrix},
    };
    znStr str;
    for (const Case& c : cases) {
        for (const Encoding& e : kEncodings) {
            SCOPED_TRACE(std::string(c.what) + ", " + e.name);
            str.SetSwap(e.swap);
            for (const int room : {0, 1 << 12}) {
                Block out(static_cast<std::size_t>(room));
                try {
                    str.Write(e.text, out.data.get(), out.Size(), c.code, c.count, c.values);
                    ADD_FAILURE() << "written";
                } catch (const znErrInvFormat& error) {
                    EXPECT_STREQ(error.File(), "znStr");
                    EXPECT_EQ(error.Line(), 548);
                }
            }
        }
    }
}

// ---- round trips ----

// Text keeps 16 significant digits; the doubles here need no more, so every encoding
// must give back the same bits (signed zero and subnormals included).
const double kDoubles[] = {0.0,     -0.0,     1.0,
                           -1.5,    0.1,      3.141592653589793,
                           1e300,   -1e-300,  4.940656458412465e-324,
                           DBL_MAX, -DBL_MAX, 123456.789};
const std::int32_t kInts[] = {0, 1, -1, 123456789, INT_MAX, INT_MIN, -256};

template <class T, class Eq>
void ExpectRoundTrip(const znStr& str, const Encoding& e, int code, const T* values, int count,
                     Eq same) {
    Block out(1 << 14);
    const int n = str.Write(e.text, out.data.get(), out.Size(), code, count, values);
    ASSERT_GT(n, 0);
    // A text number is closed by the separator that the record's owner writes after it.
    const bool numeric = code >= znStr::kInt && code <= znStr::kMatrix;
    int len = n;
    if (e.text && numeric) out.data[len++] = '\n';
    const Block in(out.View(len));
    std::vector<T> back(static_cast<std::size_t>(count));
    ASSERT_EQ(str.Read(e.text, in.data.get(), in.Size(), code, count, back.data()), n);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(same(back[i], values[i])) << "value " << i;
}

TEST(znStr, EveryFieldTypeRoundTripsInEveryEncoding) {
    double g[16];
    for (int i = 0; i < 16; ++i)
        g[i] = i * 0.25 - 3.0;
    const znMatrix matrices[] = {
        znMatrix(),           // identity, rigid, kind 0
        MakeMatrix(g, 0, 3),  // general
        Counting(1, 2),       // flags 513
        Counting(1, -1),      // negative kind: the flags int is negative
        MakeMatrix(
            {-0.0, 1e300, DBL_MAX, 4.940656458412465e-324, 0.1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0,
            255),
    };
    const znVector vectors[] = {znVector(), znVector(1, -2, 0.5),
                                znVector(1e300, -0.0, 4.940656458412465e-324),
                                znVector(DBL_MAX, -DBL_MAX, 0.1)};
    const char tokens[] = "surfacedata   point  ";
    const unsigned char raw[] = {' ', 0, 0xff, '\n', 'x', '\t', 0x80};
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);

    auto sameInt = [](std::int32_t a, std::int32_t b) { return a == b; };
    auto sameDouble = [](double a, double b) { return SameBits(a, b); };
    auto sameVector = [](const znVector& a, const znVector& b) { return Same(a, b); };
    auto sameMatrix = [](const znMatrix& a, const znMatrix& b) { return Same(a, b); };
    auto sameByte = [](unsigned char a, unsigned char b) { return a == b; };
    auto sameChar = [](char a, char b) { return a == b; };

    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.name);
        znStr str;
        str.SetSwap(e.swap);
        // One value alone and the whole table as one run.
        ExpectRoundTrip(str, e, znStr::kInt, kInts, 1, sameInt);
        ExpectRoundTrip(str, e, znStr::kInt, kInts, std::size(kInts), sameInt);
        ExpectRoundTrip(str, e, znStr::kDouble, kDoubles, 1, sameDouble);
        ExpectRoundTrip(str, e, znStr::kDouble, kDoubles, std::size(kDoubles), sameDouble);
        ExpectRoundTrip(str, e, znStr::kVector, vectors, 1, sameVector);
        ExpectRoundTrip(str, e, znStr::kVector, vectors, std::size(vectors), sameVector);
        ExpectRoundTrip(str, e, znStr::kMatrix, matrices, 1, sameMatrix);
        ExpectRoundTrip(str, e, znStr::kMatrix, matrices, std::size(matrices), sameMatrix);
        ExpectRoundTrip(str, e, znStr::kToken, tokens, 7, sameChar);
        ExpectRoundTrip(str, e, znStr::kToken, tokens, 21, sameChar);
        ExpectRoundTrip(str, e, znStr::kRaw, raw, std::size(raw), sameByte);
        ExpectRoundTrip(str, e, -2, raw, 3, sameByte);
        for (int code : {znStr::kBase64, 17, -9}) {
            ExpectRoundTrip(str, e, code, all.data(), 256, sameByte);
        }
    }
}

// A record as its owner writes it: fields one after the other, the owner's separators
// between a number and what is not white space, and one after the last number.
TEST(znStr, RecordOfSeveralFieldsReadsBackInEveryEncoding) {
    const char name[] = "point  ";
    const std::int32_t ids[] = {7, -3};
    const znVector p(0.5, -1.25, 1e-10);
    const double d = 1e-10;
    const znMatrix m = Counting(0, 3);
    const unsigned char blob[] = {1, 2, 3, 4, 250};

    for (const Encoding& e : kEncodings) {
        SCOPED_TRACE(e.name);
        znStr str;
        str.SetSwap(e.swap);
        Block out(4096);
        char* buf = out.data.get();
        int pos = 0;
        auto write = [&](int code, int count, const void* v) {
            const int n = str.Write(e.text, buf + pos, out.Size() - pos, code, count, v);
            ASSERT_GT(n, 0);
            pos += n;
        };
        auto separator = [&] {
            if (e.text) buf[pos++] = '\n';
        };
        write(znStr::kToken, 7, name);
        write(znStr::kInt, 2, ids);
        write(znStr::kVector, 1, &p);
        write(znStr::kMatrix, 1, &m);
        separator();
        write(znStr::kBase64, 5, blob);
        write(znStr::kDouble, 1, &d);
        separator();

        const Block in(out.View(pos));
        const char* rec = in.data.get();
        int at = 0;
        auto read = [&](int code, int count, void* v) {
            const int n = str.Read(e.text, rec + at, in.Size() - at, code, count, v);
            ASSERT_GT(n, 0);
            at += n;
        };
        char name2[7];
        std::int32_t ids2[2];
        znVector p2;
        znMatrix m2;
        unsigned char blob2[5];
        double d2 = 0;
        read(znStr::kToken, 7, name2);
        read(znStr::kInt, 2, ids2);
        read(znStr::kVector, 1, &p2);
        read(znStr::kMatrix, 1, &m2);
        read(znStr::kBase64, 5, blob2);
        read(znStr::kDouble, 1, &d2);

        EXPECT_EQ(std::string_view(name2, 7), "point  ");
        EXPECT_EQ(ids2[0], 7);
        EXPECT_EQ(ids2[1], -3);
        EXPECT_TRUE(Same(p2, p));
        EXPECT_TRUE(Same(m2, m));
        EXPECT_EQ(std::memcmp(blob2, blob, 5), 0);
        EXPECT_TRUE(SameBits(d2, 1e-10));
        EXPECT_EQ(at, e.text ? pos - 1 : pos);  // text stops at the last separator
    }
}

// ---- byte-order flag ----

TEST(znStr, ByteOrderFlagIsRestoredWhenAScopeIsLeft) {
    znStr str;
    EXPECT_EQ(str.GetSwap(), 1);
    EXPECT_EQ(str.SetSwap(0), 1);
    EXPECT_EQ(str.SetSwap(1), 0);
    try {
        znStr::SwapScope scope(str, 0);
        EXPECT_EQ(str.GetSwap(), 0);
        throw znErrInvFormat("znTest", 1);
    } catch (const znErrInvFormat&) {
    }
    EXPECT_EQ(str.GetSwap(), 1);
}

}  // namespace
