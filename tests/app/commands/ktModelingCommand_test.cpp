// The modeling-command base: its state, the history-step bracket, the temporary frame and
// the guard that keeps kernel failures inside a command.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "CommandKit.h"
#include "ModelDump.h"
#include "ktModelingCommand.h"
#include "znAtValues.h"
#include "znError.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using cmdkit::BareCommand;
using cmdkit::CommandTest;

TEST(ModelingCommandStateTest, DragStatesAndStatus) {
    BareCommand c;
    EXPECT_EQ(c.GetStatus(), 5);
    EXPECT_EQ(c.DragState(), 0);
    EXPECT_EQ(std::string(c.GetName()), "ktModelingCommand");
    const struct {
        const char* step;
        int (*run)(BareCommand&);
        int drag;
        int dragging;
    } steps[] = {
        {"Init", [](BareCommand& x) { return x.Init(); }, 1, 0},
        {"ButtonDown", [](BareCommand& x) { return x.ButtonDown(1, 2, 0); }, 3, 1},
        {"Move", [](BareCommand& x) { return x.Move(1, 2, 0); }, 3, 1},
        {"Drag", [](BareCommand& x) { return x.Drag(3, 4, 0x4); }, 3, 1},
        {"ButtonUp", [](BareCommand& x) { return x.ButtonUp(3, 4, 0); }, 4, 0},
        {"Start", [](BareCommand& x) { return x.Start(); }, 1, 0},
        {"Cancel", [](BareCommand& x) { return x.Cancel(); }, 5, 0},
        {"Execute", [](BareCommand& x) { return x.Execute(); }, 4, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        EXPECT_EQ(s.run(c), 0);
        EXPECT_EQ(c.DragState(), s.drag);
        EXPECT_EQ(c.IsDragging(), s.dragging);
    }
    EXPECT_EQ(c.GetStatus(), 0);
    EXPECT_EQ(std::string(c.DebugString()), "ktModelingCommand : dragStat = 4");
    c.Init();
    EXPECT_EQ(c.GetStatus(), 5);
    EXPECT_EQ(c.StepId(), -1);
}

TEST(ModelingCommandStateTest, SelectionIsAnIndependentCopy) {
    BareCommand c;
    c.Init();
    c.Execute();
    EXPECT_EQ(c.SetSelection(nullptr), 4);
    EXPECT_EQ(c.GetStatus(), 0);  // the null list leaves the status alone
    EXPECT_FALSE(c.GetSelection().has_value());

    int a = 0, b = 0;
    auto* ea = reinterpret_cast<znElem*>(&a);
    auto* eb = reinterpret_cast<znElem*>(&b);
    {
        ktElemList given{eb, ea, eb};
        EXPECT_EQ(c.SetSelection(&given), 0);
        given.clear();
    }
    const std::optional<ktElemList> out = c.GetSelection();
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, (ktElemList{eb, ea, eb}));

    const ktElemList empty;
    EXPECT_EQ(c.SetSelection(&empty), 0);
    EXPECT_FALSE(c.GetSelection().has_value());
}

// ---- the bracket ----------------------------------------------------------------------

class BracketTest : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        shell_ = Build(roundtest::Cube());
    }
    // A recorded change: the shell's pair value.
    static void Change(znShell* s, int partner) {
        const std::int32_t values[2] = {0, partner};
        znAtDataPtr value(new znAtInt(ktModelingCommand::kPairShell));
        value->SetValues(values, 2);
        s->SetAttr(value.Get(), 0);
    }
    znShell* shell_ = nullptr;
};

TEST_F(BracketTest, OpensOneStepAndClosesIt) {
    const int nodes = cmdkit::NodeCount(Model()->History());
    BareCommand c;
    c.Init();
    EXPECT_EQ(c.CloseHistoryStep(), 1);
    EXPECT_EQ(c.OpenHistoryStep(), 0);
    EXPECT_GT(c.StepId(), 0);
    EXPECT_EQ(c.OpenHistoryStep(), 1);
    EXPECT_EQ(Model()->History()->State(), znHistory::kOpen);
    Change(shell_, -1);
    EXPECT_EQ(c.CloseHistoryStep(), 0);
    EXPECT_EQ(c.StepId(), -1);
    EXPECT_EQ(c.CloseHistoryStep(), 1);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes + 1);
}

TEST_F(BracketTest, ModelWithoutHistoryKeepsTheWork) {
    zn_World->Euler()->DeleteHistory(Model());
    BareCommand c;
    c.Init();
    EXPECT_EQ(c.OpenHistoryStep(), 0);
    EXPECT_EQ(c.StepId(), 0);
    Change(shell_, 7);
    EXPECT_EQ(c.DropToStepMark(), 2);
    EXPECT_EQ(c.CloseHistoryStep(), 0);
    EXPECT_EQ(Model()->History(), nullptr);
    EXPECT_EQ(cmdkit::PairOf(shell_), (std::vector<int>{0, 7}));
}

TEST_F(BracketTest, NoCurrentModelOpensNothing) {
    znModel* model = Model();
    zn_World->SetCurrentModel(nullptr);
    BareCommand c;
    c.Init();
    EXPECT_EQ(c.OpenHistoryStep(), 11);
    EXPECT_EQ(c.StepId(), -1);
    zn_World->SetCurrentModel(model);
}

