// Polygon-mesh and polyline shells built from recorded operations: the shape of the shells,
// the meshes and polylines on their faces and edges, a second face or edge added to a
// shell, the refusals that leave model and history untouched, and one undo back to the
// model as it was.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "Invariants.h"
#include "ShapeKit.h"
#include "znAtValues.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

using shapetest::EulerTest;
using topotest::Strings;

znPolygon Mesh(std::vector<znVector> points, std::vector<std::int32_t> runs,
               std::vector<znVector> coords = {}) {
    znPolygon g;
    for (const znVector& p : points)
        g.Points().Append(p);
    for (std::int32_t r : runs)
        g.PointRuns().Append(r);
    for (std::size_t i = 0; i < points.size(); ++i)
        g.Normals().Append(znVector(0, 0, 1));
    for (const znVector& c : coords)
        g.TexCoords().Append(c);
    return g;
}

znPolygon Triangle() {
    return Mesh({{1, 2, 3}, {2, 2, 3}, {1, 3, 3}}, {0, 1, 2});
}
znPolygon Textured() {
    return Mesh({{4, 0, 0}, {5, 0, 0}, {4, 1, 0}}, {0, 1, 2}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
}

znPolyline Line(std::vector<znVector> points, std::vector<std::int32_t> runs) {
    znPolyline l;
    for (const znVector& p : points)
        l.Points().Append(p);
    for (std::int32_t r : runs)
        l.Runs().Append(r);
    return l;
}

znPolyline Polyline() {
    return Line({{7, 1, 0}, {8, 1, 0}, {8, 2, 0}}, {0, 1, 2});
}

// Positions as text, for exact comparison in the expectations.
std::string At(const znVector& v) {
    return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
}

struct Counts {
    int faces = 0, bareFaces = 0, loops = 0, edges = 0, vertices = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "{faces " << c.faces << ", bare " << c.bareFaces << ", loops " << c.loops
              << ", edges " << c.edges << ", vertices " << c.vertices << "}";
}

Counts CountShell(const znShell* s) {
    Counts c;
    for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
        c.faces += 1;
        if (f->Surface() == nullptr) c.bareFaces += 1;
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next())
            c.loops += 1;
    }
    for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next())
        c.edges += 1;
    for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
        c.vertices += 1;
    return c;
}

int LoopCount(const znFace* f) {
    int n = 0;
    for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next())
        ++n;
    return n;
}

znFace* BareFace(const znShell* s) {
    for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() == nullptr) return f;
    }
    return nullptr;
}

// The counts of the face's mesh values as GetPgmAttrs hands them out: points, indices,
// normals, coordinates; empty when the face holds no mesh of a mesh shell.
std::vector<int> MeshCounts(const znFace* f) {
    const znVector *p = nullptr, *n = nullptr, *c = nullptr;
    const int* i = nullptr;
    int np = 0, ni = 0, nn = 0, nc = 0;
    if (f->GetPgmAttrs(&p, &np, &i, &ni, &n, &nn, &c, &nc) == 0) return {};
    return {np, ni, nn, nc};
}

class PolyMeshShellTest : public EulerTest {
  protected:
    void SetUp() override {
        EulerTest::SetUp();
        StartRecording();
    }

    const znPolygon kTriangle = Triangle();
    const znPolygon kTextured = Textured();
    const znPolyline kLine = Polyline();

    // The shell of the model; the tests expect exactly one.
    znShell* OnlyShell() const {
        const znArray<znShell*> shells = model_->GetShells();
        EXPECT_EQ(shells.Size(), 1);
        return shells.Size() > 0 ? shells[0] : nullptr;
    }
    void ExpectSound() const {
        EXPECT_EQ(Check(), "");
        EXPECT_EQ(topo::CheckInvariants(*model_, false), "");
    }
    // A step of its own around op; undo must give the dump from before, redo the one after.
    void ExpectOneUndo(const std::function<void()>& op) {
        topo::CloseStep(model_);
        const std::string before = Dump();
        topo::OpenStep(model_);
        op();
        topo::CloseStep(model_);
        const std::string after = Dump();
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), before);
        topo::RedoStep(model_);
        EXPECT_EQ(Dump(), after);
        topo::OpenStep(model_);
    }
};

