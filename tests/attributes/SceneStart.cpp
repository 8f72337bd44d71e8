// The kernel's suites run again with the scene-attribute module in every world they start:
// the kernel reads several of its names (face meshes, edge comparison, shell negation), and
// its handler types take part in every Euler operation and history step.
#include "RealWorld.h"
#include "znAtData.h"
#include "znSceneAttrModule.h"
#include "znWorld.h"

extern "C" void qortex_after_world_start() {
    znInstallSceneAttrModule(zn_World);
}

#include <gtest/gtest.h>

TEST(SceneStartTest, EveryStartedWorldHoldsTheModule) {
    ASSERT_EQ(realworld::Start(), 0);
    EXPECT_NE(dynamic_cast<znSceneAttrModule*>(zn_World->Module(0)), nullptr);
    EXPECT_TRUE(zn_World->FindAttrType("H@TxtCrd"));
    znWorld::Release();
}
