// Point projection, arc length and area vector of the cubic Bezier curve.
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

#include "znCvBez3.h"
#include "znCvBez3Subdiv.h"
#include "znEps.h"

namespace {

template <class T>
void Put(T* out, const T& value) {
    if (out != nullptr) *out = value;
}

constexpr int kMaxSteps = 40;
// Below this squared speed a Newton step has no direction to take.
constexpr double kStallSpeed2 = 1e-16;
// A parameter this far out has run away from every foot the curve can have.
constexpr double kRunaway = 1000.0;
constexpr double kArcAccuracy = 1e-8;
constexpr int kArcPanels = 100;

// The first half of a cross product: (ay bz, az bx, ax by).
znVector HalfCross(const znVector& a, const znVector& b) {
    return znVector(a.GetY() * b.GetZ(), a.GetZ() * b.GetX(), a.GetX() * b.GetY());
}

bool Finite(const znVector& v) {
    return std::isfinite(v.GetX()) && std::isfinite(v.GetY()) && std::isfinite(v.GetZ());
}

double Speed(double t, void* user) {
    znVector d;
    static_cast<const znCvBez3*>(user)->Evaluate(t, nullptr, &d, nullptr);
    // Far out the derivative overflows; the sum then says so instead of stopping here.
    return std::sqrt(d * d);
}

}  // namespace

double znIntegrate(double accuracy, double a, double b, int limit, double (*f)(double, void*),
                   void* user) {
    // The panel count is decided in floating point first: a tiny accuracy or a wide
    // range must not overflow the conversion to int.
    const double k = (b - a) / std::pow(accuracy, 1.0 / 7.0);
    // One panel is added to the cap below, which must stay an int.
    const int cap = limit > 0 ? (limit < INT_MAX ? limit : INT_MAX - 1) : 0;
    const int m = (k < static_cast<double>(cap) ? static_cast<int>(k > 0.0 ? k : 0.0) : cap) + 1;
    const double w = (b - a) / m;
    double ends = 0.0;
    double quarters = 0.0;
    double middles = 0.0;
    for (int j = 0; j < m; ++j) {
        const double x = a + j * w;
        if (j > 0) ends += f(x, user);
        quarters += f(x + w * 0.25, user);
        middles += f(x + w * 0.5, user);
        quarters += f(x + w * 0.75, user);
    }
    return w * (14.0 * (f(a, user) + f(b, user)) + 28.0 * ends + 64.0 * quarters + 24.0 * middles) *
           0.005555555555555556;
}

int znCvBez3::ProjectPoint(const znVector& point, znVector* foot, double* t, double* distance,
                           int bounded, double maxDistance, int hasStart, double startT) const {
    const znEps& eps = znEps::Current();
    if (bounded && maxDistance > 0.0) {
        znBox box = Box(-1.0);
        box.Expand(maxDistance);
        if (!box.Contains(point)) return 0;
    }
    const double tau = 0.01 * DefaultTol();

    double tt = 0.0;
    if (hasStart) {
        tt = startT;
    } else if ((p_[0] - point).IsZero(tau)) {
        tt = 0.0;
    } else if ((p_[3] - point).IsZero(tau)) {
        tt = 1.0;
    } else {
        znVector m;
        znVector d;
        Evaluate(0.5, &m, &d, nullptr);
        // A curve that stands still at its middle gives no first-order guess.
        const double d2 = d * d;
        if (!(d2 > 0.0)) return 0;
        tt = 0.5 + (d * (point - m)) / d2;
    }

    znVector ref = point;
    znVector p;
    bool converged = false;
    for (int step = 0; step < kMaxSteps; ++step) {
        znVector d;
        Evaluate(tt, &p, &d, nullptr);
        // A start or a guess that is not a number, or so far out that the cubic
        // overflows, leads nowhere.
        if (!Finite(p) || !Finite(d)) return 0;
        if (p.IsEqual(ref, tau)) {
            converged = true;
            break;
        }
        const double d2 = d * d;
        if (!(d2 > kStallSpeed2)) return 0;
        tt += (d * (point - p)) / d2;
        if (!(tt >= -kRunaway && tt <= kRunaway)) return 0;
        ref = p;
    }
    if (!converged) return 0;

    znVector f = p;
    if (bounded && tt < 0.0) {
        if (!p_[0].IsEqual(p, eps.DistTol())) return 0;
        f = p_[0];
    } else if (bounded && tt > 1.0) {
        if (!p_[3].IsEqual(p, eps.DistTol())) return 0;
        f = p_[3];
    }
    const double dist = (point - f).Length();
    if (maxDistance > 0.0 && dist * dist > maxDistance * maxDistance) return 0;
    Put(foot, f);
    Put(t, tt);
    Put(distance, dist);
    return 1;
}

double znCvBez3::ArcLength(double t0, double t1) const {
    // An open or undefined range has no length; the rule would only sample NaN.
    if (!std::isfinite(t0) || !std::isfinite(t1)) return std::numeric_limits<double>::quiet_NaN();
    if (t0 == t1) return 0.0;
    void* self = const_cast<znCvBez3*>(this);
    if (t0 < t1) return znIntegrate(kArcAccuracy, t0, t1, kArcPanels, Speed, self);
    return -znIntegrate(kArcAccuracy, t1, t0, kArcPanels, Speed, self);
}

znVector znCvBez3::AreaVector(double t0, double t1) const {
    double sign = 1.0;
    if (t0 > t1) {
        std::swap(t0, t1);
        sign = -1.0;
    }
    znVector q[4] = {p_[0], p_[1], p_[2], p_[3]};
    if (t0 > 0.0 || t1 < 1.0) zn_bez3::Piece(p_, t0, t1, q);
    const znVector d1 = q[1] - q[0];
    const znVector d2 = q[2] - q[1];
    const znVector d3 = q[3] - q[2];
    // The integral of P (.) P' over the piece, term by term in the Bernstein basis.
    const znVector r = 0.5 * (HalfCross(q[0], d1) + HalfCross(q[3], d3)) +
                       0.3 * (HalfCross(q[1], d1) + HalfCross(q[1], d2) + HalfCross(q[2], d2) +
                              HalfCross(q[2], d3)) +
                       0.2 * (HalfCross(q[0], d2) + HalfCross(q[3], d2)) +
                       0.15 * (HalfCross(q[2], d1) + HalfCross(q[1], d3)) +
                       0.05 * (HalfCross(q[0], d3) + HalfCross(q[3], d1));
    return sign * r;
}