TEST_F(PolyMeshShellTest, MeshFacesMakeOneShellWithAContainerFace) {
    znFace* first = E().AddPolygonFace(nullptr, kTriangle);
    ASSERT_NE(first, nullptr);
    znShell* shell = first->Shell();
    EXPECT_EQ(CountShell(shell), (Counts{2, 1, 2, 1, 1}));
    EXPECT_TRUE(shell->GetAttr("S@PgmPlm"));
    EXPECT_EQ(shell->Shape()->Type(), ZN_KIND_SS);
    EXPECT_EQ(shell->Shape()->ShapeKind(), 0);
    ASSERT_NE(first->Surface(), nullptr);
    EXPECT_TRUE(first->Surface()->IsOwned());
    EXPECT_EQ(MeshCounts(first), (std::vector<int>{3, 3, 3, 0}));
    EXPECT_FALSE(first->GetAttr("F@PgmCrd"));
    const znVertex* v = first->OuterLoop()->FirstHalfEdge()->Vertex();
    EXPECT_EQ(At(v->Position()), At(kTriangle.Points()[0]));
    ExpectSound();

    znFace* second = E().AddPolygonFace(shell, kTextured);
    EXPECT_EQ(second->Shell(), shell);
    EXPECT_EQ(OnlyShell(), shell);
    EXPECT_EQ(CountShell(shell), (Counts{3, 1, 4, 2, 2}));
    EXPECT_EQ(LoopCount(BareFace(shell)), 2);
    EXPECT_EQ(MeshCounts(second), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(At(second->OuterLoop()->FirstHalfEdge()->Vertex()->Position()), At(kTextured.Points()[0]));
    // The merged shell's shape element went with it.
    EXPECT_EQ(model_->GetShells().Size(), 1);
    ExpectSound();
}

TEST_F(PolyMeshShellTest, PolylineEdgesMakeOneShellOfOneFace) {
    znEdge* first = E().AddPolylineEdge(nullptr, kLine);
    ASSERT_NE(first, nullptr);
    znShell* shell = first->Shell();
    EXPECT_EQ(CountShell(shell), (Counts{1, 1, 1, 1, 2}));
    EXPECT_TRUE(shell->GetAttr("S@PgmPlm"));
    EXPECT_EQ(shell->Shape()->Type(), ZN_KIND_CS);
    EXPECT_EQ(shell->Shape()->ShapeKind(), 0);
    ASSERT_NE(first->Curve(), nullptr);
    EXPECT_TRUE(first->Curve()->IsOwned());
    EXPECT_EQ(first->GetAttr("E@PlmPnt")->Count(), 3);
    EXPECT_EQ(first->GetAttr("E@PlmIdx")->Count(), 3);
    EXPECT_EQ(At(first->FirstHalfEdge()->Vertex()->Position()), At(kLine.Points()[0]));
    EXPECT_EQ(At(first->SecondHalfEdge()->Vertex()->Position()), At(kLine.Points()[0]));
    EXPECT_NE(first->FirstHalfEdge()->Vertex(), first->SecondHalfEdge()->Vertex());
    ExpectSound();

    const znPolyline other = Line({{0, 0, 9}, {1, 0, 9}}, {0, 1, -1});
    znEdge* second = E().AddPolylineEdge(shell, other);
    EXPECT_EQ(second->Shell(), shell);
    EXPECT_EQ(OnlyShell(), shell);
    EXPECT_EQ(CountShell(shell), (Counts{1, 1, 2, 2, 4}));
    // Each edge lies with both half-edges in a loop of its own.
    for (znEdge* e : {first, second})
        EXPECT_EQ(e->FirstHalfEdge()->Loop(), e->SecondHalfEdge()->Loop());
    EXPECT_NE(first->FirstHalfEdge()->Loop(), second->FirstHalfEdge()->Loop());
    EXPECT_EQ(second->GetAttr("E@PlmIdx")->Count(), 3);
    EXPECT_EQ(At(second->SecondHalfEdge()->Vertex()->Position()), At(other.Points()[0]));
    ExpectSound();
}

TEST_F(PolyMeshShellTest, EmptyMeshOrPolylineStoresNothing) {
    znFace* face = E().AddPolygonFace(nullptr, znPolygon());
    EXPECT_EQ(MeshCounts(face), (std::vector<int>{0, 0, 0, 0}));
    for (const char* name : {"F@PgmPnt", "F@PgmIdx", "F@PgmNrm", "F@PgmCrd"})
        EXPECT_FALSE(face->GetAttr(name)) << name;
    EXPECT_EQ(At(face->OuterLoop()->FirstHalfEdge()->Vertex()->Position()), At(znVector(0, 0, 0)));

    // Points without runs and runs without points count as empty too; the face keeps what it
    // had.
    E().SetFacePolygon(face, kTriangle);
    znPolygon pointsOnly = kTriangle;
    pointsOnly.PointRuns() = znArray<std::int32_t>();
    const std::string before = Dump();
    const int records = RecordCount();
    E().SetFacePolygon(face, pointsOnly);
    E().SetFacePolygon(face, Mesh({}, {0, 1, 2}));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(RecordCount(), records);

    znEdge* edge = E().AddPolylineEdge(nullptr, znPolyline());
    EXPECT_FALSE(edge->GetAttr("E@PlmPnt"));
    EXPECT_FALSE(edge->GetAttr("E@PlmIdx"));
    EXPECT_EQ(At(edge->FirstHalfEdge()->Vertex()->Position()), At(znVector(0, 0, 0)));
    ExpectSound();
}

TEST_F(PolyMeshShellTest, AMeshWithoutCoordinatesTakesTheOldOnesAway) {
    znFace* face = E().AddPolygonFace(nullptr, kTextured);
    ASSERT_TRUE(face->GetAttr("F@PgmCrd"));
    topo::CloseStep(model_);
    const std::string textured = Dump();
    topo::OpenStep(model_);
    E().SetFacePolygon(face, kTriangle);
    EXPECT_FALSE(face->GetAttr("F@PgmCrd"));
    EXPECT_EQ(MeshCounts(face), (std::vector<int>{3, 3, 3, 0}));
    EXPECT_EQ(At(face->OuterLoop()->FirstHalfEdge()->Vertex()->Position()), At(kTriangle.Points()[0]));
    const Strings tags = Tags();
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "DELAT"), 4);  // three replaced, one taken
    topo::CloseStep(model_);
    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), textured);
    EXPECT_TRUE(face->GetAttr("F@PgmCrd"));
    topo::OpenStep(model_);
}

