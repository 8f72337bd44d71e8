// The group primitives: links and their sets, transformations, stamps, refusals that leave
// the model as it was, and the replay of their records.
#include <functional>
#include <string>

#include "GroupKit.h"
#include "TopologyKit.h"
#include "znElHash.h"
#include "znError.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znMatrix.h"
#include "znOpExec.h"
#include "znVector.h"

namespace {

using grouptest::Moved;
using grouptest::Turned;
using topotest::PrimitiveTest;
using topotest::Strings;

class GroupPrimitiveTest : public PrimitiveTest {
  protected:
    // The model does not destroy the groups it still holds.
    void TearDown() override {
        DropAll();
        PrimitiveTest::TearDown();
    }
    void DropAll() {
        grouptest::DropGroups(model_);
        topo::DeleteShells(model_);
    }
    znShell* NewShell() { return topo::MakeShell(model_)->Vertex()->Shell(); }
};

TEST_F(GroupPrimitiveTest, LinksFillBothSetsAndReleasesFreeEmptySets) {
    znGroup* a = B().Gengrp(model_);
    znGroup* b = B().Gengrp(model_);
    znShell* s = NewShell();
    EXPECT_EQ(b->Id(), a->Id() + 1);
    EXPECT_EQ(model_->FirstGroup(), b);

    B().Addgrp(a, b);
    B().Addshl(a, s);
    EXPECT_EQ(a->TestSetB(b), 1);
    EXPECT_EQ(b->TestSetA(a), 1);
    EXPECT_EQ(a->TestSetC(s), 1);
    EXPECT_EQ(s->Group(), a);

    B().Relgrp(a, b);
    B().Relshl(a, s);
    EXPECT_EQ(a->Children(), nullptr);
    EXPECT_EQ(b->Parents(), nullptr);
    EXPECT_EQ(a->Shells(), nullptr);
    EXPECT_EQ(s->Group(), nullptr);
    EXPECT_EQ(Check(), "");
}

TEST_F(GroupPrimitiveTest, LinksPassActiveMarksButNoChangeStamp) {
    const std::uint32_t mark = zn_World->AllocMark(1);
    ASSERT_NE(mark, 0u);
    znGroup* a = B().Gengrp(model_);
    znGroup* b = B().Gengrp(model_);
    znShell* s = NewShell();
    for (znElem* e : {static_cast<znElem*>(a), static_cast<znElem*>(b), static_cast<znElem*>(s)})
        e->ClearFlags(0xFFFF0000u);
    B().Addgrp(a, b);
    B().Addshl(a, s);
    for (znElem* e : {static_cast<znElem*>(a), static_cast<znElem*>(b), static_cast<znElem*>(s)}) {
        EXPECT_NE(e->Flags() & (mark << 16), 0u);
        EXPECT_EQ(e->Flags() & (2u << 16), 0u);
    }
}

TEST_F(GroupPrimitiveTest, TransformComposesAndCancels) {
    StartRecording();
    znGroup* g = B().Gengrp(model_);
    const znMatrix m = Turned(0.5);
    const znMatrix n = Moved(4, 0, 0);
    B().Trsgrp(g, m);
    ASSERT_NE(g->Transform(), nullptr);
    EXPECT_EQ(g->Transform()->IsEqual(m), 1);
    B().Trsgrp(g, n);
    EXPECT_EQ(g->Transform()->IsEqual(m * n), 1);
    EXPECT_EQ((*g->Transform() * *g->Inverse()).IsIdentity(), 1);

    znMatrix back = m * n;
    back.Inverse();
    B().Trsgrp(g, back);
    EXPECT_EQ(g->Transform(), nullptr);
    EXPECT_EQ(g->Inverse(), nullptr);

    // The identity changes nothing and records nothing, with or without a transform.
    const int records = RecordCount();
    B().Trsgrp(g, znMatrix());
    B().Trsgrp(g, m);
    B().Trsgrp(g, znMatrix());
    EXPECT_EQ(RecordCount(), records + 1);
    EXPECT_EQ(Tags(), (Strings{"GENGRP", "TRSGRP", "TRSGRP", "TRSGRP", "TRSGRP"}));
}

// Each refusal on the state it needs, built first; the refused call must change nothing
// and record nothing.
struct Refusal {
    const char* name;
    int line;
    std::function<std::function<void()>(znBasic0&, znModel*, znShell*)> prepare;
};

TEST_F(GroupPrimitiveTest, RefusalsLeaveModelAndHistoryAlone) {
    const Refusal cases[] = {
        {"no model", 35,
         [](znBasic0& b, znModel*, znShell*) { return [&b] { b.Gengrp(nullptr); }; }},
        {"not newest", 47,
         [](znBasic0& b, znModel* m, znShell*) {
             znGroup* old = b.Gengrp(m);
             b.Gengrp(m);
             return [&b, old] { b.Delgrp(old); };
         }},
        {"transformed", 53,
         [](znBasic0& b, znModel* m, znShell*) {
             znGroup* g = b.Gengrp(m);
             b.Trsgrp(g, Moved(1, 0, 0));
             return [&b, g] { b.Delgrp(g); };
         }},
        {"still linked", 59,
         [](znBasic0& b, znModel* m, znShell* s) {
             znGroup* g = b.Gengrp(m);
             b.Addshl(g, s);
             return [&b, g] { b.Delgrp(g); };
         }},
        {"link to itself", 65,
         [](znBasic0& b, znModel* m, znShell*) {
             znGroup* g = b.Gengrp(m);
             return [&b, g] { b.Addgrp(g, g); };
         }},
        {"link exists", 71,
         [](znBasic0& b, znModel* m, znShell*) {
             znGroup* g = b.Gengrp(m);
             znGroup* c = b.Gengrp(m);
             b.Addgrp(g, c);
             return [&b, g, c] { b.Addgrp(g, c); };
         }},
        {"no such link", 80,
         [](znBasic0& b, znModel* m, znShell*) {
             znGroup* g = b.Gengrp(m);
             znGroup* c = b.Gengrp(m);
             b.Addgrp(c, g);
             return [&b, g, c] { b.Relgrp(g, c); };
         }},
        {"shell in another group", 101,
         [](znBasic0& b, znModel* m, znShell* s) {
             znGroup* g = b.Gengrp(m);
             znGroup* other = b.Gengrp(m);
             b.Addshl(other, s);
             return [&b, g, s] { b.Addshl(g, s); };
         }},
        {"shell not a member", 110,
         [](znBasic0& b, znModel* m, znShell* s) {
             znGroup* g = b.Gengrp(m);
             znGroup* other = b.Gengrp(m);
             b.Addshl(other, s);
             return [&b, g, s] { b.Relshl(g, s); };
         }},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        StartRecording();
        const std::function<void()> op = c.prepare(B(), model_, NewShell());
        const std::string before = Dump();
        const int records = RecordCount();
        try {
            op();
            ADD_FAILURE() << "not refused";
        } catch (const znErrInvBasic& e) {
            EXPECT_EQ(e.Line(), c.line);
        }
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
        DropAll();
    }
}

TEST_F(GroupPrimitiveTest, SingularTransformRefusedUnchanged) {
    StartRecording();
    znGroup* g = B().Gengrp(model_);
    B().Trsgrp(g, Moved(1, 0, 0));
    const znMatrix before = *g->Transform();
    EXPECT_THROW(B().Trsgrp(g, grouptest::Singular()), znErrInvMatrix);
    EXPECT_EQ(g->Transform()->IsEqual(before), 1);
    EXPECT_EQ(RecordCount(), 2);
}

TEST_F(GroupPrimitiveTest, ClosedHistoryRefusesEveryOperation) {
    znHistory::Create(model_);
    topo::OpenStep(model_);
    znGroup* g = B().Gengrp(model_);
    znGroup* c = B().Gengrp(model_);
    znGroup* linked = B().Gengrp(model_);
    znShell* s = NewShell();
    znShell* member = NewShell();
    B().Addgrp(g, linked);
    B().Addshl(g, member);
    topo::CloseStep(model_);
    const std::string before = Dump();
    const int counter = model_->IdCounter(ZN_KIND_GROUP);
    const std::function<void()> ops[] = {
        [&] { B().Gengrp(model_); },
        [&] { B().Delgrp(linked); },
        [&] { B().Addgrp(g, c); },
        [&] { B().Relgrp(g, linked); },
        [&] { B().Addshl(g, s); },
        [&] { B().Relshl(g, member); },
        [&] { B().Trsgrp(g, Moved(1, 0, 0)); },
    };
    // linked heads the ring but is linked; it must be refused either way, unchanged.
    for (const auto& op : ops) {
        EXPECT_THROW(op(), znError);
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(model_->IdCounter(ZN_KIND_GROUP), counter);
    }
    // An unlinked newest group meets the closed history itself.
    topo::OpenStep(model_);
    znGroup* fresh = B().Gengrp(model_);
    topo::CloseStep(model_);
    EXPECT_THROW(B().Delgrp(fresh), znErrHstClosed);
}

TEST_F(GroupPrimitiveTest, RecordsReplayToEqualModels) {
    StartRecording();
    znShell* s = NewShell();
    topo::CloseStep(model_);
    const std::string start = Dump();

    topo::OpenStep(model_);
    znGroup* a = B().Gengrp(model_);
    znGroup* b = B().Gengrp(model_);
    B().Addgrp(a, b);
    B().Addshl(b, s);
    B().Trsgrp(b, Turned(0.25));
    EXPECT_EQ(Tags(), (Strings{"GENGRP", "GENGRP", "ADDGRP", "ADDSHL", "TRSGRP"}));
    EXPECT_EQ(Fields(2), std::to_string(a->Id()) + " " + std::to_string(b->Id()));
    EXPECT_EQ(Fields(3), std::to_string(b->Id()) + " " + std::to_string(s->Id()));
    topo::CloseStep(model_);
    const std::string made = Dump();
    const int bId = b->Id();

    topo::OpenStep(model_);
    B().Trsgrp(b, Moved(0, 0, 5));
    B().Relshl(b, s);
    B().Relgrp(a, b);
    B().Trsgrp(b, *b->Inverse());
    B().Delgrp(b);
    EXPECT_EQ(Tags(), (Strings{"TRSGRP", "RELSHL", "RELGRP", "TRSGRP", "DELGRP"}));
    topo::CloseStep(model_);
    const std::string killed = Dump();

    for (int round = 0; round < 2; ++round) {
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), made);
        auto* again = static_cast<znGroup*>(model_->ElementTable()->Find(ZN_KIND_GROUP, bId));
        ASSERT_NE(again, nullptr);
        ASSERT_NE(again->Transform(), nullptr);
        EXPECT_EQ(again->Transform()->IsEqual(Turned(0.25)), 1);
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), start);
        topo::RedoStep(model_);
        EXPECT_EQ(Dump(), made);
        topo::RedoStep(model_);
        EXPECT_EQ(Dump(), killed);
    }
}

