// Meshes of surfaces and faces: the coverage and orientation of face meshes, the data's
// own mesh of a reversed surface, texture coordinates from corners, projections and
// transforms, the mesh kept on the face and when it is answered from there, crease
// normals at the corners of a cube, and the element tolerance around every build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "GeomTestWorld.h"
#include "SurfaceWorld.h"
#include "znAtValues.h"
#include "znBound.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znPolygon.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using geomtest::SurfaceWorld;

constexpr std::uint32_t kModeCacheMesh = 0x10;
constexpr std::uint32_t kModeTrimmedPlanes = 0x1000000;
constexpr std::uint32_t kModePolygon = 0x8000;

// The vector area of the mesh: the sum over its faces (as fans from their first corner) of
// the cross products, halved. Its length is the covered area when every face turns the same
// way, and it points along the faces' normal.
znVector VectorArea(const znPolygon& mesh) {
    znVector sum;
    int start = 0, end = 0, from = 0;
    const znArray<znVector>& p = mesh.Points();
    const znArray<std::int32_t>& r = mesh.PointRuns();
    while (mesh.NextRun(from, start, end) > 0) {
        for (int i = start + 1; i + 1 < end; ++i) {
            const znVector a = p[r[i]] - p[r[start]];
            const znVector b = p[r[i + 1]] - p[r[start]];
            sum += znVector(a.GetY() * b.GetZ() - a.GetZ() * b.GetY(),
                            a.GetZ() * b.GetX() - a.GetX() * b.GetZ(),
                            a.GetX() * b.GetY() - a.GetY() * b.GetX()) *
                   0.5;
        }
        from = end;
    }
    return sum;
}

// The sum of the absolute triangle areas: equal to the vector area's length only when no
// face overlaps or turns against the others.
double TotalArea(const znPolygon& mesh) {
    double sum = 0.0;
    int start = 0, end = 0, from = 0;
    const znArray<znVector>& p = mesh.Points();
    const znArray<std::int32_t>& r = mesh.PointRuns();
    while (mesh.NextRun(from, start, end) > 0) {
        for (int i = start + 1; i + 1 < end; ++i) {
            const znVector a = p[r[i]] - p[r[start]];
            const znVector b = p[r[i + 1]] - p[r[start]];
            sum += 0.5 * znVector(a.GetY() * b.GetZ() - a.GetZ() * b.GetY(),
                                  a.GetZ() * b.GetX() - a.GetX() * b.GetZ(),
                                  a.GetX() * b.GetY() - a.GetY() * b.GetX())
                             .Length();
        }
        from = end;
    }
    return sum;
}

std::vector<int> Runs(const znPolygon& mesh) {
    const znArray<std::int32_t>& r = mesh.PointRuns();
    return std::vector<int>(r.Data(), r.Data() + r.Size());
}

