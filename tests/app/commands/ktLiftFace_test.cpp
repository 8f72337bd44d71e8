// The lift-face tool on real shells: the grouping of the selection, the cut, rise and walls
// of the press, the drag that sets the height, and the step around it all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandSteps.h"
#include "DragKit.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "znAtValues.h"
#include "znFace.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znVertex.h"

namespace {

using cmdkit::Shells;
using dragkit::DragTest;
using framekit::CentroidOf;
using framekit::FaceFacing;
using framekit::NearVector;

// A 2 x 1 x 1 box whose top, bottom, front and back are split in two at x = 1.
roundtest::Mesh SplitBox() {
    return {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0},
             {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}, {0, 1, 1}},
            {{0, 5, 4, 1}, {1, 4, 3, 2}, {6, 7, 10, 11}, {7, 8, 9, 10}, {0, 1, 7, 6}, {1, 2, 8, 7},
             {3, 4, 10, 9}, {4, 5, 11, 10}, {0, 6, 11, 5}, {2, 3, 9, 8}}};
}

// The face of the shell whose corners' centroid is c.
znFace* FaceAt(const znShell* shell, const znVector& c) {
    for (znFace* f : topo::FacesOf(shell))
        if (f->Surface() != nullptr && framekit::Near(CentroidOf(f), c)) return f;
    ADD_FAILURE() << "no face centred at (" << c[0] << ", " << c[1] << ", " << c[2] << ")";
    return nullptr;
}

int SurfacedFaces(const znShell* shell) {
    int n = 0;
    for (const znFace* f : topo::FacesOf(shell))
        n += f->Surface() != nullptr ? 1 : 0;
    return n;
}

class LiftTest : public DragTest {
  protected:
    // Presses with the faces selected, at pixel (100, 100).
    int Lift(const ktElemList& faces) { return Press(lift, faces, 100, 100); }

    hcMCmdLiftFace lift;
};

TEST_F(LiftTest, FacesGroupByNormalThenByTheEdgesTheyShare) {
    znShell* box = Build(SplitBox());
    znShell* cube = Build(roundtest::Moved(roundtest::Cube(), znVector(5, 0, 0)));
    znFace* topLeft = FaceAt(box, znVector(0.5, 0.5, 1));
    znFace* topRight = FaceAt(box, znVector(1.5, 0.5, 1));
    znFace* right = FaceAt(box, znVector(2, 0.5, 0.5));
    znFace* cubeTop = FaceFacing(cube, znVector(0, 0, 1));
    struct Case {
        const char* name;
        ktElemList given;
        ktElemList grouped;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {"touching, one normal", {topLeft, right, topRight}, {topLeft, topRight, right}, {2, 1}},
        {"apart, one normal", {topLeft, cubeTop}, {topLeft, cubeTop}, {1, 1}},
        {"a piece between two apart", {cubeTop, right, topRight, topLeft},
         {cubeTop, topRight, topLeft, right}, {1, 2, 1}},
        {"other kinds dropped", {box->EdgeRing(), topRight, box, box->VertexRing()}, {topRight}, {1}},
        {"no faces", {box->EdgeRing()}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lift.SetSelection(&c.given), 0);
        EXPECT_EQ(lift.GetSelection().value_or(ktElemList{}), c.grouped);
        EXPECT_EQ(lift.GroupSizes(), c.sizes);
    }
    EXPECT_EQ(lift.SetSelection(nullptr), 0);
    EXPECT_EQ(lift.GroupSizes(), (std::vector<int>{}));
}

TEST_F(LiftTest, TouchingFacesRiseAsOnePieceWalledAroundTheirOutline) {
    znShell* box = Build(SplitBox());
    znFace* topLeft = FaceAt(box, znVector(0.5, 0.5, 1));
    znFace* topRight = FaceAt(box, znVector(1.5, 0.5, 1));
    ASSERT_EQ(Lift({topLeft, topRight}), 0);
    EXPECT_EQ(lift.GetStatus(), 51);
    EXPECT_EQ(lift.IsDragging(), 1);
    EXPECT_NE(lift.StepId(), -1);

    // One unit out at once; six walls round the outline, none along the shared edge.
    EXPECT_TRUE(NearVector(CentroidOf(topLeft), znVector(0.5, 0.5, 2)));
    EXPECT_TRUE(NearVector(CentroidOf(topRight), znVector(1.5, 0.5, 2)));
    ASSERT_EQ(Shells(Model()).size(), 1u);
    znShell* merged = Shells(Model())[0];
    EXPECT_EQ(topLeft->Shell(), merged);
    EXPECT_EQ(SurfacedFaces(merged), 10 + 6);
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
    EXPECT_EQ(topo::ShellGenus(*merged), 0);
    EXPECT_EQ(lift.ButtonUp(100, 100, 0), 0);
}

