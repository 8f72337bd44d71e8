// The scene attributes of single elements: the module's accessors, their recording, the
// marks a change leaves, how corner coordinates and user names follow the Euler operators,
// the close hook and the texture region search.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ElemKit.h"
#include "znError.h"
#include "znHstOp.h"
#include "znModelFile.h"
#include "znPoint.h"
#include "znSurface.h"

namespace {

using elemkit::CoordText;
using elemkit::ElemTest;
using Strings = std::vector<std::string>;

znPoint PointAt(const znVector& v) {
    znPoint p;
    p.SetPosition(v, 0.0);
    return p;
}

znVertex* VertexAt(const znShell* shell, double x, double y) {
    for (znVertex* v : topo::VerticesOf(shell)) {
        if ((v->Position() - znVector(x, y, 0)).Length() < 1e-9) return v;
    }
    return nullptr;
}

znVertex* VertexAt(const znShell* shell, const znVector& p) {
    return VertexAt(shell, p[0], p[1]);
}

// The face of the grid whose corner at the lower left is (x, y).
znFace* FaceAt(const znShell* shell, double x, double y) {
    for (znFace* f : topo::FacesOf(shell)) {
        if (f->Surface() == nullptr) continue;
        const znVector c = f->OuterLoop()->Center();
        if ((c - znVector(x + 0.5, y + 0.5, 0)).Length() < 1e-9) return f;
    }
    return nullptr;
}

class SceneAttrTest : public ElemTest {
  protected:
    // A 2 x 2 grid, every corner textured, then a model history with an open step.
    void SetUpGrid(int n = 2) {
        grid_ = Build(roundtest::Grid(n, n));
        ASSERT_NE(grid_, nullptr);
        StartRecording();
        TextureCorners(grid_);
        topo::CloseStep(model_);
        topo::OpenStep(model_);
    }
    znShell* grid_ = nullptr;
};

// ---- accessors ---------------------------------------------------------------------------

TEST_F(SceneAttrTest, AccessorsStoreReadAndRemove) {
    SetUpGrid();
    znFace* f = FaceAt(grid_, 0, 0);
    znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();

    module_->SetTextureIndex(f, 5, 1);
    int flag = -1;
    EXPECT_EQ(module_->GetTextureIndex(f, &flag), 5);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(static_cast<std::uint32_t>(
                  *static_cast<const std::int32_t*>(f->GetAttr("F@TxtIdx")->Data())),
              0x80000005u);

    struct TrsCase {
        const char* name;
        znMatrix m;
        const znVector* center;
        bool stored;
    };
    znMatrix scaled;
    scaled.Scale(2.0);
    const znVector zero(0, 0, 0), half(0.5, 0.5, 0);
    for (const TrsCase& k : {TrsCase{"identity, no centre", znMatrix(), nullptr, false},
                             TrsCase{"identity, zero centre", znMatrix(), &zero, false},
                             TrsCase{"identity, centre", znMatrix(), &half, true},
                             TrsCase{"scaled", scaled, nullptr, true}}) {
        SCOPED_TRACE(k.name);
        module_->SetTextureTransform(f, scaled, &half);
        module_->SetTextureTransform(f, k.m, k.center);
        EXPECT_EQ(static_cast<bool>(f->GetAttr("F@TxtTrs")), k.stored);
        znMatrix r;
        znVector c(9, 9, 9);
        module_->GetTextureTransform(r, f, &c);
        EXPECT_TRUE(r.IsEqual(k.m, 1e-12));
        EXPECT_LT((c - (k.center != nullptr ? *k.center : zero)).Length(), 1e-12);
        if (k.center == &half) {
            const auto* stored = static_cast<const znMatrix*>(f->GetAttr("F@TxtTrs")->Data());
            EXPECT_EQ(stored->Element(0, 3), 0.5);
            EXPECT_EQ(stored->Element(1, 3), 0.5);
        }
    }

    znMatrix prj;
    prj.SetKind(2);
    module_->SetTextureProjection(f, prj);
    znMatrix r;
    module_->GetTextureProjection(r, f);
    EXPECT_EQ(r.Kind(), 2);
    module_->SetTextureProjection(f, znMatrix());
    EXPECT_FALSE(f->GetAttr("F@TxtPrj"));
    module_->GetTextureProjection(r, f);
    EXPECT_EQ(r.Kind(), 0);

    znVector uvw;
    module_->RemoveTexCoord(uvw, h);
    module_->GetTexCoord(uvw, h);
    EXPECT_EQ(uvw[0], 0.0);
    EXPECT_EQ(uvw[2], 1.0);

    module_->SetCreaseAngle(grid_, 0.7);
    EXPECT_EQ(module_->GetCreaseAngle(grid_), 0.7);
    module_->SetCreaseAngle(grid_, 0.0);
    EXPECT_FALSE(grid_->GetAttr("S@CrsAng"));
    EXPECT_EQ(module_->GetCreaseAngle(grid_), 0.0);

    int mode = 7, num = 7;
    double tol = 7.0;
    EXPECT_EQ(module_->GetTessMode(grid_, &mode, &num, &tol), 0);
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(tol, 7.0);
    module_->SetTessMode(grid_, -1, 4, -1.0);
    EXPECT_EQ(module_->GetTessMode(grid_, &mode, &num, &tol), 1);
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(num, 4);
    EXPECT_EQ(tol, -1.0);
    module_->SetTessMode(grid_, -1, -1, -1.0);
    EXPECT_FALSE(grid_->GetAttr("S@TsMode"));

    module_->SetLinkIndex(f, 0);
    EXPECT_TRUE(f->GetAttr("_@LnkIdx"));
    EXPECT_EQ(module_->GetLinkIndex(f), 0);
    module_->SetMaterialIndex(f, 3);
    EXPECT_EQ(module_->GetMaterialIndex(f), 3);
    znVector pos(1, 1, 1);
    EXPECT_EQ(module_->GetLinkPos(f, &pos), 0);
    EXPECT_EQ(pos[0], 1.0);
    module_->SetLinkPos(f, znVector(2, 3, 4));
    EXPECT_EQ(module_->GetLinkPos(f, &pos), 1);
    EXPECT_EQ(pos[1], 3.0);
}

TEST_F(SceneAttrTest, CoordinateSystemKeepsBothMatricesInTheOrderGiven) {
    SetUpGrid();
    // A model takes recorded attributes once it has an id, as the models the kernel makes.
    model_->SetId(1);
    znMatrix m;
    m.Scale(2.0);
    m.Translate(znVector(1, 2, 3));
    znMatrix inverse = m;
    inverse.Inverse();
    for (int given : {0, 1}) {
        SCOPED_TRACE(given);
        module_->SetCoordSystem(m, given);
        znMatrix first, second;
        module_->GetCoordSystem(first, 0);
        module_->GetCoordSystem(second, 1);
        EXPECT_TRUE(first.IsEqual(given == 0 ? m : inverse, 1e-12));
        EXPECT_TRUE(second.IsEqual(given == 0 ? inverse : m, 1e-12));
    }
    module_->SetCoordSystem(znMatrix(), 0);
    EXPECT_FALSE(model_->GetAttr("M@CrdSys"));

    znMatrix singular;
    singular.SetFlags(0, 0);
    singular.Element(1, 1) = 0.0;
    const int records = RecordCount();
    EXPECT_THROW(module_->SetCoordSystem(singular, 0), znErrInvMatrix);
    EXPECT_FALSE(model_->GetAttr("M@CrdSys"));
    EXPECT_EQ(RecordCount(), records);
}

// ---- recording -----------------------------------------------------------------------------

TEST_F(SceneAttrTest, UserNamesRecordOnlyChanges) {
    SetUpGrid();
    znFace* f = FaceAt(grid_, 0, 0);
    module_->SetUserID(f, "one");
    topo::CloseStep(model_);
    topo::OpenStep(model_);
    module_->SetUserID(f, "one");
    EXPECT_EQ(RecordCount(), 0);
    module_->SetUserID(topo::EdgesOf(grid_).front(), nullptr);
    EXPECT_EQ(RecordCount(), 0);
    module_->SetUserID(f, "two");
    EXPECT_EQ(RecordCount(), 2);
    EXPECT_STREQ(module_->GetUserID(f), "two");
    module_->SetVisibilityOff(f, 1);
    EXPECT_EQ(module_->GetVisibilityOff(f), 1);
    topo::CloseStep(model_);
    topo::UndoStep(model_);
    EXPECT_STREQ(module_->GetUserID(f), "one");
    EXPECT_EQ(module_->GetVisibilityOff(f), 1);
    EXPECT_EQ(module_->RemoveVisibilityOff(f), 1);
    EXPECT_EQ(module_->RemoveVisibilityOff(f), 0);
}

TEST_F(SceneAttrTest, RecordedSetsAreRefusedWhereTheEulerModuleRefusesThem) {
    SetUpGrid();
    znModel other(zn_World);
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    znHalfEdge temporary;
    const Case cases[] = {
        {"on an edge", [&] {
             znAtDataPtr v(new znAtIndex("F@TxtIdx"));
             const std::int32_t one = 1;
             v->SetValues(&one, 1);
             topo::EdgesOf(grid_).front()->SetAttr(v.Get());
         }},
        {"on a temporary half-edge", [&] { module_->SetTexCoord(&temporary, znVector()); }},
    };
    const std::string before = Dump();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_THROW(k.set(), znErrInvEuler);
        EXPECT_EQ(Dump(), before);
    }
    topo::CloseStep(model_);
    EXPECT_THROW(module_->SetTextureIndex(FaceAt(grid_, 0, 0), 1, 0), znErrHstClosed);
    EXPECT_EQ(Dump(), before);
    topo::OpenStep(model_);
}


