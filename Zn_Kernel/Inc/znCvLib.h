// znCvLib: the curve library interface, reached through the world's current curve library
// (znWorld::CurveLibrary). It reads curve elements from "curve  " records and makes them
// from points: straight lines, cubic Beziers and conic arcs, in space or in a surface's
// parameter plane. Every operation returns a new free curve (id 0) on new data.
//
// Slots 10 to 21 are absent in every library of this kernel: they throw znErrNoModule
// ("znCvLib") with lines of their own, so that callers can probe for them. The bodies of
// the provided slots here throw znErrNoModule ("znCvLib", 200 + the slot number) for a
// library that lacks them.
#pragma once

#include <cstdint>

#include "znCurve.h"
#include "znVector.h"

class znSfData;

class znCvLib {
  public:
    virtual ~znCvLib() = default;

    // 1: a curve from a "curve  " record; used gets the bytes taken, 0 when the record is
    // cut short (the curve is then empty).
    virtual znCurve ReadRecord(int text, const char* buf, int len, int& used) const;
    // 2: a line in the surface's parameter plane.
    virtual znCurve MakeLineUV(const znVector& start, const znVector& end, znSfData* base) const;
    // 3: a 3D line.
    virtual znCurve MakeLine(const znVector& start, const znVector& end, double tol) const;
    // 4 to 7: conic arcs from start, apex and end, with a shoulder point or with a weight
    // factor that places the shoulder (1: the circular arc when the apex is equidistant
    // from both ends); in the surface's parameter plane (UV) or in space.
    virtual znCurve MakeArcUV(const znVector& start, const znVector& apex, const znVector& end,
                              double weight, znSfData* base) const;
    virtual znCurve MakeConicUV(const znVector& start, const znVector& apex, const znVector& end,
                                const znVector& shoulder, znSfData* base) const;
    virtual znCurve MakeArc(const znVector& start, const znVector& apex, const znVector& end,
                            double weight, double tol) const;
    virtual znCurve MakeConic(const znVector& start, const znVector& apex, const znVector& end,
                              const znVector& shoulder, double tol) const;
    // 8, 9: cubic Beziers from the four control points in order.
    virtual znCurve MakeBezierUV(const znVector* controlPoints, znSfData* base) const;
    virtual znCurve MakeBezier(const znVector* controlPoints, double tol) const;

    // 10 to 21: absent.
    virtual znCurve Reserved10(const std::intptr_t* words) const;
    virtual znCurve Reserved11(const std::intptr_t* words) const;
    virtual znCurve Reserved12(const std::intptr_t* words) const;
    virtual znCurve Reserved13(const std::intptr_t* words) const;
    virtual znCurve Reserved14(const std::intptr_t* words) const;
    virtual znCurve Reserved15(const std::intptr_t* words) const;
    virtual znCurve Reserved16(const std::intptr_t* words) const;
    virtual znCurve Reserved17(const std::intptr_t* words) const;
    virtual znCurve Reserved18(const std::intptr_t* words) const;
    virtual znCurve Reserved19(const std::intptr_t* words) const;
    virtual znCurve Reserved20(const std::intptr_t* words) const;
    virtual znCurve Reserved21(const std::intptr_t* words) const;

    // 22: the cubic Bezier that approximates the conic arc from start to end with that
    // apex and shoulder; with a base, in the surface's parameter plane.
    virtual znCurve MakeConicBezier(const znVector& start, const znVector& apex,
                                    const znVector& end, const znVector& shoulder, double tol,
                                    znSfData* base) const;
};
