// Measures of a remeshed surface shared by the benchmarks: the distance of area-weighted
// samples of the original triangles to the new surface, over the original's bounding-box
// diagonal, and the shares of quadrilaterals and of vertex valences.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMeshFeature.h"
#include "znPolygon.h"
#include "znShell.h"
#include "znVector.h"
#include "znVertex.h"

namespace bench {

using Triangle = std::array<znVector, 3>;

// Ericson's closest point on a triangle.
inline znVector ClosestOnTriangle(const znVector& p, const Triangle& t) {
    const znVector &a = t[0], &b = t[1], &c = t[2];
    const znVector ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab * ap, d2 = ac * ap;
    if (d1 <= 0 && d2 <= 0) return a;
    const znVector bp = p - b;
    const double d3 = ab * bp, d4 = ac * bp;
    if (d3 >= 0 && d4 <= d3) return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const znVector cp = p - c;
    const double d5 = ab * cp, d6 = ac * cp;
    if (d6 >= 0 && d5 <= d6) return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// The triangles of a set binned on a uniform grid, for nearest-triangle queries.
class TriangleGrid {
  public:
    TriangleGrid(std::vector<Triangle> tris, const znVector& lo, const znVector& hi, int n)
        : tris_(std::move(tris)), lo_(lo), n_(n), cells_(static_cast<std::size_t>(n * n * n)) {
        size_ = std::max({hi.GetX() - lo.GetX(), hi.GetY() - lo.GetY(), hi.GetZ() - lo.GetZ()}) / n;
        for (std::size_t k = 0; k < tris_.size(); ++k) {
            int a[3], b[3];
            for (int d = 0; d < 3; ++d) {
                const double mn = std::min({tris_[k][0][d], tris_[k][1][d], tris_[k][2][d]});
                const double mx = std::max({tris_[k][0][d], tris_[k][1][d], tris_[k][2][d]});
                a[d] = Cell(mn, d);
                b[d] = Cell(mx, d);
            }
            for (int x = a[0]; x <= b[0]; ++x)
                for (int y = a[1]; y <= b[1]; ++y)
                    for (int z = a[2]; z <= b[2]; ++z)
                        cells_[static_cast<std::size_t>((z * n_ + y) * n_ + x)].push_back(static_cast<int>(k));
        }
    }
    double Distance(const znVector& p) const {
        int c[3];
        for (int d = 0; d < 3; ++d)
            c[d] = Cell(p[d], d);
        double best = HUGE_VAL;
        for (int r = 0; r < n_; ++r) {
            // Every triangle nearer than r cells has been seen once shell r is done.
            for (int x = c[0] - r; x <= c[0] + r; ++x)
                for (int y = c[1] - r; y <= c[1] + r; ++y)
                    for (int z = c[2] - r; z <= c[2] + r; ++z) {
                        if (std::max({std::abs(x - c[0]), std::abs(y - c[1]), std::abs(z - c[2])}) != r)
                            continue;
                        if (x < 0 || y < 0 || z < 0 || x >= n_ || y >= n_ || z >= n_) continue;
                        for (const int k : cells_[static_cast<std::size_t>((z * n_ + y) * n_ + x)])
                            best = std::min(best, (ClosestOnTriangle(p, tris_[static_cast<std::size_t>(k)]) - p).Length());
                    }
            if (best <= r * size_) break;
        }
        return best;
    }

  private:
    int Cell(double v, int d) const {
        const int c = static_cast<int>((v - lo_[d]) / size_);
        return std::clamp(c, 0, n_ - 1);
    }
    std::vector<Triangle> tris_;
    znVector lo_;
    int n_;
    double size_ = 1.0;
    std::vector<std::vector<int>> cells_;
};

inline std::vector<Triangle> TrianglesOf(const znPolygon& mesh) {
    std::vector<Triangle> out;
    std::vector<int> run;
    const znArray<std::int32_t>& runs = mesh.PointRuns();
    for (std::int32_t i = 0; i < runs.Size(); ++i) {
        if (runs[i] >= 0) {
            run.push_back(runs[i]);
            continue;
        }
        for (std::size_t k = 1; k + 1 < run.size(); ++k)
            out.push_back({mesh.Points()[run[0]], mesh.Points()[run[k]], mesh.Points()[run[k + 1]]});
        run.clear();
    }
    return out;
}

// The real faces of the shell, as fans; with shorter, a quadrilateral is split along its
// shorter diagonal instead.
inline std::vector<Triangle> TrianglesOf(const znShell* shell, bool shorter = false) {
    std::vector<Triangle> out;
    for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() == nullptr) continue;
        const znHalfEdge* h0 = f->OuterLoop()->FirstHalfEdge();
        if (shorter && h0->Next()->Next()->Next()->Next() == h0) {
            const znVector p[4] = {h0->Vertex()->Position(), h0->Next()->Vertex()->Position(),
                                   h0->Next()->Next()->Vertex()->Position(), h0->Prev()->Vertex()->Position()};
            if ((p[2] - p[0]).Length() <= (p[3] - p[1]).Length()) {
                out.push_back({p[0], p[1], p[2]});
                out.push_back({p[0], p[2], p[3]});
            } else {
                out.push_back({p[1], p[2], p[3]});
                out.push_back({p[1], p[3], p[0]});
            }
            continue;
        }
        for (const znHalfEdge* h = h0->Next(); h->Next() != h0; h = h->Next())
            out.push_back({h0->Vertex()->Position(), h->Vertex()->Position(), h->Next()->Vertex()->Position()});
    }
    return out;
}

