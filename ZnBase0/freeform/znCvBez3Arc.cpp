// Circular-arc recognition of the cubic Bezier curve and its intersection with a line.
#include <cmath>

#include "znCvBez3.h"
#include "znCvLine.h"
#include "znEps.h"
#include "znError.h"

namespace {

constexpr const char* kUnit = "znCvBez3";
constexpr int kLineNotLine = 1466;
// Steps and misses a refinement may take before it gives up on its start value.
constexpr int kMaxMisses = 8;
constexpr int kMaxSteps = 16;
// How far beyond the ends a refinement may wander before it counts a miss.
constexpr double kOvershoot = 0.01;
// The bump that gets a refinement off a parallel pair of tangent lines.
constexpr double kNudge = 0.05;

template <class T>
void Put(T* out, const T& value) {
    if (out != nullptr) *out = value;
}

struct Meeting {
    znVector onCurve;
    znVector onLine;
    double t;
    double mu;
};

}  // namespace

int znCvBez3::IsCircularArc(znVector* centre, znVector* xAxis, znVector* yAxis, znVector* normal,
                            double* radius, double* angle, double tol) const {
    const znEps& eps = znEps::Current();
    const bool defaulted = !(tol > 0.0);
    double g = tol;
    if (defaulted) {
        const bool wantsOutput = centre != nullptr || xAxis != nullptr || yAxis != nullptr ||
                                 normal != nullptr || radius != nullptr || angle != nullptr;
        if (!wantsOutput && (Flags() & kArcKnown)) return (Flags() & kArcYes) ? 1 : 0;
        // The flag word is a cache: the answer describes the points, not the object's
        // state, so a const query may record it.
        auto* self = const_cast<znCvBez3*>(this);
        self->OrFlags(kArcKnown);
        self->ClearFlags(kArcYes);
        const znBox box = Box(-1.0);
        g = eps.AngleTol() * (box.Max() - box.Min()).Length();
    }
    const znVector& p0 = p_[0];
    const znVector& p1 = p_[1];
    const znVector& p2 = p_[2];
    const znVector& p3 = p_[3];

    if ((p3 - p0).IsZero(g)) return 0;
    if (p1.OnLine(p0, p3, g) || p2.OnLine(p0, p3, g)) return 0;
    znVector m = (p0 + 3.0 * p1 + 3.0 * p2 + p3) / 8.0;
    if (m.OnLine(p0, p3, g)) return 0;
    const znVector n = p0.TriangleNormal(m, p3);
    if (n.IsZero(eps.DistTol())) return 0;
    if (!p1.OnPlane(m, n, g) || !p2.OnPlane(m, n, g)) return 0;

    // The middle must lie on the chord's bisector plane; then it is put there exactly.
    const znVector s = (p0 + p3) / 2.0;
    znVector u = p3 - p0;
    u.Normalize();
    if (!m.OnPlane(s, u, g)) return 0;
    m = m - u * (u * (m - s));

    // x: the cosine of half the arc angle.
    const double x = 1.0 - 2.0 * (m - s).Length2() / (m - p0).Length2();
    if (!(x > 0.0)) return 0;
    const double phi = 2.0 * std::acos(x);
    const double r = (m - s).Length() / (1.0 - x);
    const znVector z = m + (s - m) / (1.0 - x);
    // Where the end tangents meet.
    const znVector t = z + (m - z) / x;
    const double k = x / (x + 1.0) * 1.3333333333333333;
    const znVector a1 = p0 + k * (t - p0);
    const znVector a2 = p3 + k * (t - p3);
    if (!a1.IsEqual(p1, g) || !a2.IsEqual(p2, g)) return 0;

    znVector e = p0 - z;
    e.Normalize();
    Put(centre, z);
    Put(xAxis, e);
    Put(yAxis, n.Cross(e));
    Put(normal, n);
    Put(radius, r);
    Put(angle, phi);
    if (defaulted) const_cast<znCvBez3*>(this)->OrFlags(kArcYes);
    return 1;
}

int znCvBez3::Intersect(const znCvData& other, znArray<znVector>* pointsThis,
                        znArray<znVector>* pointsOther, znArray<double>* tThis,
                        znArray<double>* tOther, double tol) const {
    const auto* line =
        other.ClassCode() == znCvLine::kClassCode ? dynamic_cast<const znCvLine*>(&other) : nullptr;
    if (line == nullptr) throw znErrInvCvType(kUnit, kLineNotLine);
    return IntersectLine(*line, pointsThis, pointsOther, tThis, tOther, tol);
}