// ---- corner coordinates through the Euler operators ----------------------------------------

TEST_F(SceneAttrTest, MevCopiesTheSplitCornerToTheNewHalfEdge) {
    SetUpGrid();
    znFace* f = FaceAt(grid_, 0, 0);
    znVertex* v = VertexAt(grid_, 1, 1);
    znHalfEdge* h = topotest::Leaving(f, v);
    const std::string c = CoordText(h);
    const std::string before = Dump();
    const znPoint p = PointAt(znVector(0.6, 0.6, 0));
    E().Mev(h, &p, nullptr);
    znVertex* w = h->Prev()->Vertex();
    EXPECT_EQ(At(f, v), (Strings{c, c}));
    EXPECT_EQ(At(f, w), (Strings{"-"}));
    ExpectReplays(before);
}

TEST_F(SceneAttrTest, MevInALoopOfOneVertexSetsNothing) {
    StartRecording();
    znHalfEdge* lone = topo::MakeShell(model_);
    module_->SetTexCoord(lone, znVector(0.25, 0.5, 0));
    znEuler0::RunMev(lone, [&] { topo::MakeEdgeVertex(lone); });
    EXPECT_EQ(CoordText(lone), "0.25,0.5,0");
    EXPECT_EQ(CoordText(lone->Prev()), "-");
}

