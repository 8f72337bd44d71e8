// Replacing files whole and reading them whole: what a replacement leaves in the folder
// on each path (unnamed temporary files and named ones), which leftovers a later
// replacement removes, and which files a reader refuses or reads only in part.
#include "SafeFiles.h"

#include <gtest/gtest.h>

#include "FileErrors.h"

#include "FileBytes.h"
#include "NotFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testfiles::Slurp;
using testfiles::Spit;

void Append(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

bool WriteAll(int fd, const std::string& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Restores the switch of the unnamed path however a test ends.
class UnnamedTemporaries {
  public:
    explicit UnnamedTemporaries(bool allowed) { platform::SetUnnamedTemporaries(allowed); }
    ~UnnamedTemporaries() { platform::SetUnnamedTemporaries(true); }
};

class SafeFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("zn-safefiles-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        oldMask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask_);
        fs::remove_all(root_);
    }

    std::vector<std::string> Names() const { return testfiles::Entries(root_); }

    fs::path root_;
    mode_t oldMask_ = 0;
};

const bool kBothPaths[] = {true, false};

TEST_F(SafeFilesTest, UncommittedReplacementLeavesTheFolderAsItWas) {
    const fs::path target = root_ / "t.dmd";
    Spit(target, "old");
    for (bool unnamed : kBothPaths) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const UnnamedTemporaries path(unnamed);
        {
            platform::ReplacementFile out;
            ASSERT_TRUE(out.Open(target.c_str()));
            ASSERT_TRUE(WriteAll(out.Descriptor(), "new content"));
            // Only the named path shows a temporary file while the replacement is written.
            EXPECT_EQ(Names().size(), unnamed ? 1u : 2u);
        }
        EXPECT_EQ(Names(), std::vector<std::string>{"t.dmd"});
        EXPECT_EQ(Slurp(target), "old");
    }
}

TEST_F(SafeFilesTest, CommitReplacesTheTargetWithItsPermissionsOrAnOrdinaryNewFile) {
    struct Case {
        bool unnamed;
        bool exists;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unnamed " << c.unnamed << " exists " << c.exists);
        const UnnamedTemporaries path(c.unnamed);
        const fs::path target = root_ / "t.dmd";
        fs::remove(target);
        if (c.exists) {
            Spit(target, "old");
            ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
        }
        platform::ReplacementFile out;
        ASSERT_TRUE(out.Open(target.c_str()));
        ASSERT_TRUE(WriteAll(out.Descriptor(), "new content"));
        ASSERT_TRUE(out.Commit());
        EXPECT_EQ(Names(), std::vector<std::string>{"t.dmd"});
        EXPECT_EQ(Slurp(target), "new content");
        EXPECT_EQ(ModeOf(target), c.exists ? 0604u : 0644u);
    }
}

TEST_F(SafeFilesTest, CommitRemovesOnlyTheLeftoversThatNoReplacementHolds) {
    const UnnamedTemporaries path(false);
    const fs::path target = root_ / "t.dmd";
    Spit(target, "old");
    // Leftovers of killed saves of this target, and names that only look alike.
    const std::vector<std::string> stale = {"t.dmd.znAb3XyZ", "t.dmd.zn000000"};
    const std::vector<std::string> kept = {"t.dmd.znAbc", "t.dmd.zn-bcdef", "u.dmd.znAbcdef",
                                           "t.dmd.znAbcdef.bak", "t.dmd.old"};
    for (const std::string& n : stale)
        Spit(root_ / n, "partial");
    for (const std::string& n : kept)
        Spit(root_ / n, "someone else's");
    fs::create_directory(root_ / "t.dmd.znFolder");

    platform::ReplacementFile running;
    ASSERT_TRUE(running.Open(target.c_str()));
    ASSERT_TRUE(WriteAll(running.Descriptor(), "first"));
    const std::vector<std::string> withRunning = Names();

    platform::ReplacementFile next;
    ASSERT_TRUE(next.Open(target.c_str()));
    ASSERT_TRUE(WriteAll(next.Descriptor(), "second"));
    ASSERT_TRUE(next.Commit());
    std::vector<std::string> expect;
    for (const std::string& n : withRunning) {
        if (std::find(stale.begin(), stale.end(), n) == stale.end()) expect.push_back(n);
    }
    EXPECT_EQ(Names(), expect);
    EXPECT_EQ(Slurp(target), "second");

    // The replacement that was held all along still completes.
    ASSERT_TRUE(running.Commit());
    EXPECT_EQ(Slurp(target), "first");
    EXPECT_EQ(Names().size(), kept.size() + 2);
}

