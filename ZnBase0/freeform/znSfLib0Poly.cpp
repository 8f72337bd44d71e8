// The level-0 surface library: polygon meshes of loops of boundary curves, flat or made
// of the tessellated patches that fill them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "znEps.h"
#include "znError.h"
#include "znSfLib0.h"
#include "znSfLib0Impl.h"

namespace {

using znsflib0::EndPoint;
using znsflib0::StartPoint;
using znsflib0::Wrap;

constexpr const char* kUnitPoly = "znSfLib0Poly";
constexpr int kLineOneLoopToMesh = 2291;
constexpr int kLineOneLoopToFlatMesh = 2398;
// A flat mesh asked for normals of a surface without data.
constexpr int kLineNoPlane = 2372;

constexpr int kStraightCuts = 2;
constexpr int kCurvedCuts = 6;
constexpr std::uint32_t kMeshFlags = znPolygon::kOrientation | znPolygon::kTriangles;

double DistTol() {
    return znEps::Current().DistTol();
}

// The pair vector of entry i; zero where the loop carries fewer pairs than curves.
znVector PairVector(const znBound& loop, std::int32_t i) {
    if (i < 0 || i >= loop.Count(1)) return znVector();
    return *loop.Point(i);
}

void PutTriangle(znArray<std::int32_t>& runs, std::int32_t a, std::int32_t b, std::int32_t c) {
    runs.Append(a);
    runs.Append(b);
    runs.Append(c);
    runs.Append(-1);
}

// ---- patch tessellation ---------------------------------------------------------------------

// The patch's triangle mesh with the count's absolute value. The patch is bounded by its
// sub-loop already, so the mesh needs no trimming. corners, when given, are the texture
// coordinates at (0, 0), (1, 0), (1, 1), (0, 1), spread bilinearly over the grid's
// parameters (the same arguments give the same grid).
znPolygon PatchMesh(const znSurface& patch, int mode, int normals, int count, double tol,
                    const znVector* corners) {
    const znSfData* data = patch.Data();
    if (data == nullptr) return znPolygon();
    const int n = std::abs(count);
    znPolygon mesh = data->TriangleMesh(mode, normals, n, tol);
    if (corners != nullptr) {
        int nu = 0, nv = 0;
        znArray<znVector> params;
        data->TessellateGrid(mode, n, &nu, &nv, &params, nullptr, nullptr, tol);
        znArray<znVector> tex(params.Size());
        for (std::int32_t k = 0; k < params.Size(); ++k) {
            const double u = params[k][0];
            const double v = params[k][1];
            tex[k] = corners[0] * ((1 - u) * (1 - v)) + corners[1] * (u * (1 - v)) +
                     corners[2] * (u * v) + corners[3] * ((1 - u) * v);
        }
        mesh.TexCoords() = tex;
    }
    if (patch.IsReversed() != 0) {
        znArray<std::int32_t>& runs = mesh.PointRuns();
        int start = 0, end = 0;
        for (int from = 0; mesh.NextRun(from, start, end) > 0; from = end)
            std::reverse(runs.Data() + start, runs.Data() + end);
        znArray<znVector>& ns = mesh.Normals();
        for (std::int32_t k = 0; k < ns.Size(); ++k)
            ns[k] = -ns[k];
    }
    return mesh;
}

// ---- tidying the vertices at chord middles --------------------------------------------------

struct Triangle {
    int start;  // position of its first index in the runs
    std::int32_t v[3];
};

std::vector<Triangle> TrianglesUsing(const znPolygon& mesh, std::int32_t k) {
    std::vector<Triangle> out;
    const znArray<std::int32_t>& runs = mesh.PointRuns();
    int start = 0, end = 0;
    for (int from = 0; mesh.NextRun(from, start, end) > 0; from = end) {
        if (end - start != 3) continue;
        const Triangle t{start, {runs[start], runs[start + 1], runs[start + 2]}};
        if (t.v[0] == k || t.v[1] == k || t.v[2] == k) out.push_back(t);
    }
    return out;
}

// The first point equal to p within the distance tolerance; -1 when none is.
std::int32_t FindPoint(const znPolygon& mesh, const znVector& p) {
    const znArray<znVector>& pts = mesh.Points();
    for (std::int32_t k = 0; k < pts.Size(); ++k) {
        if (pts[k].IsEqual(p, DistTol()) != 0) return k;
    }
    return -1;
}

int IndexIn(const Triangle& t, std::int32_t k) {
    for (int i = 0; i < 3; ++i) {
        if (t.v[i] == k) return i;
    }
    return -1;
}

// In a patch mesh of at most four points, turns the diagonal of the two triangles at k
// when it runs from k, so that the vertex at a chord middle ends no inner edge.
void TurnDiagonalAway(znPolygon& mesh, std::int32_t k) {
    const std::vector<Triangle> ts = TrianglesUsing(mesh, k);
    if (ts.size() != 2) return;
    const Triangle& a = ts[0];
    const Triangle& b = ts[1];
    for (int i = 0; i < 3; ++i) {
        const std::int32_t p = a.v[i];
        const std::int32_t q = a.v[(i + 1) % 3];
        if (p != k && q != k) continue;
        const int j = IndexIn(b, q);
        if (j < 0 || b.v[(j + 1) % 3] != p) continue;
        const std::int32_t y = a.v[(i + 2) % 3];
        const std::int32_t z = b.v[(j + 2) % 3];
        // (p, q, y) and (q, p, z) become (y, p, z) and (z, q, y): same outline and turn.
        znArray<std::int32_t>& runs = mesh.PointRuns();
        runs[a.start] = y;
        runs[a.start + 1] = p;
        runs[a.start + 2] = z;
        runs[b.start] = z;
        runs[b.start + 1] = q;
        runs[b.start + 2] = y;
        return;
    }
}

// Coincident points, found within the tolerance, are all named by the first of them in
// the index runs, so that the patches' meshes share their seams.
void MatchEdges(znPolygon& mesh, double tol) {
    const znArray<znVector>& pts = mesh.Points();
    const std::int32_t n = pts.Size();
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return pts[a][0] < pts[b][0] || (pts[a][0] == pts[b][0] && a < b);
    });
    std::vector<std::int32_t> first(static_cast<std::size_t>(n));
    std::iota(first.begin(), first.end(), 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int32_t a = order[i];
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            const std::int32_t b = order[j];
            if (pts[b][0] - pts[a][0] > tol) break;
            if (pts[a].IsEqual(pts[b], tol) == 0) continue;
            const std::int32_t lo = std::min(first[a], first[b]);
            first[a] = first[b] = lo;
        }
    }
    // Chains of near points settle on the smallest index among them.
    for (std::int32_t k = 0; k < n; ++k)
        first[k] = first[first[k]];
    znArray<std::int32_t> runs = mesh.PointRuns().Detach();
    for (std::int32_t i = 0; i < runs.Size(); ++i) {
        if (runs[i] >= 0 && runs[i] < n) runs[i] = first[runs[i]];
    }
    mesh.PointRuns() = runs;
}

