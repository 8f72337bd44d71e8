// The closest point of a Gregory patch to a given point: start values from the corner
// tangent planes, then Newton steps on the tangent plane of the current foot.
#include <cmath>

#include "znEps.h"
#include "znSfGreg3.h"

namespace {

// Position and first derivatives at one parameter pair.
struct Frame1 {
    znVector P, Su, Sv;
};

Frame1 At(const znSfGreg3& g, double u, double v) {
    Frame1 f;
    g.Evaluate(u, v, &f.P, &f.Su, &f.Sv, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr);
    return f;
}

bool Finite(const znVector& p) {
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

// Written so that NaN counts as outside.
bool Within(double x, double lo, double hi) {
    return x >= lo && x <= hi;
}

template <class T>
void Put(T* out, const T& value) {
    if (out != nullptr) *out = value;
}

// Each move of a failed solve and each clamp of a bounded step costs one recovery; the
// ninth gives up, so that a patch on which the steps keep failing cannot hold the caller.
constexpr int kMaxRecoveries = 8;
constexpr int kStepsPerMode = 16;
// How close to a side an unbounded result must end for a collapsed side to claim it.
constexpr double kNearSide = 0.001;

}  // namespace

int znSfGreg3::ProjectPoint(const znVector& point, znVector* foot, double* u, double* v,
                            double* distance, int inside, double maxDistance, int hasStart,
                            double startU, double startV) const {
    // NaN would pass every "outside" test as inside and come back as a foot; refuse it.
    if (!Finite(point) || std::isnan(maxDistance)) return 0;
    const znEps& eps = znEps::Current();
    if (inside != 0 && maxDistance > 0.0) {
        znBox box = Box(0.0);
        box.Expand(maxDistance);
        if (!box.Contains(point)) return 0;
    }

    int mode = 1;
    double u0 = startU, v0 = startV;
    // A start that is not a number is no start at all.
    if (hasStart == 0 || !std::isfinite(u0) || !std::isfinite(v0)) {
        if (ProjectStart(point, &u0, &v0) == 0) mode = 2;
    }
    if (!Within(u0, 0.0, 1.0) || !Within(v0, 0.0, 1.0)) mode = 2;

    znVector p;
    double pu = 0.0, pv = 0.0, d = 0.0;
    if (ProjectIterate(point, u0, v0, maxDistance, inside, &p, &pu, &pv, &d, mode) == 0) return 0;

    // An unbounded result beyond a side that has collapsed to a point belongs to that point.
    if (inside == 0 && !(Within(pu, 0.0, 1.0) && Within(pv, 0.0, 1.0))) {
        double cu = 0.0, cv = 0.0;
        bool candidate = true;
        if (pu <= kNearSide && p_[0].IsEqual(p_[12])) {
            cu = 0.0;
            cv = 0.5;
        } else if (pu >= 1.0 - kNearSide && p_[3].IsEqual(p_[15])) {
            cu = 1.0;
            cv = 0.5;
        } else if (pv <= kNearSide && p_[0].IsEqual(p_[3])) {
            cu = 0.5;
            cv = 0.0;
        } else if (pv >= 1.0 - kNearSide && p_[12].IsEqual(p_[15])) {
            cu = 0.5;
            cv = 1.0;
        } else {
            candidate = false;
        }
        if (candidate) {
            const double t = maxDistance != 0.0 ? maxDistance : eps.AngleTol();
            znVector c;
            Evaluate(cu, cv, &c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
            if (c.IsEqual(point, t)) {
                p = c;
                pu = cu;
                pv = cv;
                d = (point - c).Length();
            }
        }
    }
    Put(foot, p);
    Put(u, pu);
    Put(v, pv);
    Put(distance, d);
    return 1;
}

int znSfGreg3::ProjectStart(const znVector& q, double* u, double* v) const {
    const znEps& eps = znEps::Current();
    const double e = 0.01 * eps.DistTol();
    static constexpr double kCornerUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    Frame1 c[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = At(*this, kCornerUV[k][0], kCornerUV[k][1]);
        if ((q - c[k].P).IsZero(e)) {
            Put(u, kCornerUV[k][0]);
            Put(v, kCornerUV[k][1]);
            return 1;
        }
    }

    // First pass on the derivatives, second on the chords of the corner quadrilateral,
    // which still span the patch where a corner's derivatives vanish or are parallel.
    znVector d1[4] = {c[0].Su, c[1].Su, c[2].Su, c[3].Su};
    znVector d2[4] = {c[0].Sv, c[1].Sv, c[2].Sv, c[3].Sv};
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            const znVector a = c[1].P - c[0].P, b = c[2].P - c[0].P;
            const znVector top = c[3].P - c[2].P, right = c[3].P - c[1].P;
            d1[0] = a;
            d2[0] = b;
            d1[1] = a;
            d2[1] = right;
            d1[2] = top;
            d2[2] = b;
            d1[3] = top;
            d2[3] = right;
        }
        double su = 0.0, sv = 0.0;
        bool valid = true;
        for (int k = 0; k < 4 && valid; ++k) {
            double s = 0.0, t = 0.0;
            valid =
                (q - c[k].P).ClosestLinePoints(d1[k], d2[k], s, t, eps.DistTol(), eps.RelTol()) !=
                0;
            s += kCornerUV[k][0];
            t += kCornerUV[k][1];
            valid = valid && Within(s, -0.5, 1.5) && Within(t, -0.5, 1.5);
            su += s;
            sv += t;
        }
        if (valid) {
            Put(u, su / 4.0);
            Put(v, sv / 4.0);
            return 1;
        }
    }