// The temporary files of a replacement of end left in its folder.
std::vector<std::string> TemporariesOf(const fs::path& end) {
    std::vector<std::string> found;
    for (const std::string& name : testfiles::Entries(end.parent_path()))
        if (name.rfind(end.filename().string() + ".zn", 0) == 0) found.push_back(name);
    return found;
}

// A replacement that cannot be made says why through errno and notes it for the save's
// watch, before it writes anything: a folder under the target's name would only refuse
// the rename at the end of a long save, and a device, a FIFO or a socket, however many
// links away, would not refuse it at all: the rename would put a file in its place.
TEST_F(SafeFilesTest, ReplacementRefusesWhatCannotBeReplacedAndNotesWhy) {
    fs::create_symlink("loop.dmd", root_ / "loop.dmd");
    fs::create_directory(root_ / "folder.dmd");
    fs::create_symlink("folder.dmd", root_ / "to-folder.dmd");
    struct Case {
        std::string what;
        fs::path target;
        int code;
        fs::path end;  // what the target's links end at, to stay as it is
    };
    std::vector<Case> cases = {
        {"a link loop", root_ / "loop.dmd", ELOOP, {}},
        {"a missing folder", root_ / "nowhere" / "t.dmd", ENOENT, {}},
        {"a folder under the name", root_ / "folder.dmd", EISDIR, {}},
        {"a link to a folder", root_ / "to-folder.dmd", EISDIR, {}},
        {"a name ending in a slash", root_.string() + "/", EISDIR, {}},
    };
    for (const notfiles::Name& name : notfiles::Make(root_, "t", ".dmd"))
        cases.push_back({name.what, name.path, ENXIO, name.end});
    const auto listed = Names();
    for (const bool unnamed : kBothPaths) {
        const UnnamedTemporaries path(unnamed);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + (unnamed ? ", unnamed" : ", named"));
            const std::string end = c.end.empty() ? std::string() : notfiles::Look(c.end);
            const platform::FileErrorWatch watch;
            platform::ReplacementFile out;
            EXPECT_FALSE(out.Open(c.target.c_str()));
            EXPECT_EQ(errno, c.code);
            EXPECT_EQ(watch.Code(), c.code);
            EXPECT_EQ(Names(), listed);
            if (c.end.empty()) continue;
            EXPECT_EQ(notfiles::Look(c.end), end);
            EXPECT_EQ(TemporariesOf(c.end), std::vector<std::string>{});
        }
    }
    // The device kinds are all there, where the system lets the test make them.
    EXPECT_GE(cases.size(), 5u + 3u);
}

// A folder or a FIFO that takes the target's name while the file is written refuses the
// rename: the commit fails and notes why, the temporary file goes, and what took the name
// stays.
TEST_F(SafeFilesTest, ACommitRefusedNotesWhyAndLeavesNoTemporary) {
    const struct {
        const char* what;
        int code;
        bool (*make)(const fs::path& target);
        const char* look;
    } cases[] = {
        {"a folder", EISDIR, [](const fs::path& t) { return fs::create_directory(t); },
         "(folder)"},
        {"a FIFO", ENXIO, [](const fs::path& t) { return ::mkfifo(t.c_str(), 0644) == 0; },
         "(fifo)"},
    };
    for (const auto& c : cases) {
        for (const bool unnamed : kBothPaths) {
            SCOPED_TRACE(std::string(c.what) + (unnamed ? ", unnamed" : ", named"));
            const UnnamedTemporaries path(unnamed);
            const fs::path target = root_ / "late.dmd";
            const platform::FileErrorWatch watch;
            {
                platform::ReplacementFile out;
                ASSERT_TRUE(out.Open(target.c_str()));
                ASSERT_TRUE(WriteAll(out.Descriptor(), "new"));
                ASSERT_TRUE(c.make(target));
                EXPECT_FALSE(out.Commit());
                EXPECT_EQ(errno, c.code);
            }
            EXPECT_EQ(watch.Code(), c.code);
            EXPECT_EQ(Names(), std::vector<std::string>{"late.dmd"});
            EXPECT_EQ(notfiles::Look(target), c.look);
            if (c.code == EISDIR) {
                EXPECT_TRUE(fs::is_empty(target));
            }
            fs::remove(target);
        }
    }
}

