// The edge entries' choice of operator, and the geometry the operators leave on what they
// make and keep.
#include "EulerTopoKit.h"
#include "znAtValues.h"
#include "znCvBez3.h"
#include "znCvLine.h"

namespace {

using eulertopo::At;
using eulertopo::EulerTopoTest;

class EulerCaseTest : public EulerTopoTest {
  protected:
    void SetUp() override {
        EulerTopoTest::SetUp();
        StartRecording();
    }
    // A free-form curve from a to b bulging upwards.
    static znCurve Bezier(const znVector& a, const znVector& b) {
        const znVector d = (b - a) * (1.0 / 3.0);
        const znVector up(0.0, 0.0, 0.5);
        return znCurve(new znCvBez3(a, a + d + up, a + d * 2.0 + up, b), 0.0);
    }
    // A free-form strut three units long from he's vertex; its half-edge leaving he's
    // vertex.
    znHalfEdge* FreeStrut(znHalfEdge* he) {
        const znVector a = he->Vertex()->Point()->Position();
        const znVector b = a + znVector(3, 0, 0);
        const znCurve c = Bezier(a, b);
        const znPoint end = At(b.GetX(), b.GetY(), b.GetZ());
        E().Mev(he, &end, &c);
        return he->Prev()->Mate();
    }
    // A free-form strut on a cube's top corner with a straight one on from its tip, which
    // thus has one edge of each kind: the straight strut's half-edge leaving the tip.
    znHalfEdge* MixedTip() {
        const topo::Cube c = Cube();
        znHalfEdge* tipOut = FreeStrut(c.top->OuterLoop()->FirstHalfEdge())->Next();
        const znVector tip = tipOut->Vertex()->Point()->Position();
        const znPoint beyond = At(tip.GetX(), tip.GetY() + 1.0, tip.GetZ());
        E().Mev(tipOut, &beyond, nullptr);
        return tipOut;
    }
    int ShellCount() const { return static_cast<int>(topo::ShellsOf(model_).size()); }
    // Runs the edge entry and checks what it reports and that the model stays sound.
    void Kill(znHalfEdge* he, znHalfEdge* o, znHalfEdge* want1, znHalfEdge* want2) {
        znHalfEdge* o1 = he;
        znHalfEdge* o2 = he;
        ASSERT_EQ(E().KillEdge(he, o, nullptr, &o1, &o2), 1);
        EXPECT_EQ(o1, want1);
        EXPECT_EQ(o2, want2);
        EXPECT_EQ(Invariants(), "");
    }
};

TEST_F(EulerCaseTest, KveBetweenStraightEdgesLeavesAnOwnedCurve) {
    const topo::Cube c = Cube();
    znHalfEdge* h = c.top->OuterLoop()->FirstHalfEdge();
    const int edges = static_cast<int>(topo::EdgesOf(c.shell).size());
    const znPoint p = At(0.5, 0.25, 1.0);
    E().Mve(h, &p);
    ASSERT_EQ(static_cast<int>(topo::EdgesOf(c.shell).size()), edges + 1);
    ASSERT_EQ(h->Vertex()->Point()->Position().GetY(), 0.25);
    EXPECT_EQ(Invariants(), "");
    znHalfEdge* survivor = h->Mate()->Next();
    znPoint out;
    E().Kve(h, &out);
    EXPECT_EQ(out.Position().GetY(), 0.25);
    EXPECT_EQ(static_cast<int>(topo::EdgesOf(c.shell).size()), edges);
    ASSERT_NE(survivor->Edge()->Curve(), nullptr);
    EXPECT_TRUE(survivor->Edge()->Curve()->IsOwned());
    EXPECT_EQ(survivor->Edge()->Curve()->Data(), nullptr);
    EXPECT_EQ(Invariants(), "");
}

TEST_F(EulerCaseTest, KveBetweenStraightAndFreeFormEdgesIsRefused) {
    znHalfEdge* tipOut = MixedTip();
    Refused("Kve: straight beside free-form", 778,
            [&] { E().Kve(tipOut->Prev()->Mate(), nullptr); });
    Refused("Kve: free-form beside straight", 778, [&] { E().Kve(tipOut, nullptr); });
}

// The attribute hooks of a kill run before it; a refusal decided by the geometry comes
// before them, so the attributes of what the kill would take stay.
TEST_F(EulerCaseTest, KveRefusedForCurvesItCannotJoinKeepsTheAttributes) {
    zn_World->RegisterAttrType(znAtDataPtr(new znAtInt("V$Tone")).Get());
    zn_World->RegisterAttrType(znAtDataPtr(new znAtInt("E$Rank")).Get());
    znHalfEdge* tipOut = MixedTip();
    const int one = 1;
    for (const char* name : {"V$Tone", "E$Rank"}) {
        znAtDataPtr v(new znAtInt(name));
        v->SetValues(&one, 1);
        E().SetAttribute(name[0] == 'V' ? static_cast<znElem*>(tipOut->Vertex())
                                        : static_cast<znElem*>(tipOut->Edge()),
                         v.Get());
    }
    Refused("Kve: free-form beside straight", 778, [&] { E().Kve(tipOut, nullptr); });
    Refused("Kve: straight beside free-form", 778,
            [&] { E().Kve(tipOut->Prev()->Mate(), nullptr); });
}

TEST_F(EulerCaseTest, MveAndKveOfFreeFormEdges) {
    const topo::Cube c = Cube();
    znHalfEdge* free = FreeStrut(c.top->OuterLoop()->FirstHalfEdge());
    znCurve whole;
    free->GetCurve(whole);
    const znVector a = free->Vertex()->Point()->Position();
    const znVector b = free->Next()->Vertex()->Point()->Position();
    // Split inside: the two pieces meet at the new vertex, and the kill joins them back.
    znVector mid;
    whole.Evaluate(0.5, &mid, nullptr, nullptr);
    const znPoint inside = At(mid.GetX(), mid.GetY(), mid.GetZ());
    E().Mve(free, &inside);
    EXPECT_EQ(Invariants(), "");
    znHalfEdge* first = free->Prev();
    ASSERT_FALSE(first->Edge()->Curve()->IsOwned());
    ASSERT_FALSE(free->Edge()->Curve()->IsOwned());
    E().Kve(free, nullptr);
    znCurve joined;
    first->GetCurve(joined);
    ASSERT_NE(joined.Data(), nullptr);
    EXPECT_FALSE(joined.IsOwned());
    znVector s, e;
    joined.StartPoint(&s);
    joined.EndPoint(&e);
    EXPECT_TRUE(s.IsEqual(a, 1e-9));
    EXPECT_TRUE(e.IsEqual(b, 1e-9));
    EXPECT_EQ(Invariants(), "");

    // Split at the far end: the whole curve goes to the new edge, and the old one keeps an
    // empty curve, owned, between two coinciding vertices.
    znHalfEdge* along = first;
    const znPoint end = At(b.GetX(), b.GetY(), b.GetZ());
    E().Mve(along, &end);
    znCurve made;
    along->Prev()->GetCurve(made);
    EXPECT_EQ(made.IsSame(joined, 0), 1);
    ASSERT_NE(along->Edge()->Curve(), nullptr);
    EXPECT_TRUE(along->Edge()->Curve()->IsOwned());
    EXPECT_EQ(along->Edge()->Curve()->Data(), nullptr);
    EXPECT_TRUE(along->Vertex()->Point()->Position().IsEqual(b, 1e-9));
    EXPECT_EQ(Invariants(), "");
}

TEST_F(EulerCaseTest, KfmrhAcrossTwoShellsMergesThem) {
    const topo::Cube c = Cube();
    const topo::Lamina l = topo::MakeLamina(model_, 4);
    Dress(l.shell, 5.0);
    const int vertices = static_cast<int>(topo::VerticesOf(c.shell).size());
    ASSERT_EQ(ShellCount(), 2);
    E().Kfmrh(c.top, l.made->OuterLoop());
    EXPECT_EQ(ShellCount(), 1);
    EXPECT_EQ(static_cast<int>(topo::VerticesOf(c.shell).size()), vertices + 4);
    EXPECT_EQ(topo::LoopsOf(c.top).size(), 2u);
    EXPECT_EQ(Invariants(), "");
}

TEST_F(EulerCaseTest, MfkrhSeparatesWhatNoLongerHangsTogether) {
    const topo::RingFace r = topo::MakeRingFace(model_);
    Dress(r.shell);
    const znShapeElem* shape = r.shell->Shape();
    const int type = shape->Type();
    const int kind = shape->ShapeKind();
    EXPECT_EQ(E().Mfkrh(r.ring), r.face);
    ASSERT_EQ(ShellCount(), 2);
    // The ring and the face inside it hang together only with each other now.
    znShell* ringSide = r.inner->Shell();
    ASSERT_NE(ringSide, r.face->Shell());
    EXPECT_EQ(r.ring->Face()->Shell(), ringSide);
    // The face that held the ring stays where it was; the ring's part is what moves out.
    EXPECT_EQ(r.face->Shell(), r.shell);
    for (znShell* s : topo::ShellsOf(model_)) {
        ASSERT_NE(s->Shape(), nullptr);
        EXPECT_EQ(s->Shape()->Type(), type);
        EXPECT_EQ(s->Shape()->ShapeKind(), kind);
    }
    EXPECT_EQ(Invariants(), "");
}

TEST_F(EulerCaseTest, KillEdgeOfLoneStruts) {
    // A shell of one strut goes with it.
    const znCurve line(new znCvLine(znVector(0, 0, 9), znVector(1, 0, 9)), 0.0);
    znHalfEdge* o1 = nullptr;
    znHalfEdge* o2 = nullptr;
    ASSERT_EQ(E().MakeEdge(nullptr, nullptr, &line, &o1, &o2, -1, 0), 1);
    ASSERT_EQ(ShellCount(), 1);
    Kill(o1, o2, nullptr, nullptr);
    EXPECT_EQ(ShellCount(), 0);
    // A strut standing as a ring in a face is cut out of it and goes with its shell.
    const topo::Cube c = Cube();
    ASSERT_EQ(E().MakeEdge(nullptr, nullptr, &line, &o1, &o2, -1, 0), 1);
    E().Kfmrh(c.top, o1->Loop());
    ASSERT_EQ(ShellCount(), 1);
    Kill(o1, o2, nullptr, nullptr);
    EXPECT_EQ(ShellCount(), 1);
    EXPECT_EQ(topo::LoopsOf(c.top).size(), 1u);
    // The separation may move either part into the new shell; the cube's is what stays.
    EXPECT_EQ(static_cast<int>(topo::VerticesOf(c.top->Shell()).size()), 8);
}

TEST_F(EulerCaseTest, KillEdgeOfStrutsLoopsAndRings) {
    const topo::Cube c = Cube();
    // A strut named from its tip: its tip goes.
    znHalfEdge* h = c.top->OuterLoop()->FirstHalfEdge();
    const znPoint p = At(0.5, 0.5, 2.0);
    E().Mev(h, &p, nullptr);
    znHalfEdge* tip = h->Prev();
    Kill(tip, tip->Mate(), nullptr, h);
    // A bridge between a face's outer loop and its ring: the ring comes back.
    const topo::RingFace r = topo::MakeRingFace(model_);
    Dress(r.shell, 5.0);
    znHalfEdge* outer = r.face->OuterLoop()->FirstHalfEdge();
    E().Mekr(outer, r.ring->FirstHalfEdge(), nullptr);
    znHalfEdge* bridge = outer->Prev();
    ASSERT_EQ(bridge->Loop(), bridge->Mate()->Loop());
    Kill(bridge, bridge->Mate(), bridge->Mate()->Next(), bridge->Next());
    EXPECT_EQ(topo::LoopsOf(r.face).size(), 2u);
    // A loop of one edge, named from either side: the same half-edge comes back twice.
    for (bool loneFirst : {false, true}) {
        SCOPED_TRACE(loneFirst ? "lone half-edge first" : "lone half-edge second");
        znHalfEdge* a = c.bottom->OuterLoop()->FirstHalfEdge();
        E().Mef(a, a, nullptr);
        znHalfEdge* kept = a->Prev();
        znHalfEdge* lone = kept->Mate();
        ASSERT_EQ(lone->Next(), lone);
        const int faces = static_cast<int>(topo::FacesOf(c.shell).size());
        if (loneFirst)
            Kill(lone, kept, a, a);
        else
            Kill(kept, lone, a, a);
        EXPECT_EQ(static_cast<int>(topo::FacesOf(c.shell).size()), faces - 1);
    }
}

TEST_F(EulerCaseTest, MevWithoutCurveTiesAnOwnedOne) {
    const topo::Cube c = Cube();
    znHalfEdge* h = c.top->OuterLoop()->FirstHalfEdge();
    const znPoint p = At(0.5, 0.5, 2.0);
    E().Mev(h, &p, nullptr);
    const znEdge* e = h->Prev()->Edge();
    ASSERT_NE(e->Curve(), nullptr);
    EXPECT_TRUE(e->Curve()->IsOwned());
    EXPECT_EQ(h->Prev()->Vertex()->Point()->Position().GetZ(), 2.0);
    EXPECT_EQ(Invariants(), "");
}

TEST_F(EulerCaseTest, MakeEdgeCases) {
    const znCurve line(new znCvLine(znVector(0, 0, 9), znVector(1, 0, 9)), 0.0);
    znHalfEdge* o1 = nullptr;
    znHalfEdge* o2 = nullptr;
    // Neither half-edge: a new shell of one edge.
    ASSERT_EQ(E().MakeEdge(nullptr, nullptr, &line, &o1, &o2, -1, 0), 1);
    EXPECT_EQ(o1->Vertex()->Point()->Position().GetX(), 0.0);
    EXPECT_EQ(o2->Vertex()->Point()->Position().GetX(), 1.0);
    EXPECT_NE(o1->Vertex()->Shell()->Shape(), nullptr);
    EXPECT_EQ(Invariants(), "");
    // Only a: a strut from a's vertex to the curve's end.
    znHalfEdge* a = o2;
    const znCurve up(new znCvLine(znVector(1, 0, 9), znVector(1, 1, 9)), 0.0);
    ASSERT_EQ(E().MakeEdge(a, nullptr, &up, &o1, &o2, -1, -1), 1);
    EXPECT_EQ(o2, a->Prev());
    EXPECT_EQ(o1, a->Prev()->Mate());
    EXPECT_EQ(o2->Vertex()->Point()->Position().GetY(), 1.0);
    // Only b: a strut into b's vertex from the curve's start.
    znHalfEdge* b = o2;
    const znCurve in(new znCvLine(znVector(0, 1, 9), znVector(1, 1, 9)), 0.0);
    ASSERT_EQ(E().MakeEdge(nullptr, b, &in, &o1, &o2, -1, -1), 1);
    EXPECT_EQ(o1, b->Prev());
    EXPECT_EQ(o1->Vertex()->Point()->Position().GetX(), 0.0);
    EXPECT_EQ(Invariants(), "");
    // Both in one loop: a face.
    znHalfEdge* tip = o1;
    znHalfEdge* start = nullptr;
    for (znHalfEdge* h : topo::HalfEdgesOf(tip->Loop()))
        if (h->Vertex()->Point()->Position().GetX() == 0.0 &&
            h->Vertex()->Point()->Position().GetY() == 0.0)
            start = h;
    ASSERT_NE(start, nullptr);
    const int faces = static_cast<int>(topo::FacesOf(tip->Vertex()->Shell()).size());
    ASSERT_EQ(E().MakeEdge(tip, start, nullptr, &o1, &o2, -1, -1), 1);
    EXPECT_EQ(static_cast<int>(topo::FacesOf(tip->Vertex()->Shell()).size()), faces + 1);
    EXPECT_EQ(o1, start->Prev());
    EXPECT_EQ(Invariants(), "");
    // Two faces: nothing to make, nothing changed.
    const std::string before = Dump();
    const int records = RecordCount();
    EXPECT_EQ(E().MakeEdge(o1, o2, nullptr, &o1, &o2, -1, -1), 0);
    EXPECT_EQ(o1, nullptr);
    EXPECT_EQ(o2, nullptr);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(RecordCount(), records);
}

TEST_F(EulerCaseTest, KillEdgeDecisions) {
    const topo::Cube c = Cube();
    znHalfEdge* o1 = nullptr;
    znHalfEdge* o2 = nullptr;
    // A strut: the vertex goes with it.
    znHalfEdge* h = c.top->OuterLoop()->FirstHalfEdge();
    const znPoint p = At(0.5, 0.5, 2.0);
    E().Mev(h, &p, nullptr);
    znHalfEdge* in = h->Prev()->Mate();
    ASSERT_EQ(E().KillEdge(in, h->Prev(), nullptr, &o1, &o2), 1);
    EXPECT_EQ(o1, h);
    EXPECT_EQ(o2, nullptr);
    EXPECT_EQ(Invariants(), "");
    // An edge between two faces: the faces merge.
    const int faces = static_cast<int>(topo::FacesOf(c.shell).size());
    znHalfEdge* m = h->Mate();
    znHalfEdge* nm = m->Next();
    znHalfEdge* nh = h->Next();
    ASSERT_EQ(E().KillEdge(h, m, nullptr, &o1, &o2), 1);
    EXPECT_EQ(o1, nm);
    EXPECT_EQ(o2, nh);
    EXPECT_EQ(static_cast<int>(topo::FacesOf(c.shell).size()), faces - 1);
    EXPECT_EQ(Invariants(), "");
}

TEST_F(EulerCaseTest, KefOfAnOuterAndAnInnerLoop) {
    const topo::RingFace r = topo::MakeRingFace(model_);
    Dress(r.shell);
    // he in the inner face's outer loop, o in the ring: the ring's face keeps its outer
    // loop as the merged face's outer loop, and the merged loop is a ring.
    znHalfEdge* o = r.ring->FirstHalfEdge();
    znHalfEdge* he = o->Mate();
    znLoop* outer = r.face->OuterLoop();
    ASSERT_EQ(he->Face(), r.inner);
    E().Kef(he, o, nullptr);
    EXPECT_EQ(r.inner->OuterLoop(), outer);
    EXPECT_EQ(topo::LoopsOf(r.inner).size(), 2u);
    EXPECT_EQ(Invariants(), "");
}

}  // namespace
