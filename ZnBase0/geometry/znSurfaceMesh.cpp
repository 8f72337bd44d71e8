// The polygon meshes of surface elements and their faces: how a mesh is made (ready-made
// polygon-mode meshes, fills of the face's loops, patch meshing inside the outer boundary,
// or the data's own triangles), the texture coordinates and crease normals added for
// drawing and export, and the copy of a finished mesh kept on the face.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <type_traits>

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
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSfLib.h"
#include "znSfMesh.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znSurfaceUse.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSurface";
constexpr int kLineNoLibrary = 2860;

// World mode bits.
constexpr std::uint32_t kModeCacheMesh = 0x10;
constexpr std::uint32_t kModePolygon = 0x8000;
constexpr std::uint32_t kModeTrimmedPlanes = 0x1000000;

constexpr char kTxtIdx[] = "F@TxtIdx";
constexpr char kTxtPrj[] = "F@TxtPrj";
constexpr char kTxtTrs[] = "F@TxtTrs";
constexpr char kTxtCrd[] = "H@TxtCrd";
constexpr char kCrsAng[] = "S@CrsAng";

constexpr char kPlgNum[] = "F!PlgNum";
constexpr char kPlgTol[] = "F!PlgTol";
constexpr char kPlgPnt[] = "F!PlgPnt";
constexpr char kPlgIdx[] = "F!PlgIdx";
constexpr char kPlgNrm[] = "F!PlgNrm";
constexpr char kPlgCrd[] = "F!PlgCrd";

// Bits of the "F!PlgNum" key above the count and the mode.
constexpr std::uint32_t kKeyNormals = 0x100000;
constexpr std::uint32_t kKeyTexture = 0x200000;
constexpr std::uint32_t kKeyFlag0 = 0x1000000;
constexpr std::uint32_t kKeyFlag1 = 0x2000000;

// Leeway of the crease tests on cosines: faces that meet at the crease angle itself, or a
// hair inside it, stay sharp, so that rounding cannot tip a box's edges under a 90-degree
// angle either way.
constexpr double kCreaseSlack = 0.001;

bool WorldMode(std::uint32_t bit) {
    return zn_World != nullptr && zn_World->TestMode(bit) != 0;
}

const znSfLib& Library() {
    const znSfLib* lib = zn_World != nullptr ? zn_World->SurfaceLibrary() : nullptr;
    if (lib == nullptr) throw znErrNoModule(kUnit, kLineNoLibrary);
    return *lib;
}

// The texture coordinate of the corner where h starts; z 1 marks a corner without one.
znVector CornerTexture(const znHalfEdge* h) {
    const znAtDataPtr tc = h->GetAttr(kTxtCrd);
    if (tc && tc->Count() > 0 && tc->Data() != nullptr) {
        const znVector& c = static_cast<const znVector*>(tc->Data())[0];
        return znVector(c.GetX(), c.GetY(), 0.0);
    }
    return znVector(0.0, 0.0, 1.0);
}

// The first matrix of a matrix value; null when the value holds none.
const znMatrix* FirstMatrix(const znAtDataPtr& value) {
    if (!value || value->Count() <= 0) return nullptr;
    return static_cast<const znMatrix*>(value->Data());
}

const znSs* SurfaceSetOf(const znFace* face) {
    const znShell* shell = face != nullptr ? face->Shell() : nullptr;
    return shell != nullptr ? shell->SurfaceSet() : nullptr;
}

// The shape kind of the face's shell; a shell without SS element is meshed as a polygon
// shell, the plainest answer.
int ShapeKindOf(const znFace* face) {
    const znSs* ss = SurfaceSetOf(face);
    return ss != nullptr ? ss->ShapeKind() : 0;
}

// The face's boundaries: its outer loop alone, or every loop that has edges.
znArray<znBound> FaceBoundaries(const znFace* face, int texture, int outerOnly) {
    if (outerOnly == 0) return face->GetPolygons(0, texture);
    znArray<znBound> bounds;
    if (face->OuterLoop() != nullptr) bounds.Append(face->OuterLoop()->GetPolygon(0, texture));
    return bounds;
}