::testing::AssertionResult Close(const znVector& a, const znVector& b, double tol = 1e-9) {
    if ((a - b).Length() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.GetX() << ", " << a.GetY() << ", " << a.GetZ() << ") vs (" << b.GetX()
           << ", " << b.GetY() << ", " << b.GetZ() << ")";
}

class SurfaceMeshTest : public SurfaceWorld {
  protected:
    void TearDown() override {
        zn_World->SetMode(kModeCacheMesh | kModeTrimmedPlanes | kModePolygon, 0);
        SurfaceWorld::TearDown();
    }

    template <class Value, class T>
    static void Put(znElem* on, const char* name, const T& v) {
        znAtDataPtr value(new Value(name));
        value->SetValues(&v, 1);
        on->SetAttr(value.Get(), znElem::kAttrDirect);
    }
    static void PutTexCoord(const znHalfEdge* h, double s, double t) {
        Put<znAtVector>(const_cast<znHalfEdge*>(h), "H@TxtCrd", znVector(s, t, 0.0));
    }
    static void AllowTexture(znFace* face) { Put<znAtInt>(face, "F@TxtIdx", std::int32_t{1}); }

    // A free plane over the unit square of the xy frame at height z.
    static znSurface Plane(double z = 0.0) {
        znSurface s;
        s.SetPlane(1.0, 1.0, znVector(0, 0, z), znVector(1, 0, 0), znVector(0, 1, 0),
                   znVector(0, 0, 1), 0.0, 0.0, 1.0, 1.0);
        return s;
    }

    // A twisted quad of a Gregory shell: its owned surface is a patch, not a plane.
    znFace* TwistedFace() {
        return FaceThrough(NewShell(1), {{0, 0, 0}, {2, 0, 0.5}, {2, 2, 0}, {0, 2, 0.5}});
    }

    // A unit cube of a polygon shell whose faces share their edges and carry owned
    // surfaces; faces run counter-clockwise seen from outside.
    struct Cube {
        znShell* shell = nullptr;
        std::vector<znVertex*> v;
        std::vector<znFace*> faces;  // bottom, top, front, back, left, right
    };
    Cube MakeCube() {
        Cube c;
        c.shell = NewShell(0);
        c.v = build_->Vertices(c.shell, {{0, 0, 0},
                                         {1, 0, 0},
                                         {1, 1, 0},
                                         {0, 1, 0},
                                         {0, 0, 1},
                                         {1, 0, 1},
                                         {1, 1, 1},
                                         {0, 1, 1}});
        const int cycles[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                  {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
        for (const auto& cy : cycles) {
            znFace* f = build_->Face(c.shell, {c.v[cy[0]], c.v[cy[1]], c.v[cy[2]], c.v[cy[3]]});
            TieOwnedCurves(f->OuterLoop());
            TieOwnedSurface(f);
            c.faces.push_back(f);
        }
        return c;
    }

    const std::vector<znVector> kRect = {{0, 0, 5}, {4, 0, 5}, {4, 1, 5}, {0, 1, 5}};
};

// ---- coverage and orientation ---------------------------------------------------------------

TEST_F(SurfaceMeshTest, AFaceMeshCoversTheFaceAndFacesAlongItsNormal) {
    const struct Case {
        const char* name;
        std::vector<znVector> outline;
        double area;
        std::uint32_t worldMode;
    } kCases[] = {
        {"rectangle", kRect, 4.0, 0},
        {"L-shaped face with a reflex corner",
         {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
         3.0,
         0},
        {"rectangle filled from sampled loops", kRect, 4.0, kModeTrimmedPlanes},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        zn_World->SetMode(kModeTrimmedPlanes, c.worldMode != 0 ? 1 : 0);
        znFace* face = FaceThrough(NewShell(0), c.outline);
        znPolygon mesh;
        face->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 0, 0.0);
        ASSERT_GT(mesh.Points().Size(), 0);
        const znVector area = VectorArea(mesh);
        EXPECT_TRUE(Close(area, znVector(0, 0, c.area), 1e-9));
        EXPECT_NEAR(TotalArea(mesh), c.area, 1e-9);
        ASSERT_GE(mesh.Normals().Size(), mesh.Points().Size());
        for (int i = 0; i < mesh.Points().Size(); ++i)
            EXPECT_TRUE(Close(mesh.Normals()[i], znVector(0, 0, 1)));
    }
}

TEST_F(SurfaceMeshTest, AFaceWithAHoleMeshesItsOuterLoopInModeThreeOnly) {
    znFace* face = FaceThrough(NewShell(0), {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    HoleThrough(face, {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}});
    znPolygon mesh;
    face->Surface()->FaceMesh(mesh, 1, 3, 1, 4, 0, 0.0);
    EXPECT_NEAR(TotalArea(mesh), 16.0, 1e-9);
    // Both loops go to the single-loop fill, which refuses them.
    EXPECT_TRUE(ThrowsAt<znErrNoModule>(
        [&] { face->Surface()->FaceMesh(mesh, 1, 0, 1, 4, 0, 0.0); }, "znSfLib0Poly", 2398));
}

TEST_F(SurfaceMeshTest, ARegisteredSurfaceOfItsOwnFallsBackToItsDataMesh) {
    znFace* face = FaceThrough(NewShell(0), kRect);
    // The face keeps a plane of its own instead of the one its loops build.
    znSurface* own = face->Surface();
    own->ClearFlags(znGeomElem::kOwned);
    own->SetId(0);
    *own = Plane(5.0);
    own->SetId(model_->NextId(ZN_KIND_SURFACE));
    own->SetLink(face);
    znPolygon mesh;
    own->FaceMesh(mesh, 1, 1, 1, 4, 0, 0.0);
    // The data's two triangles, an extra marker after them.
    EXPECT_EQ(Runs(mesh), (std::vector<int>{0, 1, 2, -1, 0, 2, 3, -1, -1}));
    EXPECT_TRUE(Close(VectorArea(mesh), znVector(0, 0, 1)));
}

TEST_F(SurfaceMeshTest, PolygonModeTakesTheFacesReadyMadeMesh) {
    // A polygon-mode face: one edge closed on itself, its mesh in attributes.
    znShell* shell = NewShell(0);
    Put<znAtInt>(shell, "S@PgmPlm", std::int32_t{1});
    znFace* face = OneEdgeFace(shell, znVector());
    znSurface* s = face->Surface();
    const znVector pts[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    const znVector nrm[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const std::int32_t runs[4] = {0, 1, 2, -1};
    const auto put = [&](znAtData* value, const void* data, int n) {
        znAtDataPtr held(value);
        held->SetValues(data, n);
        face->SetAttr(held.Get(), znElem::kAttrDirect);
    };
    put(new znAtVector("F@PgmPnt"), pts, 3);
    put(new znAtVector("F@PgmNrm"), nrm, 3);
    put(new znAtInt("F@PgmIdx"), runs, 4);

    zn_World->SetMode(kModeCacheMesh | kModePolygon, 1);
    znPolygon mesh;
    s->FaceTextureMesh(mesh, 1, 1, 1, 1, 4, 0, 0.0);
    EXPECT_EQ(mesh.Flags(), 3u);
    ASSERT_EQ(mesh.Points().Size(), 3);
    EXPECT_TRUE(Close(mesh.Points()[1], pts[1]));
    EXPECT_EQ(Runs(mesh), (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(mesh.Normals().Size(), 3);
    EXPECT_FALSE(face->GetAttr("F!PlgNum")) << "polygon mode keeps nothing";
    s->FaceTextureMesh(mesh, 1, 1, 1, 0, 4, 0, 0.0);
    EXPECT_EQ(mesh.Normals().Size(), 0) << "normals only when asked";
    zn_World->SetMode(kModePolygon, 0);
}

// ---- the data's own mesh --------------------------------------------------------------------

TEST_F(SurfaceMeshTest, AReversedSurfaceTurnsItsRunsAndNormals) {
    const znSurface plane = Plane();
    znSurface reversed;
    plane.ReversedCopy(reversed);
    znPolygon forward, backward;
    plane.BuildMesh(forward, 0, 0, 1, 1, 4, 0, 0.0);
    reversed.BuildMesh(backward, 0, 0, 1, 1, 4, 0, 0.0);
    EXPECT_EQ(Runs(forward), (std::vector<int>{0, 1, 2, -1, 0, 2, 3, -1}));
    EXPECT_EQ(Runs(backward), (std::vector<int>{3, 2, 0, -1, 2, 1, 0, -1}));
    EXPECT_EQ(backward.Flags(), forward.Flags());
    ASSERT_EQ(backward.Normals().Size(), forward.Normals().Size());
    for (int i = 0; i < forward.Normals().Size(); ++i)
        EXPECT_TRUE(Close(backward.Normals()[i], -forward.Normals()[i]));
    EXPECT_TRUE(Close(VectorArea(backward), -VectorArea(forward)));
    // The reversal never reaches the data's or the forward mesh's arrays.
    plane.BuildMesh(forward, 0, 0, 1, 1, 4, 0, 0.0);
    EXPECT_EQ(Runs(forward), (std::vector<int>{0, 1, 2, -1, 0, 2, 3, -1}));
}

TEST_F(SurfaceMeshTest, CountsAreRaisedToEvenOnesAndTheDataTakesTheirMagnitude) {
    znFace* face = TwistedFace();
    znSurface patch;
    face->Surface()->Copy(patch);
    ASSERT_EQ(patch.DataClass(), 2);
    const struct Case { int count, dataCount; } kCases[] = {{3, 4}, {2, 2}, {-3, 3}, {5, 6}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.count);
        znPolygon mesh;
        patch.BuildMesh(mesh, 0, 0, 1, 0, c.count, 0, 0.0);
        const znPolygon expected = patch.Data()->TriangleMesh(1, 0, c.dataCount, 0.0);
        EXPECT_EQ(mesh.Points().Size(), expected.Points().Size());
        EXPECT_EQ(Runs(mesh), Runs(expected));
    }
}

TEST_F(SurfaceMeshTest, WithATolerancePatchMeshingFollowsTheFaceBoundary) {
    znFace* face = TwistedFace();
    znSurface patch;
    face->Surface()->Copy(patch);
    znPolygon whole, bounded;
    face->Surface()->FaceMesh(whole, 1, 1, 1, 4, 0, 0.0);
    face->Surface()->FaceMesh(bounded, 1, 1, 1, 4, 0, 0.01);
    ASSERT_GT(bounded.Points().Size(), 0);
    for (int i = 0; i < bounded.Points().Size(); ++i) {
        double distance = 1.0;
        patch.ProjectPoint(bounded.Points()[i], nullptr, nullptr, nullptr, &distance, 0, 1e-3, 0, 0,
                           0);
        EXPECT_LT(distance, 1e-6) << "point " << i;
    }
    // The face's boundary is the patch's: both cover the same region the same way.
    const znVector a = VectorArea(whole), b = VectorArea(bounded);
    EXPECT_TRUE(Close(a, b, 0.05 * a.Length()));
}

TEST_F(SurfaceMeshTest, CopyIndicesGivesAnUnsharedCopy) {
    znPolygon mesh = Plane().Data()->TriangleMesh(1, 0, 2, 0.0);
    znArray<std::int32_t> copy;
    mesh.CopyIndices(copy);
    ASSERT_EQ(copy.Size(), 8);
    EXPECT_EQ(copy.ShareCount(), 1u);
    copy[0] = 7;
    EXPECT_EQ(mesh.PointRuns()[0], 0);
}

// ---- texture coordinates --------------------------------------------------------------------

TEST_F(SurfaceMeshTest, CornerCoordinatesAreInterpolatedOverThePatch) {
    znFace* face = TwistedFace();
    const znVector corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const znHalfEdge* first = face->OuterLoop()->FirstHalfEdge();
    const znHalfEdge* h = first;
    for (const znVector& c : corners) {
        PutTexCoord(h, c.GetX(), c.GetY());
        h = h->Next();
    }
    znPolygon mesh;
    face->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 1, 0.0);
    EXPECT_EQ(mesh.TexCoords().Size(), 0) << "no F@TxtIdx, no coordinates";

    AllowTexture(face);
    face->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 1, 0.0);
    ASSERT_EQ(mesh.TexCoords().Size(), mesh.Points().Size());
    znSurface patch;
    face->Surface()->Copy(patch);
    for (int i = 0; i < mesh.Points().Size(); ++i) {
        double u = -1.0, v = -1.0;
        ASSERT_EQ(patch.ProjectPoint(mesh.Points()[i], nullptr, &u, &v, nullptr, 0, 1e-6, 0, 0, 0),
                  1);
        const znVector expected = (1 - u) * (1 - v) * corners[0] + u * (1 - v) * corners[1] +
                                  u * v * corners[2] + (1 - u) * v * corners[3];
        EXPECT_TRUE(Close(mesh.TexCoords()[i], expected, 1e-6)) << "point " << i;
    }
}

TEST_F(SurfaceMeshTest, ProjectedCoordinatesUseTheInverseAndTheTransform) {
    znFace* face = FaceThrough(NewShell(0), kRect);
    AllowTexture(face);
    znMatrix projection;
    projection.Scale(2.0);
    Put<znAtMatrix>(face, "F@TxtPrj", projection);
    znPolygon mesh;
    face->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 1, 0.0);
    ASSERT_EQ(mesh.TexCoords().Size(), mesh.Points().Size());
    for (int i = 0; i < mesh.Points().Size(); ++i) {
        const znVector& p = mesh.Points()[i];
        EXPECT_TRUE(Close(mesh.TexCoords()[i], znVector(p.GetX() / 2, p.GetY() / 2, 0)));
    }

    znMatrix shift;
    shift.Translate(znVector(1, 2, 0));
    Put<znAtMatrix>(face, "F@TxtTrs", shift);
    face->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 1, 0.0);
    ASSERT_EQ(mesh.TexCoords().Size(), mesh.Points().Size());
    for (int i = 0; i < mesh.Points().Size(); ++i) {
        const znVector& p = mesh.Points()[i];
        EXPECT_TRUE(Close(mesh.TexCoords()[i], znVector(p.GetX() / 2 + 1, p.GetY() / 2 + 2, 0)));
    }
}

TEST_F(SurfaceMeshTest, TheElementToleranceComesBackOnEveryPath) {
    model_->SetTolerance(0.01);
    const double before = znEps::Current().ElemTol();
    znFace* plain = FaceThrough(NewShell(0), kRect);
    znFace* holed = FaceThrough(NewShell(0), {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    HoleThrough(holed, {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}});
    znFace* singular = FaceThrough(NewShell(0), kRect);
    AllowTexture(singular);
    znMatrix flat;
    flat.Element(1, 1) = 0.0;
    flat.SetFlags(0, 0);
    Put<znAtMatrix>(singular, "F@TxtPrj", flat);

    znPolygon mesh;
    plain->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 0, 0.0);
    EXPECT_EQ(znEps::Current().ElemTol(), before);
    EXPECT_THROW(holed->Surface()->FaceMesh(mesh, 1, 0, 1, 4, 0, 0.0), znErrNoModule);
    EXPECT_EQ(znEps::Current().ElemTol(), before);
    EXPECT_THROW(singular->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 1, 0.0), znErrInvMatrix);
    EXPECT_EQ(znEps::Current().ElemTol(), before);
}

TEST_F(SurfaceMeshTest, SampledLoopsCarryTheCoordinateAtEachSegmentStart) {
    znFace* face = FaceThrough(NewShell(0), kRect);
    const znHalfEdge* h0 = face->OuterLoop()->FirstHalfEdge();
    // The first edge bulges outwards in the face's plane, so that it samples into several
    // segments.
    const znVector a = h0->Vertex()->Position();
    const znVector d = h0->Next()->Vertex()->Position();
    const znVector e = d - a;
    const znVector out = znVector(e.GetY(), -e.GetX(), 0.0) * (0.5 / e.Length());
    const znVector cps[4] = {a, a + e * (1.0 / 3) + out, a + e * (2.0 / 3) + out, d};
    znEdge* edge = h0->Edge();
    auto* bent = new znCurve;
    bent->SetBezier(cps, 0.0);
    if (edge->FirstHalfEdge() != h0) bent->Reverse();
    edge->SetCurve(nullptr);
    TieCurve(edge, bent);
    // Corners 0 and 1 have coordinates, 2 and 3 have none.
    PutTexCoord(h0, 0.2, 0.4);
    PutTexCoord(h0->Next(), 0.6, 0.0);

    znArray<znBound> bounds;
    znSurface::SampledLoopBoundaries(bounds, face, 1, 4, 0.0, 1, 0);
    ASSERT_EQ(bounds.Size(), 1);
    const znBound& b = bounds[0];
    ASSERT_EQ(b.Count(1), b.Count());
    znCurve along;
    h0->GetCurve(along);
    int onFirstEdge = 0;
    for (int i = 0; i < b.Count(); ++i) {
        znVector start, end, nextStart;
        b.Curve(i)->Evaluate(0.0, &start, nullptr, nullptr);
        b.Curve(i)->Evaluate(1.0, &end, nullptr, nullptr);
        b.Curve((i + 1) % b.Count())->Evaluate(0.0, &nextStart, nullptr, nullptr);
        EXPECT_TRUE(Close(end, nextStart)) << "segments chain, entry " << i;
        double s = -1.0, distance = 1.0;
        along.ProjectPoint(start, nullptr, &s, &distance, 1, 1e-6, 0, 0.0);
        if (distance < 1e-9 && !Close(start, d)) {
            ++onFirstEdge;
            EXPECT_TRUE(
                Close(*b.Point(i), (1 - s) * znVector(0.2, 0.4, 0) + s * znVector(0.6, 0, 0), 1e-6))
                << "entry " << i << " at " << s;
        } else {
            EXPECT_TRUE(Close(*b.Point(i), znVector(0, 0, 1))) << "entry " << i;
        }
    }
    EXPECT_GT(onFirstEdge, 1);
    EXPECT_EQ(b.Count(), onFirstEdge + 3);
}

// ---- the mesh kept on the face --------------------------------------------------------------

TEST_F(SurfaceMeshTest, TheKeptMeshAnswersOnlyARequestWithTheSameKey) {
    zn_World->SetMode(kModeCacheMesh, 1);
    znFace* face = FaceThrough(NewShell(0), kRect);
    AllowTexture(face);
    znSurface* s = face->Surface();
    znPolygon mesh;

    s->FaceMesh(mesh, 1, 1, 1, 4, 1, 0.0);
    EXPECT_FALSE(face->GetAttr("F!PlgNum")) << "FaceMesh keeps nothing";
    EXPECT_EQ(s->Flags() & znSurface::kMeshCached, 0u);

    s->FaceTextureMesh(mesh, 1, 1, 1, 1, 4, 1, 0.5);
    ASSERT_TRUE(face->GetAttr("F!PlgNum"));
    EXPECT_NE(s->Flags() & znSurface::kMeshCached, 0u);
    const std::uint32_t meshFlags = mesh.Flags() & 3;
    EXPECT_EQ(*static_cast<const std::int32_t*>(face->GetAttr("F!PlgNum")->Data()),
              static_cast<std::int32_t>((1 << 16) | 4 | 0x100000 | 0x200000 | (meshFlags << 24)));
    EXPECT_EQ(*static_cast<const double*>(face->GetAttr("F!PlgTol")->Data()), 0.5);
    EXPECT_EQ(face->GetAttr("F!PlgPnt")->Count(), mesh.Points().Size());
    EXPECT_EQ(face->GetAttr("F!PlgCrd")->Count(), mesh.TexCoords().Size());

    // A marked point in the kept mesh shows whether a request is answered from it.
    const znVector mark(99, 99, 99);
    const auto markKept = [&] {
        znArray<znVector> pts = mesh.Points().Detach();
        pts[0] = mark;
        znAtDataPtr value(new znAtVector("F!PlgPnt"));
        value->SetValues(pts.Data(), pts.Size());
        face->SetAttr(value.Get(), znElem::kAttrDirect);
    };
    markKept();
    s->FaceTextureMesh(mesh, 1, 1, 1, 1, 4, 1, 0.5);
    EXPECT_TRUE(Close(mesh.Points()[0], mark)) << "same key: answered from the face";
    EXPECT_EQ(mesh.TexCoords().Size(), mesh.Points().Size());

    const struct Case {
        const char* name;
        int mode, normals, count, texture;
        double tol;
    } kCases[] = {
        {"mode", 0, 1, 4, 1, 0.5},
        {"count", 1, 1, 6, 1, 0.5},
        {"normals", 1, 0, 4, 1, 0.5},
        {"texture", 1, 1, 4, 0, 0.5},
        {"tolerance", 1, 1, 4, 1, 0.25},
        {"no tolerance", 1, 1, 4, 1, 0.0},
        {"back to the first", 1, 1, 4, 1, 0.5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        markKept();
        s->FaceTextureMesh(mesh, 1, 1, c.mode, c.normals, c.count, c.texture, c.tol);
        EXPECT_FALSE(Close(mesh.Points()[0], mark)) << "rebuilt";
        const auto key = *static_cast<const std::int32_t*>(face->GetAttr("F!PlgNum")->Data());
        EXPECT_EQ((key >> 16) & 0xf, c.mode);
        EXPECT_EQ(key & 0xffff, c.count);
        EXPECT_EQ((key >> 20) & 1, c.normals);
        EXPECT_EQ((key >> 21) & 1, c.texture);
        const znAtDataPtr tol = face->GetAttr("F!PlgTol");
        EXPECT_EQ(tol ? *static_cast<const double*>(tol->Data()) : 0.0, c.tol);
        // The same request again is answered from the face.
        s->FaceTextureMesh(mesh, 1, 1, c.mode, c.normals, c.count, c.texture, c.tol);
        znPolygon again;
        markKept();
        s->FaceTextureMesh(again, 1, 1, c.mode, c.normals, c.count, c.texture, c.tol);
        EXPECT_TRUE(Close(again.Points()[0], mark)) << "kept";
    }
}

TEST_F(SurfaceMeshTest, CountOneDropsTheTolerance) {
    zn_World->SetMode(kModeCacheMesh, 1);
    znFace* face = FaceThrough(NewShell(0), kRect);
    znPolygon mesh;
    face->Surface()->FaceTextureMesh(mesh, 1, 1, 1, 1, 1, 0, 0.5);
    ASSERT_TRUE(face->GetAttr("F!PlgNum"));
    EXPECT_FALSE(face->GetAttr("F!PlgTol"));
    EXPECT_NEAR(TotalArea(mesh), 4.0, 1e-9);
}

TEST_F(SurfaceMeshTest, NothingIsKeptWithoutTheModeBitOrTheCacheFlag) {
    znFace* face = FaceThrough(NewShell(0), kRect);
    znPolygon mesh;
    face->Surface()->FaceTextureMesh(mesh, 1, 1, 1, 1, 4, 0, 0.0);
    EXPECT_FALSE(face->GetAttr("F!PlgNum"));
    zn_World->SetMode(kModeCacheMesh, 1);
    face->Surface()->FaceTextureMesh(mesh, 1, 0, 1, 1, 4, 0, 0.0);
    EXPECT_FALSE(face->GetAttr("F!PlgNum"));
    EXPECT_EQ(face->Surface()->Flags() & znSurface::kMeshCached, 0u);
}

// ---- crease normals -------------------------------------------------------------------------

TEST_F(SurfaceMeshTest, CreaseNormalsAtACubeCorner) {
    const Cube cube = MakeCube();
    // The corner (1, 1, 1) of the right, back and top faces, seen from the right face.
    const znHalfEdge* h =
        topo::TopologyBuilder::HalfEdgeFrom(cube.faces[5]->OuterLoop(), cube.v[6]);
    ASSERT_NE(h, nullptr);
    const znVector x(1, 0, 0);
    const znVector diagonal = znVector(1, 1, 1) * (1.0 / std::sqrt(3.0));
    const struct Case {
        double degrees;
        znVector expected;
    } kCases[] = {{30, x}, {80, x}, {100, diagonal}, {180, diagonal}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.degrees);
        znVector n;
        znSurface::CreaseNormal(n, h, std::cos(c.degrees * std::numbers::pi / 360.0), x);
        EXPECT_TRUE(Close(n, c.expected));
    }
    znVector n;
    znSurface::FaceNormal(n, cube.faces[1]);
    EXPECT_TRUE(Close(n, znVector(0, 0, 1)));

    // A corner on the border of an open sheet: the walk around it ends at the border.
    znFace* lone = FaceThrough(NewShell(0), kRect, false);
    const znHalfEdge* corner = lone->OuterLoop()->FirstHalfEdge();
    znSurface::CreaseNormal(n, corner, 0.0, znVector(0, 1, 0));
    EXPECT_TRUE(Close(n, znVector(0, 1, 0)));
}

TEST_F(SurfaceMeshTest, TheShellsCreaseAngleSmoothsTheCornersOfItsFaceMeshes) {
    const Cube cube = MakeCube();
    const struct Case {
        double degrees;
        bool smooth;
    } kCases[] = {{0, false}, {30, false}, {180, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.degrees);
        Put<znAtReal>(cube.shell, "S@CrsAng", c.degrees * std::numbers::pi / 180.0);
        znPolygon mesh;
        cube.faces[1]->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 0, 0.0);
        ASSERT_GE(mesh.Normals().Size(), mesh.Points().Size());
        int corners = 0;
        for (int i = 0; i < mesh.Points().Size(); ++i) {
            const znVector& p = mesh.Points()[i];
            const bool atCorner =
                (std::fabs(p.GetX() - 0.5) > 0.499) && (std::fabs(p.GetY() - 0.5) > 0.499);
            if (!atCorner) continue;
            ++corners;
            znVector expected = c.smooth ? p - znVector(0.5, 0.5, 0.5) : znVector(0, 0, 1);
            expected.Normalize();
            EXPECT_TRUE(Close(mesh.Normals()[i], expected)) << "point " << i;
        }
        EXPECT_GE(corners, 4);
    }
}

// The face meshes of polygon shells under their crease angle, normal by normal. A side of
// a box shades as one whatever it is cut into; an edge sharper than the angle stays sharp
// and one within it is smoothed, and a corner takes the mean of the faces that reach its
// own across smoothed edges only.
class CreaseShellTest : public SurfaceMeshTest {
  protected:
    // Faces through the positions, each cycle counter-clockwise seen from outside, with
    // owned curves and surfaces; quads are cut along their first diagonal when asked. A
    // sheet's border is given too: a face without surface runs round it the other way, so
    // that every edge has both its half-edges.
    znShell* ShellOf(const std::vector<znVector>& at, const std::vector<std::vector<int>>& cycles,
                     bool triangles, const std::vector<int>& border = {}) {
        znShell* shell = NewShell(0);
        const std::vector<znVertex*> v = build_->Vertices(shell, at);
        if (!border.empty()) {
            std::vector<znVertex*> back;
            for (auto i = border.rbegin(); i != border.rend(); ++i)
                back.push_back(v[static_cast<std::size_t>(*i)]);
            build_->Face(shell, back);
        }
        std::vector<znFace*> made;
        const auto face = [&](std::initializer_list<int> cy) {
            std::vector<znVertex*> ring;
            for (int i : cy)
                ring.push_back(v[static_cast<std::size_t>(i)]);
            made.push_back(build_->Face(shell, ring));
        };
        for (const std::vector<int>& cy : cycles) {
            if (triangles && cy.size() == 4) {
                face({cy[0], cy[1], cy[2]});
                face({cy[0], cy[2], cy[3]});
            } else if (cy.size() == 4) {
                face({cy[0], cy[1], cy[2], cy[3]});
            } else {
                face({cy[0], cy[1], cy[2]});
            }
        }
        // Curves once every edge has both its half-edges.
        for (znFace* f : made) {
            TieOwnedCurves(f->OuterLoop());
            TieOwnedSurface(f);
        }
        return shell;
    }

    // An 8 x 10 x 2 box.
    znShell* Box(bool triangles) {
        return ShellOf({{0, 0, 0}, {8, 0, 0}, {8, 10, 0}, {0, 10, 0},
                        {0, 0, 2}, {8, 0, 2}, {8, 10, 2}, {0, 10, 2}},
                       {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                        {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}},
                       triangles);
    }

    // A gentle bowl over a 6 x 6 grid of unit cells, each cell two triangles: neighbours
    // differ by a few degrees only.
    znShell* Bowl() {
        std::vector<znVector> at;
        for (int j = 0; j <= 6; ++j)
            for (int i = 0; i <= 6; ++i)
                at.emplace_back(i, j, 0.05 * ((i - 3) * (i - 3) + (j - 3) * (j - 3)));
        std::vector<std::vector<int>> cells;
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 6; ++i)
                cells.push_back({j * 7 + i, j * 7 + i + 1, (j + 1) * 7 + i + 1, (j + 1) * 7 + i});
        std::vector<int> border;
        for (int i = 0; i < 6; ++i)
            border.push_back(i);
        for (int j = 0; j < 6; ++j)
            border.push_back(j * 7 + 6);
        for (int i = 6; i > 0; --i)
            border.push_back(6 * 7 + i);
        for (int j = 6; j > 0; --j)
            border.push_back(j * 7);
        return ShellOf(at, cells, true, border);
    }

    struct Corner {
        znVector at, normal, faceNormal;
    };
    // Every point of every face mesh of the shell, with its normal and its face's normal.
    static std::vector<Corner> MeshCorners(znShell* shell) {
        std::vector<Corner> out;
        for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
            if (f->Surface() == nullptr) continue;
            znVector N;
            znSurface::FaceNormal(N, f);
            znPolygon mesh;
            f->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 0, 0.0);
            EXPECT_GE(mesh.Normals().Size(), mesh.Points().Size());
            for (int i = 0; i < mesh.Points().Size(); ++i)
                out.push_back({mesh.Points()[i], mesh.Normals()[i], N});
        }
        return out;
    }
};

