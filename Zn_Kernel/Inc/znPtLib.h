// znPtLib: the point library interface, reached through the world's current point library
// (znWorld::PointLibrary). It makes and reads point elements; every operation returns a
// new free point (id 0) on new data.
//
// The level-0 library provides every operation. The bodies here throw znErrNoModule
// ("znPtLib", 30 + the slot number), so that a library that lacks one can be probed.
#pragma once

#include "znPoint.h"
#include "znVector.h"

class znCurve;
class znCvData;
class znSfData;
class znSurface;

class znPtLib {
  public:
    virtual ~znPtLib() = default;

    // 1: a point from a "point  " record; used gets the bytes taken, 0 when the record is
    // cut short (the point is then empty).
    virtual znPoint ReadRecord(int text, const char* buf, int len, int& used) const;
    // 2: a curve-parameter point (t, 0, 0) on the base curve data.
    virtual znPoint MakeT(double t, znCvData* base) const;
    // 3: a surface-parameter point (u, v, 0) on the base surface data.
    virtual znPoint MakeUV(double u, double v, znSfData* base) const;
    // 4: a 3D point with the tolerance (raised to the minimum element tolerance).
    virtual znPoint MakePoint3(double x, double y, double z, double tol) const;
    // 5: a curve-parameter point with the vector's three coordinates.
    virtual znPoint MakeTFromVector(const znVector& t, znCvData* base) const;
    // 6: a surface-parameter point with the vector's three coordinates.
    virtual znPoint MakeUVFromVector(const znVector& uv, znSfData* base) const;
    // 7: a 3D point at the vector.
    virtual znPoint MakePoint(const znVector& position, double tol) const;
    // 8: the 3D point at the surface's (u, v), carrying its surface-parameter image.
    virtual znPoint PointOnSurface(const znSurface& surface, double u, double v) const;
    // 9: the 3D point at the curve's t, carrying its curve-parameter image.
    virtual znPoint PointOnCurve(const znCurve& curve, double t) const;
};
