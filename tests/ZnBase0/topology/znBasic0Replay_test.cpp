// Undo and redo: every recorded change replays through the executors into exactly the
// model it came from, ids, ring orders, heads and counters included; the executors pin
// the counters to the recorded ids and refuse records that name nothing.
#include <functional>

#include "TopologyKit.h"
#include "znAtValues.h"
#include "znElHash.h"
#include "znGroup.h"

namespace {

using namespace topo;
using topotest::PrimitiveTest;

znBasic0& B() {
    return Basic0();
}

struct Step {
    const char* name;
    // Builds the scene in a step of its own; returns the change made in the next step.
    std::function<std::function<void()>(znModel*)> scene;
};

std::vector<znHalfEdge*> Top(znModel* m) {
    return HalfEdgesOf(MakeCube(m).top->OuterLoop());
}

std::function<void()> Raw(std::function<void()> f) {
    return f;
}

// Registers an int type of the name with the world, which then holds it alone.
void Register(const char* name) {
    const znAtDataPtr held(new znAtInt(name));
    zn_World->RegisterAttrType(held.Get());
}

const Step kSteps[] = {
    {"NOP", [](znModel* m) { return Raw([m] { B().Nop(5, m); }); }},
    {"MVFS",
     [](znModel* m) {
         MakeCube(m);
         return Raw([m] { B().Mvfs(m); });
     }},
    {"KVFS",
     [](znModel* m) {
         MakeCube(m);
         znHalfEdge* he = B().Mvfs(m);
         return Raw([he] { B().Kvfs(he); });
     }},
    {"MEV on a vertex loop",
     [](znModel* m) {
         znHalfEdge* he = B().Mvfs(m);
         return Raw([he] { B().Mev(he); });
     }},
    {"MEV",
     [](znModel* m) {
         znHalfEdge* he = Top(m)[0];
         B().Mrkhflp(he);
         B().Mrkhfvx(he);
         return Raw([he] { B().Mev(he); });
     }},
    {"KEV",
     [](znModel* m) {
         const EdgeMade strut = MakeEdgeVertex(Top(m)[0]);
         return Raw([strut] { B().Kev(strut.second); });
     }},
    // Kills between makes from the same half-edge: the records after each kill name
    // elements made after it.
    {"edges made and killed in turn from one half-edge",
     [](znModel* m) {
         znHalfEdge* he = Top(m)[0];
         return Raw([he] {
             for (int i = 0; i < 3; ++i)
                 KillEdgeVertex(MakeEdgeVertex(he).second);
             MakeEdgeVertex(MakeEdgeVertex(he).second);
         });
     }},
    {"KEV of the only edge",
     [](znModel* m) {
         const EdgeMade e = MakeEdgeVertex(B().Mvfs(m));
         return Raw([e] { B().Kev(e.second); });
     }},
    {"MVE",
     [](znModel* m) {
         znHalfEdge* he = Top(m)[1]->Edge()->FirstHalfEdge();
         B().Mrkhfvx(he);
         return Raw([he] { B().Mve(he); });
     }},
    {"KVE",
     [](znModel* m) {
         const EdgeMade split = SplitEdge(Top(m)[1]->Edge());
         return Raw([split] { B().Kve(split.second); });
     }},
    {"SVME",
     [](znModel* m) {
         const std::vector<znHalfEdge*> fan = Fan(Top(m)[0]->Vertex());
         B().Mrkhfvx(fan[0]);
         return Raw([fan] { B().Svme(fan[0], fan[2]); });
     }},
    {"SVME(a, a)",
     [](znModel* m) {
         znHalfEdge* a = Top(m)[0];
         B().Mrkhfvx(a);
         return Raw([a] { B().Svme(a, a); });
     }},
    {"JVKE",
     [](znModel* m) {
         const std::vector<znHalfEdge*> fan = Fan(Top(m)[0]->Vertex());
         const EdgeMade made = SplitVertex(fan[0], fan[1]);
         return Raw([made] { B().Jvke(made.second, made.first); });
     }},
    {"JVKE of a strut",
     [](znModel* m) {
         znHalfEdge* a = Top(m)[0];
         const EdgeMade made = SplitVertex(a, a);
         return Raw([made] { B().Jvke(made.second, made.first); });
     }},
    {"MEF",
     [](znModel* m) {
         const std::vector<znHalfEdge*> top = Top(m);
         B().Mrkhflp(top[0]);
         B().Mrkhfvx(top[0]);
         B().Mrkhfvx(top[2]);
         return Raw([top] { B().Mef(top[0], top[2]); });
     }},
    {"MEF(a, a) on a vertex loop",
     [](znModel* m) {
         znHalfEdge* a = B().Mvfs(m);
         return Raw([a] { B().Mef(a, a); });
     }},
    {"KEF",
     [](znModel* m) {
         const std::vector<znHalfEdge*> top = Top(m);
         const FaceMade made = MakeEdgeFace(top[1], top[3]);
         return Raw([made] { B().Kef(made.first, made.second); });
     }},
    {"KEF of a one-edge loop",
     [](znModel* m) {
         const std::vector<znHalfEdge*> top = Top(m);
         const FaceMade made = MakeEdgeFace(top[1], top[1]);
         return Raw([made] { B().Kef(made.first, made.second); });
     }},
    {"KEMR of a strut",
     [](znModel* m) {
         const EdgeMade strut = MakeEdgeVertex(Top(m)[0]);
         B().Mrkhflp(strut.first);
         B().Mrkhfvx(strut.first);
         return Raw([strut] { B().Kemr(strut.first, strut.second); });
     }},
    {"MEKR",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         znHalfEdge* p = HalfEdgesOf(r.face->OuterLoop())[1];
         znHalfEdge* q = HalfEdgesOf(r.ring)[3];
         B().Mrkhflp(p);
         B().Mrkhflp(q);
         B().Mrkhfvx(p);
         B().Mrkhfvx(q);
         return Raw([p, q] { B().Mekr(p, q); });
     }},
    {"KFMRH",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         B().Mrkfc(r.inner, 0);
         return Raw([r] { B().Kfmrh(r.face, r.inner->OuterLoop()); });
     }},
    {"MFKRH",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         return Raw([r] { B().Mfkrh(r.ring); });
     }},
    {"RINGMV to another face",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         return Raw([r] { B().Ringmv(r.ring, r.inner, nullptr); });
     }},
    {"RINGMV to the outer loop",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         return Raw([r] { B().Ringmv(r.ring, r.face, nullptr); });
     }},
    {"XCHGHF",
     [](znModel* m) {
         znEdge* e = Top(m)[2]->Edge();
         return Raw([e] { B().Xchghf(e); });
     }},
    {"MRKFC, MRKED, MRKVX relinking",
     [](znModel* m) {
         const Cube c = MakeCube(m);
         return Raw([c] {
             B().Mrkfc(FacesOf(c.shell)[1], 1);
             B().Mrkfc(FacesOf(c.shell).back(), 1);
             B().Mrked(EdgesOf(c.shell)[5], 1);
             B().Mrkvx(VerticesOf(c.shell)[3], 0);
             B().Mrkvx(VerticesOf(c.shell)[2], 1);
         });
     }},
    {"MRKSHL, MRKLP, MRKHFLP, MRKHFVX",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         MakeCube(m);
         return Raw([r] {
             B().Mrkshl(r.shell);
             B().Mrklp(r.face->OuterLoop());
             B().Mrkhflp(HalfEdgesOf(r.ring)[2]);
             B().Mrkhfvx(Fan(r.ring->FirstHalfEdge()->Vertex())[1]);
         });
     }},
    {"SETAT, CHGAT, DELAT",
     [](znModel* m) {
         const Cube c = MakeCube(m);
         const znAtDataPtr size(new znAtInt("F$Size"));
         const int one = 1;
         size->SetValues(&one, 1);
         B().Setat(c.top, size.Get());
         return Raw([c, m] {
             const znAtDataPtr colour(new znAtInt("V$Colour"));
             const int rgb[3] = {1, 2, 3};
             colour->SetValues(rgb, 3);
             B().Setat(c.top->OuterLoop()->FirstHalfEdge()->Vertex(), colour.Get());
             const znAtDataPtr more(new znAtInt("V$Colour"));
             const int tail[2] = {7, 8};
             more->SetValues(tail, 2);
             B().Chgat(c.top->OuterLoop()->FirstHalfEdge()->Vertex(), more.Get(), 1, 0);
             B().Delat(c.top, "F$Size");
             const znAtDataPtr name(new znAtInt("M$Name"));
             B().Setat(m, name.Get());
         });
     }},
    {"a cube by helpers, marks and all", [](znModel* m) { return Raw([m] { MakeCube(m); }); }},
    {"a face with a ring", [](znModel* m) { return Raw([m] { MakeRingFace(m); }); }},
};

