#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FakeModules.h"
#include "ModelFixture.h"
#include "TopologyBuilder.h"
#include "znAtValues.h"
#include "znBox.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

class TopologyTest : public ModelFixture {
  protected:
    // A unit square sheet in z = 0: the top face runs counter-clockwise seen from +z and
    // is linked first, so its half-edges are the first of their edges.
    struct Sheet {
        znShell* shell;
        std::vector<znVertex*> v;
        znFace* top;
        znFace* bottom;
    };
    Sheet MakeSheet(bool topSurface = true, bool bottomSurface = true) {
        Sheet s;
        s.shell = build_->Shell();
        s.v = build_->Vertices(s.shell, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        s.top = build_->Face(s.shell, {s.v[0], s.v[1], s.v[2], s.v[3]}, topSurface);
        s.bottom = build_->Face(s.shell, {s.v[0], s.v[3], s.v[2], s.v[1]}, bottomSurface);
        return s;
    }
};

std::vector<znFace*> WalkFaces(const znShell* s) {
    std::vector<znFace*> faces;
    for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
        faces.push_back(f);
    return faces;
}

TEST_F(TopologyTest, FaceRingOrderAndHeads) {
    const struct {
        const char* destroyed;
        int index;  // -1: none
        std::vector<int> walk;
        int last;
    } cases[] = {
        {"none", -1, {2, 0, 1}, 1},
        {"the head F3", 2, {1, 0}, 0},  // its predecessor F2 becomes the head
        {"F1", 0, {2, 1}, 1},           // F1's predecessor F3 stays the head
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destroyed);
        znShell* s = build_->Shell();
        std::vector<znFace*> f = {build_->Face(s), build_->Face(s), build_->Face(s)};
        if (c.index >= 0) build_->Destroy(f[static_cast<std::size_t>(c.index)]);
        std::vector<znFace*> expected;
        for (int i : c.walk)
            expected.push_back(f[static_cast<std::size_t>(i)]);
        EXPECT_EQ(WalkFaces(s), expected);
        EXPECT_EQ(s->FaceRing(), expected.front());
        EXPECT_EQ(s->LastFace(), f[static_cast<std::size_t>(c.last)]);
    }
}

TEST_F(TopologyTest, RingAccessors) {
    Sheet s = MakeSheet();
    EXPECT_EQ(s.shell->VertexRing(), s.v[3]);
    EXPECT_EQ(s.shell->LastVertex(), s.v[2]);
    int n = 0;
    for (znVertex* v = s.shell->VertexRing(); v != nullptr; v = v->Next())
        ++n;
    EXPECT_EQ(n, 4);
    n = 0;
    for (znEdge* e = s.shell->EdgeRing(); e != nullptr; e = e->Next())
        ++n;
    EXPECT_EQ(n, 4);
    EXPECT_EQ(s.shell->LastEdge(), build_->EdgeBetween(s.v[2], s.v[3]));
    EXPECT_EQ(s.shell->Model(), model_);
    EXPECT_EQ(s.shell->Next(), nullptr);
    znShell* other = build_->Shell();
    EXPECT_EQ(other->Next(), s.shell);

    znShell* empty = build_->Shell();
    EXPECT_EQ(empty->LastFace(), nullptr);
    EXPECT_EQ(empty->LastEdge(), nullptr);
    EXPECT_EQ(empty->LastVertex(), nullptr);

    znLoop* loop = s.top->LoopRing();
    EXPECT_EQ(s.top->OuterLoop(), loop);
    EXPECT_EQ(s.top->LastLoop(), loop);
    znHalfEdge* h = loop->FirstHalfEdge();
    EXPECT_EQ(h->Vertex(), s.v[0]);
    EXPECT_EQ(h->Face(), s.top);
    EXPECT_EQ(h->Mate()->Face(), s.bottom);
    EXPECT_EQ(h->Mate()->Mate(), h);
    EXPECT_EQ(h->Edge()->FirstHalfEdge(), h);

    // A vertex loop's half-edge has no mate.
    znFace* f = build_->Face(s.shell, {build_->Vertex(s.shell)});
    EXPECT_EQ(f->LoopRing()->FirstHalfEdge()->Mate(), nullptr);
}