template <class T>
znArray<T> ValuesOf(const znAtDataPtr& value) {
    if (!value || value->Count() <= 0 || value->Data() == nullptr) return znArray<T>();
    return znArray<T>(static_cast<const T*>(value->Data()), value->Count());
}

template <class T>
void PutValues(znFace* face, const char* name, const znArray<T>& values) {
    znAtDataPtr value;
    if constexpr (std::is_same_v<T, znVector>) {
        value = znAtDataPtr(new znAtVector(name));
    } else {
        value = znAtDataPtr(new znAtInt(name));
    }
    value->SetValues(values.Size() > 0 ? values.Data() : nullptr, values.Size());
    face->SetAttr(value.Get(), 0);
}

// The mesh kept on the face, when its key is that of the request and every value the
// request needs is there.
bool ReadCache(const znFace* face, znPolygon& out, int mode, int normals, int count, int texture,
               double tol) {
    const znAtDataPtr num = face->GetAttr(kPlgNum);
    if (!num || num->Count() <= 0 || num->Data() == nullptr) return false;
    const auto k = static_cast<std::uint32_t>(static_cast<const std::int32_t*>(num->Data())[0]);
    const znAtDataPtr tolValue = face->GetAttr(kPlgTol);
    const double t = tolValue && tolValue->Count() > 0 && tolValue->Data() != nullptr
                         ? static_cast<const double*>(tolValue->Data())[0]
                         : 0.0;
    if (static_cast<std::uint32_t>(mode) != ((k >> 16) & 0xf) ||
        static_cast<std::uint32_t>(count) != (k & 0xffff) ||
        (normals != 0) != ((k & kKeyNormals) != 0) || (texture != 0) != ((k & kKeyTexture) != 0) ||
        tol != t) {
        return false;
    }
    const znAtDataPtr pnt = face->GetAttr(kPlgPnt);
    const znAtDataPtr idx = face->GetAttr(kPlgIdx);
    const znAtDataPtr nrm = normals != 0 ? face->GetAttr(kPlgNrm) : znAtDataPtr();
    const znAtDataPtr crd = texture != 0 ? face->GetAttr(kPlgCrd) : znAtDataPtr();
    if (!pnt || !idx || (normals != 0 && !nrm) || (texture != 0 && !crd)) return false;
    znPolygon mesh;
    mesh.Points() = ValuesOf<znVector>(pnt);
    mesh.PointRuns() = ValuesOf<std::int32_t>(idx);
    if (normals != 0) mesh.Normals() = ValuesOf<znVector>(nrm);
    if (texture != 0) mesh.TexCoords() = ValuesOf<znVector>(crd);
    mesh.SetFlags(((k & kKeyFlag0) != 0 ? 1u : 0u) + ((k & kKeyFlag1) != 0 ? 2u : 0u));
    out = mesh;
    return true;
}

void WriteCache(znFace* face, const znPolygon& mesh, int mode, int normals, int count, int texture,
                double tol) {
    std::uint32_t k = ((static_cast<std::uint32_t>(mode) & 0xf) << 16) |
                      (static_cast<std::uint32_t>(count) & 0xffff);
    if (normals != 0) k |= kKeyNormals;
    if (texture != 0) k |= kKeyTexture;
    if ((mesh.Flags() & 1) != 0) k |= kKeyFlag0;
    if ((mesh.Flags() & 2) != 0) k |= kKeyFlag1;
    const auto key = static_cast<std::int32_t>(k);
    PutValues(face, kPlgNum, znArray<std::int32_t>(&key, 1));
    if (tol > 0.0) {
        znAtDataPtr value(new znAtReal(kPlgTol));
        value->SetValues(&tol, 1);
        face->SetAttr(value.Get(), 0);
    } else if (face->GetAttr(kPlgTol)) {
        // A tolerance left from an earlier mesh would pair this mesh with that tolerance's
        // key; absent reads as none.
        face->RemoveAttr(kPlgTol, 0);
    }
    PutValues(face, kPlgPnt, mesh.Points());
    PutValues(face, kPlgIdx, mesh.PointRuns());
    if (normals != 0) PutValues(face, kPlgNrm, mesh.Normals());
    if (texture != 0) PutValues(face, kPlgCrd, mesh.TexCoords());
}

// The sum normalised, zero when its squared length is within the squared distance
// tolerance.
znVector Unit(znVector v) {
    v.Normalize();
    return v;
}

