#include "znSparMat.h"

#include <vector>

#include "znAssert.h"
#include "znEps.h"
#include "znError.h"

namespace {

constexpr const char* kUnit = "znSparMat";
constexpr int kLineNullDirection = 262;
constexpr int kLineNoConvergence = 318;

// Passes of the solver: a pass that overshoots or runs out of steps restarts from the
// best iterate with a fresh steepest-descent direction.
constexpr int kPasses = 3;

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

}  // namespace

znSparMat::znSparMat(int n)
    : n_(n < 0 ? 0 : n),
      rows_(std::make_unique<znArray<znSparEntry>[]>(n_)),
      cols_(std::make_unique<znArray<znSparEntry>[]>(n_)) {}

znSparMat::~znSparMat() {
    cols_.reset();
    rows_.reset();
}

void znSparMat::Set(int i, int j, double value) {
    ZN_ASSERT(0 <= i && i < n_, "znSparMat", 39);
    ZN_ASSERT(0 <= j && j < n_, "znSparMat", 40);
    znArray<znSparEntry>& row = rows_[i];
    for (std::int32_t k = 0; k < row.Size(); ++k) {
        if (row[k].index != j) continue;
        row[k].value = value;
        znArray<znSparEntry>& col = cols_[j];
        for (std::int32_t m = 0; m < col.Size(); ++m) {
            if (col[m].index == i) {
                col[m].value = value;
                break;
            }
        }
        return;
    }
    row.Append(znSparEntry{value, j});
    cols_[j].Append(znSparEntry{value, i});
}

double znSparMat::Get(int i, int j) const {
    ZN_ASSERT(0 <= i && i < n_, "znSparMat", 59);
    ZN_ASSERT(0 <= j && j < n_, "znSparMat", 60);
    const znArray<znSparEntry>& row = rows_[i];
    const znArray<znSparEntry>& col = cols_[j];
    const bool useRow = row.Size() <= col.Size();
    const znArray<znSparEntry>& list = useRow ? row : col;
    const int other = useRow ? j : i;
    for (std::int32_t k = 0; k < list.Size(); ++k) {
        if (list[k].index == other) return list[k].value;
    }
    return 0.0;
}

void znSparMat::Multiply(const double* x, double* y, int transposed) const {
    const std::unique_ptr<znArray<znSparEntry>[]>& lists = transposed == 0 ? rows_ : cols_;
    for (int i = 0; i < n_; ++i) {
        const znArray<znSparEntry>& list = lists[i];
        double s = 0.0;
        for (std::int32_t k = 0; k < list.Size(); ++k)
            s += list[k].value * x[list[k].index];
        y[i] = s;
    }
}

void znSparMat::Solve(const double* b, double* x, double* residual, int* steps) const {
    const znEps& eps = znEps::Current();
    const std::size_t n = static_cast<std::size_t>(n_);
    double t = n_ * eps.RelTol() * eps.RelTol();
    if (t < eps.e0) t = eps.e0;

    std::vector<double> r(n), g(n), d(n), q(n), saved(n);
    // r = A x - b and its squared length.
    auto residualOf = [&]() {
        Multiply(x, r.data(), 0);
        double c = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            r[i] -= b[i];
            c += r[i] * r[i];
        }
        return c;
    };
    int taken = 0;
    auto stop = [&]() {
        if (residual != nullptr) *residual = residualOf();
        if (steps != nullptr) *steps = taken;
    };

    const long long maxSteps = 10LL * n_;
    for (int pass = 0; pass < kPasses; ++pass) {
        double c = residualOf();
        if (c <= t) {
            stop();
            return;
        }
        Multiply(r.data(), g.data(), 1);
        for (std::size_t i = 0; i < n; ++i) {
            g[i] = -g[i];
            d[i] = g[i];
        }
        bool restart = false;
        for (long long step = 0; step < maxSteps && !restart; ++step) {
            ++taken;
            if (steps != nullptr) *steps = taken;
            Multiply(d.data(), q.data(), 0);
            const double s = Dot(g, d);
            const double w = Dot(q, q);
            if (w == 0.0) throw znErrInvMatrix(kUnit, kLineNullDirection);
            const double alpha = s / w;
            for (std::size_t i = 0; i < n; ++i) {
                saved[i] = x[i];
                x[i] += alpha * d[i];
            }
            const double c1 = residualOf();
            if (c1 == c || c1 <= t) {
                stop();
                return;
            }
            if (c1 > c) {
                for (std::size_t i = 0; i < n; ++i)
                    x[i] = saved[i];
                if (pass + 1 < kPasses) {
                    restart = true;
                    continue;
                }
                stop();
                return;
            }
            c = c1;
            // h = A^T r, the new gradient, kept in q (A d is no longer needed).
            Multiply(r.data(), q.data(), 1);
            const double gg = Dot(g, g);
            if (gg == 0.0) {
                stop();
                return;
            }
            double hgh = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                hgh += q[i] * (g[i] + q[i]);
            const double beta = hgh / gg;
            for (std::size_t i = 0; i < n; ++i) {
                g[i] = -q[i];
                d[i] = g[i] + beta * d[i];
            }
        }
    }
    throw znErrInvMatrix(kUnit, kLineNoConvergence);
}
