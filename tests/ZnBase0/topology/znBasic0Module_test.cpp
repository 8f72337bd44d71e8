// The module in the world, and its unrecorded services: the model of an element, the tree
// marks, and the drops of cached geometry; the marker and attribute records.
#include "TopologyBuilder.h"
#include "TopologyKit.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znGroup.h"
#include "znPoint.h"

namespace {

using namespace topo;
using topotest::PrimitiveTest;
using topotest::Strings;

constexpr std::uint32_t kTree = 0x10000;

bool Marked(const znElem* e) {
    return (e->Flags() & kTree) != 0;
}

TEST_F(PrimitiveTest, TheWorldHoldsTheModuleInItsBasicSlotAndReplaysThroughIt) {
    znBasic* basic = zn_World->Basic();
    ASSERT_NE(dynamic_cast<znBasic0*>(basic), nullptr);
    EXPECT_EQ(dynamic_cast<znOpExec*>(basic), &Executors());
}

TEST_F(PrimitiveTest, InCurrentModelFindsTheModelOfEachKind) {
    const RingFace r = MakeRingFace(model_);
    znHalfEdge* he = r.ring->FirstHalfEdge();
    const znElem* elems[] = {model_, r.shell, r.face, r.ring, he, he->Edge(), he->Vertex()};
    for (const znElem* e : elems)
        EXPECT_EQ(B().InCurrentModel(e), 1) << e->Type();
    znModel* other = new znModel(zn_World);
    zn_World->SetCurrentModel(other);
    for (const znElem* e : elems)
        EXPECT_EQ(B().InCurrentModel(e), 0) << e->Type();
    EXPECT_EQ(B().InCurrentModel(nullptr), 0);
    EXPECT_EQ(B().InCurrentModel(zn_World), 0);
    zn_World->SetCurrentModel(model_);
    delete other;
}

TEST_F(PrimitiveTest, MarkTreeSetsAGroupAndEveryGroupAboveIt) {
    TopologyBuilder build(model_);
    znGroup* top = build.Group();
    znGroup* middle = build.Group();
    znGroup* other = build.Group();
    znGroup* leaf = build.Group();
    build.AddChild(top, middle);
    build.AddChild(middle, leaf);
    build.AddChild(other, leaf);
    B().MarkTree(leaf, 1);
    for (const znGroup* g : {top, middle, other, leaf})
        EXPECT_TRUE(Marked(g)) << g->Id();
    // A group in the state asked for stops the walk: its parents keep theirs.
    middle->ClearFlags(kTree);
    top->ClearFlags(kTree);
    B().MarkTree(other, 1);
    EXPECT_FALSE(Marked(top));
    B().MarkTree(leaf, 0);
    for (const znGroup* g : {middle, other, leaf})
        EXPECT_FALSE(Marked(g)) << g->Id();
    B().MarkTree(nullptr, 1);
}

TEST_F(PrimitiveTest, MarkShellTreeMarksEveryElementAndTheLoopsTheOtherWay) {
    const RingFace r = MakeRingFace(model_);
    MakeCube(model_);
    for (int on : {1, 0}) {
        B().MarkShellTree(r.shell, on);
        for (znFace* f : FacesOf(r.shell)) {
            EXPECT_EQ(Marked(f), on == 1);
            for (znLoop* l : LoopsOf(f)) {
                EXPECT_EQ(Marked(l), on == 0);
                for (znHalfEdge* h : HalfEdgesOf(l)) {
                    EXPECT_EQ(Marked(h), on == 1);
                    EXPECT_EQ(Marked(h->Vertex()), on == 1);
                }
            }
        }
        for (znEdge* e : EdgesOf(r.shell))
            EXPECT_EQ(Marked(e), on == 1);
        EXPECT_FALSE(Marked(r.shell));
    }
    // The other shell is not touched.
    for (znFace* f : FacesOf(model_->FirstShell()))
        EXPECT_FALSE(Marked(f));
}

TEST_F(PrimitiveTest, MarkFaceTreeMarksTheEdgeConnectedComponent) {
    const Cube cube = MakeCube(model_);
    const Cube apart = MakeCube(model_);
    B().MarkFaceTree(cube.top, 1);
    for (znFace* f : FacesOf(cube.shell))
        EXPECT_TRUE(Marked(f));
    for (znVertex* v : VerticesOf(cube.shell))
        EXPECT_TRUE(Marked(v));
    for (znFace* f : FacesOf(apart.shell))
        EXPECT_FALSE(Marked(f));
    // A face already in the state asked for ends the call: its neighbours stay as they are.
    cube.top->ClearFlags(kTree);
    B().MarkFaceTree(cube.top, 0);
    for (znFace* f : FacesOf(cube.shell)) {
        EXPECT_EQ(Marked(f), f != cube.top);
    }
}

// A long tube of faces: the walk over its faces keeps its own stack, so the length of the
// component does not weigh on the call stack.
TEST_F(PrimitiveTest, MarkFaceTreeWalksAHugeComponent) {
    const Lamina l = MakeLamina(model_, 3);
    for (int i = 0; i < 20000; ++i)
        Extrude(l.made);
    B().MarkFaceTree(l.other, 1);
    int marked = 0;
    for (znFace* f : FacesOf(l.shell))
        marked += Marked(f) ? 1 : 0;
    EXPECT_EQ(marked, 3 * 20000 + 2);
}

TEST_F(PrimitiveTest, MarkCurveAndPointMarkTheirDataUnlessTheCurveIsOwned) {
    znCurve free;
    B().MarkCurve(&free, 1);
    EXPECT_TRUE(Marked(&free));
    B().MarkCurve(nullptr, 1);
    znPoint point;
    EXPECT_EQ(B().MarkPoint(&point, 1), &point);
    EXPECT_TRUE(Marked(&point));
    EXPECT_EQ(B().MarkPoint(nullptr, 1), nullptr);
    B().MarkCurve(&free, 0);
    EXPECT_FALSE(Marked(&free));
}

// XCHGHF runs a curve of the edge's own the other way; an owned curve follows its edge.
TEST_F(PrimitiveTest, XchghfReversesTheEdgesOwnCurveOnly) {
    const Cube c = MakeCube(model_);
    znEdge* e = EdgesOf(c.shell)[3];
    znCurve curve;
    e->SetCurve(&curve);
    znHalfEdge* first = e->FirstHalfEdge();
    B().Xchghf(e);
    EXPECT_EQ(e->SecondHalfEdge(), first);
    EXPECT_EQ(curve.IsReversed(), 1);
    B().Xchghf(e);
    EXPECT_EQ(curve.IsReversed(), 0);
    curve.OrFlags(znGeomElem::kOwned);
    B().Xchghf(e);
    EXPECT_EQ(curve.IsReversed(), 0);
    curve.ClearFlags(znGeomElem::kOwned);
    e->SetCurve(nullptr);
}

// The drops clear the cached-geometry bits and leave everything else as it was.
TEST_F(PrimitiveTest, DropsAndRefreshesClearTheCachedGeometryBits) {
    const Cube c = MakeCube(model_);
    znEdge* e = EdgesOf(c.shell)[0];
    znCurve curve;
    curve.OrFlags(0xC0000);
    e->SetCurve(&curve);
    c.top->OrFlags(znFace::kOutNrmCached);
    e->OrFlags(znEdge::kAttrCached);
    const std::string before = Structure();
    B().RefreshEdge(e, 1);
    B().RefreshVertex(c.top->OuterLoop()->FirstHalfEdge()->Vertex(), 1);
    B().RefreshFace(c.top, 1);
    EXPECT_EQ(curve.Flags() & 0xC0000u, 0u);
    EXPECT_EQ(c.top->Flags() & znFace::kOutNrmCached, 0u);
    EXPECT_NE(e->Flags() & znEdge::kAttrCached, 0u);
    EXPECT_EQ(Structure(), before);
    e->SetCurve(nullptr);
}

TEST_F(PrimitiveTest, NopAndTheAttributeOperationsRecordThemselves) {
    const znAtDataPtr type(new znAtInt("V$Colour"));
    zn_World->RegisterAttrType(type.Get());
    const Cube c = MakeCube(model_);
    znVertex* v = VerticesOf(c.shell)[2];
    B().Nop(3, model_);  // no history: nothing to record, nothing refused
    StartRecording();
    EXPECT_EQ(B().Nop(4, model_), 4);
    const znAtDataPtr colour(new znAtInt("V$Colour"));
    const int rgb[3] = {1, 2, 3};
    colour->SetValues(rgb, 3);
    EXPECT_STREQ(B().Setat(v, colour.Get()), "V$Colour");
    EXPECT_EQ(v->GetAttr("V$Colour").Get(), colour.Get());
    const znAtDataPtr part(new znAtInt("V$Colour"));
    const int nine = 9;
    part->SetValues(&nine, 1);
    const znAtDataPtr replaced = B().Chgat(v, part.Get(), 1, 0);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(static_cast<const int*>(replaced->Data())[0], 2);
    EXPECT_EQ(static_cast<const int*>(v->GetAttr("V$Colour")->Data())[1], 9);
    // The value was shared with this test, so the change went to a copy.
    const znAtDataPtr removed = B().Delat(v, "V$Colour");
    ASSERT_TRUE(removed);
    EXPECT_EQ(static_cast<const int*>(removed->Data())[1], 9);
    EXPECT_FALSE(B().Delat(v, "V$Colour"));
    EXPECT_EQ(Tags(), (Strings{"NOP", "SETAT", "CHGAT", "DELAT"}));
    EXPECT_EQ(Field(1, 0), v->Id());
    EXPECT_EQ(Field(1, 1), ZN_KIND_VERTEX);
}

}  // namespace