// The mesh of a face whose geometry is all implicit, when it is one: a single loop of
// three edges with owned, unreversed straight curves not made yet, under an owned plane
// not made yet, in a polygon shell. Such a plane would be made through the first corner
// with the loop's normal (or not at all, which this answers with false), and the lines'
// samples are the corners themselves, so the flat fill is the library's fill of the three
// corners, made without the plane, the lines or the loop's bound.
bool ImplicitTriangleMesh(znPolygon& out, const znSurface& surface, const znFace* face,
                          int normals) {
    if (!surface.IsOwned() || surface.Data() != nullptr || WorldMode(kModeTrimmedPlanes) ||
        ShapeKindOf(face) != 0) {
        return false;
    }
    znLoop* loop = face->LoopRing();
    if (loop == nullptr || loop->Next() != nullptr || face->OuterLoop() != loop) return false;
    // The point of a half-edge's start vertex, null without one or without its data.
    const auto pointAt = [](const znHalfEdge* he) -> const znPoint* {
        const znVertex* v = he != nullptr ? he->Vertex() : nullptr;
        const znPoint* p = v != nullptr ? v->Point() : nullptr;
        return p != nullptr && p->Data() != nullptr ? p : nullptr;
    };
    const znHalfEdge* first = loop->FirstHalfEdge();
    const znHalfEdge* h = first;
    znVector corners[3];
    const znPoint* points[3] = {};
    for (int i = 0; i < 3; ++i) {
        const znEdge* edge = h != nullptr ? h->Edge() : nullptr;
        const znCurve* curve = edge != nullptr ? edge->Curve() : nullptr;
        if (curve == nullptr || !curve->IsOwned() || curve->IsReversed() ||
            curve->Data() != nullptr) {
            return false;
        }
        // An owned line needs the positions of both its ends: a side without them is left
        // to the general route, which refuses it.
        points[i] = pointAt(h);
        if (points[i] == nullptr || pointAt(edge->FirstHalfEdge()) == nullptr ||
            pointAt(edge->SecondHalfEdge()) == nullptr) {
            return false;
        }
        corners[i] = points[i]->Position();
        h = h->Next();
    }
    if (h != first) return false;

    znVector n;
    {
        // Whether the plane would be made, under the tolerance it is made with: a normal,
        // and every corner on the plane through the first with that normal.
        const znElemTolScope tol(surface.Parent());
        n = loop->Normal();
        if (n.IsZero()) return false;
        for (const znPoint* point : points) {
            if (point->IsOnPlane(corners[0], n) == 0) return false;
        }
    }
    if (surface.IsReversed() != 0) n = -n;
    out = Library().FillTriangleToElementMesh(corners, n, normals);
    return true;
}

}  // namespace

// ---- the entries of drawing and export -----------------------------------------------------

znPolygon& znSurface::FaceMesh(znPolygon& out, int useFace, int mode, int normals, int count,
                               int texture, double tol) const {
    return FaceTextureMesh(out, useFace, 0, mode, normals, count, texture, tol);
}

