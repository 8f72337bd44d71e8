// Paths and urls: locations parsed against a base, and the conversions between the file
// read and the file written (kept, relative, absolute), for local paths, URLs and the
// foreign Windows forms; the case-insensitive compare they use; and a file's text as a
// message quotes it.
#include "VlLocation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>

#include "VlText.h"

namespace {

// Any absolute directory serves; nothing here touches the file system.
const std::string kRoot = "/srv/qortex models";

struct PathCase {
    const char* name;
    std::string base;  // the file read
    std::string text;
    int mode;
    std::optional<std::string> result;
};

class PathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathTable, Converts) {
    const PathCase& c = GetParam();
    VlLocation base;
    ASSERT_EQ(ParseLocation(c.base.c_str(), nullptr, &base), 0);
    EXPECT_EQ(ConvertPath(&base, c.text.c_str(), c.mode), c.result);
}

const std::string kBase = kRoot + "/scenes/a.wrl";
const std::string kUrlBase = "http://h/dir/s.wrl";

INSTANTIATE_TEST_SUITE_P(
    Paths, PathTable,
    ::testing::Values(
        PathCase{"RelativeDown", kBase, kRoot + "/scenes/tex/b.bmp", kPathRelative, "tex/b.bmp"},
        PathCase{"RelativeUpAndDown", kBase, kRoot + "/images/b.bmp", kPathRelative,
                 "../images/b.bmp"},
        PathCase{"RelativeSameFolder", kBase, kRoot + "/scenes/b.bmp", kPathRelative, "b.bmp"},
        PathCase{"RelativeToTheRoot", kBase, "/b.bmp", kPathRelative, "../../../b.bmp"},
        PathCase{"FoldersCompareByCase", kBase, kRoot + "/Scenes/b.bmp", kPathRelative,
                 "../Scenes/b.bmp"},
        PathCase{"FoldersCompareWhole", kBase, kRoot + "/scenes2/b.bmp", kPathRelative,
                 "../scenes2/b.bmp"},
        PathCase{"FileSchemeDropped", kBase, "file://" + kRoot + "/scenes/tex/b.bmp", kPathAbsolute,
                 kRoot + "/scenes/tex/b.bmp"},
        PathCase{"FileSchemeInCapitals", kBase, "FILE://" + kRoot + "/scenes/tex/b.bmp",
                 kPathRelative, "tex/b.bmp"},
        PathCase{"FileSchemeMixedCase", kBase, "File://" + kRoot + "/x.png", kPathAbsolute,
                 kRoot + "/x.png"},
        PathCase{"DotDotTakesOneElement", kBase, "x/../y.bmp", kPathAbsolute,
                 kRoot + "/scenes/y.bmp"},
        PathCase{"DotDotAboveTheRootDropsOut", "/a.wrl", "../../y.bmp", kPathAbsolute, "/y.bmp"},
        PathCase{"DotDrops", kBase, "./tex/./b.bmp", kPathAbsolute, kRoot + "/scenes/tex/b.bmp"},
        PathCase{"DotsInANameStay", kBase, "a..b.png", kPathAbsolute, kRoot + "/scenes/a..b.png"},
        PathCase{"DotsInANameStayRelative", kBase, "a..b.png", kPathRelative, "a..b.png"},
        PathCase{"DoubledSlashes", kBase, kRoot + "//scenes///b.bmp", kPathRelative, "b.bmp"},
        PathCase{"UrlRelativeText", kUrlBase, "img/t.png", kPathAbsolute, "http://h/dir/img/t.png"},
        PathCase{"UrlRelativeBack", kUrlBase, "http://h/dir/img/t.png", kPathRelative, "img/t.png"},
        PathCase{"UrlHostIgnoresCase", kUrlBase, "HTTP://H/other/t.png", kPathRelative,
                 "../other/t.png"},
        PathCase{"UrlOtherHostWhole", kUrlBase, "http://g/dir/t.png", kPathRelative,
                 "http://g/dir/t.png"},
        PathCase{"UrlRootedText", kUrlBase, "/img/t.png", kPathAbsolute, "http://h/img/t.png"},
        PathCase{"UrlWithoutPathFails", kUrlBase, "http://h", kPathAbsolute, std::nullopt},
        PathCase{"UrlRootedTextRelative", kUrlBase, "/srv/t.png", kPathRelative, "../srv/t.png"},
        PathCase{"LocalAgainstUrlWhole", kUrlBase, "file:///srv/t.png", kPathRelative,
                 "/srv/t.png"},
        PathCase{"UrlAgainstLocalWhole", kBase, "http://h/t.png", kPathRelative, "http://h/t.png"},
        PathCase{"FileInTheRootFolder", "/a.wrl", "b.bmp", kPathAbsolute, "/b.bmp"},
        PathCase{"FileAtTheHost", "http://h/s.wrl", "t.png", kPathAbsolute, "http://h/t.png"},
        PathCase{"ModeKeep", kBase, "x/../Y.BMP", kPathKeep, "x/../Y.BMP"},
        PathCase{"ModeThree", kBase, "b.bmp", 3, std::nullopt},
        PathCase{"ModeNegative", kBase, "b.bmp", -1, std::nullopt},
        PathCase{"DriveKeptAbsolute", kBase, "D:\\x\\b.bmp", kPathAbsolute, "D:\\x\\b.bmp"},
        PathCase{"DriveKeptRelative", kBase, "D:\\x\\b.bmp", kPathRelative, "D:\\x\\b.bmp"},
        PathCase{"ShareKept", kBase, "\\\\server\\x\\b.bmp", kPathRelative, "\\\\server\\x\\b.bmp"},
        PathCase{"DriveBehindTheFileScheme", kBase, "file://C:/x/b.bmp", kPathAbsolute,
                 "C:/x/b.bmp"},
        PathCase{"LongTextsStayWhole", kBase, std::string(300, 'n') + "/" + std::string(300, 'm'),
                 kPathAbsolute,
                 kRoot + "/scenes/" + std::string(300, 'n') + "/" + std::string(300, 'm')}),
    [](const auto& info) { return std::string(info.param.name); });

