// Start-up and shutdown: the world as the program runs it, the two process-wide paths and
// the copy buffer left by an earlier run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CommandKit.h"
#include "RealWorld.h"
#include "ktStatus.h"
#include "ktSystemCommands.h"
#include "znHstOp.h"
#include "znEuler.h"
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
    std::string BufferPath() const { return scratch_.File("qortex/~buffer.tmp"); }

    cmdkit::TempDir scratch_;
    std::optional<std::string> savedCache_;
};

TEST_F(SystemCommandTest, StartUpBuildsTheWorldAndFixesThePaths) {
    fs::create_directories(scratch_.File("qortex"));
    std::ofstream(BufferPath()) << "left over";
    ASSERT_TRUE(fs::exists(BufferPath()));

    EXPECT_EQ(StartUp("/opt/qortex/bin"), 0);
    ASSERT_NE(zn_World, nullptr);
    EXPECT_EQ(std::string(ktModelingCommand::ProgramDirectory()), "/opt/qortex/bin");
    EXPECT_EQ(std::string(ktModelingCommand::BufferFilePath()), BufferPath());
    EXPECT_FALSE(fs::exists(BufferPath()));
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
    std::ofstream(BufferPath()) << "copied shells";
    EXPECT_EQ(ShutDown(), 0);
    EXPECT_FALSE(fs::exists(BufferPath()));
    EXPECT_EQ(zn_World, nullptr);
    EXPECT_EQ(ShutDown(), 15);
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
