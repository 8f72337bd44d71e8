#include "znBound.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "znEps.h"
#include "znError.h"

namespace {

constexpr const char* kUnit = "znBound";
constexpr int kLineNoTangent = 472;
constexpr int kLineRatioBefore = 492;
constexpr int kLineRatioAfter = 499;

// Tangent-length ratios at a joint outside these bounds make no usable parametrisation.
constexpr double kMinRatio = 0.001;
constexpr double kMaxRatio = 1000.0;

double TangentLength(const znCurve& c, bool atStart) {
    znVector v;
    if (atStart) {
        c.StartTangent(&v);
    } else {
        c.EndTangent(&v);
    }
    return v.Length();
}

}  // namespace

znBound::znBound(std::int32_t n, int withVectors) {
    if (n <= 0) return;
    curves_ = znArray<znCurve>(2 * n);
    if (withVectors != 0) vectors_ = znArray<znVector>(2 * n);
}

void znBound::Clear() {
    vectors_.Release();
    curves_.Release();
}

std::int32_t znBound::Resize(std::int32_t n, int withVectors) {
    const std::int32_t before = Count(0);
    if (n < 0) n = 0;
    curves_.SetSize(2 * n);
    vectors_.SetSize(withVectors != 0 ? 2 * n : 0);
    return before;
}

void znBound::InsertPair(const znCurve& curve, const znCurve& partner, std::int32_t i) {
    const std::int32_t n = Count(0);
    const std::int32_t at = i < 0 ? n + 1 + i : i;
    ZN_ASSERT(0 <= at && at <= n, "znBound", 61);
    const auto inside = [this](const znCurve& c) {
        const znCurve* first = curves_.Data();
        return curves_.Size() > 0 && !std::less<const znCurve*>()(&c, first) &&
               std::less<const znCurve*>()(&c, first + curves_.Size());
    };
    if (inside(curve) || inside(partner)) {
        // Growing may move or free the block under a curve of this bound: copies go in.
        const znCurve pair[2] = {curve, partner};
        InsertPair(pair[0], pair[1], i);
        return;
    }
    // Straight into their places: loops are built curve by curve, and a pair of copies
    // on the way cost as much as the insertion itself.
    const bool withVectors = vectors_.Size() > 0;
    curves_.SetSize(2 * n + 2);
    znCurve* slots = curves_.Data();
    std::copy_backward(slots + 2 * at, slots + 2 * n, slots + 2 * n + 2);
    slots[2 * at] = curve;
    slots[2 * at + 1] = partner;
    if (withVectors) {
        const znVector zero[2];
        try {
            vectors_.Insert(zero, 2, 2 * at);
        } catch (...) {
            // Keep curves and vectors in step: the entry goes again.
            curves_.Remove(2, 2 * at);
            throw;
        }
    }
}

void znBound::Reverse() {
    const std::int32_t n = Count(0);
    if (n > 0) {
        // The copies are made before anything is replaced, so that a failure leaves the
        // loop as it was.
        std::vector<znCurve> reversed;
        reversed.reserve(static_cast<std::size_t>(2 * n));
        for (std::int32_t j = 0; j < n; ++j) {
            reversed.push_back(Curve(n - 1 - j)->ReversedCopy());
            reversed.push_back(PartnerCurve(n - 1 - j)->ReversedCopy());
        }
        for (std::int32_t k = 0; k < 2 * n; ++k)
            curves_[k] = reversed[k];
    }
    // Entry 0 keeps its corner; the others come back in reverse order, each pair as it
    // was, so that every corner keeps its data.
    const std::int32_t m = Count(1);
    for (std::int32_t lo = 1, hi = m - 1; lo < hi; ++lo, --hi) {
        std::swap(vectors_[2 * lo], vectors_[2 * hi]);
        std::swap(vectors_[2 * lo + 1], vectors_[2 * hi + 1]);
    }
}

znVector& znBound::AreaNormal(znVector& normal, double* area) const {
    const double e = znEps::Current().DistTol();
    const std::int32_t n = Count(0);
    znVector A;
    double h = 0.0;
    znVector p;
    if (n > 0) Curve(0)->StartPoint(&p);
    for (std::int32_t i = 0; i < n; ++i) {
        const znCurve& c = *Curve(i);
        // A curve without geometry leaves the end where it was.
        znVector q = p;
        c.EndPoint(&q);
        if (c.DataClass() == 1) {
            h += (q - p).Length();
        } else {
            znVector m;
            c.Evaluate(0.5, &m, nullptr, nullptr);
            h += (q - m).Length() + (m - p).Length();
        }
        A += c.AreaVector(0.0, 1.0);
        p = q;
    }
    h *= 0.5;

    const double a = A.Length();
    if (std::fabs(h) <= e || a / h <= e) {
        normal = znVector();
        if (area != nullptr) *area = 0.0;
    } else {
        normal = A / a;
        if (area != nullptr) *area = a;
    }
    return normal;
}

znVector& znBound::VertexCentroid(znVector& out) const {
    const std::int32_t n = Count(0);
    znVector sum;
    for (std::int32_t i = 0; i < n; ++i) {
        znVector s;
        Curve(i)->StartPoint(&s);
        sum += s;
    }
    // A boundary without entries has no corners to average.
    out = n > 0 ? sum / static_cast<double>(n) : znVector();
    return out;
}

void znBound::SideParameters(znArray<double>& out) const {
    const std::int32_t n = Count(0);
    if (n <= 0) {
        out.SetSize(0);
        return;
    }
    if (n == 1) {
        const double t[2] = {0.0, 1.0};
        out = znArray<double>(t, 2);
        return;
    }

    const double e = znEps::Current().DistTol();
    std::vector<double> Ls(static_cast<std::size_t>(n));
    std::vector<double> Le(static_cast<std::size_t>(n));
    std::int32_t b = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        Ls[i] = TangentLength(*Curve(i), true);
        Le[i] = TangentLength(*Curve(i), false);
        if (Ls[i] <= e || Le[i] <= e) throw znErrInvBound(kUnit, kLineNoTangent);
        if (Ls[i] + Le[i] >= Ls[b] + Le[b]) b = i;
    }

    std::vector<double> w(static_cast<std::size_t>(n));
    w[b] = 1.0;
    for (std::int32_t i = b - 1; i >= 0; --i) {
        const double c = Le[i] / Ls[i + 1];
        if (!(kMinRatio < c && c < kMaxRatio)) throw znErrInvBound(kUnit, kLineRatioBefore);
        w[i] = w[i + 1] * c;
    }
    for (std::int32_t j = b + 1; j < n; ++j) {
        const double c = Ls[j] / Le[j - 1];
        if (!(kMinRatio < c && c < kMaxRatio)) throw znErrInvBound(kUnit, kLineRatioAfter);
        w[j] = w[j - 1] * c;
    }
    double W = 0.0;
    for (const double x : w)
        W += x;

    znArray<double> t(n + 1);
    t[0] = 0.0;
    for (std::int32_t k = 1; k < n; ++k)
        t[k] = t[k - 1] + w[k - 1] / W;
    t[n] = 1.0;
    out = t;
}