TEST_F(BracketTest, DropToStepMarkUndoesTheRecordsSinceTheMark) {
    BareCommand c;
    c.Init();
    EXPECT_EQ(c.DropToStepMark(), 2);
    c.OpenHistoryStep();
    Change(shell_, 3);
    EXPECT_EQ(c.DropToStepMark(), 0);
    EXPECT_TRUE(cmdkit::PairOf(shell_).empty());
    Change(shell_, 4);
    EXPECT_EQ(c.DropToStepMark(), 0);  // a second drop goes back to a fresh mark
    EXPECT_TRUE(cmdkit::PairOf(shell_).empty());
    Change(shell_, 5);
    EXPECT_EQ(c.RenewStepMark(), 0);
    Change(shell_, 6);
    EXPECT_EQ(c.DropToStepMark(), 0);
    EXPECT_EQ(cmdkit::PairOf(shell_), (std::vector<int>{0, 5}));
    c.CloseHistoryStep();
    EXPECT_EQ(c.RenewStepMark(), 2);
}

TEST_F(BracketTest, RollBackLeavesNothingToUndoOrRedo) {
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    const int current = cmdkit::CurrentIndex(Model()->History());
    BareCommand c;
    c.Init();
    EXPECT_EQ(c.RollBackStep(), 1);
    c.OpenHistoryStep();
    Change(shell_, 9);
    EXPECT_EQ(c.RollBackStep(), 0);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
    EXPECT_EQ(cmdkit::CurrentIndex(Model()->History()), current);
    EXPECT_EQ(Model()->History()->Current()->Next(), nullptr);
}

// ---- the temporary frame ----------------------------------------------------------------

class FrameTest : public CommandTest {
  protected:
    static void SetFrame(const znMatrix& m) {
        znAtDataPtr prototype(new znAtMatrix(ktModelingCommand::kFrameMatrix));
        zn_World->RegisterAttrType(prototype.Get());
        InStep([&] {
            znAtDataPtr value(new znAtMatrix(ktModelingCommand::kFrameMatrix));
            value->SetValues(&m, 1);
            Model()->SetAttr(value.Get(), 0);
        });
    }
};

TEST_F(FrameTest, IdentitiesWithoutAFrame) {
    BareCommand c;
    znMatrix frame, inverse;
    frame.Element(3, 0) = 5.0;
    inverse.Element(0, 1) = 2.0;
    EXPECT_EQ(c.GetFrameMatrix(frame, inverse), 0);
    EXPECT_TRUE(frame.IsIdentity());
    EXPECT_TRUE(inverse.IsIdentity());
}

TEST_F(FrameTest, FrameAndItsInverse) {
    znMatrix m;
    m.SetFlags(0, 0);
    // Axes turned a quarter about z and scaled, origin moved.
    m.Element(0, 0) = 0.0, m.Element(0, 1) = 2.0;
    m.Element(1, 0) = -2.0, m.Element(1, 1) = 0.0;
    m.Element(3, 0) = 1.0, m.Element(3, 1) = 2.0, m.Element(3, 2) = 3.0;
    SetFrame(m);
    BareCommand c;
    znMatrix frame, inverse;
    EXPECT_EQ(c.GetFrameMatrix(frame, inverse), 0);
    EXPECT_TRUE(frame.IsEqual(m, 1e-12));
    EXPECT_TRUE((frame * inverse).IsIdentity(1e-12));
}

TEST_F(FrameTest, SingularFrameThrows) {
    znMatrix m;
    m.SetFlags(0, 0);
    m.Element(1, 1) = 0.0;
    SetFrame(m);
    BareCommand c;
    znMatrix frame, inverse;
    EXPECT_THROW(c.GetFrameMatrix(frame, inverse), znErrInvMatrix);
}

// ---- the guard ------------------------------------------------------------------------------

struct GuardCase {
    const char* name;
    bool ownHistory;
    bool badAlloc;
};

class GuardTest : public CommandTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(GuardTest, FailedWorkLeavesTheModelAsItWas) {
    znShell* cube = RoundedCube();
    Build(roundtest::Moved(roundtest::Cube(), znVector(5, 0, 0)));
    if (!GetParam().ownHistory) zn_World->Euler()->DeleteHistory(Model());
    const std::string before = topo::DumpModel(*Model());
    const int nodes = cmdkit::NodeCount(Model()->History());
    const int current = cmdkit::CurrentIndex(Model()->History());

    BareCommand c;
    c.Init();
    const ktElemList selection{cube};
    c.SetSelection(&selection);
    const int result = c.RunGuarded(35, [&]() -> int {
        c.OpenHistoryStep();
        c.LinkPairShells();
        c.RemovePairShells();
        zn_World->Euler()->MoveShell(cube, znVector(0, 0, 1));
        c.MakePairShells(0);
        if (GetParam().badAlloc) throw std::bad_alloc();
        throw znErrInvEuler("test", 1);
    });
    EXPECT_EQ(result, 35);
    EXPECT_EQ(c.GetStatus(), 35);
    EXPECT_EQ(c.IsChanged(), 0);
    EXPECT_EQ(c.StepId(), -1);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    if (GetParam().ownHistory) {
        EXPECT_EQ(cmdkit::NodeCount(Model()->History()), nodes);
        EXPECT_EQ(cmdkit::CurrentIndex(Model()->History()), current);
        EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    } else {
        EXPECT_EQ(Model()->History(), nullptr);
    }
    // The next command runs as if nothing had happened.
    BareCommand next;
    next.Init();
    EXPECT_EQ(next.OpenHistoryStep(), 0);
    EXPECT_EQ(next.CloseHistoryStep(), 0);
}

TEST_P(GuardTest, SuccessfulWorkPassesItsResult) {
    BareCommand c;
    c.Init();
    EXPECT_EQ(c.RunGuarded(35, [] { return 7; }), 7);
    EXPECT_EQ(c.GetStatus(), 5);
}

INSTANTIATE_TEST_SUITE_P(, GuardTest,
                         ::testing::Values(GuardCase{"History", true, false},
                                           GuardCase{"HistoryBadAlloc", true, true},
                                           GuardCase{"NoHistory", false, false},
                                           GuardCase{"NoHistoryBadAlloc", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
