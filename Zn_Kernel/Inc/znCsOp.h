// The curve-shape operation interface: operations on shells with a curve shape (wire
// shells). The five shell transforms and KillShell are the surface-shape module's own
// routines, reachable from here as well.
//
// An operation a module does not provide throws znErrNoModule ("znCsOp"), so callers can
// probe for operations that are not there yet.
#pragma once

#include "znArray.h"

class znBound;
class znCs;
class znCurve;
class znMatrix;
class znPoint;
class znPolyline;
class znShapeElem;
class znSs;
class znVector;

class znCsOp {
  public:
    virtual ~znCsOp() = default;

    virtual void SaveCs(const znArray<znCs*>& shapes, const char* path, int text, int option);
    // text and option, when given, receive the file's two format bits.
    virtual znArray<znCs*> LoadCs(const char* path, int* text, int* option);
    // pointMap, when given, turns on indexed mode and receives one point per input point.
    virtual znArray<znCs*> MakeCsFromPolylines(const znPolyline& set, double distance, int kind,
                                               znArray<znPoint*>* pointMap);
    virtual znArray<znCs*> MakeCsFromCvSeqs(const znArray<znBound>& sequences, double distance,
                                            int kind);
    virtual void KillShell(znShapeElem* shape);
    // The copy's CS element, or null when the copy's shape element is not a CS.
    virtual znCs* CopyCs(znCs* shape);
    virtual void MoveShell(znShapeElem* shape, const znVector& offset);
    virtual void RotateShell(znShapeElem* shape, const znVector& centre, const znVector& axis,
                             double angle);
    virtual void ScaleShell(znShapeElem* shape, const znVector& centre, double factor);
    virtual void MirrorShell(znShapeElem* shape, const znVector& point, const znVector& normal);
    virtual void TransformShell(znShapeElem* shape, const znMatrix& matrix);
    virtual znArray<znCs*> EditCs(const znArray<znCurve*>& edges);
    virtual znArray<znCs*> MergeShells(const znArray<znCs*>& shapes, double distance);
    virtual znArray<znCs*> FaceSetToCs(znSs* shape);

    // Slots kept free at the end of the order; always znErrNoModule.
    virtual void Reserved15();
    virtual void Reserved16();
    virtual void Reserved17();
    virtual void Reserved18();
};
