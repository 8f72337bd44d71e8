#include "znSfMesh.h"

#include <cstdlib>

#include "znBound.h"
#include "znCurve.h"
#include "znEps.h"
#include "znPolygon.h"
#include "znSurface.h"

namespace {

// The mesh flag word: oriented triangles.
constexpr std::uint32_t kMeshFlags = znPolygon::kOrientation | znPolygon::kTriangles;

bool HasPairs(const znBound& b) {
    return b.Count(0) > 0 && b.Count(1) >= b.Count(0);
}

znVector StartOf(const znBound& b, std::int32_t i) {
    znVector p;
    b.Curve(i)->StartPoint(&p);
    return p;
}

znVector SurfacePoint(const znSurface& surface, double u, double v) {
    znVector p;
    surface.Evaluate(u, v, &p, nullptr, nullptr, nullptr);
    return p;
}

bool Same(const znVector& a, const znVector& b) {
    return (a - b).IsZero(-1.0) != 0;
}

// Copies entry i of src (curves and, when both carry them, its vector pair) into entry k.
void CopyEntry(const znBound& src, std::int32_t i, znBound& dst, std::int32_t k) {
    *dst.Curve(k) = *src.Curve(i);
    *dst.PartnerCurve(k) = *src.PartnerCurve(i);
    if (HasPairs(src) && dst.Count(1) > k) {
        dst.Vectors()[2 * k] = src.Vectors()[2 * i];
        dst.Vectors()[2 * k + 1] = src.Vectors()[2 * i + 1];
    }
}

// A side of no length at the start of entry i: a cubic Bezier whose control points all sit
// there, carrying the entry's vector pair.
void CollapsedEntry(const znBound& src, std::int32_t i, znBound& dst) {
    const znVector p = StartOf(src, i);
    const znVector cps[4] = {p, p, p, p};
    dst.Curve(0)->SetBezier(cps, 0.0);
    if (HasPairs(src)) {
        dst.Vectors()[0] = src.Vectors()[2 * i];
        dst.Vectors()[1] = src.Vectors()[2 * i + 1];
    }
}

}  // namespace

int znSfMesh::FindCorners(const znBound& boundary, std::int32_t corners[4]) {
    const std::int32_t n = boundary.Count(0);
    int found = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t prev = i == 0 ? n - 1 : i - 1;
        if (boundary.Curve(prev)->Continuity(*boundary.Curve(i), 1) != 0) continue;
        if (found == 4) return 5;
        corners[found++] = i;
    }
    return found;
}

int znSfMesh::CheckFourthCorner(const znBound& boundary, const znSurface& surface, int count,
                                std::int32_t corners[4]) {
    if (count != 3 || boundary.Count(0) != 4) return count;
    static constexpr double kCorners[4][2] = {{0.0, 0.0}, {0.0, 1.0}, {1.0, 0.0}, {1.0, 1.0}};
    for (const auto& c : kCorners) {
        const znVector s = SurfacePoint(surface, c[0], c[1]);
        bool hit = false;
        for (std::int32_t i = 0; i < 4 && !hit; ++i)
            hit = Same(s, StartOf(boundary, i));
        if (!hit) return count;
    }
    for (std::int32_t i = 0; i < 4; ++i)
        corners[i] = i;
    return 4;
}

void znSfMesh::SplitSides(const znBound& boundary, int count, const std::int32_t corners[4],
                          znBound sides[4]) {
    const std::int32_t n = boundary.Count(0);
    const std::int32_t c0 = corners[0];
    std::int32_t len[4] = {0, 0, 0, 0};  // 0: a collapsed side
    switch (count) {
        case 4:
            len[0] = corners[1] - c0;
            len[1] = corners[2] - corners[1];
            len[2] = corners[3] - corners[2];
            len[3] = n + c0 - corners[3];
            break;
        case 3:
            len[0] = corners[1] - c0;
            len[1] = corners[2] - corners[1];
            len[3] = n + c0 - corners[2];
            break;
        default:
            len[1] = corners[1] - c0;
            len[3] = n + c0 - corners[1];
            break;
    }
    const int pairs = HasPairs(boundary) ? 1 : 0;
    std::int32_t pos = c0;
    for (int k = 0; k < 4; ++k) {
        if (len[k] <= 0) {
            sides[k] = znBound(1, pairs);
            CollapsedEntry(boundary, pos % n, sides[k]);
            continue;
        }
        sides[k] = znBound(len[k], pairs);
        for (std::int32_t e = 0; e < len[k]; ++e, ++pos)
            CopyEntry(boundary, pos % n, sides[k], e);
    }
}

void znSfMesh::AlignSides(const znSurface& surface, znBound sides[4]) {
    const znVector s00 = SurfacePoint(surface, 0.0, 0.0);
    const znVector s10 = SurfacePoint(surface, 1.0, 0.0);
    for (int r = 0; r < 4; ++r) {
        if (!Same(StartOf(sides[r], 0), s00) || !Same(StartOf(sides[(r + 1) % 4], 0), s10))
            continue;
        if (r == 0) return;
        znBound rotated[4];
        for (int k = 0; k < 4; ++k)
            rotated[k] = sides[(r + k) % 4];
        for (int k = 0; k < 4; ++k)
            sides[k] = rotated[k];
        return;
    }
}

void znSfMesh::InterpolateTextureRun(const znArray<znVector>& params, znArray<znVector>& values,
                                     std::int32_t k, std::int32_t j) {
    const double du = params[j].GetX() - params[k].GetX();
    const double dv = params[j].GetY() - params[k].GetY();
    const double d = std::sqrt(du * du + dv * dv);
    const bool zero = znEps::Current().IsZero(d) != 0;
    for (std::int32_t i = k + 1; i < j; ++i) {
        const double eu = params[i].GetX() - params[k].GetX();
        const double ev = params[i].GetY() - params[k].GetY();
        const double s = zero ? 0.0 : std::sqrt(eu * eu + ev * ev) / d;
        const znVector v = (1.0 - s) * values[k] + s * values[j];
        values[i] = znVector(v.GetX(), v.GetY(), 0.0);
    }
}