TEST_F(LiftTest, ApartOrTurnedFacesRiseEachOnItsOwn) {
    znShell* cube = Build(roundtest::Cube());
    znShell* other = Build(roundtest::Moved(roundtest::Cube(), znVector(5, 0, 0)));
    znFace* top = FaceFacing(cube, znVector(0, 0, 1));
    znFace* side = FaceFacing(cube, znVector(1, 0, 0));
    znFace* otherTop = FaceFacing(other, znVector(0, 0, 1));
    ASSERT_EQ(Lift({top, otherTop, side}), 0);
    EXPECT_EQ(lift.GroupSizes(), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(NearVector(CentroidOf(top), znVector(0, 0, 2)));
    EXPECT_TRUE(NearVector(CentroidOf(otherTop), znVector(5, 0, 2)));
    EXPECT_TRUE(NearVector(CentroidOf(side), znVector(2, 0, 0)));
    EXPECT_EQ(Shells(Model()).size(), 2u);
    EXPECT_EQ(SurfacedFaces(other), 6 + 4);
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
    lift.ButtonUp(100, 100, 0);
}

TEST_F(LiftTest, TheDragSetsTheHeightAfterThreeEvents) {
    znShell* cube = Build(roundtest::Cube());
    znFace* top = FaceFacing(cube, znVector(0, 0, 1));
    ASSERT_EQ(Lift({top}), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lift.Drag(100 + 20 * (i + 1), 100, 0), 52);
        EXPECT_EQ(lift.GetStatus(), 52);
        EXPECT_TRUE(NearVector(CentroidOf(top), znVector(0, 0, 2)));
    }
    EXPECT_EQ(lift.IsChanged(), 0);
    EXPECT_EQ(lift.Drag(160, 140, 0), 0);  // all 60 pixels since the press
    EXPECT_TRUE(NearVector(CentroidOf(top), znVector(0, 0, 3)));
    EXPECT_EQ(lift.IsChanged(), 1);
    EXPECT_EQ(lift.Drag(160, 180, 0), 0);  // vertical motion counts for nothing
    EXPECT_TRUE(NearVector(CentroidOf(top), znVector(0, 0, 3)));
    EXPECT_EQ(lift.Drag(100, 180, 0), 0);
    EXPECT_TRUE(NearVector(CentroidOf(top), znVector(0, 0, 2)));
    EXPECT_EQ(lift.Drag(40, 180, 0), 0);
    EXPECT_TRUE(NearVector(CentroidOf(top), znVector(0, 0, 1)));
    EXPECT_EQ(lift.ButtonUp(40, 180, 0), 0);
    EXPECT_EQ(lift.GetStatus(), 51);
    EXPECT_EQ(lift.DragState(), 4);
    EXPECT_EQ(lift.Drag(60, 180, 0), 9);
}

TEST_F(LiftTest, WithoutFacesNothingHappens) {
    znShell* cube = Build(roundtest::Cube());
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    EXPECT_EQ(Lift({cube->EdgeRing(), cube->VertexRing()}), 4);
    EXPECT_EQ(Lift({}), 4);
    EXPECT_EQ(lift.StepId(), -1);
    EXPECT_EQ(lift.Drag(120, 100, 0), 9);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
}