TEST_F(SceneAttrTest, MveKeepsEachCornerAtItsOldVertex) {
    SetUpGrid();
    znFace* f = FaceAt(grid_, 0, 0);
    znVertex* v = VertexAt(grid_, 1, 1);
    znHalfEdge* h = topotest::Leaving(f, v);
    znHalfEdge* m = h->Mate();
    znFace* g = m->Face();
    znVertex* u = m->Vertex();
    const std::string ch = CoordText(h), cm = CoordText(m);
    const std::string before = Dump();
    const znPoint p = PointAt((v->Position() + u->Position()) * 0.5);
    E().Mve(h, &p);
    znVertex* w = nullptr;
    for (znVertex* x : topo::VerticesOf(grid_)) {
        if ((x->Position() - p.Position()).Length() < 1e-9) w = x;
    }
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(At(f, v), (Strings{ch}));
    EXPECT_EQ(At(g, u), (Strings{cm}));
    EXPECT_EQ(At(f, w), (Strings{"-"}));
    EXPECT_EQ(At(g, w), (Strings{"-"}));
    ExpectReplays(before);
}

TEST_F(SceneAttrTest, KveHandsTheMatesCoordinateOnOrDropsIt) {
    for (bool mateHasOne : {true, false}) {
        SCOPED_TRACE(mateHasOne);
        SetUpGrid();
        znFace* f = FaceAt(grid_, 0, 0);
        znVertex* v = VertexAt(grid_, 1, 1);
        znHalfEdge* h = topotest::Leaving(f, v);
        const znPoint p = PointAt((v->Position() + h->Next()->Vertex()->Position()) * 0.5);
        E().Mve(h, &p);
        znVertex* w = VertexAt(grid_, p.Position());
        znHalfEdge* e = topotest::Leaving(f, w);
        for (znHalfEdge* x : {e, e->Mate()->Next()})
            module_->SetTexCoord(x, znVector(7, 7, 0));
        znHalfEdge* m = e->Mate();
        if (!mateHasOne) {
            znVector gone;
            module_->RemoveTexCoord(gone, m);
        }
        znFace* g = m->Face();
        znVertex* x = m->Vertex();
        znVertex* y = e->Prev()->Vertex();
        const std::string cm = CoordText(m), cy = CoordText(e->Prev());
        topo::CloseStep(model_);
        topo::OpenStep(model_);
        const std::string before = Dump();
        E().Kve(e, nullptr);
        EXPECT_EQ(At(g, x), (Strings{mateHasOne ? cm : "-"}));
        EXPECT_EQ(At(f, y), (Strings{cy}));
        ExpectReplays(before);
        topo::OpenStep(model_);
        TearDown();
        SetUp();
    }
}

