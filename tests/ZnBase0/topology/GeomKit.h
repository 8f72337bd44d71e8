// Geometry for the tests of the point, curve and surface primitives: data of the classes
// the raw module registers and shares, and free elements built on them.
#pragma once

#include <memory>

#include "znCurve.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znSfPlane.h"
#include "znSurface.h"

namespace geomtest {

// Surface data of the one class whose unowned surfaces the raw module registers.
class SharedPlane : public znSfPlane {
  public:
    SharedPlane() : znSfPlane(znVector(0, 0, 0), znVector(0, 0, 1)) { SetClassCode(3); }
    std::unique_ptr<znSfData> Clone() const override { return std::make_unique<SharedPlane>(); }
};

inline znSurface* NewSurface(bool withData) {
    return withData ? new znSurface(new SharedPlane) : new znSurface;
}

inline znCurve* NewCurve(bool withData, double tol = 0.01, double x = 1.0) {
    if (!withData) return new znCurve;
    return new znCurve(
        new znCvBez3(znVector(0, 0, 0), znVector(x, 1, 0), znVector(2, 1, 0), znVector(3, 0, 0)),
        tol);
}

inline znPoint* NewPoint(bool withData, double x = 1.0, double tol = 0.01) {
    return withData ? new znPoint(new znPtData(znVector(x, 2, 3)), tol) : new znPoint;
}

}  // namespace geomtest
