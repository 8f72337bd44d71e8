#include "znHstOp0.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HistoryFixture.h"
#include "znError.h"

namespace {

using fakes::Log;
using histtest::Ints;
using histtest::Strings;
using histtest::TestElem;

// A handler type that logs its history hooks, and the model that was current then.
class LoggingHandler : public fakes::HandlerType {
  public:
    explicit LoggingHandler(const char* name) : HandlerType(name) {}
    bool failOpen = false;
    bool failClose = false;
    znModel* seen = nullptr;

    void OnHistoryOpen() override {
        seen = zn_World->CurrentModel();
        Log().push_back(std::string("open ") + Name());
        if (failOpen) throw znErrInvAttr("LoggingHandler", 1);
    }
    void OnHistoryClose() override {
        seen = zn_World->CurrentModel();
        Log().push_back(std::string("close ") + Name());
        if (failClose) throw znErrInvAttr("LoggingHandler", 2);
    }
};

class znHstOp0Test : public histtest::WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        hookA_ = new LoggingHandler("W$HookA");
        hookB_ = new LoggingHandler("W$HookB");
        Register(hookA_);
        Register(hookB_);
    }

    static znHstOp& Ops() { return *zn_World->HistoryOps(); }
    znHistory* History() const { return model_->History(); }

    // The model's 15 counters, in the model's order.
    std::vector<int> Counters() const {
        std::vector<int> c;
        for (int kind : kKinds)
            c.push_back(model_->IdCounter(kind));
        return c;
    }
    static std::vector<int> Table(const znHistoryNode* node) {
        std::vector<int> c;
        for (int kind : kKinds)
            c.push_back(node->IdOf(kind));
        return c;
    }
    void SetAllCounters(int value) {
        for (int kind : kKinds)
            model_->SetIdCounter(kind, value);
    }
    template <class E>
    static void ExpectError(const std::function<void()>& call, const char* file, int line) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const E& e) {
            EXPECT_STREQ(e.File(), file);
            EXPECT_EQ(e.Line(), line);
        }
    }

    static constexpr int kKinds[15] = {
        ZN_KIND_GROUP,     ZN_KIND_SHELL,  ZN_KIND_FACE,    ZN_KIND_LOOP,    ZN_KIND_EDGE,
        ZN_KIND_HALF_EDGE, ZN_KIND_VERTEX, ZN_KIND_SS,      ZN_KIND_CS,      ZN_KIND_SURFACE,
        ZN_KIND_CURVE,     ZN_KIND_POINT,  ZN_KIND_SF_DATA, ZN_KIND_CV_DATA, ZN_KIND_PT_DATA,
    };

    LoggingHandler* hookA_ = nullptr;
    LoggingHandler* hookB_ = nullptr;
};

TEST_F(znHstOp0Test, StepOfAModelWithoutHistory) {
    AddElem(ZN_KIND_VERTEX, 12);
    AddElem(ZN_KIND_CURVE, 7);
    SetAllCounters(99);
    zn_World->SetCurrentModel(nullptr);

    Ops().Open(model_, 0);
    EXPECT_EQ(History(), nullptr);
    EXPECT_EQ(TakeLog(), (Strings{"open W$HookB", "open W$HookA"}));  // last registered first
    EXPECT_EQ(hookA_->seen, model_);
    EXPECT_EQ(zn_World->CurrentModel(), nullptr);

    Ops().Close(model_);
    EXPECT_EQ(TakeLog(), (Strings{"close W$HookA", "close W$HookB"}));
    EXPECT_EQ(hookB_->seen, model_);
    EXPECT_EQ(zn_World->CurrentModel(), nullptr);
    // The counters come from the highest ids in the element table.
    EXPECT_EQ(model_->IdCounter(ZN_KIND_VERTEX), 12);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_CURVE), 7);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_SHELL), 0);
}

TEST_F(znHstOp0Test, KeptStepOfAModelWithoutHistory) {
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Close");
        SetAllCounters(5);
        Ops().Open(model_, 1);
        ASSERT_NE(History(), nullptr);
        EXPECT_TRUE(History()->IsTemporary());
        EXPECT_TRUE(History()->IsCancellable());
        EXPECT_EQ(History()->State(), znHistory::kOpen);
        // The step makes an element.
        model_->SetIdCounter(ZN_KIND_VERTEX, 6);
        History()->AddMev(1, 2, 3, 4, 6);
        AddElem(ZN_KIND_VERTEX, 6);
        TakeLog();
        if (cancel) {
            Ops().Cancel(model_);
            EXPECT_EQ(TakeLog(), (Strings{"Kev 1 2 3 4 6"}));  // no hook runs
            EXPECT_EQ(Counters(), std::vector<int>(15, 5));    // the first node's table
        } else {
            Ops().Close(model_);
            EXPECT_EQ(TakeLog(), (Strings{"close W$HookA", "close W$HookB"}));
            EXPECT_EQ(model_->IdCounter(ZN_KIND_VERTEX), 6);
        }
        EXPECT_EQ(History(), nullptr);
        EXPECT_EQ(model_->HistoryMode(), 0);
    }
}