TEST_F(SceneAttrTest, SvmeGivesBothCornersOfASplitVertexTheOldCoordinate) {
    SetUpGrid();
    znVertex* v = VertexAt(grid_, 1, 1);
    std::vector<std::pair<znFace*, std::string>> old;
    for (znHalfEdge* h : topo::Fan(v)) old.emplace_back(h->Face(), CoordText(h));
    znHalfEdge* a = topotest::Leaving(FaceAt(grid_, 0, 0), v);
    znHalfEdge* b = topotest::Leaving(FaceAt(grid_, 1, 1), v);
    const std::string before = Dump();
    E().Svme(a, b);
    znVertex* w = a->Prev()->Vertex() == v ? b->Prev()->Vertex() : a->Prev()->Vertex();
    if (w == v) w = a->Vertex() == v ? b->Vertex() : a->Vertex();
    for (const auto& [face, c] : old) {
        Strings both = At(face, v);
        for (const std::string& s : At(face, w)) both.push_back(s);
        ASSERT_FALSE(both.empty());
        for (const std::string& s : both) EXPECT_EQ(s, c);
    }
    ExpectReplays(before);
}

TEST_F(SceneAttrTest, MefKeepsTheCornersOfBothHalves) {
    SetUpGrid();
    znFace* f = FaceAt(grid_, 0, 0);
    const std::vector<znHalfEdge*> hs = topo::HalfEdgesOf(f->OuterLoop());
    znVertex* p = hs[0]->Vertex();
    znVertex* q = hs[2]->Vertex();
    const std::string cp = CoordText(hs[0]), cq = CoordText(hs[2]);
    const std::string before = Dump();
    E().Mef(hs[0], hs[2], nullptr);
    znFace* other = hs[0]->Prev()->Mate()->Face() != f ? hs[0]->Prev()->Mate()->Face()
                                                         : hs[2]->Prev()->Mate()->Face();
    ASSERT_NE(other, f);
    for (znFace* face : {f, other}) {
        EXPECT_EQ(At(face, p), (Strings{cp}));
        EXPECT_EQ(At(face, q), (Strings{cq}));
    }
    ExpectReplays(before);
}

TEST_F(SceneAttrTest, MefClosingALoopOfOneHalfEdgeCopiesTheSuccessor) {
    StartRecording();
    const topo::Lamina lamina = topo::MakeLamina(model_, 3);
    znHalfEdge* h = lamina.made->OuterLoop()->FirstHalfEdge();
    const topo::EdgeMade strut = topo::MakeEdgeVertex(h);
    (void)strut;
    znHalfEdge* back = h->Prev();  // leaves the strut's far vertex
    module_->SetTexCoord(h, znVector(1, 2, 0));
    module_->SetTexCoord(back, znVector(3, 4, 0));
    znEuler0::RunMef(back, back, [&] { topo::MakeEdgeFace(back, back); });
    znHalfEdge* a = back->Prev();
    znHalfEdge* b = a->Mate();
    ASSERT_EQ(b->Next(), b);
    EXPECT_EQ(CoordText(a), CoordText(a->Next()));
    EXPECT_EQ(CoordText(b), CoordText(a->Next()));
}

