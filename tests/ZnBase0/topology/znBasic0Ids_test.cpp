// Ids: every new element takes the next id of its own kind's counter, in an order each
// primitive fixes; replay and files depend on it. The order in which elements enter the
// element table is seen here through elements whose keys share one probe sequence: each
// takes the first free slot of that sequence, so the slot order is the order of entry.
#include "TopologyKit.h"
#include "znElHash.h"

#include <climits>

namespace {

using namespace topo;
using topotest::PrimitiveTest;

// The id of the kind, within [1, 4095], whose key starts its probe at slot.
int IdStartingAt(int kind, int slot) {
    for (int id = 1; id < znElHash::kInlineSlots; ++id) {
        if (znElHash::Start(kind, id, znElHash::kInlineSlots) == slot) return id;
    }
    return -1;
}

class EntryOrder : public PrimitiveTest {
  protected:
    // Sets each kind's counter so that the next element of the kind starts its probe at
    // slot; the probe's first slots must be free.
    void AimAt(int slot, std::initializer_list<int> kinds) {
        slot_ = slot;
        ASSERT_EQ(model_->ElementTable()->Size(), znElHash::kInlineSlots);
        for (int k : kinds) {
            const int id = IdStartingAt(k, slot);
            ASSERT_GT(id, 0);
            model_->SetIdCounter(k, id - 1);
        }
        for (int s : Probe(8))
            ASSERT_EQ(model_->ElementTable()->SlotAt(s), nullptr);
    }
    // The first n slots of the probe sequence.
    std::vector<int> Probe(int n) const {
        const int size = znElHash::kInlineSlots;
        const int stride = znElHash::Stride(slot_, size);
        std::vector<int> slots;
        for (int s = slot_; static_cast<int>(slots.size()) < n;
             s = (s - 1 + stride) % (size - 1) + 1)
            slots.push_back(s);
        return slots;
    }
    // The kinds of the elements along the probe, in slot order.
    std::vector<int> Entered(int n) const {
        std::vector<int> kinds;
        for (int s : Probe(n)) {
            const znElem* e = model_->ElementTable()->SlotAt(s);
            kinds.push_back(e != nullptr ? e->Type() : 0);
        }
        return kinds;
    }

