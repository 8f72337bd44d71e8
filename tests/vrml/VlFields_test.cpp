// The fields: every class reading its value from the first pass's tokens and printing it
// back (in the "C" locale and under a decimal comma), and what the fields promise beyond
// that: Bool words, joined and quoted strings, copies between fields, the order in which
// the owner hears of a change, counted node references, lists set whole or in edits, and
// url fields that keep the file they were read from.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FieldTestSupport.h"
#include "PartitionTestSupport.h"
#include "ShortestText.h"
#include "VlFieldFactory.h"
#include "VlMFields.h"
#include "VlNumbers.h"
#include "VlPartition.h"
#include "VlSFields.h"
#include "VlText.h"
#include "VrmlTestSupport.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::Dump;
using vrmltest::FakeContext;
using vrmltest::PassOverText;
using vrmltest::Printed;
using vrmltest::SpyNode;
using vrmltest::StringStream;

// A field's Realize over the tree of a text, from its first token.
struct Realized {
    Realized(VlField& field, VlRealizeContext& context, std::string_view text) : read(text) {
        cursor = read.pass.GetRoot();
        result = field.Realize(context, cursor);
    }

    PassOverText read;
    VlToken cursor;
    int result = -1;
};

struct FieldRow {
    const char* type;     // for VlCreateField
    const char* text;     // read from its first token
    int result;           // of Realize
    const char* printed;  // the field afterwards
    const char* error;    // reported on the standard error stream
    const char* rest;     // the tokens from the cursor on, after Realize
};

std::ostream& operator<<(std::ostream& out, const FieldRow& row) {
    return out << row.type << " <" << row.text << ">";
}