TEST_F(SceneAttrTest, MekrGivesTheJoiningEdgeTheCornersItStartsFrom) {
    StartRecording();
    const topo::RingFace rf = topo::MakeRingFace(model_);
    znHalfEdge* p = rf.face->OuterLoop()->FirstHalfEdge();
    znHalfEdge* q = rf.ring->FirstHalfEdge();
    module_->SetTexCoord(p, znVector(1, 0, 0));
    module_->SetTexCoord(q, znVector(2, 0, 0));
    znVertex* pv = p->Vertex();
    znVertex* qv = q->Vertex();
    znEuler0::RunMekr(p, q, [&] { topo::MakeEdgeKillRing(p, q); });
    EXPECT_EQ(At(rf.face, pv), (Strings{"1,0,0", "1,0,0"}));
    EXPECT_EQ(At(rf.face, qv), (Strings{"2,0,0", "2,0,0"}));
}

// ---- user names ----------------------------------------------------------------------------

TEST_F(SceneAttrTest, NamesLeaveDyingElementsAndComeBackWithUndo) {
    SetUpGrid(3);
    const auto name = [&](std::initializer_list<znElem*> elems) {
        for (znElem* e : elems) module_->SetUserID(e, "n");
        topo::CloseStep(model_);
        topo::OpenStep(model_);
    };
    struct Case {
        const char* op;
        std::function<void(std::string&)> run;  // takes the dump before the kill
    };
    const Case cases[] = {
        {"Kef", [&](std::string& before) {
             znHalfEdge* h = topotest::Leaving(FaceAt(grid_, 0, 0), VertexAt(grid_, 1, 1));
             name({h, h->Mate(), h->Edge(), h->Face(), h->Mate()->Face(), h->Mate()->Loop()});
             before = Dump();
             E().Kef(h, h->Mate(), nullptr);
         }},
        {"Kve", [&](std::string& before) {
             znVertex* v = VertexAt(grid_, 3, 1);
             znFace* f = FaceAt(grid_, 2, 1);
             znHalfEdge* h = topotest::Leaving(f, v);
             const znPoint p = PointAt(znVector(3, 1.5, 0));
             E().Mve(h, &p);
             topo::CloseStep(model_);
             topo::OpenStep(model_);
             znHalfEdge* e = topotest::Leaving(f, VertexAt(grid_, 3, 1.5));
             name({e, e->Mate(), e->Edge(), e->Vertex()});
             before = Dump();
             E().Kve(e, nullptr);
         }},
        {"Jvke", [&](std::string& before) {
             // A vertex split gives an edge between coinciding points to join again.
             znVertex* v = VertexAt(grid_, 2, 2);
             znHalfEdge* a = topotest::Leaving(FaceAt(grid_, 1, 1), v);
             E().Svme(a, topotest::Leaving(FaceAt(grid_, 2, 2), v));
             znHalfEdge* h = a->Prev();
             ASSERT_NE(h->Vertex(), a->Vertex());
             topo::CloseStep(model_);
             topo::OpenStep(model_);
             name({h, h->Mate(), h->Edge(), h->Vertex()});
             before = Dump();
             E().Jvke(h, h->Mate());
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.op);
        std::string before;
        k.run(before);
        topo::CloseStep(model_);
        // A kill drops what is left on its elements unrecorded: the names are back only
        // because their removal was recorded before it.
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), before);
        topo::RedoStep(model_);
        topo::OpenStep(model_);
    }
}

TEST_F(SceneAttrTest, NewElementsAndCopiesTakeNoName) {
    SetUpGrid();
    znFace* f = FaceAt(grid_, 0, 0);
    const std::vector<znHalfEdge*> hs = topo::HalfEdgesOf(f->OuterLoop());
    module_->SetUserID(f, "face");
    module_->SetUserID(grid_, "shell");
    module_->SetMaterialIndex(f, 4);
    for (znHalfEdge* h : hs) module_->SetUserID(h->Edge(), "edge");
    znVertex* v = VertexAt(grid_, 1, 1);
    znHalfEdge* a = topotest::Leaving(FaceAt(grid_, 1, 0), v);
    znHalfEdge* b = topotest::Leaving(FaceAt(grid_, 0, 1), v);
    module_->SetUserID(v, "vertex");
    const znPoint p = PointAt((hs[1]->Vertex()->Position() + hs[2]->Vertex()->Position()) * 0.5);
    E().Mve(hs[1], &p);
    E().Mef(hs[0], hs[2], nullptr);
    znFace* other = nullptr;
    for (znFace* g : topo::FacesOf(grid_)) {
        if (g != f && module_->GetMaterialIndex(g) == 4) other = g;
    }
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(module_->GetUserID(other), nullptr);
    EXPECT_STREQ(module_->GetUserID(f), "face");
    int unnamed = 0;
    for (znEdge* e : topo::EdgesOf(grid_)) unnamed += module_->GetUserID(e) == nullptr ? 1 : 0;
    EXPECT_EQ(unnamed, static_cast<int>(topo::EdgesOf(grid_).size()) - 4);
    E().Svme(a, b);
    int named = 0;
    for (znVertex* v : topo::VerticesOf(grid_)) named += module_->GetUserID(v) != nullptr ? 1 : 0;
    EXPECT_EQ(named, 1);
    znShell* copy = E().CopyShell(grid_);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(module_->GetUserID(copy), nullptr);
    EXPECT_STREQ(module_->GetUserID(grid_), "shell");
}

