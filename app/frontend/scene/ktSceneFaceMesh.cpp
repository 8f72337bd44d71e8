// The meshes faces are drawn with. The surface's face mesh serves a face of one loop; the
// surface module fills one loop at a time and refuses a face with holes, so such a face is
// meshed here: its loops sampled as the face mesh samples them, and the region between
// them cut into triangles that leave the holes open.
#include <cmath>
#include <vector>

#include "ktRegionTriangles.h"
#include "ktScene.h"
#include "znAtData.h"
#include "znBound.h"
#include "znCurve.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPolygon.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"

namespace {

// The face mesh's sampling of boundary curves.
constexpr int kSampleMode = 1;
constexpr int kSampleCount = 4;

bool HasHoles(const znFace& face) {
    for (const znLoop* l = face.LoopRing(); l != nullptr; l = l->Next())
        if (l != face.OuterLoop() && l->FirstHalfEdge() != nullptr &&
            l->FirstHalfEdge()->Edge() != nullptr)
            return true;
    return false;
}

znVector Unit(znVector v) {
    const double length = v.Length();
    return length > 1e-12 ? v * (1.0 / length) : znVector();
}

// The shell's crease angle when its normals are smoothed across edges (polygon shells
// only, as the face mesh does it); 0 otherwise.
double CreaseAngle(const znFace& face) {
    const znShell* shell = face.Shell();
    const znSs* ss = shell != nullptr ? shell->SurfaceSet() : nullptr;
    if (ss == nullptr || ss->ShapeKind() != 0 || ss->Shell() == nullptr) return 0.0;
    const znAtDataPtr angle = ss->Shell()->GetAttr("S@CrsAng");
    if (!angle.Get() || angle->ValueType() != 2 || angle->Count() < 1 || angle->Data() == nullptr)
        return 0.0;
    return static_cast<const double*>(angle->Data())[0];
}

void HoledFaceMesh(const znFace& face, znPolygon& out) {
    out = znPolygon();
    const znArray<znBound> bounds = face.GetPolygons(0, 0);
    znArray<znVector> points;
    std::vector<std::vector<int>> rings;
    for (int b = 0; b < bounds.Size(); ++b) {
        const znBound& bound = bounds[b];
        std::vector<int>& ring = rings.emplace_back();
        for (int i = 0; i < bound.Count(); ++i) {
            znArray<znVector> samples;
            bound.Curve(i)->Sample(kSampleMode, kSampleCount, nullptr, &samples, 0.0);
            // The last sample is the next curve's first.
            for (int k = 0; k + 1 < samples.Size(); ++k) {
                ring.push_back(points.Size());
                points.Append(samples[k]);
            }
        }
    }
    if (rings.empty() || rings[0].size() < 3) return;

    // The region is cut in the plane across the outer loop's area normal, so that the
    // triangles turn the way the face's loops do.
    znVector outline;
    const std::vector<int>& outer = rings[0];
    for (std::size_t i = 0; i < outer.size(); ++i)
        outline += znVector::Cross(points[outer[i]], points[outer[(i + 1) % outer.size()]]);
    outline = Unit(outline);
    if (outline.IsZero(0.0) != 0) return;
    const znVector seed = std::fabs(outline[0]) < 0.9 ? znVector(1, 0, 0) : znVector(0, 1, 0);
    const znVector u = Unit(znVector::Cross(seed, outline));
    const znVector v = znVector::Cross(outline, u);
    std::vector<ktPoint2> flat;
    flat.reserve(static_cast<std::size_t>(points.Size()));
    for (int i = 0; i < points.Size(); ++i)
        flat.push_back({points[i] * u, points[i] * v});

    // Each point's normal weighs the triangles round it by their areas: the plane's normal
    // on a flat face, and on a face the kernel gives no surface, the lie of the triangles.
    znArray<znVector> normals(points.Size());
    znArray<std::int32_t> runs;
    for (const ktTriangle& t : ktTriangulateRegion(flat, rings)) {
        const znVector area =
            znVector::Cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[0]]);
        for (int i : t) {
            normals[i] += area;
            runs.Append(i);
        }
        runs.Append(-1);
    }
    for (int i = 0; i < normals.Size(); ++i) {
        normals[i] = Unit(normals[i]);
        if (normals[i].IsZero(0.0) != 0) normals[i] = outline;
    }
    znPolygon mesh;
    mesh.Points() = points;
    mesh.Normals() = normals;
    mesh.PointRuns() = runs;
    mesh.SetFlags(3);
    const double crease = CreaseAngle(face);
    if (crease > 0.0) face.Surface()->SmoothMeshNormals(mesh, 0, crease);
    out = mesh;
}

}  // namespace

void ktScene::FaceDisplayMesh(const znFace& face, znPolygon& out, int texture) {
    const znSurface* surface = face.Surface();
    if (surface == nullptr) {
        out = znPolygon();
        return;
    }
    if (HasHoles(face)) {
        HoledFaceMesh(face, out);
        return;
    }
    surface->FaceMesh(out, 1, 1, 1, 4, texture, 0.0);
}