const FieldRow kFieldRows[] = {
    {"SFInt", "42 x", 0, "42 ", "", "x"},
    {"SFInt", "-0x1F", 0, "-31 ", "", ""},
    {"SFInt32", ", 7", 0, "7 ", "", ""},
    {"SFInt", ",", 1, "0 ", "Error RealizeSFInt\n", ","},
    {"SFFloat", "0.5 x", 0, "0.5", "", "x"},
    {"SFFloat", "+1e-05", 0, "1e-05", "", ""},
    // Printed with as many digits as give the float back.
    {"SFFloat", "1234567", 0, "1234567", "", ""},
    {"SFFloat", "-2.5cm", 0, "-2.5", "", ""},
    // Text that is no number, a hexadecimal float and an infinity all read 0.
    {"SFFloat", "abc", 0, "0", "", ""},
    {"SFFloat", "0x1p3", 0, "0", "", ""},
    {"SFFloat", "inf", 0, "0", "", ""},
    {"SFFloat", "", 1, "0", "Error RealizeSFFlaot\n", ""},
    {"SFVec2f", "1 2.25", 0, "1 2.25", "", ""},
    {"SFVec2f", "1", 1, "0 0", "Error RealizeSFVec2f\n", "1"},
    // Commas are white space: the three numbers, not 1, 0 and 2.
    {"SFVec3f", "1, 2, 3, x", 0, "1 2 3", "", ", x"},
    {"SFVec3f", "1 2", 1, "0 0 0", "Error RealizeSFVec3f\n", "1 2"},
    {"SFRotation", "0 1 0 1.5708", 0, "0 1 0 1.5708", "", ""},
    {"SFRotation", "0 1 0", 1, "0 0 1 0", "Error RealizeSFRotation\n", "0 1 0"},
    {"SFString", "\"a b\" x", 0, "\"a b\" ", "", "x"},
    {"SFString", "word", 0, "\"word\" ", "", ""},
    {"SFString", "\"\"", 0, "\"\" ", "", ""},
    {"SFString", "", 1, "\"\" ", "Error RealizeSFString\n", ""},
    {"SFTime", "2.5", 0, "2.5", "", ""},
    {"SFTime", "", 1, "0", "Error RealizeSFTime\n", ""},
    {"SFColor", "1 0.5 0", 0, "1 0.5 0 ", "", ""},
    {"SFColor", "1 0.5", 1, "0 0 0 ", "Error RealizeSFColor\n", "1 0.5"},
    {"SFBool", "true x", 0, "TRUE ", "", "x"},
    {"SFBool", "FALSE", 0, "FALSE ", "", ""},
    {"SFBool", "Yes", 0, "FALSE ", "Unknown VLBOOL specifier YES\n", ""},
    {"SFBool", "", 1, "TRUE ", "Error RealizeSFBool(2)\n", ""},
    {"SFImage", "2 1 2 0x0A0B 258 x", 0, "2 1 2 \n0x0A0B 0x0102 ", "", "x"},
    {"SFImage", "1 2", 1, "0 0 0 \n", "Error RealizeSFImage\n", "1 2"},
    {"SFNode", "NULL x", 0, "NULL ", "", "x"},
    {"SFNode", "Box { } x", 0, "Box {\n}\n", "", "x"},
    {"SFNode", "", 1, "NULL ", "Error RealizeSFNode\n", ""},
    {"MFInt", "[1 2 3 4 5 6 7 8 9] x", 0, "[\n1,2,3,4,5,6,7,8,\n9\n]\n", "", "x"},
    {"MFInt32", "7 x", 0, "[\n7\n]\n", "", "x"},
    {"MFInt", "[] x", 0, "[\n]\n", "", "x"},
    {"MFInt", "", 1, "[\n]\n", "", ""},
    {"MFFloat", "[0.5, 1e-05 -3]", 0, "[\n0.5,1e-05,-3\n]\n", "", ""},
    {"MFVec2f", "[1 2, 3 4]", 0, "[\n1 2,\n3 4\n]\n", "", ""},
    // An element's numbers may be separated by commas; a short last element is padded.
    {"MFVec3f", "[1,2,3 4 5 6, 7]", 0, "[\n1 2 3,\n4 5 6,\n7 0 0\n]\n", "", ""},
    {"MFRotation", "[0 0 1 0.5, 1 0 0 3.14159]", 0, "[\n0 0 1 0.5,\n1 0 0 3.14159\n]\n", "", ""},
    {"MFString", "[\"a\" \"b c\", \"\"]", 0, "[\n\"a\",\n\"b c\",\n\"\"\n]\n", "", ""},
    {"MFString", "bare", 0, "[\n\"bare\"\n]\n", "", ""},
    {"MFTime", "[1 2.5]", 0, "[\n1,2.5\n]\n", "", ""},
    {"MFColor", "[1 0 0, 0 1 0]", 0, "[\n1 0 0,\n0 1 0\n]\n", "", ""},
    {"MFBool", "[TRUE false maybe]", 0, "[\nTRUE,FALSE,FALSE\n]\n", "Unknown VLBOOL specifier MAYBE\n",
     ""},
    {"MFImage", "[1 1 1 0xFF, 0 0 0]", 0, "[\n1 1 1 \n0xFF ,0 0 0 \n\n]\n", "", ""},
    // Every class of floats writes what six digits would move with more: map
    // coordinates, a value of seven to nine digits, a time, a colour, an angle.
    {"SFFloat", "0.001234567", 0, "0.001234567", "", ""},
    {"SFVec2f", "500003.344 4000000", 0, "500003.34 4e+06", "", ""},
    {"SFVec3f", "500003.344 4000000 1.003", 0, "500003.34 4e+06 1.003", "", ""},
    {"SFRotation", "0 1 0 1.5707964", 0, "0 1 0 1.5707964", "", ""},
    {"SFTime", "12345.678", 0, "12345.678", "", ""},
    {"SFColor", "0.70710678 0.5 0", 0, "0.70710677 0.5 0 ", "", ""},
    {"MFFloat", "[12.345678 0.5]", 0, "[\n12.345678,0.5\n]\n", "", ""},
    {"MFVec2f", "[500003.344 1.003]", 0, "[\n500003.34 1.003\n]\n", "", ""},
    {"MFVec3f", "[500003.344 4000000 1.003, 1 2 3]", 0,
     "[\n500003.34 4e+06 1.003,\n1 2 3\n]\n", "", ""},
    {"MFRotation", "[0 0 1 0.1234567]", 0, "[\n0 0 1 0.1234567\n]\n", "", ""},
    {"MFTime", "[12345.678]", 0, "[\n12345.678\n]\n", "", ""},
    {"MFColor", "[0.33333334 0 1]", 0, "[\n0.33333334 0 1\n]\n", "", ""},
    // NULL inside brackets is left out; alone it is the one element.
    {"MFNode", "[A { } NULL B { }]", 0, "[\nA {\n}\n,\nB {\n}\n\n]\n", "", ""},
    {"MFNode", "NULL x", 0, "[\nNULL \n]\n", "", "x"},
};

void CheckRow(const FieldRow& row) {
    SCOPED_TRACE(::testing::PrintToString(row));
    const std::unique_ptr<VlField> field = VlCreateField(row.type);
    ASSERT_NE(field, nullptr);
    FakeContext context;
    CapturedDiagnostics diagnostics;
    const Realized realized(*field, context, row.text);
    EXPECT_EQ(realized.result, row.result);
    EXPECT_EQ(Printed(*field), row.printed);
    EXPECT_EQ(diagnostics.Error(), row.error);
    EXPECT_EQ(diagnostics.Output(), "");
    EXPECT_EQ(Dump(realized.cursor), row.rest);
}

class FieldTable : public ::testing::TestWithParam<FieldRow> {};