int znCvBez3::IntersectLine(const znCvLine& line, znArray<znVector>* pointsThis,
                            znArray<znVector>* pointsLine, znArray<double>* tThis,
                            znArray<double>* tLine, double tol) const {
    // New empty arrays: the old blocks may be shared with other holders.
    if (pointsThis != nullptr) *pointsThis = znArray<znVector>();
    if (pointsLine != nullptr) *pointsLine = znArray<znVector>();
    if (tThis != nullptr) *tThis = znArray<double>();
    if (tLine != nullptr) *tLine = znArray<double>();

    const double g = TolOr(tol);
    const znVector& l0 = line.P0();
    const znVector& l1 = line.P1();
    if (!Box(g).IntersectsSegment(l0, l1, 1)) return 0;

    const double tau = DefaultTol();
    bool onLine = true;
    for (const znVector& p : p_) {
        if (!p.OnLine(l0, l1, tau)) {
            onLine = false;
            break;
        }
    }
    if (onLine) return 1;

    // Start values where the legs of the control polygon cross the line.
    double starts[3][2];
    int numStarts = 0;
    for (int c = 0; c < 3; ++c) {
        const znCvLine leg(p_[c], p_[c + 1], SpaceType());
        znVector x;
        double lambda = 0.0;
        double mu = 0.0;
        const int r = leg.IntersectLine(line, &x, nullptr, &lambda, &mu);
        if (r == 0 || r == 1) continue;
        if (lambda < 0.0) {
            if (!x.IsEqual(p_[c], tau)) continue;
            lambda = 0.0;
        } else if (lambda > 1.0) {
            if (!x.IsEqual(p_[c + 1], tau)) continue;
            lambda = 1.0;
        }
        starts[numStarts][0] = (c + lambda) * 0.3333333333333333;
        starts[numStarts][1] = mu;
        ++numStarts;
    }
    if (numStarts == 0) return 0;

    const double delta = 0.01 * tau;
    const znVector dir = l1 - l0;
    Meeting kept[3];
    int numKept = 0;
    for (int i = 0; i < numStarts; ++i) {
        // Newton steps on the pair of tangent lines at the current curve and line points.
        double t = starts[i][0];
        double mu = starts[i][1];
        int misses = 0;
        bool done = false;
        znVector h;
        znVector v;
        for (int steps = 0; steps < kMaxSteps && !done; ++steps) {
            znVector d;
            Evaluate(t, &h, &d, nullptr);
            v = line.Evaluate(mu);
            const znCvLine tangent(h, h + d, SpaceType());
            const znCvLine across(v, v + dir, SpaceType());
            znVector x;
            znVector y;
            double dt = 0.0;
            double dmu = 0.0;
            const int r = tangent.IntersectLine(across, &x, &y, &dt, &dmu);
            if (r == 0 || r == 1) {
                if (misses++ >= kMaxMisses) break;
                t = t > 0.5 ? t - kNudge : t + kNudge;
                mu = mu > 0.5 ? mu - kNudge : mu + kNudge;
            } else if (x.IsEqual(h, delta) && y.IsEqual(v, delta)) {
                if (t < 0.0) {
                    if (!p_[0].IsEqual(h, tau)) break;
                    t = 0.0;
                    h = p_[0];
                } else if (t > 1.0) {
                    if (!p_[3].IsEqual(h, tau)) break;
                    t = 1.0;
                    h = p_[3];
                }
                done = true;
            } else {
                t += dt;
                mu += dmu;
                if (t < -kOvershoot || t > 1.0 + kOvershoot) {
                    if (misses++ >= kMaxMisses) break;
                    t = t < -kOvershoot ? -kOvershoot : 1.0 + kOvershoot;
                }
            }
        }
        if (!done || !h.IsEqual(v, g)) continue;
        bool twin = false;
        for (int j = 0; j < numKept && !twin; ++j) {
            twin = kept[j].onCurve.IsEqual(h, delta) && kept[j].onLine.IsEqual(v, delta);
        }
        if (twin) continue;
        kept[numKept++] = Meeting{h, v, t, mu};
    }
    for (int j = 0; j < numKept; ++j) {
        if (pointsThis != nullptr) pointsThis->Append(kept[j].onCurve);
        if (pointsLine != nullptr) pointsLine->Append(kept[j].onLine);
        if (tThis != nullptr) tThis->Append(kept[j].t);
        if (tLine != nullptr) tLine->Append(kept[j].mu);
    }
    return numKept > 0 ? 3 : 0;
}