class ReplayTest : public PrimitiveTest {
  protected:
    void SetUp() override {
        PrimitiveTest::SetUp();
        Register("V$Colour");
        Register("F$Size");
        Register("M$Name");
    }
};

TEST_F(ReplayTest, EachChangeUndoesToTheModelBeforeAndRedoesToTheModelAfter) {
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        try {
            znHistory::Create(model_);
            OpenStep(model_);
            const std::function<void()> change = step.scene(model_);
            CloseStep(model_);
            const std::string before = Dump();
            OpenStep(model_);
            ASSERT_NO_THROW(change());
            CloseStep(model_);
            const std::string after = Dump();
            if (std::string(step.name) != "NOP") {
                ASSERT_NE(after, before);
            }
            for (int round = 0; round < 2; ++round) {
                ASSERT_NO_THROW(UndoStep(model_));
                EXPECT_EQ(Dump(), before);
                EXPECT_EQ(Check(), "");
                ASSERT_NO_THROW(RedoStep(model_));
                EXPECT_EQ(Dump(), after);
                EXPECT_EQ(Check(), "");
            }
            // The scene's own step undoes to nothing.
            UndoStep(model_);
            UndoStep(model_);
            EXPECT_EQ(model_->ElementTable()->LiveCount(), 0);
            DeleteShells(model_);
            model_->RemoveAttr("M$Name", znElem::kAttrDirect);
            for (int kind : {ZN_KIND_SHELL, ZN_KIND_FACE, ZN_KIND_LOOP, ZN_KIND_EDGE,
                             ZN_KIND_HALF_EDGE, ZN_KIND_VERTEX})
                model_->SetIdCounter(kind, 0);
        } catch (const znError& e) {
            FAIL() << e.Name() << " " << e.File() << " " << e.Line();
        }
    }
}

