#include "znVector.h"

#include <cmath>
#include <numbers>

#include "znEps.h"
#include "znMatrix.h"

namespace {

// Resolved distance tolerance with its square and per-coordinate bound. The stored
// square and bound serve the distance tolerance itself, so that every test at the
// default tolerance compares against the very same numbers.
struct DistTol {
    double t, t2, g;
};

DistTol ResolveDist(double tol) {
    const znEps& eps = znEps::Current();
    if (tol < 0.0 || tol == eps.DistTol()) return {eps.DistTol(), eps.DistTol2(), eps.CoordTol()};
    return {tol, tol * tol, tol * znEps::kCoordFactor};
}

// Beyond this dot product of two unit vectors acos loses its precision, and Angle
// takes the half-chord formula instead.
constexpr double kAngleCut = 0.999999999999;

}  // namespace

double znVector::Length() const {
    return std::sqrt(Length2());
}

int znVector::IsZero(double tol) const {
    const DistTol d = ResolveDist(tol);
    const double ax = std::fabs(v_[0]), ay = std::fabs(v_[1]), az = std::fabs(v_[2]);
    if (ax > d.t) return 0;
    if (v_[0] == 0.0 && v_[1] == 0.0 && v_[2] == 0.0) return 1;
    if (ay > d.t || az > d.t) return 0;
    if (ax <= d.g && ay <= d.g && az <= d.g) return 1;
    return v_[0] * v_[0] + v_[1] * v_[1] + v_[2] * v_[2] <= d.t2 ? 1 : 0;
}

int znVector::IsEqual(const znVector& b, double tol) const {
    if (this == &b) return 1;
    return (b - *this).IsZero(tol);
}

void znVector::Normalize(double tol) {
    const double l2 = Length2();
    if (znEps::Current().IsZero2(l2, tol)) {
        Set(0.0, 0.0, 0.0);
        return;
    }
    *this /= std::sqrt(l2);
}

double znVector::Angle(const znVector& b) const {
    const double d = (*this) * b;
    if (d > kAngleCut) return 2.0 * std::asin((*this - b).Length() / 2.0);
    if (d < -kAngleCut) return std::numbers::pi - 2.0 * std::asin((*this + b).Length() / 2.0);
    return std::acos(d);
}

double znVector::AngleAbout(const znVector& b, const znVector& n, double tol) const {
    const znEps& eps = znEps::Current();
    auto project = [&](const znVector& v) {
        znVector p = v - ((v * n) * n);
        if (eps.IsZero2(p.Length2(), tol)) {
            p.Set(0.0, 0.0, 0.0);
        } else {
            p /= std::sqrt(p.Length2());
        }
        return p;
    };
    const znVector a1 = project(*this);
    const znVector b1 = project(b);
    if (a1.IsZero(eps.e0) || b1.IsZero(eps.e0)) return std::numbers::pi / 2.0;
    double angle = a1.Angle(b1);
    if (Cross(a1, b1) * n < 0.0) angle = 2.0 * std::numbers::pi - angle;
    if (angle >= 2.0 * std::numbers::pi) angle = 0.0;
    return angle;
}

int znVector::ClosestLinePoints(const znVector& d1, const znVector& d2, double& s, double& t,
                                double tol, double rtol) const {
    const znEps& eps = znEps::Current();
    const znVector& P = *this;
    const double c1 = P * d1, c2 = P * d2;
    const double a11 = d1 * d1, a12 = d1 * d2, a22 = d2 * d2;
    const double T = tol == eps.DistTol() ? eps.DistTol2() : tol * tol;
    if (a11 > T && a22 > T) {
        const double det = a11 * a22 - a12 * a12;
        if (det > rtol * (a22 * a11 * rtol)) {
            s = (a22 * c1 - c2 * a12) / det;
            t = (c2 * a11 - a12 * c1) / det;
            return 1;
        }
        // Parallel directions: project onto the longer one, so that the coefficient
        // always belongs to the direction it multiplies.
        if (a22 <= a11) {
            s = c1 / a11;
            t = 0.0;
            return P.IsEqual(s * d1, tol);
        }
        s = 0.0;
        t = c2 / a22;
        return P.IsEqual(t * d2, tol);
    }
    if (a11 > T) {
        s = c1 / a11;
        t = 0.0;
        return (s * d1 - P).IsZero(tol);
    }
    if (a22 > T) {
        s = 0.0;
        t = c2 / a22;
        return (t * d2 - P).IsZero(tol);
    }
    s = t = 0.0;
    return 0;
}

int znVector::Components(const znVector& a, const znVector& b, const znVector& c, double& r,
                         double& s, double& t, double tol, double tol2) const {
    const znEps& eps = znEps::Current();
    const double t1 = tol < 0.0 ? eps.DistTol() : tol;
    const double t2 = tol2 < 0.0 ? eps.DistTol() : tol2;
    const znVector& P = *this;
    auto coef = [&](const znVector& u, const znVector& v, const znVector& w) {
        const znVector vw = Cross(v, w);
        const double d = u * vw;
        return (std::fabs(d) > t1 && std::fabs(d) > t2) ? (P * vw) / d : 0.0;
    };
    r = coef(a, b, c);
    s = coef(b, c, a);
    t = coef(c, a, b);
    return P.IsEqual(r * a + s * b + t * c, tol);
}