// The first error noted is the cause and the one kept; an inner watch keeps its own, and a
// note with no watch on the thread goes nowhere.
TEST(FileErrorWatchTest, KeepsTheFirstErrorOfItsOwnThread) {
    platform::NoteFileError(EIO);
    const platform::FileErrorWatch outer;
    EXPECT_EQ(outer.Code(), 0);
    platform::NoteFileError(0);
    EXPECT_EQ(outer.Code(), 0);
    {
        const platform::FileErrorWatch inner;
        platform::NoteFileError(ENOSPC);
        platform::NoteFileError(EBADF);
        EXPECT_EQ(inner.Code(), ENOSPC);
    }
    EXPECT_EQ(outer.Code(), 0);
    std::thread([] { platform::NoteFileError(EACCES); }).join();
    EXPECT_EQ(outer.Code(), 0);
    platform::NoteFileError(EFBIG);
    platform::NoteFileError(ENOSPC);
    EXPECT_EQ(outer.Code(), EFBIG);
}

TEST_F(SafeFilesTest, InputRefusesAnythingButARegularFile) {
    const fs::path fifo = root_ / "pipe.dmd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path toDevice = root_ / "zero.dmd";
    fs::create_symlink("/dev/zero", toDevice);
    const fs::path regular = root_ / "plain.dmd";
    Spit(regular, "bytes");
    const fs::path toRegular = root_ / "link.dmd";
    fs::create_symlink("plain.dmd", toRegular);

    struct Case {
        std::string path;
        bool opens;
    };
    const Case cases[] = {{"/dev/zero", false},       {"/dev/null", false},
                          {fifo.string(), false},     {root_.string(), false},
                          {toDevice.string(), false}, {(root_ / "missing").string(), false},
                          {regular.string(), true},   {toRegular.string(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform::InputFile in;
        EXPECT_EQ(in.Open(c.path.c_str()), c.opens);
        if (!c.opens) continue;
        std::vector<char> bytes;
        ASSERT_TRUE(in.ReadAll(bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes");
    }
}

TEST_F(SafeFilesTest, InputReadsNoFurtherThanTheSizeAtOpening) {
    const fs::path file = root_ / "f.dmd";
    Spit(file, "0123456789");
    {
        platform::InputFile in;
        ASSERT_TRUE(in.Open(file.c_str()));
        Append(file, "grown while open");
        std::vector<char> bytes;
        ASSERT_TRUE(in.ReadAll(bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
    }
    {
        platform::InputFile in;
        ASSERT_TRUE(in.Open(file.c_str()));
        EXPECT_EQ(in.Size(), 26u);
        fs::resize_file(file, 4);
        std::vector<char> bytes;
        ASSERT_TRUE(in.ReadAll(bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123");
    }
}

TEST_F(SafeFilesTest, InputReadsAHeadNoLongerThanAskedOrThanTheFile) {
    const fs::path file = root_ / "f.dmd";
    Spit(file, "0123456789");
    struct Case {
        std::size_t max;
        const char* head;
    };
    const Case cases[] = {{0, ""}, {4, "0123"}, {10, "0123456789"}, {1000, "0123456789"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        platform::InputFile in;
        ASSERT_TRUE(in.Open(file.c_str()));
        std::vector<char> bytes(3, 'x');
        ASSERT_TRUE(in.ReadHead(c.max, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.head);
    }
    std::vector<char> bytes;
    platform::InputFile closed;
    EXPECT_FALSE(closed.ReadHead(4, bytes));
}

}  // namespace
