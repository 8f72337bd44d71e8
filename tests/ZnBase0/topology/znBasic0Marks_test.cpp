// Ring-head marks: each makes an element the head of its owner's ring and records the move;
// with the relink flag the element and the old head also exchange places, so that the
// ring read from the new head has its old order with the two exchanged.
#include <functional>

#include "TopologyBuilder.h"
#include "TopologyKit.h"
#include "znGroup.h"
#include "znShape.h"

namespace {

using namespace topo;
using topotest::PrimitiveTest;
using topotest::Strings;

znBasic0& B() {
    return Basic0();
}

template <class T>
std::vector<int> Ids(const std::vector<T*>& ring) {
    std::vector<int> ids;
    for (const T* e : ring)
        ids.push_back(e->Id());
    return ids;
}

// The three rings of a shell that relink, read from their heads, and their marks.
struct RingKind {
    const char* name;
    std::function<std::vector<int>(znShell*)> read;
    std::function<znElem*(znShell*, int)> at;  // the element at a position from the head
    std::function<int(znElem*, int)> mark;     // returns the previous head's id
};

const RingKind kRings[] = {
    {"faces", [](znShell* s) { return Ids(FacesOf(s)); },
     [](znShell* s, int i) -> znElem* { return FacesOf(s)[i]; },
     [](znElem* e, int relink) { return B().Mrkfc(static_cast<znFace*>(e), relink)->Id(); }},
    {"edges", [](znShell* s) { return Ids(EdgesOf(s)); },
     [](znShell* s, int i) -> znElem* { return EdgesOf(s)[i]; },
     [](znElem* e, int relink) { return B().Mrked(static_cast<znEdge*>(e), relink)->Id(); }},
    {"vertices", [](znShell* s) { return Ids(VerticesOf(s)); },
     [](znShell* s, int i) -> znElem* { return VerticesOf(s)[i]; },
     [](znElem* e, int relink) { return B().Mrkvx(static_cast<znVertex*>(e), relink)->Id(); }},
};

// The ring read from position `from` on, as the ring reads after its head moved there.
std::vector<int> Rotated(const std::vector<int>& ring, std::size_t from) {
    std::vector<int> out(ring.begin() + static_cast<long>(from), ring.end());
    out.insert(out.end(), ring.begin(), ring.begin() + static_cast<long>(from));
    return out;
}

TEST_F(PrimitiveTest, RelinkExchangesTheElementAndTheOldHeadInEachLayout) {
    const struct Layout {
        const char* name;
        int position;  // of the element marked, from the head
        int relink;
    } layouts[] = {
        {"directly after the head", 1, 1},
        {"directly before the head", -1, 1},
        {"apart from the head", 2, 1},
        {"without relink only the head moves", 2, 0},
    };
    const Cube c = MakeCube(model_);
    StartRecording();
    for (const RingKind& k : kRings) {
        for (const Layout& l : layouts) {
            SCOPED_TRACE(std::string(k.name) + ", " + l.name);
            std::vector<int> ring = k.read(c.shell);
            const std::size_t n = ring.size();
            const std::size_t pos = l.position < 0 ? n - 1 : static_cast<std::size_t>(l.position);
            std::vector<int> expected;
            if (l.relink != 0) {
                expected = ring;
                std::swap(expected[0], expected[pos]);
            } else {
                expected = Rotated(ring, pos);
            }
            const int records = RecordCount();
            EXPECT_EQ(k.mark(k.at(c.shell, static_cast<int>(pos)), l.relink), ring[0]);
            EXPECT_EQ(k.read(c.shell), expected);
            ASSERT_EQ(RecordCount(), records + 1);
            EXPECT_EQ(Fields(records), std::to_string(ring[pos]) + " " + std::to_string(ring[0]) +
                                           " " + std::to_string(l.relink));
            EXPECT_EQ(Check(), "");
        }
    }
}

TEST_F(PrimitiveTest, RelinkInARingOfTwoMovesOnlyTheHead) {
    const Lamina l = MakeLamina(model_, 3);
    const std::vector<int> faces = Ids(FacesOf(l.shell));
    ASSERT_EQ(faces.size(), 2u);
    B().Mrkfc(FacesOf(l.shell)[1], 1);
    EXPECT_EQ(Ids(FacesOf(l.shell)), (std::vector<int>{faces[1], faces[0]}));
    EXPECT_EQ(Check(), "");
}

// Marking the element that heads its ring returns it and changes and records nothing, also
// when no step is open.
TEST_F(PrimitiveTest, MarkingTheHeadIsNoChange) {
    TopologyBuilder build(model_);
    znGroup* group = build.Group();
    znShell* extra = build.Shell();
    znSs* ss = build.Ss(extra);
    znCs* cs = build.Cs(extra);
    const RingFace r = MakeRingFace(model_);
    znHalfEdge* he = r.face->OuterLoop()->FirstHalfEdge();
    const std::pair<const char*, std::function<const znElem*()>> heads[] = {
        {"MRKGRP", [&] { return B().Mrkgrp(group); }},
        {"MRKSHL", [&] { return B().Mrkshl(r.shell); }},
        {"MRKFC", [&] { return B().Mrkfc(r.shell->FaceRing(), 1); }},
        {"MRKED", [&] { return B().Mrked(r.shell->EdgeRing(), 1); }},
        {"MRKVX", [&] { return B().Mrkvx(r.shell->VertexRing(), 1); }},
        {"MRKLP", [&] { return B().Mrklp(r.face->LoopRing()); }},
        {"MRKHFLP", [&] { return B().Mrkhflp(he); }},
        {"MRKHFVX", [&] { return B().Mrkhfvx(he->Vertex()->HalfEdge()); }},
        {"MRKSS", [&] { return B().Mrkss(ss); }},
        {"MRKCS", [&] { return B().Mrkcs(cs); }},
    };
    for (bool closed : {false, true}) {
        znHistory::Create(model_);
        if (!closed) topo::OpenStep(model_);
        for (const auto& [name, mark] : heads) {
            SCOPED_TRACE(std::string(name) + (closed ? " (closed)" : " (open)"));
            const std::string before = Dump();
            const int records = closed ? 0 : RecordCount();
            ASSERT_NO_THROW(mark());
            EXPECT_EQ(Dump(), before);
            if (!closed) {
                EXPECT_EQ(RecordCount(), records);
            }
        }
        if (!closed) topo::CloseStep(model_);
        znHistory::Delete(model_);
    }
}

TEST_F(PrimitiveTest, TheOtherHeadsMoveAndRecordTheirMove) {
    TopologyBuilder build(model_);
    znGroup* g1 = build.Group();
    znGroup* g2 = build.Group();
    znShell* extra = build.Shell();
    znShell* extra2 = build.Shell();
    znSs* ss1 = build.Ss(extra);
    znSs* ss2 = build.Ss(extra2);
    const RingFace r = MakeRingFace(model_);
    StartRecording();
    znLoop* outer = r.face->OuterLoop();
    znHalfEdge* he = HalfEdgesOf(outer)[2];
    znHalfEdge* fanHe = Fan(he->Vertex())[1];
    const struct Move {
        const char* tag;
        std::function<const znElem*()> mark;
        const znElem* head;
        std::function<const znElem*()> current;
    } moves[] = {
        {"MRKGRP", [&] { return B().Mrkgrp(g1); }, g1, [&] { return model_->FirstGroup(); }},
        {"MRKSHL", [&] { return B().Mrkshl(extra); }, extra, [&] { return model_->FirstShell(); }},
        {"MRKLP", [&] { return B().Mrklp(outer); }, outer, [&] { return r.face->LoopRing(); }},
        {"MRKHFLP", [&] { return B().Mrkhflp(he); }, he, [&] { return outer->FirstHalfEdge(); }},
        {"MRKHFVX", [&] { return B().Mrkhfvx(fanHe); }, fanHe,
         [&] { return fanHe->Vertex()->HalfEdge(); }},
        {"MRKSS", [&] { return B().Mrkss(ss1); }, ss1,
         [&] { return static_cast<const znElem*>(*model_->RingHeadForKind(ZN_KIND_SS)); }},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.tag);
        const znElem* previous = m.current();
        ASSERT_NE(previous, m.head);
        const int records = RecordCount();
        EXPECT_EQ(m.mark(), previous);
        EXPECT_EQ(m.current(), m.head);
        ASSERT_EQ(RecordCount(), records + 1);
        EXPECT_EQ(Tags().back(), m.tag);
        EXPECT_EQ(Fields(records),
                  std::to_string(m.head->Id()) + " " + std::to_string(previous->Id()));
    }
    EXPECT_EQ(Check(), "");
    (void)g2;
    (void)ss2;
}

}  // namespace
