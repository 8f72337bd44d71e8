#include "znHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HistoryFixture.h"
#include "znError.h"
#include "znOpAttr.h"
#include "znOpTopo.h"

namespace {

using histtest::Ints;
using histtest::Strings;

class znHistoryTest : public histtest::WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        history_ = znHistory::Create(model_);
    }
    void Recreate() {
        znHistory::Delete(model_);
        history_ = znHistory::Create(model_);
    }

    // The node numbers from the first node to the newest.
    std::vector<int> Chain() const {
        std::vector<int> ids;
        for (const znHistoryNode* n = history_->First(); n != nullptr; n = n->Next())
            ids.push_back(n->Id());
        return ids;
    }
    const znHistoryNode* Node(int id) const {
        for (const znHistoryNode* n = history_->First(); n != nullptr; n = n->Next()) {
            if (n->Id() == id) return n;
        }
        return nullptr;
    }
    // The records of a node, each as its text form.
    static Strings Texts(const znHistoryNode* node) {
        Strings texts;
        for (int i = 0; i < node->RecordCount(); ++i) {
            int length = 0;
            const std::unique_ptr<char[]> buf = node->Record(i)->Write(1, 0, length);
            texts.emplace_back(buf.get(), static_cast<std::size_t>(length));
        }
        return texts;
    }
    // One closed step per entry, each with one MEV record naming the entry.
    void Steps(std::vector<int> marks) {
        for (int m : marks) {
            history_->Open(0);
            history_->AddMev(m, 0, 0, 0, 0);
            history_->Close();
        }
    }
    static std::string Mev(int m) { return "MEV    \t" + std::to_string(m) + "\t0\t0\t0\t0"; }
    static std::string Nop(int v) { return "NOP    \t" + std::to_string(v); }
    void FailAt(int call) {
        Replay().calls = 0;
        Replay().failAt = call;
    }

    znHistory* history_ = nullptr;
};

TEST_F(znHistoryTest, FreshHistory) {
    EXPECT_EQ(history_->State(), znHistory::kClosed);
    EXPECT_EQ(history_->Id(), 2);
    EXPECT_EQ(history_->Type(), ZN_KIND_HISTORY);
    EXPECT_EQ(model_->History(), history_);
    EXPECT_EQ(model_->HistoryMode(), 1);
    EXPECT_EQ(Chain(), (std::vector<int>{1}));
    EXPECT_EQ(history_->Current(), history_->First());
    EXPECT_EQ(history_->First()->RecordCount(), 0);
    EXPECT_EQ(history_->First()->Type(), ZN_KIND_HISTORY_NODE);

    const struct Case {
        const char* label;
        std::function<void()> call;
        const char* error;
        int line;
    } cases[] = {
        {"Back", [&] { history_->Back(); }, "znErrHstRootNode", 1662},
        {"Forward", [&] { history_->Forward(); }, "znErrHstLeafNode", 1696},
        {"Reopen", [&] { history_->Reopen(); }, "znErrHstRootNode", 1454},
        {"Merge", [&] { history_->Merge(5); }, nullptr, 0},
        {"Prune back", [&] { history_->Prune(1, 0); }, nullptr, 0},
        {"Prune forward", [&] { history_->Prune(0, 0); }, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.call();
            EXPECT_EQ(c.error, nullptr);
        } catch (const znError& e) {
            ASSERT_NE(c.error, nullptr);
            EXPECT_STREQ(e.Name(), c.error);
            EXPECT_STREQ(e.File(), "znHistory");
            EXPECT_EQ(e.Line(), c.line);
        }
        EXPECT_EQ(Chain(), (std::vector<int>{1}));
        EXPECT_EQ(history_->State(), znHistory::kClosed);
    }
}

