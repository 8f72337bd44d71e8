// The triangle mesh of a Gregory patch: its tessellation grid cut into triangles, with the
// normals along collapsed edges taken from the neighbouring edges.
#include <cmath>
#include <cstdint>

#include "znEps.h"
#include "znError.h"
#include "znSfGreg3.h"

namespace {

constexpr const char* kUnit = "znSfGreg3";
constexpr int kLineBadGrid = 2871;
constexpr int kLineGridTooLarge = 2874;

// An edge that has shrunk to a point, and the normal its grid entries get instead of the
// zero vector the derivatives give there.
struct CollapsedEdge {
    int same[3][2];      // point pairs that must coincide
    int a1, a0, b1, b0;  // normal (P[a1] - P[a0]) x (P[b1] - P[b0])
};

// v = 0, u = 1, v = 1, u = 0, in this order; the normals agree with the evaluation's at an
// apex, so the mesh shades like the surface it stands for.
constexpr CollapsedEdge kEdges[4] = {
    {{{3, 0}, {1, 0}, {2, 3}}, 7, 3, 4, 0},
    {{{15, 3}, {7, 3}, {11, 15}}, 14, 15, 2, 3},
    {{{12, 15}, {14, 15}, {13, 12}}, 8, 12, 11, 15},
    {{{12, 0}, {12, 8}, {0, 4}}, 1, 0, 13, 12},
};

// Grid entry of the i-th point along the edge e.
std::int32_t EdgeEntry(int e, int i, int nu, int nv) {
    switch (e) {
        case 0:
            return i;
        case 1:
            return (i + 1) * nu - 1;
        case 2:
            return nu * (nv - 1) + i;
        default:
            return i * nu;
    }
}

}  // namespace

znPolygon znSfGreg3::TriangleMesh(int mode, int normals, int count, double tol) const {
    int nu = 0, nv = 0;
    znArray<znVector> points;
    znArray<znVector> norms;
    TessellateGrid(mode, count, &nu, &nv, nullptr, &points, normals != 0 ? &norms : nullptr, tol);
    return MeshFromGrid(nu, nv, points, normals != 0 ? &norms : nullptr);
}

znPolygon znSfGreg3::MeshFromGrid(int nu, int nv, const znArray<znVector>& points,
                                  const znArray<znVector>* normals) const {
    // A grid that does not fill its arrays would have its triangles index past them.
    const std::int64_t n = static_cast<std::int64_t>(nu) * nv;
    if (nu < 0 || nv < 0 || points.Size() != n) throw znErrInvSurface(kUnit, kLineBadGrid);
    if (normals != nullptr && normals->Size() != n) throw znErrInvSurface(kUnit, kLineBadGrid);

    znPolygon mesh;
    mesh.SetFlags(znPolygon::kOrientation | znPolygon::kTriangles);
    mesh.Points() = points;

    if (nu >= 2 && nv >= 2) {
        const std::int64_t cells = static_cast<std::int64_t>(nu - 1) * (nv - 1);
        if (cells > INT32_MAX / 8) throw znErrNoMemory(kUnit, kLineGridTooLarge);
        // Every cell is cut along the direction of the patch's shorter corner diagonal,
        // which keeps the triangles of a twisted patch from folding across the long one.
        const double d1 = (points[0] - points[nu * nv - 1]).Length2();
        const double d2 = (points[nu - 1] - points[nu * (nv - 1)]).Length2();
        znArray<std::int32_t> runs(static_cast<std::int32_t>(cells * 8));
        std::int32_t k = 0;
        auto put = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
            runs[k++] = a;
            runs[k++] = b;
            runs[k++] = c;
            runs[k++] = -1;
        };
        for (int r = 0; r < nv - 1; ++r) {
            for (int c = 0; c < nu - 1; ++c) {
                const std::int32_t m = c + r * nu;
                if (d1 > d2) {
                    put(m, m + 1, m + nu);
                    put(m + 1, m + nu + 1, m + nu);
                } else {
                    put(m, m + 1, m + nu + 1);
                    put(m, m + nu + 1, m + nu);
                }
            }
        }
        mesh.PointRuns() = runs;
    }

    if (normals != nullptr && n > 0) {
        znArray<znVector> norms = normals->Detach();
        const znEps& eps = znEps::Current();
        const double t2 = eps.DistTol2();
        for (int e = 0; e < 4; ++e) {
            const CollapsedEdge& edge = kEdges[e];
            bool collapsed = true;
            for (const auto& pair : edge.same)
                collapsed = collapsed && p_[pair[0]].IsEqual(p_[pair[1]]);
            if (!collapsed) continue;
            znVector normal = (p_[edge.a1] - p_[edge.a0]).Cross(p_[edge.b1] - p_[edge.b0]);
            const double l2 = normal.Length2();
            normal = l2 > t2 * t2 ? normal / std::sqrt(l2) : znVector();
            const int along = (e == 0 || e == 2) ? nu : nv;
            for (int i = 0; i < along; ++i)
                norms[EdgeEntry(e, i, nu, nv)] = normal;
        }
        mesh.Normals() = norms;
    }
    return mesh;
}
