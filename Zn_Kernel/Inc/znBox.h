// The kernel's axis-aligned bounding box with its own tolerance.
//
// A box describes three-dimensional space (space type 0: x, y, z count), the parameter
// plane of a surface (1: x and y count) or the parameter line of a curve (2: x counts).
// Every test treats the box as enlarged by its tolerance. A box is a plain value; the
// default box is the point at the origin, not an empty box.
#pragma once

#include "znVector.h"

class znBox {
  public:
    static constexpr int kSpace3D = 0;
    static constexpr int kSpaceSurface = 1;
    static constexpr int kSpaceCurve = 2;

    // Both corners at the origin, space type 0, the distance tolerance.
    znBox();

    // The box spanned by p and q. tol not above 0 selects the distance tolerance for
    // space type 0 and the relative tolerance for parameter spaces.
    static znBox FromPoints(const znVector& p, const znVector& q, int spaceType, double tol = -1.0);

    const znVector& Min() const { return min_; }
    const znVector& Max() const { return max_; }
    int SpaceType() const { return spaceType_; }
    double Tolerance() const { return tol_; }
    void SetMin(const znVector& p) { min_ = p; }
    void SetMax(const znVector& p) { max_ = p; }
    void SetSpaceType(int spaceType) { spaceType_ = spaceType; }
    void SetTolerance(double tol) { tol_ = tol; }

    void Add(const znVector& p);
    // Contains the other box afterwards, and takes the larger tolerance.
    void Merge(const znBox& b);
    // Moves every used face outward by d (inward for negative d), never past the centre.
    void Expand(double d);
    znVector Center() const;

    int Contains(const znVector& p) const;
    // 0 when the segment from p to q (segment flag non-zero) or the line through them
    // (flag 0) certainly misses the box; 1 otherwise. Conservative.
    int IntersectsSegment(const znVector& p, const znVector& q, int segment) const;
    // 0 when the box lies strictly on one side of the plane through o with normal n.
    int IntersectsPlane(const znVector& o, const znVector& n) const;

  private:
    // Number of coordinates that count: z only in space, y everywhere but on a curve line.
    int Used() const { return spaceType_ == kSpace3D ? 3 : spaceType_ == kSpaceCurve ? 1 : 2; }

    znVector min_;
    znVector max_;
    int spaceType_;
    double tol_;
};
