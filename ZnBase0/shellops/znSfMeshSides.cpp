#include <cstdlib>

#include "znBound.h"
#include "znCurve.h"
#include "znEps.h"
#include "znPolygon.h"
#include "znSfMesh.h"
#include "znSurface.h"

namespace {

const znVector kMissing(0.0, 0.0, 1.0);

void AppendRun(znArray<std::int32_t>& runs, std::int32_t a, std::int32_t b, std::int32_t c) {
    const std::int32_t run[4] = {a, b, c, -1};
    runs.Insert(run, 4, -1);
}

znVector SurfacePoint(const znSurface& surface, double u, double v) {
    znVector p;
    surface.Evaluate(u, v, &p, nullptr, nullptr, nullptr);
    return p;
}

}  // namespace

void znSfMesh::SampleSide(const znBound& side, int mode, int signFlag, int count, double tolerance,
                          int withTexture, SideSamples& out) {
    out = SideSamples();
    znArray<double> t;
    side.SideParameters(t);
    const znEps& eps = znEps::Current();
    const double tol = tolerance < 0.0 ? eps.DistTol() : tolerance;
    // Even steps need at least one segment; a count of 0 would divide by zero.
    const int steps = count < 1 ? 1 : count;
    const bool hasPairs = side.Count(1) >= side.Count(0);
    for (std::int32_t e = 0; e < side.Count(0); ++e) {
        const znCurve& curve = *side.Curve(e);
        znArray<double> s;
        znArray<znVector> pts;
        if (mode != 0 && curve.DataClass() == 1 && tol <= eps.AngleTol()) {
            // Straight entries need no adaptive sampling.
            s = znArray<double>(steps + 1);
            pts = znArray<znVector>(steps + 1);
            for (int i = 0; i <= steps; ++i) {
                s[i] = static_cast<double>(i) / steps;
                curve.Evaluate(s[i], &pts[i], nullptr, nullptr);
            }
        } else {
            curve.Sample(mode, signFlag != 0 ? -count : count, &s, &pts, tolerance);
        }
        const double t0 = t[e];
        const double t1 = t[e + 1];
        // Each later entry starts where the previous one ended.
        for (std::int32_t i = e == 0 ? 0 : 1; i < pts.Size() && i < s.Size(); ++i) {
            out.points.Append(pts[i]);
            out.params.Append(t0 + (t1 - t0) * s[i]);
            if (withTexture != 0) {
                out.texture.Append(i == 0 && hasPairs ? *side.Point(e) : kMissing);
            }
        }
    }
}

int znSfMesh::InteriorGrid(const znSurface& surface, int mode, int count, double tolerance,
                           int normals, int flatAllowed, Grid& grid) {
    grid = Grid();
    int nu = 0;
    int nv = 0;
    znArray<znVector> params;
    znArray<znVector> points;
    znArray<znVector> norms;
    surface.TessellateGrid(mode, count, &nu, &nv, &params, &points, normals != 0 ? &norms : nullptr,
                           tolerance);
    const std::int32_t total = static_cast<std::int32_t>(nu) * nv;
    // A grid service that answers no proper grid gives no interior to mesh.
    if (nu < 2 || nv < 2 || params.Size() < total || points.Size() < total ||
        (normals != 0 && norms.Size() < total)) {
        grid.flat = -1;
        return grid.flat;
    }
    if (flatAllowed != 0 && nu == 2 && nv == 2) {
        grid.flat = 1;
        grid.params = params;
        grid.points = points;
        grid.normals = norms;
        return grid.flat;
    }

    // Working copies, so that a middle column or row can be inserted.
    std::vector<znVector> P(params.Data(), params.Data() + total);
    std::vector<znVector> X(points.Data(), points.Data() + total);
    std::vector<znVector> N;
    if (normals != 0) N.assign(norms.Data(), norms.Data() + total);
    auto sample = [&](const znVector& uv, znVector& point, znVector* normal) {
        surface.Evaluate(uv.GetX(), uv.GetY(), &point, nullptr, nullptr, normal);
    };
    if (nu == 2) {
        std::vector<znVector> P2, X2, N2;
        for (int j = 0; j < nv; ++j) {
            const znVector a = P[2 * j];
            const znVector b = P[2 * j + 1];
            const znVector mid((a.GetX() + b.GetX()) / 2, (a.GetY() + b.GetY()) / 2, 0.0);
            znVector x;
            znVector n;
            sample(mid, x, normals != 0 ? &n : nullptr);
            P2.insert(P2.end(), {a, mid, b});
            X2.insert(X2.end(), {X[2 * j], x, X[2 * j + 1]});
            if (normals != 0) N2.insert(N2.end(), {N[2 * j], n, N[2 * j + 1]});
        }
        P.swap(P2);
        X.swap(X2);
        N.swap(N2);
        nu = 3;
    }
    if (nv == 2) {
        for (int i = 0; i < nu; ++i) {
            const znVector a = P[i];
            const znVector b = P[nu + i];
            const znVector mid((a.GetX() + b.GetX()) / 2, (a.GetY() + b.GetY()) / 2, 0.0);
            znVector x;
            znVector n;
            sample(mid, x, normals != 0 ? &n : nullptr);
            P.insert(P.begin() + nu + i, mid);
            X.insert(X.begin() + nu + i, x);
            if (normals != 0) N.insert(N.begin() + nu + i, n);
        }
        nv = 3;
    }

    const int p = nu - 2;
    const int q = nv - 2;
    grid.p = p;
    grid.q = q;
    for (int row = 1; row <= q; ++row) {
        for (int col = 1; col <= p; ++col) {
            const std::size_t k =
                static_cast<std::size_t>(col) + static_cast<std::size_t>(nu) * row;
            grid.params.Append(znVector(P[k].GetX(), P[k].GetY(), -1.0));
            grid.points.Append(X[k]);
            if (normals != 0) grid.normals.Append(N[k]);
        }
    }
    if (p == 1 || q == 1) return grid.flat;

    // One diagonal direction for the whole patch, the shorter one of the corners.
    const znVector s00 = SurfacePoint(surface, 0.0, 0.0);
    const znVector s10 = SurfacePoint(surface, 1.0, 0.0);
    const znVector s01 = SurfacePoint(surface, 0.0, 1.0);
    const znVector s11 = SurfacePoint(surface, 1.0, 1.0);
    const bool mainDiagonal = (s10 - s01).Length2() > (s00 - s11).Length2();
    for (int row = 0; row + 1 < q; ++row) {
        for (int col = 0; col + 1 < p; ++col) {
            const std::int32_t a = col + p * row;
            if (mainDiagonal) {
                AppendRun(grid.runs, a, a + 1, a + p + 1);
                AppendRun(grid.runs, a, a + p + 1, a + p);
            } else {
                AppendRun(grid.runs, a, a + 1, a + p);
                AppendRun(grid.runs, a + 1, a + p + 1, a + p);
            }
        }
    }
    return grid.flat;
}

