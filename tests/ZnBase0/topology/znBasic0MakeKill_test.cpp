// Every make primitive leaves the ring heads exactly as its kill primitive demands them:
// the kill, called at once with what the make made and no mark in between, is accepted
// and gives back the structure the make started from, ring orders and heads included.
#include <functional>

#include "TopologyKit.h"
#include "znAtValues.h"
#include "znElHash.h"
#include "znLoop.h"

namespace {

using namespace topo;
using topotest::PrimitiveTest;

struct Case {
    const char* name;
    // Builds the scene and moves the heads the make needs (marks are part of the scene).
    std::function<void(znModel*)> prepare;
    // The make, then the kill given what the make made.
    std::function<void(znModel*)> make;
    std::function<void(znModel*)> kill;
};

znBasic0& B() {
    return Basic0();
}
znShell* Shell(znModel* m) {
    return m->FirstShell();
}
znEdge* NewEdge(znModel* m) {
    return Shell(m)->EdgeRing();
}

// The scenes share their elements with the make and kill steps through these.
struct Scene {
    znHalfEdge* a = nullptr;
    znHalfEdge* b = nullptr;
    znEdge* edge = nullptr;
    znLoop* loop = nullptr;
    znFace* face = nullptr;
    znFace* other = nullptr;
    int loopId = 0;
} s;

// A cube with the half-edges of its top face's loop in order.
std::vector<znHalfEdge*> CubeTop(znModel* m) {
    const Cube c = MakeCube(m);
    s.face = c.top;
    return HalfEdgesOf(c.top->OuterLoop());
}

void HeadLoopAndVertex(znHalfEdge* he) {
    B().Mrkhflp(he);
    B().Mrkhfvx(he);
}

void MefHeads(znHalfEdge* a, znHalfEdge* b) {
    B().Mrkhflp(a);
    if (a->Vertex() != b->Vertex()) B().Mrkhfvx(a);
    B().Mrkhfvx(b);
}

void MekrHeads(znHalfEdge* p, znHalfEdge* q) {
    s.loopId = q->Loop()->Id();
    B().Mrklp(q->Loop());
    B().Mrkhflp(p);
    B().Mrkhflp(q);
    if (p->Vertex() != q->Vertex()) B().Mrkhfvx(p);
    B().Mrkhfvx(q);
}

// KEMR makes its loop with the next loop id; the replay of a recorded step pins the
// counter so that it is the id of the loop MEKR killed, and so does this kill.
void KemrAgain(znModel* m) {
    m->SetIdCounter(ZN_KIND_LOOP, s.loopId - 1);
    B().Kemr(NewEdge(m)->FirstHalfEdge(), NewEdge(m)->SecondHalfEdge());
}

const Case kCases[] = {
    {"MVFS beside a cube, KVFS", [](znModel* m) { MakeCube(m); },
     [](znModel* m) { s.a = B().Mvfs(m); }, [](znModel*) { B().Kvfs(s.a); }},
    {"MEV on a vertex loop, KEV",
     [](znModel* m) {
         MakeCube(m);
         s.a = B().Mvfs(m);
     },
     [](znModel*) { B().Mev(s.a); }, [](znModel* m) { B().Kev(NewEdge(m)->SecondHalfEdge()); }},
    {"MEV into a face, KEV",
     [](znModel* m) {
         s.a = CubeTop(m)[2];
         HeadLoopAndVertex(s.a);
     },
     [](znModel*) { B().Mev(s.a); }, [](znModel* m) { B().Kev(NewEdge(m)->SecondHalfEdge()); }},
    {"MEV at a strut's tip, KEV",
     [](znModel* m) {
         s.a = CubeTop(m)[1];
         s.a = MakeEdgeVertex(s.a).second;
         HeadLoopAndVertex(s.a);
     },
     [](znModel*) { B().Mev(s.a); }, [](znModel* m) { B().Kev(NewEdge(m)->SecondHalfEdge()); }},
    {"MVE, KVE",
     [](znModel* m) {
         s.edge = CubeTop(m)[3]->Edge();
         B().Mrkhfvx(s.edge->FirstHalfEdge());
     },
     [](znModel*) { B().Mve(s.edge->FirstHalfEdge()); },
     [](znModel* m) { B().Kve(NewEdge(m)->SecondHalfEdge()); }},
    {"MVE of a strut, KVE",
     [](znModel* m) {
         s.edge = MakeEdgeVertex(CubeTop(m)[0]).edge;
         B().Mrkhfvx(s.edge->FirstHalfEdge());
     },
     [](znModel*) { B().Mve(s.edge->FirstHalfEdge()); },
     [](znModel* m) { B().Kve(NewEdge(m)->SecondHalfEdge()); }},
    {"SVME of two neighbours in the fan, JVKE",
     [](znModel* m) {
         const std::vector<znHalfEdge*> fan = Fan(CubeTop(m)[0]->Vertex());
         s.a = fan[0];
         s.b = fan[1];
         B().Mrkhfvx(s.a);
     },
     [](znModel*) { B().Svme(s.a, s.b); },
     [](znModel* m) { B().Jvke(NewEdge(m)->SecondHalfEdge(), NewEdge(m)->FirstHalfEdge()); }},
    {"SVME round to the last of the fan, JVKE",
     [](znModel* m) {
         const std::vector<znHalfEdge*> fan = Fan(CubeTop(m)[1]->Vertex());
         s.a = fan[0];
         s.b = fan[2];
         B().Mrkhfvx(s.a);
     },
     [](znModel*) { B().Svme(s.a, s.b); },
     [](znModel* m) { B().Jvke(NewEdge(m)->SecondHalfEdge(), NewEdge(m)->FirstHalfEdge()); }},
    {"SVME(a, a) makes a strut, JVKE",
     [](znModel* m) {
         s.a = CubeTop(m)[2];
         B().Mrkhfvx(s.a);
     },
     [](znModel*) { B().Svme(s.a, s.a); },
     [](znModel* m) { B().Jvke(NewEdge(m)->SecondHalfEdge(), NewEdge(m)->FirstHalfEdge()); }},
    {"MEF across a face, KEF",
     [](znModel* m) {
         const std::vector<znHalfEdge*> top = CubeTop(m);
         s.a = top[0];
         s.b = top[2];
         MefHeads(s.a, s.b);
     },
     [](znModel*) { B().Mef(s.a, s.b); },
     [](znModel* m) { B().Kef(NewEdge(m)->FirstHalfEdge(), NewEdge(m)->SecondHalfEdge()); }},
    {"MEF between neighbours makes a two-edge face, KEF",
     [](znModel* m) {
         const std::vector<znHalfEdge*> top = CubeTop(m);
         s.a = top[3];
         s.b = top[0];
         MefHeads(s.a, s.b);
     },
     [](znModel*) { B().Mef(s.a, s.b); },
     [](znModel* m) { B().Kef(NewEdge(m)->FirstHalfEdge(), NewEdge(m)->SecondHalfEdge()); }},
    {"MEF(a, a) in a face makes a one-edge loop, KEF",
     [](znModel* m) {
         s.a = CubeTop(m)[1];
         MefHeads(s.a, s.a);
     },
     [](znModel*) { B().Mef(s.a, s.a); },
     [](znModel* m) { B().Kef(NewEdge(m)->FirstHalfEdge(), NewEdge(m)->SecondHalfEdge()); }},
    {"MEF(a, a) on a vertex loop, KEF",
     [](znModel* m) {
         MakeCube(m);
         s.a = B().Mvfs(m);
     },
     [](znModel*) { B().Mef(s.a, s.a); },
     [](znModel* m) { B().Kef(NewEdge(m)->FirstHalfEdge(), NewEdge(m)->SecondHalfEdge()); }},
    {"MEKR from the outer loop to a ring, KEMR",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         s.a = r.face->OuterLoop()->FirstHalfEdge()->Next();
         s.b = HalfEdgesOf(r.ring)[2];
         MekrHeads(s.a, s.b);
     },
     [](znModel*) { B().Mekr(s.a, s.b); }, KemrAgain},
    {"MEKR to a vertex loop, KEMR",
     [](znModel* m) {
         const std::vector<znHalfEdge*> top = CubeTop(m);
         znLoop* point = KillEdgeMakeRing(MakeEdgeVertex(top[0]).edge);
         s.a = top[2];
         s.b = point->FirstHalfEdge();
         MekrHeads(s.a, s.b);
     },
     [](znModel*) { B().Mekr(s.a, s.b); }, KemrAgain},
    {"MEKR from a vertex loop to a ring, KEMR",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         // A second ring of one vertex; the loop of four is the ring the edge goes to.
         znLoop* point =
             KillEdgeMakeRing(MakeEdgeVertex(r.face->OuterLoop()->FirstHalfEdge()).edge);
         s.a = point->FirstHalfEdge();
         s.b = r.ring->FirstHalfEdge();
         MekrHeads(s.a, s.b);
     },
     [](znModel*) { B().Mekr(s.a, s.b); }, KemrAgain},
    {"MFKRH, KFMRH",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         s.loop = r.ring;
         B().Mrklp(s.loop);
     },
     [](znModel*) { s.face = B().Mfkrh(s.loop); }, [](znModel*) { B().Kfmrh(s.face, s.loop); }},
    {"RINGMV makes a ring the outer loop, RINGMV back",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         s.loop = r.ring;
         s.face = r.face;
     },
     [](znModel*) {
         znLoop* old = nullptr;
         EXPECT_EQ(B().Ringmv(s.loop, s.face, &old), s.face);
         EXPECT_EQ(s.face->OuterLoop(), s.loop);
         s.loop = old;
     },
     [](znModel*) { B().Ringmv(s.loop, s.face, nullptr); }},
    {"RINGMV moves a ring to another face, RINGMV back",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         s.loop = r.ring;
         s.face = r.face;
         s.other = r.inner;
         B().Mrklp(s.loop);
     },
     [](znModel*) { EXPECT_EQ(B().Ringmv(s.loop, s.other, nullptr), s.face); },
     [](znModel*) { B().Ringmv(s.loop, s.face, nullptr); }},
    {"XCHGHF, XCHGHF", [](znModel* m) { s.edge = CubeTop(m)[1]->Edge(); },
     [](znModel*) { B().Xchghf(s.edge); }, [](znModel*) { B().Xchghf(s.edge); }},
    {"MEF whose new face takes the longer side of a 12-gon, KEF",
     [](znModel* m) {
         const std::vector<znHalfEdge*> loop = HalfEdgesOf(MakeLamina(m, 12).made->OuterLoop());
         s.a = loop[0];
         s.b = loop[10];
         MefHeads(s.a, s.b);
     },
     [](znModel*) { B().Mef(s.a, s.b); },
     [](znModel* m) { B().Kef(NewEdge(m)->FirstHalfEdge(), NewEdge(m)->SecondHalfEdge()); }},
};