// Takes the vertex at k out of the two triangles that meet along an edge from it, when
// only two use it: k lies on the straight edge their outer corners span.
void RemoveMiddleVertex(znPolygon& mesh, std::int32_t k) {
    const std::vector<Triangle> ts = TrianglesUsing(mesh, k);
    if (ts.size() != 2) return;
    const Triangle& a = ts[0];
    const Triangle& b = ts[1];
    const int ia = IndexIn(a, k);
    const int ib = IndexIn(b, k);
    const std::int32_t after = a.v[(ia + 1) % 3];
    const std::int32_t before = a.v[(ia + 2) % 3];
    std::int32_t other = -1;
    if (b.v[(ib + 2) % 3] == after) {
        other = b.v[(ib + 1) % 3];
    } else if (b.v[(ib + 1) % 3] == before) {
        other = b.v[(ib + 2) % 3];
    }
    if (other < 0) return;
    znArray<std::int32_t> runs = mesh.PointRuns().Detach();
    runs[a.start + ia] = other;
    runs.Remove(4, b.start);
    mesh.PointRuns() = runs;
}

// The mesh's points as one polygon in their order, each with the normal when normals is
// not 0.
void OnePolygon(znPolygon& mesh, const znVector& normal, int normals) {
    const std::int32_t m = mesh.Points().Size();
    znArray<std::int32_t> runs(m + 1);
    for (std::int32_t k = 0; k < m; ++k)
        runs[k] = k;
    runs[m] = -1;
    mesh.PointRuns() = runs;
    if (normals != 0) {
        znArray<znVector> ns(m);
        for (std::int32_t k = 0; k < m; ++k)
            ns[k] = normal;
        mesh.Normals() = ns;
    }
}

