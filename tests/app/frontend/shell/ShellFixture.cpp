#include "ShellFixture.h"

#include <stdlib.h>

#include <filesystem>

#include "RoundFixture.h"
#include "znHistory.h"
#include "ktFileCommands.h"
#include "znWorld.h"

namespace shelltest {

void ShellTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qortex_shell_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Start-up deletes a copy buffer left in the user's scratch folder: keep it ours.
    if (const char* cache = getenv("XDG_CACHE_HOME")) {
        hadCache_ = true;
        savedCache_ = cache;
    }
    setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
    doc_.SetScene(&scene_);
    doc_.SetModelReplacedHook([this] { ++replaced_; });
}

void ShellTest::TearDown() {
    app_.ExitInstance();
    while (zn_World != nullptr) {
        zn_World->Shutdown();
        znWorld::Release();
    }
    if (hadCache_)
        setenv("XDG_CACHE_HOME", savedCache_.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    EXPECT_EQ(wait_.depth, 0) << "every wait cursor begun was ended";
}

void ShellTest::StartWithNewDocument() {
    ASSERT_TRUE(app_.StartSystem(File("qortex")));
    ASSERT_TRUE(app_.ProcessCommandLine(doc_, {}));
    ASSERT_NE(zn_World->CurrentModel(), nullptr);
    messages_.shown.clear();
    replaced_ = 0;
}

}  // namespace shelltest

namespace shelltest {

std::string ShellTest::WriteCube() {
    hcMCmdInitModel fresh;
    fresh.Init();
    EXPECT_EQ(fresh.Execute(), 0);
    znModel* model = zn_World->CurrentModel();
    znArray<znPoint*> points;
    const znArray<znSs*> shells = zn_World->Basic()->BuildFromPolygonSet(
        roundtest::PolygonSet(roundtest::Cube()), 0, &points, model);
    EXPECT_EQ(shells.Size(), 1);
    // Built outside any step: the history's current node learns the ids handed out.
    znHistory::CountersToTable(*model, model->History()->Current()->IdTable());
    const std::string path = File("cube.dmd");
    hmMCmdWriteModel write;
    write.Init();
    write.SetFileName(path.c_str());
    EXPECT_EQ(write.Execute(), 0);
    return path;
}

}  // namespace shelltest