// Steps merged into one node can give a new half-edge the id of one that a step before it
// killed (each close lowers the counters to the ids in use): one replay then meets the id
// on two half-edges in turn, and must find the new one under it.
TEST_F(ReplayTest, AMergedStepReplaysAKilledHalfEdgesIdTakenAgain) {
    znHistory::Create(model_);
    OpenStep(model_);
    znHalfEdge* he = Top(model_)[0];
    CloseStep(model_);
    const std::string before = Dump();

    OpenStep(model_);
    const EdgeMade strut = MakeEdgeVertex(he);
    const EdgeMade outer = MakeEdgeVertex(strut.second);
    CloseStep(model_);
    const int killedId = strut.second->Id();
    OpenStep(model_);
    KillEdgeVertex(outer.second);
    KillEdgeVertex(strut.second);
    CloseStep(model_);
    OpenStep(model_);
    const EdgeMade again = MakeEdgeVertex(he);
    MakeEdgeVertex(again.second);
    CloseStep(model_);
    ASSERT_EQ(again.second->Id(), killedId);
    zn_World->HistoryOps()->Merge(model_, 2);
    const std::string after = Dump();

    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_THROW(UndoStep(model_));
        EXPECT_EQ(Dump(), before);
        ASSERT_NO_THROW(RedoStep(model_));
        EXPECT_EQ(Dump(), after);
        EXPECT_EQ(Check(), "");
    }
}

// ---- the executors --------------------------------------------------------------------------

class ExecutorTest : public PrimitiveTest {
  protected:
    // A lamina of four: half-edges 1 to 8, edges 1 to 4, vertices 1 to 4; half-edge 7
    // heads its loop and its vertex.
    void SetUp() override {
        PrimitiveTest::SetUp();
        MakeLamina(model_, 4);
        he7_ = static_cast<znHalfEdge*>(model_->ElementTable()->Find(ZN_KIND_HALF_EDGE, 7));
        ASSERT_NE(he7_, nullptr);
        B().Mrkhflp(he7_);
        B().Mrkhfvx(he7_);
    }
    znElem* Find(int kind, int id) const { return model_->ElementTable()->Find(kind, id); }
    void SetCounters(int he, int edge, int vertex) {
        model_->SetIdCounter(ZN_KIND_HALF_EDGE, he);
        model_->SetIdCounter(ZN_KIND_EDGE, edge);
        model_->SetIdCounter(ZN_KIND_VERTEX, vertex);
    }
    std::vector<int> Counters() const {
        return {model_->IdCounter(ZN_KIND_HALF_EDGE), model_->IdCounter(ZN_KIND_EDGE),
                model_->IdCounter(ZN_KIND_VERTEX)};
    }

    znHalfEdge* he7_ = nullptr;
};

