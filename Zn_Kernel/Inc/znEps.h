// The kernel's numeric tolerances.
//
// One object per world, published through zn_Eps. Every geometric test that asks
// whether a value is zero, whether two values are equal or whether a vector has unit
// length takes its tolerance from here unless the caller passes one: a negative
// tolerance argument means "use the tolerance object's value".
#pragma once

#include <cmath>
#include <memory>

#include "znArray.h"
#include "znAssert.h"

class znEps {
  public:
    // 1/sqrt(3) as a literal: three coordinates each within distance x this bound give a
    // length within the distance. A computed value could differ in the last bit.
    static constexpr double kCoordFactor = 0.5773502691896257;
    static constexpr double kE0 = 1e-15;

    znEps();

    // The object used for defaults: the world's, or built-in defaults while no world
    // has published one, so that kernel code never reads through a null pointer.
    static const znEps& Current();

    // Validates and sets the tolerances from a model size, a distance tolerance and an
    // angle tolerance (angle not above 0: the square root of the distance), then resets
    // both stacks to one entry each. With size and distance both not above 0 only the
    // stacks are reset. Throws znErrInvEps and changes nothing when a value is refused.
    void SetTolerance(double size, double distance, double angle);

    // Scoped overrides, to be paired by the caller. Push returns the value pushed (the
    // previous tolerance); pop returns the tolerance current before the pop. A pop on an
    // empty stack leaves the tolerance unchanged.
    double PushTolerance(double t);
    double PopTolerance();
    double PushTolerance2(double t);
    double PopTolerance2();
    // Sets the element tolerance to t, as making a model current does, and returns the
    // previous one. The stack is left alone: an open push keeps its saved value, so its
    // pop restores the tolerance from before the push, and the change holds outside it.
    double SetElemTol(double t);

    // Gauss-Jordan inversion with partial pivoting of the n x n row-major matrix m,
    // which is consumed. Pivot tolerance tol, or the relative tolerance when tol < 0.
    // Returns null when the matrix is singular at that tolerance.
    std::unique_ptr<double[]> Invert(double* m, int n, double tol) const;

    // |a| <= t, t = tol or the distance tolerance when tol < 0.
    int IsZero(double a, double tol = -1.0) const {
        const double t = tol < 0.0 ? dist_ : tol;
        return std::fabs(a) <= t ? 1 : 0;
    }

    // |a| <= t x t for a squared quantity a; the stored square serves the distance
    // tolerance so that squared and unsquared tests agree exactly at the boundary.
    int IsZero2(double a, double tol = -1.0) const {
        const double t2 = (tol < 0.0 || tol == dist_) ? dist2_ : tol * tol;
        return std::fabs(a) <= t2 ? 1 : 0;
    }

    // Whether the squared length r1 belongs to the length r2, to first order:
    // |r1 - r2^2| <= 2 r2 e, e = eps or the distance tolerance when eps < 0.
    int IsSame21(double r1, double r2, double eps) const {
        ZN_ASSERT(r1 >= 0.0 && r2 >= 0.0, "znEps", 608);
        const double e = eps < 0.0 ? dist_ : eps;
        return std::fabs(r1 - r2 * r2) <= 2.0 * r2 * e ? 1 : 0;
    }

    double DistTol() const { return dist_; }       // distance tolerance
    double DistTol2() const { return dist2_; }     // its square
    double CoordTol() const { return coord_; }     // per-coordinate bound
    double AngleTol() const { return angle_; }     // angle tolerance
    double RelTol() const { return rel_; }         // relative tolerance
    double DirRatio() const { return dirRatio_; }  // relative / distance
    double ElemTol() const { return elem_; }       // smallest own tolerance of elements

    // Sizes of the two stacks; their top entries are the values a pop restores.
    int DistStackSize() const { return distStack_.Size(); }
    int ElemStackSize() const { return elemStack_.Size(); }

    // Numeric zero: the tolerance of unit-length assertions and frame orthogonality.
    // Public because callers read and adjust it directly.
    double e0 = kE0;

  private:
    void SetDist(double t) {
        dist_ = t;
        dist2_ = t * t;
        coord_ = t * kCoordFactor;
    }

    double dist_ = 1e-6;
    double dist2_ = 1e-12;
    double coord_ = 5.773502691896257e-07;
    double angle_ = 0.001;
    double rel_ = 1e-9;
    double dirRatio_ = 0.001;
    double elem_ = 1e-6;
    znArray<double> distStack_;
    znArray<double> elemStack_;
};

// The current world's tolerance object; null while no world is open.
extern znEps* zn_Eps;
