// Surfaces of faces: the plane a flat face builds from its loops, the owned surface that
// caches it for one query at a time, the boxes taken from a face's loops and cached on
// it, the normals of loops with curved edges, the boundaries of a face, and the boxes of
// shells.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "GeomTestWorld.h"
#include "SurfaceWorld.h"
#include "znAtValues.h"
#include "znBound.h"
#include "znBox.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znSfPlane.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

using geomtest::SurfaceWorld;

class FaceSurfaceTest : public SurfaceWorld {
  protected:
    // The frame and parameter rectangle of a plane surface.
    struct Frame {
        znVector origin, u, v, n;
        double ua, va, ub, vb;
    };
    static Frame FrameOf(const znSurface& s) {
        const auto* plane = dynamic_cast<const znSfPlane*>(s.Data());
        EXPECT_NE(plane, nullptr);
        if (plane == nullptr) return {};
        Frame f;
        plane->Origin(&f.origin);
        plane->UAxis(&f.u);
        plane->VAxis(&f.v);
        plane->Normal(&f.n);
        f.ua = plane->OffsetU();
        f.va = plane->OffsetV();
        f.ub = f.ua + plane->ParamScale(znSfData::kDirU);
        f.vb = f.va + plane->ParamScale(znSfData::kDirV);
        return f;
    }

    // Replaces the owned curve of the edge from a to b by a registered Bezier through the
    // two inner control points.
    znCurve* BendEdge(znFace* face, const znVector& a, const znVector& b, const znVector& c1,
                      const znVector& c2) {
        const znHalfEdge* first = face->OuterLoop()->FirstHalfEdge();
        for (const znHalfEdge* h = first;;) {
            if (h->Vertex()->Position().IsEqual(a) && h->Next()->Vertex()->Position().IsEqual(b)) {
                znEdge* e = h->Edge();
                const znVector cps[4] = {a, c1, c2, b};
                auto* c = new znCurve;
                c->SetBezier(cps, 0.0);
                if (e->FirstHalfEdge() != h) c->Reverse();
                e->SetCurve(nullptr);
                return TieCurve(e, c);
            }
            h = h->Next();
            if (h == first) break;
        }
        ADD_FAILURE() << "no such edge";
        return nullptr;
    }

    const std::vector<znVector> kRect4x1 = {{0, 0, 5}, {4, 0, 5}, {4, 1, 5}, {0, 1, 5}};
};

// ---- the surface a face builds --------------------------------------------------------------