// A location's fields as one text: kind, host, directory and file name.
std::string Fields(const VlLocation& location) {
    const char* kinds[] = {"local", "url", "foreign"};
    return std::string(kinds[static_cast<int>(location.kind)]) + "|" + location.host + "|" +
           location.directory + "|" + location.fileName;
}

TEST(Locations, ParsedFields) {
    struct Case {
        const char* text;
        const char* fields;
    };
    for (const Case& c : {Case{"http://example.org/a/b/c.wrl", "url|http://example.org|a/b|c.wrl"},
                          Case{"/c.wrl", "local|||c.wrl"}, Case{"/a/./b/../c/", "local||a/c|"},
                          Case{"D:\\x\\b.bmp", "foreign|D:\\x\\b.bmp||"}}) {
        VlLocation location;
        ASSERT_EQ(ParseLocation(c.text, nullptr, &location), 0) << c.text;
        EXPECT_EQ(Fields(location), c.fields);
    }
    VlLocation local;
    ASSERT_EQ(ParseLocation("/c.wrl", nullptr, &local), 0);
    EXPECT_EQ(local.Join(), "/c.wrl");

    VlLocation root;
    ASSERT_EQ(ParseLocation("/", nullptr, &root), 0);
    EXPECT_EQ(root.Join(), "/");

    // A null text succeeds and leaves the location alone.
    EXPECT_EQ(ParseLocation(nullptr, nullptr, &local), 0);
    EXPECT_EQ(local.fileName, "c.wrl");
    EXPECT_EQ(ConvertPath(&local, nullptr, kPathKeep), std::nullopt);
    EXPECT_EQ(MakeRelative(&local, nullptr), std::nullopt);

    // A relative text against a foreign base names nothing.
    VlLocation foreign;
    ASSERT_EQ(ParseLocation("D:\\scenes\\a.wrl", nullptr, &foreign), 0);
    EXPECT_EQ(foreign.kind, VlLocation::Kind::kForeign);
    VlLocation unchanged = local;
    EXPECT_EQ(ParseLocation("b.bmp", &foreign, &unchanged), 1);
    EXPECT_EQ(unchanged.Join(), "/c.wrl");
    EXPECT_EQ(MakeAbsolute(&foreign, "/x/b.bmp"), "/x/b.bmp");
}

TEST(Locations, RelativeTextsWithoutABaseStartAtTheCurrentFolder) {
    char folder[4096];
    ASSERT_NE(::getcwd(folder, sizeof folder), nullptr);
    const std::string here = folder;
    EXPECT_EQ(MakeAbsolute(nullptr, "x/../b.bmp"), (here == "/" ? "" : here) + "/b.bmp");
    EXPECT_EQ(MakeRelative(nullptr, "/a/b.bmp"), "/a/b.bmp");
}