znPolygon& znSurface::FaceTextureMesh(znPolygon& out, int useFace, int cache, int mode, int normals,
                                      int count, int texture, double tol) const {
    if (count <= 1) tol = 0.0;
    znFace* face = Face();
    const bool withFace = useFace != 0 && face != nullptr;
    if (!withFace || !face->GetAttr(kTxtIdx)) texture = 0;
    const bool polygonMode = WorldMode(kModePolygon);
    if (!polygonMode && withFace && cache != 0 && (Flags() & kMeshCached) != 0 &&
        ReadCache(face, out, mode, normals, count, texture, tol)) {
        return out;
    }

    const znAtDataPtr projection = texture != 0 ? face->GetAttr(kTxtPrj) : znAtDataPtr();
    const znMatrix* projMatrix = FirstMatrix(projection);
    znPolygon mesh;
    {
        const znElemTolScope scope(Parent());
        BuildMesh(mesh, useFace, cache, mode, normals, count, projMatrix != nullptr ? 0 : texture,
                  tol);
    }

    if (projMatrix != nullptr) {
        znMatrix inverse = *projMatrix;
        inverse.Inverse(znEps::Current().RelTol());
        const znArray<znVector>& points = mesh.Points();
        znArray<znVector> coords(points.Size());
        for (int i = 0; i < points.Size(); ++i)
            coords[i] = inverse.MapPoint(points[i], 1);
        mesh.TexCoords() = coords;
        mesh.TexRuns() = znArray<std::int32_t>();
    }

    if (mesh.TexCoords().Size() > 0 && withFace) {
        if (const znMatrix* trs = FirstMatrix(face->GetAttr(kTxtTrs))) {
            // The coordinates may be shared with the data's or another holder's mesh.
            znArray<znVector> coords = mesh.TexCoords().Detach();
            for (int i = 0; i < coords.Size(); ++i)
                coords[i].Transform(*trs);
            mesh.TexCoords() = coords;
        }
    }

    if (withFace && normals != 0) {
        const znSs* ss = SurfaceSetOf(face);
        if (ss != nullptr && ss->ShapeKind() == 0 && ss->Shell() != nullptr) {
            const znAtDataPtr angle = ss->Shell()->GetAttr(kCrsAng);
            if (angle && angle->Count() > 0 && angle->Data() != nullptr) {
                const double a = static_cast<const double*>(angle->Data())[0];
                if (a > 0.0) SmoothMeshNormals(mesh, cache, a);
            }
        }
    }

    if (!polygonMode && withFace && cache != 0 && WorldMode(kModeCacheMesh)) {
        WriteCache(face, mesh, mode, normals, count, texture, tol);
        const_cast<znSurface*>(this)->OrFlags(kMeshCached);
    }
    out = mesh;
    return out;
}

// ---- choosing how a mesh is made ------------------------------------------------------------

znPolygon& znSurface::BuildMesh(znPolygon& out, int useFace, int libFlag, int mode, int normals,
                                int count, int texture, double tol) const {
    int outerOnly = 0;
    if (mode == 3) {
        mode = 0;
        outerOnly = 1;
    }
    if (count > 1) count = ((count + 1) / 2) * 2;
    znFace* face = Face();

    if (face != nullptr && WorldMode(kModePolygon)) {
        const znVector* points = nullptr;
        const int* runs = nullptr;
        const znVector* norms = nullptr;
        const znVector* coords = nullptr;
        int nPoints = 0, nRuns = 0, nNorms = 0, nCoords = 0;
        if (face->GetPgmAttrs(&points, &nPoints, &runs, &nRuns, normals != 0 ? &norms : nullptr,
                              normals != 0 ? &nNorms : nullptr, texture != 0 ? &coords : nullptr,
                              texture != 0 ? &nCoords : nullptr) != 0) {
            znPolygon mesh;
            if (points != nullptr && nPoints > 0)
                mesh.Points() = znArray<znVector>(points, nPoints);
            if (runs != nullptr && nRuns > 0) mesh.PointRuns() = znArray<std::int32_t>(runs, nRuns);
            if (norms != nullptr && nNorms > 0) mesh.Normals() = znArray<znVector>(norms, nNorms);
            if (coords != nullptr && nCoords > 0)
                mesh.TexCoords() = znArray<znVector>(coords, nCoords);
            mesh.SetFlags(3);
            out = mesh;
            return out;
        }
    }

    const bool withFace = useFace != 0 && face != nullptr;
    if (!withFace) texture = 0;

    if (withFace && !IsOwned()) {
        const znArray<znBound> bounds = FaceBoundaries(face, texture, outerOnly);
        const znSfLib& lib = Library();
        try {
            out = lib.TessellateTrimmed(bounds, *this, libFlag, mode, normals, count, tol);
            return out;
        } catch (const znError&) {
            // A library without trimmed tessellation: the data's own mesh stands in.
        }
        znPolygon mesh;
        BuildMesh(mesh, 0, libFlag, mode, normals, count, texture, tol);
        znArray<std::int32_t> runs = mesh.PointRuns().Detach();
        const std::int32_t marker = -1;
        runs.Append(marker);
        mesh.PointRuns() = runs;
        out = mesh;
        return out;
    }

    if (withFace && texture == 0 && ImplicitTriangleMesh(out, *this, face, normals)) return out;

    const Use use(*this, 1);
    const znSfData* data = Data();
    if (data != nullptr && withFace && data->ClassCode() == 1) {
        znArray<znBound> bounds = FaceBoundaries(face, texture, outerOnly);
        const int kind = ShapeKindOf(face);
        const znSfLib& lib = Library();
        if (WorldMode(kModeTrimmedPlanes) || kind == 2) {
            try {
                out = lib.TessellateTrimmed(bounds, *this, libFlag, mode, normals, count, tol);
                return out;
            } catch (const znError&) {
                // Without trimmed tessellation the loops' sampled chains are filled flat.
            }
            SampledLoopBoundaries(bounds, face, mode, count, tol, texture, outerOnly);
            count = 1;
        }
        out = lib.FillSingleLoopToElementMesh(bounds, kind == 1 ? 6 : 2, libFlag, mode, normals,
                                              count, *this, tol);
        return out;
    }
    if (data != nullptr) {
        znVector corners[4] = {};
        if (texture != 0) {
            const znHalfEdge* first =
                face->OuterLoop() != nullptr ? face->OuterLoop()->FirstHalfEdge() : nullptr;
            const znHalfEdge* h = first;
            for (int i = 0; i < 4 && h != nullptr; ++i) {
                corners[i] = CornerTexture(h);
                h = h->Next();
                if (h == first) break;
            }
        }
        znBound boundary;
        if (withFace && (tol > 0.0 || data->ClassCode() == 3) && face->OuterLoop() != nullptr)
            boundary = face->OuterLoop()->GetPolygon(0, texture);
        return PolygonMesh(out, mode, normals, count, tol, boundary,
                           texture != 0 ? corners : nullptr);
    }
    if (face == nullptr) {
        // Nothing to mesh: neither data nor loops.
        out = znPolygon();
        return out;
    }
    const int kind = ShapeKindOf(face);
    out = Library().FillSingleLoopToMesh(face->GetPolygons(1, texture),
                                         kind == 0   ? 2
                                         : kind == 1 ? 5
                                                     : 9,
                                         mode, normals, count, tol);
    return out;
}