void znSfMesh::SideNormals(const znSurface& surface, const SideSamples sides[4],
                           znArray<znVector> normals[4]) {
    for (int k = 0; k < 4; ++k) {
        const znArray<double>& t = sides[k].params;
        znArray<znVector> n(t.Size());
        for (std::int32_t i = 0; i < t.Size(); ++i) {
            double u = t[i];
            double v = t[i];
            switch (k) {
                case 0:
                    v = 0.0;
                    break;
                case 1:
                    u = 1.0;
                    break;
                case 2:
                    v = 1.0;
                    break;
                default:
                    u = 0.0;
                    break;
            }
            surface.Evaluate(u, v, nullptr, nullptr, nullptr, &n[i]);
        }
        normals[k] = n;
    }
}

int znSfMesh::ShorterDiagonal(const znVector& top, const znVector& bottom, const znVector& nextTop,
                              const znVector& nextBottom) {
    return (nextTop - bottom).Length2() > (nextBottom - top).Length2() ? 1 : 0;
}

void znSfMesh::StitchStrip(znPolygon& mesh, int topStart, int topCount, int topStep,
                           int bottomStart, int bottomCount, int bottomStep) {
    znArray<std::int32_t>& runs = mesh.PointRuns();
    if (bottomCount == 1) {
        for (int k = 0; k + 1 < topCount; ++k) {
            AppendRun(runs, topStart + k * topStep, bottomStart, topStart + (k + 1) * topStep);
        }
        return;
    }
    if (topCount == 1) {
        for (int k = 0; k + 1 < bottomCount; ++k) {
            AppendRun(runs, topStart, bottomStart + k * bottomStep,
                      bottomStart + (k + 1) * bottomStep);
        }
        return;
    }
    if (topCount <= 0 || bottomCount <= 0) return;

    const znArray<znVector>& pts = mesh.Points();
    int ti = 0;
    int bi = 0;
    while (ti + 1 < topCount || bi + 1 < bottomCount) {
        const std::int32_t t = topStart + ti * topStep;
        const std::int32_t b = bottomStart + bi * bottomStep;
        bool advanceBottom;
        if (ti + 1 >= topCount) {
            advanceBottom = true;
        } else if (bi + 1 >= bottomCount) {
            advanceBottom = false;
        } else {
            advanceBottom =
                ShorterDiagonal(pts[t], pts[b], pts[t + topStep], pts[b + bottomStep]) != 0;
        }
        if (advanceBottom) {
            AppendRun(runs, t, b, b + bottomStep);
            ++bi;
        } else {
            AppendRun(runs, t, b, t + topStep);
            ++ti;
        }
    }
}

void znSfMesh::StitchBorder(znPolygon& mesh, int p, int q, const SideSamples sides[4],
                            const znArray<znVector>* normals) {
    // Sides are appended in the order S0, S2, S3, S1.
    static constexpr int kOrder[4] = {0, 2, 3, 1};
    for (const int k : kOrder) {
        const std::int32_t base = mesh.Points().Size();
        const std::int32_t n = sides[k].points.Size();
        mesh.Points().Insert(sides[k].points.Data(), n, -1);
        if (normals != nullptr) mesh.Normals().Insert(normals[k].Data(), normals[k].Size(), -1);
        switch (k) {
            case 0:
                StitchStrip(mesh, 0, p, 1, base, n, 1);
                break;
            case 2:
                StitchStrip(mesh, base, n, 1, p * (q - 1), p, 1);
                break;
            case 3:
                StitchStrip(mesh, base, n, 1, 0, q, p);
                break;
            default:
                StitchStrip(mesh, p - 1, q, p, base, n, 1);
                break;
        }
    }
}