TEST_F(znHstOp0Test, CancelRefusals) {
    ExpectError<znErrNoHistory>([&] { Ops().Cancel(model_); }, "znHstOp0", 148);
    znHistory::Create(model_);
    Ops().Open(model_, 0);
    ExpectError<znErrInvHistory>([&] { Ops().Cancel(model_); }, "znHstOp0", 150);
    Ops().Close(model_);
    // A history that a mark made is not cancellable either.
    znHistory::Delete(model_);
    Ops().NewMark();
    ExpectError<znErrInvHistory>([&] { Ops().Cancel(model_); }, "znHstOp0", 150);
}

TEST_F(znHstOp0Test, CloseRemovesTemporariesAndUndoKeepsThem) {
    Register(new znAtInt("V^Mark"));
    Register(new znAtInt("V$Keep"));
    znHistory::Create(model_);
    TestElem* vertex = AddElem(ZN_KIND_VERTEX, 3);
    TestElem* edge = AddElem(ZN_KIND_EDGE, 4);
    Ops().Open(model_, 0);
    vertex->SetAttr(Ints("V%RndPos", {1}).Get());
    vertex->SetAttr(Ints("V^Mark", {2}).Get());
    vertex->SetAttr(Ints("V$Keep", {3}).Get());
    edge->SetAttr(Ints("E%Seen", {4}).Get());
    model_->SetAttr(Ints("M%Scratch", {5}).Get());
    model_->SetAttr(Ints("M$Keep", {6}).Get());
    Ops().Close(model_);

    EXPECT_FALSE(vertex->GetAttr("V%RndPos"));
    EXPECT_FALSE(vertex->GetAttr("V^Mark"));
    EXPECT_TRUE(vertex->GetAttr("V$Keep"));
    EXPECT_FALSE(edge->GetAttr("E%Seen"));
    EXPECT_FALSE(model_->GetAttr("M%Scratch"));
    EXPECT_TRUE(model_->GetAttr("M$Keep"));
    EXPECT_FALSE(zn_World->FindAttrType("V^Mark"));
    EXPECT_TRUE(zn_World->FindAttrType("V$Keep"));

    // Undo and redo leave temporaries alone.
    vertex->SetAttr(Ints("V%RndPos", {1}).Get());
    model_->SetAttr(Ints("M%Scratch", {5}).Get());
    Ops().Undo(model_);
    Ops().Redo(model_);
    EXPECT_TRUE(vertex->GetAttr("V%RndPos"));
    EXPECT_TRUE(model_->GetAttr("M%Scratch"));
}

TEST_F(znHstOp0Test, CountersFollowTheCurrentNode) {
    znHistory::Create(model_);
    Ops().Open(model_, 0);
    AddElem(ZN_KIND_VERTEX, 3);
    AddElem(ZN_KIND_FACE, 8);
    History()->AddMvfs(1, 1, 8, 1, 3);
    Ops().Close(model_);
    const znHistoryNode* step = History()->Current();
    EXPECT_EQ(Counters(), Table(step));
    EXPECT_EQ(model_->IdCounter(ZN_KIND_VERTEX), 3);

    SetAllCounters(50);
    TakeLog();
    Ops().Undo(model_);
    EXPECT_EQ(Counters(), Table(History()->First()));
    // A new element after the undo gets the id the undone step had handed out.
    EXPECT_EQ(model_->NextId(ZN_KIND_VERTEX), 3 - 3 + 1);
    Ops().Redo(model_);
    EXPECT_EQ(Counters(), Table(step));
    EXPECT_EQ(zn_World->CurrentModel(), model_);
    EXPECT_EQ(TakeLog(), (Strings{"Kvfs 1 1 8 1 3", "Mvfs 1 1 8 1 3"}));  // no hook ran
}

