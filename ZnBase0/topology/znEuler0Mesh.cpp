// Polygon-mesh and polyline shells: meshes and polylines held in face and edge attributes
// of shells built from recorded Euler operations, so undo takes them back like any edit.
//
// Every test runs before the first change. The values are also measured for numbers that
// are not finite before anything is made, since the attribute entry would refuse them only
// after the face or edge had been made and part of the mesh stored.
#include "znAtValues.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler0.h"
#include "znEuler0TopoImpl.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znReach.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

constexpr const char* kMdl = "znEuler0Mdl";

constexpr int kLineAddFaceShape = 563;
constexpr int kLineAddFaceMarker = 567;
// A shell that has no face without a surface gives the new face no container to join.
constexpr int kLineAddFaceNoBareFace = 569;
constexpr int kLineAddFaceFlags = 574;
constexpr int kLineAddFaceRuns = 576;
constexpr int kLineSetFaceShape = 618;
constexpr int kLineSetFaceMarker = 622;
constexpr int kLineSetFaceFlags = 628;
constexpr int kLineSetFaceRuns = 630;
constexpr int kLineAddEdgeShape = 674;
constexpr int kLineAddEdgeMarker = 678;
constexpr int kLineAddEdgeNoBareFace = 680;
constexpr int kLineSetEdgeShape = 721;
constexpr int kLineSetEdgeMarker = 725;

constexpr const char* kMarker = "S@PgmPlm";

template <class E>
void Require(bool ok, int line) {
    if (!ok) throw E(kMdl, line);
}

// Whether the shell has a shape element of the given type (znSs or znCs) and kind 0.
bool IsKindZero(const znShell* shell, int type) {
    const znShapeElem* shape = shell != nullptr ? shell->Shape() : nullptr;
    return shape != nullptr && shape->Type() == type && shape->ShapeKind() == 0;
}

bool IsMarked(const znShell* shell) {
    return static_cast<bool>(shell->GetAttr(kMarker));
}

// The first face of the shell's ring without a surface; null when every face has one.
znFace* FirstBareFace(const znShell* shell) {
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() == nullptr) return f;
    }
    return nullptr;
}

template <class E>
void CheckTarget(const znShell* shell, int type, int lineShape, int lineMarker,
                 int lineNoBareFace) {
    Require<E>(IsKindZero(shell, type), lineShape);
    Require<E>(IsMarked(shell), lineMarker);
    Require<E>(FirstBareFace(shell) != nullptr, lineNoBareFace);
}

void CheckMesh(const znPolygon& mesh, int lineFlags, int lineRuns) {
    constexpr std::uint32_t both = znPolygon::kOrientation | znPolygon::kTriangles;
    Require<znErrInvPolygon>((mesh.Flags() & both) == both, lineFlags);
    Require<znErrInvPolygon>(mesh.NormalRuns().Size() == 0 && mesh.TexRuns().Size() == 0,
                             lineRuns);
}

bool HasContent(const znArray<znVector>& points, const znArray<std::int32_t>& runs) {
    return points.Size() > 0 && runs.Size() > 0;
}

// The refusal the attribute entry and the point tie give values that are not finite.
void RequireFinite(const znArray<znVector>& points, const znArray<znVector>& directions) {
    znReach reach;
    for (int i = 0; i < points.Size(); ++i)
        reach.AddPoint(points[i]);
    for (int i = 0; i < directions.Size(); ++i)
        reach.AddDirection(directions[i]);
    eutopo::Require(reach.IsFinite(), eutopo::kLineNotFinite);
}

void CheckMeshValues(const znPolygon& mesh) {
    if (!HasContent(mesh.Points(), mesh.PointRuns())) return;
    RequireFinite(mesh.Points(), mesh.Normals());
    RequireFinite({}, mesh.TexCoords());
}

void CheckPolylineValues(const znPolyline& line) {
    if (HasContent(line.Points(), line.Runs())) RequireFinite(line.Points(), {});
}

// Stores a new value of the class under the name with all the values, through the Euler
// module's attribute entry.
template <class V, class T>
void Store(znElem* elem, const char* name, const znArray<T>& values) {
    znAtDataPtr value(new V(name));
    if (values.Size() > 0) value->SetValues(&values[0], values.Size());
    elem->SetAttr(value.Get(), 0);
}

