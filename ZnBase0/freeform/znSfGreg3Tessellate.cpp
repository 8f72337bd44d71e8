// The grid operation of the Gregory patch: a uniform grid of a given step count, a uniform
// grid whose count grows until every cell is flat within a tolerance, or the adaptive
// grid. An extruded patch is sampled on two lines only across its straight direction.
//
// Display meshes call this twice with the same arguments, once for the points and once
// for the parameters, so nothing here may depend on anything but the arguments and the
// patch.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "znEps.h"
#include "znError.h"
#include "znSfGreg3.h"

namespace {

constexpr const char* kUnit = "znSfGreg3";
constexpr int kLineTooManySteps = 2751;

// Direction codes: 0 none, 1 straight across v (rows v = 0 and v = 1 only), 3 straight
// across u (columns u = 0 and u = 1 only).
struct Shape {
    int nu;
    int nv;
};

Shape ShapeOf(int code, int m) {
    if (code == 1) return {m + 1, 2};
    if (code == 3) return {2, m + 1};
    return {m + 1, m + 1};
}

// Shape tests that a build does not provide answer znErrNoModule, as every absent
// surface-data operation does; the patch is then sampled as a general one.
int ExtrusionCode(const znSfGreg3& g) {
    int code = 0;
    try {
        if (g.EdgeCurve(nullptr, nullptr, &code, 0.0) == 0) return 0;
    } catch (const znErrNoModule&) {
        return 0;
    }
    return code == 1 || code == 3 ? code : 0;
}

int RevolutionCode(const znSfGreg3& g) {
    int code = 0;
    try {
        if (g.IsRevolved(&code, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0) == 0) {
            return 0;
        }
    } catch (const znErrNoModule&) {
        return 0;
    }
    return code == 1 || code == 3 ? code : 0;
}

class Sampler {
  public:
    explicit Sampler(const znSfGreg3& g) : P_(g.Points()), twinsEqual_(g.TwinsEqual() != 0) {}

