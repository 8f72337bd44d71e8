// Delete, Cut, Copy and Paste through the copy buffer, with the rounded partners kept
// consistent, and Undo and Redo of the current model's history.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "CommandSteps.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "ktEditCommands.h"
#include "ktFrameCommands.h"
#include "ktPrimitiveCommands.h"
#include "ktSystemCommands.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

namespace fs = std::filesystem;
using cmdkit::CommandTest;
using cmdkit::PairOf;
using cmdkit::Shells;
using Pair = std::vector<int>;

class EditCommandTest : public CommandTest {
  protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) savedCache_ = old;
        setenv("XDG_CACHE_HOME", scratch_.Path().c_str(), 1);
        CommandTest::SetUp();
        ktMCmdInitSystem start;
        start.Init();
        start.SetDirectory(scratch_.Path().c_str());
        ASSERT_EQ(start.Execute(), 0);
        ASSERT_FALSE(std::string(ktModelingCommand::BufferFilePath()).empty());
    }
    void TearDown() override {
        CommandTest::TearDown();
        if (savedCache_)
            setenv("XDG_CACHE_HOME", savedCache_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }

    // Runs a command on the shells given (none: no selection at all), as the menu does.
    template <class Command>
    static int Run(Command& c, std::optional<ktElemList> selection = std::nullopt) {
        c.Init();
        if (selection) c.SetSelection(&*selection);
        return c.Execute();
    }
    template <class Command>
    static int Run(std::optional<ktElemList> selection = std::nullopt) {
        Command c;
        return Run(c, std::move(selection));
    }
    static std::string Buffer() { return ktModelingCommand::BufferFilePath(); }
    // The "S$PairShell" of every shell in the buffer, read back as a model of its own, in
    // sorted order (reading puts the shells in a ring order of its own).
    static std::vector<Pair> BufferPairs() {
        znModel* read = zn_World->Euler()->LoadModel(Buffer().c_str(), nullptr, nullptr);
        std::vector<Pair> pairs;
        for (znShell* s : Shells(read))
            pairs.push_back(PairOf(s));
        zn_World->Euler()->DeleteModel(read, nullptr);
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }
    static int Nodes() { return cmdkit::NodeCount(Model()->History()); }
    static znShell* PartnerOf(const znShell* s) { return Model()->FindShell(PairOf(s)[1]); }
    static znShell* PlainCube() {
        return Build(roundtest::Moved(roundtest::Cube(), znVector(6, 0, 0)));
    }

    cmdkit::TempDir scratch_;
    std::optional<std::string> savedCache_;
};

TEST_F(EditCommandTest, DeleteTakesThePartnerAlongAndOneUndoRestores) {
    znShell* pair = RoundedCube();
    znShell* rounded = PartnerOf(pair);
    znShell* plain = PlainCube();
    const int ids[3] = {pair->Id(), rounded->Id(), plain->Id()};
    const std::string before = topo::DumpModel(*Model());

    miMCmdClear c;
    EXPECT_EQ(Run(c, ktElemList{pair}), 0);
    EXPECT_EQ(c.GetStatus(), 5);
    EXPECT_EQ(c.IsChanged(), 1);
    EXPECT_FALSE(c.GetSelection().has_value());
    EXPECT_EQ(Shells(Model()), (std::vector<znShell*>{plain}));
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), before);

    // Undo brings the shells back as new objects: they are found again by id.
    plain = Model()->FindShell(ids[2]);
    EXPECT_EQ(Run<miMCmdClear>(ktElemList{plain}), 0);
    EXPECT_EQ(Shells(Model()).size(), 2u);
    zn_World->HistoryOps()->Undo(Model());

    // The rounded shell selected beside its polygon shell goes once, with it.
    pair = Model()->FindShell(ids[0]);
    rounded = Model()->FindShell(ids[1]);
    plain = Model()->FindShell(ids[2]);
    EXPECT_EQ(Run<miMCmdClear>(ktElemList{rounded, pair, pair}), 0);
    EXPECT_EQ(Shells(Model()), (std::vector<znShell*>{plain}));
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

TEST_F(EditCommandTest, ARoundedShellAloneGoesWithoutItsPolygonShell) {
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "delete");
        znShell* pair = RoundedCube();
        znShell* rounded = PartnerOf(pair);
        const ktElemList selection{rounded};
        EXPECT_EQ(cut ? Run<miMCmdCut>(selection) : Run<miMCmdClear>(selection), 0);
        EXPECT_EQ(Shells(Model()), (std::vector<znShell*>{pair}));
        EXPECT_FALSE(cmdkit::AnyLinked(Model()));
        EXPECT_EQ(Run<miMCmdClear>(ktElemList{pair}), 0);
    }
}

