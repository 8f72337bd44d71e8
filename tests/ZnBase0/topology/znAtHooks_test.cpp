// The default hook rules of attribute types on real topology: the Euler module's hook
// protocol runs the raw steps, and the values end where the rules put them.
#include <functional>
#include <string>

#include "ShapeKit.h"
#include "znAtValues.h"
#include "znGroup.h"

namespace {

using shapetest::EulerTest;

znAtDataPtr IntValue(const char* name, int x) {
    znAtDataPtr v(new znAtInt(name));
    v->SetValues(&x, 1);
    return v;
}

class HookRuleTest : public EulerTest {
  protected:
    void SetUp() override {
        EulerTest::SetUp();
        for (const char* name : {"E@Rnd", "F@Col", "S@Tag", "V@Pos", "H@Uv", "L@Lp", "_@All"}) {
            const znAtDataPtr type(new znAtInt(name));
            zn_World->RegisterAttrType(type.Get());
        }
        StartRecording();
    }
    static znAtData& Type(const char* name) {
        static znAtDataPtr held;
        held = zn_World->FindAttrType(name);
        return *held;
    }
    static void Put(znElem* e, const char* name, int x) { e->SetAttr(IntValue(name, x).Get()); }
    static int Get(const znElem* e, const char* name) {
        const znAtDataPtr v = e->GetAttr(name);
        return v ? *static_cast<const int*>(v->Data()) : -1;
    }
    // Undo and redo of the open step give back the model before and after it.
    void ExpectReplays(const std::string& before) {
        const std::string after = Dump();
        topo::CloseStep(model_);
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), before);
        topo::RedoStep(model_);
        EXPECT_EQ(Dump(), after);
    }
};

TEST_F(HookRuleTest, SplitEdgeSharesTheValueAndTheModuleHandsTheRuleItsArguments) {
    const topo::Lamina lamina = topo::MakeLamina(model_, 3);
    znEdge* edge = topo::EdgesOf(lamina.shell).front();
    Put(edge, "E@Rnd", 7);
    topo::CloseStep(model_);
    const std::string before = Dump();
    topo::OpenStep(model_);
    znHalfEdge* g = edge->FirstHalfEdge();
    znEuler0::RunMve(g, [&] { topo::SplitEdge(edge); });
    znHalfEdge* h = g->Prev()->Mate();
    ASSERT_NE(h->Edge(), h->Prev()->Edge());
    EXPECT_EQ(h->Edge()->GetAttr("E@Rnd").Get(), h->Prev()->Edge()->GetAttr("E@Rnd").Get());
    EXPECT_EQ(Get(h->Edge(), "E@Rnd"), 7);
    ExpectReplays(before);
}

