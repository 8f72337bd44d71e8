// Names in a shared scratch folder that one process holds for its life: what a claim
// leaves in the folder, which claims a later one clears away (those whose process ended)
// and which it leaves (held ones, one still being made, other names), and what a process
// forked from the claimant may do with the claim it inherited.
#include "ScratchFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kStem = "~buffer-";
constexpr const char* kSuffix = ".tmp";

class ScratchClaimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zn-scratch-claim-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::string File(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name)) << text;
    }
    // Runs the work in a child process; its exit status, or -1 when it did not exit.
    static int InChild(const std::function<int()>& work) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(work());
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::string dir_;
};

TEST_F(ScratchClaimTest, AClaimNamesAFreshFileAndGivingItUpLeavesNothing) {
    platform::ScratchClaim first, second;
    ASSERT_TRUE(first.Take(dir_, kStem, kSuffix));
    ASSERT_TRUE(second.Take(dir_, kStem, kSuffix));
    EXPECT_NE(first.Path(), second.Path());
    for (const platform::ScratchClaim* claim : {&first, &second}) {
        const fs::path path = claim->Path();
        EXPECT_EQ(path.parent_path(), fs::path(dir_));
        EXPECT_EQ(path.filename().string().rfind(kStem, 0), 0u) << path;
        EXPECT_EQ(path.extension(), kSuffix);
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(Names().size(), 2u);  // the two lock files
    std::ofstream(first.Path()) << "copied shells";
    const std::string path = first.Path();
    first.GiveUp();
    EXPECT_EQ(first.Path(), "");
    EXPECT_FALSE(fs::exists(path));
    first.GiveUp();  // nothing held: nothing happens
    second.GiveUp();
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(platform::ScratchClaim().Take("", kStem, kSuffix));
    EXPECT_FALSE(platform::ScratchClaim().Take(File("missing"), kStem, kSuffix));
}

TEST_F(ScratchClaimTest, OnlyTheClaimsOfEndedProcessesAreCleared) {
    platform::ScratchClaim held;
    ASSERT_TRUE(held.Take(dir_, kStem, kSuffix));
    std::ofstream(held.Path()) << "copied shells";
    const std::string heldName = fs::path(held.Path()).filename().string();
    // Ended: nobody holds the lock file, which names a process; its buffer and a
    // replacement that ended half-way go with it.
    Write("~buffer-Ab3dEf.lock", "4242\n");
    Write("~buffer-Ab3dEf.tmp", "copied shells");
    Write("~buffer-Ab3dEf.tmp.znQ1w2e3", "half");
    // Still being claimed: its lock file is empty.
    Write("~buffer-Zz9yY8.lock", "");
    Write("~buffer-Zz9yY8.tmp", "copied shells");
    // Other names.
    const std::set<std::string> others = {"~buffer-short.lock", "~buffer-Ab3dEf.lock.bak",
                                          "other-Ab3dEf.lock", "notes.tmp"};
    for (const std::string& name : others)
        Write(name, "4242\n");

    platform::RemoveAbandonedClaims(dir_, kStem, kSuffix);
    std::set<std::string> expected = others;
    expected.insert({heldName, fs::path(heldName).replace_extension(".lock").string(),
                     "~buffer-Zz9yY8.lock", "~buffer-Zz9yY8.tmp"});
    EXPECT_EQ(Names(), expected);
}

TEST_F(ScratchClaimTest, AForkedProcessNeverGivesUpTheClaimItInherited) {
    platform::ScratchClaim claim;
    ASSERT_TRUE(claim.Take(dir_, kStem, kSuffix));
    const std::string path = claim.Path();
    std::ofstream(path) << "copied shells";
    // A second claim in the child gives the inherited one up first, then clears the
    // folder: the parent's claim is held, by the parent.
    EXPECT_EQ(InChild([&] {
                  platform::ScratchClaim own;
                  const bool taken =
                      claim.Take(dir_, kStem, kSuffix) && own.Take(dir_, kStem, kSuffix);
                  return taken && fs::exists(path) ? 0 : 1;
              }),
              0);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(claim.Path(), path);

    // A child that ends without giving its claim up leaves it to the next claim.
    std::string ended;
    EXPECT_EQ(InChild([&] {
                  platform::ScratchClaim own;
                  if (!own.Take(dir_, kStem, kSuffix)) return 1;
                  std::ofstream(own.Path()) << "copied shells";
                  std::ofstream(File("ended")) << own.Path();
                  ::_exit(0);
              }),
              0);
    std::getline(std::ifstream(File("ended")), ended);
    fs::remove(File("ended"));
    ASSERT_TRUE(fs::exists(ended));
    platform::ScratchClaim next;
    ASSERT_TRUE(next.Take(dir_, kStem, kSuffix));
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(Names().size(), 3u);  // the two lock files and the parent's buffer
}

}  // namespace
