// Shape elements and the level-0 Euler module in the topology tests: a fixture whose world
// holds the real Euler module, and the clean-up of shape elements for tests that take a
// model's shells away and go on using the model.
#pragma once

#include "TopologyKit.h"
#include "znElHash.h"
#include "znEuler0.h"
#include "znModel.h"
#include "znShape.h"

namespace shapetest {

// Destroys the model's shape elements without recording anything. It runs before the
// shells go, since a tied element still points at its shell.
inline void DropShapes(znModel* model) {
    for (int kind : {ZN_KIND_SS, ZN_KIND_CS}) {
        znRingNode** head = model->RingHeadForKind(kind);
        while (*head != nullptr) {
            auto* elem = static_cast<znShapeElem*>(*head);
            if (znShell* shell = elem->Shell()) shell->SetShape(nullptr);
            elem->SetShell(nullptr);
            if (elem->Id() != 0) model->ElementTable()->Remove(elem);
            if (elem->Type() == ZN_KIND_SS)
                delete static_cast<znSs*>(elem);
            else
                delete static_cast<znCs*>(elem);
        }
    }
}

// The operation modules of the topology world with the level-0 Euler module.
class EulerOperations : public topo::HistoryOperations {
  public:
    znEuler* EulerModule(int level) override {
        return level == 0 ? znNewEuler0(0) : HistoryOperations::EulerModule(level);
    }
};

// A model on a world with the raw topology, history and Euler modules of level 0.
class ShapeTest : public topotest::PrimitiveTest {
  protected:
    void TearDown() override {
        DropShapes(model_);
        PrimitiveTest::TearDown();
    }
};

class EulerTest : public ShapeTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(znWorld::Initialize(&libs_, &eulerOps_), 0);
        model_ = new znModel(zn_World);
        zn_World->SetCurrentModel(model_);
    }
    static znEuler0& E() { return *static_cast<znEuler0*>(zn_World->Euler()); }

    EulerOperations eulerOps_;
};

}  // namespace shapetest