TEST_P(FieldTable, ReadsAndPrints) {
    CheckRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(AllClasses, FieldTable, ::testing::ValuesIn(kFieldRows));

TEST(FieldTable, EveryClassHasRows) {
    for (int i = 0; VlFieldTypeNames[i] != nullptr; ++i) {
        bool found = false;
        for (const FieldRow& row : kFieldRows)
            found = found || std::string(row.type) == VlFieldTypeNames[i];
        EXPECT_TRUE(found) << VlFieldTypeNames[i];
    }
}

// Sets a locale for the whole process for one test, and puts "C" back.
class LocaleScope {
  public:
    explicit LocaleScope(const char* name) { set_ = std::setlocale(LC_ALL, name) != nullptr; }
    ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;
    bool IsSet() const { return set_; }

  private:
    bool set_ = false;
};

TEST(FieldTable, TheSameUnderADecimalCommaLocale) {
    const LocaleScope locale("de_DE.UTF-8");
    if (!locale.IsSet())
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/install-deps.sh "
                        "makes it)";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%g", 1.5);
    ASSERT_STREQ(printed, "1,5");
    for (const FieldRow& row : kFieldRows)
        CheckRow(row);
}

// The printer's numbers are "%.6g" as the library's formatting gives it: the values where
// rounding is decided at the last bit (ties go to the even digit), where the rounding
// carries into a new leading digit, where the form changes from fixed to exponent, a
// sweep of floats and doubles over the magnitudes a scene holds, and values printed again.
TEST(Numbers, SixDigitsAsTheLibraryFormatsThem) {
    const auto expected = [](double value) {
        char buffer[32];
        const auto written =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
        return std::string(buffer, written.ptr);
    };
    const auto printed = [](double value) {
        std::string text;
        VlAppendG6(&text, value);
        return text;
    };
    const double edges[] = {0.0,       -0.0,        1.0,         -1.0,       0.5,
                            123456.5,  123457.5,    999999.5,    999999.4,   1234565.0,
                            99999.95,  9.999995,    0.0001,      0.00009999995, 1e-5,
                            1.5e-14,   1e-15,       3.0e-38,     1e6,        1e7,
                            0.1f,      1.0f / 3.0f, 2.0f / 3.0f, 1e-45f,     3.4e38f,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::denorm_min(), 4.9406564584124654e-300};
    for (const double value : edges)
        EXPECT_EQ(printed(value), expected(value)) << value;
    std::mt19937_64 random(84);
    std::uniform_real_distribution<double> exponent(-20.0, 12.0);
    std::uniform_real_distribution<double> unit(1.0, 10.0);
    for (int i = 0; i < 200000; ++i) {
        const double magnitude = unit(random) * std::pow(10.0, std::floor(exponent(random)));
        const double value = (i % 2 == 0) ? magnitude : -magnitude;
        const double single = static_cast<double>(static_cast<float>(value));
        ASSERT_EQ(printed(single), expected(single)) << single;
        ASSERT_EQ(printed(value), expected(value)) << value;
    }
    // Every float with a tie at the sixth digit in fixed form: n + 0.5 with six digits
    // before the point.
    for (int n = 100000; n < 1000000; n += 997) {
        const double tie = n + 0.5;
        ASSERT_EQ(printed(tie), expected(tie)) << tie;
    }
    // Printed again after many others: texts kept from before give the same.
    for (const double value : edges)
        EXPECT_EQ(printed(value), expected(value)) << value;
}

std::string WrittenFloat(float value) {
    std::string text;
    VlAppendFloat(&text, value);
    return text;
}

// What a float written as text must keep: it reads back as the same float, with no fewer
// digits than six ("%.6g" as files were always written, where that reads back) and no
// more than it needs.
void ExpectWrittenExactly(float value) {
    shortest::ExpectShortest(WrittenFloat(value), value, 6, [value](const std::string& text) {
        const float read = VlStrToFloat(text.c_str());
        return std::memcmp(&read, &value, sizeof read) == 0;
    });
}

// Floats go out as "%.6g" where that reads back as the same float, else with the fewest
// digits up to nine that do, in the same layout: values of six digits as before, values
// of seven to nine, map coordinates, the largest and the smallest floats, subnormals,
// negative zero; an infinity or a NaN, which no text gives back, as "%.6g".
TEST(Numbers, FloatsTakeTheFewestDigitsThatReadBack) {
    struct Row {
        float value;
        const char* text;
    };
    const Row rows[] = {
        {0.5f, "0.5"},
        {1.003f, "1.003"},
        {4e6f, "4e+06"},
        {-0.0f, "-0"},
        {1e-10f, "1e-10"},
        {2.01395e-31f, "2.01395e-31"},
        {0.1234567f, "0.1234567"},
        {0.001234567f, "0.001234567"},
        {123456.7f, "123456.7"},
        {500003.344f, "500003.34"},
        {12345.678f, "12345.678"},
        {1.0f / 3.0f, "0.33333334"},
        {0.70710678f, "0.70710677"},
        {10.0892105f, "10.0892105"},
        // Six digits would print it "1.67772e+07": eight in the fixed form "%.8g" gives.
        {16777216.0f, "16777216"},
        {-std::numeric_limits<float>::max(), "-3.4028235e+38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {std::numeric_limits<float>::denorm_min(), "1.4013e-45"},
        {3e-39f, "3e-39"},
        {1.0137359e-38f, "1.0137359e-38"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(WrittenFloat(row.value), row.text);
        ExpectWrittenExactly(row.value);
    }
    for (const float value : {std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()}) {
        std::string six;
        VlAppendG6(&six, value);
        EXPECT_EQ(WrittenFloat(value), six);
    }
    // Floats of every magnitude a scene holds, and map coordinates with their
    // fractions; each again after many others, from the texts kept.
    std::mt19937_64 random(107);
    std::uniform_real_distribution<double> exponent(-40.0, 38.0);
    std::uniform_real_distribution<double> unit(1.0, 10.0);
    std::uniform_real_distribution<double> metres(0.0, 1000.0);
    std::vector<float> values;
    for (int i = 0; i < 100000; ++i) {
        const double magnitude = unit(random) * std::pow(10.0, std::floor(exponent(random)));
        values.push_back(static_cast<float>(i % 2 == 0 ? magnitude : -magnitude));
        values.push_back(static_cast<float>((i % 2 == 0 ? 500000.0 : 4000000.0) + metres(random)));
    }
    for (const float value : values)
        ExpectWrittenExactly(value);
    for (std::size_t i = 0; i < values.size(); i += 97)
        ExpectWrittenExactly(values[i]);
}

TEST(NumberWatch, NumbersNoFloatHoldsAreSeenWithTheirFieldAndLine) {
    struct Row {
        const char* text;
        bool beyond;
    };
    // Too small for a float is not beyond it: 0 is the nearest float.
    const Row rows[] = {{"inf", true},    {"-INF", true},   {"nan", true},    {"1e999", true},
                        {"1e300", true},  {"-3.5e38", true}, {"+1e39", true}, {"3.4e38", false},
                        {"1e-300", false}, {"0", false},     {"abc", false},  {"0.5", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(VlIsFloatBeyondRange(row.text), row.beyond);
        // The library's reading rule stays.
        if (row.beyond) {
            EXPECT_EQ(VlStrToFloat(row.text), 0.0f);
        }
    }

    const std::string scene = "#VRML V2.0 utf8\nShape { appearance Appearance { material "
                              "Material { shininess 1e99 } }\n"
                              "geometry IndexedFaceSet { coord Coordinate {\npoint [ 0 0 0, 1 nan 0 ] } } }\n";
    {
        const VlNumberWatch everything;
        VlPartition partition;
        ASSERT_EQ(vrmltest::ReadScene(partition, scene), 0);
        ASSERT_NE(everything.First(), nullptr);
        EXPECT_EQ(everything.First()->field, "shininess");
    }
    const VlNumberWatch points({"point"});
    {
        // The innermost watch watches.
        const VlNumberWatch inner({"vector"});
        VlPartition partition;
        ASSERT_EQ(vrmltest::ReadScene(partition, scene), 0);
        EXPECT_EQ(inner.First(), nullptr);
    }
    EXPECT_EQ(points.First(), nullptr);
    VlPartition partition;
    ASSERT_EQ(vrmltest::ReadScene(partition, scene), 0);
    ASSERT_NE(points.First(), nullptr);
    EXPECT_EQ(points.First()->node, "VlCoordinate");
    EXPECT_EQ(points.First()->field, "point");
    EXPECT_EQ(points.First()->text, "nan");
    EXPECT_EQ(points.First()->line, 4);
}

// A watch entry "Node.field" names the field of that node only: a light's intensity is no
// Material's, though both fields have one name.
TEST(NumberWatch, AFieldNamedAfterItsNodeIsWatchedInThatNodeOnly) {
    struct Row {
        const char* what;
        const char* body;
        const char* node;  // of the fault seen; null for none
    };
    const Row rows[] = {
        {"a Material's", "Material { ambientIntensity nan }", "VlMaterial"},
        {"a light's", "DirectionalLight { ambientIntensity nan }", nullptr},
        {"a light's, then a Material's",
         "PointLight { ambientIntensity inf } Shape { appearance Appearance { material "
         "Material { ambientIntensity 1e999 } } }",
         "VlMaterial"},
        {"another field of the Material", "Material { shininess nan }", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const VlNumberWatch watch({"Material.ambientIntensity"});
        VlPartition partition;
        ASSERT_EQ(vrmltest::ReadScene(partition, std::string("#VRML V2.0 utf8\n") + row.body), 0);
        if (row.node == nullptr) {
            EXPECT_EQ(watch.First(), nullptr);
            continue;
        }
        ASSERT_NE(watch.First(), nullptr);
        EXPECT_EQ(watch.First()->node, row.node);
        EXPECT_EQ(watch.First()->field, "ambientIntensity");
    }
}

// An integer the library reads as another value is seen with its kind; the library's
// reading stays as it was. "1.0" reads 1 and is no fault; pixels, read by their own rule,
// take no sign and no point.
TEST(NumberWatch, IntegersReadAsAnotherValueAreSeenWithTheirKind) {
    struct Row {
        const char* text;
        bool integer;  // VlIsIntegerMisread
        bool pixel;    // VlIsPixelMisread
    };
    const Row rows[] = {
        {"0", false, false},
        {"-1", false, true},
        {"+7", false, true},
        {"2147483647", false, false},
        {"-2147483648", false, true},
        {"2147483648", true, false},
        {"4294967295", true, false},
        {"4294967296", true, true},
        {"-2147483649", true, true},
        {"0x10", false, false},
        {"-0x1", false, true},
        {"0xFFFFFFFF", false, false},
        {"0x000000001", false, false},
        {"0x100000000", true, true},
        {"0X10", true, true},
        {"0x", true, true},
        {"0x1g", true, true},
        {"1.0", false, true},
        {"-2.", false, true},
        {"1.5", true, true},
        {".5", true, true},
        {"2e1", true, true},
        {"1e999", true, true},
        {"1e-999", true, true},
        {"nan", true, true},
        {"inf", true, true},
        {"-inf", true, true},
        {"12abc", true, true},
        {"", true, true},
        {"-", true, true},
        {"--1", true, true},
        {"+-1", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(VlIsIntegerMisread(row.text), row.integer);
        EXPECT_EQ(VlIsPixelMisread(row.text), row.pixel);
    }
    EXPECT_FALSE(VlIsIntegerMisread(nullptr));
    EXPECT_FALSE(VlIsPixelMisread(nullptr));
    EXPECT_EQ(VlAtoi("nan"), 0);
    EXPECT_EQ(VlAtoi("1.5"), 1);

    // Indices, a Switch's choice and an image: its size by the integer rule, its pixels by
    // their own.
    const std::string scene =
        "#VRML V2.0 utf8\nSwitch { whichChoice 1.5 }\n"
        "Shape { appearance Appearance { texture PixelTexture { image 1 1 "
        "3\n-1 } }\ngeometry IndexedFaceSet { coordIndex [ 0 1\nnan ] } }\n";
    struct Watched {
        std::vector<const char*> fields;
        const char* node;  // of the fault seen
        int line;
        const char* text;
        VlNumberWatch::Kind kind;
    };
    const Watched watches[] = {
        {{}, "VlSwitch", 2, "1.5", VlNumberWatch::Kind::kInteger},
        {{"image", "coordIndex"}, "VlPixelTexture", 4, "-1", VlNumberWatch::Kind::kPixel},
        {{"coordIndex"}, "VlIndexedFaceSet", 6, "nan", VlNumberWatch::Kind::kInteger},
    };
    for (const Watched& row : watches) {
        SCOPED_TRACE(row.node);
        const VlNumberWatch watch(row.fields);
        VlPartition partition;
        ASSERT_EQ(vrmltest::ReadScene(partition, scene), 0);
        ASSERT_NE(watch.First(), nullptr);
        EXPECT_EQ(watch.First()->node, row.node);
        EXPECT_EQ(watch.First()->line, row.line);
        EXPECT_EQ(watch.First()->text, row.text);
        EXPECT_EQ(watch.First()->kind, row.kind);
    }
}

TEST(SingleFields, StringsJoinTheirPiecesAtAnyLength) {
    const std::string content(5000, 'q');
    VlSFString field;
    FakeContext context;
    const Realized realized(field, context, "\"" + content + "\"");
    EXPECT_EQ(realized.result, 0);
    EXPECT_EQ(field.GetValue().View(), content);
    EXPECT_EQ(Printed(field), "\"" + content + "\" ");
}

TEST(SingleFields, StringsPrintSoThatTheyReadBack) {
    struct Case {
        const char* value;
        const char* printed;
    };
    for (const Case& c : {
             Case{"\"quoted\"", "\"quoted\" "},
             Case{"\"open", "\"\\\"open\" "},
             Case{"\"a\" b \"c\"", "\"a\\\" b \\\"c\" "},
             Case{"say \"hi\"", "\"say \\\"hi\\\"\" "},
             Case{"/home/x\\", "\"/home/x\\\\\" "},
             // As read from a file: escapes stay as they were written.
             Case{"a\\\"b", "\"a\\\"b\" "},
             Case{"end\\\"", "\"end\\\"\" "},
             Case{"\"", "\"\\\"\" "},
             Case{"\"\"", "\"\" "},
         }) {
        VlSFString field;
        field.SetValue(c.value);
        EXPECT_EQ(Printed(field), c.printed) << c.value;
    }
    // A text read from a file prints as it was written.
    VlSFString field;
    FakeContext context;
    const Realized realized(field, context, "\"a \\\"b\\\" c\\\\\"");
    EXPECT_EQ(Printed(field), "\"a \\\"b\\\" c\\\\\" ");
}

TEST(SingleFields, CopiesGoOnlyBetweenFieldsOfOneClass) {
    VlSFFloat from;
    from.SetValue(2.5f);
    VlSFTime to;
    CapturedDiagnostics diagnostics;
    EXPECT_EQ(from.CopyTo(to), 1);
    EXPECT_EQ(diagnostics.Error(),
              "VlField::CopyTo()\n"
              "  Attempted to copy between different types.\n"
              "  Original : VlSFFloat\n"
              "  Target   : VlSFTime\n");
    EXPECT_EQ(to.GetValue(), 0.0f);

    VlSFFloat same;
    EXPECT_EQ(from.CopyTo(same), 0);
    EXPECT_EQ(same.GetValue(), 2.5f);

    VlMFString strings, copy;
    const VlString values[] = {VlString("one"), VlString("two")};
    strings.SetValues(2, values);
    EXPECT_EQ(strings.CopyTo(copy), 0);
    strings.SetValues(1, values);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_NE(copy.Get(0)->Get(), strings.Get(0)->Get());
    EXPECT_STREQ(copy.Get(1)->Get(), "two");
}

TEST(SingleFields, TheOwnerHearsOfAChangeInOrder) {
    struct Case {
        int isField;
        int memberChangedResult;
        std::vector<std::string> log;
        const char* error;
    };
    for (const Case& c : {
             Case{0, 0, {"Invalidate", "OwnerMemberChanged size", "SendEvent size"}, ""},
             Case{1, 0, {"Invalidate", "OwnerMemberChanged size"}, ""},
             Case{0, 1, {"Invalidate", "OwnerMemberChanged size", "SendEvent size"},
                  "Warning   VlField::ValueChanged()\n  OwnerMemberChanged returned VL_ERR.\n"},
         }) {
        SpyNode owner;
        owner.memberChangedResult = c.memberChangedResult;
        VlSFVec3f field;
        field.Bind(&owner, c.isField, "size");
        CapturedDiagnostics diagnostics;
        field.SetValue(VlVec3f(1, 2, 3));
        EXPECT_EQ(owner.log, c.log) << c.isField;
        EXPECT_EQ(diagnostics.Error(), c.error);
    }
    // Unbound, a field tells nobody.
    VlSFInt loose;
    EXPECT_EQ(loose.SetValue(3), 0);
    EXPECT_EQ(loose.ValueChanged(), 0);
}

TEST(SingleFields, TheBaseClassMustNotBeCalled) {
    class Bare : public VlField {};
    Bare bare, other;
    SpyNode owner;
    bare.Bind(&owner, 1, "x");
    FakeContext context;
    PassOverText read("word");
    VlToken cursor = read.pass.GetRoot();
    CapturedDiagnostics diagnostics;
    EXPECT_EQ(bare.Realize(context, cursor), 1);
    EXPECT_EQ(bare.CopyTo(other), 1);
    EXPECT_EQ(diagnostics.Error(),
              "VlField::Realize is called.\nThis function must not called.\nOwner class = VlNode\n"
              "String = word\n"
              "VlField::ExecCopyTo() is called.\n  This must not be called.\n");
    EXPECT_EQ(cursor, read.pass.GetRoot());
}

TEST(NodeFields, SettingTheNodeHeldKeepsItsCount) {
    bool aliveA = false, aliveB = false;
    auto* a = new SpyNode("A", &aliveA);
    auto* b = new SpyNode("B", &aliveB);
    VlNode::AddRef(b);  // kept beyond the field
    VlSFNode field;
    field.SetValue(a);
    EXPECT_EQ(a->GetRefCount(), 1);
    field.SetValue(a);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_TRUE(aliveA);
    field.SetValue(b);  // the replaced node is released, and dies
    EXPECT_FALSE(aliveA);
    EXPECT_EQ(b->GetRefCount(), 2);
    field.SetValue(nullptr);
    EXPECT_EQ(b->GetRefCount(), 1);
    VlNode::Release(b);
    EXPECT_FALSE(aliveB);

    // A list keeps the counts of the nodes it holds before and after.
    bool aliveC = false;
    auto* c = new SpyNode("C", &aliveC);
    VlMFNode list;
    VlNode* both[] = {c, c};
    list.SetValues(2, both);
    EXPECT_EQ(c->GetRefCount(), 2);
    list.SetValues(1, both);
    EXPECT_EQ(c->GetRefCount(), 1);
    EXPECT_TRUE(aliveC);
    list.SetValues(0, nullptr);
    EXPECT_FALSE(aliveC);
}

TEST(NodeFields, ANodeHeldByTwoFieldsDiesAtTheSecondRelease) {
    bool alive = false;
    auto* node = new SpyNode("N", &alive);
    {
        VlMFNode list;
        {
            VlSFNode single;
            single.SetValue(node);
            list.SetValues(1, &single.GetValue());
            EXPECT_EQ(node->GetRefCount(), 2);
        }
        EXPECT_TRUE(alive);
        EXPECT_EQ(node->GetRefCount(), 1);
    }
    EXPECT_FALSE(alive);

    // Fields inside a node give their nodes back when the node dies.
    bool innerAlive = false;
    struct Holder : SpyNode {
        VlSFNode child;
    };
    auto* holder = new Holder;
    holder->child.SetValue(new SpyNode("Inner", &innerAlive));
    VlNode::AddRef(holder);
    VlNode::Release(holder);
    EXPECT_FALSE(innerAlive);
}

TEST(NodeFields, CountingCanBeSuspended) {
    bool alive = false;
    auto* node = new SpyNode("N", &alive);
    {
        const VlNode::CountingStepScope suspended(0);
        VlSFNode field;
        field.SetValue(node);
        VlNode::AddRef(node);
        EXPECT_EQ(node->GetRefCount(), 0);
        node->SetRefCount(2);
        field.SetValue(nullptr);
        VlNode::Release(node);
        EXPECT_EQ(node->GetRefCount(), 2);
        EXPECT_TRUE(alive);
    }
    EXPECT_EQ(VlNode::GetCountingStep(), 1);
    VlNode::Release(node);
    EXPECT_TRUE(alive);
    VlNode::Release(node);
    EXPECT_FALSE(alive);
    VlNode::AddRef(nullptr);
    VlNode::Release(nullptr);
}

TEST(NodeFields, ReadNodesAreCounted) {
    FakeContext context;
    VlMFNode list;
    const Realized realized(list, context, "[A { } NULL B { }]");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetNode(0), context.nodes["A"]);
    EXPECT_EQ(list.GetNode(0)->GetRefCount(), 1);
    VlMFNode single;
    const Realized alone(single, context, "NULL");
    ASSERT_EQ(single.GetCount(), 1);
    EXPECT_EQ(single.GetNode(0), nullptr);
    // Read again, the same node through USE gains one reference per place it is held
    // (and one kept here).
    VlNode* a = context.nodes["A"];
    VlNode::AddRef(a);
    const Realized again(list, context, "[USE A USE A]");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetNode(1), a);
    EXPECT_EQ(a->GetRefCount(), 3);
    VlNode::Release(a);
}

// Reads into a field that is the only holder of A a value that names A again. Through a
// context whose realizing can let a node go before the field counts it: "Drop" stands for
// a node that is discarded after it took the last node read (as a reader discards a node
// whose body fails), and holds it no more.
TEST(NodeFields, ANodeNamedAgainByTheValueReadSurvives) {
    struct DroppingContext : FakeContext {
        VlNode* RealizeNode(VlToken& cursor) override {
            if (std::string_view(cursor.Text()) != "Drop") return last = FakeContext::RealizeNode(cursor);
            cursor = cursor.Next();
            VlSFNode discarded;
            discarded.SetValue(last);
            return nullptr;
        }
        VlNode* last = nullptr;
    };
    struct Row {
        const char* type;
        const char* text;  // read into the field that holds A alone
        int count;         // nodes in the field afterwards
    };
    const Row rows[] = {
        {"MFNode", "[USE A]", 1},
        {"MFNode", "[B { } USE A]", 2},
        {"MFNode", "USE A", 1},
        {"MFNode", "[B { } Drop USE A]", 2},
        {"SFNode", "USE A", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.text);
        DroppingContext context;
        bool alive = false;
        VlNode* a = new SpyNode("A", &alive);
        context.nodes["A"] = a;
        const std::unique_ptr<VlField> field = VlCreateField(row.type);
        if (std::string_view(row.type) == "MFNode") {
            static_cast<VlMFNode&>(*field).SetValues(1, &a);
        } else {
            static_cast<VlSFNode&>(*field).SetValue(a);
        }
        const Realized realized(*field, context, row.text);
        EXPECT_EQ(realized.result, 0);
        EXPECT_TRUE(alive);
        EXPECT_EQ(a->GetRefCount(), 1);
        if (std::string_view(row.type) == "MFNode") {
            const auto& list = static_cast<VlMFNode&>(*field);
            ASSERT_EQ(list.GetCount(), row.count);
            EXPECT_EQ(list.GetNode(row.count - 1), a);
            for (int i = 0; i < row.count; ++i)
                EXPECT_EQ(list.GetNode(i)->GetRefCount(), 1);
        } else {
            EXPECT_EQ(static_cast<VlSFNode&>(*field).GetValue(), a);
        }
    }
}

TEST(ListFields, ASingleValueReplacesTheList) {
    VlMFVec3f field;
    const VlVec3f three[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    field.SetValues(3, three);
    SpyNode owner;
    field.Bind(&owner, 1, "point");
    FakeContext context;
    const Realized realized(field, context, "4 5 6");
    ASSERT_EQ(field.GetCount(), 1);
    EXPECT_EQ(*field.Get(0), VlVec3f(4, 5, 6));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"Invalidate", "OwnerMemberChanged point"}));
}

TEST(ListFields, EmptyBracketsAnnounceTheChangeTwice) {
    VlMFInt field;
    const int values[] = {1, 2};
    field.SetValues(2, values);
    SpyNode owner;
    field.Bind(&owner, 1, "index");
    FakeContext context;
    const Realized realized(field, context, "[ ]");
    EXPECT_EQ(field.GetCount(), 0);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"Invalidate", "OwnerMemberChanged index",
                                                   "Invalidate", "OwnerMemberChanged index"}));
}