TEST_F(ExecutorTest, MevGetsItsRecordedIdsAndTheCountersEndAtTheLarger) {
    const struct Case {
        int he, edge, vertex;    // counters before
        std::vector<int> after;  // counters after
    } cases[] = {
        {50, 30, 20, {50, 30, 20}},
        {10, 5, 3, {41, 12, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.he);
        SetCounters(c.he, c.edge, c.vertex);
        Executors().ExecMev(7, 40, 41, 12, 9);
        auto* e = static_cast<znEdge*>(Find(ZN_KIND_EDGE, 12));
        ASSERT_NE(e, nullptr);
        ASSERT_NE(Find(ZN_KIND_VERTEX, 9), nullptr);
        EXPECT_EQ(e->Shell()->VertexRing()->Id(), 9);
        EXPECT_EQ(he7_->Prev()->Id(), 40);
        EXPECT_EQ(he7_->Prev()->Prev()->Id(), 41);
        EXPECT_EQ(Counters(), c.after);
        EXPECT_EQ(Check(), "");
        Executors().ExecKev(7, 40, 41, 12, 9);
        EXPECT_EQ(Find(ZN_KIND_EDGE, 12), nullptr);
    }
}

TEST_F(ExecutorTest, MvfsPinsFiveCountersEachEndingAtTheLarger) {
    const int kinds[] = {ZN_KIND_HALF_EDGE, ZN_KIND_SHELL, ZN_KIND_FACE, ZN_KIND_LOOP,
                         ZN_KIND_VERTEX};
    const int before[] = {8, 100, 1, 90, 2};
    for (int i = 0; i < 5; ++i)
        model_->SetIdCounter(kinds[i], before[i]);
    Executors().ExecMvfs(60, 7, 70, 80, 6);
    const int recorded[] = {60, 7, 70, 80, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(Find(kinds[i], recorded[i]), nullptr) << kinds[i];
        EXPECT_EQ(model_->IdCounter(kinds[i]), std::max(before[i], recorded[i])) << kinds[i];
    }
}

// A record that names no element of its kind, or asks for an id that is taken, is
// refused before anything changes; so is one whose operation refuses, and the counters
// it pinned are back where they were.
TEST_F(ExecutorTest, RecordsThatNameNothingAreRefusedAndLeaveTheModelAsItWas) {
    Register("V$Colour");
    znAtDataPtr value(new znAtInt("V$Colour"));
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"no such half-edge", [] { Executors().ExecMev(99, 40, 41, 12, 9); }},
        {"an edge's id for a half-edge", [] { Executors().ExecKev(1, 4, 3, 2, 1); }},
        {"id 0", [] { Executors().ExecXchghf(0); }},
        {"a negative id", [] { Executors().ExecMrkfc(-3, 1, 0); }},
        {"a taken edge id", [] { Executors().ExecMev(7, 40, 41, 3, 9); }},
        {"a taken half-edge id", [] { Executors().ExecMev(7, 2, 41, 12, 9); }},
        {"two equal half-edge ids", [] { Executors().ExecMev(7, 40, 40, 12, 9); }},
        {"a taken shell id", [] { Executors().ExecMvfs(60, 1, 70, 80, 60); }},
        {"a taken loop id", [] { Executors().ExecKemr(1, 2, 3, 4, 1, 9); }},
        {"a taken face id", [] { Executors().ExecMfkrh(1, 1, 2); }},
        {"a taken face id for a new face", [] { Executors().ExecMef(7, 7, 40, 41, 1, 70, 12); }},
        {"a taken loop id for a new face", [] { Executors().ExecMef(7, 7, 40, 41, 70, 1, 12); }},
        {"a taken edge id for a new face", [] { Executors().ExecMef(7, 7, 40, 41, 70, 70, 2); }},
        {"a taken vertex id for a split edge", [] { Executors().ExecMve(7, 40, 41, 12, 3); }},
        {"no such loop", [] { Executors().ExecRingmv(77, 1, 77, 2, 0); }},
        {"no such face", [] { Executors().ExecKfmrh(12, 1, 12); }},
        {"no such group", [] { Executors().ExecMrkgrp(5, 1); }},
        {"no such vertex", [] { Executors().ExecMrkvx(40, 1, 1); }},
        {"an attribute on nothing",
         [value] { Executors().ExecSetat(12, ZN_KIND_EDGE, value.Get()); }},
        {"an attribute on a kind of no element",
         [value] { Executors().ExecDelat(1, 99, value.Get()); }},
        {"no value", [] { Executors().ExecSetat(1, ZN_KIND_EDGE, nullptr); }},
        {"an operation that refuses", [] { Executors().ExecMev(2, 40, 41, 12, 9); }},
        {"an operation that refuses, half-edges pinned",
         [] { Executors().ExecMvfs(60, 7, 70, 80, 0); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        const std::string before = Dump();
        EXPECT_THROW(call(), znErrInvBasic);
        EXPECT_EQ(Dump(), before);
    }
}

// A history read from a file may have lowered the half-edge counter under ids in use. A
// record whose new half-edges carry the ids right after the counter is still refused, with
// nothing changed, when one of them is taken, and carried out when both are free.
TEST_F(ExecutorTest, HalfEdgeIdsRightAfterALoweredCounterAreRefusedWhenTaken) {
    using Exec = std::function<void()>;
    const struct Case {
        const char* name;
        int counter;
        Exec call;
        Exec takeBack;  // null: the call is refused
    } cases[] = {
        {"MEV, both taken", 1, [] { Executors().ExecMev(7, 3, 2, 12, 9); }, nullptr},
        {"MEV, the second taken", 6, [] { Executors().ExecMev(7, 8, 7, 12, 9); }, nullptr},
        {"MEV, the first taken", 7, [] { Executors().ExecMev(7, 9, 8, 12, 9); }, nullptr},
        {"MEF, both taken", 1, [] { Executors().ExecMef(7, 7, 2, 3, 70, 70, 12); }, nullptr},
        {"MEF, the second taken", 6, [] { Executors().ExecMef(7, 7, 7, 8, 70, 70, 12); },
         nullptr},
        {"MEV, both free", 8, [] { Executors().ExecMev(7, 10, 9, 12, 9); },
         [] { Executors().ExecKev(7, 10, 9, 12, 9); }},
        {"MEF, both free", 8, [] { Executors().ExecMef(7, 7, 9, 10, 70, 70, 12); },
         [] { Executors().ExecKef(7, 7, 9, 10, 70, 70, 12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model_->SetIdCounter(ZN_KIND_HALF_EDGE, c.counter);
        const std::string before = Dump();
        if (!c.takeBack) {
            EXPECT_THROW(c.call(), znErrInvBasic);
            EXPECT_EQ(Dump(), before);
            EXPECT_EQ(model_->IdCounter(ZN_KIND_HALF_EDGE), c.counter);
            continue;
        }
        c.call();
        EXPECT_EQ(Check(), "");
        const auto* e = static_cast<const znEdge*>(Find(ZN_KIND_EDGE, 12));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->FirstHalfEdge()->Id() + e->SecondHalfEdge()->Id(), 19);
        EXPECT_EQ(model_->IdCounter(ZN_KIND_HALF_EDGE), 10);
        c.takeBack();
        EXPECT_EQ(Find(ZN_KIND_EDGE, 12), nullptr);
        EXPECT_EQ(Check(), "");
    }
}

TEST_F(ExecutorTest, MarksMakeTheFirstIdTheHead) {
    znShell* shell = he7_->Vertex()->Shell();
    const znFace* other = shell->LastFace();
    Executors().ExecMrkfc(other->Id(), shell->FaceRing()->Id(), 1);
    EXPECT_EQ(shell->FaceRing(), other);
    Executors().ExecMrkhflp(8, 7);
    EXPECT_EQ(Find(ZN_KIND_HALF_EDGE, 8),
              static_cast<znHalfEdge*>(Find(ZN_KIND_HALF_EDGE, 8))->Loop()->FirstHalfEdge());
    Executors().ExecMrkvx(2, 0, 0);
    EXPECT_EQ(shell->VertexRing()->Id(), 2);
}

TEST_F(ExecutorTest, SetatPutsAFreshCloneOnTheModelForKind42) {
    Register("M$Name");
    const znAtDataPtr value(new znAtInt("M$Name"));
    const int count = value->Count();
    Executors().ExecSetat(12345, ZN_KIND_MODEL, value.Get());
    const znAtDataPtr put = model_->GetAttr("M$Name");
    ASSERT_TRUE(put);
    EXPECT_NE(put.Get(), value.Get());
    EXPECT_EQ(value->Count(), count);
    EXPECT_EQ(value->RefCount(), 1);
    Executors().ExecDelat(0, ZN_KIND_MODEL, value.Get());
    EXPECT_FALSE(model_->GetAttr("M$Name"));
}

}  // namespace