TEST_F(PolyMeshShellTest, OneUndoTakesBackEachEntry) {
    // Undo and redo make new elements: each step finds its arguments afresh.
    ExpectOneUndo([&] {
        znFace* face = E().AddPolygonFace(nullptr, kTriangle);
        E().AddPolygonFace(face->Shell(), kTextured);
    });
    ExpectOneUndo([&] {
        znFace* face = OnlyShell()->FaceRing();
        while (face->Surface() == nullptr)
            face = face->Next();
        E().SetFacePolygon(face, kTriangle);
    });
    ExpectOneUndo([&] {
        znEdge* edge = E().AddPolylineEdge(nullptr, kLine);
        E().AddPolylineEdge(edge->Shell(), kLine);
    });
    ExpectOneUndo([&] {
        const znArray<znShell*> shells = model_->GetShells();
        for (int i = 0; i < shells.Size(); ++i) {
            if (shells[i]->Shape()->Type() == ZN_KIND_CS)
                E().SetEdgePolyline(shells[i]->EdgeRing(), Line({{3, 3, 3}}, {0}));
        }
    });
    ExpectSound();
}

// Every refusal throws before anything changes: the model and the open step stay as they
// were.
TEST_F(PolyMeshShellTest, RefusalsChangeNothing) {
    znFace* meshFace = E().AddPolygonFace(nullptr, kTriangle);
    znShell* meshShell = meshFace->Shell();
    znEdge* lineEdge = E().AddPolylineEdge(nullptr, kLine);
    znShell* lineShell = lineEdge->Shell();
    // Kind-0 shells without the mark, a Gregory shell, and marked shells whose every face
    // has a surface.
    znPoint o;
    o.SetPosition(znVector(), 0.0);
    znShell* plainSs = E().MakeSs(0, &o, nullptr)->Vertex()->Shell();
    znHalfEdge* gregory = E().MakeSs(1, &o, nullptr);
    E().Mef(gregory, gregory, nullptr);
    znFace* gregoryFace = gregory->Mate()->Face();
    znShell* plainCs = E().MakeCs(0, &o)->Vertex()->Shell();
    znShell* bezierCs = E().MakeCs(1, &o)->Vertex()->Shell();
    znEdge* plainEdge = nullptr;
    {
        znHalfEdge* h = plainCs->VertexRing()->HalfEdge();
        E().Mev(h, &o, nullptr);
        plainEdge = plainCs->EdgeRing();
    }
    znShell* fullSs = E().MakeSs(0, &o, nullptr)->Vertex()->Shell();
    {
        znSurface empty;
        E().TieSurface(fullSs->FaceRing(), &empty);
        znAtDataPtr mark(new znAtInt("S@PgmPlm"));
        fullSs->SetAttr(mark.Get(), 0);
    }
    znShell* fullCs = E().MakeCs(0, &o)->Vertex()->Shell();
    {
        znAtDataPtr mark(new znAtInt("S@PgmPlm"));
        fullCs->SetAttr(mark.Get(), 0);
        // Only the raw module ties a surface to a face of a wire shell.
        auto* s = new znSurface;
        s->OrFlags(znGeomElem::kOwned);
        B().Msf(s, model_);
        B().Tsf3(fullCs->FaceRing(), s);
    }

    znPolygon quads = kTriangle;
    quads.SetFlags(znPolygon::kOrientation);
    znPolygon unoriented = kTriangle;
    unoriented.SetFlags(znPolygon::kTriangles);
    znPolygon normalRuns = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    normalRuns.NormalRuns().Append(0);
    znPolygon texRuns = kTextured;
    texRuns.TexRuns().Append(0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const znPolygon nanPoint = Mesh({{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    znPolygon infNormal = kTriangle;
    infNormal.Normals() = znArray<znVector>();
    for (int i = 0; i < 3; ++i)
        infNormal.Normals().Append(znVector(0, 0, inf));
    const znPolygon nanCoord =
        Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{0, nan, 0}});
    const znPolyline nanLine = Line({{0, 0, 0}, {0, 0, inf}}, {0, 1});

    struct Case {
        const char* name;
        std::function<void()> op;
        const std::type_info& type;
        const char* unit;
        int line;
    };
    const Case cases[] = {
        {"face into a wire shell", [&] { E().AddPolygonFace(lineShell, kTriangle); },
         typeid(znErrInvShell), "znEuler0Mdl", 563},
        {"face into a Gregory shell",
         [&] { E().AddPolygonFace(gregoryFace->Shell(), kTriangle); }, typeid(znErrInvShell),
         "znEuler0Mdl", 563},
        {"face into an unmarked shell", [&] { E().AddPolygonFace(plainSs, kTriangle); },
         typeid(znErrInvShell), "znEuler0Mdl", 567},
        {"face into a shell without a bare face", [&] { E().AddPolygonFace(fullSs, kTriangle); },
         typeid(znErrInvShell), "znEuler0Mdl", 569},
        {"added mesh not only triangles", [&] { E().AddPolygonFace(meshShell, quads); },
         typeid(znErrInvPolygon), "znEuler0Mdl", 574},
        {"added mesh without orientation", [&] { E().AddPolygonFace(nullptr, unoriented); },
         typeid(znErrInvPolygon), "znEuler0Mdl", 574},
        {"added mesh with normal runs", [&] { E().AddPolygonFace(meshShell, normalRuns); },
         typeid(znErrInvPolygon), "znEuler0Mdl", 576},
        {"added mesh with texture runs", [&] { E().AddPolygonFace(nullptr, texRuns); },
         typeid(znErrInvPolygon), "znEuler0Mdl", 576},
        {"added mesh with a point not finite", [&] { E().AddPolygonFace(nullptr, nanPoint); },
         typeid(znErrInvEuler), "znEuler0Topo", 1295},
        {"added mesh with a coordinate not finite",
         [&] { E().AddPolygonFace(meshShell, nanCoord); }, typeid(znErrInvEuler),
         "znEuler0Topo", 1295},
        {"no face", [&] { E().SetFacePolygon(nullptr, kTriangle); }, typeid(znErrInvFace),
         "znEuler0Mdl", 618},
        {"face of a Gregory shell", [&] { E().SetFacePolygon(gregoryFace, kTriangle); },
         typeid(znErrInvFace), "znEuler0Mdl", 618},
        {"face of a wire shell", [&] { E().SetFacePolygon(lineShell->FaceRing(), kTriangle); },
         typeid(znErrInvFace), "znEuler0Mdl", 618},
        {"face of an unmarked shell",
         [&] { E().SetFacePolygon(plainSs->FaceRing(), kTriangle); }, typeid(znErrInvFace),
         "znEuler0Mdl", 622},
        {"stored mesh not only triangles", [&] { E().SetFacePolygon(meshFace, quads); },
         typeid(znErrInvPolygon), "znEuler0Mdl", 628},
        {"stored mesh with normal runs", [&] { E().SetFacePolygon(meshFace, normalRuns); },
         typeid(znErrInvPolygon), "znEuler0Mdl", 630},
        {"stored mesh with a normal not finite",
         [&] { E().SetFacePolygon(meshFace, infNormal); }, typeid(znErrInvEuler),
         "znEuler0Topo", 1295},
        {"edge into a mesh shell", [&] { E().AddPolylineEdge(meshShell, kLine); },
         typeid(znErrInvShell), "znEuler0Mdl", 674},
        {"edge into a Bezier shell", [&] { E().AddPolylineEdge(bezierCs, kLine); },
         typeid(znErrInvShell), "znEuler0Mdl", 674},
        {"edge into an unmarked shell", [&] { E().AddPolylineEdge(plainCs, kLine); },
         typeid(znErrInvShell), "znEuler0Mdl", 678},
        {"edge into a shell without a bare face", [&] { E().AddPolylineEdge(fullCs, kLine); },
         typeid(znErrInvShell), "znEuler0Mdl", 680},
        {"added polyline with a point not finite",
         [&] { E().AddPolylineEdge(nullptr, nanLine); }, typeid(znErrInvEuler), "znEuler0Topo",
         1295},
        {"no edge", [&] { E().SetEdgePolyline(nullptr, kLine); }, typeid(znErrInvEdge),
         "znEuler0Mdl", 721},
        {"edge of a mesh shell", [&] { E().SetEdgePolyline(meshShell->EdgeRing(), kLine); },
         typeid(znErrInvEdge), "znEuler0Mdl", 721},
        {"edge of an unmarked shell", [&] { E().SetEdgePolyline(plainEdge, kLine); },
         typeid(znErrInvEdge), "znEuler0Mdl", 725},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Dump();
        const int records = RecordCount();
        try {
            c.op();
            ADD_FAILURE() << "not refused";
        } catch (const znError& e) {
            EXPECT_EQ(typeid(e), c.type) << e.Name();
            EXPECT_STREQ(e.File(), c.unit);
            EXPECT_EQ(e.Line(), c.line);
        }
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
    }
}

}  // namespace