void MarkShell(znShell* shell) {
    znAtDataPtr marker(new znAtInt(kMarker));
    shell->SetAttr(marker.Get(), 0);
}

znPoint FreePoint(const znVector& position) {
    znPoint p;
    p.SetPosition(position, 0.0);
    return p;
}

}  // namespace

void znEuler0::SetFacePolygon(znFace* face, const znPolygon& mesh) {
    Require<znErrInvFace>(face != nullptr && IsKindZero(face->Shell(), ZN_KIND_SS),
                          kLineSetFaceShape);
    Require<znErrInvFace>(IsMarked(face->Shell()), kLineSetFaceMarker);
    CheckMesh(mesh, kLineSetFaceFlags, kLineSetFaceRuns);
    CheckMeshValues(mesh);
    if (!HasContent(mesh.Points(), mesh.PointRuns())) return;

    Store<znAtPoints>(face, "F@PgmPnt", mesh.Points());
    Store<znAtInt>(face, "F@PgmIdx", mesh.PointRuns());
    Store<znAtNormals>(face, "F@PgmNrm", mesh.Normals());
    // Coordinates of an earlier mesh would not fit this one's points.
    if (mesh.TexCoords().Size() > 0) {
        Store<znAtVector>(face, "F@PgmCrd", mesh.TexCoords());
    } else if (face->GetAttr("F@PgmCrd")) {
        face->RemoveAttr("F@PgmCrd", 0);
    }
    znPoint at = FreePoint(mesh.Points()[0]);
    TiePoint(face->OuterLoop()->FirstHalfEdge()->Vertex(), &at);
}

znFace* znEuler0::AddPolygonFace(znShell* shell, const znPolygon& mesh) {
    if (shell != nullptr) {
        CheckTarget<znErrInvShell>(shell, ZN_KIND_SS, kLineAddFaceShape, kLineAddFaceMarker,
                                   kLineAddFaceNoBareFace);
    }
    CheckMesh(mesh, kLineAddFaceFlags, kLineAddFaceRuns);
    CheckMeshValues(mesh);

    znPoint origin = FreePoint(znVector());
    znHalfEdge* h = MakeSs(0, &origin, nullptr);
    Mef(h, h, nullptr);
    znFace* face = h->Mate()->Face();
    znSurface empty;
    TieSurface(face, &empty);
    if (shell != nullptr) {
        Kfmrh(FirstBareFace(shell), h->Face()->OuterLoop());
    } else {
        MarkShell(face->Shell());
    }
    SetFacePolygon(face, mesh);
    return face;
}

void znEuler0::SetEdgePolyline(znEdge* edge, const znPolyline& line) {
    Require<znErrInvEdge>(edge != nullptr && IsKindZero(edge->Shell(), ZN_KIND_CS),
                          kLineSetEdgeShape);
    Require<znErrInvEdge>(IsMarked(edge->Shell()), kLineSetEdgeMarker);
    CheckPolylineValues(line);
    if (!HasContent(line.Points(), line.Runs())) return;

    Store<znAtPoints>(edge, "E@PlmPnt", line.Points());
    Store<znAtInt>(edge, "E@PlmIdx", line.Runs());
    znPoint at = FreePoint(line.Points()[0]);
    TiePoint(edge->FirstHalfEdge()->Vertex(), &at);
    TiePoint(edge->SecondHalfEdge()->Vertex(), &at);
}

znEdge* znEuler0::AddPolylineEdge(znShell* shell, const znPolyline& line) {
    if (shell != nullptr) {
        CheckTarget<znErrInvShell>(shell, ZN_KIND_CS, kLineAddEdgeShape, kLineAddEdgeMarker,
                                   kLineAddEdgeNoBareFace);
    }
    CheckPolylineValues(line);

    znPoint origin = FreePoint(znVector());
    znHalfEdge* h = MakeCs(0, &origin);
    Mev(h, &origin, nullptr);
    znEdge* edge = h->Vertex()->Shell()->EdgeRing();
    if (shell != nullptr) {
        Kfmrh(FirstBareFace(shell), h->Face()->OuterLoop());
    } else {
        MarkShell(edge->Shell());
    }
    SetEdgePolyline(edge, line);
    return edge;
}
