// Start-up and shutdown: the world as the program runs it, the two process-wide paths and
// the copy buffer left by an earlier run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CommandKit.h"
#include "RealWorld.h"
#include "ScratchFiles.h"
#include "ktStatus.h"
#include "ktSystemCommands.h"
#include "znEuler.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znWorld.h"

namespace {

namespace fs = std::filesystem;

class SystemCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CACHE_HOME");
        if (old != nullptr) savedCache_ = old;
        setenv("XDG_CACHE_HOME", scratch_.Path().c_str(), 1);
    }
    void TearDown() override {
        while (zn_World != nullptr) {
            zn_World->Shutdown();
            znWorld::Release();
        }
        if (savedCache_)
            setenv("XDG_CACHE_HOME", savedCache_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    static int StartUp(const char* directory) {
        ktMCmdInitSystem c;
        c.Init();
        c.SetDirectory(directory);
        const int result = c.Execute();
        EXPECT_EQ(c.GetStatus(), result);
        return result;
    }
    static int ShutDown() {
        ktMCmdTermSystem c;
        c.Init();
        return c.Execute();
    }
    static std::string BufferPath() { return ktModelingCommand::BufferFilePath(); }

    cmdkit::TempDir scratch_;
    std::optional<std::string> savedCache_;
};

TEST_F(SystemCommandTest, StartUpBuildsTheWorldAndFixesThePaths) {
    EXPECT_EQ(StartUp("/opt/qortex/bin"), 0);
    ASSERT_NE(zn_World, nullptr);
    EXPECT_EQ(std::string(ktModelingCommand::ProgramDirectory()), "/opt/qortex/bin");
    // A name of the process's own in the scratch directory, with no buffer yet.
    const fs::path buffer = BufferPath();
    EXPECT_EQ(buffer.parent_path(), fs::path(scratch_.File("qortex")));
    EXPECT_EQ(buffer.filename().string().rfind("~buffer-", 0), 0u) << buffer;
    EXPECT_EQ(buffer.extension(), ".tmp");
    EXPECT_FALSE(fs::exists(buffer));
    for (const std::uint32_t bit : {0x4u, 0x8u, 0x10u, 0x20u})
        EXPECT_EQ(zn_World->TestMode(bit), 1) << bit;
    EXPECT_EQ(zn_World->TestMode(0x8000), 0);
    EXPECT_NE(zn_World->HistoryOps(), nullptr);
    ASSERT_NE(dynamic_cast<znSceneAttrModule*>(zn_World->Module(0)), nullptr);
    for (int i = 0; i < znSceneAttrModule::kTypeCount; ++i)
        EXPECT_TRUE(zn_World->FindAttrType(znSceneAttrModule::kTypeNames[i]))
            << znSceneAttrModule::kTypeNames[i];

    EXPECT_EQ(ShutDown(), 0);
    EXPECT_EQ(zn_World, nullptr);
}

TEST_F(SystemCommandTest, WithoutADirectoryTheCurrentOneIsTaken) {
    EXPECT_EQ(StartUp(nullptr), 0);  // no buffer file to delete: no error
    EXPECT_EQ(fs::path(ktModelingCommand::ProgramDirectory()), fs::current_path());
    EXPECT_EQ(ShutDown(), 0);
}

TEST_F(SystemCommandTest, AnOpenWorldIsNotOpenedAgain) {
    ASSERT_EQ(realworld::Start(), 0);
    znWorld* world = zn_World;
    EXPECT_EQ(StartUp("/tmp"), 0);
    EXPECT_EQ(zn_World, world);
    EXPECT_EQ(zn_World->OpenCount(), 1);
    EXPECT_EQ(ShutDown(), 0);
    EXPECT_EQ(zn_World, nullptr);
}

TEST_F(SystemCommandTest, ShutdownClosesAStepLeftOpenAndDeletesTheBuffer) {
    ASSERT_EQ(StartUp("/tmp"), 0);
    znModel* model = zn_World->Euler()->CreateModel(1);
    zn_World->Euler()->SetCurrentModel(model);
    zn_World->HistoryOps()->Open(model, 0);
    const std::string buffer = BufferPath();
    std::ofstream(buffer) << "copied shells";
    EXPECT_EQ(ShutDown(), 0);
    EXPECT_FALSE(fs::exists(buffer));
    EXPECT_EQ(BufferPath(), "");
    EXPECT_TRUE(fs::is_empty(scratch_.File("qortex")));
    EXPECT_EQ(zn_World, nullptr);
    EXPECT_EQ(ShutDown(), 15);
}

// Buffers of modelers that ended without shutting down go at the next start-up; those
// of running ones, and the one a start-up of the same process had before, are handled
// by their owners alone.
TEST_F(SystemCommandTest, StartUpRemovesOnlyTheBuffersOfEndedModelers) {
    const std::string dir = scratch_.File("qortex");
    fs::create_directories(dir);
    // Running: another modeler's claim, held.
    platform::ScratchClaim running;
    ASSERT_TRUE(running.Take(dir, "~buffer-", ".tmp"));
    std::ofstream(running.Path()) << "copied shells";
    // Ended: a lock file that names its process but that nobody holds.
    std::ofstream(dir + "/~buffer-Ab3dEf.lock") << "4242\n";
    std::ofstream(dir + "/~buffer-Ab3dEf.tmp") << "copied shells";

    ASSERT_EQ(StartUp("/tmp"), 0);
    EXPECT_FALSE(fs::exists(dir + "/~buffer-Ab3dEf.lock"));
    EXPECT_FALSE(fs::exists(dir + "/~buffer-Ab3dEf.tmp"));
    EXPECT_TRUE(fs::exists(running.Path()));
    const std::string first = BufferPath();
    EXPECT_NE(first, running.Path());
    std::ofstream(first) << "copied shells";
    ASSERT_EQ(StartUp("/tmp"), 0);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(running.Path()));
    EXPECT_EQ(ShutDown(), 0);
    EXPECT_TRUE(fs::exists(running.Path()));
}

TEST_F(SystemCommandTest, NoScratchDirectoryLeavesTheBufferPathEmpty) {
    const std::string blocked = scratch_.File("file");
    std::ofstream(blocked) << "not a directory";
    setenv("XDG_CACHE_HOME", blocked.c_str(), 1);
    EXPECT_EQ(StartUp("/tmp"), 0);
    EXPECT_EQ(std::string(ktModelingCommand::BufferFilePath()), "");
    EXPECT_EQ(ShutDown(), 0);
}

TEST(SystemCommandTextTest, DebugStrings) {
    ktMCmdInitSystem init;
    ktMCmdTermSystem term;
    EXPECT_EQ(std::string(init.DebugString()), "ktMCmdInitSystem : dragStat = 0");
    term.Init();
    EXPECT_EQ(std::string(term.DebugString()), "ktMCmdTermSystem : dragStat = 1");
    EXPECT_EQ(std::string(init.GetName()), "ktModelingCommand");
}

}  // namespace