TEST(Locations, PathKinds) {
    EXPECT_TRUE(HasScheme("ftp://x/y"));
    EXPECT_FALSE(HasScheme("ftp:/x"));
    for (const char* foreign : {"D:\\x", "d:/x", "C:", "\\\\server\\x"})
        EXPECT_TRUE(IsForeignPath(foreign));
    for (const char* other : {"/x", "x", "1:x", "\\x", ""})
        EXPECT_FALSE(IsForeignPath(other));
    for (const char* relative : {"x", "x/y", "..", "", "\\x"})
        EXPECT_TRUE(IsRelativePath(relative));
    for (const char* absolute : {"/x", "http://h/x", "D:\\x"})
        EXPECT_FALSE(IsRelativePath(absolute));
}

TEST(CompareNoCase, ComparesInPlaceAtAnyLength) {
    EXPECT_EQ(VlCompareNoCase("Host", "hOST"), 0);
    EXPECT_EQ(VlCompareNoCase("a", "B"), -1);
    EXPECT_EQ(VlCompareNoCase("b", "A"), 1);
    EXPECT_EQ(VlCompareNoCase("ab", "a"), 1);
    EXPECT_EQ(VlCompareNoCase("", "a"), -1);
    EXPECT_EQ(VlCompareNoCase("\xC3\xA9", "\xC3\x89"), 1);  // bytes above 127 are not letters
    // Texts that agree in their first 255 characters: copies into 256-byte buffers compared
    // them equal.
    const std::string common(280, 'x');
    EXPECT_EQ(VlCompareNoCase(common + "a", common + "B"), -1);
    EXPECT_EQ(VlCompareNoCase(common + "A", common + "a"), 0);
}

// A quote of the file in a message: a few dozen characters at most, marked where cut, and
// one printable line whatever bytes the file holds.
struct QuoteCase {
    const char* name;
    std::string text;
    std::string quoted;
};

class QuoteTable : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTable, Quotes) {
    EXPECT_EQ(VlQuoteText(GetParam().text), GetParam().quoted);
}

const std::string k40(40, 'a');
// "Japanese" in Japanese, three characters of three bytes each.
const std::string kJapanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";

INSTANTIATE_TEST_SUITE_P(
    VlQuoteText, QuoteTable,
    ::testing::Values(
        QuoteCase{"Empty", "", ""},
        QuoteCase{"ShortTextAsItIs", "Materia15znErrFileNoReadl", "Materia15znErrFileNoReadl"},
        QuoteCase{"FortyCharactersWhole", k40, k40},
        QuoteCase{"LongerCutAndMarked", k40 + "bcd", k40 + "..."},
        QuoteCase{"Utf8Kept", kJapanese + " model", kJapanese + " model"},
        // Forty characters of 120 bytes: the cut counts characters, not bytes.
        QuoteCase{"Utf8CutAtCharacters", [] {
                      std::string t;
                      for (int i = 0; i < 15; ++i) t += kJapanese;
                      return t;
                  }(),
                  [] {
                      std::string t;
                      for (int i = 0; i < 13; ++i) t += kJapanese;
                      return t + "\xE6\x97\xA5...";
                  }()},
        QuoteCase{"LinesAndTabs", "a\nb\r\tc", "a\\x0Ab\\x0D\\x09c"},
        QuoteCase{"NulAndDelete", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
        QuoteCase{"QuoteMarks", "it's \"x\"", "it\\x27s \\x22x\\x22"},
        QuoteCase{"C1ControlAndLineSeparator", "a\xC2\x85" "b\xE2\x80\xA8" "c\xC2\xA0",
                  "a\\xC2\\x85b\\xE2\\x80\\xA8c\xC2\xA0"},
        // Shift_JIS "Japanese" and bytes that begin no UTF-8 character: each byte escaped,
        // a byte under 128 after one kept.
        QuoteCase{"ShiftJisBytes", "\x93\xFA\x96\x7B", "\\x93\\xFA\\x96{"},
        QuoteCase{"StrayAndOverlong", "\x80\xC0\xAF", "\\x80\\xC0\\xAF"},
        QuoteCase{"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        QuoteCase{"CutCharacterAtTheEnd", "ab\xE6\x97", "ab\\xE6\\x97"},
        // An escape counts as the four characters it shows and is never split.
        QuoteCase{"EscapeAtTheCut", std::string(38, 'a') + "\nb", std::string(38, 'a') + "..."},
        QuoteCase{"ManyControls", std::string(300, '\x01'),
                  [] {
                      std::string t;
                      for (int i = 0; i < 10; ++i) t += "\\x01";
                      return t + "...";
                  }()}),
    [](const ::testing::TestParamInfo<QuoteCase>& info) { return info.param.name; });

}  // namespace
