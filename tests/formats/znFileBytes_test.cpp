// Documents read whole into memory: plain and gzip files alike, and the inputs that must be
// refused at once or before they take the process's memory (devices, FIFOs, folders,
// damaged members, members and files over the limit).
#include "znFileBytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "GzipKit.h"
#include "znError.h"

namespace {

using gzipkit::GzipOf;
using testfiles::Spit;

// Lowers the limit for one test.
class LimitScope {
  public:
    explicit LimitScope(std::size_t bytes) : saved_(znFileBytesLimit()) {
        znSetFileBytesLimit(bytes);
    }
    ~LimitScope() { znSetFileBytesLimit(saved_); }

  private:
    std::size_t saved_;
};

std::string Text(const std::vector<char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class FileBytesTest : public ::testing::Test {
  protected:
    std::string File(const std::string& name) const { return folder_.File(name); }
    std::string Gzip(const std::string& text) const { return GzipOf(text, File("scratch")); }

    gzipkit::TempFolder folder_;
};

TEST_F(FileBytesTest, PlainAndGzipFilesReadAlike) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<KWF3/>\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        int plain;
    };
    const Case cases[] = {
        {"plain", text, text, 1},
        {"gzip", Gzip(text), text, 0},
        {"two members", Gzip("<KWF3>") + Gzip("</KWF3>"), "<KWF3></KWF3>", 0},
        {"empty", "", "", 1},
        // Too short to be a member: the parser is handed the bytes and refuses them.
        {"nine bytes of a header", std::string("\x1f\x8b\x08\0\0\0\0\0\0", 9),
         std::string("\x1f\x8b\x08\0\0\0\0\0\0", 9), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("a.kw3");
        Spit(path, c.bytes);
        int plain = -1;
        EXPECT_EQ(Text(znReadFileBytes(path.c_str(), &plain)), c.text);
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(Text(znReadFileBytes(path.c_str(), nullptr)), c.text);
    }
}

TEST_F(FileBytesTest, TextUpToTheLimitReads) {
    const LimitScope limit(1000);
    const std::string text(1000, 'a');
    const std::string path = File("a.kw3");
    for (const bool gzip : {false, true}) {
        Spit(path, gzip ? Gzip(text) : text);
        EXPECT_EQ(Text(znReadFileBytes(path.c_str(), nullptr)), text);
    }
}

TEST_F(FileBytesTest, RefusalsAreClearErrorsAndPlainOutStaysUnset) {
    const std::string text = "<KWF3/>\n" + std::string(5000, ' ');
    const std::string member = Gzip(text);
    std::string corrupt = member;
    for (std::size_t i = 12; i + 8 < corrupt.size(); ++i) corrupt[i] = static_cast<char>(~corrupt[i]);
    // Ten megabytes of zeros in a member of a few kilobytes, against a limit of one.
    const std::string bomb = Gzip(std::string(10 << 20, '\0'));
    ASSERT_LT(bomb.size(), 20000u);

    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0644), 0);
    const LimitScope limit(1 << 20);
    struct Refusal {
        const char* name;
        std::string path;
        std::optional<std::string> bytes;
        int kind;  // 0 cannot open, 1 cannot read
    };
    const Refusal refusals[] = {
        {"missing", File("missing.kw3"), std::nullopt, 0},
        {"folder", folder_.Path(), std::nullopt, 0},
        {"fifo", File("fifo"), std::nullopt, 0},
        {"device", "/dev/zero", std::nullopt, 0},
        {"corrupt member", File("corrupt.kw3"), corrupt, 1},
        {"truncated member", File("truncated.kw3"), member.substr(0, member.size() - 9), 1},
        {"member cut in half", File("cut.kw3"), member.substr(0, member.size() / 2), 1},
        {"member without its length", File("nolength.kw3"), member.substr(0, member.size() - 4), 1},
        {"gzip bomb", File("bomb.kw3"), bomb, 1},
        {"plain file over the limit", File("large.kw3"), std::string((1 << 20) + 1, ' '), 1},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        if (c.bytes) Spit(c.path, *c.bytes);
        int plain = 7;
        if (c.kind == 0) {
            EXPECT_THROW(znReadFileBytes(c.path.c_str(), &plain), znErrFileNoOpen);
        } else {
            EXPECT_THROW(znReadFileBytes(c.path.c_str(), &plain), znErrFileNoRead);
        }
        EXPECT_EQ(plain, 7);
    }
    EXPECT_THROW(znReadFileBytes(nullptr, nullptr), znErrFileNoOpen);

    // Under a limit that holds it, the same text reads whole, however densely it packs:
    // Save writes such members.
    const LimitScope wide(std::size_t{10} << 20);
    Spit(File("dense.kw3"), bomb);
    EXPECT_EQ(znReadFileBytes(File("dense.kw3").c_str(), nullptr).size(), std::size_t{10} << 20);
}

}  // namespace