znPolygon& znSurface::PolygonMesh(znPolygon& out, int mode, int normals, int count, double tol,
                                  const znBound& boundary, const znVector* texCorners) const {
    if (boundary.Count() > 0) {
        return znSfMesh::BuildPatch(out, boundary, *this, mode, normals, count,
                                    texCorners != nullptr ? 1 : 0, tol);
    }
    const znSfData* data = Data();
    if (data == nullptr) {
        out = znPolygon();
        return out;
    }
    const int n = std::abs(count);
    if (texCorners == nullptr && IsReversed() == 0) {
        out = data->TriangleMesh(mode, normals, n, tol);
        return out;
    }
    znPolygon work = data->TriangleMesh(mode, normals, n, tol);
    if (texCorners != nullptr) {
        int nu = 0, nv = 0;
        znArray<znVector> params;
        data->TessellateGrid(mode, n, &nu, &nv, &params, nullptr, nullptr, tol);
        znArray<znVector> coords = work.TexCoords().Detach();
        const znVector& T0 = texCorners[0];
        const znVector& T1 = texCorners[1];
        const znVector& T2 = texCorners[2];
        const znVector& T3 = texCorners[3];
        for (int i = 0; i < params.Size(); ++i) {
            const double u = params[i].GetX();
            const double v = params[i].GetY();
            znVector t =
                (1.0 - u) * (1.0 - v) * T0 + u * (1.0 - v) * T1 + u * v * T2 + (1.0 - u) * v * T3;
            t.Set(t.GetX(), t.GetY(), 0.0);
            coords.Append(t);
        }
        work.TexCoords() = coords;
    }
    if (IsReversed() != 0) {
        znArray<std::int32_t> runs;
        work.CopyIndices(runs);
        const int size = runs.Size();
        if (size >= 2) {
            std::int32_t* r = runs.Data();
            if (r[size - 1] < 0) {
                // The closing marker stays last so that every run still ends with one.
                std::reverse(r, r + size - 1);
            } else {
                // Runs without a closing marker: reversing all keeps every corner.
                std::reverse(r, r + size);
            }
        }
        work.PointRuns() = runs;
        znArray<znVector> norms = work.Normals().Detach();
        for (int i = 0; i < norms.Size(); ++i)
            norms[i] = -norms[i];
        work.Normals() = norms;
    }
    out = work;
    return out;
}