    // Nearest of nine samples; a corner whose chords vanish is replaced by a point just
    // inside it, where the patch still turns towards q.
    struct Sample {
        double u, v;
    };
    static constexpr Sample kInset[4] = {{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.9, 0.9}};
    static constexpr Sample kInner[5] = {
        {0.5, 0.1}, {0.1, 0.5}, {0.5, 0.5}, {0.9, 0.5}, {0.5, 0.9}};
    double bestU = 0.5, bestV = 0.5, best = 0.0;
    bool any = false;
    auto consider = [&](double su, double sv, const znVector& p) {
        const double d2q = (p - q).Length2();
        if (!any || d2q < best) {
            any = true;
            best = d2q;
            bestU = su;
            bestV = sv;
        }
    };
    for (int k = 0; k < 4; ++k) {
        if (d1[k].IsZero() || d2[k].IsZero()) {
            consider(kInset[k].u, kInset[k].v, At(*this, kInset[k].u, kInset[k].v).P);
        } else {
            consider(kCornerUV[k][0], kCornerUV[k][1], c[k].P);
        }
    }
    for (const Sample& s : kInner)
        consider(s.u, s.v, At(*this, s.u, s.v).P);
    Put(u, bestU);
    Put(v, bestV);
    return 0;
}

int znSfGreg3::ProjectIterate(const znVector& q, double startU, double startV, double limit,
                              int bounded, znVector* foot, double* u, double* v, double* distance,
                              int mode) const {
    const znEps& eps = znEps::Current();
    const double ec = 0.01 * eps.DistTol();
    double pu = startU, pv = startV;
    znVector prev = q;
    const int budget = kStepsPerMode * mode;
    int recoveries = 0;
    Frame1 f;
    for (int step = 0;; ++step) {
        f = At(*this, pu, pv);
        if ((f.P - prev).IsZero(ec)) break;
        double du = 0.0, dv = 0.0;
        if ((q - f.P).ClosestLinePoints(f.Su, f.Sv, du, dv, eps.DistTol(), eps.RelTol()) == 0) {
            // No tangent plane here: step towards the middle, where the patch is regular.
            if (recoveries++ >= kMaxRecoveries) return 0;
            pu += pu <= 0.5 ? 0.05 : -0.05;
            pv += pv <= 0.5 ? 0.05 : -0.05;
        } else {
            pu += du;
            pv += dv;
            prev = f.P;
            if (bounded != 0) {
                const bool outU = !Within(pu, -0.01, 1.01), outV = !Within(pv, -0.01, 1.01);
                if (outU || outV) {
                    if (recoveries++ >= kMaxRecoveries) return 0;
                    // NaN falls to the low side, which keeps the next step on the patch.
                    if (outU) pu = pu > 1.01 ? 1.01 : -0.01;
                    if (outV) pv = pv > 1.01 ? 1.01 : -0.01;
                }
            } else if (!Within(pu, -1000.0, 1000.0) || !Within(pv, -1000.0, 1000.0)) {
                return 0;
            }
        }
        if (step + 1 >= budget) return 0;
    }

    if (bounded != 0) {
        const double cu = pu < 0.0 ? 0.0 : (pu > 1.0 ? 1.0 : pu);
        const double cv = pv < 0.0 ? 0.0 : (pv > 1.0 ? 1.0 : pv);
        if (cu != pu || cv != pv) {
            znVector c;
            Evaluate(cu, cv, &c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
            if (!c.IsEqual(f.P, eps.DistTol())) return 0;
            f.P = c;
            pu = cu;
            pv = cv;
        }
    } else {
        // Beyond a collapsed edge the extension of the patch folds back over itself.
        if (pu < -0.01 && EdgeDegeneratePoint(1, nullptr, 0.0) == 1) return 0;
        if (pv < -0.01 && EdgeDegeneratePoint(3, nullptr, 0.0) == 1) return 0;
        if (pu > 1.01 && EdgeDegeneratePoint(2, nullptr, 0.0) == 1) return 0;
        if (pv > 1.01 && EdgeDegeneratePoint(4, nullptr, 0.0) == 1) return 0;
    }

    const double d2 = (f.P - q).Length2();
    if (limit > 0.0 && d2 > limit * limit) return 0;
    Put(foot, f.P);
    Put(u, pu);
    Put(v, pv);
    Put(distance, std::sqrt(d2));
    return 1;
}
