// Face segments: which shells take part, and how faces across an edge group; and the tie
// queries the shell's private-geometry check asks.
#include <functional>
#include <vector>

#include "CubeFixture.h"
#include "GeomKit.h"
#include "TopologyFixture.h"
#include "znAtValues.h"
#include "znEdge.h"
#include "znFace.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSfGreg3.h"
#include "znShape.h"
#include "znShell.h"
#include "znCurve.h"
#include "znSurface.h"
#include "znWorld.h"

namespace {

constexpr std::uint32_t kSegments = 0x100;
constexpr std::uint32_t kRebuild = 0x20000;

class SegmentTest : public TopologyTest {
  protected:
    // A square of two triangles sharing the edge 0-2, closed by a bare rim face.
    znShell* Square(int kind) {
        znPolygon g;
        for (const znVector& p : {znVector(0, 0, 0), znVector(1, 0, 0), znVector(1, 1, 0), znVector(0, 1, 0)})
            g.Points().Append(p);
        for (std::int32_t r : {0, 1, 2, -1, 0, 2, 3})
            g.PointRuns().Append(r);
        znArray<znPoint*> out;
        const znArray<znSs*> result = B().BuildFromPolygonSet(g, kind, &out, model_);
        return result.Size() == 1 ? result[0]->Shell() : nullptr;
    }
    static std::vector<znFace*> SurfaceFaces(znShell* s) {
        std::vector<znFace*> out;
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
            if (f->Surface() != nullptr) out.push_back(f);
        return out;
    }
    static int SegmentCount(znShell* s) {
        znFace* head = s->SegmentList();
        if (head == nullptr) return 0;
        int n = 0;
        znFace* f = head;
        do {
            ++n;
            f = f->SegmentRecord()->next;
        } while (f != head);
        return n;
    }
    void Rebuild(znShell* s) {
        B().UpdateSegmentFlags(s);
        B().BuildSegments(s);
    }
};

TEST_F(SegmentTest, ShapeKindsTakePartUnlessTheirModeBitExcludesThem) {
    const struct {
        const char* name;
        std::uint32_t mode;
        int kind;
        int segments;
    } cases[] = {
        {"segments off", 0, 0, 0},
        {"polygon shell", kSegments, 0, 1},
        {"polygon shell, polygons excluded", kSegments | 0x1000, 0, 0},
        {"polygon shell, Gregory excluded", kSegments | 0x2000, 0, 1},
        {"Gregory shell, Gregory excluded", kSegments | 0x2000, 1, 0},
        {"composite shell, composite excluded", kSegments | 0x4000, 2, 0},
        {"composite shell, polygons excluded", kSegments | 0x1000, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zn_World->SetMode(kSegments | 0x1000 | 0x2000 | 0x4000, 0);
        zn_World->SetMode(c.mode, 1);
        znShell* s = Square(c.kind);
        ASSERT_NE(s, nullptr);
        Rebuild(s);
        EXPECT_EQ(SegmentCount(s), c.segments);
        EXPECT_EQ(s->Flags() & kRebuild, 0u);
        for (znFace* f : SurfaceFaces(s)) {
            EXPECT_EQ(f->SegmentRecord() != nullptr, c.segments > 0);
        }
        topo::DeleteShells(model_);
    }
}

TEST_F(SegmentTest, FacesAcrossAnEdgeJoinWhenTheirAttributesAgree) {
    zn_World->SetMode(kSegments, 1);
    for (int differ : {0, 1}) {
        SCOPED_TRACE(differ);
        znShell* s = Square(0);
        ASSERT_NE(s, nullptr);
        const std::vector<znFace*> faces = SurfaceFaces(s);
        ASSERT_EQ(faces.size(), 2u);
        if (differ != 0) {
            const int material = 3;
            znAtDataPtr v(new znAtInt("_@MtlIdx"));
            v->SetValues(&material, 1);
            faces[1]->SetAttr(v.Get(), znElem::kAttrDirect);
        }
        Rebuild(s);
        EXPECT_EQ(SegmentCount(s), 1 + differ);
        // The earlier face in the ring heads; the other is its member or heads its own.
        EXPECT_EQ(faces[0]->SegmentRecord()->owner, s);
        EXPECT_EQ(faces[1]->SegmentRecord()->owner, differ != 0 ? static_cast<znElem*>(s) : faces[0]);
        if (differ == 0) {
            EXPECT_EQ(faces[0]->SegmentRecord()->members, faces[1]);
        }
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
            if (f->Surface() == nullptr) {
                EXPECT_EQ(f->SegmentRecord(), nullptr);
            }
        }
        // Switching segments off drops the records and the marks.
        zn_World->SetMode(kSegments, 0);
        B().UpdateSegmentFlags(s);
        EXPECT_EQ(s->SegmentList(), nullptr);
        for (znFace* f : faces) {
            EXPECT_EQ(f->SegmentRecord(), nullptr);
        }
        EXPECT_EQ(s->Flags() & kRebuild, 0u);
        zn_World->SetMode(kSegments, 1);
        topo::DeleteShells(model_);
    }
}

}  // namespace

