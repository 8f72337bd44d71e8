// znPtLib0: the level-0 point library. Stateless: every operation builds a new free point
// on new point data (id 0, no attributes).
#pragma once

#include "znPtLib.h"

class znPtLib0 : public znPtLib {
  public:
    // Reads the tag, the tolerance, the has-data flag and, when set, the "data   " record.
    // A record cut short gives an empty point with used 0; another tag throws
    // znErrInvFormat ("znPtLib0", 50).
    znPoint ReadRecord(int text, const char* buf, int len, int& used) const override;
    znPoint MakeT(double t, znCvData* base) const override;
    znPoint MakeUV(double u, double v, znSfData* base) const override;
    znPoint MakePoint3(double x, double y, double z, double tol) const override;
    znPoint MakeTFromVector(const znVector& t, znCvData* base) const override;
    znPoint MakeUVFromVector(const znVector& uv, znSfData* base) const override;
    znPoint MakePoint(const znVector& position, double tol) const override;
    // Needs the surface element, which this kernel does not have yet: throws
    // znErrNoModule ("znPtLib0", 250).
    znPoint PointOnSurface(const znSurface& surface, double u, double v) const override;
    // The 3D point at the curve's t with the curve's tolerance, carrying the image
    // (t', 0, 0) on the curve's data, t' mapped through the curve's orientation.
    znPoint PointOnCurve(const znCurve& curve, double t) const override;
};