// A rounded shell deleted or cut without its polygon shell leaves that shell waiting
// for a new partner instead of naming a shell that is gone (whose id a later shell may
// get); a cut one goes into the buffer as a plain shell, so that pasted it claims no
// polygon shell.
TEST_F(EditCommandTest, ARoundedShellTakenAloneLeavesNoNameBehind) {
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "delete");
        znShell* pair = RoundedCube();
        const std::string before = topo::DumpModel(*Model());
        const ktElemList selection{PartnerOf(pair)};
        ASSERT_EQ(cut ? Run<miMCmdCut>(selection) : Run<miMCmdClear>(selection), 0);
        EXPECT_EQ(PairOf(pair), (Pair{0, -1}));
        EXPECT_EQ(cmdsteps::PairFaults(*Model()), "");
        if (cut) {
            EXPECT_EQ(BufferPairs(), (std::vector<Pair>{{}}));
            ASSERT_EQ(Run<miMCmdPaste>(), 0);
            EXPECT_EQ(cmdsteps::PairFaults(*Model()), "");
            EXPECT_EQ(PairOf(pair), (Pair{0, -1}));
            ASSERT_EQ(cmdsteps::Undo(), 0);
        }
        EXPECT_EQ(cmdsteps::SaveFaults(scratch_.File("alone.dmd")), "");
        ASSERT_EQ(cmdsteps::Undo(), 0);
        EXPECT_EQ(topo::DumpModel(*Model()), before);
        ASSERT_EQ(Run<miMCmdClear>(ktElemList{pair}), 0);
    }
}

