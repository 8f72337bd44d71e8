// A test on the world that start-up builds (the level-0 raw topology, Euler and history
// modules among the others) with one current model on it.
#pragma once

#include <gtest/gtest.h>

#include "RealWorld.h"
#include "TopologyWorld.h"

// Such a world and one current model without a history.
class TopologyTest : public RealWorldTest {
  protected:
    void SetUp() override {
        RealWorldTest::SetUp();
        fakes::Log().clear();
    }

    static znBasic0& B() { return topo::Basic0(); }
};
