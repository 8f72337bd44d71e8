#include "znEps.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <utility>

#include "znError.h"

znEps* zn_Eps = nullptr;

znEps::znEps() = default;

const znEps& znEps::Current() {
    if (zn_Eps) return *zn_Eps;
    static const znEps defaults;
    return defaults;
}

void znEps::SetTolerance(double size, double distance, double angle) {
    const bool set = size > 0.0 || distance > 0.0;
    double relative = rel_;
    if (set) {
        // Each check is written so that a NaN fails it.
        if (!(size >= 100.0)) throw znErrInvEps("znEps", 187);
        if (!(1e-8 <= distance && distance <= 0.01)) throw znErrInvEps("znEps", 190);
        if (!(angle > 0.0)) angle = std::sqrt(distance);
        if (!(angle >= distance)) throw znErrInvEps("znEps", 195);
        if (!(1e-4 <= angle && angle <= 0.1)) throw znErrInvEps("znEps", 197);
        relative = distance / size;
        if (!(1e-12 <= relative && relative <= 0.01)) throw znErrInvEps("znEps", 201);
    }

    // Build the new stacks before anything changes, so that a failed allocation leaves
    // the object as it was.
    const double newDist = set ? distance : dist_;
    const double newElem = set ? distance : elem_;
    znArray<double> distStack;
    distStack.InsertOne(&newDist, -1);
    znArray<double> elemStack;
    elemStack.InsertOne(&newElem, -1);

    if (set) {
        SetDist(distance);
        angle_ = angle;
        rel_ = relative;
        dirRatio_ = relative / distance;
        elem_ = distance;
        e0 = kE0;
    }
    distStack_ = std::move(distStack);
    elemStack_ = std::move(elemStack);
}

double znEps::PushTolerance(double t) {
    const double old = dist_;
    distStack_.InsertOne(&old, -1);
    SetDist(t);
    return old;
}

double znEps::PopTolerance() {
    const double old = dist_;
    if (distStack_.Size() > 0) SetDist(distStack_.Take(-1));
    return old;
}

double znEps::PushTolerance2(double t) {
    const double old = elem_;
    elemStack_.InsertOne(&old, -1);
    elem_ = t;
    return old;
}

double znEps::PopTolerance2() {
    const double old = elem_;
    if (elemStack_.Size() > 0) elem_ = elemStack_.Take(-1);
    return old;
}

double znEps::SetElemTol(double t) {
    const double old = elem_;
    elem_ = t;
    return old;
}

std::unique_ptr<double[]> znEps::Invert(double* m, int n, double tol) const {
    if (n < 0 || (n > 0 && m == nullptr)) return nullptr;
    const double t = tol < 0.0 ? rel_ : tol;
    const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    if (nn > std::numeric_limits<std::size_t>::max() / sizeof(double)) {
        throw znErrNoMemory("znEps", 91);
    }
    std::unique_ptr<double[]> r(new (std::nothrow) double[nn]);
    if (!r) throw znErrNoMemory("znEps", 91);
    const std::size_t N = static_cast<std::size_t>(n);
    double* a = m;
    double* b = r.get();
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j)
            b[i * N + j] = i == j ? 1.0 : 0.0;
    }
    for (std::size_t j = 0; j < N; ++j) {
        // A later row takes the pivot only when strictly larger: ties keep the earlier.
        std::size_t k = j;
        for (std::size_t row = j + 1; row < N; ++row) {
            if (std::fabs(a[row * N + j]) > std::fabs(a[k * N + j])) k = row;
        }
        if (k != j) {
            for (std::size_t c = 0; c < N; ++c) {
                std::swap(a[j * N + c], a[k * N + c]);
                std::swap(b[j * N + c], b[k * N + c]);
            }
        }
        const double p = a[j * N + j];
        if (std::fabs(p) <= t) return nullptr;
        for (std::size_t c = 0; c < N; ++c) {
            a[j * N + c] /= p;
            b[j * N + c] /= p;
        }
        for (std::size_t l = 0; l < N; ++l) {
            if (l == j) continue;
            const double f = a[l * N + j];
            for (std::size_t c = 0; c < N; ++c) {
                a[l * N + c] -= f * a[j * N + c];
                b[l * N + c] -= f * b[j * N + c];
            }
        }
    }
    return r;
}