TEST_F(EditCommandTest, CutOfAPlainShellPastesBackWithoutPartner) {
    znShell* plain = PlainCube();
    const std::string before = topo::DumpModel(*Model());
    EXPECT_EQ(Run<miMCmdCut>(ktElemList{plain}), 0);
    EXPECT_TRUE(Shells(Model()).empty());
    EXPECT_EQ(BufferPairs(), (std::vector<Pair>{{}}));

    miMCmdPaste paste;
    EXPECT_EQ(Run(paste), 0);
    const std::vector<znShell*> shells = Shells(Model());
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_TRUE(PairOf(shells[0]).empty());
    EXPECT_EQ(shells[0]->SurfaceSet()->ShapeKind(), 0);
    EXPECT_EQ(paste.GetSelection(), (std::optional<ktElemList>{{shells[0]}}));
    // Pasting twice steps over both, back to the model before the cut.
    zn_World->HistoryOps()->Undo(Model());
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

TEST_F(EditCommandTest, CutOfAPairBuffersTheMarkedPolygonShell) {
    znShell* pair = RoundedCube();
    const std::string before = topo::DumpModel(*Model());
    miMCmdCut c;
    EXPECT_EQ(Run(c, ktElemList{pair}), 0);
    EXPECT_FALSE(c.GetSelection().has_value());
    EXPECT_TRUE(Shells(Model()).empty());
    EXPECT_EQ(miMCmdPaste::CanPaste(), 1);
    EXPECT_EQ(BufferPairs(), (std::vector<Pair>{{0, -2}}));

    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_TRUE(fs::exists(Buffer()));

    // Selected beside its polygon shell, the rounded shell goes as its partner only.
    pair = Shells(Model())[0]->SurfaceSet()->ShapeKind() == 0 ? Shells(Model())[0]
                                                              : Shells(Model())[1];
    EXPECT_EQ(Run<miMCmdCut>(ktElemList{PartnerOf(pair), pair}), 0);
    EXPECT_TRUE(Shells(Model()).empty());
    EXPECT_EQ(BufferPairs(), (std::vector<Pair>{{0, -2}}));
}

TEST_F(EditCommandTest, CopyLeavesTheModelAndMarksTheBufferedShells) {
    znShell* pair = RoundedCube();
    znShell* rounded = PartnerOf(pair);
    znShell* awaiting = Build(roundtest::Moved(roundtest::Cube(), znVector(0, 6, 0)));
    MarkPair(awaiting, 0, -1);
    znShell* plain = PlainCube();
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();

    miMCmdCopy c;
    const ktElemList selection{pair, rounded, awaiting, plain};
    EXPECT_EQ(Run(c, selection), 0);
    EXPECT_EQ(c.GetSelection(), std::optional<ktElemList>(selection));
    EXPECT_EQ(c.IsChanged(), 1);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(Nodes(), nodes + 1);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    EXPECT_EQ(BufferPairs(), (std::vector<Pair>{{}, {}, {}, {0, -2}}));
}

TEST_F(EditCommandTest, PasteGivesEveryPastedPairANewPartnerInOneStep) {
    EXPECT_EQ(miMCmdPaste::CanPaste(), 0);
    znShell* pair = RoundedCube();
    znShell* rounded = PartnerOf(pair);
    ASSERT_EQ(Run<miMCmdCopy>(ktElemList{pair}), 0);
    EXPECT_EQ(miMCmdPaste::CanPaste(), 1);
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();

    std::vector<znShell*> pasted;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        miMCmdPaste paste;
        ASSERT_EQ(Run(paste), 0);
        EXPECT_EQ(paste.GetStatus(), 5);
        EXPECT_EQ(paste.IsChanged(), 1);
        const std::vector<znShell*> shells = Shells(Model());
        ASSERT_EQ(shells.size(), 2u + 2u * static_cast<unsigned>(round));
        const std::optional<ktElemList> selected = paste.GetSelection();
        ASSERT_TRUE(selected.has_value());
        ASSERT_EQ(selected->size(), 1u);
        auto* polygon = static_cast<znShell*>(selected->front());
        pasted.push_back(polygon);
        const Pair p = PairOf(polygon);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[0], 0);
        znShell* partner = Model()->FindShell(p[1]);
        ASSERT_NE(partner, nullptr);
        EXPECT_EQ(PairOf(partner), (Pair{1, polygon->Id()}));
        EXPECT_EQ(partner->SurfaceSet()->ShapeKind(), 1);
        EXPECT_EQ(PairOf(pair), (Pair{0, rounded->Id()}));
        EXPECT_EQ(Nodes(), nodes + round);
        EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    }
    EXPECT_NE(pasted[0], pasted[1]);

    zn_World->HistoryOps()->Undo(Model());
    const std::string once = topo::DumpModel(*Model());
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    // One Redo brings a whole Paste back, its partner included.
    EXPECT_EQ(Run<miMCmdRedo>(), 0);
    EXPECT_EQ(topo::DumpModel(*Model()), once);

    ktMCmdTermSystem stop;
    stop.Init();
    EXPECT_EQ(stop.Execute(), 0);
    EXPECT_EQ(miMCmdPaste::CanPaste(), 0);
}