TEST_F(FaceSurfaceTest, AFlatRectangleGivesThePlaneOfItsFrame) {
    znFace* face = FaceThrough(NewShell(0), kRect4x1);
    znSurface s;
    face->MakeSurface(s, 1, 0);
    ASSERT_NE(s.Data(), nullptr);
    const Frame f = FrameOf(s);
    EXPECT_TRUE(SameBits(f.origin, znVector(0, 0, 5)));
    EXPECT_TRUE(SameBits(f.u, znVector(1, 0, 0)));
    EXPECT_TRUE(SameBits(f.v, znVector(0, 1, 0)));
    EXPECT_TRUE(SameBits(f.n, znVector(0, 0, 1)));
    EXPECT_DOUBLE_EQ(f.ua, 0.0);
    EXPECT_DOUBLE_EQ(f.ub, 4.0);
    EXPECT_DOUBLE_EQ(f.va, -1.5);
    EXPECT_DOUBLE_EQ(f.vb, 2.5);
    // The face's points have their frame coordinates as parameters.
    double u = 0.0, v = 0.0;
    ASSERT_EQ(s.ProjectPoint(znVector(4, 1, 5), nullptr, &u, &v, nullptr, 0, 0.0, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ(u * 4.0, 4.0);
    EXPECT_DOUBLE_EQ(v * 4.0 - 1.5, 1.0);
    // A Gregory shell's flat face is the same plane.
    znFace* gregory = FaceThrough(NewShell(1), kRect4x1);
    znSurface g;
    gregory->MakeSurface(g, 1, 0);
    EXPECT_EQ(g.IsSame(s, 0), 1);
}

TEST_F(FaceSurfaceTest, DegenerateLoops) {
    znShell* shell = NewShell(0);
    // One edge closed on itself: no normal and no curve that is not a point.
    znFace* oneEdge = OneEdgeFace(shell, znVector(1, 2, 3));
    znSurface s;
    oneEdge->MakeSurface(s, 1, 0);
    const Frame f = FrameOf(s);
    EXPECT_TRUE(SameBits(f.origin, znVector(1, 2, 3)));
    EXPECT_TRUE(SameBits(f.n, znVector(0, 0, 1)));
    EXPECT_DOUBLE_EQ(f.ua, -0.5);
    EXPECT_DOUBLE_EQ(f.va, -0.5);
    EXPECT_DOUBLE_EQ(f.ub, 0.5);
    EXPECT_DOUBLE_EQ(f.vb, 0.5);

    // A vertex loop gives no surface at all.
    znFace* vertexFace = build_->Face(shell);
    build_->Loop(vertexFace, {build_->Vertex(shell, znVector(5, 5, 5))});
    vertexFace->MakeSurface(s, 1, 1);
    EXPECT_EQ(s.Data(), nullptr);
}

TEST_F(FaceSurfaceTest, AHoleMustBeFlatButDoesNotWidenThePlane) {
    const std::vector<znVector> outer = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
    znFace* plain = FaceThrough(NewShell(0), outer);
    znSurface reference;
    plain->MakeSurface(reference, 1, 0);

    // A hole that reaches beyond the outer loop leaves the rectangle as it is.
    znFace* wide = FaceThrough(NewShell(0), outer);
    HoleThrough(wide, {{1, 1, 0}, {1, 1.5, 0}, {9, 1.5, 0}, {9, 1, 0}});
    znSurface s;
    wide->MakeSurface(s, 1, 0);
    ASSERT_NE(s.Data(), nullptr);
    EXPECT_EQ(s.IsSame(reference, 0), 1);

    // A hole out of the plane makes the face not flat: a polygon face then has none.
    znFace* lifted = FaceThrough(NewShell(0), outer);
    HoleThrough(lifted, {{1, 1, 0}, {1, 1.5, 0.5}, {2, 1.5, 0}, {2, 1, 0}});
    lifted->MakeSurface(s, 1, 0);
    EXPECT_EQ(s.Data(), nullptr);
    // Forced, the plane is made of the outer loop all the same.
    lifted->MakeSurface(s, 0, 1);
    EXPECT_EQ(s.IsSame(reference, 0), 1);
}

TEST_F(FaceSurfaceTest, FacesThatAreNotFlat) {
    const std::vector<znVector> quad = {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}};
    const std::vector<znVector> tri = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    const std::vector<znVector> five = {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {1, 3, 0}, {0, 2, 0}};
    const struct Case {
        const char* label;
        int kind;
        const std::vector<znVector>& at;
        int fill;
        bool fills;  // reaches the surface library's fill
    } cases[] = {
        {"polygon shell", 0, quad, 1, false},     {"Gregory quad, no fill", 1, quad, 0, false},
        {"Gregory triangle", 1, tri, 1, false},   {"Gregory pentagon", 1, five, 1, false},
        {"Gregory quad", 1, quad, 1, true},       {"composite triangle", 2, tri, 1, false},
        {"composite pentagon", 2, five, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        znFace* face = FaceThrough(NewShell(c.kind), c.at);
        if (c.at.size() == 3) {
            // Three corners always lie in a plane: one side bends out of it.
            BendEdge(face, c.at[0], c.at[1], znVector(0.5, 0, 1), znVector(1.5, 0, 1));
        }
        znSurface s;
        face->MakeSurface(s, c.fill, 0);
        // A loop that reaches the fill is filled with patches.
        EXPECT_EQ(s.Data() != nullptr, c.fills);
        // Forced, a plane is made whatever the face.
        face->MakeSurface(s, 0, 1);
        EXPECT_NE(s.Data(), nullptr);
    }
}

// ---- the owned surface ----------------------------------------------------------------------

TEST_F(FaceSurfaceTest, AnOwnedSurfaceLivesForOneQueryWhileUsesAreCounted) {
    znFace* face = FaceThrough(NewShell(0), kRect4x1);
    znSurface* s = face->Surface();
    EXPECT_EQ(s->Data(), nullptr);
    znVector p;
    EXPECT_EQ(s->Evaluate(1, 1, &p, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(Near(p, znVector(4, 2.5, 5)));
    EXPECT_EQ(s->Data(), nullptr);
    EXPECT_EQ(s->UseCount(), 0);
    EXPECT_EQ(s->DataClass(), znSfPlane::kClassCode);
    EXPECT_EQ(s->Data(), nullptr);

    // The face moves: the next query sees it where it is now.
    for (znHalfEdge* h = face->OuterLoop()->FirstHalfEdge();;) {
        h->Vertex()->SetPosition(h->Vertex()->Position() + znVector(0, 0, 1));
        h = h->Next();
        if (h == face->OuterLoop()->FirstHalfEdge()) break;
    }
    s->Evaluate(1, 1, &p, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Near(p, znVector(4, 2.5, 6)));

    // Mode bit 0x1 switches counting off: the data stays.
    zn_World->SetMode(0x1, 1);
    s->Evaluate(0, 0, &p, nullptr, nullptr, nullptr);
    EXPECT_NE(s->Data(), nullptr);
    EXPECT_EQ(s->UseCount(), 0);
    zn_World->SetMode(0x1, 0);
    s->DropOwnedData();
}

TEST_F(FaceSurfaceTest, EveryUseEndsAlsoWhenAnErrorPasses) {
    znSurface* s = FaceThrough(NewShell(0), kRect4x1)->Surface();
    // The plane has no absent operation of its own.
    EXPECT_THROW(s->AbsentDataOp(0, 0, 0, 0, 0, 0), znErrNoModule);
    EXPECT_EQ(s->UseCount(), 0);
    EXPECT_EQ(s->Data(), nullptr);

    // Fifteen uses are the most.
    EXPECT_EQ(s->MakeOwnedData(0), 1);
    for (int i = 0; i < 15; ++i)
        s->BeginUse();
    EXPECT_EQ(s->UseCount(), 15);
    EXPECT_TRUE(ThrowsAt<znErrOverflow>(
        [&] { s->Evaluate(0, 0, nullptr, nullptr, nullptr, nullptr); }, "znSurface", 68));
    EXPECT_EQ(s->UseCount(), 15);
    for (int i = 0; i < 15; ++i)
        s->EndUse();
    EXPECT_EQ(s->UseCount(), 0);
    EXPECT_EQ(s->Data(), nullptr);
    EXPECT_EQ(s->MakeOwnedData(0), 1);
    EXPECT_EQ(s->MakeOwnedData(0), 0);
    s->DropOwnedData();
}

TEST_F(FaceSurfaceTest, AFaceThatCannotBeFilled) {
    znSurface* s =
        FaceThrough(NewShell(0), {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}})->Surface();
    EXPECT_TRUE(ThrowsAt<znErrNoIntpl>(
        [&] { s->Evaluate(0, 0, nullptr, nullptr, nullptr, nullptr); }, "znSurface", 230));
    EXPECT_TRUE(ThrowsAt<znErrNoIntpl>([&] { s->DataClass(); }, "znSurface", 230));
    znSurface copy;
    EXPECT_THROW(copy = *s, znErrNoIntpl);
    EXPECT_EQ(s->MakeOwnedData(1), 1);
    EXPECT_EQ(s->Data(), nullptr);
    EXPECT_EQ(s->UseCount(), 0);
    // A box is no error: the loops give it.
    znBox box;
    s->Box(box, 0, 0);
    EXPECT_TRUE(Near(box.Max(), znVector(2, 2, 1)));
    // The exact box meshes the face's loop flat, which needs no patch.
    znBox exact;
    s->Box(exact, 1, 2);
    EXPECT_TRUE(Near(exact.Min(), znVector(0, 0, 0)));
    EXPECT_TRUE(Near(exact.Max(), znVector(2, 2, 1)));
    EXPECT_EQ(s->UseCount(), 0);
}

TEST_F(FaceSurfaceTest, CopiesAndRecordsOfAnOwnedSurface) {
    znSurface* s = FaceThrough(NewShell(0), kRect4x1)->Surface();
    // A copy is free, on the geometry the face gives now.
    const znSurface copy(*s);
    EXPECT_EQ(copy.IsOwned(), 0);
    EXPECT_EQ(copy.Id(), 0);
    EXPECT_EQ(copy.Link(), nullptr);
    ASSERT_NE(copy.Data(), nullptr);
    EXPECT_EQ(copy.Data()->RefCount(), 1u);
    EXPECT_EQ(s->Data(), nullptr);
    // Its record is the header alone.
    int length = 0;
    const std::unique_ptr<char[]> rec = s->Write(1, length);
    EXPECT_EQ(std::string(rec.get(), static_cast<std::size_t>(length)), "\tsurface\t1\t0\t0");
    // Read back it is the owned header again, which a face fills when it gets it.
    const std::string input = std::string(rec.get(), static_cast<std::size_t>(length)) + "\n";
    znSurface back;
    int used = 0;
    back.Read(1, input.data(), static_cast<int>(input.size()), used);
    EXPECT_EQ(used, length);
    EXPECT_EQ(back.IsOwned(), 1);
    EXPECT_EQ(back.Data(), nullptr);
}

TEST_F(FaceSurfaceTest, APointOnAFace) {
    znFace* face = FaceThrough(NewShell(0), kRect4x1);
    HoleThrough(face, {{1, 0.25, 5}, {1, 0.75, 5}, {2, 0.75, 5}, {2, 0.25, 5}});
    const znSurface* s = face->Surface();
    const struct Case {
        znVector at;
        int answer;
    } cases[] = {
        {{3, 0.5, 5}, 2},    // inside
        {{4, 0.5, 5}, 1},    // on the outer loop
        {{1, 0.5, 5}, 1},    // on the hole's loop
        {{1.5, 0.5, 5}, 0},  // in the hole
        {{3, 2, 5}, 0},      // on the plane, off the face
        {{3, 0.5, 6}, 0},    // off the plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.GetX() << " " << c.at.GetY() << " " << c.at.GetZ());
        znPoint p;
        p.SetPosition(c.at, 0.0);
        EXPECT_EQ(s->ContainsPoint(p, nullptr), c.answer);
        EXPECT_EQ(s->UseCount(), 0);
        EXPECT_EQ(s->Data(), nullptr);
    }
}

TEST_F(FaceSurfaceTest, SiblingSurface) {
    znShell* shell = NewShell(0);
    znFace* f1 = FaceThrough(shell, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false);
    znFace* bare = build_->Face(shell);
    znFace* f3 = FaceThrough(shell, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, false);
    // The ring runs f3 (head), f1, bare.
    ASSERT_EQ(shell->FaceRing(), f3);
    EXPECT_EQ(f3->Surface()->SiblingSurface(), f1->Surface());
    // The walk stops at the head, which it does not look at.
    EXPECT_EQ(f1->Surface()->SiblingSurface(), nullptr);
    (void)bare;
    znSurface free;
    EXPECT_EQ(free.SiblingSurface(), nullptr);
}

// ---- boxes from faces -------------------------------------------------------------------

TEST_F(FaceSurfaceTest, BoxesFromTheLoops) {
    const std::vector<znVector> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    znFace* face = FaceThrough(NewShell(0), square);
    // One side bulges out to x = 3 (in the plane, so the face stays flat).
    BendEdge(face, znVector(2, 0, 0), znVector(2, 2, 0), znVector(3, 0.5, 0), znVector(3, 1.5, 0));
    const znCurve* bez = face->OuterLoop()->FirstHalfEdge()->Next()->Edge()->Curve();
    znBox bezBox;
    bez->EdgeBox(bezBox, 1);
    const double bulge = bezBox.Max().GetX();
    EXPECT_GT(bulge, 2.5);
    znSurface* s = face->Surface();
    // The face's plane covers the bulge's control points: x 0 to 3, y centred on the
    // square over a width of 3.
    const znVector planeLo(0, -0.5, 0), planeHi(3, 2.5, 0);
    const struct Case {
        int useFace, level;
        znVector lo, hi;
    } cases[] = {
        {1, 0, {0, 0, 0}, {2, 2, 0}},      // the vertex points only
        {1, 1, {0, 0, 0}, {bulge, 2, 0}},  // with the curves' boxes
        {1, 2, {0, 0, 0}, {bulge, 2, 0}},  // an owned plane: the loops too
        {0, 0, planeLo, planeHi},          // the plane's corners
        {0, 1, planeLo, planeHi},          // the plane's sides
        {0, 2, planeLo, planeHi},          // the plane's data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useFace << " " << c.level);
        znBox box;
        s->Box(box, c.useFace, c.level);
        EXPECT_TRUE(Near(box.Min(), c.lo));
        EXPECT_TRUE(Near(box.Max(), c.hi));
        EXPECT_EQ(s->Data(), nullptr);
    }

    // A registered plane that is not owned: with the face its loops, without its data.
    znFace* flat = FaceThrough(NewShell(0), square);
    znSurface* reg = flat->Surface();
    reg->ClearFlags(znGeomElem::kOwned);
    reg->SetId(0);
    *reg = [] {
        znSurface p;
        p.SetPlane(1, 1, znVector(), znVector(1, 0, 0), znVector(0, 1, 0), znVector(0, 0, 1), -5,
                   -5, 5, 5);
        return p;
    }();
    reg->SetId(model_->NextId(ZN_KIND_SURFACE));
    reg->SetLink(flat);
    znBox box;
    reg->Box(box, 1, 2);
    EXPECT_TRUE(Near(box.Max(), znVector(2, 2, 0)));
    reg->Box(box, 0, 2);
    EXPECT_TRUE(Near(box.Max(), znVector(5, 5, 0)));
}

TEST_F(FaceSurfaceTest, TheFaceBoxIsCachedAtLevelOne) {
    znFace* face = FaceThrough(NewShell(0), kRect4x1);
    znSurface* s = face->Surface();
    znBox box;
    s->FaceBox(box, 1, 1);
    EXPECT_EQ(s->Flags() & znSurface::kBoxCached, 0u);
    EXPECT_FALSE(face->GetAttr("F!BndBox"));

    zn_World->SetMode(0x4, 1);
    model_->SetTolerance(1e-4);
    for (int level : {0, 2}) {
        s->FaceBox(box, 1, level);
        EXPECT_EQ(s->Flags() & znSurface::kBoxCached, 0u) << level;
    }
    s->FaceBox(box, 1, 1);
    EXPECT_NE(s->Flags() & znSurface::kBoxCached, 0u);
    // Computed under the model's tolerance.
    EXPECT_DOUBLE_EQ(box.Tolerance(), 1e-4);
    const znAtDataPtr cached = face->GetAttr("F!BndBox");
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->Count(), 3);
    const auto* v = static_cast<const znVector*>(cached->Data());
    EXPECT_TRUE(SameBits(v[0], box.Min()));
    EXPECT_TRUE(SameBits(v[1], box.Max()));
    EXPECT_TRUE(SameBits(v[2], znVector(1e-4, 0, 0)));

    // The next call reads the cache: a changed value shows.
    znAtDataPtr planted(new znAtVector("F!BndBox"));
    const znVector corners[3] = {{9, 9, 9}, {-1, -1, -1}, {0, 0, 0}};
    planted->SetValues(corners, 3);
    face->SetAttr(planted.Get(), znElem::kAttrDirect);
    s->FaceBox(box, 1, 1);
    EXPECT_TRUE(SameBits(box.Min(), znVector(-1, -1, -1)));
    EXPECT_TRUE(SameBits(box.Max(), znVector(9, 9, 9)));
    EXPECT_DOUBLE_EQ(box.Tolerance(), znEps::Current().DistTol());
    // Without the face the cache is not asked: the plane's sides give the box.
    s->FaceBox(box, 0, 1);
    EXPECT_TRUE(Near(box.Max(), znVector(4, 2.5, 5)));
}

TEST_F(FaceSurfaceTest, PolygonModeBoxesComeFromTheFaceMesh) {
    znShell* shell = NewShell(0);
    znFace* face = OneEdgeFace(shell, znVector(0, 0, 0));
    auto put = [](znElem* e, znAtData* value) { e->SetAttr(value, znElem::kAttrDirect); };
    const znVector pts[3] = {{0, 0, 0}, {3, 0, 1}, {0, 2, -1}};
    const int idx[4] = {0, 1, 2, -1};
    znAtDataPtr pnt(new znAtVector("F@PgmPnt"));
    pnt->SetValues(pts, 3);
    znAtDataPtr ind(new znAtInt("F@PgmIdx"));
    ind->SetValues(idx, 4);
    znAtDataPtr nrm(new znAtVector("F@PgmNrm"));
    nrm->SetValues(pts, 3);
    put(face, pnt.Get());
    put(face, ind.Get());
    put(face, nrm.Get());

    const znVector* p = nullptr;
    const int* i = nullptr;
    const znVector* n = nullptr;
    const znVector* t = nullptr;
    int np = -1, ni = -1, nn = -1, nt = -1;
    // Not yet a polygon-mode shell.
    EXPECT_EQ(face->GetPgmAttrs(&p, &np, &i, &ni, &n, &nn, &t, &nt), 0);
    znAtDataPtr mark(new znAtInt("S@PgmPlm"));
    put(shell, mark.Get());
    ASSERT_EQ(face->GetPgmAttrs(&p, &np, &i, &ni, &n, &nn, &t, &nt), 1);
    EXPECT_EQ(np, 3);
    EXPECT_EQ(ni, 4);
    EXPECT_EQ(nn, 3);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(nt, 0);
    EXPECT_EQ(i[3], -1);

    znBox box;
    face->Surface()->Box(box, 1, 1);
    EXPECT_TRUE(Near(box.Max(), znVector(0, 0, 0)));
    zn_World->SetMode(0x8000, 1);
    face->Surface()->Box(box, 1, 1);
    EXPECT_TRUE(SameBits(box.Min(), znVector(0, 0, -1)));
    EXPECT_TRUE(SameBits(box.Max(), znVector(3, 2, 1)));
}

TEST_F(FaceSurfaceTest, ShellBoxes) {
    znShell* shell = NewShell(0);
    znFace* face = FaceThrough(shell, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    BendEdge(face, znVector(2, 0, 0), znVector(2, 2, 0), znVector(3, 0.5, 0), znVector(3, 1.5, 0));
    FaceThrough(shell, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
    build_->Face(shell);  // without surface
    znBox bezBox;
    face->OuterLoop()->FirstHalfEdge()->Next()->Edge()->Curve()->EdgeBox(bezBox, 1);
    const double bulge = bezBox.Max().GetX();
    const struct Case {
        int mode;
        double maxX;
    } cases[] = {{0, 2.0}, {1, bulge}, {2, bulge}, {3, bulge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        znBox box;
        shell->GetBox(box, c.mode);
        EXPECT_TRUE(Near(box.Min(), znVector(0, 0, 0)));
        EXPECT_NEAR(box.Max().GetX(), c.maxX, 1e-12);
        EXPECT_DOUBLE_EQ(box.Max().GetZ(), 1.0);
    }
    // No face with a surface: the default box.
    znShell* bare = NewShell(0);
    const std::vector<znVertex*> vs = build_->Vertices(bare, {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
    build_->Face(bare, vs);
    znBox box;
    bare->GetBox(box, 2);
    EXPECT_TRUE(SameBits(box.Max(), znVector()));
}

// ---- loops ---------------------------------------------------------------------------------

TEST_F(FaceSurfaceTest, TheNormalOfALoopWithACurvedEdge) {
    znFace* face = FaceThrough(NewShell(0), {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    const znVector c1(3, 0.5, 0), c2(3, 1.5, 0);
    const znCurve* bez = BendEdge(face, znVector(2, 0, 0), znVector(2, 2, 0), c1, c2);
    // The area by a fine polygon along the curve.
    std::vector<znVector> ring = {{0, 0, 0}};
    znVector start;
    bez->StartPoint(&start);
    const bool along = start.IsEqual(znVector(2, 0, 0));
    for (int k = 0; k <= 2000; ++k) {
        znVector p;
        bez->Evaluate(along ? k / 2000.0 : 1.0 - k / 2000.0, &p, nullptr, nullptr);
        ring.push_back(p);
    }
    ring.push_back(znVector(0, 2, 0));
    double twice = 0.0;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const znVector& a = ring[k];
        const znVector& b = ring[(k + 1) % ring.size()];
        twice += a.GetX() * b.GetY() - b.GetX() * a.GetY();
    }
    double area = 0.0;
    const znVector n = face->OuterLoop()->Normal(&area);
    EXPECT_TRUE(Near(n, znVector(0, 0, 1)));
    EXPECT_NEAR(area, twice / 2.0, 1e-5);
    EXPECT_GT(area, 4.5);

    // A loop of one curved edge closed on itself has an extent of its own.
    znFace* drop = OneEdgeFace(NewShell(0), znVector(0, 0, 0));
    znEdge* e = drop->OuterLoop()->FirstHalfEdge()->Edge();
    const znVector cps[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 0, 0}};
    auto* c = new znCurve;
    c->SetBezier(cps, 0.0);
    e->SetCurve(nullptr);
    TieCurve(e, c);
    EXPECT_TRUE(Near(drop->OuterLoop()->Normal(&area), znVector(0, 0, 1)));
    EXPECT_GT(area, 0.0);
    znSurface s;
    drop->MakeSurface(s, 1, 0);
    EXPECT_TRUE(SameBits(FrameOf(s).n, znVector(0, 0, 1)));
}

TEST_F(FaceSurfaceTest, TheBoundariesOfAFace) {
    znFace* face = FaceThrough(NewShell(0), {{0, 0, 0}, {6, 0, 0}, {6, 4, 0}, {0, 4, 0}});
    HoleThrough(face, {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}});
    HoleThrough(face, {{4, 1, 0}, {4, 2, 0}, {5, 1, 0}});
    build_->Loop(face, {build_->Vertex(face->Shell(), znVector(3, 3, 0))});
    // A texture coordinate on the outer loop's first corner.
    znHalfEdge* first = face->OuterLoop()->FirstHalfEdge();
    znAtDataPtr tc(new znAtVector("H@TxtCrd"));
    const znVector uv(0.25, 0.75, 9);
    tc->SetValues(&uv, 1);
    first->SetAttr(tc.Get(), znElem::kAttrDirect);

    const znArray<znBound> bounds = face->GetPolygons(0, 1);
    ASSERT_EQ(bounds.Size(), 3);
    EXPECT_EQ(bounds[0].Count(), 4);
    EXPECT_EQ(bounds[1].Count() + bounds[2].Count(), 7);
    // The outer boundary's curves run along its half-edges, each starting at its corner.
    const znHalfEdge* h = first;
    for (int i = 0; i < 4; ++i, h = h->Next()) {
        znVector start;
        bounds[0].Curve(i)->StartPoint(&start);
        EXPECT_TRUE(SameBits(start, h->Vertex()->Position())) << i;
    }
    ASSERT_EQ(bounds[0].Count(1), 4);
    EXPECT_TRUE(SameBits(*bounds[0].Point(0), znVector(0.25, 0.75, 0)));
    EXPECT_TRUE(SameBits(*bounds[0].Point(1), znVector(0, 0, 1)));
    // A hole's curves run against the outer loop's sense where they share no edge; each is
    // a copy on the edge's own data, reversed where the half-edge runs against it.
    const znBound& hole = bounds[1].Count() == 4 ? bounds[1] : bounds[2];
    znVector start;
    hole.Curve(0)->StartPoint(&start);
    EXPECT_TRUE(SameBits(start, znVector(1, 1, 0)));

    // A face without surface takes no texture coordinates.
    face->Surface()->SetLink(nullptr);
    face->SetSurface(nullptr);
    EXPECT_EQ(face->GetPolygons(0, 1)[0].Count(1), 0);
    // Refining a polygon shell's loop leaves it as it is.
    EXPECT_EQ(face->GetPolygons(1, 0)[0].Count(), 4);
}

}  // namespace