TEST_F(CreaseShellTest, DisplayMeshNormalsFollowTheCreaseAngle) {
    const double deg = std::numbers::pi / 180.0;
    const znVector boxMiddle(4, 5, 1);
    const struct Case {
        const char* name;
        bool triangles;
        double angle;
        bool smooth;  // every corner of the box takes one normal across its faces
    } kCases[] = {
        {"quads at 0.5 rad", false, 0.5, false},
        {"triangles at 0.5 rad", true, 0.5, false},
        {"triangles at 89 degrees", true, 89 * deg, false},
        {"triangles at 90 degrees, the edges' own angle", true, 90 * deg, false},
        {"triangles at a tiny angle", true, 1e-4, false},
        {"quads at 100 degrees", false, 100 * deg, true},
        {"triangles at 100 degrees", true, 100 * deg, true},
        {"triangles at 180 degrees", true, 180 * deg, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        znShell* shell = Box(c.triangles);
        Put<znAtReal>(shell, "S@CrsAng", c.angle);
        const std::vector<Corner> corners = MeshCorners(shell);
        ASSERT_EQ(corners.size(), c.triangles ? 36u : 24u);
        for (const Corner& k : corners) {
            const znVector out = k.at - boxMiddle;
            const bool boxCorner =
                std::fabs(out[0]) == 4 && std::fabs(out[1]) == 5 && std::fabs(out[2]) == 1;
            if (!c.smooth) {
                EXPECT_TRUE(Close(k.normal, k.faceNormal)) << k.at[0] << " " << k.at[1] << " "
                                                           << k.at[2];
                continue;
            }
            if (!boxCorner) continue;  // the middle of a quad
            // Leaning out of all three sides, and the same from every face.
            for (int a = 0; a < 3; ++a)
                EXPECT_GT(k.normal[a] * out[a], 0.3) << k.at[0] << " " << k.at[1] << " "
                                                     << k.at[2];
            if (!c.triangles) {
                const znVector diagonal =
                    znVector(out[0] / 4, out[1] / 5, out[2]) * (1.0 / std::sqrt(3.0));
                EXPECT_TRUE(Close(k.normal, diagonal));
            }
            for (const Corner& other : corners) {
                if ((other.at - k.at).Length() < 1e-12) {
                    EXPECT_TRUE(Close(k.normal, other.normal));
                }
            }
        }
    }

    // A fine field within the angle stays smooth: at every grid point all the meshes agree,
    // and inside the field they leave the faces' own normals.
    znShell* bowl = Bowl();
    Put<znAtReal>(bowl, "S@CrsAng", 0.5);
    const std::vector<Corner> field = MeshCorners(bowl);
    ASSERT_EQ(field.size(), 6u * 6u * 2u * 3u);
    int inner = 0;
    for (const Corner& k : field) {
        for (const Corner& other : field) {
            if ((other.at - k.at).Length() < 1e-12) {
                EXPECT_TRUE(Close(k.normal, other.normal));
            }
        }
        const bool border = k.at[0] == 0 || k.at[0] == 6 || k.at[1] == 0 || k.at[1] == 6;
        if (border || (k.at[0] == 3 && k.at[1] == 3)) continue;
        ++inner;
        EXPECT_FALSE(Close(k.normal, k.faceNormal, 1e-6));
    }
    EXPECT_GT(inner, 0);
}

TEST_F(SurfaceMeshTest, ClosedFansOfFourOrMoreTrianglesGetTheirRingsMean) {
    const Cube cube = MakeCube();
    const znSurface* top = cube.faces[1]->Surface();
    // Mid-edge ring points keep their normals, which no corner of the face reaches; the
    // last point is unused so that the four-corner rule does not apply.
    const std::vector<znVector> points = {{0.5, 0.5, 1}, {1, 0.5, 1}, {0.5, 1, 1},
                                          {0, 0.5, 1},   {0.5, 0, 1}, {9, 9, 9}};
    const std::vector<znVector> normals = {{1, 0, 0},  {1, 0, 1},  {0, 1, 1},
                                           {-1, 0, 1}, {0, -1, 1}, {0, 0, 1}};
    const auto meshOf = [&](const std::vector<int>& runs) {
        znPolygon m;
        m.Points() = znArray<znVector>(points.data(), static_cast<int>(points.size()));
        m.Normals() = znArray<znVector>(normals.data(), static_cast<int>(normals.size()));
        m.PointRuns() = znArray<std::int32_t>(runs.data(), static_cast<int>(runs.size()));
        return m;
    };
    const std::vector<int> fourFan = {0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 4, -1, 0, 4, 1, -1};
    const std::vector<int> threeFan = {0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 1, -1};
    const struct Case {
        const char* name;
        std::vector<int> runs;
        int fan;
        double angle;
        znVector centre;
    } kCases[] = {
        {"four triangles", fourFan, 1, 1.0, {0, 0, 1}},
        {"three triangles", threeFan, 1, 1.0, {1, 0, 0}},
        {"no fans asked", fourFan, 0, 1.0, {1, 0, 0}},
        {"no angle", fourFan, 1, 0.0, {1, 0, 0}},
        {"negative angle", fourFan, 1, -1.0, {1, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        znPolygon mesh = meshOf(c.runs);
        const znArray<znVector> shared = mesh.Normals();
        top->SmoothMeshNormals(mesh, c.fan, c.angle);
        EXPECT_TRUE(Close(mesh.Normals()[0], c.centre));
        EXPECT_TRUE(Close(shared[0], znVector(1, 0, 0))) << "shared normals untouched";
        for (int i = 1; i < 6; ++i)
            EXPECT_TRUE(Close(mesh.Normals()[i], normals[static_cast<std::size_t>(i)]));
    }
}

TEST_F(SurfaceMeshTest, TheCornersOfATriangleAreCreaseNormals) {
    // A tetrahedron corner: three faces around the apex, one triangle face meshed.
    znShell* shell = NewShell(0);
    const std::vector<znVertex*> v =
        build_->Vertices(shell, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const int cycles[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    std::vector<znFace*> faces;
    for (const auto& cy : cycles) {
        znFace* f = build_->Face(shell, {v[cy[0]], v[cy[1]], v[cy[2]]});
        TieOwnedCurves(f->OuterLoop());
        TieOwnedSurface(f);
        faces.push_back(f);
    }
    const znLoop* loop = faces[2]->OuterLoop();
    const znHalfEdge* hs[3] = {loop->FirstHalfEdge(), loop->FirstHalfEdge()->Next(),
                               loop->FirstHalfEdge()->Next()->Next()};
    znPolygon mesh;
    std::vector<znVector> pts, nrm(3, znVector(0, 0, 0));
    for (const znHalfEdge* h : hs)
        pts.push_back(h->Vertex()->Position());
    mesh.Points() = znArray<znVector>(pts.data(), 3);
    mesh.Normals() = znArray<znVector>(nrm.data(), 3);
    const std::int32_t runs[4] = {0, 1, 2, -1};
    mesh.PointRuns() = znArray<std::int32_t>(runs, 4);
    faces[2]->Surface()->SmoothMeshNormals(mesh, 1, std::numbers::pi);
    znVector N;
    znSurface::FaceNormal(N, faces[2]);
    for (int i = 0; i < 3; ++i) {
        znVector expected;
        znSurface::CreaseNormal(expected, hs[i], 0.0, N);
        EXPECT_TRUE(Close(mesh.Normals()[i], expected)) << i;
        EXPECT_FALSE(Close(mesh.Normals()[i], N)) << "smoothed across the corner " << i;
    }
}

// ---- faces of implicit geometry --------------------------------------------------------------

// Whether two meshes hold the same doubles bit for bit (the sign of a zero included), the
// same runs and the same flags.
::testing::AssertionResult SameBits(const znPolygon& a, const znPolygon& b) {
    const auto vectors = [](const znArray<znVector>& x, const znArray<znVector>& y) {
        return x.Size() == y.Size() &&
               (x.Size() == 0 ||
                std::memcmp(x.Data(), y.Data(), sizeof(znVector) * x.Size()) == 0);
    };
    if (!vectors(a.Points(), b.Points())) return ::testing::AssertionFailure() << "points";
    if (!vectors(a.Normals(), b.Normals())) return ::testing::AssertionFailure() << "normals";
    if (!vectors(a.TexCoords(), b.TexCoords())) return ::testing::AssertionFailure() << "coords";
    if (Runs(a) != Runs(b)) return ::testing::AssertionFailure() << "runs";
    if (a.Flags() != b.Flags()) return ::testing::AssertionFailure() << "flags";
    return ::testing::AssertionSuccess();
}

TEST_F(SurfaceMeshTest, AFaceOfImplicitGeometryMeshesAsItsMadePlaneAndLinesDo) {
    constexpr std::uint32_t kModeNoSurfaceUses = 0x1;
    const struct Case {
        const char* name;
        std::vector<znVector> outline;
        int kind;
        int mode;
        int texture;
        std::function<void(znFace*)> change;
    } kCases[] = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 1, 0, nullptr},
        {"slanted triangle of awkward coordinates",
         {{0.1, 0.2, 0.3}, {1.7, -0.4, 0.9}, {0.3, 2.1, -1.3}}, 0, 1, 0, nullptr},
        {"triangle of negative zeros", {{-0.0, -0.0, -0.0}, {1, -0.0, -0.0}, {-0.0, 1, -0.0}},
         0, 1, 0, nullptr},
        {"triangle in outer-loop mode", {{0, 0, 2}, {3, 1, 2}, {1, 3, 2}}, 0, 3, 0, nullptr},
        {"triangle under a reversed surface", {{0, 0, 0}, {2, 0, 1}, {0, 2, 1}}, 0, 1, 0,
         [](znFace* f) { f->Surface()->OrFlags(znGeomElem::kReversed); }},
        {"triangle on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, 1, 0, nullptr},
        {"triangle of a Gregory shell", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, 1, 0, nullptr},
        {"textured triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 1, 1,
         [](znFace* f) {
             AllowTexture(f);
             const znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();
             PutTexCoord(h, 0, 0);
             PutTexCoord(h->Next(), 1, 0);
             PutTexCoord(h->Next()->Next(), 0, 1);
         }},
        {"triangle with a hole", {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}}, 0, 3, 0,
         [this](znFace* f) { HoleThrough(f, {{1, 1, 0}, {1, 2, 0}, {2, 1, 0}}); }},
        {"triangle with a line of its own",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 1, 0,
         [this](znFace* f) {
             const znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();
             znEdge* edge = h->Edge();
             auto* line = new znCurve;
             line->SetLine(edge->FirstHalfEdge()->Vertex()->Position(),
                           edge->SecondHalfEdge()->Vertex()->Position(), 0.0);
             edge->SetCurve(nullptr);
             TieCurve(edge, line);
         }},
        {"quad", kRect, 0, 1, 0, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        znFace* face = FaceThrough(NewShell(c.kind), c.outline);
        if (c.change) c.change(face);
        const znSurface* surface = face->Surface();
        znPolygon implicit;
        surface->FaceMesh(implicit, 1, c.mode, 1, 4, c.texture, 0.0);
        // With its plane made and kept, the face takes the route of made geometry.
        zn_World->SetMode(kModeNoSurfaceUses, 1);
        surface->MakeOwnedData(1);
        znPolygon made;
        surface->FaceMesh(made, 1, c.mode, 1, 4, c.texture, 0.0);
        const_cast<znSurface*>(surface)->DropOwnedData();
        zn_World->SetMode(kModeNoSurfaceUses, 0);
        ASSERT_GT(made.Points().Size(), 0);
        EXPECT_TRUE(SameBits(implicit, made));
    }
}

}  // namespace