TEST(ListFields, SettingTheWholeListAnnouncesOneChange) {
    const std::vector<VlVec3f> three = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    const std::vector<VlVec3f> none;
    struct Case {
        const char* name;
        bool takeOver;
        const std::vector<VlVec3f>* values;
    };
    const Case cases[] = {{"copied", false, &three},
                          {"taken over", true, &three},
                          {"copied empty", false, &none},
                          {"taken over empty", true, &none}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VlMFVec3f field;
        const VlVec3f before[] = {{9, 9, 9}};
        field.SetValues(1, before);
        SpyNode owner;
        field.Bind(&owner, 1, "point");
        std::vector<VlVec3f> list = *c.values;
        if (c.takeOver) {
            EXPECT_EQ(field.SetValues(std::move(list)), 0);
        } else {
            EXPECT_EQ(field.SetValues(static_cast<int>(list.size()), list.data()), 0);
        }
        EXPECT_TRUE(std::equal(field.Values().begin(), field.Values().end(), c.values->begin(),
                               c.values->end()));
        EXPECT_EQ(owner.log, (std::vector<std::string>{"Invalidate", "OwnerMemberChanged point"}));
    }
}

TEST(ListFields, GetOutsideTheListReportsAndGivesNull) {
    VlMFVec3f field;
    const VlVec3f one[] = {{1, 2, 3}};
    field.SetValues(1, one);
    CapturedDiagnostics diagnostics;
    EXPECT_EQ(field.Get(1), nullptr);
    EXPECT_EQ(field.Get(-1), nullptr);
    EXPECT_EQ(diagnostics.Error(),
              "VlMFVec3f::Get()\n  Index Out Of Range.\n  Requested 1\n  Maximum   1\n"
              "VlMFVec3f::Get()\n  Index Out Of Range.\n  Requested -1\n  Maximum   1\n");
    ASSERT_NE(field.Get(0), nullptr);
}

