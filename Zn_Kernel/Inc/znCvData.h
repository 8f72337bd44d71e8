// znCvData: the curve-data interface (kind 17) through which every consumer reaches
// curve geometry. The line and the cubic Bezier implement it; curve elements wrap it one
// operation at a time. The order of the operations below is binding for every class.
//
// Parameters t run over [0, 1]. Vector outputs are pointers that may be null (nothing is
// written then). A tolerance not above 0 means the data's default tolerance. Curves that
// an operation makes are new free data (id 0, count 0) owned by the caller.
//
// The operations a class does not provide throw znErrNoModule, so that callers can probe
// for optional operations.
#pragma once

#include <cstdint>
#include <memory>

#include "znArray.h"
#include "znBox.h"
#include "znGeomData.h"
#include "znMatrix.h"
#include "znPolyline.h"
#include "znVector.h"

class znCvData : public znGeomData {
  public:
    int Type() const override { return ZN_KIND_CV_DATA; }

    // 0 when sound; throws znErrDestroyed ("znCvData") naming the broken rule.
    virtual int Check() const;
    // A new buffer with the class's data record; its length goes to length.
    virtual std::unique_ptr<char[]> Write(int text, int& length) const = 0;

    virtual znVector* StartPoint(znVector* out) const = 0;
    virtual znVector* EndPoint(znVector* out) const = 0;
    virtual znVector* StartTangent(znVector* out) const = 0;
    virtual znVector* EndTangent(znVector* out) const = 0;
    // Point and first and second derivatives at t; t exactly 0 and 1 give the ends.
    virtual void Evaluate(double t, znVector* point, znVector* first, znVector* second) const = 0;
    virtual void CurvatureVector(double t, znVector* out) const = 0;
    // 1 when a foot was found. bounded: stay within [0, 1]; a maximum distance above 0
    // rejects farther feet; startT is a start value when hasStart is set.
    virtual int ProjectPoint(const znVector& point, znVector* foot, double* t, double* distance,
                             int bounded, double maxDistance, int hasStart,
                             double startT) const = 0;
    // Parameters and points along the curve, uniform by count or adaptive by tolerance.
    virtual void Sample(int mode, int count, znArray<double>* params, znArray<znVector>* points,
                        double tol) const = 0;
    virtual znPolyline Polyline(int mode, int count, double tol) const = 0;
    virtual double ArcLength(double t0, double t1) const = 0;
    // The arc's contribution to a Newell area vector.
    virtual znVector AreaVector(double t0, double t1) const = 0;
    virtual int Degree() const = 0;
    virtual znBox Box(double tol) const = 0;
    virtual int QueryFlag() const = 0;
    virtual int IsOnPlane(const znVector& origin, const znVector& normal, double tol) const = 0;
    virtual int IsPlanar(znVector* point, znVector* normal, double tol) const = 0;
    virtual int IsDegenerate(znVector* point, double tol) const = 0;
    virtual int IsStraight(znVector* start, znVector* end, double tol) const = 0;
    virtual int IsArc(znVector* centre, znVector* xAxis, znVector* yAxis, znVector* normal,
                      double* radius, double* sweep, double tol) const = 0;
    virtual int IsSame(const znCvData& other, double tol) const = 0;
    // 0 none, 1 the curves overlap along a stretch, 3 an intersection appended to the
    // arrays given (points and parameters on this curve and on the other).
    virtual int Intersect(const znCvData& other, znArray<znVector>* pointsThis,
                          znArray<znVector>* pointsOther, znArray<double>* tThis,
                          znArray<double>* tOther, double tol) const = 0;
    virtual std::unique_ptr<znCvData> Clone() const = 0;
    virtual std::unique_ptr<znCvData> ProjectToPlane(const znVector& origin,
                                                     const znVector& normal) const = 0;
    // The curve with its start (side 1) or end (any other side) moved to point. The last
    // argument is the class's own: a Bezier keeps its end tangent when it is set.
    virtual std::unique_ptr<znCvData> MoveEnd(int side, const znVector& point,
                                              int spare = 0) const = 0;
    // The piece [t0, t1]; before = [0, t0] and after = [t1, 1] when asked.
    virtual std::unique_ptr<znCvData> Split(double t0, double t1, int* ok,
                                            std::unique_ptr<znCvData>* before,
                                            std::unique_ptr<znCvData>* after) const = 0;
    // The piece [t0, t1], which may extend the curve; start and end tell where t = 0 and
    // t = 1 of this curve fall on the new one.
    virtual std::unique_ptr<znCvData> SubCurve(double t0, double t1, int* ok, double* start,
                                               double* end) const = 0;
    // One curve made of a, this and b (either may be null) when they are consecutive
    // pieces of one curve of this class; tA and tB are the junctions on it. Otherwise
    // null with ok 0.
    virtual std::unique_ptr<znCvData> Join(const znCvData* a, const znCvData* b, int* ok,
                                           double* tA, double* tB) const = 0;

    virtual int NumControlPoints() const;
    virtual znVector* ControlPoint(znVector* out, int index) const;
    virtual znArray<znVector> ControlPoints() const;
    virtual void ReservedA() const;
    virtual void ReservedB() const;
    virtual int ReservedC(std::intptr_t a, std::intptr_t b, std::intptr_t c) const;

    // In-place motions; each returns this curve.
    virtual znCvData& Translate(const znVector& v) = 0;
    virtual znCvData& Rotate(const znVector& axisPoint, const znVector& axisDir, double angle) = 0;
    virtual znCvData& Scale(const znVector& centre, double factor) = 0;
    virtual znCvData& Mirror(const znVector& planePoint, const znVector& unitNormal) = 0;
    virtual znCvData& Transform(const znMatrix& m) = 0;
    // t becomes 1 - t.
    virtual znCvData& Reverse() = 0;
};
