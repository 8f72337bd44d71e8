// znCvLine: the straight segment, class code 1 of the curve data. P(t) = p0 + t (p1 - p0).
//
// The line's default tolerance (wherever a tolerance argument is not above 0) is the
// relative tolerance for parametric lines and the distance tolerance for 3D lines. The
// control-point and reserved operations keep the interface's znErrNoModule.
#pragma once

#include <memory>

#include "znCvData.h"

class znSfPlane;

class znCvLine : public znCvData {
  public:
    static constexpr int kClassCode = 1;

    znCvLine(const znVector& p0, const znVector& p1, int spaceType = kSpace3D);
    // Reads a "line   " record. used gets the bytes taken, or 0 when the buffer ends
    // before the record does (the object is then incomplete and to be discarded).
    // Throws znErrInvFormat on another record name or a space type outside 0 to 2.
    znCvLine(int text, const char* buf, int len, int& used);

    const znVector& P0() const { return p0_; }
    const znVector& P1() const { return p1_; }
    void SetEnds(const znVector& p0, const znVector& p1) {
        p0_ = p0;
        p1_ = p1;
    }

    int Check() const override;
    std::unique_ptr<char[]> Write(int text, int& length) const override;
    znVector* StartPoint(znVector* out) const override;
    znVector* EndPoint(znVector* out) const override;
    znVector* StartTangent(znVector* out) const override;
    znVector* EndTangent(znVector* out) const override;
    void Evaluate(double t, znVector* point, znVector* first, znVector* second) const override;
    void CurvatureVector(double t, znVector* out) const override;
    // The start value is not needed: the foot of a line is found directly.
    int ProjectPoint(const znVector& point, znVector* foot, double* t, double* distance,
                     int bounded, double maxDistance, int hasStart, double startT) const override;
    // The two ends, whatever the mode, count and tolerance.
    void Sample(int mode, int count, znArray<double>* params, znArray<znVector>* points,
                double tol) const override;
    znPolyline Polyline(int mode, int count, double tol) const override;
    double ArcLength(double t0, double t1) const override;
    znVector AreaVector(double t0, double t1) const override;
    int Degree() const override { return 1; }
    znBox Box(double tol) const override;
    int QueryFlag() const override { return 0; }
    // A tolerance not above 0 means the distance tolerance, whatever the space type.
    int IsOnPlane(const znVector& origin, const znVector& normal, double tol) const override;
    int IsPlanar(znVector* point, znVector* normal, double tol) const override;
    int IsDegenerate(znVector* point, double tol) const override;
    int IsStraight(znVector* start, znVector* end, double tol) const override;
    int IsArc(znVector* centre, znVector* xAxis, znVector* yAxis, znVector* normal, double* radius,
              double* sweep, double tol) const override;
    // Same ends in the same order; 0 for data of another class.
    int IsSame(const znCvData& other, double tol) const override;
    // The other curve must be a line: throws znErrInvCvType for another class.
    int Intersect(const znCvData& other, znArray<znVector>* pointsThis,
                  znArray<znVector>* pointsOther, znArray<double>* tThis, znArray<double>* tOther,
                  double tol) const override;
    std::unique_ptr<znCvData> Clone() const override;
    // A 3D line, whatever the space type of this one.
    std::unique_ptr<znCvData> ProjectToPlane(const znVector& origin,
                                             const znVector& normal) const override;
    std::unique_ptr<znCvData> MoveEnd(int side, const znVector& point,
                                      int spare = 0) const override;
    std::unique_ptr<znCvData> Split(double t0, double t1, int* ok,
                                    std::unique_ptr<znCvData>* before,
                                    std::unique_ptr<znCvData>* after) const override;
    std::unique_ptr<znCvData> SubCurve(double t0, double t1, int* ok, double* start,
                                       double* end) const override;
    // a and b must be lines; anything else is refused like a neighbour that does not fit.
    std::unique_ptr<znCvData> Join(const znCvData* a, const znCvData* b, int* ok, double* tA,
                                   double* tB) const override;
    znCvData& Translate(const znVector& v) override;
    znCvData& Rotate(const znVector& axisPoint, const znVector& axisDir, double angle) override;
    znCvData& Scale(const znVector& centre, double factor) override;
    znCvData& Mirror(const znVector& planePoint, const znVector& unitNormal) override;
    znCvData& Transform(const znMatrix& m) override;
    znCvData& Reverse() override;

    // P(t); exactly p0 and p1 at t = 0 and t = 1.
    znVector Evaluate(double t) const;
    // The foot of point on the infinite line and its parameter; 0 when the point lies
    // farther from the line than the default tolerance. Without ends, otherwise 1 with
    // the raw parameter. With ends: 1 when the foot is an end (t clamped to [0, 1]),
    // 2 when it lies between them, else 0.
    int Locate(const znVector& point, znVector* foot, double* t, int ends) const;
    // Closest approach of the two infinite lines: 0 parallel and apart, 1 parallel and
    // coincident; otherwise the closest points and their parameters are written and the
    // answer is 3 when they coincide, -1 when not.
    int IntersectLine(const znCvLine& other, znVector* pointThis, znVector* pointOther,
                      double* tThis, double* tOther) const;
    // The plane's intersection with this line.
    int IntersectPlane(const znSfPlane& plane, znVector* point, double* t, double* u,
                       double* v) const;

  private:
    znVector p0_;
    znVector p1_;
};
