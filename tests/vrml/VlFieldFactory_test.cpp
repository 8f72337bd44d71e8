// The field factory and the small helpers around fields: type names, event names, the
// integer readings of tokens (defined for every text), upper-casing, table lookup and the
// face normal.
#include "VlFieldFactory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "VlText.h"
#include "VlVector.h"
#include "VrmlTestSupport.h"

namespace {

using vrmltest::CapturedDiagnostics;

TEST(FieldFactory, MakesEveryTypeByItsName) {
    const char* const classes[] = {
        "VlSFInt",   "VlSFFloat", "VlSFVec2f", "VlSFVec3f",    "VlSFRotation", "VlSFString",
        "VlSFTime",  "VlSFColor", "VlSFBool",  "VlSFImage",    "VlSFNode",     "VlMFInt",
        "VlMFFloat", "VlMFVec2f", "VlMFVec3f", "VlMFRotation", "VlMFString",   "VlMFTime",
        "VlMFColor", "VlMFBool",  "VlMFImage", "VlMFNode",     "VlSFInt",      "VlMFInt"};
    int count = 0;
    for (; VlFieldTypeNames[count] != nullptr; ++count) {
        const std::unique_ptr<VlField> field = VlCreateField(VlFieldTypeNames[count]);
        ASSERT_NE(field, nullptr) << VlFieldTypeNames[count];
        EXPECT_STREQ(field->GetClassName(), classes[count]);
        EXPECT_EQ(field->GetClassInfo(), VlObject::ClassInfo());
    }
    EXPECT_EQ(count, 24);

    CapturedDiagnostics diagnostics;
    EXPECT_EQ(VlCreateField("sfint"), nullptr);
    EXPECT_EQ(VlCreateField(nullptr), nullptr);
    EXPECT_EQ(diagnostics.Error(),
              "VlCreateField()\n  Unknown Field Type sfint\n"
              "VlCreateField()\n  Unknown Field Type (null)\n");
}

TEST(EventNames, OneRuleOnly) {
    struct Case {
        const char* name;
        const char* normalized;
    };
    for (const Case& c : {
             Case{"set_", ""},
             Case{"_changed", ""},
             Case{"set_fraction", "fraction"},
             Case{"value_changed", "value"},
             Case{"set_value_changed", "value_changed"},
             Case{"translation", "translation"},
             Case{"changed", "changed"},
         }) {
        char buffer[64];
        std::strcpy(buffer, c.name);
        EXPECT_EQ(VlNormalizeEventName(buffer), 0);
        EXPECT_STREQ(buffer, c.normalized) << c.name;
        std::string text = c.name;
        VlNormalizeEventName(&text);
        EXPECT_EQ(text, c.normalized) << c.name;
    }
    EXPECT_EQ(VlNormalizeEventName(static_cast<char*>(nullptr)), 0);
}

TEST(IntegerReadings, AreDefinedForEveryText) {
    struct Case {
        const char* text;
        int value;
    };
    for (const Case& c : {
             Case{"-0x1F", -31},
             Case{"+12", 12},
             Case{"0X1F", 0},
             Case{"0x1f", 31},
             Case{"0xg1", 1},
             Case{"42abc", 42},
             Case{"abc", 0},
             Case{"", 0},
             Case{"99999999999", INT_MAX},
             Case{"-99999999999", INT_MIN},
             Case{"-2147483648", INT_MIN},
             Case{"0x123456789", 0x23456789},
             Case{"0xFFFFFFFF", -1},
             Case{"-0x80000000", INT_MIN},
         }) {
        EXPECT_EQ(VlAtoi(c.text), c.value) << c.text;
    }
    EXPECT_EQ(VlAtoi(nullptr), 0);

    EXPECT_EQ(VlAtou("0xff"), 255);
    EXPECT_EQ(VlAtou("255"), 255);
    EXPECT_EQ(VlAtou("0x1FFFFFFFF"), -1);
    EXPECT_EQ(VlAtou("99999999999"), static_cast<int>(99999999999ull & 0xFFFFFFFFu));
    EXPECT_EQ(VlAtou(nullptr), 0);
}

TEST(TextHelpers, UpperCaseAndTables) {
    char buffer[16];
    EXPECT_EQ(VlStrUpper(buffer, "tRue-1\xE9"), buffer);
    EXPECT_STREQ(buffer, "TRUE-1\xE9");
    EXPECT_EQ(VlStrUpper(nullptr, "x"), nullptr);
    EXPECT_EQ(VlStrUpper(buffer, nullptr), nullptr);
    EXPECT_EQ(VlStrUpper(std::string(1000, 'a')), std::string(1000, 'A'));

    const char* const table[] = {"Group", "Transform", "Group", nullptr};
    EXPECT_EQ(VlFindString("Group", table), 0);
    EXPECT_EQ(VlFindString("Transform", table), 1);
    EXPECT_EQ(VlFindString("group", table), -1);
    EXPECT_EQ(VlFindString(nullptr, table), -1);
}

TEST(TextHelpers, FaceNormal) {
    VlVec3f normal;
    EXPECT_EQ(VlFaceNormal(&normal, VlVec3f(0, 0, 0), VlVec3f(1, 0, 0), VlVec3f(1, 1, 0)),
              &normal);
    EXPECT_EQ(normal, VlVec3f(0, 0, 1));
    VlFaceNormal(&normal, VlVec3f(0, 0, 0), VlVec3f(2, 0, 0), VlVec3f(2, 0, 3));
    EXPECT_EQ(normal, VlVec3f(0, -6, 0));
}

}  // namespace

TEST(TextHelpers, QuotedAsTheReaderWillTakeThemBack) {
    struct Row {
        const char* text;
        bool ownQuotes;
        bool shiftJis;
        const char* quoted;
    };
    const Row rows[] = {
        {"a\"b", false, false, "\"a\\\"b\""},
        {"a\\\"b", false, false, "\"a\\\"b\""},  // escaped already
        {"a\\", false, false, "\"a\\\\\""},
        {"\"own\"", true, false, "\"own\""},
        {"\"own\\\"", true, false, "\"\\\"own\\\"\""},
        // A Shift_JIS character whose second byte is a backslash or a quote is one
        // character: nothing is escaped in it.
        {"\x95\x5c", false, true, "\"\x95\x5c\""},
        {"\x95\x5c", false, false, "\"\x95\x5c\x5c\""},
        {"\x82\"x", false, true, "\"\x82\"x\""},
        {"\x82\x82\"", false, true, "\"\x82\x82\\\"\""},
        {"\"\x95\x5c\"", true, true, "\"\x95\x5c\""},
        // A lead byte alone at the end would take the closing quote along.
        {"ab\x82", false, true, "\"ab\""},
        {"\xe3\x81\x82", false, false, "\"\xe3\x81\x82\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string out;
        VlAppendQuoted(&out, row.text, row.ownQuotes, row.shiftJis);
        EXPECT_EQ(out, row.quoted);
    }
}
