// Pair-shell upkeep: making, removing, re-rounding and gathering the rounded partners of
// polygon shells through the bracket of a command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandKit.h"
#include "ModelDump.h"
#include "ktModelingCommand.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using cmdkit::BareCommand;
using cmdkit::CommandTest;
using cmdkit::PairOf;

class PairShellsTest : public CommandTest {
  protected:
    // Runs the bracket steps on a command that has the shells selected.
    template <class Fn>
    void Bracket(const ktElemList& selection, Fn&& fn) {
        BareCommand c;
        c.Init();
        c.SetSelection(&selection);
        ASSERT_EQ(c.OpenHistoryStep(), 0);
        c.LinkPairShells();
        fn(c);
        c.UnlinkPairShells();
        c.CloseHistoryStep();
        EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    }
    static std::vector<znVector> Positions(const znShell* s) {
        std::vector<znVector> out;
        for (const znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
            out.push_back(v->Position());
        return out;
    }
};

TEST_F(PairShellsTest, MakeGivesMarkedShellsAPartner) {
    znShell* marked = Build(roundtest::Cube());
    znShell* plain = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    znShell* dangling = Build(roundtest::Moved(roundtest::Cube(), znVector(8, 0, 0)));
    MarkPair(marked, 0, -1);
    MarkPair(dangling, 0, 77);
    ASSERT_EQ(Model()->FindShell(77), nullptr);

    Bracket({marked, plain, dangling}, [](BareCommand& c) { EXPECT_EQ(c.MakePairShells(0), 0); });

    const std::vector<int> pair = PairOf(marked);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0], 0);
    znShell* partner = Model()->FindShell(pair[1]);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(PairOf(partner), (std::vector<int>{1, marked->Id()}));
    EXPECT_EQ(partner->SurfaceSet()->ShapeKind(), 1);
    EXPECT_TRUE(PairOf(plain).empty());
    EXPECT_EQ(PairOf(dangling), (std::vector<int>{0, 77}));
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 4u);
}

TEST_F(PairShellsTest, RemoveThenMakeReplacesThePartner) {
    znShell* cube = RoundedCube();
    const int old = PairOf(cube)[1];
    Bracket({cube}, [](BareCommand& c) {
        c.RemovePairShells();
        c.MakePairShells(0);
        c.ReroundPairShells();
    });
    const std::vector<int> pair = PairOf(cube);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_NE(pair[1], old);
    EXPECT_EQ(Model()->FindShell(old), nullptr);
    ASSERT_NE(Model()->FindShell(pair[1]), nullptr);
    EXPECT_EQ(PairOf(Model()->FindShell(pair[1])), (std::vector<int>{1, cube->Id()}));
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 2u);
}

// The rounded shell selected beside its own polygon shell, in either order, is freed by
// the removal; the bracket must not reach it afterwards.
TEST_F(PairShellsTest, RoundedShellSelectedBesideItsPolygonShellIsReplaced) {
    std::size_t pairs = 0;
    for (const bool partnerFirst : {false, true}) {
        SCOPED_TRACE(partnerFirst ? "partner first" : "polygon shell first");
        znShell* cube = RoundedCube(roundtest::Moved(roundtest::Cube(), znVector(4.0 * pairs, 0, 0)));
        znShell* old = Model()->FindShell(PairOf(cube)[1]);
        ASSERT_NE(old, nullptr);
        const int oldId = old->Id();
        const ktElemList selection = partnerFirst ? ktElemList{old, cube} : ktElemList{cube, old};
        Bracket(selection, [](BareCommand& c) {
            c.RemovePairShells();
            c.MakePairShells(0);
            c.ReroundPairShells();
            ASSERT_EQ(c.TargetShells()->size(), 1u);
        });
        EXPECT_EQ(Model()->FindShell(oldId), nullptr);
        const std::vector<int> pair = PairOf(cube);
        ASSERT_EQ(pair.size(), 2u);
        ASSERT_NE(Model()->FindShell(pair[1]), nullptr);
        EXPECT_EQ(PairOf(Model()->FindShell(pair[1])), (std::vector<int>{1, cube->Id()}));
        EXPECT_EQ(cmdkit::Shells(Model()).size(), 2 * ++pairs);
    }
}

TEST_F(PairShellsTest, RemoveResetsAMissingPartner) {
    znShell* cube = Build(roundtest::Cube());
    MarkPair(cube, 0, 7);
    Bracket({cube}, [](BareCommand& c) { c.RemovePairShells(); });
    EXPECT_EQ(PairOf(cube), (std::vector<int>{0, -1}));
    EXPECT_EQ(cmdkit::Shells(Model()).size(), 1u);
}

TEST_F(PairShellsTest, TargetsAreTheOwningShellsOnce) {
    znShell* a = Build(roundtest::Cube());
    znShell* b = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    BareCommand c;
    c.Init();
    const ktElemList selection{a->VertexRing(), a->EdgeRing(), b->FaceRing(), a->FaceRing(),
                               a, b};
    c.SetSelection(&selection);
    c.GatherTargetShells();
    ASSERT_TRUE(c.TargetShells().has_value());
    EXPECT_EQ(*c.TargetShells(), (ktElemList{a, b}));

    // Make with regather takes the selection again even when targets exist.
    MarkPair(b, 0, -1);
    const ktElemList onlyB{b->VertexRing()};
    c.SetSelection(&onlyB);
    c.OpenHistoryStep();
    c.MakePairShells(0);  // keeps the targets gathered before: a and b
    c.CloseHistoryStep();
    ASSERT_EQ(PairOf(b).size(), 2u);
    c.OpenHistoryStep();
    c.LinkPairShells();
    c.RemovePairShells();
    c.MakePairShells(1);
    EXPECT_EQ(*c.TargetShells(), (ktElemList{b}));
    c.UnlinkPairShells();
    c.CloseHistoryStep();
    EXPECT_NE(Model()->FindShell(PairOf(b)[1]), nullptr);
}

TEST_F(PairShellsTest, MovedVertexLeavesThePartnerReRounded) {
    znShell* cube = RoundedCube();
    znVertex* corner = cube->VertexRing();
    Bracket({corner}, [&](BareCommand& c) {
        zn_World->SurfaceShapeOps()->MoveVertex(corner->Point(), znVector(0.3, 0.2, 0.4), 0);
        c.ReroundPairShells();
    });
    znShell* partner = Model()->FindShell(PairOf(cube)[1]);
    ASSERT_NE(partner, nullptr);

    // A fresh rounding of the moved polygon shell gives the same corners.
    std::vector<znVector> fresh;
    InStep([&] {
        znSs* copy = zn_World->SurfaceShapeOps()->CopyShell(cube->SurfaceSet());
        zn_World->SurfaceShapeOps()->RoundShell(copy);
        fresh = Positions(copy->Shell());
        zn_World->SurfaceShapeOps()->KillShell(copy);
    });
    const std::vector<znVector> kept = Positions(partner);
    ASSERT_EQ(kept.size(), fresh.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_LT((kept[i] - fresh[i]).Length(), 1e-9) << i;
}

TEST_F(PairShellsTest, OneUndoRestoresThePair) {
    znShell* cube = RoundedCube();
    const std::string before = topo::DumpModel(*Model());
    Bracket({cube}, [](BareCommand& c) {
        c.RemovePairShells();
        c.MakePairShells(0);
    });
    EXPECT_NE(topo::DumpModel(*Model()), before);
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

}  // namespace
