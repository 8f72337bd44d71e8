// Text between the program's UTF-8 and a document's encoding: Shift_JIS as measured
// through ICU, characters it lacks written as character references, bytes that are no
// text in the encoding refused, and names of older writers taken as Shift_JIS.
#include "znTextCodec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::u16string U16(const std::string& utf8) {
    return znTextToUtf16(utf8);
}

TEST(XmlTextTest, ShiftJisBothWays) {
    struct Case {
        const char* text;                   // UTF-8
        std::optional<std::string> bytes;   // Shift_JIS; nullopt: not encodable
    };
    const Case cases[] = {
        {"立方体", std::string("\x97\xA7\x95\xFB\x91\xCC")},
        {"\\", std::string("\x5C")},
        {"~", std::string("\x7E")},
        {"×", std::string("\x81\x7E")},
        {"a 立方体 ×~\\", std::string("a \x97\xA7\x95\xFB\x91\xCC \x81\x7E~\\")},
        {"é", std::nullopt},
        {"€", std::nullopt},
        {"ab€", std::nullopt},
        {"", std::string()},
    };
    znTextCodec codec("Shift_JIS");
    ASSERT_TRUE(codec.IsOpen());
    EXPECT_STREQ(codec.Name(), "ibm-943_P15A-2003");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = "kept:";
        EXPECT_EQ(codec.EncodeExact(U16(c.text), out), c.bytes.has_value());
        EXPECT_EQ(out, "kept:" + c.bytes.value_or(""));
        if (!c.bytes) continue;
        std::u16string back = u"kept:";
        ASSERT_TRUE(codec.Decode(*c.bytes, back));
        EXPECT_EQ(znUtf16ToUtf8(back), std::string("kept:") + c.text);
    }
}

TEST(XmlTextTest, MissingCharactersBecomeReferences) {
    struct Case {
        const char* encoding;
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"Shift_JIS", "é", "&#xE9;"},
        {"Shift_JIS", "€", "&#x20AC;"},
        {"Shift_JIS", "a×é立", "a\x81\x7E&#xE9;\x97\xA7"},
        {"Shift_JIS", "\xF0\x9F\x98\x80", "&#x1F600;"},
        {"UTF-8", "é€立", "é€立"},
        {"EUC-JP", "立方体", "\xCE\xA9\xCA\xFD\xC2\xCE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.text);
        znTextCodec codec(c.encoding);
        ASSERT_TRUE(codec.IsOpen());
        std::string out;
        codec.Encode(U16(c.text), out);
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(XmlTextTest, AStatefulEncodingComesBackWhole) {
    znTextCodec codec("ISO-2022-JP");
    ASSERT_TRUE(codec.IsOpen());
    std::string bytes;
    codec.Encode(U16("a立方体b"), bytes);
    EXPECT_EQ(bytes, "a\x1B$BN)J}BN\x1B(Bb");
    std::u16string back;
    ASSERT_TRUE(codec.Decode(bytes, back));
    EXPECT_EQ(znUtf16ToUtf8(back), "a立方体b");
}

TEST(XmlTextTest, BytesThatAreNoTextAreRefused) {
    struct Case {
        const char* name;
        const char* encoding;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut pair", "Shift_JIS", "ab\x97"},
        {"invalid second byte", "Shift_JIS", "\x81\x0A"},
        {"Shift_JIS bytes declared UTF-8", "UTF-8", "\x97\xA7\x95\xFB"},
        {"cut UTF-8", "UTF-8", "\xE7\xAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znTextCodec codec(c.encoding);
        std::u16string out = u"kept";
        EXPECT_FALSE(codec.Decode(c.bytes, out));
        EXPECT_EQ(out, u"kept");
    }
}

TEST(XmlTextTest, AnUnknownEncodingHasNoCodec) {
    znTextCodec codec("no-such-encoding");
    EXPECT_FALSE(codec.IsOpen());
    EXPECT_STREQ(codec.Name(), "");
    std::string out;
    EXPECT_FALSE(codec.EncodeExact(u"a", out));
    codec.Encode(u"a", out);
    EXPECT_EQ(out, "");
    std::u16string text;
    EXPECT_FALSE(codec.Decode("a", text));
}

TEST(XmlTextTest, NamesOfOlderWritersAreTakenAsShiftJis) {
    EXPECT_EQ(znTextToUtf16("\x97\xA7\x95\xFB\x91\xCC"), u"立方体");
    EXPECT_EQ(znTextToUtf16("立方体"), u"立方体");
    EXPECT_EQ(znTextToUtf16("plain"), u"plain");
    EXPECT_EQ(znTextToUtf16(""), u"");
    // Bytes the old table lacks still show as something.
    EXPECT_FALSE(znTextToUtf16("\x85\x40").empty());
    EXPECT_EQ(znUtf16ToUtf8(u"立方体 é"), "立方体 é");
    EXPECT_EQ(znUtf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