// ---- marks ---------------------------------------------------------------------------------

constexpr std::uint32_t kStampBits = 0xffff0000u;
constexpr std::uint32_t kSegment = 0x20000;
constexpr std::uint32_t kCache = 0x80000;

class MarkTest : public SceneAttrTest {
  protected:
    void SetUp() override {
        SceneAttrTest::SetUp();
        SetUpGrid();
        Clear();
    }
    // Flags above bit 15 off everywhere, cached geometry valid.
    void Clear() {
        grid_->ClearFlags(kStampBits);
        for (znFace* f : topo::FacesOf(grid_)) {
            f->ClearFlags(kStampBits);
            if (f->Surface() != nullptr) f->Surface()->OrFlags(kCache);
        }
        for (znEdge* e : topo::EdgesOf(grid_)) {
            e->ClearFlags(kStampBits);
            if (e->Curve() != nullptr) e->Curve()->OrFlags(kCache);
        }
    }
    bool Marked(const znElem* e) const { return ((e->Flags() >> 16) & module_->Mark()) != 0; }
};

TEST_F(MarkTest, ChangesStampWhatTheyChange) {
    znFace* f = FaceAt(grid_, 0, 0);
    znFace* g = FaceAt(grid_, 1, 1);
    znMatrix scaled;
    scaled.Scale(2.0);
    for (bool store : {true, false}) {
        SCOPED_TRACE(store);
        if (store)
            module_->SetTextureTransform(f, scaled, nullptr);
        else
            module_->SetTextureTransform(f, znMatrix(), nullptr);
        EXPECT_TRUE(Marked(f));
        EXPECT_TRUE(Marked(grid_));
        EXPECT_FALSE(Marked(g));
        EXPECT_EQ(f->Surface()->Flags() & kCache, 0u);
        EXPECT_NE(g->Surface()->Flags() & kCache, 0u);
        Clear();
    }

    module_->SetTessMode(grid_, 1, 2, 0.5);
    for (znFace* x : topo::FacesOf(grid_)) {
        EXPECT_TRUE(Marked(x));
        if (x->Surface() != nullptr) {
            EXPECT_EQ(x->Surface()->Flags() & kCache, 0u);
        }
    }
    for (znEdge* e : topo::EdgesOf(grid_)) {
        EXPECT_TRUE(Marked(e));
        EXPECT_EQ(e->Curve()->Flags() & kCache, 0u);
    }
    Clear();

    module_->SetMaterialIndex(f, 2);
    EXPECT_EQ(f->Flags() & kStampBits, kSegment);
    EXPECT_EQ(grid_->Flags() & kStampBits, kSegment);
    Clear();

    znVertex* v = VertexAt(grid_, 1, 1);
    const std::uint32_t before = v->Flags();
    module_->SetLinkPos(v, znVector(1, 2, 3));
    EXPECT_EQ(v->Flags(), before);
    EXPECT_EQ(grid_->Flags() & kStampBits, 0u);
}

// The shells a close hands to the repair.
std::vector<znShell*>& Repaired() {
    static std::vector<znShell*> shells;
    return shells;
}

class CloseHookTest : public MarkTest {
  protected:
    void SetUp() override {
        MarkTest::SetUp();
        old_ = znAtTxtCoordMap::SetRepair([](znShell* s) { Repaired().push_back(s); });
        Repaired().clear();
    }
    void TearDown() override {
        znAtTxtCoordMap::SetRepair(old_);
        MarkTest::TearDown();
    }
    znAtTxtCoordMap::Repair old_ = nullptr;
};