TEST_F(znHstOp0Test, MarksOfAModelWithoutHistory) {
    const struct Case {
        const char* label;
        bool drop;
        Strings log;
    } cases[] = {
        {"EndMark keeps the change", false, {"Nop 1"}},
        {"DropMark undoes it", true, {"Kev 1 2 3 4 5", "Nop 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Ops().NewMark(), 1);
        ASSERT_NE(History(), nullptr);
        EXPECT_TRUE(History()->IsTemporary());
        EXPECT_FALSE(History()->IsCancellable());
        EXPECT_EQ(History()->State(), znHistory::kOpen);
        History()->AddMev(1, 2, 3, 4, 5);
        TakeLog();
        if (c.drop) {
            Ops().DropMark(1);
        } else {
            Ops().EndMark(1);
        }
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(History(), nullptr);
    }
    // Nested marks keep the history until the outer one ends.
    for (bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "nested drops" : "nested ends");
        const int outer = Ops().NewMark();
        const int inner = Ops().NewMark();
        EXPECT_EQ(inner, 2);
        drop ? Ops().DropMark(inner) : Ops().EndMark(inner);
        ASSERT_NE(History(), nullptr);
        EXPECT_EQ(History()->MarkDepth(), 1);
        drop ? Ops().DropMark(outer) : Ops().EndMark(outer);
        EXPECT_EQ(History(), nullptr);
    }
}

TEST_F(znHstOp0Test, MarkRefusals) {
    ExpectError<znErrInvNumber>([] { Ops().EndMark(0); }, "znHstOp0", 313);
    ExpectError<znErrInvNumber>([] { Ops().DropMark(-1); }, "znHstOp0", 337);
    ExpectError<znErrNoHistory>([] { Ops().EndMark(1); }, "znHstOp0", 315);
    ExpectError<znErrNoHistory>([] { Ops().DropMark(1); }, "znHstOp0", 339);
    ExpectError<znErrNoHistory>([&] { Ops().Undo(model_); }, "znHstOp0", 229);
    ExpectError<znErrNoHistory>([&] { Ops().Redo(model_); }, "znHstOp0", 263);
    // A history without an open step has no marks to hand out.
    znHistory::Create(model_);
    ExpectError<znErrHstClosed>([] { Ops().NewMark(); }, "znHistory", 1723);
    // Nothing to do without a history.
    znHistory::Delete(model_);
    Ops().Reopen(model_);
    Ops().Prune(model_, 0, 0);
    Ops().Merge(model_, 1);
    EXPECT_EQ(History(), nullptr);
}

TEST_F(znHstOp0Test, OpenClose) {
    // A temporary history is left alone.
    Ops().NewMark();
    const znHistoryNode* open = History()->Current();
    Ops().OpenClose();
    EXPECT_EQ(History()->Current(), open);
    EXPECT_EQ(History()->State(), znHistory::kOpen);
    Ops().EndMark(1);

    znHistory::Create(model_);
    Ops().Open(model_, 1);
    History()->AddMev(1, 2, 3, 4, 5);
    SetAllCounters(9);
    const znHistoryNode* step = History()->Current();
    Ops().OpenClose();
    EXPECT_EQ(Table(step), std::vector<int>(15, 9));
    EXPECT_EQ(step->RecordCount(), 1);
    EXPECT_NE(History()->Current(), step);
    EXPECT_EQ(History()->Current()->Prev(), step);
    EXPECT_EQ(History()->Current()->RecordCount(), 0);
    EXPECT_EQ(History()->State(), znHistory::kOpen);
    EXPECT_FALSE(History()->IsCancellable());
    Ops().Close(model_);

    // Without an open step it refuses before the committed node's table changes.
    const std::vector<int> table = Table(History()->Current());
    SetAllCounters(77);
    ExpectError<znErrHstClosed>([] { Ops().OpenClose(); }, "znHistory", 1471);
    EXPECT_EQ(Table(History()->Current()), table);
}

TEST_F(znHstOp0Test, RefusedOpenLeavesTheStepAsItWas) {
    znHistory::Create(model_);
    Ops().Open(model_, 0);
    ExpectError<znErrHstOpened>([&] { Ops().Open(model_, 1); }, "znHistory", 1415);
    EXPECT_FALSE(History()->IsCancellable());
    ExpectError<znErrInvHistory>([&] { Ops().Cancel(model_); }, "znHstOp0", 150);
    // A refused close of a closed history does not write into the committed node.
    Ops().Close(model_);
    const std::vector<int> table = Table(History()->Current());
    AddElem(ZN_KIND_SHELL, 40);
    ExpectError<znErrHstClosed>([&] { Ops().Close(model_); }, "znHistory", 1471);
    EXPECT_EQ(Table(History()->Current()), table);
}

TEST_F(znHstOp0Test, FailingHookLeavesNoStepAndRestoresTheCurrentModel) {
    hookA_->failOpen = true;
    EXPECT_THROW(Ops().Open(model_, 1), znErrInvAttr);
    EXPECT_EQ(History(), nullptr);  // the temporary history is gone again
    EXPECT_EQ(zn_World->CurrentModel(), model_);

    znHistory::Create(model_);
    zn_World->SetCurrentModel(nullptr);
    EXPECT_THROW(Ops().Open(model_, 0), znErrInvAttr);
    EXPECT_EQ(History()->State(), znHistory::kClosed);
    EXPECT_EQ(History()->Current(), History()->First());
    EXPECT_EQ(zn_World->CurrentModel(), nullptr);

    // A failing close hook leaves the step open for the caller to end.
    hookA_->failOpen = false;
    hookA_->failClose = true;
    Ops().Open(model_, 0);
    EXPECT_THROW(Ops().Close(model_), znErrInvAttr);
    EXPECT_EQ(History()->State(), znHistory::kOpen);
    EXPECT_EQ(zn_World->CurrentModel(), nullptr);
    hookA_->failClose = false;
    Ops().Close(model_);
    EXPECT_EQ(History()->State(), znHistory::kClosed);
}

}  // namespace