// ---- boundaries of sampled loops ------------------------------------------------------------

znArray<znBound>& znSurface::SampledLoopBoundaries(znArray<znBound>& out, const znFace* face,
                                                   int mode, int count, double tol, int texture,
                                                   int outerOnly) {
    znArray<znBound> result;
    if (face == nullptr) {
        out = result;
        return out;
    }
    const znShell* shell = face->Shell();
    const znModel* model = shell != nullptr ? shell->Model() : nullptr;
    const double lineTol = model != nullptr ? model->Tolerance() : 0.0;

    const auto sampleLoop = [&](const znLoop* loop) {
        const znHalfEdge* first = loop->FirstHalfEdge();
        if (first == nullptr || first->Edge() == nullptr) return;
        znBound bound;
        znVector T = texture != 0 ? CornerTexture(first) : znVector();
        for (const znHalfEdge* h = first; h != nullptr;) {
            const znVector D = texture != 0 ? CornerTexture(h->Next()) : znVector();
            znCurve curve;
            h->GetCurve(curve);
            znArray<double> params;
            znArray<znVector> points;
            curve.Sample(mode, count, &params, &points, tol);
            for (int i = 0; i + 1 < points.Size(); ++i) {
                znCurve segment;
                segment.SetLine(points[i], points[i + 1], lineTol);
                bound.Insert(segment, -1);
                if (texture != 0) {
                    bound.Resize(bound.Count(), 1);
                    const double s = i < params.Size() ? params[i] : 0.0;
                    *bound.Point(bound.Count() - 1) = T.GetZ() != 0.0 || D.GetZ() != 0.0
                                                          ? znVector(0.0, 0.0, 1.0)
                                                          : (1.0 - s) * T + s * D;
                }
            }
            if (texture != 0) T = D;
            h = h->Next();
            if (h == first) break;
        }
        result.Append(bound);
    };

    if (face->OuterLoop() != nullptr) sampleLoop(face->OuterLoop());
    if (outerOnly == 0) {
        for (const znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
            if (loop != face->OuterLoop()) sampleLoop(loop);
        }
    }
    out = result;
    return out;
}

// ---- corner normals -------------------------------------------------------------------------

znVector& znSurface::FaceNormal(znVector& out, const znFace* face) {
    const znSurface* surface = face->Surface();
    if (surface == nullptr) {
        out = face->OuterLoop() != nullptr ? face->OuterLoop()->Normal() : znVector();
        return out;
    }
    const Use use(*surface, 1);
    if (surface->Data() != nullptr) {
        znVector n;
        surface->Data()->Normal(&n);
        out = n;
    } else {
        out = face->OuterLoop() != nullptr ? face->OuterLoop()->Normal() : znVector();
    }
    return out;
}

znVector& znSurface::CreaseNormal(znVector& out, const znHalfEdge* h, double c,
                                  const znVector& faceNormal) {
    // A corner takes the mean of the faces that reach its own face across smooth edges
    // only. Asking instead whether any two faces round the vertex lie within the crease
    // angle rounds every corner of a triangulated box, whose coplanar halves of one side
    // always pass. Coplanar faces are joined even where the angle is too small to admit
    // them, so that a side cut into triangles shades as one.
    const double wholeCos = 2.0 * c * c - 1.0 + kCreaseSlack;
    const auto smoothAcross = [wholeCos](const znVector& a, const znVector& b) {
        return a * b > wholeCos || (a - b).IsZero() != 0;
    };
    // The normal of the face of g's loop; false at a border: no mate, a mate outside any
    // loop, or a face without surface to give a normal.
    const auto normalOf = [](const znHalfEdge* g, znVector& n) {
        const znLoop* loop = g != nullptr ? g->Loop() : nullptr;
        const znFace* face = loop != nullptr ? loop->Face() : nullptr;
        if (face == nullptr || face->Surface() == nullptr) return false;
        FaceNormal(n, face);
        return true;
    };
    constexpr int kMaxAround = 1 << 16;
    znVector sum = faceNormal;

    // One way round: across h's own edge, then across the edge each new face leaves the
    // vertex by. Coming back to h closes the ring and makes the other way needless.
    bool closed = false;
    znVector last = faceNormal;
    const znHalfEdge* g = h;
    for (int guard = 0; guard < kMaxAround; ++guard) {
        const znHalfEdge* mate = g->Mate();
        const znHalfEdge* next = mate != nullptr ? mate->Next() : nullptr;
        if (next == h) {
            closed = true;
            break;
        }
        znVector n;
        if (next == nullptr || !normalOf(next, n) || !smoothAcross(last, n)) break;
        sum += n;
        last = n;
        g = next;
    }
    // The other way round: across the edge that enters the vertex in each face.
    last = faceNormal;
    g = h;
    for (int guard = 0; !closed && guard < kMaxAround; ++guard) {
        const znHalfEdge* in = g->Prev();
        const znHalfEdge* across = in != nullptr ? in->Mate() : nullptr;
        znVector n;
        if (across == nullptr || across == h || !normalOf(across, n) || !smoothAcross(last, n))
            break;
        sum += n;
        last = n;
        g = across;
    }

    sum.Normalize();
    out = sum.IsZero() ? faceNormal : sum;
    return out;
}

