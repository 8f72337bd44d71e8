// znCross: the cross library interface, reached through the world's current cross library
// (znWorld::CrossLibrary). It answers incidence questions between geometric elements
// within their tolerances: do two points coincide, does a point lie on a curve, on a
// surface, inside a closed sequence of curves, inside a region with holes.
//
// Answers are small integers: 0 no incidence, 1 incidence on the boundary (an end of a
// curve, a curve of a sequence, the boundary of a surface; for two points: they coincide),
// 2 incidence in the interior. Most operations can also hand back a coincidence point: a
// free point element at the incidence position whose parametric images give the position
// on the curve or surface concerned. A coincidence point given is reset first (it must be
// free) and filled only when the answer is not 0.
//
// The bodies of the provided slots here throw znErrNoModule ("znCross", 200 + the slot
// number) for a library that lacks them; slots 6 to 12 are absent in every library of
// this kernel and throw znErrNoModule with lines of their own.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znBound.h"
#include "znVector.h"

class znCurve;
class znPoint;
class znSurface;

class znCross {
  public:
    virtual ~znCross() = default;

    // 1: whether two points of one space and base coincide; the mean point, each position
    // weighted by its own tolerance, goes to out.
    virtual int PointPoint(const znPoint& a, const znPoint& b, znPoint* out) const;
    // 2: whether the point lies on the curve: 1 at an end, 2 between them.
    virtual int CurvePoint(const znCurve& curve, const znPoint& p, znPoint* out) const;
    // 3: whether the 3D point lies on the surface: 1 on its boundary (for a face surface,
    // on one of its loops, only the outer one with outerOnly set), 2 inside.
    virtual int SurfacePoint(const znSurface& surface, const znPoint& p, znPoint* out,
                             int outerOnly) const;
    // 4: where the point lies against a region: the first boundary outside, the others
    // holes. normal, when given and not zero, is the region's normal; the one used is
    // stored back. skip leaves the boundary test out; planar tells that the region and the
    // point lie in one plane already.
    virtual int ClassifyPoint(const znArray<znBound>& bounds, const znPoint& p, znPoint* out,
                              znVector* normal, int skip, int planar) const;
    // 5: where the point lies against one closed sequence of curves, as slot 4.
    virtual int PointInSequence(const znBound& bound, const znPoint& p, znPoint* out,
                                znVector* normal, int skip, int planar) const;

    // 6 to 12: absent.
    virtual int Reserved6(const std::intptr_t* words) const;
    virtual int Reserved7(const std::intptr_t* words) const;
    virtual int Reserved8(const std::intptr_t* words) const;
    virtual int Reserved9(const std::intptr_t* words) const;
    virtual int Reserved10(const std::intptr_t* words) const;
    virtual int Reserved11(const std::intptr_t* words) const;
    virtual int Reserved12(const std::intptr_t* words) const;
};
