#include <cmath>
#include <new>
#include <vector>

#include "znEps.h"
#include "znError.h"
#include "znSfMesh.h"
#include "znSparMat.h"

namespace {

constexpr const char* kUnit = "znSfMesh";
constexpr int kLineFewKnown = 3120;
constexpr int kLineNoMemoryWork = 3185;
constexpr int kLineNoMemoryDense = 3214;

// Solves g x = b by the iterative solve, falling back to a dense inverse when that fails;
// a dense system that is singular too leaves x zero.
void SolveWithFallback(const znSparMat& g, const std::vector<double>& b, std::vector<double>& x) {
    const int n = g.Order();
    try {
        g.Solve(b.data(), x.data(), nullptr);
        return;
    } catch (const znError&) {
        // The dense inverse below takes over.
    }
    std::unique_ptr<double[]> dense;
    try {
        dense = std::make_unique<double[]>(static_cast<std::size_t>(n) * n);
    } catch (const std::bad_alloc&) {
        throw znErrNoMemory(kUnit, kLineNoMemoryDense);
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            dense[static_cast<std::size_t>(i) * n + j] = g.Get(i, j);
    const znEps& eps = znEps::Current();
    const std::unique_ptr<double[]> inv = eps.Invert(dense.get(), n, 0.01 * eps.RelTol());
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        if (inv != nullptr) {
            for (int j = 0; j < n; ++j)
                s += inv[static_cast<std::size_t>(i) * n + j] * b[j];
        }
        x[i] = s;
    }
}

}  // namespace

double znSfMesh::Gaussian(double r) {
    return std::exp(-4.0 * r * r);
}

znVector znSfMesh::AffinePart(double u, double v, const double* affine) {
    return znVector(affine[0] * u + affine[1] * v + affine[2],
                    affine[3] * u + affine[4] * v + affine[5], 0.0);
}

znVector znSfMesh::RadialPart(double u, double v, const znArray<double>& weights,
                              const znArray<znVector>& centres) {
    double s = 0.0;
    double t = 0.0;
    for (std::int32_t k = 0; k < centres.Size(); ++k) {
        const double du = u - centres[k].GetX();
        const double dv = v - centres[k].GetY();
        const double phi = Gaussian(std::sqrt(du * du + dv * dv));
        s += weights[2 * k] * phi;
        t += weights[2 * k + 1] * phi;
    }
    return znVector(s, t, 0.0);
}

znVector znSfMesh::WarpPoint(double u, double v, const double* affine,
                             const znArray<double>& weights, const znArray<znVector>& centres) {
    return AffinePart(u, v, affine) + RadialPart(u, v, weights, centres);
}

void znSfMesh::FitAffine(const znVector* params, const znVector* values, std::int32_t count,
                         double* affine) {
    for (int i = 0; i < 9; ++i)
        affine[i] = (i % 4 == 0) ? 1.0 : 0.0;
    if (count < 3) return;
    double m[9] = {};
    double rs[3] = {};
    double rt[3] = {};
    for (std::int32_t i = 0; i < count; ++i) {
        const double row[3] = {params[i].GetX(), params[i].GetY(), 1.0};
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b)
                m[3 * a + b] += row[a] * row[b];
            rs[a] += row[a] * values[i].GetX();
            rt[a] += row[a] * values[i].GetY();
        }
    }
    const std::unique_ptr<double[]> inv = znEps::Current().Invert(m, 3, -1.0);
    if (inv == nullptr) return;
    for (int a = 0; a < 3; ++a) {
        double s = 0.0;
        double t = 0.0;
        for (int b = 0; b < 3; ++b) {
            s += inv[3 * a + b] * rs[b];
            t += inv[3 * a + b] * rt[b];
        }
        affine[a] = s;
        affine[3 + a] = t;
    }
}

void znSfMesh::SolveRadialWeights(const double* affine, znArray<double>& weights,
                                  const znArray<znVector>& centres,
                                  const znArray<znVector>& centreValues) {
    const int n = centres.Size();
    znSparMat gs(n);
    znSparMat gt(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double phi = i == j ? 1.0 : Gaussian((centres[i] - centres[j]).Length());
            gs.Set(i, j, phi);
            gt.Set(i, j, phi);
        }
    }
    std::vector<double> bs;
    std::vector<double> bt;
    std::vector<double> xs;
    std::vector<double> xt;
    try {
        bs.resize(n);
        bt.resize(n);
        xs.assign(n, 0.0);
        xt.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        throw znErrNoMemory(kUnit, kLineNoMemoryWork);
    }
    for (int i = 0; i < n; ++i) {
        const znVector a = AffinePart(centres[i].GetX(), centres[i].GetY(), affine);
        bs[i] = centreValues[i].GetX() - a.GetX();
        bt[i] = centreValues[i].GetY() - a.GetY();
    }
    SolveWithFallback(gs, bs, xs);
    SolveWithFallback(gt, bt, xt);
    znArray<double> w(2 * n);
    for (int k = 0; k < n; ++k) {
        w[2 * k] = xs[k];
        w[2 * k + 1] = xt[k];
    }
    weights = w;
}

void znSfMesh::FitWarp(std::int32_t count, const znVector* params, const znVector* values,
                       double* affine, znArray<double>& weights, znArray<znVector>& centres) {
    const double tol = znEps::Current().DistTol();
    std::vector<znVector> known;
    std::vector<znVector> knownValues;
    for (std::int32_t i = 0; i < count; ++i) {
        if (params[i].GetZ() > tol) {
            known.push_back(params[i]);
            knownValues.push_back(values[i]);
        }
    }
    if (known.size() < 3) throw znErrInvMatrix(kUnit, kLineFewKnown);

    // A parameter given twice is one centre, with the value first given for it: two equal
    // rows would make the radial system singular.
    znArray<znVector> distinct;
    znArray<znVector> distinctValues;
    for (std::size_t i = 0; i < known.size(); ++i) {
        bool repeated = false;
        for (std::int32_t k = 0; k < distinct.Size() && !repeated; ++k)
            repeated = (known[i] - distinct[k]).IsZero(tol) != 0;
        if (repeated) continue;
        distinct.Append(known[i]);
        distinctValues.Append(knownValues[i]);
    }
    FitAffine(distinct.Data(), distinctValues.Data(), distinct.Size(), affine);

    znArray<znVector> c(distinct.Size());
    for (std::int32_t k = 0; k < distinct.Size(); ++k)
        c[k] = znVector(distinct[k].GetX(), distinct[k].GetY(), 0.0);
    SolveRadialWeights(affine, weights, c, distinctValues);
    centres = c;
}

void znSfMesh::WarpTexture(std::int32_t count, const znVector* params, znVector* values) {
    double affine[9];
    znArray<double> weights;
    znArray<znVector> centres;
    FitWarp(count, params, values, affine, weights, centres);
    const double tol = znEps::Current().DistTol();
    for (std::int32_t i = 0; i < count; ++i) {
        if (params[i].GetZ() < -tol)
            values[i] = WarpPoint(params[i].GetX(), params[i].GetY(), affine, weights, centres);
    }
}
