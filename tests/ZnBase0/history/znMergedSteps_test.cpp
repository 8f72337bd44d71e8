// Merged steps replay as the steps they were made of: the elements that a record numbers
// from the counters (those inside a copied shell) get the ids of the original run, so that
// later steps that name them find them, after undo and redo and after a saved history is
// read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "EulerSteps.h"
#include "ModelDump.h"
#include "RealWorld.h"
#include "TopologyWorld.h"
#include "znBasic0.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

using topo::Basic0;

// A shell made and killed again within a step: the counters pass ids that are no longer
// in use when the step closes, so the step's id table lies below them.
void PassIds(znModel* m) {
    topo::KillShell(topo::MakeShell(m)->Vertex()->Shell());
}

// The dumps of the model at every node of its history, first to last, reached by undoing
// to the first node and redoing to the last; the model is left at the last node.
std::vector<std::string> UndoAllRedoAll(znModel* m) {
    znHistory* h = m->History();
    while (h->Current() != h->First())
        topo::UndoStep(m);
    std::vector<std::string> dumps{topo::DumpModel(*m)};
    while (h->Current()->Next() != nullptr) {
        topo::RedoStep(m);
        dumps.push_back(topo::DumpModel(*m));
    }
    return dumps;
}

int NodeCount(const znModel& m) {
    int n = 0;
    for (const znHistoryNode* node = m.History()->First(); node != nullptr; node = node->Next())
        ++n;
    return n;
}

class MergedStepsTest : public RealWorldTest {
  protected:
    void TearDown() override {
        for (znModel* read : read_)
            Basic0().DeleteModel(read);
        Basic0().SetCurrentModel(model_);
        for (const std::string& p : paths_)
            std::remove(p.c_str());
        RealWorldTest::TearDown();
    }

    void Step(const std::function<void()>& work) {
        topo::OpenStep(model_);
        work();
        topo::CloseStep(model_);
        states_.push_back(topo::DumpModel(*model_));
    }

    // Steps 1 to 3 each end with a copy made from the counters after ids were passed,
    // and are merged into one node as they come; step 4 names elements of the last copy.
    void Build() {
        znHistory::Create(model_);
        states_.push_back(topo::DumpModel(*model_));
        znShell* cube = nullptr;
        znShell* copy = nullptr;
        Step([&] {
            cube = topo::MakeCube(model_).shell;
            PassIds(model_);
        });
        Step([&] { copy = Basic0().Cpyshl(cube); });
        zn_World->HistoryOps()->Merge(model_, 1);
        Step([&] {
            PassIds(model_);
            copy = Basic0().Cpyshl(copy);
        });
        zn_World->HistoryOps()->Merge(model_, 1);
        Step([&] {
            topo::MakeEdgeVertex(copy->VertexRing()->HalfEdge());
            topo::SplitEdge(copy->EdgeRing());
        });
        // The merged steps are one state of the history.
        states_.erase(states_.begin() + 1, states_.begin() + 3);
    }

    // Reopens the last step to copy the shell in it, then edits the copy in a step of its
    // own: the edit names elements that the copy numbered from the counters the reopening
    // set.
    void CopyInReopenedStepThenEditIt(znShell* shell) {
        zn_World->HistoryOps()->Reopen(model_);
        znShell* copy = Basic0().Cpyshl(shell);
        topo::CloseStep(model_);
        states_.back() = topo::DumpModel(*model_);
        Step([&] {
            topo::MakeEdgeVertex(copy->VertexRing()->HalfEdge());
            topo::SplitEdge(copy->EdgeRing());
        });
    }

    std::string NewPath() {
        paths_.push_back("/tmp/qortex_merged_" + std::to_string(getpid()) + "_" +
                         std::to_string(paths_.size()) + ".dmd");
        return paths_.back();
    }

    znModel* Read(const std::string& path) {
        znModel* read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
        read_.push_back(read);
        Basic0().SetCurrentModel(read);
        return read;
    }

    std::vector<std::string> states_;
    std::vector<znModel*> read_;
    std::vector<std::string> paths_;
};

TEST_F(MergedStepsTest, UndoAllRedoAllGivesTheIdsOfTheOriginalRun) {
    Build();
    ASSERT_EQ(NodeCount(*model_), 3);
    ASSERT_EQ(model_->History()->Current()->Prev()->Seams().size(), 2u);
    EXPECT_EQ(UndoAllRedoAll(model_), states_);
    EXPECT_EQ(UndoAllRedoAll(model_), states_);
    EXPECT_EQ(topo::CheckStructure(*model_), "");
}

