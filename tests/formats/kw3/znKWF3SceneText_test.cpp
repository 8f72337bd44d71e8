// The texts of KWF3 scene tables that are not numbers: BASE64 payloads in lines of 72
// characters, decoded whatever lies between their characters; and texture urls made
// relative to a base location, for POSIX paths and drive paths, never split inside a
// multibyte character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "znKWF3Base64.h"
#include "znKWF3TextureUrl.h"

namespace {

std::vector<unsigned char> Bytes(int n) {
    std::vector<unsigned char> out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<unsigned char>(i * 37 + 11));
    return out;
}

std::string Encoded(const std::vector<unsigned char>& bytes) {
    return znKWF3::EncodeBase64(bytes.data(), bytes.size());
}

std::vector<unsigned char> Decoded(const std::string& text) {
    return znKWF3::DecodeBase64(std::u16string(text.begin(), text.end()));
}

TEST(KWF3Base64, LinesOf72CharactersEndingInALineFeed) {
    EXPECT_EQ(znKWF3::EncodeBase64(nullptr, 0), "\n");
    EXPECT_EQ(Encoded({'M', 'a', 'n'}), "TWFu\n");
    EXPECT_EQ(Encoded({'M', 'a'}), "TWE=\n");
    EXPECT_EQ(Encoded({'M'}), "TQ==\n");
    EXPECT_EQ(Encoded({0xFB, 0xFF, 0xBF}), "+/+/\n");

    const std::string full = Encoded(Bytes(54));
    ASSERT_EQ(full.size(), 73u);
    EXPECT_EQ(full.find('\n'), 72u);

    const std::string over = Encoded(Bytes(55));
    ASSERT_EQ(over.size(), 73u + 5u);
    EXPECT_EQ(over.substr(0, 73), full);
    EXPECT_EQ(over.substr(75), "==\n");

    const std::string two = Encoded(Bytes(108));
    EXPECT_EQ(two.size(), 146u);
    EXPECT_EQ(two[72], '\n');
    EXPECT_EQ(two.back(), '\n');
}

TEST(KWF3Base64, DecodingGivesEveryLengthBack) {
    for (int n = 0; n <= 120; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Decoded(Encoded(Bytes(n))), Bytes(n));
    }
}

// Only the alphabet and the padding count, wherever anything else stands; what follows
// the last whole group gives nothing, and nothing is ever read past the text.
TEST(KWF3Base64, DecodingSkipsWhatIsNotOfTheAlphabet) {
    const std::vector<unsigned char> man = {'M', 'a', 'n'};
    struct Case {
        const char* name;
        std::string text;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"blanks, tabs and line feeds inside groups", " T\tW\n F  u\n", man},
        {"carriage returns and other characters", "T\rW*F!u", man},
        {"one padding character", "TW\tE=", {'M', 'a'}},
        {"two padding characters", "T Q = =", {'M'}},
        {"a group cut short", "TWFuTW", man},
        {"a lone character", "T", {}},
        {"nothing", "", {}},
        {"only blanks", " \n\t", {}},
        {"padding inside a group counts as zero", "=WFu", {0x01, 0x61, 0x6E}},
        {"groups after a padded one", "TQ==TWFu", {'M', 'M', 'a', 'n'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decoded(c.text), c.bytes);
    }
    // A character beyond Latin-1 whose low byte is a letter of the alphabet is skipped.
    EXPECT_EQ(znKWF3::DecodeBase64(u"T\u0141W\u4E41Fu"), man);
}

TEST(KWF3TextureUrl, RelativeToTheBaseOnTheSameDrive) {
    struct Case {
        const char* name;
        const char* url;
        const char* document;
        const char* base;
        const char* resolved;
    };
    const Case cases[] = {
        {"drive path beside the base's folder", "img/w.bmp", "D:\\data\\scene\\a.kw3",
         "file:///D|/data/tex/", "../scene/img/w.bmp"},
        {"base without its last slash", "img/w.bmp", "D:\\data\\scene\\a.kw3",
         "file:///D|/data/tex", "../scene/img/w.bmp"},
        {"base on another drive", "img/w.bmp", "D:\\data\\scene\\a.kw3", "file:///E|/data/tex/",
         "file:///D|/data/scene/img/w.bmp"},
        {"lower-case drive letter of the base", "w.bmp", "D:\\data\\a.kw3", "file://d|/data/",
         "w.bmp"},
        {"backslashes in the url", "img\\w.bmp", "D:\\data\\scene\\a.kw3", "file:///D|/data/",
         "scene/img/w.bmp"},
        {"POSIX path below the base", "w.png", "/home/u/models/a.kw3", "file:///home/u/",
         "models/w.png"},
        {"POSIX path beside the base", "w.png", "/home/u/models/a.kw3", "file:///home/u/tex/",
         "../models/w.png"},
        {"two folders up", "w.png", "/a/b/a.kw3", "file:///a/c/d/", "../../b/w.png"},
        {"POSIX path sharing only the root", "w.png", "/x/a.kw3", "file:///y/z/",
         "../../x/w.png"},
        {"POSIX path against a drive", "w.png", "/x/a.kw3", "file:///C|/x/",
         "file:///x/w.png"},
        {"document given as a url", "w.png", "file:///srv/m/a.kw3", "file:///srv/t/",
         "../m/w.png"},
        {"document on the web", "w.png", "http://host/m/a.kw3", "file:///srv/",
         "http://host/m/w.png"},
        {"base on the web", "w.png", "/m/a.kw3", "http://host/", "file:///m/w.png"},
        {"absolute url", "http://host/w.png", "/m/a.kw3", "file:///m/", "http://host/w.png"},
        {"absolute POSIX url", "/t/w.png", "/m/a.kw3", "file:///m/", "/t/w.png"},
        {"absolute drive url", "C:\\t\\w.png", "/m/a.kw3", "file:///m/", "C:\\t\\w.png"},
        {"relative document path", "w.png", "m/a.kw3", "file:///m/", "w.png"},
        {"no base", "w.png", "/m/a.kw3", "", "w.png"},
        {"no document", "w.png", "", "file:///m/", "w.png"},
        {"multibyte names kept whole", "\xE6\x9C\xA8/\xE7\x9B\xAE.png",
         "/\xE5\x9B\xB3/\xE9\x9D\xA2/a.kw3", "file:///\xE5\x9B\xB3/\xE6\x9D\x90/",
         "../\xE9\x9D\xA2/\xE6\x9C\xA8/\xE7\x9B\xAE.png"},
        {"folders differing in a later byte of one character", "w.png",
         "/\xE5\x9B\xB3/a.kw3", "file:///\xE5\x9B\xB4/", "../\xE5\x9B\xB3/w.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(znKWF3::ResolveTextureUrl(c.url, c.document, c.base), c.resolved);
    }
    EXPECT_EQ(znKWF3::ResolveTextureUrl("w.png", "/m/a.kw3", nullptr), "w.png");
}

}  // namespace
