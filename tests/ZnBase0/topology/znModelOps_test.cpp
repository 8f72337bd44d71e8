// Whole-model operations: creating and deleting models with their ids, copies that keep
// ids and ring orders, renumbering, tolerance and scale changes with their refusals, and
// the refusals of saving and loading.
#include <cmath>
#include <memory>
#include <string>

#include "CubeFixture.h"
#include "ModelDump.h"
#include "ShapeKit.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znHistory.h"
#include "znMdlOp.h"
#include "znShape.h"
#include "znShell.h"

namespace {

using shapetest::EulerTest;

class ModelOpsTest : public EulerTest {
  protected:
    // Deletes the models a test made, newest first, before the fixture's own model goes.
    void TearDown() override {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            if (*it != nullptr) E().DeleteModel(*it, nullptr);
        }
        EulerTest::TearDown();
    }
    znModel* Keep(znModel* m) {
        made_.push_back(m);
        return m;
    }
    std::vector<znModel*> made_;
};

TEST_F(ModelOpsTest, DeletingTheNewestModelGivesItsIdBack) {
    znModel* a = E().CreateModel(0);
    const int id = a->Id();
    EXPECT_EQ(zn_World->ModelIdCounter(), id);
    int mode = -1;
    E().DeleteModel(a, &mode);
    EXPECT_EQ(mode, 0);
    znModel* b = Keep(E().CreateModel(1));
    EXPECT_EQ(b->Id(), id);
    EXPECT_NE(b->History(), nullptr);
    EXPECT_NE(zn_World->CurrentModel(), b);
    EXPECT_EQ(b->Tolerance(), znEps::Current().DistTol());
}

TEST_F(ModelOpsTest, ModelModuleRefusesAModelInPlaceOfTheWorld) {
    std::unique_ptr<znMdlOp> ops(znNewMdlOp0(0));
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(znNewMdlOp0(1), nullptr);
    const int counter = zn_World->ModelIdCounter();
    EXPECT_THROW(ops->CreateModel(model_, 0), znErrInvWorld);
    EXPECT_EQ(zn_World->ModelIdCounter(), counter);
    znModel* m = Keep(ops->CreateModel(zn_World, 0));
    EXPECT_EQ(m->Id(), counter + 1);
}

TEST_F(ModelOpsTest, ToleranceBounds) {
    znModel* m = Keep(E().CreateModel(1));
    const double own = m->Tolerance();
    znHistory* history = m->History();
    EXPECT_EQ(E().SetTolerance(m, own), own);
    EXPECT_EQ(m->History(), history);  // unchanged: the history is kept
    EXPECT_THROW(E().SetTolerance(m, std::nextafter(0.1, 1.0)), znErrInvEuler);
    EXPECT_THROW(E().SetTolerance(m, znEps::Current().DistTol() / 2), znErrInvEuler);
    EXPECT_EQ(m->Tolerance(), own);
    EXPECT_EQ(E().SetTolerance(m, 0.1), own);
    EXPECT_EQ(m->Tolerance(), 0.1);
    EXPECT_NE(m->History(), nullptr);
    EXPECT_EQ(m->History()->Current(), m->History()->First());
}

TEST_F(ModelOpsTest, TighteningRefusedForACompositeShell) {
    znModel* m = Keep(E().CreateModel(0));
    E().SetTolerance(m, 0.01);
    znModel* previous = zn_World->CurrentModel();
    zn_World->SetCurrentModel(m);
    topo::BuildCube(m);
    znSs* ss = B().Mss(m);
    B().Tss(m->FirstShell(), ss);
    B().Ttyss(ss, 2);
    zn_World->SetCurrentModel(previous);
    const std::string before = topo::DumpModel(*m);
    EXPECT_THROW(E().SetTolerance(m, 0.001), znErrInvEuler);
    EXPECT_EQ(topo::DumpModel(*m), before);
    // A looser value never looks at the shells.
    EXPECT_EQ(E().SetTolerance(m, 0.05), 0.01);
}

