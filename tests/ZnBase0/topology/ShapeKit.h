// Shape elements and the level-0 Euler module in the topology tests: a fixture that reaches
// the world's Euler module, and the clean-up of shape elements for tests that take a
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

// A model on the world that start-up builds.
class ShapeTest : public topotest::PrimitiveTest {
  protected:
    void TearDown() override {
        DropShapes(model_);
        PrimitiveTest::TearDown();
    }
};

class EulerTest : public ShapeTest {
  protected:
    static znEuler0& E() { return *static_cast<znEuler0*>(zn_World->Euler()); }
};

}  // namespace shapetest