// Every control refuses the states it does not run in, before it changes anything.
TEST_F(znHistoryTest, StateChecks) {
    const struct Control {
        const char* name;
        std::function<void(znHistory&)> call;
        int closedLine;  // 0: runs when closed
        int openLine;    // 0: runs when open
        int lockedLine;
    } controls[] = {
        {"Open", [](znHistory& h) { h.Open(0); }, 0, 1415, 1417},
        {"Reopen", [](znHistory& h) { h.Reopen(); }, 0, 1446, 1448},
        {"Close", [](znHistory& h) { h.Close(); }, 1471, 0, 1473},
        {"Cancel", [](znHistory& h) { h.Cancel(); }, 1503, 0, 1505},
        {"Prune", [](znHistory& h) { h.Prune(0, 0); }, 0, 1530, 1532},
        {"Merge", [](znHistory& h) { h.Merge(1); }, 0, 1589, 1591},
        {"Back", [](znHistory& h) { h.Back(); }, 0, 1655, 1657},
        {"Forward", [](znHistory& h) { h.Forward(); }, 0, 1689, 1691},
        {"NextMark", [](znHistory& h) { h.NextMark(); }, 1723, 0, 1725},
        {"RemoveMark", [](znHistory& h) { h.RemoveMark(1); }, 1751, 0, 1753},
        {"DropToMark", [](znHistory& h) { h.DropToMark(1); }, 1795, 0, 1797},
    };
    const struct State {
        const char* label;
        int state;
        const char* error;
    } states[] = {
        {"closed", znHistory::kClosed, "znErrHstClosed"},
        {"open", znHistory::kOpen, "znErrHstOpened"},
        {"locked", znHistory::kLocked, "znErrHstLocked"},
    };
    for (const Control& c : controls) {
        for (const State& s : states) {
            const int line = s.state == znHistory::kClosed ? c.closedLine
                             : s.state == znHistory::kOpen ? c.openLine
                                                           : c.lockedLine;
            if (line == 0) continue;
            SCOPED_TRACE(std::string(c.name) + " " + s.label);
            Recreate();
            Steps({1, 2});
            history_->Back();
            history_->Open(1);  // the redo chain is set aside
            history_->NextMark();
            history_->AddMev(3, 0, 0, 0, 0);
            if (s.state == znHistory::kClosed) history_->Close();
            if (s.state == znHistory::kLocked) history_->SetState(znHistory::kLocked);
            const std::vector<int> chain = Chain();
            const Strings records = Texts(history_->Current());
            const int depth = history_->MarkDepth();
            TakeLog();
            try {
                c.call(*history_);
                ADD_FAILURE() << "no exception";
            } catch (const znError& e) {
                EXPECT_STREQ(e.Name(), s.error);
                EXPECT_STREQ(e.File(), "znHistory");
                EXPECT_EQ(e.Line(), line);
            }
            EXPECT_EQ(history_->State(), s.state);
            EXPECT_EQ(Chain(), chain);
            EXPECT_EQ(Texts(history_->Current()), records);
            EXPECT_EQ(history_->MarkDepth(), depth);
            EXPECT_TRUE(TakeLog().empty());
            history_->SetState(znHistory::kClosed);
        }
    }
}

