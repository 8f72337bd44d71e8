// The kernel's 3-vector of doubles, used for points, directions and normals alike.
//
// Arithmetic is inline; the geometric predicates and constructions are kernel functions.
// Tolerance arguments follow the kernel rule: a negative tolerance selects the tolerance
// object's distance tolerance, unless an operation says otherwise. Degenerate input gives
// zero vectors, zero areas or the result 0; nothing here throws.
#pragma once

#include "znAssert.h"
#include "znEps.h"

class znMatrix;

class znVector {
  public:
    constexpr znVector() : v_{0.0, 0.0, 0.0} {}
    constexpr znVector(double x, double y, double z) : v_{x, y, z} {}

    void Set(double x, double y, double z) {
        v_[0] = x;
        v_[1] = y;
        v_[2] = z;
    }
    double GetX() const { return v_[0]; }
    double GetY() const { return v_[1]; }
    double GetZ() const { return v_[2]; }
    double& X() { return v_[0]; }
    double& Y() { return v_[1]; }
    double& Z() { return v_[2]; }
    // Coordinate i (0 x, 1 y, 2 z), for code that walks the coordinates.
    double operator[](int i) const { return v_[i]; }
    double& operator[](int i) { return v_[i]; }

    znVector operator+(const znVector& b) const {
        return znVector(v_[0] + b.v_[0], v_[1] + b.v_[1], v_[2] + b.v_[2]);
    }
    znVector operator-(const znVector& b) const {
        return znVector(v_[0] - b.v_[0], v_[1] - b.v_[1], v_[2] - b.v_[2]);
    }
    znVector operator-() const { return znVector(-v_[0], -v_[1], -v_[2]); }
    // Dot product.
    double operator*(const znVector& b) const {
        return v_[0] * b.v_[0] + v_[1] * b.v_[1] + v_[2] * b.v_[2];
    }
    znVector operator*(double s) const { return znVector(v_[0] * s, v_[1] * s, v_[2] * s); }
    znVector operator/(double s) const { return znVector(v_[0] / s, v_[1] / s, v_[2] / s); }
    friend znVector operator*(double s, const znVector& a) { return a * s; }

    znVector& operator+=(const znVector& b) {
        v_[0] += b.v_[0];
        v_[1] += b.v_[1];
        v_[2] += b.v_[2];
        return *this;
    }
    znVector& operator-=(const znVector& b) {
        v_[0] -= b.v_[0];
        v_[1] -= b.v_[1];
        v_[2] -= b.v_[2];
        return *this;
    }
    znVector& operator*=(double s) {
        v_[0] *= s;
        v_[1] *= s;
        v_[2] *= s;
        return *this;
    }
    znVector& operator/=(double s) {
        v_[0] /= s;
        v_[1] /= s;
        v_[2] /= s;
        return *this;
    }

    // a x b.
    static znVector Cross(const znVector& a, const znVector& b) {
        return znVector(a.v_[1] * b.v_[2] - a.v_[2] * b.v_[1],
                        a.v_[2] * b.v_[0] - a.v_[0] * b.v_[2],
                        a.v_[0] * b.v_[1] - a.v_[1] * b.v_[0]);
    }
    // this x b.
    znVector Cross(const znVector& b) const { return Cross(*this, b); }

    double Length2() const {
        ZN_ASSERT((*this) * (*this) >= 0.0, "znVector", 1085);
        return (*this) * (*this);
    }
    double Length() const;

    // Zero and equality tests within a tolerance.
    int IsZero(double tol = -1.0) const;
    int IsEqual(const znVector& b, double tol = -1.0) const;
    // Divides by the length in place; a vector whose squared length is within tol squared
    // becomes (0, 0, 0).
    void Normalize(double tol = -1.0);

    // For unit vectors: 1 when this equals U0 or -U0 within eps.
    int IsParallelUnit(const znVector& U0, double eps) const {
        // The assertions read the defaults even before a world publishes its object.
        const znEps* zn_Eps = &znEps::Current();
        (void)zn_Eps;
        ZN_ASSERT(zn_Eps->IsSame21(Length2(), 1.0, zn_Eps->e0), "znVector", 1064);
        ZN_ASSERT(zn_Eps->IsSame21(U0.Length2(), 1.0, zn_Eps->e0), "znVector", 1065);
        ZN_ASSERT(0.0 <= eps && eps < 1.0, "znVector", 1066);
        return (IsEqual(U0, eps) || IsEqual(-U0, eps)) ? 1 : 0;
    }

    // Angle in [0, pi] between two unit vectors, accurate near 0 and pi.
    double Angle(const znVector& b) const;
    // Angle from this to b measured around the unit axis n, in [0, 2 pi); pi/2 when
    // either vector is parallel to the axis.
    double AngleAbout(const znVector& b, const znVector& n, double tol = -1.0) const;

    // Coefficients s, t with this ~ s d1 + t d2 (this being the difference of the base
    // points of two lines). tol is used as passed for the length tests.
    int ClosestLinePoints(const znVector& d1, const znVector& d2, double& s, double& t, double tol,
                          double rtol) const;
    // Coefficients r, s, t with this = r a + s b + t c; 1 when they reproduce the vector.
    int Components(const znVector& a, const znVector& b, const znVector& c, double& r, double& s,
                   double& t, double tol = -1.0, double tol2 = -1.0) const;

    // Incidence of this point.
    int OnLine(const znVector& A, const znVector& B, double tol = -1.0) const;
    int OnSegment(const znVector& A, const znVector& B, double tol = -1.0) const;
    // |(p - O) * n| <= tol; the tolerance is taken as given.
    int OnPlane(const znVector& O, const znVector& n, double tol) const;

    // Unit normals and areas by Newell's method: the triangle (this, p1, p2), the
    // quadrilateral (this, p1, p2, p3), the closed polygon of n points. A degenerate
    // polygon gives (0, 0, 0) and area 0. The area is written when area is not null.
    znVector TriangleNormal(const znVector& p1, const znVector& p2, double* area = nullptr,
                            double tol = -1.0) const;
    znVector QuadNormal(const znVector& p1, const znVector& p2, const znVector& p3,
                        double* area = nullptr, double tol = -1.0) const;
    static znVector NewellNormal(const znVector* points, int n, double* area = nullptr,
                                 double tol = -1.0);
    int IsCollinear(const znVector& p1, const znVector& p2, double tol = -1.0) const;
    int IsPlanarQuad(const znVector& p1, const znVector& p2, const znVector& p3,
                     double tol = -1.0) const;

    // In-place motions. Axes and normals are unit vectors; angles in radians,
    // right-handed about the axis.
    void Rotate(const znVector& n, double angle);
    void RotateAbout(const znVector& c, const znVector& n, double angle);
    void ScaleAbout(const znVector& c, double s);  // c + (p - c) s
    void Reflect(const znVector& n);
    void Mirror(const znVector& c, const znVector& n);

    // Row-vector products with a matrix: as a point (the translation row applies) or as a
    // direction (the upper-left 3x3 part only).
    void Transform(const znMatrix& M);
    void TransformDir(const znMatrix& M);
    void TransformBy(const znMatrix& M, int asPoint);
    znVector DirTimes(const znMatrix& M) const;

  private:
    double v_[3];
};

// The point p times M, translation included.
znVector operator*(const znVector& p, const znMatrix& M);