namespace {

// The tie queries and the surface mark; a built shell's owned geometry is its own.
class TiedSurfaceTest : public TopologyTest {};

TEST_F(TiedSurfaceTest, TiesAndMarksOfSurfacesAndCurves) {
    znPolygon g;
    for (const znVector& p : {znVector(0, 0, 0), znVector(1, 0, 0), znVector(0, 1, 0)})
        g.Points().Append(p);
    for (std::int32_t r : {0, 1, 2})
        g.PointRuns().Append(r);
    znArray<znPoint*> out;
    const znArray<znSs*> built = B().BuildFromPolygonSet(g, 0, &out, model_);
    ASSERT_EQ(built.Size(), 1);
    znShell* shell = built[0]->Shell();
    znFace* bare = nullptr;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        if (f->Surface() == nullptr) bare = f;
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(B().HasPrivateGeometry(shell), 1);

    znVector patch[znSfGreg3::kNumPoints];
    for (int i = 0; i < znSfGreg3::kNumPoints; ++i)
        patch[i] = znVector(i % 4, i / 4, 0.0);
    znSurface withData(new znSfGreg3(patch, 1));
    znSurface owned;
    owned.OrFlags(znGeomElem::kOwned);
    znCurve freeCurve;
    EXPECT_EQ(B().SurfaceIsTied(&withData), 0);
    EXPECT_EQ(B().CurveIsTied(&freeCurve), 0);
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() != nullptr) {
            EXPECT_EQ(B().SurfaceIsTied(f->Surface()), 1);
        }
    }
    EXPECT_EQ(B().CurveIsTied(shell->EdgeRing()->Curve()), 1);

    // The mark reaches the data of a surface of its own, never that of an owned one.
    B().MarkSurface(&withData, 1);
    EXPECT_NE(withData.Flags() & 0x10000u, 0u);
    EXPECT_NE(withData.GeomData()->Flags() & 0x10000u, 0u);
    B().MarkSurface(&withData, 0);
    EXPECT_EQ(withData.GeomData()->Flags() & 0x10000u, 0u);
    B().MarkSurface(&owned, 1);
    EXPECT_NE(owned.Flags() & 0x10000u, 0u);
    B().MarkSurface(nullptr, 1);
    EXPECT_EQ(B().HasPrivateGeometry(shell), 1);
}

// Geometry shared through its data's ring: a free member untied, then tied inside the shell,
// then tied in another shell. Only tied members inside the shell count as its own users.
TEST_F(TiedSurfaceTest, SharingRingCountsOnlyMembersTiedInsideTheShell) {
    const topo::CubeParts mine = topo::BuildCube(model_);
    const topo::CubeParts theirs = topo::BuildCube(model_);
    znFace* face = mine.faces[0];
    znEdge* edge = mine.edges[0];
    auto* surface = geomtest::NewSurface(true);
    B().Msf(surface, model_);
    B().Tsf3(face, surface);
    auto* curve = geomtest::NewCurve(true);
    B().Mcv(curve, model_);
    B().Tcv3(edge, curve);
    ASSERT_EQ(B().HasPrivateGeometry(mine.shell), 1);

    // A free surface and a free curve join the data's rings, tied to nothing.
    auto* freeSurface = geomtest::NewSurface(false);
    B().Msf(freeSurface, model_);
    B().Mrksd(surface);
    B().Csf(surface, freeSurface, 0);
    auto* freeCurve = geomtest::NewCurve(false);
    B().Mcv(freeCurve, model_);
    B().Mrkcd(curve);
    B().Ccv(curve, freeCurve, 0);
    ASSERT_EQ(freeSurface->GeomData(), surface->GeomData());
    ASSERT_EQ(freeCurve->GeomData(), curve->GeomData());

    struct Step {
        const char* name;
        std::function<void()> tie;
        int surfaceTied, curveTied, mineIsPrivate;
    };
    const Step steps[] = {
        {"free members", [] {}, 0, 0, 0},
        {"surface tied inside", [&] { B().Tsf3(mine.faces[1], freeSurface); }, 1, 0, 0},
        {"curve tied inside", [&] { B().Tcv3(mine.edges[1], freeCurve); }, 1, 1, 1},
        {"surface tied in the other shell",
         [&] {
             B().Dsf3(freeSurface);
             B().Tsf3(theirs.faces[0], freeSurface);
         },
         1, 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.tie();
        EXPECT_EQ(B().SurfaceIsTied(surface), 1);
        EXPECT_EQ(B().CurveIsTied(curve), 1);
        EXPECT_EQ(B().SurfaceIsTied(freeSurface), s.surfaceTied);
        EXPECT_EQ(B().CurveIsTied(freeCurve), s.curveTied);
        EXPECT_EQ(B().HasPrivateGeometry(mine.shell), s.mineIsPrivate);
    }
    EXPECT_EQ(B().HasPrivateGeometry(theirs.shell), 0);

    // Marking one member of the ring marks the data every member sees.
    const znGeomData* data = surface->GeomData();
    B().MarkSurface(freeSurface, 1);
    EXPECT_NE(surface->Flags() & 0x10000u, freeSurface->Flags() & 0x10000u);
    EXPECT_NE(data->Flags() & 0x10000u, 0u);
    B().MarkSurface(surface, 0);
    EXPECT_EQ(data->Flags() & 0x10000u, 0u);
    EXPECT_NE(freeSurface->Flags() & 0x10000u, 0u);
}

}  // namespace
