#include "znBox.h"

#include <cmath>

#include "znEps.h"

znBox::znBox() : spaceType_(kSpace3D), tol_(znEps::Current().DistTol()) {}

znBox znBox::FromPoints(const znVector& p, const znVector& q, int spaceType, double tol) {
    znBox b;
    if (&p == &q) {
        b.min_ = p;
        b.max_ = p;
    } else {
        for (int c = 0; c < 3; ++c) {
            const bool used =
                c == 0 || (c == 1 && spaceType != kSpaceCurve) || (c == 2 && spaceType == kSpace3D);
            if (!used) {
                b.min_[c] = b.max_[c] = 0.0;
            } else if (q[c] < p[c]) {
                b.min_[c] = q[c];
                b.max_[c] = p[c];
            } else {
                b.min_[c] = p[c];
                b.max_[c] = q[c];
            }
        }
    }
    b.spaceType_ = spaceType;
    if (tol > 0.0) {
        b.tol_ = tol;
    } else {
        const znEps& eps = znEps::Current();
        b.tol_ = spaceType == kSpace3D ? eps.DistTol() : eps.RelTol();
    }
    return b;
}

void znBox::Add(const znVector& p) {
    for (int c = 0, n = Used(); c < n; ++c) {
        // Written so that a NaN coordinate still lands in the box rather than vanishing.
        if (!(p[c] >= min_[c])) min_[c] = p[c];
        if (p[c] > max_[c]) max_[c] = p[c];
    }
}

void znBox::Merge(const znBox& b) {
    for (int c = 0, n = Used(); c < n; ++c) {
        if (!(b.min_[c] >= min_[c])) min_[c] = b.min_[c];
        if (b.max_[c] > max_[c]) max_[c] = b.max_[c];
    }
    if (b.tol_ > tol_) tol_ = b.tol_;
}

void znBox::Expand(double d) {
    for (int c = 0, n = Used(); c < n; ++c) {
        min_[c] -= d;
        max_[c] += d;
        if (min_[c] > max_[c]) min_[c] = max_[c] = (min_[c] + max_[c]) * 0.5;
    }
}

znVector znBox::Center() const {
    return (min_ + max_) * 0.5;
}

int znBox::Contains(const znVector& p) const {
    for (int c = 0, n = Used(); c < n; ++c) {
        if (!(p[c] + tol_ >= min_[c] && p[c] <= max_[c] + tol_)) return 0;
    }
    return 1;
}

int znBox::IntersectsSegment(const znVector& p, const znVector& q, int segment) const {
    if (Contains(p) || Contains(q)) return 1;
    const znVector grow(tol_, tol_, tol_);
    const znVector lo = min_ - grow;
    const znVector hi = max_ + grow;
    if (segment) {
        for (int c = 0; c < 3; ++c) {
            if ((p[c] < lo[c] && q[c] < lo[c]) || (p[c] > hi[c] && q[c] > hi[c])) return 0;
        }
    }
    const znVector d = q - p;
    const znEps& eps = znEps::Current();
    const double e = eps.RelTol() < 0.0 ? eps.DistTol() : eps.RelTol();

    auto at = [&](double s) {
        if (segment && s <= 0.0) return p;
        if (segment && s >= 1.0) return q;
        return p + s * d;
    };
    // Where the line crosses the two planes bounding axis a; coordinate c rejects when
    // both crossings lie beyond the same side of the box.
    auto slabRejects = [&](int a, int c1, int c2) {
        const znVector A = at((lo[a] - p[a]) / d[a]);
        const znVector B = at((hi[a] - p[a]) / d[a]);
        for (const int c : {c1, c2}) {
            if ((A[c] < lo[c] && B[c] < lo[c]) || (A[c] > hi[c] && B[c] > hi[c])) return true;
        }
        return false;
    };
    if (spaceType_ == kSpace3D && std::fabs(d[2]) > e && slabRejects(2, 0, 1)) return 0;
    if (std::fabs(d[0]) > e && slabRejects(0, 1, 2)) return 0;
    if (std::fabs(d[1]) <= e) return 1;
    return slabRejects(1, 2, 0) ? 0 : 1;
}

int znBox::IntersectsPlane(const znVector& o, const znVector& n) const {
    const znVector lo = min_ - znVector(tol_, tol_, tol_);
    const znVector hi = max_ + znVector(tol_, tol_, tol_);
    const znVector corners[8] = {
        {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]},
        {lo[0], hi[1], lo[2]}, {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]}, {lo[0], hi[1], hi[2]},
    };
    const double f0 = (corners[0] - o) * n;
    if (f0 == 0.0) return 1;
    for (int i = 1; i < 8; ++i) {
        const double f = (corners[i] - o) * n;
        if (f0 > 0.0 ? !(f > 0.0) : !(f < 0.0)) return 1;
    }
    return 0;
}
