// Compressed files: the probe, compression in place and to another name, decompression,
// and what every failure leaves behind (the file as it was, no temporary file, a line on
// the standard error stream). zlib's own gzip streams stand for the other writers and
// readers of these files.
#include "znCompressor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FileBytes.h"
#include "FileFaults.h"
#include "GzipKit.h"
#include "NotFiles.h"
#include "FileErrors.h"
#include "SafeFiles.h"
#include "znFileBytes.h"

namespace {

namespace fs = std::filesystem;

using testfiles::Slurp;
using testfiles::Spit;
using gzipkit::GzipOf;
using gzipkit::InflatedFile;
using gzipkit::RandomBytes;

class CompressorTest : public ::testing::Test {
  protected:
    std::string File(const std::string& name) const { return folder_.File(name); }
    std::vector<std::string> Names(const std::string& folder = {}) const {
        return testfiles::Entries(folder.empty() ? folder_.Path() : folder);
    }

    gzipkit::TempFolder folder_;
    const std::string& root_ = folder_.Path();
};

TEST_F(CompressorTest, ProbeTellsGzipMembersFromEverythingElse) {
    const std::string member = GzipOf("<KWF3/>\n", File("scratch"));
    ASSERT_GE(member.size(), 10u);
    fs::create_directory(File("folder"));
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // nullopt: no such file
        int probe;
        bool message;
    };
    const Case cases[] = {
        {"empty", std::string(), 0, false},
        {"text", std::string("<?xml version=\"1.0\"?>\n<KWF3/>\n"), 0, false},
        {"missing", std::nullopt, 0, true},
        {"nine", std::string("\x1f\x8b\x08\0\0\0\0\0\0", 9), 0, false},
        {"member", member, 1, false},
        {"folder", std::nullopt, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File(c.name);
        if (c.bytes) Spit(path, *c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(znCompressor::ReadHeader(path.c_str()), c.probe);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.message ? "open error " + path + "\n" : "");
    }
}

// The probe looks at a header's bytes only: a file far larger than memory (sparse, so it
// takes no room on the disk) is told apart like a small one, without being read whole.
TEST_F(CompressorTest, ProbeReadsOnlyTheHeadOfAHugeFile) {
    const std::string member = GzipOf("<KWF3/>\n", File("scratch"));
    const std::uintmax_t huge = std::uintmax_t{1} << 41;
    for (const std::string& head : {member, std::string("<KWF3/>\n")}) {
        SCOPED_TRACE(head.size());
        const std::string path = File("huge.kw3");
        Spit(path, head);
        std::error_code error;
        fs::resize_file(path, huge, error);
        if (error) GTEST_SKIP() << "no sparse file of 2 TiB here: " << error.message();
        testing::internal::CaptureStderr();
        EXPECT_EQ(znCompressor::ReadHeader(path.c_str()), head == member ? 1 : 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        fs::remove(path);
    }
}

TEST_F(CompressorTest, CompressingOntoItselfLeavesAMemberOfTheOldBytes) {
    const std::string path = File("a.kw3");
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<KWF3/>\r\n" +
                             std::string(100000, 'x') + RandomBytes(5000);
    Spit(path, text);
    EXPECT_EQ(znCompressor::CompressFile(path.c_str(), path.c_str()), 0);
    EXPECT_EQ(znCompressor::ReadHeader(path.c_str()), 1);
    EXPECT_LT(Slurp(path).size(), text.size());
    EXPECT_EQ(InflatedFile(path), text);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.kw3"});

    // And back in place.
    EXPECT_EQ(znCompressor::DecompressFile(path.c_str(), path.c_str()), 0);
    EXPECT_EQ(Slurp(path), text);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.kw3"});
}

TEST_F(CompressorTest, CompressingToAnotherNameLeavesTheSourceUntouched) {
    const std::string source = File("a.kw3");
    const std::string target = File("b.kw3");
    for (const std::string& text : {std::string(), std::string("<KWF3/>\n"), RandomBytes(70000)}) {
        SCOPED_TRACE(text.size());
        Spit(source, text);
        Spit(target, "old content");
        EXPECT_EQ(znCompressor::CompressFile(source.c_str(), target.c_str()), 0);
        EXPECT_EQ(Slurp(source), text);
        EXPECT_EQ(InflatedFile(target), text);

        const std::string plain = File("c.kw3");
        EXPECT_EQ(znCompressor::DecompressFile(target.c_str(), plain.c_str()), 0);
        EXPECT_EQ(Slurp(plain), text);
        EXPECT_EQ(Names(), (std::vector<std::string>{"a.kw3", "b.kw3", "c.kw3"}));
        fs::remove(plain);
    }
}

TEST_F(CompressorTest, DecompressionReadsWhatGzipStreamsRead) {
    const std::string scratch = File("scratch");
    const std::string joined = GzipOf("first member, ", scratch) + GzipOf("second member", scratch);
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"plain file passes through", "<KWF3/>\n", "<KWF3/>\n"},
        {"members joined", joined, "first member, second member"},
        {"bytes after the member ignored", GzipOf("<KWF3/>", scratch) + "trailing", "<KWF3/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = File("in.kw3");
        const std::string target = File("out.kw3");
        Spit(source, c.bytes);
        EXPECT_EQ(znCompressor::DecompressFile(source.c_str(), target.c_str()), 0);
        EXPECT_EQ(Slurp(target), c.text);
        EXPECT_EQ(InflatedFile(source), c.text);  // what zlib's own stream makes of it
    }
}

using filefaults::AsOtherUser;
using filefaults::SmallFileLimit;

TEST_F(CompressorTest, AFailureKeepsTheFileAndLeavesNoTemporary) {
    const std::string text = RandomBytes(64 * 1024);
    const std::string member = GzipOf(text, File("scratch"));
    std::string corrupt = member;
    for (std::size_t i = 20; i < 60; ++i) corrupt[i] = static_cast<char>(~corrupt[i]);
    const std::string truncated = member.substr(0, member.size() / 2);

    const std::string locked = File("locked");
    fs::create_directory(locked);
    struct Case {
        const char* name;
        std::string folder;
        std::string bytes;
        bool compress;
        const char* message;
        bool otherUser;
        bool smallFiles;
    };
    const Case cases[] = {
        {"unwritable folder", locked, text, true, "open", true, false},
        {"write error", root_, text, true, "write", false, true},
        {"decompress into an unwritable folder", locked, member, false, "open", true, false},
        {"decompress with a write error", root_, member, false, "write", false, true},
        {"corrupt member", root_, corrupt, false, "read", false, false},
        {"truncated member", root_, truncated, false, "read", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.folder + "/a.kw3";
        fs::permissions(c.folder, fs::perms(0755));
        Spit(path, c.bytes);
        fs::permissions(path, fs::perms(0644));
        if (c.folder == locked) fs::permissions(locked, fs::perms(0555));
        const std::vector<std::string> before = Names(c.folder);

        testing::internal::CaptureStderr();
        int result = 0;
        {
            std::optional<AsOtherUser> user;
            if (c.otherUser) user.emplace();
            std::optional<SmallFileLimit> limit;
            if (c.smallFiles) limit.emplace();
            result = c.compress ? znCompressor::CompressFile(path.c_str(), path.c_str())
                                : znCompressor::DecompressFile(path.c_str(), path.c_str());
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string(c.message) + " error " + path + "\n");
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(Slurp(path) == c.bytes);
        EXPECT_EQ(Names(c.folder), before);
    }
}

// Compressing or decompressing onto a name under which a FIFO, a socket or a device lies,
// or a link to one, is refused as a name that cannot be opened: what lies there stays, and
// nothing is made beside it.
TEST_F(CompressorTest, ADestinationThatIsNoFileIsAnOpenErrorAndStays) {
    const std::string source = File("a.kw3");
    Spit(source, "<KWF3/>\n");
    const std::vector<notfiles::Name> names = notfiles::Make(root_, "d", ".kw3");
    ASSERT_FALSE(names.empty());
    const std::vector<std::string> before = Names();
    for (const notfiles::Name& name : names) {
        for (const bool compress : {true, false}) {
            SCOPED_TRACE(name.what + (compress ? ", compressed" : ", decompressed"));
            const std::string end = notfiles::Look(name.end);
            testing::internal::CaptureStderr();
            EXPECT_EQ(compress ? znCompressor::CompressFile(source.c_str(), name.path.c_str())
                               : znCompressor::DecompressFile(source.c_str(), name.path.c_str()),
                      -1);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "open error " + name.path + "\n");
            EXPECT_EQ(notfiles::Look(name.end), end);
            EXPECT_EQ(Names(), before);
        }
    }
}

TEST_F(CompressorTest, AMissingSourceIsAnOpenError) {
    const std::string missing = File("missing.kw3");
    const std::string target = File("target.kw3");
    for (const bool compress : {true, false}) {
        Spit(target, "old");
        testing::internal::CaptureStderr();
        EXPECT_EQ(compress ? znCompressor::CompressFile(missing.c_str(), target.c_str())
                           : znCompressor::DecompressFile(missing.c_str(), target.c_str()),
                  -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "open error " + missing + "\n");
        EXPECT_EQ(Slurp(target), "old");
        EXPECT_EQ(Names(), std::vector<std::string>{"target.kw3"});
    }
}

TEST_F(CompressorTest, OperationsRunOneAfterTheOther) {
    const std::string path = File("a.kw3");
    Spit(path, "<KWF3/>\n");
    std::atomic<bool> done{false};
    int result = 1;
    {
        std::unique_lock<std::mutex> held(znCompressor::Lock());
        std::thread waiting([&] {
            result = znCompressor::CompressFile(path.c_str(), path.c_str());
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(done);
        EXPECT_EQ(Slurp(path), "<KWF3/>\n");
        held.unlock();
        waiting.join();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(InflatedFile(path), "<KWF3/>\n");

    // Two threads at once on files of their own both finish with their own member.
    const std::string first = File("first.kw3");
    const std::string second = File("second.kw3");
    const std::string one = RandomBytes(300000);
    const std::string two = std::string(300000, 'y');
    Spit(first, one);
    Spit(second, two);
    int results[2] = {1, 1};
    std::thread a([&] { results[0] = znCompressor::CompressFile(first.c_str(), first.c_str()); });
    std::thread b([&] { results[1] = znCompressor::CompressFile(second.c_str(), second.c_str()); });
    a.join();
    b.join();
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(InflatedFile(first), one);
    EXPECT_EQ(InflatedFile(second), two);
}

// Text handed over in pieces of any size comes out as the bytes of one call: the same
// plain text, the same gzip member. The longer text spans several of the blocks a
// compressing writer deflates apart, with pieces across their borders.
TEST_F(CompressorTest, AWriterInPiecesWritesWhatOneCallWrites) {
    const auto numbers = [](std::size_t size) {
        std::string text;
        for (int i = 0; text.size() < size; ++i)
            text += std::to_string(i % 977) + " 0.25 " + std::to_string(i) + ",\n";
        return text;
    };
    const struct Case {
        std::size_t size;
        std::vector<std::size_t> steps;
    } kCases[] = {
        {300000, {1, 7, 16384, 100000}},
        {2 * znCompressor::Writer::kBlock + 54321, {7, 16384, 100000}},
        {2 * znCompressor::Writer::kBlock, {znCompressor::Writer::kBlock, 1000000}},
    };
    for (const Case& c : kCases) {
        const std::string text = numbers(c.size);
        for (const bool compress : {false, true}) {
            const std::string whole = File(compress ? "whole.gz" : "whole.txt");
            {
                platform::ReplacementFile out;
                ASSERT_TRUE(out.Open(whole.c_str()));
                ASSERT_TRUE(
                    znCompressor::WriteTo(out.Descriptor(), text.data(), text.size(), compress));
                ASSERT_TRUE(out.Commit());
            }
            std::vector<std::size_t> steps = c.steps;
            steps.push_back(text.size());
            for (const std::size_t step : steps) {
                SCOPED_TRACE(std::to_string(text.size()) + " " + std::to_string(compress) + " " +
                             std::to_string(step));
                const std::string pieces = File("pieces");
                platform::ReplacementFile out;
                ASSERT_TRUE(out.Open(pieces.c_str()));
                znCompressor::Writer writer(out.Descriptor(), compress);
                for (std::size_t at = 0; at < text.size(); at += step)
                    ASSERT_TRUE(writer.Put(text.data() + at, std::min(step, text.size() - at)));
                ASSERT_TRUE(writer.Finish());
                ASSERT_TRUE(out.Commit());
                EXPECT_TRUE(Slurp(pieces) == Slurp(whole));
            }
        }
        EXPECT_TRUE(InflatedFile(File("whole.gz")) == text);
    }
}

// A compressing writer deflates behind the caller: each piece must be its own copy by the
// time Put returns (callers print the next piece into the same buffer), in order, also
// when more is put than the writer lets wait.
TEST_F(CompressorTest, AWriterKeepsEveryPieceAsItWasPutWhileTheCallerReusesItsBuffer) {
    const std::size_t total = 3 * znCompressor::Writer::kMostQueued + 12345;
    std::string text;
    text.reserve(total);
    for (std::size_t i = 0; text.size() < total; ++i) text += std::to_string(i * 7919 % 100003) + ",";
    const std::string path = File("reused.gz");
    platform::ReplacementFile out;
    ASSERT_TRUE(out.Open(path.c_str()));
    {
        znCompressor::Writer writer(out.Descriptor(), true);
        std::string buffer;
        for (std::size_t at = 0; at < text.size(); at += 300000) {
            buffer.assign(text, at, 300000);
            ASSERT_TRUE(writer.Put(buffer.data(), buffer.size()));
            buffer.assign(buffer.size(), '#');
        }
        ASSERT_TRUE(writer.Finish());
    }
    ASSERT_TRUE(out.Commit());
    EXPECT_TRUE(InflatedFile(path) == text);

    // Dropped with pieces still waiting, it stops without deflating them.
    platform::ReplacementFile dropped;
    ASSERT_TRUE(dropped.Open(File("dropped.gz").c_str()));
    znCompressor::Writer writer(dropped.Descriptor(), true);
    ASSERT_TRUE(writer.Put(text.data(), text.size()));
}

TEST_F(CompressorTest, AWriterOnAFullDiskFailsAndStaysFailed) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::string text(200000, 'q');
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        const int fd = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(fd, 0);
        const platform::FileErrorWatch watch;
        {
            znCompressor::Writer writer(fd, compress);
            const bool put = writer.Put(text.data(), text.size());
            // A compressed member may still be held by zlib until the end.
            if (!compress) {
                EXPECT_FALSE(put);
            }
            EXPECT_FALSE(writer.Finish());
            EXPECT_FALSE(writer.Put("x", 1));
            EXPECT_FALSE(writer.Finish());
        }
        ::close(fd);
        // Why, for the words of the save that failed.
        EXPECT_EQ(watch.Code(), ENOSPC);
    }
}

TEST(CompressorInflateTest, TextStopsAtTheLimit) {
    const gzipkit::TempFolder folder;
    const std::string text(100000, 'z');
    const std::string member = GzipOf(text, folder.File("scratch"));
    ASSERT_TRUE(znCompressor::IsGzip(member.data(), member.size()));
    for (const std::size_t limit : {text.size(), text.size() - 1, std::size_t{0}}) {
        SCOPED_TRACE(limit);
        std::vector<char> out;
        const znCompressor::Inflated result =
            znCompressor::Inflate(member.data(), member.size(), limit, out);
        if (limit >= text.size()) {
            EXPECT_EQ(result, znCompressor::Inflated::kDone);
            EXPECT_EQ(std::string(out.begin(), out.end()), text);
        } else {
            EXPECT_EQ(result, znCompressor::Inflated::kOverLimit);
        }
        // Room is never taken beyond the limit either.
        EXPECT_LE(out.capacity(), limit);
    }
}

// The trailer's length with its four bytes replaced: a member that says its text is
// longer or shorter than it is.
std::string WithTrailerLength(std::string member, std::uint32_t length) {
    for (int k = 0; k < 4; ++k)
        member[member.size() - 4 + k] = static_cast<char>(length >> (8 * k));
    return member;
}

TEST(CompressorInflateTest, TextAsDenseAsDeflateMakesItReadsWholeAndBombsStopAtTheLimit) {
    const gzipkit::TempFolder folder;
    const std::size_t limit = std::size_t{12} << 20;
    // One letter repeated packs about 1,000 to 1, as a long name or a plain picture does in
    // a saved file; more of it than the limit is a bomb.
    const std::string dense(std::size_t{8} << 20, 'a');
    const std::string member = GzipOf(dense, folder.File("scratch"));
    const std::string bomb = GzipOf(std::string(std::size_t{32} << 20, ' '), folder.File("scratch"));
    const std::string small = GzipOf("tail", folder.File("scratch"));
    ASSERT_GT(dense.size() / member.size(), 500u);
    struct Case {
        const char* name;
        std::string bytes;
        znCompressor::Inflated result;
        std::string text;  // when read
    };
    const Case cases[] = {
        {"dense text", member, znCompressor::Inflated::kDone, dense},
        // The trailer is no member's when bytes follow the last one, or the first member's
        // when two follow each other: the text is counted first.
        {"bytes after the member", member + std::string(8, '\0'), znCompressor::Inflated::kDone,
         dense},
        {"two members", member + small, znCompressor::Inflated::kDone, dense + "tail"},
        // A trailer that lies stops at the lie's check, whichever way it lies.
        {"trailer too short", WithTrailerLength(member, 100), znCompressor::Inflated::kCorrupt, {}},
        {"trailer too long", WithTrailerLength(member, (10u << 20)),
         znCompressor::Inflated::kCorrupt, {}},
        {"bomb", bomb, znCompressor::Inflated::kOverLimit, {}},
        {"bomb whose trailer says the limit", WithTrailerLength(bomb, limit),
         znCompressor::Inflated::kOverLimit, {}},
        {"bomb whose trailer says a little", WithTrailerLength(bomb, 1000),
         znCompressor::Inflated::kOverLimit, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> out;
        EXPECT_EQ(znCompressor::Inflate(c.bytes.data(), c.bytes.size(), limit, out), c.result);
        if (c.result == znCompressor::Inflated::kDone) {
            EXPECT_TRUE(std::string(out.begin(), out.end()) == c.text);
            // Room taken once, for the text: never grown and copied on the way.
            EXPECT_EQ(out.capacity(), c.text.size());
        }
        EXPECT_LE(out.capacity(), limit);
    }
    // A large claim takes no room before the text is counted: a gigabyte of fresh pages
    // costs a lying bomb more than inflating it does.
    std::vector<char> out;
    const std::string claim = WithTrailerLength(member, 100u << 20);
    EXPECT_EQ(znCompressor::Inflate(claim.data(), claim.size(), std::size_t{1} << 30, out),
              znCompressor::Inflated::kCorrupt);
    EXPECT_EQ(out.capacity(), 0u);
}

// Dense text is written whole, however well it packs; text past the readers' limit is a
// bomb, refused before it fills the disk.
TEST_F(CompressorTest, DecompressionWritesDenseTextAndRefusesWhatPassesTheLimit) {
    const std::string dense(std::size_t{8} << 20, 'a');
    const std::string source = File("dense.gz");
    testfiles::Spit(source, GzipOf(dense, File("scratch")));
    const std::string target = File("dense.txt");
    ASSERT_EQ(znCompressor::DecompressFile(source.c_str(), target.c_str()), 0);
    EXPECT_TRUE(Slurp(target) == dense);

    const std::size_t saved = znFileBytesLimit();
    znSetFileBytesLimit(dense.size() - 1);
    testing::internal::CaptureStderr();
    const std::string other = File("other.txt");
    EXPECT_EQ(znCompressor::DecompressFile(source.c_str(), other.c_str()), -1);
    znSetFileBytesLimit(saved);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "read error " + source + "\n");
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(Names(), (std::vector<std::string>{"dense.gz", "dense.txt"}));
}

}  // namespace