TEST_F(TopologyTest, LoopLinkAndUnlink) {
    znShell* s = build_->Shell();
    znFace* f = build_->Face(s);
    znLoop* a = new znLoop(f);
    znLoop* b = new znLoop(f);
    EXPECT_EQ(f->LoopRing(), b);
    EXPECT_EQ(f->LastLoop(), a);
    EXPECT_EQ(b->Next(), a);
    EXPECT_EQ(a->Next(), nullptr);
    b->Unlink();
    EXPECT_EQ(f->LoopRing(), a);
    EXPECT_EQ(b->Face(), nullptr);
    EXPECT_EQ(b->Link(f), f);
    EXPECT_EQ(f->LoopRing(), b);
    delete a;  // a non-head loop: its predecessor b stays the head
    EXPECT_EQ(f->LoopRing(), b);
    delete b;
    EXPECT_EQ(f->LoopRing(), nullptr);
}

// Constructors and destructors stamp exactly the elements they name with the world's
// active marks (and, while segment flags are kept, the change stamp bit 17).
TEST_F(TopologyTest, ChangeStamps) {
    const std::uint32_t mark = zn_World->AllocMark(1) << 16;
    ASSERT_EQ(mark, 0x1000000u);
    zn_World->SetMode(0x100, 1);
    const std::uint32_t stamp = mark | 0x20000u;

    znShell* s = build_->Shell();
    znFace* f = build_->Face(s);
    std::vector<znElem*> all = {model_, s, f};
    const auto clearAll = [&] {
        for (znElem* e : all)
            e->ClearFlags(0xFFFF0000u);
    };
    const auto stamped = [](const znElem* e) { return e->Flags() & 0xFFFF0000u; };

    const struct {
        const char* action;
        std::function<znElem*()> run;  // returns the new element, or null
        std::uint32_t newElem, shell, face, model;
    } cases[] = {
        {"new shell", [&] { return new znShell(model_); }, stamp, 0, 0, 0},
        {"new face", [&] { return new znFace(s); }, stamp, stamp, 0, 0},
        {"new edge", [&] { return new znEdge(s); }, stamp, stamp, 0, 0},
        {"new vertex", [&] { return new znVertex(s); }, stamp, stamp, 0, 0},
        {"new loop", [&] { return new znLoop(f); }, 0, 0, 0, 0},
        {"new half-edge", [&] { return new znHalfEdge; }, 0, 0, 0, 0},
        {"new group", [&] { return new znGroup(model_); }, mark, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        clearAll();
        znElem* e = c.run();
        EXPECT_EQ(stamped(e), c.newElem);
        EXPECT_EQ(stamped(s), c.shell);
        EXPECT_EQ(stamped(f), c.face);
        EXPECT_EQ(stamped(model_), c.model);
        // Destruction stamps the shell for faces, edges and vertices only.
        clearAll();
        const int kind = e->Type();
        delete e;
        const bool shellPart =
            kind == ZN_KIND_FACE || kind == ZN_KIND_EDGE || kind == ZN_KIND_VERTEX;
        EXPECT_EQ(stamped(s), shellPart ? stamp : 0u);
        EXPECT_EQ(stamped(f), 0u);
        EXPECT_EQ(stamped(model_), 0u);
    }
}

TEST_F(TopologyTest, SegmentRecordIsOwnedByTheFace) {
    znShell* s = build_->Shell();
    znFace* f = build_->Face(s);
    f->SetSegmentRecord(new znFaceSegment{s, f, f, nullptr});
    f->SetSegmentRecord(new znFaceSegment);  // frees the first
    s->SetSegmentList(f);
    EXPECT_EQ(s->SegmentList(), f);
    build_->Destroy(f);  // frees the second; the sanitizer build reports a leak otherwise
}

TEST_F(TopologyTest, LoopNormals) {
    Sheet s = MakeSheet();
    double area = -1.0;
    EXPECT_TRUE(s.top->LoopRing()->Normal(&area).IsEqual(znVector(0, 0, 1)));
    EXPECT_DOUBLE_EQ(area, 1.0);
    // The same square walked by the second half-edges.
    EXPECT_TRUE(s.bottom->LoopRing()->Normal(&area).IsEqual(znVector(0, 0, -1)));
    EXPECT_DOUBLE_EQ(area, 1.0);

    znVertex* lone = build_->Vertex(s.shell, {2, 3, 4});
    znLoop* vertexLoop = build_->Face(s.shell, {lone})->LoopRing();
    EXPECT_TRUE(vertexLoop->Normal(&area).IsZero(0.0));
    EXPECT_EQ(area, 0.0);
    EXPECT_TRUE(vertexLoop->Center().IsEqual(znVector(2, 3, 4)));
    EXPECT_TRUE(s.top->LoopRing()->Center().IsEqual(znVector(0.5, 0.5, 0)));

    // Collinear points enclose no area.
    std::vector<znVertex*> line = build_->Vertices(s.shell, {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}});
    znLoop* flat = build_->Face(s.shell, line)->LoopRing();
    EXPECT_TRUE(flat->Normal(&area).IsZero(0.0));
    EXPECT_EQ(area, 0.0);
}

