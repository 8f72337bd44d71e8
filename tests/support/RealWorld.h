// The world as start-up builds it: the level-0 library provider and the level-0 operation
// provider, so every slot holds the kernel's own module and the standard attribute types
// are registered. Fixtures that need working modules, not spies, start from here.
#pragma once

#include <gtest/gtest.h>

#include "znModel.h"
#include "znWorld.h"

// A test program that runs the kernel's suites with further modules installed defines
// this; it is called on every world Start opens.
extern "C" void qortex_after_world_start() __attribute__((weak));

namespace realworld {

// Opens and initialises a world with the level-0 providers; 0, or -1 when that fails.
// Then calls qortex_after_world_start when the test program defines it.
int Start();

}  // namespace realworld

// Such a world with one current model. Tear-down takes the shells away without recording
// anything, so that a test which leaves the model broken still ends cleanly.
class RealWorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(realworld::Start(), 0);
        model_ = new znModel(zn_World);
        zn_World->SetCurrentModel(model_);
    }
    void TearDown() override;

    znModel* model_ = nullptr;
};
