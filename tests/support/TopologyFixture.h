// A test with a world whose basic slot holds the level-0 raw topology module and whose
// history slot holds the level-0 history module, and one current model on it.
#pragma once

#include <gtest/gtest.h>

#include "TopologyWorld.h"

// Such a world and one current model without a history.
class TopologyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(znWorld::Initialize(&libs_, &ops_), 0);
        model_ = new znModel(zn_World);
        zn_World->SetCurrentModel(model_);
        fakes::Log().clear();
    }
    void TearDown() override {
        topo::DeleteShells(model_);
        zn_World->SetCurrentModel(nullptr);
        delete model_;
        znWorld::Release();
    }

    static znBasic0& B() { return topo::Basic0(); }

    topo::Basic0Libraries libs_;
    topo::HistoryOperations ops_;
    znModel* model_ = nullptr;
};
