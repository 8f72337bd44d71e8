// A world whose basic module logs the executor calls of replayed records and whose
// history module is the real level-0 module, with one current model.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeModules.h"
#include "FakeReplay.h"
#include "znAtValues.h"
#include "znElHash.h"
#include "znElem.h"
#include "znHistory.h"
#include "znHstOp0.h"
#include "znModel.h"
#include "znWorld.h"

namespace histtest {

using Strings = std::vector<std::string>;

class ReplayLibraries : public fakes::LibraryProvider {
  public:
    znBasic* BasicModule(int l) override { return level[l] ? new fakes::ReplayBasic : nullptr; }
};

class Operations : public fakes::OperationProvider {
  public:
    znHstOp* CreateHstOp(int l) override { return level[l] ? new znHstOp0 : nullptr; }
};

// A registered element of any kind, for tests of the element table.
class TestElem : public znElem {
  public:
    TestElem(int kind, int id) : kind_(kind) { SetId(id); }
    int Type() const override { return kind_; }

  private:
    int kind_;
};

// An int value of the name holding the values.
inline znAtDataPtr Ints(const char* name, std::vector<int> values) {
    znAtDataPtr v(new znAtInt(name));
    v->SetValues(values.data(), static_cast<int>(values.size()));
    return v;
}

class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(znWorld::Initialize(&libs_, &ops_), 0);
        model_ = new znModel(zn_World);
        zn_World->SetCurrentModel(model_);
        fakes::Log().clear();
    }
    void TearDown() override {
        for (TestElem* e : elems_) {
            model_->ElementTable()->Remove(e);
            delete e;
        }
        znHistory::Delete(model_);
        zn_World->SetCurrentModel(nullptr);
        delete model_;
        znWorld::Release();
    }

    fakes::ReplayBasic& Replay() { return *fakes::ReplayBasic::Current(); }
    static Strings TakeLog() {
        Strings log = fakes::Log();
        fakes::Log().clear();
        return log;
    }
    TestElem* AddElem(int kind, int id) {
        auto* e = new TestElem(kind, id);
        elems_.push_back(e);
        model_->ElementTable()->Insert(e);
        return e;
    }
    // Registers a type held by the registry alone.
    static void Register(znAtData* type) {
        const znAtDataPtr held(type);
        zn_World->RegisterAttrType(type);
    }

    ReplayLibraries libs_;
    Operations ops_;
    znModel* model_ = nullptr;
    std::vector<TestElem*> elems_;
};

}  // namespace histtest
