// znSfLib0: the level-0 surface library. Stateless: every operation builds a new free
// surface on new data. Planes are znSfPlane.
//
// The loop division and filling and the Gregory patches come with the free-form
// surfaces; until then those slots keep the interface's znErrNoModule, and so do the
// absent slots.
#pragma once

#include "znSfLib.h"

class znSfLib0 : public znSfLib {
  public:
    // Tag, owned and reversed flags, data class and, for class 1, the plane's own record.
    // A record cut short gives an empty surface with used 0; another tag throws
    // znErrInvFormat ("znSfLib0Base", 55); a data class this library cannot read
    // znErrNoModule ("znSfLib0Base", 93). Class 0 gives a surface without data carrying
    // the owned and reversed flags; a surface on data carries the reversed flag only.
    znSurface ReadRecord(int text, const char* buf, int len, int& used) const override;
    znSurface MakePlane(double uFactor, double vFactor, const znVector& origin,
                        const znVector& uAxis, const znVector& vAxis, const znVector& normal,
                        double ua, double va, double ub, double vb) const override;
    znSurface MakePlaneByNormal(const znVector& origin, const znVector& normal) const override;
};