TEST_F(ModelOpsTest, ScaleRefusals) {
    znModel* m = Keep(E().CreateModel(0));
    EXPECT_THROW(E().SetScale(m, 0.0, 1), znErrInvEuler);
    EXPECT_THROW(E().SetScale(m, -1.0, 1), znErrInvEuler);
    EXPECT_EQ(m->Scale(), 1.0);
    EXPECT_EQ(B().SetScale(m, 2.0, 0), 1.0);
    EXPECT_EQ(m->Scale(), 2.0);
}

TEST_F(ModelOpsTest, RawSlotsRefuseAModelWithHistory) {
    znModel* m = Keep(E().CreateModel(1));
    EXPECT_THROW(B().RenumberIds(m), znErrInvBasic);
    EXPECT_THROW(B().SetTolerance(m, 0.01), znErrInvBasic);
    EXPECT_THROW(B().SetScale(m, 2.0, 1), znErrInvBasic);
    EXPECT_THROW(E().CreateHistory(m), znErrInvEuler);
    E().DeleteHistory(m);
    EXPECT_THROW(E().DeleteHistory(m), znErrInvEuler);
}

TEST_F(ModelOpsTest, RenumberingPutsTheSecondShellsFacesAfterTheFirst) {
    topo::CubeParts first = topo::BuildCube(model_);
    topo::CubeParts second = topo::BuildCube(model_);
    E().RenumberIds(model_);
    // The shell ring runs from the newest shell.
    znShell* lead = model_->FirstShell();
    znShell* next = lead->Next();
    int highest = 0;
    for (znFace* f = lead->FaceRing(); f != nullptr;) {
        highest = std::max(highest, f->Id());
        f = f->Next();
        if (f == lead->FaceRing()) break;
    }
    EXPECT_EQ(highest, 6);
    for (znFace* f = next->FaceRing(); f != nullptr;) {
        EXPECT_GT(f->Id(), 6);
        f = f->Next();
        if (f == next->FaceRing()) break;
    }
    EXPECT_EQ(lead->Id(), 1);
    EXPECT_EQ(next->Id(), 2);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_FACE), 12);
    EXPECT_EQ(topo::CheckStructure(*model_), "");
    (void)first;
    (void)second;
}

TEST_F(ModelOpsTest, CopyKeepsIdsAndRings) {
    topo::BuildCube(model_);
    topo::BuildCube(model_);
    znModel* copy = Keep(E().CopyModel(model_));
    EXPECT_EQ(topo::DumpModel(*copy), topo::DumpModel(*model_));
    EXPECT_EQ(topo::CheckStructure(*copy), "");
    EXPECT_NE(copy->Id(), model_->Id());
}

TEST_F(ModelOpsTest, CopyPartRefusesAForeignShell) {
    topo::BuildCube(model_);
    znModel* other = Keep(E().CreateModel(0));
    znArray<znShell*> shells;
    shells.Append(model_->FirstShell());
    EXPECT_THROW(E().CopyModelPart(other, shells), znErrInvEuler);
    znModel* part = Keep(E().CopyModelPart(model_, znArray<znShell*>()));
    EXPECT_EQ(part->FirstShell(), nullptr);
    EXPECT_EQ(part->IdCounter(ZN_KIND_FACE), model_->IdCounter(ZN_KIND_FACE));
}

TEST_F(ModelOpsTest, SaveAndLoadRefusals) {
    EXPECT_THROW(E().SaveShells(znArray<znShell*>(), "x", 0, 0), znErrInvEuler);
    znModel* m = Keep(E().CreateModel(1));
    zn_World->HistoryOps()->Open(m, 0);
    znArray<znShell*> result;
    EXPECT_THROW(E().LoadShells(result, m, "missing", nullptr, nullptr), znErrInvEuler);
    zn_World->HistoryOps()->Close(m);
}

}  // namespace