    int slot_ = 0;
};

TEST_F(EntryOrder, MvfsNumbersTheHalfEdgeFirstThenShellFaceLoopVertex) {
    AimAt(1000, {ZN_KIND_HALF_EDGE, ZN_KIND_SHELL, ZN_KIND_FACE, ZN_KIND_LOOP, ZN_KIND_VERTEX});
    B().Mvfs(model_);
    EXPECT_EQ(Entered(6), (std::vector<int>{ZN_KIND_HALF_EDGE, ZN_KIND_SHELL, ZN_KIND_FACE,
                                            ZN_KIND_LOOP, ZN_KIND_VERTEX, 0}));
}

TEST_F(EntryOrder, MefNumbersFaceLoopEdgeThenItsHalfEdges) {
    const Lamina l = MakeLamina(model_, 4);
    const std::vector<znHalfEdge*> hes = HalfEdgesOf(l.made->OuterLoop());
    B().Mrkhflp(hes[0]);
    B().Mrkhfvx(hes[0]);
    B().Mrkhfvx(hes[2]);
    AimAt(2000, {ZN_KIND_FACE, ZN_KIND_LOOP, ZN_KIND_EDGE, ZN_KIND_HALF_EDGE});
    B().Mef(hes[0], hes[2]);
    EXPECT_EQ(Entered(5),
              (std::vector<int>{ZN_KIND_FACE, ZN_KIND_LOOP, ZN_KIND_EDGE, ZN_KIND_HALF_EDGE, 0}));
    // That half-edge is the first one of the new edge, the one left in the old loop.
    EXPECT_EQ(model_->ElementTable()->SlotAt(Probe(4)[3]), l.shell->EdgeRing()->FirstHalfEdge());
}

TEST_F(EntryOrder, MevNumbersEdgeVertexThenItsFirstHalfEdge) {
    const Lamina l = MakeLamina(model_, 3);
    znHalfEdge* he = l.made->OuterLoop()->FirstHalfEdge();
    B().Mrkhfvx(he);
    AimAt(3000, {ZN_KIND_EDGE, ZN_KIND_VERTEX, ZN_KIND_HALF_EDGE});
    B().Mev(he);
    EXPECT_EQ(Entered(4), (std::vector<int>{ZN_KIND_EDGE, ZN_KIND_VERTEX, ZN_KIND_HALF_EDGE, 0}));
    EXPECT_EQ(model_->ElementTable()->SlotAt(Probe(3)[2]), l.shell->EdgeRing()->FirstHalfEdge());
}

TEST_F(PrimitiveTest, EachNewElementTakesTheNextIdOfItsOwnKind) {
    const std::pair<int, int> counters[] = {{ZN_KIND_HALF_EDGE, 10}, {ZN_KIND_SHELL, 20},
                                            {ZN_KIND_FACE, 30},      {ZN_KIND_LOOP, 40},
                                            {ZN_KIND_VERTEX, 50},    {ZN_KIND_EDGE, 60}};
    for (const auto& [kind, value] : counters)
        model_->SetIdCounter(kind, value);
    znHalfEdge* he = B().Mvfs(model_);
    znShell* shell = he->Vertex()->Shell();
    EXPECT_EQ(he->Id(), 11);
    EXPECT_EQ(shell->Id(), 21);
    EXPECT_EQ(shell->FaceRing()->Id(), 31);
    EXPECT_EQ(he->Loop()->Id(), 41);
    EXPECT_EQ(he->Vertex()->Id(), 51);
    for (const auto& [kind, value] : counters)
        EXPECT_EQ(model_->IdCounter(kind), value + (kind == ZN_KIND_EDGE ? 0 : 1)) << kind;

    // Of the two half-edges of a new edge the first takes its id first: MEV (away from a
    // vertex loop), MVE, SVME, MEF and MEKR alike.
    B().Mev(he);
    const EdgeMade made = MakeEdgeVertex(shell->EdgeRing()->SecondHalfEdge());
    EXPECT_EQ(made.second->Id(), made.first->Id() + 1);
    const EdgeMade split = SplitEdge(made.edge);
    EXPECT_EQ(split.second->Id(), split.first->Id() + 1);
    const EdgeMade fan = SplitVertex(Fan(made.vertex)[0], Fan(made.vertex)[0]);
    EXPECT_EQ(fan.second->Id(), fan.first->Id() + 1);
    const FaceMade face = MakeEdgeFace(made.second, he);
    EXPECT_EQ(face.second->Id(), face.first->Id() + 1);
    EXPECT_EQ(Check(), "");
}

TEST_F(PrimitiveTest, MevOnAVertexLoopTakesItsHalfEdgeForTheNewEdge) {
    znHalfEdge* he = B().Mvfs(model_);
    znLoop* loop = he->Loop();
    znVertex* v = he->Vertex();
    StartRecording();
    B().Mev(he);
    znEdge* e = v->Shell()->EdgeRing();
    znHalfEdge* h2 = e->SecondHalfEdge();
    EXPECT_EQ(e->FirstHalfEdge(), he);  // no new id for it
    EXPECT_EQ(he->Id(), 1);
    EXPECT_EQ(h2->Id(), 2);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_HALF_EDGE), 2);
    EXPECT_EQ(loop->FirstHalfEdge(), h2);
    EXPECT_EQ(he->Next(), h2);
    EXPECT_EQ(h2->Next(), he);
    EXPECT_EQ(v->HalfEdge(), he);
    EXPECT_EQ(h2->Vertex()->HalfEdge(), h2);
    EXPECT_EQ(Fields(0), "1 2 1 1 2");  // he, h2, h1 (= he), edge, vertex
}

TEST_F(PrimitiveTest, KevOfTheOnlyEdgeLeavesAVertexLoopWithTheOldHalfEdge) {
    znHalfEdge* he = B().Mvfs(model_);
    const std::string single = Structure();
    B().Mev(he);
    znEdge* e = he->Vertex()->Shell()->EdgeRing();
    B().Kev(e->SecondHalfEdge());
    EXPECT_EQ(Structure(), single);
    EXPECT_EQ(he->Id(), 1);
    EXPECT_EQ(he->Edge(), nullptr);
    EXPECT_EQ(he->Next(), he);
    EXPECT_EQ(he->Loop()->FirstHalfEdge(), he);
    // A kill gives no id back.
    EXPECT_EQ(model_->IdCounter(ZN_KIND_HALF_EDGE), 2);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_EDGE), 1);
}

TEST_F(PrimitiveTest, KemrNamesTheIdItsNewLoopTakes) {
    const Cube c = MakeCube(model_);
    const EdgeMade strut = MakeEdgeVertex(c.top->OuterLoop()->FirstHalfEdge());
    model_->SetIdCounter(ZN_KIND_LOOP, 70);
    StartRecording();
    znLoop* ring = KillEdgeMakeRing(strut.edge);
    EXPECT_EQ(ring->Id(), 71);
    ASSERT_EQ(Tags().back(), "KEMR");
    EXPECT_EQ(Field(RecordCount() - 1, 4), 71);
}

TEST_F(PrimitiveTest, AnIdCounterAtItsLargestRefusesToNumberAndChangesNothing) {
    MakeCube(model_);
    model_->SetIdCounter(ZN_KIND_VERTEX, INT_MAX);
    const std::string pinned = Dump();
    EXPECT_THROW(B().Mvfs(model_), znErrOverflow);
    EXPECT_EQ(Dump(), pinned);
    EXPECT_EQ(Check(), "");
}

}  // namespace