// The inverse form of a record, read back, does what the record's undo does.
TEST_F(GroupPrimitiveTest, RedoOfTheInverseFormIsUndo) {
    StartRecording();
    znGroup* g = B().Gengrp(model_);
    znShell* s = NewShell();
    B().Addshl(g, s);
    B().Trsgrp(g, Turned(0.6));
    B().BuildOpPrototypes();
    const znHistoryNode& node = *History()->Current();
    History()->SetState(znHistory::kLocked);
    for (int i : {node.RecordCount() - 1, node.RecordCount() - 2}) {
        int length = 0;
        const std::unique_ptr<char[]> bytes = node.Records()[i]->Write(1, 1, length);
        std::string text(bytes.get(), static_cast<std::size_t>(length));
        text += "\n";
        int consumed = 0;
        const znRefPtr inverse =
            B().Prototypes().Lookup(1, 0, text.data(), static_cast<int>(text.size()), consumed);
        ASSERT_TRUE(inverse);
        inverse->Redo();
    }
    History()->SetState(znHistory::kOpen);
    EXPECT_EQ(g->Transform(), nullptr);
    EXPECT_EQ(s->Group(), nullptr);
    EXPECT_EQ(g->Shells(), nullptr);
}

TEST_F(GroupPrimitiveTest, ExecutorsRefuseIdsOfNoGroupOrShell) {
    znGroup* g = B().Gengrp(model_);
    znShell* s = NewShell();
    znOpExec& x = topo::Executors();
    const std::string before = Dump();
    const int missing = g->Id() + 5;
    const std::function<void()> ops[] = {
        [&] { x.ExecDelgrp(missing); },
        [&] { x.ExecAddgrp(g->Id(), missing); },
        [&] { x.ExecAddgrp(missing, g->Id()); },
        [&] { x.ExecRelgrp(g->Id(), 0); },
        // A shell id where a group id belongs, and the reverse.
        [&] { x.ExecAddshl(s->Id() + 10, s->Id()); },
        [&] { x.ExecAddshl(g->Id(), s->Id() + 10); },
        [&] { x.ExecRelshl(g->Id(), -1); },
        [&] { x.ExecTrsgrp(missing, Moved(1, 0, 0)); },
        [&] { x.ExecGengrp(g->Id()); },
        [&] { x.ExecGengrp(0); },
    };
    for (const auto& op : ops) {
        EXPECT_THROW(op(), znErrInvBasic);
        EXPECT_EQ(Dump(), before);
    }
}

}  // namespace