TEST_F(CloseHookTest, RepairsExactlyTheStampedShellsOnceAndBuildsEverySegment) {
    znShell* other = E().CopyShell(grid_);
    ASSERT_NE(other, nullptr);
    topo::CloseStep(model_);
    other->ClearFlags(kStampBits);
    Clear();
    Repaired().clear();
    topo::OpenStep(model_);
    zn_World->SetMode(0x100, 1);
    znFace* f = FaceAt(grid_, 0, 0);
    const znVector half(0.5, 0.5, 0);
    module_->SetTextureTransform(f, znMatrix(), &half);
    module_->SetTextureTransform(f, znMatrix(), nullptr);
    // An unstamped shell still has its segments rebuilt.
    other->OrFlags(kSegment);
    topo::FacesOf(other).front()->OrFlags(kSegment);
    topo::CloseStep(model_);
    EXPECT_EQ(Repaired(), std::vector<znShell*>{grid_});
    EXPECT_FALSE(Marked(grid_));
    EXPECT_EQ(topo::FacesOf(other).front()->Flags() & kSegment, 0u);

    // A close with nothing stamped repairs nothing.
    Repaired().clear();
    topo::OpenStep(model_);
    topo::CloseStep(model_);
    EXPECT_TRUE(Repaired().empty());
    zn_World->SetMode(0x100, 0);

    // A model read from a file goes through the same hook: its shells are new.
    const std::string path = "/tmp/scene_close_" + std::to_string(getpid()) + ".dmd";
    znModelFile::WriteModelFile(model_, path.c_str(), 1, 0, 0);
    znModel* read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
    std::remove(path.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Repaired().size(), 2u);
    topo::Basic0().DeleteModel(read);
    zn_World->SetCurrentModel(model_);
}

// ---- texture regions ---------------------------------------------------------------------

TEST_F(SceneAttrTest, RegionsFloodOverFacesOfTheSameMapping) {
    grid_ = Build(roundtest::Grid(3, 1));
    StartRecording();
    znFace* f[3] = {FaceAt(grid_, 0, 0), FaceAt(grid_, 1, 0), FaceAt(grid_, 2, 0)};
    znMatrix plane;
    plane.SetKind(1);
    znMatrix otherPlane = plane;
    otherPlane.Element(3, 0) = 1.0;
    znMatrix scaled;
    scaled.Scale(2.0);
    const znVector center(0.5, 0, 0);
    struct Case {
        const char* name;
        std::function<void()> change;  // to the middle face
        int start;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"one mapping", [] {}, 0, {0, 1, 2}},
        {"from the middle", [] {}, 1, {1, 2, 0}},
        {"each face", [&] { module_->SetTextureIndex(f[0], 2, 1); }, 0, {0}},
        {"index 0", [&] { module_->SetTextureIndex(f[0], 0, 0); }, 0, {}},
        {"another index", [&] { module_->SetTextureIndex(f[1], 3, 0); }, 0, {0}},
        {"another kind", [&] { module_->SetTextureProjection(f[1], znMatrix()); }, 0, {0}},
        {"another projection",
         [&] { module_->SetTextureProjection(f[1], otherPlane); }, 0, {0}},
        {"another transform",
         [&] { module_->SetTextureTransform(f[1], scaled, nullptr); }, 0, {0}},
        {"another centre",
         [&] { module_->SetTextureTransform(f[1], znMatrix(), &center); }, 0, {0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (znFace* x : f) {
            module_->SetTextureIndex(x, 2, 0);
            module_->SetTextureProjection(x, plane);
            module_->SetTextureTransform(x, znMatrix(), nullptr);
        }
        k.change();
        znArray<znFace*> region;
        module_->GetTextureRegion(region, f[k.start]);
        std::vector<int> got;
        for (int i = 0; i < region.Size(); ++i) {
            for (int j = 0; j < 3; ++j) got.push_back(region[i] == f[j] ? j : -1);
            got.erase(std::remove(got.begin(), got.end(), -1), got.end());
        }
        EXPECT_EQ(got, k.expected);
        for (znFace* x : topo::FacesOf(grid_)) EXPECT_EQ(x->Flags() & 0x300000u, 0u);
    }
}

}  // namespace