// A split or merge of loops relabels the shorter side's half-edges; the loop objects may
// trade identities for it, unless a loop carries attributes. Either way the ids, faces and
// attributes stay where a walk of the longer side would leave them.
TEST_F(PrimitiveTest, ALoopSplitAtItsLongerSideKeepsItsIdAttributesAndFace) {
    for (const bool attribute : {false, true}) {
        SCOPED_TRACE(attribute);
        const Lamina lamina = MakeLamina(model_, 12);
        znLoop* loop = lamina.made->OuterLoop();
        const int id = loop->Id();
        if (attribute) {
            znAtDataPtr v(new znAtInt("L%Seen"));
            const int one = 1;
            v->SetValues(&one, 1);
            loop->SetAttr(v.Get(), znElem::kAttrDirect | znElem::kAttrNoHook);
        }
        const std::vector<znHalfEdge*> sides = HalfEdgesOf(loop);
        MefHeads(sides[0], sides[10]);
        B().Mef(sides[0], sides[10]);
        ASSERT_EQ(Check(), "");
        znLoop* kept = sides[10]->Loop();
        znLoop* made = sides[0]->Loop();
        EXPECT_EQ(kept->Id(), id);
        EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_LOOP, id), kept);
        EXPECT_EQ(kept->Face(), lamina.made);
        EXPECT_EQ(lamina.made->OuterLoop(), kept);
        EXPECT_EQ(made->Face()->OuterLoop(), made);
        EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_LOOP, made->Id()), made);
        EXPECT_EQ(HalfEdgesOf(made).size(), 11u);
        EXPECT_EQ(kept->GetAttr("L%Seen").Get() != nullptr, attribute);
        // The kill merges the long loop back into the short one's id.
        B().Kef(NewEdge(model_)->FirstHalfEdge(), NewEdge(model_)->SecondHalfEdge());
        ASSERT_EQ(Check(), "");
        EXPECT_EQ(sides[0]->Loop()->Id(), id);
        EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_LOOP, id), sides[0]->Loop());
        EXPECT_EQ(HalfEdgesOf(sides[0]->Loop()).size(), 12u);
        EXPECT_EQ(sides[0]->Loop()->GetAttr("L%Seen").Get() != nullptr, attribute);
        DeleteShells(model_);
    }
}

