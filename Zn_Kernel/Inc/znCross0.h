// znCross0: the level-0 cross library. It has no state.
//
// Level-0 restriction: while this object is the world's current cross library, curves and
// surfaces whose data belong to a class that no level-0 library provides (class 3) are
// refused with znErrInvCvType or znErrInvSfType.
//
// Errors (file "znCross0"), raised before any answer, after the coincidence point has
// been reset: znErrInvSpType for different space types (lines 56, 108, 257, 457),
// znErrInvSfData for different base surfaces (58, 110), znErrInvCvData for different base
// curves (60), znErrInvCvType (105) and znErrInvSfType (282) for the level-0 restriction.
#pragma once

#include "znCross.h"

class znCross0 : public znCross {
  public:
    int PointPoint(const znPoint& a, const znPoint& b, znPoint* out) const override;
    // A registered curve is tried against the points of its edge's vertices first.
    int CurvePoint(const znCurve& curve, const znPoint& p, znPoint* out) const override;
    int SurfacePoint(const znSurface& surface, const znPoint& p, znPoint* out,
                     int outerOnly) const override;
    int ClassifyPoint(const znArray<znBound>& bounds, const znPoint& p, znPoint* out,
                      znVector* normal, int skip, int planar) const override;
    // Ray casting in the plane of the sequence; a ray that grazes a curve end, overlaps a
    // curve or runs along a crossing tangent is replaced by one aimed at another curve.
    int PointInSequence(const znBound& bound, const znPoint& p, znPoint* out, znVector* normal,
                        int skip, int planar) const override;
};