TEST_F(znHistoryTest, Recorders) {
    const znAtDataPtr value = Ints("V$Colour", {1});
    const struct Recorder {
        const char* tag;
        std::function<void(znHistory&)> add;
        int line;
    } recorders[] = {
        {"NOP    ", [](znHistory& h) { h.AddNop(3); }, 105},
        {"SETAT  ", [&](znHistory& h) { h.AddSetat(5, 33, value.Get()); }, 120},
        {"DELAT  ", [&](znHistory& h) { h.AddDelat(5, 33, value.Get()); }, 140},
        {"CHGAT  ",
         [&](znHistory& h) { h.AddChgat(5, 33, "V$Colour", 0, 1, value.Get(), value.Get()); }, 161},
        {"MVFS   ", [](znHistory& h) { h.AddMvfs(1, 2, 3, 4, 5); }, 187},
        {"KVFS   ", [](znHistory& h) { h.AddKvfs(1, 2, 3, 4, 5); }, 203},
        {"MEV    ", [](znHistory& h) { h.AddMev(1, 2, 3, 4, 5); }, 219},
        {"KEV    ", [](znHistory& h) { h.AddKev(1, 2, 3, 4, 5); }, 235},
        {"MVE    ", [](znHistory& h) { h.AddMve(1, 2, 3, 4, 5); }, 251},
        {"KVE    ", [](znHistory& h) { h.AddKve(1, 2, 3, 4, 5); }, 267},
        {"SVME   ", [](znHistory& h) { h.AddSvme(1, 2, 3, 4, 5, 6); }, 283},
        {"JVKE   ", [](znHistory& h) { h.AddJvke(1, 2, 3, 4, 5, 6); }, 300},
        {"MEF    ", [](znHistory& h) { h.AddMef(1, 2, 3, 4, 5, 6, 7); }, 317},
        {"KEF    ", [](znHistory& h) { h.AddKef(1, 2, 3, 4, 5, 6, 7); }, 334},
        {"KEMR   ", [](znHistory& h) { h.AddKemr(1, 2, 3, 4, 5, 6); }, 351},
        {"MEKR   ", [](znHistory& h) { h.AddMekr(1, 2, 3, 4, 5, 6); }, 368},
        {"KFMRH  ", [](znHistory& h) { h.AddKfmrh(1, 2, 3); }, 384},
        {"MFKRH  ", [](znHistory& h) { h.AddMfkrh(1, 2, 3); }, 399},
        {"RINGMV ", [](znHistory& h) { h.AddRingmv(1, 2, 3, 4, 1); }, 415},
        {"XCHGHF ", [](znHistory& h) { h.AddXchghf(1); }, 431},
    };
    for (const Recorder& r : recorders) {
        SCOPED_TRACE(r.tag);
        try {
            r.add(*history_);
            ADD_FAILURE() << "recorded while closed";
        } catch (const znErrHstClosed& e) {
            EXPECT_STREQ(e.File(), "znHistory");
            EXPECT_EQ(e.Line(), r.line);
        }
        EXPECT_EQ(history_->First()->RecordCount(), 0);

        history_->Open(0);
        history_->SetState(znHistory::kLocked);
        r.add(*history_);
        EXPECT_EQ(history_->Current()->RecordCount(), 0);
        history_->SetState(znHistory::kOpen);
        r.add(*history_);
        ASSERT_EQ(history_->Current()->RecordCount(), 1);
        const znOpData* rec = history_->Current()->Record(0);
        EXPECT_STREQ(rec->Name(0), r.tag);
        EXPECT_EQ(rec->RefCount(), 1u);  // the node's reference is the only one
        history_->Close();
    }
    // The model itself is recorded as id 0.
    history_->Open(0);
    history_->AddSetat(77, ZN_KIND_MODEL, value.Get());
    history_->AddChgat(77, ZN_KIND_MODEL, "V$Colour", 0, 1, value.Get(), value.Get());
    EXPECT_EQ(static_cast<const znOpSetat*>(history_->Current()->Record(0))->ElemId(), 0);
    EXPECT_EQ(static_cast<const znOpChgat*>(history_->Current()->Record(1))->ElemId(), 0);
    EXPECT_THROW(history_->AddSetat(1, 33, nullptr), znErrInvAttr);
    history_->Close();
}

TEST_F(znHistoryTest, BackUndoesNewestFirstAndForwardRedoesOldestFirst) {
    history_->Open(0);
    history_->AddMev(4, 5, 6, 3, 2);
    history_->AddMef(1, 2, 3, 4, 5, 6, 7);
    history_->Close();
    EXPECT_EQ(Chain(), (std::vector<int>{1, 2}));
    EXPECT_EQ(history_->Current()->RecordCount(), 2);

    history_->Back();
    EXPECT_EQ(TakeLog(), (Strings{"Kef 1 2 3 4 5 6 7", "Kev 4 5 6 3 2"}));
    EXPECT_EQ(history_->Current()->Id(), 1);
    EXPECT_EQ(history_->State(), znHistory::kClosed);
    history_->Forward();
    EXPECT_EQ(TakeLog(), (Strings{"Mev 4 5 6 3 2", "Mef 1 2 3 4 5 6 7"}));
    EXPECT_EQ(history_->Current()->Id(), 2);
}