int znVector::OnLine(const znVector& A, const znVector& B, double tol) const {
    if (IsEqual(A, tol) || IsEqual(B, tol)) return 1;
    const znVector d = B - A;
    if (d.IsZero(tol)) return 0;
    const double dist2 = Cross(d, *this - A).Length2() / d.Length2();
    return znEps::Current().IsZero2(dist2, tol);
}

int znVector::OnSegment(const znVector& A, const znVector& B, double tol) const {
    if (IsEqual(A, tol) || IsEqual(B, tol)) return 1;
    const znVector d = B - A;
    if (d.IsZero(tol)) return 0;
    const double u = (d * (*this - A)) / d.Length2();
    if (!(0.0 <= u && u <= 1.0)) return 0;
    return (A + u * d - *this).IsZero(tol);
}

int znVector::OnPlane(const znVector& O, const znVector& n, double tol) const {
    return std::fabs((*this - O) * n) <= tol ? 1 : 0;
}

znVector znVector::NewellNormal(const znVector* points, int n, double* area, double tol) {
    znVector N;
    double perimeter = 0.0;
    for (int i = 0; points != nullptr && i < n; ++i) {
        const znVector& p = points[i];
        const znVector& q = points[i + 1 < n ? i + 1 : 0];
        N.v_[0] += (p.v_[1] - q.v_[1]) * (p.v_[2] + q.v_[2]);
        N.v_[1] += (p.v_[2] - q.v_[2]) * (p.v_[0] + q.v_[0]);
        N.v_[2] += (p.v_[0] - q.v_[0]) * (p.v_[1] + q.v_[1]);
        perimeter += (q - p).Length();
    }
    N *= 0.5;
    const double h = perimeter * 0.5;
    const double t = tol < 0.0 ? znEps::Current().DistTol() : tol;
    const double a = std::sqrt(N.Length2());
    // area / h measures the polygon's thickness: a sliver of any length is degenerate.
    if (h > t && a / h > t) {
        if (area) *area = a;
        return N / a;
    }
    if (area) *area = 0.0;
    return znVector();
}

znVector znVector::TriangleNormal(const znVector& p1, const znVector& p2, double* area,
                                  double tol) const {
    const znVector pts[3] = {*this, p1, p2};
    return NewellNormal(pts, 3, area, tol);
}

znVector znVector::QuadNormal(const znVector& p1, const znVector& p2, const znVector& p3,
                              double* area, double tol) const {
    const znVector pts[4] = {*this, p1, p2, p3};
    return NewellNormal(pts, 4, area, tol);
}

int znVector::IsCollinear(const znVector& p1, const znVector& p2, double tol) const {
    double area = 0.0;
    TriangleNormal(p1, p2, &area, tol);
    return area == 0.0 ? 1 : 0;
}

int znVector::IsPlanarQuad(const znVector& p1, const znVector& p2, const znVector& p3,
                           double tol) const {
    // The plane test takes its tolerance as given, so resolve the default here: a
    // negative tolerance must not make every quadrilateral non-planar.
    const double t = tol < 0.0 ? znEps::Current().DistTol() : tol;
    double area = 0.0;
    const znVector N = QuadNormal(p1, p2, p3, &area, t);
    if (area == 0.0) return 1;
    const znVector c = (*this + p1 + p2 + p3) / 4.0;
    return (OnPlane(c, N, t) && p1.OnPlane(c, N, t) && p2.OnPlane(c, N, t) && p3.OnPlane(c, N, t))
               ? 1
               : 0;
}

void znVector::Rotate(const znVector& n, double angle) {
    // Two half-angle steps: cos(a) v + sin(a) (n x v) + (1 - cos(a)) (n . v) n without
    // the cancellation of 1 - cos(a) for small angles.
    const double s = std::sin(angle / 2.0);
    const double c = std::cos(angle / 2.0);
    const znVector w = c * (*this) + s * Cross(n, *this);
    *this = c * w + s * (Cross(n, w) + s * ((n * (*this)) * n));
}

void znVector::RotateAbout(const znVector& c, const znVector& n, double angle) {
    znVector v = *this - c;
    v.Rotate(n, angle);
    *this = v + c;
}

void znVector::ScaleAbout(const znVector& c, double s) {
    *this = c + (*this - c) * s;
}

void znVector::Reflect(const znVector& n) {
    *this = *this - 2.0 * ((*this) * n) * n;
}

void znVector::Mirror(const znVector& c, const znVector& n) {
    znVector v = *this - c;
    v.Reflect(n);
    *this = v + c;
}

void znVector::Transform(const znMatrix& M) {
    *this = *this * M;
}

void znVector::TransformDir(const znMatrix& M) {
    *this = DirTimes(M);
}

void znVector::TransformBy(const znMatrix& M, int asPoint) {
    if (asPoint) {
        Transform(M);
    } else {
        TransformDir(M);
    }
}

znVector znVector::DirTimes(const znMatrix& M) const {
    const double* m = M.Data();
    return znVector(v_[0] * m[0] + v_[1] * m[4] + v_[2] * m[8],
                    v_[0] * m[1] + v_[1] * m[5] + v_[2] * m[9],
                    v_[0] * m[2] + v_[1] * m[6] + v_[2] * m[10]);
}

znVector operator*(const znVector& p, const znMatrix& M) {
    const double* m = M.Data();
    const double x = p.GetX(), y = p.GetY(), z = p.GetZ();
    return znVector(x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                    x * m[2] + y * m[6] + z * m[10] + m[14]);
}