TEST_F(MergedStepsTest, SavedMergedStepsReadBackJoinedAndReplayTheSameStates) {
    Build();
    for (int format = 0; format < 3; ++format) {
        SCOPED_TRACE(format);
        const std::string path = NewPath();
        znModelFile::WriteModelFile(model_, path.c_str(), format == 0, format == 2, 1);
        znModel* read = Read(path);
        EXPECT_EQ(NodeCount(*read), NodeCount(*model_));
        EXPECT_EQ(topo::DumpModel(*read), states_.back());
        EXPECT_EQ(UndoAllRedoAll(read), states_);
    }
}

// A reader that does not know the join mark takes each merged step for a step of its own,
// and every one of them replays as in the original run.
TEST_F(MergedStepsTest, WithoutTheJoinMarkTheStepsReadAsStepsOfTheirOwn) {
    Build();
    const std::string path = NewPath();
    znModelFile::WriteModelFile(model_, path.c_str(), 1, 1, 1);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string file = text.str();
    const std::string mark = "\t" + std::to_string(znModelFile::kJoinMark) + "\n";
    int marks = 0;
    for (auto at = file.find(mark); at != std::string::npos; at = file.find(mark, at), ++marks)
        file.replace(at, mark.size(), "\t0\n");
    ASSERT_EQ(marks, 2);
    const std::string plain = NewPath();
    std::ofstream(plain, std::ios::binary) << file;

    znModel* read = Read(plain);
    EXPECT_EQ(NodeCount(*read), NodeCount(*model_) + 2);
    const std::vector<std::string> states = UndoAllRedoAll(read);
    ASSERT_EQ(states.size(), 5u);
    EXPECT_EQ(states.front(), states_.front());
    EXPECT_EQ(states.back(), states_.back());
    EXPECT_EQ(states[3], states_[1]);
}

// A step reopened after its close goes on from the counters that the close recomputed: a
// copy made then must get the same ids when the step is redone, in memory and read back.
TEST_F(MergedStepsTest, AReopenedStepReplaysTheIdsOfTheOriginalRun) {
    znHistory::Create(model_);
    states_.push_back(topo::DumpModel(*model_));
    znShell* cube = nullptr;
    Step([&] {
        cube = topo::MakeCube(model_).shell;
        PassIds(model_);
    });
    CopyInReopenedStepThenEditIt(cube);

    EXPECT_EQ(UndoAllRedoAll(model_), states_);
    for (int format = 0; format < 3; ++format) {
        SCOPED_TRACE(format);
        const std::string path = NewPath();
        znModelFile::WriteModelFile(model_, path.c_str(), format == 0, format == 2, 1);
        znModel* read = Read(path);
        EXPECT_EQ(UndoAllRedoAll(read), states_);
    }
}

// Two seams at neighbouring records: the step is reopened after one record that frees ids,
// so the second seam lowers the counters again right after the first set them, and the
// copy made next numbers its elements from there.
TEST_F(MergedStepsTest, SeamsAtNeighbouringRecordsAreEachSetInTurn) {
    znHistory::Create(model_);
    states_.push_back(topo::DumpModel(*model_));
    znShell* cube = nullptr;
    znShell* spare = nullptr;
    Step([&] {
        cube = topo::MakeCube(model_).shell;
        spare = topo::MakeShell(model_)->Vertex()->Shell();
    });
    znHistory* h = model_->History();
    zn_World->HistoryOps()->Reopen(model_);
    const int before = h->Current()->RecordCount();
    topo::KillShell(spare);
    ASSERT_EQ(h->Current()->RecordCount(), before + 1);
    topo::CloseStep(model_);
    CopyInReopenedStepThenEditIt(cube);
    const std::vector<znHistoryNode::Seam>& seams = h->Current()->Prev()->Seams();
    ASSERT_EQ(seams.size(), 2u);
    ASSERT_EQ(seams[1].at, seams[0].at + 1);

    EXPECT_EQ(UndoAllRedoAll(model_), states_);
    EXPECT_EQ(UndoAllRedoAll(model_), states_);
    EXPECT_EQ(topo::CheckStructure(*model_), "");
}

}  // namespace