void znSfMesh::FillBoundaryTexture(const znArray<znVector>& params, znArray<znVector>& values) {
    std::int32_t j = -1;
    for (std::int32_t i = params.Size() - 1; i >= 0; --i) {
        const double m = params[i].GetZ();
        if (m == -1.0) break;
        if (m != 1.0) continue;
        if (j >= 0) InterpolateTextureRun(params, values, i, j);
        j = i;
    }
}

znPolygon& znSfMesh::BuildPatch(znPolygon& out, const znBound& boundary, const znSurface& surface,
                                int mode, int normals, int count, int texture, double tolerance) {
    out = znPolygon();
    out.SetFlags(kMeshFlags);

    // A reversed surface is meshed through an equivalent one whose data runs with u and v
    // exchanged, so that the patch's parameter square turns with the element's normal.
    znSurface local;
    const znSurface* sf = &surface;
    if (surface.IsReversed() != 0) {
        surface.Copy(local);
        local.Reverse();
        local.SetFlags(local.Flags() & ~znGeomElem::kReversed);
        sf = &local;
    }
    const int n = std::abs(count);
    const int signFlag = count < 0 ? 1 : 0;
    if (n == 1) tolerance = 0.0;

    std::int32_t corners[4] = {0, 0, 0, 0};
    int cornerCount = FindCorners(boundary, corners);
    cornerCount = CheckFourthCorner(boundary, *sf, cornerCount, corners);
    if (cornerCount < 2 || cornerCount > 4) return out;

    znBound sides[4];
    SplitSides(boundary, cornerCount, corners, sides);
    if (cornerCount >= 3) AlignSides(*sf, sides);
    const bool pairs = HasPairs(boundary);
    const int withTexture = texture == 1 && pairs ? 1 : 0;
    znVector tc[4];
    if (pairs) {
        for (int k = 0; k < 4; ++k)
            tc[k] = *sides[k].Point(0);
    }

    sides[2].Reverse();
    sides[3].Reverse();
    if (pairs) {
        *sides[2].Point(0) = tc[3];
        *sides[3].Point(0) = tc[0];
    }

    SideSamples samples[4];
    bool straight = true;
    for (int k = 0; k < 4; ++k) {
        SampleSide(sides[k], mode, signFlag, n, tolerance, withTexture, samples[k]);
        straight = straight && samples[k].points.Size() == 2;
    }
    if (withTexture != 0) {
        static constexpr int kEndCorner[4] = {1, 2, 2, 3};
        for (int k = 0; k < 4; ++k) {
            znArray<znVector>& t = samples[k].texture;
            if (t.Size() > 0) t[t.Size() - 1] = tc[kEndCorner[k]];
        }
    }

    Grid grid;
    const int flat =
        InteriorGrid(*sf, mode == 2 ? 2 : 1, n, tolerance, normals, straight ? 1 : 0, grid);
    if (flat < 0) return out;
    if (flat == 1) {
        const znArray<znVector>& P = grid.points;
        out.Points() = P.Detach();
        const double e = znEps::Current().DistTol();
        const std::int32_t along[8] = {0, 1, 2, -1, 2, 1, 3, -1};
        const std::int32_t across[8] = {0, 1, 3, -1, 0, 3, 2, -1};
        const bool shortAlong = (P[1] - P[2]).Length() + e < (P[0] - P[3]).Length();
        out.PointRuns() = znArray<std::int32_t>(shortAlong ? along : across, 8);
        if (normals != 0) out.Normals() = grid.normals.Detach();
        if (withTexture != 0) {
            const znVector t[4] = {tc[0], tc[1], tc[3], tc[2]};
            out.AppendTexCoords(znArray<znVector>(t, 4));
        }
        return out;
    }

    znArray<znVector> sideNormals[4];
    if (normals != 0) SideNormals(*sf, samples, sideNormals);
    out.Points() = grid.points.Detach();
    out.PointRuns() = grid.runs.Detach();
    if (normals != 0) out.Normals() = grid.normals.Detach();
    StitchBorder(out, grid.p, grid.q, samples, normals != 0 ? sideNormals : nullptr);

    if (withTexture != 0) {
        const double e = znEps::Current().DistTol();
        znArray<znVector> params = grid.params.Detach();
        znArray<znVector> values(params.Size());
        for (std::int32_t i = 0; i < values.Size(); ++i)
            values[i] = znVector(0.0, 0.0, 1.0);
        static constexpr int kOrder[4] = {0, 2, 3, 1};
        for (const int k : kOrder) {
            const SideSamples& s = samples[k];
            const std::int32_t m = s.points.Size();
            for (std::int32_t i = 0; i < m; ++i) {
                const double t = s.params[i];
                const bool known = i == 0 || i == m - 1 || std::fabs(s.texture[i].GetZ()) <= e;
                const double marker = known ? 1.0 : 0.0;
                switch (k) {
                    case 0:
                        params.Append(znVector(t, 0.0, marker));
                        break;
                    case 2:
                        params.Append(znVector(t, 1.0, marker));
                        break;
                    case 3:
                        params.Append(znVector(0.0, t, marker));
                        break;
                    default:
                        params.Append(znVector(1.0, t, marker));
                        break;
                }
                values.Append(s.texture[i]);
            }
        }
        WarpTexture(params.Size(), params.Data(), values.Data());
        FillBoundaryTexture(params, values);
        out.AppendTexCoords(values);
    }
    return out;
}