// The outer loop's normal is cached on its face while world mode bit 0x40 is set, and
// read back while the face's flag bit 18 is set; asking for the area bypasses the cache.
TEST_F(TopologyTest, OuterNormalCache) {
    const struct {
        bool mode;
        bool outer;
        bool cached;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode ? "mode " : "no mode ") + (c.outer ? "outer" : "inner"));
        zn_World->SetMode(0x40, c.mode ? 1 : 0);
        Sheet s = MakeSheet();
        znLoop* loop = s.top->LoopRing();
        if (!c.outer) s.top->SetOuterLoop(nullptr);
        EXPECT_TRUE(loop->Normal().IsEqual(znVector(0, 0, 1)));
        EXPECT_EQ((s.top->Flags() & znFace::kOutNrmCached) != 0, c.cached);
        EXPECT_EQ(static_cast<bool>(s.top->GetAttr("F!OutNrm")), c.cached);
        if (!c.outer) s.top->SetOuterLoop(loop);

        // Tilt the square: the cache answers with the old normal until its bit is cleared.
        s.v[2]->SetPosition({1, 1, 1});
        s.v[3]->SetPosition({0, 1, 1});
        const znVector tilted = znVector(0, -1, 1) / std::sqrt(2.0);
        double area = 0.0;
        EXPECT_TRUE(loop->Normal(&area).IsEqual(tilted));
        const bool fromCache = c.cached;
        EXPECT_TRUE(loop->Normal().IsEqual(fromCache ? znVector(0, 0, 1) : tilted));
        s.top->ClearFlags(znFace::kOutNrmCached);
        EXPECT_TRUE(loop->Normal().IsEqual(tilted));
    }
}

TEST_F(TopologyTest, LoopOrientation) {
    znShell* shell = build_->Shell();
    auto square = [&](double x, double size, bool ccw) {
        std::vector<znVertex*> v = build_->Vertices(
            shell, {{x, 0, 0}, {x + size, 0, 0}, {x + size, size, 0}, {x, size, 0}});
        if (!ccw) std::swap(v[1], v[3]);
        return v;
    };
    // An outer square with a hole walked the other way.
    znFace* holed = build_->Face(shell, square(0, 4, true), true);
    znLoop* hole = build_->Loop(holed, square(1, 1, false));
    EXPECT_EQ(holed->OuterLoop()->Orientation(), 1);
    EXPECT_EQ(hole->Orientation(), 2);
    // A hole walked the same way as the outer loop turns with it.
    znLoop* same = build_->Loop(holed, square(2.5, 1, true));
    EXPECT_EQ(same->Orientation(), 1);
    // A vertex loop is undecided.
    znLoop* point = build_->Loop(holed, {build_->Vertex(shell, {3, 3, 0})});
    EXPECT_EQ(point->Orientation(), 0);

    // Equal areas: the later loop in ring order (the first one linked) is the largest.
    znFace* twins = build_->Face(shell, square(10, 2, true), true);
    znLoop* first = twins->LoopRing();
    znLoop* second = build_->Loop(twins, square(20, 2, false));
    EXPECT_EQ(twins->LoopRing(), second);
    EXPECT_EQ(first->Orientation(), 1);
    EXPECT_EQ(second->Orientation(), 2);

    // Without a surface nothing is decided.
    znFace* bare = build_->Face(shell, square(30, 1, true), false);
    EXPECT_EQ(bare->LoopRing()->Orientation(), 0);
}