// A second modeler of the same user starts, copies shells of its own and ends while the
// first holds copied shells: the first pastes what it copied.
TEST_F(EditCommandTest, ASecondModelerNeverTakesTheCopiedShells) {
    znShell* pair = RoundedCube();
    znShell* plain = PlainCube();
    ASSERT_EQ(Run<miMCmdCopy>(ktElemList{pair}), 0);
    const std::string directory = scratch_.Path();
    const pid_t second = ::fork();
    ASSERT_NE(second, -1);
    if (second == 0) {
        // As the program runs: start-up, a copy, shutdown. Its world is its own copy.
        ktMCmdInitSystem start;
        start.Init();
        start.SetDirectory(directory.c_str());
        int failed = start.Execute();
        miMCmdCopy copy;
        failed |= Run(copy, ktElemList{plain});
        ktMCmdTermSystem stop;
        stop.Init();
        failed |= stop.Execute();
        ::_exit(failed == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(miMCmdPaste::CanPaste(), 1);
    miMCmdPaste paste;
    ASSERT_EQ(Run(paste), 0);
    const std::optional<ktElemList> pasted = paste.GetSelection();
    ASSERT_TRUE(pasted.has_value());
    ASSERT_EQ(pasted->size(), 1u);
    // The rounded cube, not the plain one: it comes with a partner of its own.
    auto* polygon = static_cast<znShell*>(pasted->front());
    EXPECT_NE(polygon, pair);
    ASSERT_EQ(PairOf(polygon).size(), 2u);
    EXPECT_NE(PartnerOf(polygon), nullptr);
}

// The buffer is written from a model with a temporary frame; pasting into that model
// must bring in the shells only, so that one Undo gives back the model from before.
TEST_F(EditCommandTest, PasteBringsShellsOnlyAndOneUndoGivesTheModelBack) {
    hcMCmdPrimitive prism;
    ASSERT_EQ(cmdsteps::Run(prism), 0);
    znShell* shell = Shells(Model()).front();
    ktMCmdFrame frame;
    ASSERT_EQ(cmdsteps::Run(frame, ktElemList{shell->FaceRing()}), 0);
    ASSERT_EQ(Run<miMCmdCopy>(ktElemList{shell}), 0);
    // A frame of its own in the model the shells are pasted into.
    ASSERT_EQ(cmdsteps::Run(frame, ktElemList{shell}), 0);
    const std::string before = topo::DumpModel(*Model());

    ASSERT_EQ(Run<miMCmdPaste>(), 0);
    EXPECT_EQ(Shells(Model()).size(), 2u);
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
    ASSERT_EQ(cmdsteps::Undo(), 0);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_TRUE(ktMCmdFrame::HasFrame());

    ASSERT_EQ(cmdsteps::Run<miMCmdRedo>(), 0);
    EXPECT_EQ(cmdsteps::SaveFaults(scratch_.File("pasted.dmd")), "");
}

TEST_F(EditCommandTest, UndoAndRedoFollowTheCurrentNode) {
    EXPECT_EQ(miMCmdUndo::CanUndo(), 0);
    miMCmdUndo undo;
    EXPECT_EQ(Run(undo), 0);
    EXPECT_EQ(undo.IsChanged(), 0);

    znShell* plain = PlainCube();
    ASSERT_EQ(Run<miMCmdClear>(ktElemList{plain}), 0);
    EXPECT_EQ(miMCmdUndo::CanUndo(), 1);
    EXPECT_EQ(miMCmdRedo::CanRedo(), 0);
    EXPECT_EQ(Run(undo), 0);
    EXPECT_EQ(undo.IsChanged(), 1);
    EXPECT_FALSE(undo.GetSelection().has_value());
    EXPECT_EQ(Shells(Model()).size(), 1u);
    EXPECT_EQ(miMCmdUndo::CanUndo(), 0);
    EXPECT_EQ(miMCmdRedo::CanRedo(), 1);

    miMCmdRedo redo;
    EXPECT_EQ(Run(redo), 0);
    EXPECT_EQ(redo.IsChanged(), 1);
    EXPECT_TRUE(Shells(Model()).empty());
    EXPECT_EQ(Run(redo), 0);
    EXPECT_EQ(redo.IsChanged(), 0);

    zn_World->Euler()->DeleteHistory(Model());
    EXPECT_EQ(Run(undo), 0);
    EXPECT_EQ(undo.IsChanged(), 0);
    EXPECT_EQ(miMCmdUndo::CanUndo(), 0);

    zn_World->Euler()->SetCurrentModel(nullptr);
    EXPECT_EQ(Run(undo), 0);
    EXPECT_EQ(Run(redo), 0);
    EXPECT_EQ(undo.IsChanged() + redo.IsChanged(), 0);
    EXPECT_EQ(miMCmdUndo::CanUndo(), 0);
    EXPECT_EQ(miMCmdRedo::CanRedo(), 0);
}

TEST_F(EditCommandTest, WithoutShellsOrModelNothingChanges) {
    znShell* plain = PlainCube();
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();
    const struct {
        const char* name;
        std::optional<ktElemList> selection;
    } selections[] = {
        {"none", std::nullopt}, {"empty", ktElemList{}}, {"a face", ktElemList{plain->FaceRing()}}};
    for (const auto& s : selections) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(Run<miMCmdClear>(s.selection), 4);
        EXPECT_EQ(Run<miMCmdCut>(s.selection), 4);
        EXPECT_EQ(Run<miMCmdCopy>(s.selection), 4);
        EXPECT_EQ(topo::DumpModel(*Model()), before);
        EXPECT_EQ(Nodes(), nodes);
        EXPECT_FALSE(fs::exists(Buffer()));
    }
    // Nothing to paste yet: the buffer cannot be read.
    EXPECT_EQ(Run<miMCmdPaste>(), 34);

    znModel* model = Model();
    zn_World->Euler()->SetCurrentModel(nullptr);
    const ktElemList shells{plain};
    EXPECT_EQ(Run<miMCmdClear>(shells), 11);
    EXPECT_EQ(Run<miMCmdCut>(shells), 11);
    EXPECT_EQ(Run<miMCmdCopy>(shells), 11);
    EXPECT_EQ(Run<miMCmdPaste>(), 11);
    zn_World->Euler()->SetCurrentModel(model);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
}

TEST_F(EditCommandTest, WithoutABufferPathCutAndCopyFailAndChangeNothing) {
    // A scratch directory that cannot be made leaves the buffer path empty.
    const std::string blocked = scratch_.File("file");
    std::ofstream(blocked) << "not a directory";
    setenv("XDG_CACHE_HOME", blocked.c_str(), 1);
    ktMCmdInitSystem start;
    ASSERT_EQ(Run(start), 0);
    ASSERT_EQ(Buffer(), "");

    znShell* pair = RoundedCube();
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();
    miMCmdCut cut;
    EXPECT_EQ(Run(cut, ktElemList{pair}), 32);
    EXPECT_EQ(cut.GetStatus(), 32);
    EXPECT_EQ(cut.IsChanged(), 0);
    miMCmdCopy copy;
    EXPECT_EQ(Run(copy, ktElemList{pair}), 33);
    EXPECT_EQ(copy.GetStatus(), 33);
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(Nodes(), nodes);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
    EXPECT_EQ(miMCmdPaste::CanPaste(), 0);
    EXPECT_EQ(Run<miMCmdPaste>(), 34);
}

TEST_F(EditCommandTest, ACorruptBufferIsReportedAndChangesNothing) {
    znShell* pair = RoundedCube();
    ASSERT_EQ(Run<miMCmdCopy>(ktElemList{pair}), 0);
    std::string bytes;
    {
        std::ifstream in(Buffer(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();
    for (const std::string& corrupt : {bytes.substr(0, bytes.size() / 2), std::string("junk\n")}) {
        std::ofstream(Buffer(), std::ios::binary | std::ios::trunc) << corrupt;
        miMCmdPaste paste;
        EXPECT_EQ(Run(paste), 34);
        EXPECT_EQ(paste.GetStatus(), 34);
        EXPECT_EQ(paste.IsChanged(), 0);
        EXPECT_FALSE(paste.GetSelection().has_value());
        EXPECT_EQ(topo::DumpModel(*Model()), before);
        EXPECT_EQ(Nodes(), nodes);
        EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    }
}

TEST_F(EditCommandTest, APasteThatCannotBePairedTakesTheLoadBack) {
    // A buffer whose shell is marked for a partner but is rounded already: pairing fails
    // after the load went in.
    znShell* rounded = PartnerOf(RoundedCube());
    MarkPair(rounded, 0, -2);
    znArray<znShell*> buffered;
    buffered.Append(rounded);
    zn_World->Euler()->SaveShells(buffered, Buffer().c_str(), 0, 1);
    zn_World->HistoryOps()->Undo(Model());
    // A load that succeeds drops the steps to redo, whatever follows it.
    zn_World->HistoryOps()->Prune(Model(), 0, 0);
    const std::string before = topo::DumpModel(*Model());
    const int nodes = Nodes();

    miMCmdPaste paste;
    EXPECT_EQ(Run(paste), 34);
    EXPECT_FALSE(paste.GetSelection().has_value());
    EXPECT_EQ(topo::DumpModel(*Model()), before);
    EXPECT_EQ(Nodes(), nodes);
    EXPECT_EQ(Model()->History()->State(), znHistory::kClosed);
    EXPECT_EQ(miMCmdRedo::CanRedo(), 0);
    EXPECT_FALSE(cmdkit::AnyLinked(Model()));
}

TEST_F(EditCommandTest, DebugStringsNameTheClassAndScene) {
    const std::string scene = " : scene = 0x" + std::string(2 * sizeof(void*), '0');
    miMCmdClear clear;
    miMCmdCut cut;
    miMCmdCopy copy;
    miMCmdPaste paste;
    miMCmdUndo undo;
    miMCmdRedo redo;
    const struct {
        ktModelingCommand* command;
        const char* name;
    } cases[] = {{&clear, "miMCmdClear"}, {&cut, "miMCmdCut"},   {&copy, "miMCmdCopy"},
                 {&paste, "miMCmdPaste"}, {&undo, "miMCmdUndo"}, {&redo, "miMCmdRedo"}};
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(c.command->DebugString()), c.name + scene);
        EXPECT_EQ(std::string(c.command->GetName()), "ktModelingCommand");
    }
}

}  // namespace