void znSurface::SmoothMeshNormals(znPolygon& mesh, int fan, double angle) const {
    if (!(angle > 0.0)) return;
    const znFace* face = Face();
    if (face == nullptr) return;
    angle = std::min(angle, std::numbers::pi);
    const double c = std::cos(angle / 2.0);
    znVector N;
    FaceNormal(N, face);

    const znArray<znVector>& points = mesh.Points();
    // Normals addressed through runs of their own, or fewer than the points, cannot be
    // set by point index: such a mesh keeps its normals.
    if (mesh.NormalRuns().Size() > 0 || mesh.Normals().Size() < points.Size()) return;
    znArray<znVector> normals = mesh.Normals().Detach();

    const znLoop* head = face->LoopRing();
    const bool oneLoop = head != nullptr && head->Next() == nullptr;
    bool done = false;
    if (oneLoop && head->FirstHalfEdge() != nullptr) {
        const znHalfEdge* hs[5] = {};
        int n = 0;
        const znHalfEdge* first = head->FirstHalfEdge();
        for (const znHalfEdge* h = first; h != nullptr && n < 5;) {
            hs[n++] = h;
            h = h->Next();
            if (h == first) break;
        }
        const bool withEdges =
            std::all_of(hs, hs + n, [](const znHalfEdge* h) { return h->Edge() != nullptr; });
        if (withEdges && n == 3 && points.Size() == 3) {
            for (int i = 0; i < 3; ++i)
                CreaseNormal(normals[i], hs[i], c, N);
            done = true;
        } else if (withEdges && n == 4 && points.Size() == 5) {
            znVector sum;
            for (int i = 0; i < 4; ++i) {
                CreaseNormal(normals[i], hs[i], c, N);
                sum += normals[i];
            }
            normals[4] = Unit(sum);
            done = true;
        }
    }
    if (done) {
        mesh.Normals() = normals;
        return;
    }
    {
        for (const znLoop* loop = head; loop != nullptr; loop = loop->Next()) {
            const znHalfEdge* first = loop->FirstHalfEdge();
            // A lone-vertex loop has no edge to walk around its vertex.
            if (first == nullptr || first->Edge() == nullptr) continue;
            for (const znHalfEdge* h = first; h != nullptr;) {
                znVector m;
                CreaseNormal(m, h, c, N);
                const znVector at = h->Vertex()->Position();
                for (int i = 0; i < points.Size(); ++i) {
                    if ((points[i] - at).IsZero()) normals[i] = m;
                }
                h = h->Next();
                if (h == first) break;
            }
        }
    }

    if (fan != 0) {
        const int nPoints = points.Size();
        const auto valid = [nPoints](std::int32_t i) { return i >= 0 && i < nPoints; };
        mesh.ClosedFans([&](std::int32_t p, const znArray<std::int32_t>& ring) {
            if (!valid(p)) return;
            znVector sum;
            for (int i = 0; i < ring.Size(); ++i) {
                if (valid(ring[i])) sum += normals[ring[i]];
            }
            normals[p] = Unit(sum);
        });
    }
    mesh.Normals() = normals;
}
