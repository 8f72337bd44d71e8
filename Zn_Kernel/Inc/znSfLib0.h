// znSfLib0: the level-0 surface library. Stateless: every operation builds a new free
// surface on new data. Planes are znSfPlane.
//
// The loop division and filling and the Gregory patches come with the free-form
// surfaces; until then those slots keep the interface's znErrNoModule, and so do the
// absent slots.
#pragma once

#include "znSfLib.h"

class znSfPlane;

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

    // ---- splitting loops at reflex corners -------------------------------------------------
    // A loop is cut from a corner that turns the wrong way (or a smooth junction bending
    // away from the inside) to a vertex on the far side, and both halves again, until no
    // such corner is left or no cut is acceptable. Cut mode 2 cuts with straight lines,
    // mode 6 with cubics that leave and reach the loop along its tangent planes. The
    // pieces hold copies of the input's curve elements and partners (sharing their data)
    // and its corner vectors; the cuts are new free curves without partners.

    // The pieces of the loop in depth-first order; a loop of fewer than three curves is
    // the only piece.
    static znArray<znBound> SplitLoop(const znBound& loop, int cutMode);
    // Appends the pieces of the loop to out.
    static void SplitAtReflexCorners(const znBound& loop, int cutMode, znArray<znBound>& out);
    // The first vertex from index first on that needs a cut, and its cutting frame: origin
    // the vertex, u axis the cut direction, normal the plane normal across the cut. 0 when
    // there is none (outputs untouched).
    static int FindReflexCorner(const znBound& loop, int first, int* corner, znSfPlane* frame);
    // 1 when dir leaves a vertex through the angle swept counter-clockwise about normal
    // from the leaving tangent to the reversed arriving tangent.
    static int IsInsideCorner(const znVector& dir, const znVector& tangentIn,
                              const znVector& tangentOut, const znVector& normal);
    // 1 when the chord between the start points of curves corner and target leaves both
    // vertices inwards.
    static int IsChordInside(const znBound& loop, const znVector& normal, int corner, int target);
    // 1 when the curve crosses the frame (short of its end point), with the crossing and
    // its frame parameters; outputs may be null.
    static int CrossPlane(const znSfPlane& frame, const znCurve& curve, znVector* point, double* u,
                          double* v);
    // ---- end of splitting loops ------------------------------------------------------------
};
