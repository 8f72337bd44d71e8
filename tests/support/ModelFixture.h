// A test with its own world, the fake operation modules, one model and a topology
// builder on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "FakeModules.h"
#include "TopologyBuilder.h"
#include "znModel.h"
#include "znWorld.h"

class ModelFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(znWorld::Open(nullptr), 0);
        ASSERT_EQ(zn_World->InstallOperationProvider(&ops_), 1);
        model_ = new znModel(zn_World);
        build_ = std::make_unique<topo::TopologyBuilder>(model_);
        fakes::Log().clear();
    }
    void TearDown() override {
        build_.reset();
        delete model_;
        znWorld::Release();
    }

    fakes::OperationProvider ops_;
    znModel* model_ = nullptr;
    std::unique_ptr<topo::TopologyBuilder> build_;
};