// Mean and largest distance of area-weighted samples of the original to the reduced
// surface, over the original's bounding-box diagonal.
inline std::array<double, 2> SurfaceError(const std::vector<Triangle>& original,
                                          const std::vector<Triangle>& reduced) {
    znVector lo(HUGE_VAL, HUGE_VAL, HUGE_VAL), hi(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
    std::vector<double> cumulative;
    double area = 0.0;
    for (const Triangle& t : original) {
        for (const znVector& p : t)
            for (int d = 0; d < 3; ++d) {
                lo[d] = std::min(lo[d], p[d]);
                hi[d] = std::max(hi[d], p[d]);
            }
        area += 0.5 * znVector::Cross(t[1] - t[0], t[2] - t[0]).Length();
        cumulative.push_back(area);
    }
    const double diagonal = (hi - lo).Length();
    const TriangleGrid grid(reduced, lo - znVector(0.01, 0.01, 0.01),
                            hi + znVector(0.01, 0.01, 0.01), 48);
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    double sum = 0.0, largest = 0.0;
    const int samples = 20000;
    for (int i = 0; i < samples; ++i) {
        const double pick = uniform(rng) * area;
        const std::size_t k = static_cast<std::size_t>(
            std::lower_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin());
        const Triangle& t = original[std::min(k, original.size() - 1)];
        double s = uniform(rng), r = uniform(rng);
        if (s + r > 1.0) {
            s = 1.0 - s;
            r = 1.0 - r;
        }
        const znVector p = t[0] + (t[1] - t[0]) * s + (t[2] - t[0]) * r;
        const double d = grid.Distance(p);
        sum += d;
        largest = std::max(largest, d);
    }
    return {sum / samples / diagonal, largest / diagonal};
}

// The share of real faces with four sides and of vertices by valence 3, 4, 5, 6, 7 or more.
struct Shape {
    double quadShare = 0.0;
    std::array<double, 5> valences{};  // 3, 4, 5, 6, 7 or more
    int faces = 0;
};

inline Shape Measure(const znShell* shell) {
    Shape s;
    int quads = 0;
    for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() == nullptr) continue;
        ++s.faces;
        quads += znMeshFeature::IsQuadFace(f);
    }
    int vertices = 0;
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        int n = 0;
        const znHalfEdge* h = v->HalfEdge();
        do {
            ++n;
            h = h->Mate()->Next();
        } while (h != v->HalfEdge());
        s.valences[static_cast<std::size_t>(std::clamp(n, 3, 7) - 3)] += 1.0;
        ++vertices;
    }
    for (double& x : s.valences)
        x /= vertices;
    s.quadShare = static_cast<double>(quads) / s.faces;
    return s;
}

}  // namespace bench