TEST(ListFields, EditsAnnounceOneChange) {
    VlMFColor field;
    SpyNode owner;
    field.Bind(&owner, 1, "color");
    field.BeginEdit();
    field.AddValue(1, 0, 0);
    field.AddValue(VlCol(0, 1, 0));
    EXPECT_EQ(field.GetCount(), 0);
    field.EndEdit();
    ASSERT_EQ(field.GetCount(), 2);
    EXPECT_EQ(owner.log.size(), 2u);
    field.BeginEdit();  // starts from the values held
    field.AddValue(0, 0, 1);
    field.EndEdit();
    ASSERT_EQ(field.GetCount(), 3);
    EXPECT_EQ(*field.Get(2), VlCol(0, 0, 1));
    EXPECT_FALSE(field.IsEditing());
    // A list set from its own values.
    field.SetValues(2, field.Values().data() + 1);
    ASSERT_EQ(field.GetCount(), 2);
    EXPECT_EQ(*field.Get(0), VlCol(0, 1, 0));
}

TEST(UrlFields, ReadingAppendsTheBasePath) {
    VlMFString url, other;
    url.Bind(nullptr, 0, "url");
    other.Bind(nullptr, 0, "string");
    FakeContext context("/base/scenes/a.wrl");
    const Realized read(url, context, "[\"tex/b.png\" \"../c.png\"]");
    const Realized read_other(other, context, "[\"tex/b.png\"]");
    ASSERT_EQ(url.GetCount(), 3);
    EXPECT_STREQ(url.Get(2)->Get(), "/base/scenes/a.wrl");
    EXPECT_EQ(url.GetUrlCount(), 2);
    EXPECT_EQ(url.ResolveUrl(1), "/base/c.png");
    EXPECT_EQ(url.ResolveUrl(2), std::nullopt);
    EXPECT_EQ(other.GetCount(), 1);
}