TEST_F(PrimitiveTest, EachKillTakesBackItsMakeFromTheHeadsTheMakeLeft) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        s = Scene{};
        c.prepare(model_);
        ASSERT_EQ(Check(), "");
        const std::string before = Structure();
        ASSERT_NO_THROW(c.make(model_));
        ASSERT_EQ(Check(), "");
        EXPECT_NE(Structure(), before);
        ASSERT_NO_THROW(c.kill(model_));
        EXPECT_EQ(Structure(), before);
        DeleteShells(model_);
    }
}

// The same pairs inside a step: the make records one record, the kill one more of the
// inverse class with the same fields. (KEMR names the loop it is about to make, which the
// history's replay pins to the id of the loop MEKR killed.)
TEST_F(PrimitiveTest, AMakeAndItsKillRecordTheSameFields) {
    const struct Pair {
        const char* name;
        std::size_t index;  // of kCases
        const char* make;
        const char* kill;
    } pairs[] = {
        {"MVFS", 0, "MVFS", "KVFS"}, {"MEV", 2, "MEV", "KEV"},        {"MVE", 4, "MVE", "KVE"},
        {"SVME", 6, "SVME", "JVKE"}, {"SVME", 8, "SVME", "JVKE"},     {"MEF", 9, "MEF", "KEF"},
        {"MEF", 12, "MEF", "KEF"},   {"MFKRH", 16, "MFKRH", "KFMRH"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        const Case& c = kCases[p.index];
        s = Scene{};
        c.prepare(model_);
        StartRecording();
        c.make(model_);
        c.kill(model_);
        ASSERT_EQ(Tags(), (topotest::Strings{p.make, p.kill}));
        EXPECT_EQ(Fields(0), Fields(1));
        DeleteShells(model_);
    }
}

}  // namespace