    znVector Position(double u, double v) const {
        znVector p;
        znSfGreg3::Evaluate(P_, twinsEqual_, u, v, &p, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
        return p;
    }
    void At(double u, double v, znVector* p, znVector* n) const {
        znSfGreg3::Evaluate(P_, twinsEqual_, u, v, p, nullptr, nullptr, n, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
    }

  private:
    const znVector* P_;
    bool twinsEqual_;
};

// The parameters of entry k of a two-line grid of m steps.
void LineParams(int code, int m, int k, double& u, double& v) {
    const Shape s = ShapeOf(code, m);
    const int i = k / s.nu;
    const int j = k % s.nu;
    u = code == 3 ? j : static_cast<double>(j) / m;
    v = code == 1 ? i : static_cast<double>(i) / m;
}

// Whether every cell of the current grid is flat: its midpoint on the cell's test
// diagonal and, for the single cell of the first pass, two quarter points not above the
// triangles of the corners.
bool CellsFlat(const Sampler& S, const znVector* grid, Shape s, int m, bool diagonalA, double tol) {
    for (int i = 0; i + 1 < s.nv; ++i) {
        for (int j = 0; j + 1 < s.nu; ++j) {
            const znVector X = S.Position((j + 0.5) / (s.nu - 1), (i + 0.5) / (s.nv - 1));
            const znVector& a = grid[i * s.nu + (diagonalA ? j : j + 1)];
            const znVector& b = grid[(i + 1) * s.nu + (diagonalA ? j + 1 : j)];
            if (X.OnLine(a, b, tol) == 0) return false;
        }
    }
    if (m > 1) return true;
    const znVector& P00 = grid[0];
    const znVector& P10 = grid[1];
    const znVector& P01 = grid[2];
    const znVector& P11 = grid[3];
    struct Quarter {
        double u, v;
        const znVector *a, *b, *c;
    };
    const Quarter quarters[2] = {
        diagonalA ? Quarter{0.75, 0.25, &P10, &P11, &P00} : Quarter{0.75, 0.75, &P11, &P01, &P10},
        diagonalA ? Quarter{0.25, 0.75, &P01, &P00, &P11} : Quarter{0.25, 0.25, &P00, &P10, &P01}};
    const double dist = znEps::Current().DistTol();
    for (const Quarter& q : quarters) {
        const znVector n = q.a->TriangleNormal(*q.b, *q.c, nullptr, dist);
        // Signed on purpose: only a bulge above the corner triangle asks for more steps.
        if (n * (S.Position(q.u, q.v) - *q.a) > tol) return false;
    }
    return true;
}

}  // namespace

void znSfGreg3::TessellateGrid(int mode, int count, int* nuOut, int* nvOut,
                               znArray<znVector>* params, znArray<znVector>* points,
                               znArray<znVector>* normals, double tol) const {
    const znEps& eps = znEps::Current();
    // The most negative int has no positive counterpart; it is refused below in any case.
    if (count < 0) count = count == INT_MIN ? INT_MAX : -count;
    if (count > kMaxGridCount) throw znErrNoMemory(kUnit, kLineTooManySteps);

    int code = 0;
    if (mode == 0) {
        code = ExtrusionCode(*this);
    } else if (mode != 1 && tol > 0.0) {
        const int direction = count < 2 ? 0 : RevolutionCode(*this);
        TessellateAdaptive(nuOut, nvOut, params, points, normals, std::max(tol, eps.AngleTol()),
                           count, direction);
        return;
    }
    // No grid has zero steps; the corners are the nearest sound answer to such a count.
    if (count < 1) count = 1;

    const Sampler S(*this);
    const bool refined = tol > eps.AngleTol();
    bool diagonalA = true;
    if (refined) {
        const znVector P00 = S.Position(0.0, 0.0);
        const znVector P10 = S.Position(1.0, 0.0);
        const znVector P01 = S.Position(0.0, 1.0);
        const znVector P11 = S.Position(1.0, 1.0);
        diagonalA = (P10 - P01).Length2() >= (P00 - P11).Length2();
    }

    // Fresh blocks sized once for the largest grid: the caller's arrays may share theirs.
    const Shape largest = ShapeOf(code, count);
    const std::int32_t capacity = largest.nu * largest.nv;
    const bool wantPoints = points != nullptr || refined;
    znArray<znVector> pts;
    if (wantPoints) pts = znArray<znVector>(capacity);
    znArray<znVector> nrm;
    bool normalsMade = false;

    int m = refined ? 1 : count;
    for (;;) {
        const Shape s = ShapeOf(code, m);
        const std::int32_t n = s.nu * s.nv;
        if (code == 0) {
            if (wantPoints) {
                if (m == 4) {
                    GridPoints4(pts.Data());
                } else {
                    GridPoints(m, pts.Data());
                }
            }
        } else if (m == 4) {
            if (wantPoints) {
                if (code == 1) {
                    BoundaryRowPoints4(pts.Data());
                } else {
                    BoundaryColumnPoints4(pts.Data());
                }
            }
        } else {
            const bool lastWithNormals = m >= count && normals != nullptr;
            if (lastWithNormals) nrm = znArray<znVector>(n);
            if (wantPoints || lastWithNormals) {
                for (std::int32_t k = 0; k < n; ++k) {
                    double u = 0.0;
                    double v = 0.0;
                    LineParams(code, m, k, u, v);
                    S.At(u, v, wantPoints ? &pts[k] : nullptr, lastWithNormals ? &nrm[k] : nullptr);
                }
            }
            normalsMade = lastWithNormals;
        }
        if (!refined || m >= count) break;
        if (CellsFlat(S, pts.Data(), s, m, diagonalA, tol)) break;
        m = std::min(m <= 1 ? 2 : m + 2, count);
    }

    const Shape s = ShapeOf(code, m);
    const std::int32_t n = s.nu * s.nv;
    if (nuOut != nullptr) *nuOut = s.nu;
    if (nvOut != nullptr) *nvOut = s.nv;
    if (params != nullptr) {
        znArray<znVector> par(n);
        for (std::int32_t k = 0; k < n; ++k) {
            double u = 0.0;
            double v = 0.0;
            if (code == 0) {
                u = static_cast<double>(k % s.nu) / m;
                v = static_cast<double>(k / s.nu) / m;
            } else {
                LineParams(code, m, k, u, v);
            }
            par[k] = znVector(u, v, 0.0);
        }
        *params = par;
    }
    if (points != nullptr) {
        pts.SetSize(n);
        *points = pts;
    }
    if (normals == nullptr) return;
    if (!normalsMade) {
        nrm = znArray<znVector>(n);
        if (code == 0) {
            if (m == 4) {
                GridNormals4(nrm.Data());
            } else {
                GridNormals(m, nrm.Data());
            }
        } else if (m == 4) {
            if (code == 1) {
                BoundaryRowNormals4(nrm.Data());
            } else {
                BoundaryColumnNormals4(nrm.Data());
            }
        } else {
            for (std::int32_t k = 0; k < n; ++k) {
                double u = 0.0;
                double v = 0.0;
                LineParams(code, m, k, u, v);
                S.At(u, v, nullptr, &nrm[k]);
            }
        }
    }
    *normals = nrm;
}