// ---- coarse fan -------------------------------------------------------------------------------

znVector PatchNormal(const znArray<znSurface>& patches, std::int32_t i, double u, double v) {
    znVector n;
    if (i < patches.Size()) patches[i].Evaluate(u, v, nullptr, nullptr, nullptr, &n);
    return n;
}

znPolygon CoarseFan(const znArray<znBound>& subLoops, const znArray<znSurface>& patches,
                    int normals) {
    const bool tex = subLoops[0].Count(1) > 0;
    znPolygon mesh;
    mesh.SetFlags(kMeshFlags);
    znArray<znVector>& pts = mesh.Points();
    znArray<znVector>& ns = mesh.Normals();
    znArray<znVector>& tx = mesh.TexCoords();
    const znBound& first = subLoops[0];
    pts.Append(first.Count(0) > 2 ? StartPoint(*first.Curve(2)) : znVector());
    if (normals != 0) ns.Append(PatchNormal(patches, 0, 1, 1));
    if (tex) tx.Append(PairVector(first, 2));

    const std::int32_t n = subLoops.Size();
    std::int32_t startAt = -1;
    for (std::int32_t i = 0; i < n && startAt < 0; ++i) {
        if (subLoops[i].Count(0) == 4) startAt = i;
    }
    const bool alternate = startAt >= 0;
    if (!alternate) startAt = 0;
    bool skip = true;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t i = (startAt + k) % n;
        const znBound& sub = subLoops[i];
        if (sub.Count(0) < 1) continue;
        // Two 3-sided regions meet at each junction spoke: one corner point for both.
        if (alternate && sub.Count(0) == 3) {
            const bool take = !skip;
            skip = !skip;
            if (!take) continue;
        }
        pts.Append(StartPoint(*sub.Curve(0)));
        if (normals != 0) ns.Append(PatchNormal(patches, i, 0, 0));
        if (tex) tx.Append(PairVector(sub, 0));
    }
    const std::int32_t rim = pts.Size() - 1;
    for (std::int32_t k = 1; k <= rim; ++k)
        PutTriangle(mesh.PointRuns(), 0, k, k == rim ? 1 : k + 1);
    return mesh;
}

// The n-sided fill of the loop and its mesh; points gather the chord middles.
znPolygon FillAndMesh(const znBound& loop, znArray<znVector>& points, int mode, int normals,
                      int count, double tol) {
    znArray<znSurface> patches;
    znArray<int> flags;
    const znArray<znBound> subLoops =
        znSfLib0::FillNSided(loop, &patches, &flags, &points, mode, count, tol);
    return znSfLib0::MeshPatches(subLoops, patches, flags, points, mode, normals, count, tol);
}

}  // namespace

// ---- patch meshes -------------------------------------------------------------------------------

znPolygon znSfLib0::MeshPatches(const znArray<znBound>& subLoops, const znArray<znSurface>& patches,
                                const znArray<int>& flags, const znArray<znVector>& points,
                                int mode, int normals, int count, double tol) {
    if (count == 1 && subLoops.Size() > 1) return CoarseFan(subLoops, patches, normals);

    znPolygon result;
    result.SetFlags(kMeshFlags);
    for (std::int32_t i = 0; i < patches.Size(); ++i) {
        const int half = i < flags.Size() && flags[i] == 1;
        const int n = half ? count / 2 : count;
        const znBound* sub = i < subLoops.Size() ? &subLoops[i] : nullptr;
        znVector corners[4];
        const bool tex = sub != nullptr && sub->Count(1) > 0;
        if (tex) {
            const std::int32_t c = sub->Count(0);
            for (int k = 0; k < 4; ++k)
                corners[k] = PairVector(*sub, c == 3 && k == 3 ? 2 : k);
        }
        znPolygon mesh = PatchMesh(patches[i], mode, normals, -n, tol, tex ? corners : nullptr);
        mesh.SetFlags(kMeshFlags);
        znArray<std::int32_t>& runs = mesh.PointRuns();
        const std::int32_t r = runs.Size();
        if (r >= 2 && runs[r - 1] < 0 && runs[r - 2] < 0) runs.Remove(1, r - 1);
        if (points.Size() > 0 && mesh.Points().Size() <= 4) {
            for (std::int32_t p = 0; p < points.Size(); ++p) {
                const std::int32_t k = FindPoint(mesh, points[p]);
                if (k >= 0) TurnDiagonalAway(mesh, k);
            }
        }
        result.Append(mesh);
    }
    if (points.Size() > 0) {
        MatchEdges(result, DistTol());
        for (std::int32_t p = 0; p < points.Size(); ++p) {
            const std::int32_t k = FindPoint(result, points[p]);
            if (k >= 0) RemoveMiddleVertex(result, k);
        }
        MatchEdges(result, DistTol());
    }
    result.SetFlags(kMeshFlags);
    return result;
}

