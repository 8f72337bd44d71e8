// The boxes of surface elements: from the data at three levels of precision, or from the
// face that holds the surface, with the face's level-1 box cached in "F!BndBox".
#include <memory>

#include "znAtValues.h"
#include "znBox.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znSfLib.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znSurfaceUse.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr char kBoxCache[] = "F!BndBox";

// Polygon mode: boxes come from the faces' ready-made meshes.
constexpr std::uint32_t kModePolygon = 0x8000;
// Face boxes are cached while this mode bit is set.
constexpr std::uint32_t kModeCacheFaceBox = 0x4;

const znSfLib* Library() {
    return zn_World != nullptr ? zn_World->SurfaceLibrary() : nullptr;
}

// The box of the points from begin to end, tolerance tol (the distance tolerance when
// tol is not above 0).
znBox PointsBox(const znVector* points, int count, double tol) {
    if (count <= 0) return znBox::FromPoints(znVector(), znVector(), znBox::kSpace3D, tol);
    znBox box = znBox::FromPoints(points[0], points[0], znBox::kSpace3D, tol);
    for (int i = 1; i < count; ++i)
        box.Add(points[i]);
    return box;
}

// The box of a vertex's point; a vertex without point gives its position with tol.
znBox VertexBox(const znVertex* v, double tol) {
    znBox box;
    if (v->Point() != nullptr) {
        v->Point()->Box(box);
    } else {
        box = znBox::FromPoints(v->Position(), v->Position(), znBox::kSpace3D, tol);
    }
    return box;
}

}  // namespace

void znSurface::Box(znBox& out, int useFace, int level) const {
    // A face that cannot be filled is no error here: the face's loops give the box.
    const Use use(*this, 1);
    const double tol = znEps::Current().ElemTol();
    if (Face() != nullptr && (useFace != 0 || Data() == nullptr)) {
        FaceLoopBox(out, level, tol);
    } else {
        DataBox(out, level, tol);
    }
}

void znSurface::DataBox(znBox& out, int level, double tol) const {
    const znSfData* data = Data();
    if (data == nullptr) {
        out = znBox::FromPoints(znVector(), znVector(), znBox::kSpace3D, tol);
        return;
    }
    if (level <= 0) {
        znVector corners[4];
        const double at[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            data->Evaluate(at[i][0], at[i][1], &corners[i], nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        out = PointsBox(corners, 4, tol);
        return;
    }
    if (level == 1) {
        // The boundary curves v = 0, u = 1, v = 1, u = 0, which carry the bulge of a
        // curved patch that its corners miss.
        const int dirs[4] = {znSfData::kDirV, znSfData::kDirU, znSfData::kDirV, znSfData::kDirU};
        const double ts[4] = {0.0, 1.0, 1.0, 0.0};
        bool first = true;
        for (int i = 0; i < 4; ++i) {
            std::unique_ptr<znCvData> iso = data->IsoCurve(dirs[i], ts[i]);
            if (!iso) continue;
            const znCurve side(iso.release(), tol);
            znBox box;
            side.EdgeBox(box, 1);
            if (first) {
                out = box;
                first = false;
            } else {
                out.Merge(box);
            }
        }
        if (first) out = znBox::FromPoints(znVector(), znVector(), znBox::kSpace3D, tol);
        return;
    }
    out = data->Box(tol);
}

void znSurface::FaceLoopBox(znBox& out, int level, double tol) const {
    znFace* face = Face();
    if (zn_World != nullptr && zn_World->TestMode(kModePolygon)) {
        const znVector* points = nullptr;
        int count = 0;
        if (face->GetPgmAttrs(&points, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr) != 0) {
            out = PointsBox(points, count, tol);
            return;
        }
    }
    if (level >= 2) {
        if (Data() != nullptr && !IsOwned() && Data()->ClassCode() != 1) {
            out = Data()->Box(tol);
            return;
        }
        const znShell* shell = face->Shell();
        const znSs* ss = shell != nullptr ? shell->SurfaceSet() : nullptr;
        if (Data() == nullptr && ss != nullptr) {
            FillBox(out, tol);
            return;
        }
    }
    // The face's loops: vertex points and, above level 0, the boxes of the edge curves.
    const znLoop* head = face->LoopRing();
    const znHalfEdge* firstHe = head != nullptr ? head->FirstHalfEdge() : nullptr;
    if (firstHe == nullptr) {
        out = znBox::FromPoints(znVector(), znVector(), znBox::kSpace3D, tol);
        return;
    }
    out = VertexBox(firstHe->Vertex(), tol);
    for (const znLoop* loop = head; loop != nullptr; loop = loop->Next()) {
        const znHalfEdge* first = loop->FirstHalfEdge();
        for (const znHalfEdge* h = first; h != nullptr;) {
            const znEdge* edge = h->Edge();
            if (level != 0 && edge != nullptr && edge->Curve() != nullptr) {
                znBox box;
                edge->Curve()->EdgeBox(box, 1);
                out.Merge(box);
            }
            out.Merge(VertexBox(h->Vertex(), tol));
            h = h->Next();
            if (h == first) break;
        }
    }
}

void znSurface::FillBox(znBox& out, double tol) const {
    const znFace* face = Face();
    const int kind = face->Shell()->SurfaceSet()->ShapeKind();
    const znSfLib* lib = Library();
    if (lib == nullptr) throw znErrNoModule("znSurface", 2860);
    if (kind == 0) {
        const znPolygon mesh = lib->FillSingleLoopToMesh(face->GetPolygons(0, 0), 2, 1, 0, 2, 0.0);
        out = PointsBox(mesh.Points().Data(), mesh.Points().Size(), tol);
        return;
    }
    const znArray<znSurface> patches =
        lib->FillSingleLoop(face->GetPolygons(1, 0), kind == 1 ? 5 : 9);
    bool first = true;
    for (int i = 0; i < patches.Size(); ++i) {
        const znSfData* data = patches.At(i)->Data();
        if (data == nullptr) continue;
        const znBox box = data->Box(tol);
        if (first) {
            out = box;
            first = false;
        } else {
            out.Merge(box);
        }
    }
    if (first) out = znBox::FromPoints(znVector(), znVector(), znBox::kSpace3D, tol);
}

void znSurface::FaceBox(znBox& out, int useFace, int level) const {
    const bool faceLevel1 = useFace != 0 && level == 1;
    if (faceLevel1 && (Flags() & kBoxCached) != 0) {
        const znAtDataPtr cached = GetAttr(kBoxCache);
        if (cached && cached->Count() >= 3) {
            const auto* v = static_cast<const znVector*>(cached->Data());
            const double tol = v[2].GetX();
            out = znBox::FromPoints(v[0], v[1], znBox::kSpace3D,
                                    tol > 0.0 ? tol : znEps::Current().DistTol());
            return;
        }
    }
    {
        const znElemTolScope scope(Parent());
        Box(out, useFace, level);
    }
    znFace* face = Face();
    if (faceLevel1 && face != nullptr && zn_World != nullptr &&
        zn_World->TestMode(kModeCacheFaceBox)) {
        const znVector values[3] = {out.Min(), out.Max(), znVector(out.Tolerance(), 0.0, 0.0)};
        znAtDataPtr value(new znAtVector(kBoxCache));
        value->SetValues(values, 3);
        face->SetAttr(value.Get(), 0);
        const_cast<znSurface*>(this)->OrFlags(kBoxCached);
    }
}