TEST_F(HookRuleTest, KillVertexEdgeKeepsOnlyAgreeingValues) {
    struct Case {
        const char* name;
        int stays, goes;  // -1: no value
        int b, c;         // degenerate flags of the staying and the going edge
        int expected;
    };
    const Case cases[] = {
        {"equal", 3, 3, 0, 0, 3},
        {"different", 3, 4, 0, 0, -1},
        {"only the survivor", 3, -1, 0, 0, -1},
        {"survivor degenerate takes the other's", 3, 4, 1, 0, 4},
        {"survivor degenerate, other without", 3, -1, 1, 0, -1},
        {"going edge degenerate", 3, 4, 0, 1, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const topo::Lamina lamina = topo::MakeLamina(model_, 3);
        znEdge* edge = topo::EdgesOf(lamina.shell).front();
        const topo::EdgeMade split = topo::SplitEdge(edge);
        znHalfEdge* e = split.second;  // leaves the new vertex of two edges
        ASSERT_NE(e->Prev()->Edge(), e->Edge());
        znEdge* l = e->Prev()->Edge();
        znEdge* f = e->Edge();
        if (k.stays >= 0) Put(l, "E@Rnd", k.stays);
        if (k.goes >= 0) Put(f, "E@Rnd", k.goes);
        if (k.b == 0 && k.c == 0) {
            znEuler0::RunKve(e, [&] { topo::KillVertexEdge(e); });
        } else {
            Type("E@Rnd").BeforeKve(e, k.b, k.c);
            EXPECT_FALSE(f->GetAttr("E@Rnd"));
        }
        EXPECT_EQ(Get(l, "E@Rnd"), k.expected);
    }
}

TEST_F(HookRuleTest, MakeAndKillEdgeFaceCarryFaceValues) {
    // The new face of a split shares the value; joining keeps it only when both agree.
    const topo::Lamina lamina = topo::MakeLamina(model_, 4);
    znFace* face = lamina.made;
    Put(face, "F@Col", 2);
    std::vector<znHalfEdge*> hs = topo::HalfEdgesOf(face->OuterLoop());
    znHalfEdge* a = hs[0];
    znHalfEdge* b = hs[2];
    const auto* spy = &Type("F@Col");
    (void)spy;
    znEuler0::RunMef(a, b, [&] { topo::MakeEdgeFace(a, b); });
    znHalfEdge* d = b->Prev();
    znFace* other = d->Mate()->Face();
    ASSERT_NE(d->Face(), other);
    EXPECT_EQ(d->Face()->GetAttr("F@Col").Get(), other->GetAttr("F@Col").Get());

    struct Case {
        const char* name;
        int stays, goes, expected;
    };
    for (const Case& k : {Case{"equal", 2, 2, 2}, Case{"different", 2, 5, -1}}) {
        SCOPED_TRACE(k.name);
        znHalfEdge* q = d->Mate();
        znHalfEdge* s = d;
        Put(s->Face(), "F@Col", k.stays);
        Put(q->Face(), "F@Col", k.goes);
        znFace* survivor = s->Face();
        znEuler0::RunKef(s, q, [&] { topo::KillEdgeFace(q); });
        EXPECT_EQ(Get(survivor, "F@Col"), k.expected);
        if (k.expected < 0) break;
        // Split again for the next case.
        hs = topo::HalfEdgesOf(survivor->OuterLoop());
        a = hs[0];
        b = hs[2];
        znEuler0::RunMef(a, b, [&] { topo::MakeEdgeFace(a, b); });
        d = b->Prev();
    }
}

TEST_F(HookRuleTest, DegenerateFacesSendTheValueToTheSideThatStays) {
    const topo::Lamina lamina = topo::MakeLamina(model_, 4);
    std::vector<znHalfEdge*> hs = topo::HalfEdgesOf(lamina.made->OuterLoop());
    const topo::FaceMade made = topo::MakeEdgeFace(hs[0], hs[2]);
    znHalfEdge* d = made.second->Prev() == made.first ? made.first : made.second;
    d = made.first;
    znHalfEdge* m = d->Mate();
    Put(d->Face(), "F@Col", 6);
    Put(d->Next()->Edge(), "E@Rnd", 8);
    // d's face degenerate: its value moves across, and d's edge takes the edge after d.
    Type("F@Col").AfterMef(d, m, 1, 0);
    Type("E@Rnd").AfterMef(d, m, 1, 0);
    EXPECT_FALSE(d->Face()->GetAttr("F@Col"));
    EXPECT_EQ(Get(m->Face(), "F@Col"), 6);
    EXPECT_EQ(Get(d->Edge(), "E@Rnd"), 8);
    // The other way round nothing moves.
    Put(d->Face(), "F@Col", 1);
    Type("F@Col").AfterMef(d, m, 0, 1);
    EXPECT_EQ(Get(d->Face(), "F@Col"), 1);
    EXPECT_EQ(Get(m->Face(), "F@Col"), 6);
    // Joining with a degenerate staying face: it takes the other's value.
    Type("F@Col").BeforeKef(d, m, 1, 0);
    EXPECT_EQ(Get(d->Face(), "F@Col"), 6);
    EXPECT_FALSE(m->Face()->GetAttr("F@Col"));
}

TEST_F(HookRuleTest, RingsCarryFaceAndShellValues) {
    const topo::RingFace rf = topo::MakeRingFace(model_);
    Put(rf.face, "F@Col", 3);
    znLoop* ring = rf.ring;
    znFace* made = znEuler0::RunMfkrh(ring, [&] {
        B().Mrklp(ring);
        return B().Mfkrh(ring);
    });
    ASSERT_EQ(made, rf.face);
    ASSERT_NE(ring->Face(), rf.face);
    EXPECT_EQ(ring->Face()->GetAttr("F@Col").Get(), rf.face->GetAttr("F@Col").Get());

    struct Case {
        const char* name;
        int keeps, goes, expected;
    };
    for (const Case& k : {Case{"different", 3, 4, -1}, Case{"none on the keeper", -1, 4, -1}}) {
        SCOPED_TRACE(k.name);
        znFace* g = ring->Face();
        if (k.keeps >= 0)
            Put(rf.face, "F@Col", k.keeps);
        else
            rf.face->RemoveAttr("F@Col");
        Put(g, "F@Col", k.goes);
        Type("F@Col").BeforeKfmrh(rf.face, ring);
        EXPECT_EQ(Get(rf.face, "F@Col"), k.expected);
        EXPECT_FALSE(g->GetAttr("F@Col"));
    }
    // Shells: only when the faces lie in different shells.
    znShell* other = topo::MakeShell(model_)->Vertex()->Shell();
    Put(rf.shell, "S@Tag", 1);
    Put(other, "S@Tag", 1);
    znFace* g = ring->Face();
    ASSERT_NE(g, nullptr);
    Type("S@Tag").AfterMfkrh(other->FaceRing(), ring);
    EXPECT_EQ(rf.shell->GetAttr("S@Tag").Get(), other->GetAttr("S@Tag").Get());
    Put(other, "S@Tag", 2);
    Type("S@Tag").BeforeKfmrh(other->FaceRing(), ring);
    EXPECT_FALSE(other->GetAttr("S@Tag")) << "the values disagreed";
    EXPECT_FALSE(rf.shell->GetAttr("S@Tag"));
}

TEST_F(HookRuleTest, KillsRemoveAndCopiesShare) {
    znShell* shell = topo::MakeShell(model_)->Vertex()->Shell();
    znShell* copy = topo::MakeShell(model_)->Vertex()->Shell();
    Put(shell, "S@Tag", 9);
    znEuler0::RunCopyShell(shell, [&] { return copy; });
    EXPECT_EQ(copy->GetAttr("S@Tag").Get(), shell->GetAttr("S@Tag").Get());
    Type("S@Tag").BeforeKillShell(copy);
    EXPECT_FALSE(copy->GetAttr("S@Tag"));
    Type("F@Col").BeforeKillShell(shell);
    EXPECT_TRUE(shell->GetAttr("S@Tag")) << "a face type leaves shells alone";
}

TEST_F(HookRuleTest, KindLetterSelectsTheElementsTouched) {
    const topo::Lamina lamina = topo::MakeLamina(model_, 3);
    const topo::EdgeMade strut =
        topo::MakeEdgeVertex(topo::HalfEdgesOf(lamina.made->OuterLoop())[0]);
    znHalfEdge* h = strut.second;  // leaves the strut's end vertex
    znElem* touched[] = {h->Edge(), h, h->Mate(), h->Vertex()};
    struct Case {
        const char* name;
        bool removed[4];
    };
    const Case cases[] = {
        {"E@Rnd", {true, false, false, false}},
        {"H@Uv", {false, true, true, false}},
        {"V@Pos", {false, false, false, true}},
        {"_@All", {true, true, true, true}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (znElem* e : touched)
            e->SetAttr(IntValue(k.name, 1).Get(), znElem::kAttrDirect);
        Type(k.name).BeforeKev(h);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(!touched[i]->GetAttr(k.name), k.removed[i]) << i;
        for (znElem* e : touched)
            e->RemoveAttr(k.name, znElem::kAttrDirect);
    }
}

}  // namespace
