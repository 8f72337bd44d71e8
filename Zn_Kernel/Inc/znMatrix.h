// The kernel's 4x4 transformation matrix.
//
// Points are row vectors multiplied from the left: rows 0 to 2 hold the images of the
// x, y and z axes, row 3 the translation, and A * B applies A first. The rigid flag
// marks an orthonormal right-handed frame, whose inverse is its transpose with the
// origin mapped back; it survives only products of rigid matrices. The mapping kind
// selects how MapPoint turns a transformed point into texture coordinates.
#pragma once

#include "znAssert.h"
#include "znVector.h"

class znMatrix {
  public:
    // Mapping kinds; any other value maps planar.
    static constexpr int kSpherical = 2;
    static constexpr int kCylindrical = 3;

    znMatrix();  // identity, rigid, kind 0

    // Identity and rigid; the kind is kept.
    void SetIdentity();

    double Element(int i, int j) const {
        ZN_ASSERT(0 <= i && i < 4, "znMatrix", 512);
        ZN_ASSERT(0 <= j && j < 4, "znMatrix", 513);
        return m_[i][j];
    }
    // Writing an element does not touch the flags; the writer keeps them true.
    double& Element(int i, int j) {
        ZN_ASSERT(0 <= i && i < 4, "znMatrix", 512);
        ZN_ASSERT(0 <= j && j < 4, "znMatrix", 513);
        return m_[i][j];
    }
    // The 16 values row by row, for the codec.
    const double* Data() const { return &m_[0][0]; }
    double* Data() { return &m_[0][0]; }

    int Rigid() const { return rigid_; }
    int Kind() const { return kind_; }
    // For readers that restore a stored matrix with its flags.
    void SetFlags(int rigid, int kind) {
        rigid_ = rigid;
        kind_ = kind;
    }
    void SetKind(int kind) { kind_ = kind; }

    // Builds the matrix from a frame. tol < 0 takes the axes as an orthonormal frame;
    // otherwise they are tested (and, when nearly orthonormal within tol and atol, made
    // exactly so); a frame that proves not rigid keeps its axes exactly as given. A
    // non-rigid frame must be invertible: throws znErrInvMatrix, with the frame already
    // stored, when it is singular.
    void SetFrame(const znVector& origin, const znVector& x, const znVector& y, const znVector& z,
                  double tol, double atol, int kind = 0);
    void GetFrame(znVector& x, znVector& y, znVector& z, znVector& origin) const;

    // A x B: rigid only when both are; the kind of A.
    znMatrix operator*(const znMatrix& B) const;
    znMatrix& operator*=(const znMatrix& B);

    int IsIdentity(double tol = -1.0) const;
    int IsEqual(const znMatrix& B, double tol = -1.0) const;

    // Inverts in place. A general matrix is inverted by Gauss-Jordan elimination; one whose
    // last column is (0, 0, 0, 1) as its 3x3 part and its translation, however far that
    // translation is. A pivot within tol (distance tolerance when negative) times the size
    // of the row it came from (its largest number, never less than 1) is singular: such a
    // matrix throws znErrInvMatrix and is left as it was.
    void Inverse(double tol = -1.0);

    // Post-multiply by an elementary transform.
    void Translate(const znVector& v);
    void Rotate(const znVector& n, double angle);  // unit axis through the origin
    void Scale(double s);                          // throws znErrInvMatrix for s = 0
    void Scale3(double sx, double sy, double sz);

    // The point mapped through the matrix (flag non-zero) or its inverse (flag 0), then
    // turned into texture coordinates (u, v, 0) by the kind; planar keeps (x, y, 0).
    znVector MapPoint(const znVector& p, int flag) const;

    // Splits the matrix into scale, rotation (axis, angle) and translation, optionally
    // about a centre (null: none). Returns 0 for a matrix that is not a scaled,
    // possibly mirrored, rotation plus translation within tol and atol.
    int Decompose(znVector& scale, znVector& axis, double& angle, znVector& translation,
                  const znVector* centre, double tol = -1.0, double atol = -1.0) const;

  private:
    double m_[4][4];
    int rigid_;
    int kind_;
};