TEST_F(LiftTest, CancelKeepsTheLiftAndOneUndoTakesItBack) {
    znShell* cube = RoundedCube();
    const std::string before = topo::DumpModel(*Model());
    znFace* top = FaceFacing(cube, znVector(0, 0, 1));
    ASSERT_EQ(Lift({top}), 0);
    for (int x : {110, 120, 130, 160})
        lift.Drag(x, 100, 0);
    EXPECT_TRUE(NearVector(CentroidOf(top), znVector(0, 0, 3)));
    EXPECT_EQ(lift.Cancel(), 0);
    EXPECT_EQ(lift.DragState(), 5);
    EXPECT_TRUE(NearVector(CentroidOf(top), znVector(0, 0, 3)));
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

TEST_F(LiftTest, TheLiftedShellGetsAFreshPartnerAndOthersAreLeftAlone) {
    znShell* cube = RoundedCube();
    znShell* still = RoundedCube(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    InStep([&] {
        zn_World->SurfaceShapeOps()->MoveVertex(still->VertexRing()->Point(), znVector(0, 0, 0.5), 0);
    });
    const int oldPartner = cmdkit::PairOf(cube)[1];
    znFace* top = FaceFacing(cube, znVector(0, 0, 1));
    ASSERT_EQ(Lift({top}), 0);
    EXPECT_EQ(Model()->FindShell(oldPartner), nullptr);
    znShell* lifted = top->Shell();
    EXPECT_TRUE(dragkit::PartnerIsFresh(lifted));
    for (int x : {110, 120, 130, 150, 130}) {
        lift.Drag(x, 100, 0);
        EXPECT_TRUE(dragkit::PartnerIsFresh(lifted)) << x;
        EXPECT_FALSE(dragkit::PartnerIsFresh(still)) << x;
    }
    lift.ButtonUp(130, 100, 0);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
}

// The press removes the partner of the shell it cuts: a face of that partner selected
// beside the shell's own face is never lifted, nor read after it went.
TEST_F(LiftTest, APartnersFacesAreLeftOutOfTheLift) {
    for (const bool partnerFirst : {false, true}) {
        SCOPED_TRACE(partnerFirst ? "partner first" : "own face first");
        if (partnerFirst) {
            TearDown();
            SetUp();
        }
        znShell* cube = RoundedCube();
        znShell* partner = Model()->FindShell(cmdkit::PairOf(cube)[1]);
        const std::string before = topo::DumpModel(*Model());
        znFace* top = FaceFacing(cube, znVector(0, 0, 1));
        znFace* rounded = partner->FaceRing();
        ASSERT_EQ(Lift(partnerFirst ? ktElemList{rounded, top} : ktElemList{top, rounded}), 0);
        EXPECT_EQ(lift.GroupSizes(), std::vector<int>{1});
        EXPECT_TRUE(NearVector(CentroidOf(top), znVector(0, 0, 2)));
        EXPECT_EQ(lift.ButtonUp(100, 100, 0), 0);
        EXPECT_EQ(topo::CheckInvariants(*Model()), "");
        EXPECT_EQ(cmdsteps::PairFaults(*Model()), "");
        zn_World->HistoryOps()->Undo(Model());
        EXPECT_EQ(topo::DumpModel(*Model()), before);
    }
}

TEST_F(LiftTest, TheShellsApplicationAttributesGoToTheRestAndTheWalls) {
    // Only the names that begin with "S$" travel, each as a value of its own.
    znShell* source = Build(roundtest::Cube());
    znShell* target = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    MarkPair(source, 0, 7);
    InStep([&] { roundtest::RoundFixture::SetReal(source, "S@RndFact", {0.5}); });
    ASSERT_TRUE(source->GetAttr("S@RndFact"));
    InStep([&] { hcMCmdLiftFace::CopyShellAttributes(source, target); });
    EXPECT_EQ(cmdkit::PairOf(target), (std::vector<int>{0, 7}));
    EXPECT_NE(target->GetAttr(ktModelingCommand::kPairShell).Get(),
              source->GetAttr(ktModelingCommand::kPairShell).Get());
    EXPECT_FALSE(target->GetAttr("S@RndFact"));

    // Through a lift, the one shell the pieces and walls merge into keeps the texture.
    znAtDataPtr type(new znAtInt("S$TextureID"));
    zn_World->RegisterAttrType(type.Get());
    znShell* box = Build(SplitBox());
    InStep([&] {
        znAtDataPtr value(new znAtInt("S$TextureID"));
        const std::int32_t id = 3;
        value->SetValues(&id, 1);
        box->SetAttr(value.Get(), 0);
    });
    znFace* topLeft = FaceAt(box, znVector(0.5, 0.5, 1));
    ASSERT_EQ(Lift({topLeft}), 0);
    const znAtDataPtr kept = topLeft->Shell()->GetAttr("S$TextureID");
    ASSERT_TRUE(kept);
    EXPECT_EQ(*static_cast<const std::int32_t*>(kept->Data()), 3);
    lift.ButtonUp(100, 100, 0);
}

TEST_F(LiftTest, AKernelFailureTakesThePressBack) {
    // A top squeezed into a line has no normal to rise along, and the kernel refuses. The
    // partner removed at the press must come back with the rest.
    znShell* prism = RoundedCube(roundtest::RightPrism());
    znFace* top = FaceFacing(prism, znVector(0, 0, 1));
    InStep([&] {
        zn_World->SurfaceShapeOps()->MoveVertex(framekit::VertexAt(prism, znVector(0, 2, 2))->Point(),
                                                znVector(1, -2, 0), 0);
    });
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    EXPECT_EQ(Lift({top}), 50);
    EXPECT_EQ(lift.GetStatus(), 50);
    EXPECT_EQ(lift.IsDragging(), 0);
    EXPECT_EQ(lift.StepId(), -1);
    EXPECT_EQ(lift.Drag(200, 100, 0), 9);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
}

}  // namespace