TEST_F(TopologyTest, DegeneracyWithoutCurves) {
    znShell* shell = build_->Shell();
    std::vector<znVertex*> v = build_->Vertices(shell, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    znFace* sliver = build_->Face(shell, {v[0], v[1]});
    EXPECT_EQ(sliver->IsDegenerate(), 0);
    EXPECT_EQ(build_->EdgeBetween(v[0], v[1])->IsDegenerate(), 0);
    znFace* point = build_->Face(shell, {v[2]});
    EXPECT_EQ(point->IsDegenerate(), 0);
    EXPECT_EQ(build_->Face(shell)->IsDegenerate(), 0);
}

TEST_F(TopologyTest, ShellBoxes) {
    Sheet s = MakeSheet();
    s.v[2]->SetPosition({3, 2, -1});
    znBox box;
    s.shell->GetBox(box, 0);
    EXPECT_TRUE(box.Min().IsEqual(znVector(0, 0, -1)));
    EXPECT_TRUE(box.Max().IsEqual(znVector(3, 2, 0)));
    EXPECT_EQ(box.Tolerance(), znEps::Current().DistTol());

    // Without edges every mode gives the box of the vertices.
    znShell* points = build_->Shell();
    build_->Vertices(points, {{5, 5, 5}, {6, 4, 5}});
    points->GetBox(box, 1);
    EXPECT_TRUE(box.Min().IsEqual(znVector(5, 4, 5)));
    EXPECT_TRUE(box.Max().IsEqual(znVector(6, 5, 5)));

    // No vertex: the default box at the origin.
    znShell* empty = build_->Shell();
    box.Add({9, 9, 9});
    empty->GetBox(box, 0);
    EXPECT_TRUE(box.Min().IsZero(0.0));
    EXPECT_TRUE(box.Max().IsZero(0.0));

    // Surface boxes: faces without surface are passed over.
    Sheet bare = MakeSheet(false, false);
    bare.shell->GetBox(box, 2);
    EXPECT_TRUE(box.Max().IsZero(0.0));
}

TEST_F(TopologyTest, ShapeElementOfAShell) {
    znShell* a = build_->Shell();
    znShell* b = build_->Shell();
    znSs* ss = build_->Ss(a);
    znCs* cs = build_->Cs(b);
    EXPECT_EQ(a->SurfaceSet(), ss);
    EXPECT_EQ(a->GetCs(), nullptr);
    EXPECT_EQ(b->GetCs(), cs);
    EXPECT_EQ(b->SurfaceSet(), nullptr);
    EXPECT_EQ(build_->Shell()->SurfaceSet(), nullptr);
}

class AttrDiffersTest : public TopologyTest {
  protected:
    static znAtDataPtr Int(const char* name, int value) {
        znAtDataPtr v(new znAtInt(name));
        v->SetValues(&value, 1);
        return v;
    }
    static znAtDataPtr Matrix(const char* name, double shift, int kind = 0) {
        znMatrix m;
        m.Translate({shift, 0, 0});
        m.SetKind(kind);
        znAtDataPtr v(new znAtMatrix(name));
        v->SetValues(&m, 1);
        return v;
    }
    static znAtDataPtr Coord(double u) {
        const znVector c(u, 0, 0);
        znAtDataPtr v(new znAtVector("H@TxtCrd"));
        v->SetValues(&c, 1);
        return v;
    }
    static void Set(znElem* e, const znAtDataPtr& v) { e->SetAttr(v.Get(), znElem::kAttrDirect); }
};

// One side of each attribute test at a time. The edge runs from v0 to v1; A is the top
// face, B the bottom one. Half-edge roles: a0 and a1 leave v0 and v1 in A, b0 and b1 in B.
TEST_F(AttrDiffersTest, EachMaskBit) {
    struct Sides {
        znFace *A, *B;
        znHalfEdge *a0, *a1, *b0, *b1;
    };
    using Setup = std::function<void(const Sides&)>;
    const auto both = [](Setup one, Setup other) {
        return [one, other](const Sides& s) {
            one(s);
            other(s);
        };
    };
    const auto onA = [](znAtDataPtr v) { return Setup([v](const Sides& s) { Set(s.A, v); }); };
    const auto onB = [](znAtDataPtr v) { return Setup([v](const Sides& s) { Set(s.B, v); }); };
    const auto onBoth = [&](znAtDataPtr a, znAtDataPtr b) { return both(onA(a), onB(b)); };
    const auto coords = [](double a0, double b0, double a1, double b1) {
        return Setup([=](const Sides& s) {
            if (a0 >= 0) Set(s.a0, Coord(a0));
            if (b0 >= 0) Set(s.b0, Coord(b0));
            if (a1 >= 0) Set(s.a1, Coord(a1));
            if (b1 >= 0) Set(s.b1, Coord(b1));
        });
    };
    const Setup none = [](const Sides&) {};
    const Setup txt1 = onBoth(Int("F@TxtIdx", 1), Int("F@TxtIdx", 1));
    const Setup txt0 = onBoth(Int("F@TxtIdx", 0), Int("F@TxtIdx", 0));

    const struct {
        const char* name;
        int mask;
        Setup setup;
        int expected;
    } cases[] = {
        {"agreeing faces", 0xff, none, 0},
        {"user id on A", 0x1, onA(Int("_@UserID", 1)), 1},
        {"user id, bit clear", 0x2, onA(Int("_@UserID", 1)), 0},
        {"link index on B", 0x2, onB(Int("_@LnkIdx", 1)), 1},
        {"material on one side", 0x4, onA(Int("_@MtlIdx", 2)), 1},
        {"equal materials", 0x4, onBoth(Int("_@MtlIdx", 2), Int("_@MtlIdx", 2)), 0},
        {"different materials", 0x4, onBoth(Int("_@MtlIdx", 2), Int("_@MtlIdx", 3)), 1},
        {"texture on one side", 0x8, onB(Int("F@TxtIdx", 1)), 1},
        {"different textures", 0x8, onBoth(Int("F@TxtIdx", 1), Int("F@TxtIdx", 2)), 1},
        {"equal textures", 0x8, txt1, 0},
        {"negative texture", 0x8, onBoth(Int("F@TxtIdx", -1), Int("F@TxtIdx", -1)), 0},
        {"negative texture, bit 0x10", 0x10, onBoth(Int("F@TxtIdx", -1), Int("F@TxtIdx", -1)), 1},
        {"texture bits imply the index test", 0x40, onA(Int("F@TxtIdx", 1)), 1},
        {"projection on one side", 0x20, both(txt1, onA(Matrix("F@TxtPrj", 1))), 1},
        {"equal projections", 0x20,
         both(txt1, onBoth(Matrix("F@TxtPrj", 1), Matrix("F@TxtPrj", 1))), 0},
        {"projection kinds differ", 0x20,
         both(txt1, onBoth(Matrix("F@TxtPrj", 1, 2), Matrix("F@TxtPrj", 1, 3))), 1},
        {"projections without texture", 0x20,
         both(txt0, onBoth(Matrix("F@TxtPrj", 1), Matrix("F@TxtPrj", 2))), 0},
        {"different texture transforms", 0x40,
         both(txt1, onBoth(Matrix("F@TxtTrs", 1), Matrix("F@TxtTrs", 2))), 1},
        {"equal texture transforms", 0x40,
         both(txt1, onBoth(Matrix("F@TxtTrs", 1), Matrix("F@TxtTrs", 1))), 0},
        {"equal coordinates", 0x80, both(txt1, coords(1, 1, 2, 2)), 0},
        {"coordinates differ at the start", 0x80, both(txt1, coords(1, 5, 2, 2)), 1},
        {"coordinates differ at the end", 0x80, both(txt1, coords(1, 1, 2, 5)), 1},
        {"coordinate on one side", 0x80, both(txt1, coords(1, -1, 2, 2)), 1},
        {"coordinates without texture", 0x80, both(txt0, coords(1, 5, 2, 5)), 0},
        {"a projection replaces coordinates", 0x80,
         both(both(txt1, onBoth(Matrix("F@TxtPrj", 1), Matrix("F@TxtPrj", 1))), coords(1, 5, 2, 5)),
         0},
        {"coordinates imply the projection test", 0x80, both(txt1, onA(Matrix("F@TxtPrj", 1))), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet = MakeSheet();
        znEdge* e = build_->EdgeBetween(sheet.v[0], sheet.v[1]);
        Sides s{sheet.top, sheet.bottom, nullptr, nullptr, nullptr, nullptr};
        s.a0 = e->FirstHalfEdge();
        s.a1 = s.a0->Next();
        s.b1 = e->SecondHalfEdge();
        s.b0 = s.b1->Next();
        ASSERT_EQ(s.a0->Vertex(), sheet.v[0]);
        ASSERT_EQ(s.b0->Vertex(), sheet.v[0]);
        ASSERT_EQ(s.b1->Vertex(), sheet.v[1]);
        c.setup(s);
        EXPECT_EQ(e->AttrDiffers(c.mask), c.expected);
    }

    Sheet open = MakeSheet(true, false);
    EXPECT_EQ(build_->EdgeBetween(open.v[0], open.v[1])->AttrDiffers(0), 1);
}

// The mask-15 answer is kept in the edge's flag bits 18 and 19 only while world mode bit
// 0x100 is set and the shell is not marked for rebuilding.
TEST_F(AttrDiffersTest, CacheConditions) {
    const struct {
        const char* name;
        bool mode;
        bool rebuild;
        int mask;
        bool cached;
    } cases[] = {
        {"cached", true, false, 15, true},
        {"mode off", false, false, 15, false},
        {"shell marked for rebuilding", true, true, 15, false},
        {"other mask", true, false, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zn_World->SetMode(0x100, c.mode ? 1 : 0);
        Sheet sheet = MakeSheet();
        // The constructors stamp bit 17 while the mode is on; the segment update clears it.
        sheet.shell->ClearFlags(znShell::kSegmentRebuild);
        if (c.rebuild) sheet.shell->OrFlags(znShell::kSegmentRebuild);
        znEdge* e = build_->EdgeBetween(sheet.v[0], sheet.v[1]);
        e->ClearFlags(znEdge::kAttrCached | znEdge::kAttrAgree);
        EXPECT_EQ(e->AttrDiffers(c.mask), 0);
        EXPECT_EQ((e->Flags() & (znEdge::kAttrCached | znEdge::kAttrAgree)) != 0, c.cached);
        Set(sheet.top, Int("_@UserID", 7));
        EXPECT_EQ(e->AttrDiffers(c.mask), c.cached ? 0 : 1);
        // A cached difference is answered the same way.
        e->ClearFlags(znEdge::kAttrCached);
        EXPECT_EQ(e->AttrDiffers(c.mask), 1);
        if (c.cached) {
            EXPECT_EQ(e->Flags() & (znEdge::kAttrCached | znEdge::kAttrAgree), znEdge::kAttrCached);
            sheet.top->RemoveAttr("_@UserID", znElem::kAttrDirect);
            EXPECT_EQ(e->AttrDiffers(c.mask), 1);
        }
    }
}

TEST_F(AttrDiffersTest, PolygonModeWireAttributes) {
    const struct {
        const char* name;
        bool curveShape;
        int kind;
        bool polygonMode;
        bool lone;
        int expected;
    } cases[] = {
        {"polygon-mode polyline", true, 0, true, true, 1},
        {"not in polygon mode", true, 0, false, true, 0},
        {"Bezier shape", true, 1, true, true, 0},
        {"surface shape", false, 0, true, true, 0},
        {"edge of a chain", true, 0, true, false, 0},
    };
    const znVector pts[2] = {{0, 0, 0}, {1, 2, 3}};
    const int idx[3] = {0, 1, -1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        znShell* shell = build_->Shell();
        std::vector<znVertex*> v = build_->Vertices(shell, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        if (c.lone) {
            build_->Face(shell, {v[0], v[1]});
        } else {
            build_->Face(shell, {v[0], v[1], v[2], v[1]});
        }
        if (c.curveShape) {
            build_->Cs(shell, c.kind);
        } else {
            build_->Ss(shell, c.kind);
        }
        if (c.polygonMode) Set(shell, Int("S@PgmPlm", 1));
        znEdge* e = build_->EdgeBetween(v[0], v[1]);
        znAtDataPtr p(new znAtVector("E@PlmPnt"));
        p->SetValues(pts, 2);
        Set(e, p);
        znAtDataPtr i(new znAtInt("E@PlmIdx"));
        i->SetValues(idx, 3);
        Set(e, i);

        const znVector* points = nullptr;
        const int* indices = nullptr;
        int np = 0, ni = 0;
        EXPECT_EQ(e->GetPlmAttrs(&points, &np, &indices, &ni), c.expected);
        if (c.expected == 1) {
            ASSERT_EQ(np, 2);
            EXPECT_TRUE(points[1].IsEqual(pts[1]));
            ASSERT_EQ(ni, 3);
            EXPECT_EQ(indices[2], -1);
            int onlyPoints = 0;
            EXPECT_EQ(e->GetPlmAttrs(&points, &onlyPoints, nullptr, nullptr), 1);
            EXPECT_EQ(onlyPoints, 2);
        }
    }
}

}  // namespace