TEST_F(znHistoryTest, NodeNumbersAreNeverReused) {
    Steps({1});
    history_->Back();
    Steps({2});
    EXPECT_EQ(Chain(), (std::vector<int>{1, 3}));
    EXPECT_EQ(history_->NodeCounter(), 3);
}

TEST_F(znHistoryTest, RedoChainOnOpen) {
    const struct Case {
        const char* label;
        int keep;
        bool cancel;
        std::vector<int> chain;
        int current;
    } cases[] = {
        {"Open(0) deletes it", 0, false, {1, 4}, 4},
        {"Open(1) and Cancel bring it back", 1, true, {1, 2, 3}, 1},
        {"Open(1) and Close delete it", 1, false, {1, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Recreate();
        Steps({1, 2});
        history_->Back();
        history_->Back();
        const znHistoryNode* two = Node(2);
        TakeLog();
        history_->Open(c.keep);
        history_->AddMev(9, 0, 0, 0, 0);
        if (c.cancel) {
            history_->Cancel();
            EXPECT_EQ(TakeLog(), (Strings{"Kev 9 0 0 0 0"}));
            EXPECT_EQ(Node(2), two);  // the same nodes, with their records
            EXPECT_EQ(Texts(Node(3)), (Strings{Mev(2)}));
        } else {
            history_->Close();
        }
        EXPECT_EQ(Chain(), c.chain);
        EXPECT_EQ(history_->Current()->Id(), c.current);
        EXPECT_EQ(history_->State(), znHistory::kClosed);
    }
}

TEST_F(znHistoryTest, CancelAfterReopenUndoesTheWholeNode) {
    Steps({1, 2});
    history_->Reopen();
    history_->AddMev(3, 0, 0, 0, 0);
    TakeLog();
    history_->Cancel();
    EXPECT_EQ(TakeLog(), (Strings{"Kev 3 0 0 0 0", "Kev 2 0 0 0 0"}));
    EXPECT_EQ(Chain(), (std::vector<int>{1, 2}));
    EXPECT_EQ(history_->Current()->Id(), 2);
}

TEST_F(znHistoryTest, Merge) {
    const struct Case {
        int count;
        std::vector<int> chain;
        Strings records;
    } cases[] = {
        {1, {1, 2, 4}, {Mev(3), Mev(4)}},
        {2, {1, 4}, {Mev(2), Mev(3), Mev(4)}},
        {10, {1, 4}, {Mev(2), Mev(3), Mev(4)}},  // clamped: the first node is never merged
        {0, {1, 2, 3, 4}, {Mev(4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Recreate();
        Steps({2, 3, 4});
        history_->Merge(c.count);
        EXPECT_EQ(Chain(), c.chain);
        EXPECT_EQ(history_->Current()->Id(), 4);
        EXPECT_EQ(Texts(history_->Current()), c.records);
        // The records changed hands: the joined step holds the one reference each had.
        for (int i = 0; i < history_->Current()->RecordCount(); ++i)
            EXPECT_EQ(history_->Current()->Record(i)->RefCount(), 1u) << i;
        // The joined step undoes as one.
        TakeLog();
        history_->Back();
        EXPECT_EQ(TakeLog().size(), c.records.size());
    }
    // Nothing to join: the current node directly follows the first node.
    Recreate();
    Steps({2, 3});
    history_->Back();
    history_->Merge(1);
    EXPECT_EQ(Chain(), (std::vector<int>{1, 2, 3}));
}

TEST_F(znHistoryTest, Prune) {
    const struct Case {
        const char* label;
        int backs;  // undone steps before the prune, from five nodes
        int direction;
        int count;
        std::vector<int> chain;
    } cases[] = {
        {"forward past one", 3, 0, 1, {1, 2, 3}},
        {"forward, all after", 3, 0, 0, {1, 2}},
        {"forward, beyond the end", 3, 0, 10, {1, 2, 3, 4, 5}},
        {"backward past one", 0, 1, 1, {4, 5}},
        {"backward, all before", 0, 1, 0, {5}},
        {"backward to the first node", 0, 1, 4, {1, 2, 3, 4, 5}},
        {"backward beyond the start", 0, 1, 10, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Recreate();
        Steps({2, 3, 4, 5});
        for (int i = 0; i < c.backs; ++i)
            history_->Back();
        history_->Prune(c.direction, c.count);
        EXPECT_EQ(Chain(), c.chain);
        // A node that became the first keeps its number and table, not its records.
        if (history_->First()->Id() != 1) {
            EXPECT_EQ(history_->First()->RecordCount(), 0);
        }
    }
}

TEST_F(znHistoryTest, MarksNumberAndRemove) {
    history_->Open(0);
    EXPECT_EQ(history_->NextMark(), 1);
    history_->AddMev(5, 0, 0, 0, 0);
    EXPECT_EQ(history_->NextMark(), 2);
    history_->AddMev(6, 0, 0, 0, 0);
    EXPECT_EQ(history_->MarkDepth(), 2);
    EXPECT_EQ(Texts(history_->Current()), (Strings{Nop(1), Mev(5), Nop(2), Mev(6)}));

    const znOpData* before = history_->Current()->Record(2);
    history_->RemoveMark(7);  // not there: nothing changes
    EXPECT_EQ(history_->Current()->Record(2), before);
    EXPECT_EQ(history_->MarkDepth(), 2);
    history_->RemoveMark(2);
    EXPECT_EQ(Texts(history_->Current()), (Strings{Nop(1), Mev(5), Nop(-1), Mev(6)}));
    EXPECT_EQ(history_->MarkDepth(), 1);
    EXPECT_EQ(history_->State(), znHistory::kOpen);
    // The marks were replayed as markers only, newest first; nothing else ran.
    EXPECT_EQ(TakeLog(), (Strings{"Nop 2", "Nop 1", "Nop 2"}));
    history_->Close();
    // A new step numbers its marks from 1 again.
    history_->Open(0);
    EXPECT_EQ(history_->NextMark(), 1);
}

TEST_F(znHistoryTest, DropToMark) {
    history_->Open(0);
    history_->AddMev(1, 0, 0, 0, 0);
    history_->NextMark();
    history_->AddMev(2, 0, 0, 0, 0);
    history_->NextMark();
    history_->AddMev(3, 0, 0, 0, 0);
    history_->AddMev(4, 0, 0, 0, 0);
    TakeLog();
    // An inner mark.
    history_->DropToMark(2);
    EXPECT_EQ(TakeLog(), (Strings{"Kev 4 0 0 0 0", "Kev 3 0 0 0 0", "Nop 2"}));
    EXPECT_EQ(Texts(history_->Current()), (Strings{Mev(1), Nop(1), Mev(2)}));
    EXPECT_EQ(history_->MarkDepth(), 1);
    EXPECT_EQ(history_->State(), znHistory::kOpen);

    // A mark that is not live in the step would undo the whole step: refused.
    for (int mark : {2, 5, 0, -1}) {
        SCOPED_TRACE(mark);
        EXPECT_THROW(history_->DropToMark(mark), znErrInvNumber);
        EXPECT_EQ(Texts(history_->Current()), (Strings{Mev(1), Nop(1), Mev(2)}));
        EXPECT_TRUE(TakeLog().empty());
    }

    // An outer mark takes the inner ones with it.
    history_->NextMark();
    history_->AddMev(5, 0, 0, 0, 0);
    TakeLog();
    history_->DropToMark(1);
    EXPECT_EQ(Texts(history_->Current()), (Strings{Mev(1)}));
    EXPECT_EQ(history_->MarkDepth(), 0);
    EXPECT_EQ(TakeLog(), (Strings{"Kev 5 0 0 0 0", "Nop 3", "Kev 2 0 0 0 0", "Nop 1"}));
}

// A record that fails in the middle of a replay leaves the model where the operation
// started and the history in the state it was in.
TEST_F(znHistoryTest, FailedReplayIsRolledBack) {
    const struct Case {
        const char* label;
        std::function<void(znHistory&)> prepare;
        std::function<void(znHistory&)> call;
        Strings log;  // executor calls before and after the failing one
        int state;
        int current;
        Strings records;
        int depth;
    } cases[] = {
        {"Back",
         [](znHistory&) {},
         [](znHistory& h) { h.Back(); },
         {"Kev 3 0 0 0 0", "Mev 3 0 0 0 0"},
         znHistory::kClosed,
         2,
         {Mev(1), Mev(2), Mev(3)},
         0},
        {"Forward",
         [](znHistory& h) { h.Back(); },
         [](znHistory& h) { h.Forward(); },
         {"Mev 1 0 0 0 0", "Kev 1 0 0 0 0"},
         znHistory::kClosed,
         1,
         {Mev(1), Mev(2), Mev(3)},
         0},
        {"Cancel",
         [](znHistory& h) {
             h.Reopen();
             h.NextMark();
         },
         [](znHistory& h) { h.Cancel(); },
         {},
         znHistory::kOpen,
         2,
         {Mev(1), Mev(2), Mev(3), Nop(1)},
         1},
        {"DropToMark",
         [](znHistory& h) {
             h.Reopen();
             h.NextMark();
             h.AddMev(4, 0, 0, 0, 0);
             h.AddMev(5, 0, 0, 0, 0);
         },
         [](znHistory& h) { h.DropToMark(1); },
         {"Kev 5 0 0 0 0", "Mev 5 0 0 0 0"},
         znHistory::kOpen,
         2,
         {Mev(1), Mev(2), Mev(3), Nop(1), Mev(4), Mev(5)},
         1},
        {"RemoveMark",
         [](znHistory& h) {
             h.Reopen();
             h.NextMark();
         },
         [](znHistory& h) { h.RemoveMark(1); },
         {},
         znHistory::kOpen,
         2,
         {Mev(1), Mev(2), Mev(3), Nop(1)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Recreate();
        history_->Open(0);
        history_->AddMev(1, 0, 0, 0, 0);
        history_->AddMev(2, 0, 0, 0, 0);
        history_->AddMev(3, 0, 0, 0, 0);
        history_->Close();
        c.prepare(*history_);
        TakeLog();
        // The second executor call fails (the first one for a cancel or mark removal,
        // whose first call is the one that fails).
        FailAt(c.log.empty() ? 1 : 2);
        EXPECT_THROW(c.call(*history_), znErrInvBasic);
        Replay().failAt = 0;
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(history_->State(), c.state);
        EXPECT_EQ(history_->Current()->Id(), c.current);
        const znHistoryNode* step = Node(2);
        EXPECT_EQ(Texts(step), c.records);
        EXPECT_EQ(history_->MarkDepth(), c.depth);
        // And the history goes on working.
        c.call(*history_);
        if (history_->State() == znHistory::kOpen) history_->Close();
    }
}

// An undo that fails at a record brings the records after it forward again, each on its
// own: one that cannot go forward keeps none after it from going.
TEST_F(znHistoryTest, FailedUndoRedoesEveryLaterRecordPastOneThatFails) {
    history_->Open(0);
    for (int m : {1, 2, 3, 4})
        history_->AddMev(m, 0, 0, 0, 0);
    history_->Close();
    TakeLog();
    // Kev 4 and Kev 3 go, Kev 2 fails; forward again, Mev 3 fails and Mev 4 goes.
    FailAt(3);
    Replay().failAgainAt = 4;
    EXPECT_THROW(history_->Back(), znErrInvBasic);
    Replay().failAt = 0;
    Replay().failAgainAt = 0;
    EXPECT_EQ(TakeLog(), (Strings{"Kev 4 0 0 0 0", "Kev 3 0 0 0 0", "Mev 4 0 0 0 0"}));
    EXPECT_EQ(history_->Current()->Id(), 2);
    EXPECT_EQ(history_->State(), znHistory::kClosed);
}

TEST_F(znHistoryTest, DeletingAHistoryDeletesEveryNode) {
    Steps({1, 2, 3});
    history_->Back();
    history_->Back();
    history_->Open(1);  // a redo chain set aside
    history_->AddMev(4, 0, 0, 0, 0);
    znHistory::Delete(model_);
    EXPECT_EQ(model_->History(), nullptr);
    EXPECT_EQ(model_->HistoryMode(), 0);
    history_ = nullptr;  // the leak checker sees what was left
}

}  // namespace
