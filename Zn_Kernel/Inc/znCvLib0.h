// znCvLib0: the level-0 curve library. Stateless: every operation builds a new free curve
// on new data: znCvLine for lines, znCvBez3 for cubic Beziers and conic arcs. 3D curves
// carry the given tolerance; curves in a surface's parameter plane the base surface data.
//
// The absent slots keep the interface's znErrNoModule.
#pragma once

#include "znCvLib.h"

class znCvLib0 : public znCvLib {
  public:
    // Tag, owned and reversed flags, tolerance, data class and, for class 1 or 2, the
    // data's own record. A record cut short gives an empty curve with used 0; another tag
    // throws znErrInvFormat ("znCvLib0", 129); another data class znErrNoModule
    // ("znCvLib0", 174). Class 0 gives a curve without data carrying the owned and
    // reversed flags; a curve on data carries the reversed flag only.
    znCurve ReadRecord(int text, const char* buf, int len, int& used) const override;
    znCurve MakeLineUV(const znVector& start, const znVector& end, znSfData* base) const override;
    znCurve MakeLine(const znVector& start, const znVector& end, double tol) const override;
    znCurve MakeArcUV(const znVector& start, const znVector& apex, const znVector& end,
                      double weight, znSfData* base) const override;
    znCurve MakeConicUV(const znVector& start, const znVector& apex, const znVector& end,
                        const znVector& shoulder, znSfData* base) const override;
    znCurve MakeArc(const znVector& start, const znVector& apex, const znVector& end, double weight,
                    double tol) const override;
    znCurve MakeConic(const znVector& start, const znVector& apex, const znVector& end,
                      const znVector& shoulder, double tol) const override;
    znCurve MakeBezierUV(const znVector* controlPoints, znSfData* base) const override;
    znCurve MakeBezier(const znVector* controlPoints, double tol) const override;
    // The conic arc as a cubic: P0 = start, P3 = end, the inner points on the legs to the
    // apex at k = (4/3) w / (1 + w) of the way, w the arc's middle weight that the
    // shoulder gives. Apex on the chord: the straight cubic through the apex at thirds.
    // znErrInvVector ("znCvLib0"): 69 coincident ends; 75 a straight arc whose shoulder
    // is off the chord; 87 and 91 a shoulder outside the arc's triangle; 93 a shoulder on
    // the line through the apex and an end, which gives no finite weight.
    znCurve MakeConicBezier(const znVector& start, const znVector& apex, const znVector& end,
                            const znVector& shoulder, double tol, znSfData* base) const override;

    // The shoulder of the arc from start to end with that apex and weight factor: the
    // apex itself for coincident ends or an apex on the chord.
    static znVector ArcShoulder(const znVector& start, const znVector& apex, const znVector& end,
                                double weight);
};