TEST(UrlFields, PrintedIntoAnotherDirectoryUrlsAreRewritten) {
    VlMFString url;
    url.Bind(nullptr, 0, "url");
    FakeContext context("/base/scenes/a.wrl");
    const Realized read(url, context, "[\"tex/b.png\" \"/base/images/c.png\" \"http://h/d.png\"]");
    const vrmltest::TempDirectory directory;
    ASSERT_FALSE(directory.Path().empty());
    const std::string path = (directory.Path() / "out.wrl").string();
    VlFileOutStream stream;
    ASSERT_EQ(stream.Open(path.c_str()), 0);
    url.Print(stream, nullptr);
    ASSERT_EQ(stream.Close(), 0);
    // The output directory lies under the temporary directory, beside nothing of /base.
    std::string up;
    const std::filesystem::path below_root = directory.Path().relative_path();
    for (auto element = below_root.begin(); element != below_root.end(); ++element)
        up += "../";
    EXPECT_EQ(vrmltest::ReadWholeFile(path),
              "[\n  \"" + up + "base/scenes/tex/b.png\",\n  \"" + up +
                  "base/images/c.png\",\n  \"http://h/d.png\"\n]\n");

    // Printed beside the file it was read from, the urls stay as written.
    StringStream beside("/base/scenes/copy.wrl");
    url.Print(beside, nullptr);
    EXPECT_EQ(beside.text, "[\n\"tex/b.png\",\n\"../images/c.png\",\n\"http://h/d.png\"\n]\n");
}

TEST(UrlFields, TwoValuesSetByAProgramPrintOne) {
    VlMFString url;
    url.Bind(nullptr, 0, "url");
    const VlString values[] = {VlString("t.png"), VlString("/base/scenes/a.wrl")};
    url.SetValues(2, values);
    StringStream stream("/base/out/x.wrl");
    url.Print(stream, nullptr);
    EXPECT_EQ(stream.text, "[\n\"../scenes/t.png\"\n]\n");
    // Under another name the same values print whole.
    VlMFString strings;
    strings.SetValues(2, values);
    EXPECT_EQ(Printed(strings), "[\n\"t.png\",\n\"/base/scenes/a.wrl\"\n]\n");
}

}  // namespace