// ---- flat meshes
// ----------------------------------------------------------------------------------

znPolygon znSfLib0::MeshFlatLoops(const znArray<znBound>& loops, int normals, int fan) {
    znPolygon mesh;
    mesh.SetFlags(kMeshFlags);
    const bool tex = loops.Size() > 0 && loops[0].Count(1) > 0;
    znArray<znVector>& pts = mesh.Points();
    znArray<znVector>& ns = mesh.Normals();
    znArray<znVector>& tx = mesh.TexCoords();
    znArray<std::int32_t>& runs = mesh.PointRuns();
    const double d = DistTol();
    for (std::int32_t l = 0; l < loops.Size(); ++l) {
        const znBound& loop = loops[l];
        const std::int32_t n = loop.Count(0);
        if (n < 1) continue;
        znVector normal;
        znVector centroid;
        loop.AreaNormal(normal);
        loop.VertexCentroid(centroid);
        znVector meanTex;
        if (tex) {
            for (std::int32_t i = 0; i < n; ++i)
                meanTex += PairVector(loop, i);
            meanTex /= static_cast<double>(n);
        }
        bool fanned = n > 3 && fan != 0;
        if (n > 3 && !fanned) {
            const znVector e = StartPoint(*loop.Curve(0));
            const znVector f = EndPoint(*loop.Curve(0));
            const znVector k = EndPoint(*loop.Curve(1));
            for (std::int32_t i = 2; i < n && !fanned; ++i)
                fanned = e.IsPlanarQuad(f, k, EndPoint(*loop.Curve(i)), d) == 0;
        }
        const std::int32_t base = pts.Size();
        for (std::int32_t i = 0; i < n; ++i) {
            pts.Append(StartPoint(*loop.Curve(i)));
            if (normals != 0) ns.Append(normal);
            if (tex) tx.Append(PairVector(loop, i));
        }
        if (fanned) {
            const std::int32_t g = pts.Size();
            pts.Append(centroid);
            if (normals != 0) ns.Append(normal);
            if (tex) tx.Append(meanTex);
            for (std::int32_t j = 0; j < n; ++j)
                PutTriangle(runs, g, base + j, base + (j + 1) % n);
        } else if (n == 1) {
            PutTriangle(runs, base, base, base);
        } else if (n == 2) {
            PutTriangle(runs, base, base + 1, base);
        } else {
            for (std::int32_t i = 0; i < n; ++i)
                runs.Append(base + i);
            runs.Append(-1);
        }
    }
    return mesh;
}

