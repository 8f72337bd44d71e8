// Evaluation of the Gregory patch: position, derivatives up to the second, the unit normal
// and its derivatives; the principal curvatures and the area built on them.
//
// Corners and edges take their values straight from the control points and the edge
// Bezier curves, so that neighbouring patches that share an edge curve meet exactly.
#include <cmath>

#include "znCvBez3.h"
#include "znEps.h"
#include "znSfGreg3.h"

namespace {

struct Bases {
    double B[4];  // cubic
    double b[3];  // quadratic
};

Bases BasesAt(double t) {
    const double s = 1.0 - t;
    return {{s * s * s, 3.0 * t * s * s, 3.0 * t * t * s, t * t * t}, {s * s, 2.0 * t * s, t * t}};
}

template <class T>
void Put(T* out, const T& value) {
    if (out != nullptr) *out = value;
}

znVector Unit(const znVector& n) {
    znVector out = n;
    out.Normalize();
    return out;
}

// A normal for a point on which a whole patch edge has collapsed: the derivatives there
// vanish, so the normal is taken from the edges next to the collapsed one, turned the
// way Su x Sv turns beside it.
znVector DegenerateNormal(const znVector* P, const znVector& p) {
    struct Row {
        int same[4];
        int a1, a0, b1, b0;  // normal (P[a1] - P[a0]) x (P[b1] - P[b0])
    };
    static constexpr Row kRows[4] = {
        {{0, 3, 1, 2}, 7, 3, 4, 0},
        {{3, 15, 7, 11}, 14, 15, 2, 3},
        {{15, 12, 14, 13}, 8, 12, 11, 15},
        {{12, 0, 8, 4}, 1, 0, 13, 12},
    };
    const double tol = znEps::Current().DistTol();
    for (const Row& row : kRows) {
        bool collapsed = true;
        for (int k : row.same) {
            if (!(P[k] - p).IsZero(tol)) {
                collapsed = false;
                break;
            }
        }
        if (!collapsed) continue;
        const znVector n = (P[row.a1] - P[row.a0]).Cross(P[row.b1] - P[row.b0]);
        const double l2 = n * n;
        const double t2 = tol * tol;
        if (!(l2 > t2 * t2)) return znVector();
        return n / std::sqrt(l2);
    }
    return znVector();
}

// The unit normal of Su x Sv, the zero vector where it degenerates.
znVector NormalOf(const znVector& su, const znVector& sv) {
    const znVector n = su.Cross(sv);
    const double l2 = n * n;
    if (!(l2 == l2) || znEps::Current().IsZero2(l2)) return znVector();
    return n / std::sqrt(l2);
}

// The evaluation on an edge: position and the derivative along it from the edge curve,
// the cross derivative from the curve of cross differences.
void EvaluateEdge(const znVector* P, bool twinsEqual, double u, double v, znVector* pos,
                  znVector* su, znVector* sv, znVector* normal) {
    const znVector& T5 = twinsEqual ? P[5] : P[16];
    const znVector& T6 = twinsEqual ? P[6] : P[17];
    const znVector& T9 = twinsEqual ? P[9] : P[18];
    const znVector& T10 = twinsEqual ? P[10] : P[19];
    znVector ke[4];
    znVector kx[4];
    double t = 0.0;
    bool alongV = true;  // the edge curve runs along v (edges of constant u)
    if (u == 0.0) {
        ke[0] = P[0], ke[1] = P[4], ke[2] = P[8], ke[3] = P[12];
        kx[0] = P[1] - P[0], kx[1] = P[5] - P[4], kx[2] = P[9] - P[8], kx[3] = P[13] - P[12];
        t = v;
    } else if (u == 1.0) {
        ke[0] = P[3], ke[1] = P[7], ke[2] = P[11], ke[3] = P[15];
        kx[0] = P[3] - P[2], kx[1] = P[7] - P[6], kx[2] = P[11] - P[10], kx[3] = P[15] - P[14];
        t = v;
    } else if (v == 0.0) {
        ke[0] = P[0], ke[1] = P[1], ke[2] = P[2], ke[3] = P[3];
        kx[0] = P[4] - P[0], kx[1] = T5 - P[1], kx[2] = T6 - P[2], kx[3] = P[7] - P[3];
        t = u;
        alongV = false;
    } else {
        ke[0] = P[12], ke[1] = P[13], ke[2] = P[14], ke[3] = P[15];
        kx[0] = P[12] - P[8], kx[1] = P[13] - T9, kx[2] = P[14] - T10, kx[3] = P[15] - P[11];
        t = u;
        alongV = false;
    }
    const bool wantDerivs = su != nullptr || sv != nullptr || normal != nullptr;
    const znCvBez3 edge(ke, znCvData::kSpace3D);
    znVector p;
    znVector along;
    edge.Evaluate(t, pos != nullptr ? &p : nullptr, wantDerivs ? &along : nullptr, nullptr);
    znVector cross;
    if (wantDerivs) {
        const znCvBez3 diffs(kx, znCvData::kSpace3D);
        diffs.Evaluate(t, &cross, nullptr, nullptr);
        cross *= 3.0;
    }
    const znVector& du = alongV ? cross : along;
    const znVector& dv = alongV ? along : cross;
    Put(pos, p);
    Put(su, du);
    Put(sv, dv);
    if (normal == nullptr) return;
    znVector n = du.Cross(dv);
    n.Normalize();
    if (n.IsZero()) {
        if (pos == nullptr) edge.Evaluate(t, &p, nullptr, nullptr);
        n = DegenerateNormal(P, p);
    }
    *normal = n;
}

void EvaluateGeneral(const znVector* P, bool twinsEqual, double u, double v, znVector* pos,
                     znVector* su, znVector* sv, znVector* normal, znVector* suu, znVector* suv,
                     znVector* svu, znVector* svv, znVector* nu, znVector* nv) {
    // Scratch places for what the wanted outputs are built from.
    znVector sSu, sSv, sN, sSuu, sSuv, sSvv;
    if (nu != nullptr || nv != nullptr) {
        if (normal == nullptr) normal = &sN;
        if (suv == nullptr) suv = &sSuv;
        if (suu == nullptr) suu = &sSuu;
        if (svv == nullptr) svv = &sSvv;
    }
    if (normal != nullptr) {
        if (su == nullptr) su = &sSu;
        if (sv == nullptr) sv = &sSv;
    }
    if (suv == nullptr && svu != nullptr) suv = &sSuv;

    const Bases bu = BasesAt(u);
    const Bases bv = BasesAt(v);
    const double A = u * (1.0 - u);
    const double B = v * (1.0 - v);
    const double s = A + B;
    const znEps& eps = znEps::Current();
    const double rel = eps.RelTol() < 0.0 ? eps.DistTol() : eps.RelTol();
    const bool twinTerm = !twinsEqual && std::fabs(s) > rel;

    znVector tp;  // the tensor-product position
    if (pos != nullptr || normal != nullptr) {
        for (int j = 0; j < 4; ++j) {
            znVector row;
            for (int i = 0; i < 4; ++i)
                row += bu.B[i] * P[i + 4 * j];
            tp += bv.B[j] * row;
        }
    }
    // Row difference sums, shared by Su and Suv.
    znVector R[4];
    if (su != nullptr || suv != nullptr) {
        for (int j = 0; j < 4; ++j) {
            for (int m = 0; m < 3; ++m)
                R[j] += bu.b[m] * (P[m + 1 + 4 * j] - P[m + 4 * j]);
        }
    }
    znVector dU, dV, dUU, dUV, dVV;
    if (su != nullptr) {
        for (int j = 0; j < 4; ++j)
            dU += bv.B[j] * R[j];
        dU *= 3.0;
    }
    if (sv != nullptr) {
        for (int i = 0; i < 4; ++i) {
            znVector col;
            for (int k = 0; k < 3; ++k)
                col += bv.b[k] * (P[i + 4 * (k + 1)] - P[i + 4 * k]);
            dV += bu.B[i] * col;
        }
        dV *= 3.0;
    }
    if (suu != nullptr) {
        for (int j = 0; j < 4; ++j) {
            const int r = 4 * j;
            dUU += bv.B[j] * ((1.0 - u) * P[r] + (3.0 * u - 2.0) * P[r + 1] +
                              (1.0 - 3.0 * u) * P[r + 2] + u * P[r + 3]);
        }
        dUU *= 6.0;
    }
    if (svv != nullptr) {
        for (int i = 0; i < 4; ++i) {
            dVV += bu.B[i] * ((1.0 - v) * P[i] + (3.0 * v - 2.0) * P[i + 4] +
                              (1.0 - 3.0 * v) * P[i + 8] + v * P[i + 12]);
        }
        dVV *= 6.0;
    }
    if (suv != nullptr) {
        for (int k = 0; k < 3; ++k)
            dUV += bv.b[k] * (R[k + 1] - R[k]);
        dUV *= 9.0;
    }

    znVector pt = tp;
    if (twinTerm) {
        const znVector D5 = P[16] - P[5];
        const znVector D6 = P[17] - P[6];
        const znVector D9 = P[18] - P[9];
        const znVector D10 = P[19] - P[10];
        const znVector W =
            (1.0 - u) * (1.0 - v) * D5 + u * (1.0 - v) * D6 + (1.0 - u) * v * D9 + u * v * D10;
        const znVector Wu = (1.0 - v) * (D6 - D5) + v * (D10 - D9);
        const znVector Wv = (1.0 - u) * (D9 - D5) + u * (D10 - D6);
        const double f = 9.0 * A * A * B / s;
        const double s2 = s * s;
        const double s3 = s2 * s;
        const double a1 = 1.0 - 2.0 * u;
        const double b1 = 1.0 - 2.0 * v;
        const double fu = 9.0 * A * B * a1 * (A + 2.0 * B) / s2;
        const double fv = 9.0 * A * A * A * b1 / s2;
        pt += f * W;
        dU += fu * W + f * Wu;
        dV += fv * W + f * Wv;
        if (suu != nullptr) {
            const double fuu = 18.0 * B * (a1 * a1 * B * B - A * s * (B + s)) / s3;
            dUU += fuu * W + 2.0 * fu * Wu;
        }
        if (svv != nullptr) {
            const double fvv = -18.0 * A * A * A * (s + b1 * b1) / s3;
            dVV += fvv * W + 2.0 * fv * Wv;
        }
        if (suv != nullptr) {
            const znVector Wuv = D5 - D6 - D9 + D10;
            const double fuv = 9.0 * A * A * (A + 3.0 * B) * a1 * b1 / s3;
            dUV += fuv * W + fu * Wv + fv * Wu + f * Wuv;
        }
    }
    Put(pos, pt);
    Put(su, dU);
    Put(sv, dV);
    Put(suu, dUU);
    Put(svv, dVV);
    Put(suv, dUV);
    Put(svu, dUV);
    if (normal == nullptr) return;
    const znVector n = NormalOf(dU, dV);
    *normal = n;
    if (nu != nullptr || nv != nullptr) {
        znVector outU, outV;
        // Where the normal degenerates, E G - F^2 = |Su x Sv|^2 vanishes with it: the
        // normal's derivatives are not defined there and are reported as zero.
        if (!n.IsZero()) {
            const double E = dU * dU, F = dU * dV, G = dV * dV;
            const double L = n * dUU, M = n * dUV, Nn = n * dVV;
            const double H = E * G - F * F;
            outU = ((F * M - G * L) / H) * dU + ((F * L - E * M) / H) * dV;
            outV = ((F * Nn - G * M) / H) * dU + ((F * M - E * Nn) / H) * dV;
        }
        Put(nu, outU);
        Put(nv, outV);
    }
    if (n.IsZero()) *normal = DegenerateNormal(P, pos != nullptr ? pt : tp);
}

struct AreaArgs {
    const znSfGreg3* patch;
    double ua;
    double ub;
    double v;
};

double AreaInner(double u, void* user) {
    const auto* a = static_cast<const AreaArgs*>(user);
    znVector su, sv;
    znSfGreg3::Evaluate(a->patch->Points(), a->patch->TwinsEqual() != 0, u, a->v, nullptr, &su, &sv,
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const znVector n = su.Cross(sv);
    return std::sqrt(n * n);
}

double Accuracy() {
    return 0.01 * znEps::Current().DistTol();
}

constexpr int kPanelLimit = 1000;

double AreaOuter(double v, void* user) {
    auto* a = static_cast<AreaArgs*>(user);
    a->v = v;
    return znIntegrate(Accuracy(), a->ua, a->ub, kPanelLimit, AreaInner, a);
}

}  // namespace

void znSfGreg3::Evaluate(const znVector* P, bool twinsEqual, double u, double v, znVector* pos,
                         znVector* su, znVector* sv, znVector* normal, znVector* suu, znVector* suv,
                         znVector* svu, znVector* svv, znVector* nu, znVector* nv) {
    const bool second = suu != nullptr || suv != nullptr || svu != nullptr || svv != nullptr ||
                        nu != nullptr || nv != nullptr;
    const bool inside = u != 0.0 && u != 1.0 && v != 0.0 && v != 1.0;
    if (second || inside) {
        EvaluateGeneral(P, twinsEqual, u, v, pos, su, sv, normal, suu, suv, svu, svv, nu, nv);
        return;
    }
    if (normal == nullptr && (u == 0.0 || u == 1.0) && (v == 0.0 || v == 1.0)) {
        if (u == 0.0 && v == 0.0) {
            Put(pos, P[0]);
            Put(su, 3.0 * (P[1] - P[0]));
            Put(sv, 3.0 * (P[4] - P[0]));
        } else if (v == 0.0) {
            Put(pos, P[3]);
            Put(su, 3.0 * (P[3] - P[2]));
            Put(sv, 3.0 * (P[7] - P[3]));
        } else if (u == 0.0) {
            Put(pos, P[12]);
            Put(su, 3.0 * (P[13] - P[12]));
            Put(sv, 3.0 * (P[12] - P[8]));
        } else {
            Put(pos, P[15]);
            Put(su, 3.0 * (P[15] - P[14]));
            Put(sv, 3.0 * (P[15] - P[11]));
        }
        return;
    }
    EvaluateEdge(P, twinsEqual, u, v, pos, su, sv, normal);
}

int znSfGreg3::PrincipalCurvatures(double u, double v, znVector* normal, znVector* dir1,
                                   znVector* dir2, double* k1, double* k2) const {
    znVector su, sv, n, suu, suv, svv;
    Evaluate(u, v, nullptr, &su, &sv, &n, &suu, &suv, nullptr, &svv, nullptr, nullptr);
    Put(normal, n);
    const znEps& eps = znEps::Current();
    const double d2 = eps.DistTol2();
    const double E = su * su, F = su * sv, G = sv * sv;
    const double L = n * suu, M = n * suv, Nn = n * svv;
    const double H0 = E * G - F * F;
    double hm = 0.0;
    double r = 0.0;
    // Where the surface has no tangent plane (H0 vanishes) there is no curvature to
    // report: it counts as an umbilic point with both curvatures zero. A radicand that
    // rounding has pushed below zero belongs to an umbilic point as well.
    if (H0 > 0.0 && std::isfinite(H0)) {
        hm = (G * L + E * Nn - 2.0 * F * M) * 0.5 / H0;
        const double rad = hm * hm - (L * Nn - M * M) / H0;
        r = rad > 0.0 ? std::sqrt(rad) : 0.0;
    }
    double c = eps.DirRatio();
    if (c < 0.0) c = eps.DistTol();
    const int umbilic = (r < -c || r > c) ? 0 : 1;
    const double c1 = hm - r;
    const double c2 = hm + r;
    Put(k1, c1);
    Put(k2, c2);
    if (dir1 == nullptr && dir2 == nullptr) return umbilic;
    if (!umbilic) {
        const double tol2 = d2 < 0.0 ? eps.DistTol() : d2;
        auto direction = [&](double k) {
            const double den = Nn - k * G;
            znVector d = std::fabs(den) <= tol2 ? sv : su - ((M - k * F) / den) * sv;
            d.Normalize();
            return d;
        };
        Put(dir1, direction(c1));
        Put(dir2, direction(c2));
    } else if (E > d2) {
        const znVector a = Unit(su);
        Put(dir1, a);
        Put(dir2, n.Cross(a));
    } else if (G > d2) {
        const znVector b = Unit(sv);
        Put(dir2, b);
        Put(dir1, b.Cross(n));
    }
    return umbilic;
}

double znSfGreg3::Area(double ua, double va, double ub, double vb) const {
    AreaArgs args{this, ua, ub, va};
    return znIntegrate(Accuracy(), va, vb, kPanelLimit, AreaOuter, &args);
}
