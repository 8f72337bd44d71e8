#include "znTempFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope of a test and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class znTempFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("zn-tempfile-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(znTempFileTest, CreatesUniqueFilesWithThePrefixInTheTemporaryDirectory) {
    ScopedEnv tmp("TMPDIR", root_.string());
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        char buf[ZN_MAX_PATH];
        ASSERT_EQ(znTempFileName(buf, "zn"), buf);
        const fs::path p(buf);
        EXPECT_EQ(p.parent_path(), root_);
        EXPECT_EQ(p.filename().string().rfind("zn", 0), 0u) << buf;
        EXPECT_TRUE(fs::is_regular_file(p));
        EXPECT_EQ(fs::file_size(p), 0u);
        names.insert(buf);
    }
    EXPECT_EQ(names.size(), 20u);
}

TEST_F(znTempFileTest, FallsBackToAPrivateScratchDirectory) {
    ScopedEnv tmp("TMPDIR", (root_ / "does-not-exist").string());
    ScopedEnv cache("XDG_CACHE_HOME", (root_ / "cache").string());
    fs::create_directories(root_ / "cache");

    char buf[ZN_MAX_PATH];
    ASSERT_EQ(znTempFileName(buf, "zn"), buf);
    const fs::path dir = root_ / "cache" / "qortex" / "tmp";
    EXPECT_EQ(fs::path(buf).parent_path(), dir);
    EXPECT_TRUE(fs::is_regular_file(buf));
    for (const fs::path& d : {dir.parent_path(), dir}) {
        struct stat st {};
        ASSERT_EQ(::stat(d.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
    }

    char again[ZN_MAX_PATH];  // the fallback directory is reused
    ASSERT_EQ(znTempFileName(again, "zn"), again);
    EXPECT_EQ(fs::path(again).parent_path(), dir);
    EXPECT_NE(std::string(buf), std::string(again));
}

TEST_F(znTempFileTest, NoUsableDirectoryGivesNull) {
    ScopedEnv tmp("TMPDIR", (root_ / "missing").string());
    ScopedEnv cache("XDG_CACHE_HOME", (root_ / "also-missing" / "deeper").string());
    char buf[ZN_MAX_PATH];
    EXPECT_EQ(znTempFileName(buf, "zn"), nullptr);
}

}  // namespace
