// Numbers in KWF3 documents: the written forms of both precisions (with the 4.99 rounding
// threshold of the fixed form), the list texts, and the readers over UTF-8 and UTF-16 text:
// separators, the library conversions, the 64-character rule, buffers, and the values
// that are a format error. Both tables run again under a decimal-comma locale.
#include "znKWF3Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "ShortestText.h"
#include "znError.h"

namespace {

using znKWF3::FormatDouble;

std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::string Formatted(double value, bool doublePrecision) {
    char buffer[znKWF3::kNumberChars];
    const int n = FormatDouble(buffer, value, doublePrecision);
    EXPECT_EQ(static_cast<std::size_t>(n), std::string(buffer).size());
    return std::string(buffer, static_cast<std::size_t>(n));
}

void CheckFormatTable() {
    struct Case {
        double value;
        bool doublePrecision;
        const char* text;
    };
    const Case cases[] = {
        {0.5, false, "0.5"},
        {123.456, false, "123.456"},
        {9999.99999, false, "10000"},
        {0.0001234, false, "0.0001234"},
        {0.00012345678, false, "0.000123457"},
        // The remainder 4.995 rounds up: the threshold is 4.99, not 5.
        {0.1000004995, false, "0.100001"},
        {0.1000004985, false, "0.1"},
        {0.1234567, false, "0.123457"},
        {12345.678, false, "12345.7"},
        {10000.0, false, "10000"},
        {0.0001, false, "0.0001"},
        {0.00009, false, "9e-05"},
        {1e-05, false, "1e-05"},
        {1234567.0, false, "1.23457e+06"},
        {0.0, false, "0"},
        {-2.5, false, "-2.5"},
        {-0.75, false, "-0.75"},
        {1.0, false, "1"},
        {0.1, true, "0.1"},
        {1.0 / 3.0, true, "0.3333333333333333"},
        {0.1234567, true, "0.1234567"},
        {-2.5, true, "-2.5"},
        {1e-05, true, "1e-05"},
        {123456789012345678.0, true, "1.2345678901234568e+17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << (c.doublePrecision ? " double" : " single"));
        EXPECT_EQ(Formatted(c.value, c.doublePrecision), c.text);
    }

    char buffer[znKWF3::kNumberChars];
    EXPECT_EQ(std::string(buffer, znKWF3::FormatInt(buffer, -2147483647 - 1)), "-2147483648");
    EXPECT_EQ(std::string(buffer, znKWF3::FormatInt(buffer, 0)), "0");
    char line[znKWF3::kVectorChars];
    EXPECT_EQ(std::string(line, znKWF3::FormatVector(line, znVector(1, 0.5, -2), 3, false)),
              "1 0.5 -2");
    EXPECT_EQ(std::string(line, znKWF3::FormatVector(line, znVector(1, 0.5, -2), 2, false)),
              "1 0.5");

    const std::vector<znVector> vectors = {znVector(0, 0.5, 1), znVector(1.0 / 3.0, 2, 3)};
    EXPECT_EQ(znKWF3::VectorListText(vectors, 3, false), "0 0.5 1,\n0.333333 2 3\n");
    EXPECT_EQ(znKWF3::VectorListText(vectors, 2, true), "0 0.5,\n0.3333333333333333 2\n");
    EXPECT_EQ(znKWF3::VectorListText({}, 3, false), "");
    const std::vector<int> ints = {3, -1, 7};
    EXPECT_EQ(znKWF3::IntListText(ints), "3 -1 7");
    EXPECT_EQ(znKWF3::IntListText({}), "");
    const std::vector<double> doubles = {0.25, 12345.678, -1};
    EXPECT_EQ(znKWF3::DoubleListText(doubles, false), "0.25 12345.7 -1");
    EXPECT_EQ(znKWF3::DoubleListText({}, false), "");
}

std::vector<znVector> Vectors(const znArray<znVector>& array) {
    return std::vector<znVector>(array.Data(), array.Data() + array.Size());
}

template <class T>
std::vector<T> Values(const znArray<T>& array) {
    return std::vector<T>(array.Data(), array.Data() + array.Size());
}

bool Same(const std::vector<znVector>& a, const std::vector<znVector>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (a[i][k] != b[i][k]) return false;
    return true;
}

// Each reader over both forms of the same text.
template <class View>
void CheckParsing(const std::function<View(const std::string&)>& text) {
    // Vector lists.
    const std::string longToken = "1." + std::string(62, '0');
    ASSERT_EQ(longToken.size(), 64u);
    const std::string shortToken = "1." + std::string(61, '0');
    struct VectorCase {
        std::string text;
        int count;
        std::vector<znVector> vectors;
    };
    const VectorCase vectorCases[] = {
        {"1.5 2 -3", 3, {znVector(1.5, 2, -3)}},
        {"1.5 2", 3, {}},
        {"1,2,3,4,5,6", 3, {znVector(1, 2, 3), znVector(4, 5, 6)}},
        {"0.25 0.75,\n1 0\n", 2, {znVector(0.25, 0.75, 0), znVector(1, 0, 0)}},
        {"\t1e3 +4 -0.003,\r\n", 3, {znVector(1000, 4, -0.003)}},
        {"1 2 3 " + longToken + " 5 6 7 8 9", 3, {znVector(1, 2, 3)}},
        {"1 2 3 " + shortToken + " 5 6", 3, {znVector(1, 2, 3), znVector(1, 5, 6)}},
        {"0x10 abc 1e-999", 3, {znVector(0, 0, 0)}},
        {"", 3, {}},
    };
    for (const VectorCase& c : vectorCases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        znArray<znVector> vectors;
        vectors.Append(znVector(9, 9, 9));
        znKWF3::ParseVectorList(text(c.text), vectors, c.count);
        EXPECT_TRUE(Same(Vectors(vectors), c.vectors)) << vectors.Size();
    }

    // Int and real lists, into an array and into a buffer.
    struct ListCase {
        std::string text;
        std::vector<int> ints;
        std::vector<double> doubles;
    };
    const ListCase listCases[] = {
        {"3 -1 7", {3, -1, 7}, {3, -1, 7}},
        {" +4\t1e3\n0x10\r\n", {4, 1, 0}, {4, 1000, 0}},
        {"1,2 2.5 -2147483648", {1, 2, -2147483647 - 1}, {1, 2.5, -2147483648.0}},
        {"5 " + longToken + " 6", {5}, {5}},
        {"abc - +-4 .5", {0, 0, 0, 0}, {0, 0, 0, 0.5}},
        {"", {}, {}},
    };
    for (const ListCase& c : listCases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        znArray<int> ints;
        ints.Append(42);
        EXPECT_EQ(znKWF3::ReadIntList(text(c.text), &ints, nullptr, 0),
                  static_cast<int>(c.ints.size()));
        std::vector<int> expectInts = {42};
        expectInts.insert(expectInts.end(), c.ints.begin(), c.ints.end());
        EXPECT_EQ(Values(ints), expectInts);
        znArray<double> doubles;
        EXPECT_EQ(znKWF3::ReadDoubleList(text(c.text), &doubles, nullptr, 0),
                  static_cast<int>(c.doubles.size()));
        EXPECT_EQ(Values(doubles), c.doubles);
    }
    int buffer[3] = {0, 0, 99};
    EXPECT_EQ(znKWF3::ReadIntList(text("3 -1 7"), nullptr, buffer, 2), 2);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[1], -1);
    EXPECT_EQ(buffer[2], 99);
    double reals[2] = {0, 0};
    EXPECT_EQ(znKWF3::ReadDoubleList(text("0.5 1.5 2.5"), nullptr, reals, 2), 2);
    EXPECT_EQ(reals[1], 1.5);
    EXPECT_EQ(znKWF3::ReadDoubleList(text("0.5"), nullptr, nullptr, 2), 0);

    // Single values and tuples.
    struct OneCase {
        std::string text;
        double value;
    };
    const OneCase oneCases[] = {
        {"2", 2},       {"  \t-2.5e1", -25}, {"+4", 4},   {"1e3", 1000},
        {"0x10", 0},    {"12.5xyz", 12.5},   {"abc", 0},  {"", 0},
        {"1,5", 1},     {"+-4", 0},          {"1e-999", 0}, {longToken + longToken, 1},
    };
    for (const OneCase& c : oneCases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(znKWF3::ParseDouble(text(c.text)), c.value);
    }
    double a = 9, b = 9, c = 9, d = 9;
    znKWF3::ParseDouble4(text("1,\"2\" 3\t4 5"), a, b, c, d);
    EXPECT_EQ(std::vector<double>({a, b, c, d}), std::vector<double>({1, 2, 3, 4}));
    znKWF3::ParseDouble3(text(" 0.5 , 1e3"), a, b, c);
    EXPECT_EQ(std::vector<double>({a, b, c}), std::vector<double>({0.5, 1000, 0}));
    znKWF3::ParseDouble2(text(""), a, b);
    EXPECT_EQ(std::vector<double>({a, b}), std::vector<double>({0, 0}));

    // Values no document may hold.
    for (const char* bad : {"nan", "inf", "-inf", "1e999", "-1e400", "infinity", "nan(1)"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(znKWF3::ParseDouble(text(bad)), znErrInvFormat);
        znArray<znVector> vectors;
        EXPECT_THROW(znKWF3::ParseVectorList(text(std::string("1 2 ") + bad), vectors, 3),
                     znErrInvFormat);
        EXPECT_THROW(znKWF3::ReadDoubleList(text(std::string("1 ") + bad), nullptr, reals, 2),
                     znErrInvFormat);
        EXPECT_THROW(znKWF3::ParseDouble3(text(std::string("1 ") + bad), a, b, c), znErrInvFormat);
    }
    for (const char* bad : {"2147483648", "-2147483649", "99999999999", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        znArray<int> ints;
        EXPECT_THROW(znKWF3::ReadIntList(text(std::string("1 ") + bad), &ints, nullptr, 0),
                     znErrInvFormat);
    }
}

void CheckParseTable() {
    {
        SCOPED_TRACE("UTF-8");
        CheckParsing<std::string_view>([](const std::string& s) { return std::string_view(s); });
    }
    {
        SCOPED_TRACE("UTF-16");
        // The views stay valid while the test runs: the texts are kept here.
        std::vector<std::unique_ptr<std::u16string>> kept;
        CheckParsing<std::u16string_view>([&kept](const std::string& s) {
            kept.push_back(std::make_unique<std::u16string>(Wide(s)));
            return std::u16string_view(*kept.back());
        });
    }
}

TEST(KWF3NumbersTest, FormatTable) {
    CheckFormatTable();
}

TEST(KWF3NumbersTest, ParseTable) {
    CheckParseTable();
}

TEST(KWF3NumbersTest, CharactersOutsideAsciiEndANumber) {
    EXPECT_EQ(znKWF3::ParseDouble(u"12\u00B75"), 12);
    EXPECT_EQ(znKWF3::ParseDouble(u"\uFF11"), 0);  // a full-width digit is no digit
    int values[3] = {};
    EXPECT_EQ(znKWF3::ReadIntList(u"1 2\u30003", nullptr, values, 3), 2);
    EXPECT_EQ(values[1], 2);
}

TEST(KWF3NumbersTest, SingleValuesReadBackFromTheirWrittenForm) {
    for (const double value : {0.5, -2.5, 0.1234567, 12345.678, 1e-05, 3.0e12, 9999.99999}) {
        SCOPED_TRACE(value);
        const double single = znKWF3::ParseDouble(Formatted(value, false));
        EXPECT_NEAR(single, value, std::abs(value) * 5e-6);
        EXPECT_EQ(znKWF3::ParseDouble(Formatted(value, true)), value);
    }
}

// Whether the text reads back as value; text the reader refuses (a value beyond the
// range, as fifteen digits of the largest double are) does not.
bool ReadsBackAs(const std::string& text, double value) {
    try {
        const double read = znKWF3::ParseDouble(text);
        return std::memcmp(&read, &value, sizeof read) == 0;
    } catch (const znError&) {
        return false;
    }
}

// What double precision keeps of a value: it reads back as the same double, "%.15g" where
// that reads back (as double-precision files were always written), else no more digits
// than it needs.
void ExpectWrittenExactly(double value) {
    shortest::ExpectShortest(Formatted(value, true), value, 15,
                             [value](const std::string& text) { return ReadsBackAs(text, value); });
}

// Double precision gives every double back, with fifteen digits where they do and
// sixteen or seventeen where they do not: values of few digits, map coordinates, the
// float values a VRML97 file gives, values at the ends of the range, subnormals and
// negative zero.
TEST(KWF3NumbersTest, DoublePrecisionGivesEveryDoubleBack) {
    struct Row {
        double value;
        const char* text;
    };
    const Row rows[] = {
        {0.1, "0.1"},
        {-0.0, "-0"},
        {500003.344, "500003.344"},
        {4e6, "4000000"},
        {12345.678, "12345.678"},
        {0.7071067811865476, "0.7071067811865476"},
        {0.1 + 0.2, "0.30000000000000004"},
        {static_cast<double>(0.003344f), "0.003344000084325671"},
        {1e23, "1e+23"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Formatted(row.value, true), row.text);
        ExpectWrittenExactly(row.value);
    }
    std::mt19937_64 random(107);
    std::uniform_real_distribution<double> exponent(-300.0, 300.0);
    std::uniform_real_distribution<double> unit(1.0, 10.0);
    std::uniform_real_distribution<double> metres(0.0, 1000.0);
    for (int i = 0; i < 50000; ++i) {
        const double magnitude = unit(random) * std::pow(10.0, std::floor(exponent(random)));
        ExpectWrittenExactly(i % 2 == 0 ? magnitude : -magnitude);
        ExpectWrittenExactly((i % 2 == 0 ? 500000.0 : 4000000.0) + metres(random));
        ExpectWrittenExactly(static_cast<double>(static_cast<float>(metres(random))));
    }
}

// Whether single precision gives a value back decides a document's precision when Save
// As leaves it to the positions.
TEST(KWF3NumbersTest, SingleKeepsOnlyWhatItsTextGivesBack) {
    struct Row {
        double value;
        bool kept;
    };
    const Row rows[] = {
        {0.0, true},
        {-0.0, true},
        {0.5, true},
        {-2.5, true},
        {0.1, true},
        {123.456, true},
        {4e6, true},
        {1e-05, true},
        {0.1234567, false},
        {12345.678, false},
        {500003.344, false},
        {1.0 / 3.0, false},
        {9999.99999, false},
        // The fixed form's own rounding writes "0.1".
        {0.1000004985, false},
        // A float value read from a VRML97 file: six digits name a nearby double.
        {static_cast<double>(0.003344f), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(znKWF3::SingleKeeps(row.value), row.kept);
        EXPECT_EQ(ReadsBackAs(Formatted(row.value, false), row.value), row.kept);
    }
}

// Sets a locale for the whole process for one test, and puts "C" back.
class LocaleScope {
  public:
    explicit LocaleScope(const char* name) { set_ = std::setlocale(LC_ALL, name) != nullptr; }
    ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
    bool IsSet() const { return set_; }

  private:
    bool set_ = false;
};

TEST(KWF3NumbersTest, BothTablesUnderADecimalCommaLocale) {
    const LocaleScope locale("de_DE.UTF-8");
    if (!locale.IsSet())
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/install-deps.sh "
                        "makes it)";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%g", 1.5);
    ASSERT_STREQ(printed, "1,5");
    CheckFormatTable();
    CheckParseTable();
}

}  // namespace