znPolygon znSfLib0::FillLoopToFlatMesh(const znBound& loop, int fillType, int fan, int mode,
                                       int normals, int count, const znSurface& surface,
                                       double tol) const {
    const znSfLoopEntry entry(loop);
    znVector normal;
    if (normals != 0) {
        // Without data there is no plane: zero normals would pass for a real answer.
        if (surface.PlaneNormal(&normal) == nullptr) throw znErrNoModule(kUnitPoly, kLineNoPlane);
        if (surface.IsReversed() != 0) normal = -normal;
    }
    const std::int32_t n = loop.Count(0);
    const bool tex = loop.Count(1) > 0;
    znPolygon mesh;
    mesh.SetFlags(kMeshFlags);
    znArray<znVector>& pts = mesh.Points();
    znArray<znVector>& tx = mesh.TexCoords();
    for (std::int32_t i = 0; i < n; ++i) {
        znArray<double> ts;
        znArray<znVector> ps;
        loop.Curve(i)->Sample(mode, count, tex ? &ts : nullptr, &ps, tol);
        const znVector a = PairVector(loop, i);
        const znVector b = PairVector(loop, Wrap(i + 1, n));
        // The last sample is the next curve's first.
        for (std::int32_t k = 0; k + 1 < ps.Size(); ++k) {
            pts.Append(ps[k]);
            if (tex) {
                const double t = k < ts.Size() ? ts[k] : 0.0;
                tx.Append(a * (1 - t) + b * t);
            }
        }
    }
    const std::int32_t m = pts.Size();

    // A triangle has no reflex corner to cut at and is not fanned, so the division would
    // hand back its own corners in order: it is meshed as the plain loop below.
    if ((fillType == kStraightCuts || fillType == kCurvedCuts) && m != 3) {
        const double lineTol = loop.Curve(0)->Tolerance();
        znBound lines(m, tex ? 1 : 0);
        for (std::int32_t k = 0; k < m; ++k) {
            lines.Curve(k)->SetLine(pts[k], pts[(k + 1) % m], lineTol);
            if (tex) *lines.Point(k) = tx[k];
        }
        if (m < 1) return mesh;
        znPolygon flat = MeshFlatLoops(DivideLoop(lines, kStraightCuts), 0, fan);
        if (normals != 0) {
            znArray<znVector> ns(flat.Points().Size());
            for (std::int32_t k = 0; k < ns.Size(); ++k)
                ns[k] = normal;
            flat.Normals() = ns;
        }
        return flat;
    }

    OnePolygon(mesh, normal, normals);
    return mesh;
}

znPolygon znSfLib0::FillTriangleToElementMesh(const znVector* corners, const znVector& normal,
                                              int normals) const {
    znPolygon mesh;
    mesh.SetFlags(kMeshFlags);
    mesh.Points() = znArray<znVector>(corners, 3);
    OnePolygon(mesh, normal, normals);
    return mesh;
}

znPolygon znSfLib0::FillSingleLoopToFlatMesh(const znArray<znBound>& bounds, int fillType, int fan,
                                             int mode, int normals, int count,
                                             const znSurface& surface, double tol) const {
    if (bounds.Size() != 1) throw znErrNoModule(kUnitPoly, kLineOneLoopToFlatMesh);
    return FillLoopToFlatMesh(bounds[0], fillType, fan, mode, normals, count, surface, tol);
}

// ---- meshes of filled loops
// -----------------------------------------------------------------------

znPolygon znSfLib0::FillLoopToMesh(const znBound& loop, int fillType, int mode, int normals,
                                   int count, double tol) const {
    const znSfLoopEntry entry(loop);
    switch (fillType) {
        case 4: {
            const znArray<znSurface> patches = FillLoop(loop, 4);
            znArray<znBound> subLoops;
            subLoops.Append(loop);
            znArray<int> flags;
            flags.Append(0);
            return MeshPatches(subLoops, patches, flags, znArray<znVector>(), mode, normals, count,
                               tol);
        }
        case 5: {
            SetCurveAttributes(loop);
            znArray<znVector> points;
            return FillAndMesh(loop, points, mode, normals, count, tol);
        }
        case kCurvedCuts: {
            const znArray<znBound> pieces = DivideLoop(loop, kCurvedCuts);
            znPolygon result;
            result.SetFlags(kMeshFlags);
            znArray<znVector> points;
            for (std::int32_t i = 0; i < pieces.Size(); ++i)
                result.Append(FillAndMesh(pieces[i], points, mode, normals, count, tol));
            return result;
        }
        default:
            return MeshFlatLoops(DivideLoop(loop, fillType), normals, 1);
    }
}

znPolygon znSfLib0::FillSingleLoopToMesh(const znArray<znBound>& bounds, int fillType, int mode,
                                         int normals, int count, double tol) const {
    if (bounds.Size() != 1) throw znErrNoIntpl(kUnitPoly, kLineOneLoopToMesh);
    return FillLoopToMesh(bounds[0], fillType, mode, normals, count, tol);
}
