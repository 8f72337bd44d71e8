#include "ShellFixture.h"

#include "CubeModelFile.h"
#include "znWorld.h"

namespace shelltest {

void ShellTest::SetUp() {
    ASSERT_FALSE(home_.Path().empty());
    doc_.SetScene(&scene_);
    doc_.SetModelReplacedHook([this] { ++replaced_; });
}

void ShellTest::TearDown() {
    app_.ExitInstance();
    while (zn_World != nullptr) {
        zn_World->Shutdown();
        znWorld::Release();
    }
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

std::string ShellTest::WriteCube() { return cubefile::Write(File("cube.dmd")); }

}  // namespace shelltest
