// znSfPlane: the flat surface, class code 1 of the surface data, always 3D.
//
// A bounded rectangle of the plane through O with the orthonormal frame U, V, N
// (U x V = N): plane coordinates X = ou + su x and Y = ov + sv y, and the point
// O + X U + Y V. The unit square of parameters maps onto (x, y) through one of eight
// orientation codes, so that a face's parameterisation can be turned and mirrored
// without moving the plane:
//
//   code  (x, y)            code  (x, y)
//   0     (u, v)            4     (v, u)
//   1     (1 - v, u)        5     (u, 1 - v)
//   2     (1 - u, 1 - v)    6     (1 - v, 1 - u)
//   3     (v, 1 - u)        7     (1 - u, v)
//
// Codes 0 to 3 turn the square by quarter turns; 4 to 7 are their mirror images, whose
// surface normal is -N.
#pragma once

#include <memory>

#include "znSfData.h"

class znCvLine;

class znSfPlane : public znSfData {
  public:
    static constexpr int kClassCode = 1;

    // An empty plane (all zero) for Init to fill.
    znSfPlane();
    // The plane through origin with that normal (taken as given: callers pass a unit
    // vector), a frame chosen from it, the unit square at the origin, code 0.
    znSfPlane(const znVector& origin, const znVector& normal);
    // Reads a "plane  " record. used gets the bytes taken, or 0 when the buffer ends
    // before the record does (the object is then incomplete and to be discarded).
    // Throws znErrInvFormat on another record name or an orientation code outside 0 to 7.
    znSfPlane(int text, const char* buf, int len, int& used);

    // The plane over the rectangle from (ua, va) to (ub, vb) in axis units scaled by the
    // factors; the corner directions choose code 0, 2, 5 or 7, so that S(0, 0) lies at
    // (ua, va).
    void Init(double uFactor, double vFactor, const znVector& O, const znVector& U,
              const znVector& V, const znVector& N, double ua, double va, double ub, double vb);

    double OffsetU() const { return ou_; }
    double OffsetV() const { return ov_; }

    // The base test, then 0 for a sound plane (unit orthonormal frame, positive scales,
    // a code 0 to 7, class code 1), else -1.
    int Check() const override;
    std::unique_ptr<char[]> Write(int text, int& length) const override;
    // Answers 0; the further derivatives are zero vectors.
    int Evaluate(double u, double v, znVector* point, znVector* du, znVector* dv, znVector* normal,
                 znVector* f0, znVector* f1, znVector* f2, znVector* f3, znVector* f4,
                 znVector* f5) const override;
    int Curvature(double u, double v, znVector* point, znVector* dir1, znVector* dir2, double* k1,
                  double* k2) const override;
    // The start values are not needed: the foot on a plane is found directly.
    int ProjectPoint(const znVector& point, znVector* foot, double* u, double* v, double* distance,
                     int inside, double maxDistance, int hasStart, double startU,
                     double startV) const override;
    // The 2 x 2 grid of the corners, whatever the mode, count and tolerance.
    void TessellateGrid(int mode, int count, int* nu, int* nv, znArray<znVector>* params,
                        znArray<znVector>* points, znArray<znVector>* normals,
                        double tol) const override;
    // Two triangles turning counter-clockwise about the surface normal.
    znPolygon TriangleMesh(int mode, int normals, int count, double tol) const override;
    double Area(double ua, double va, double ub, double vb) const override;
    int Degree(int) const override { return 1; }
    znBox Box(double tol) const override;
    int IsEdgeDegenerate(int edge, double tol) const override;
    int EdgeDegeneratePoint(int edge, znVector* point, double tol) const override;
    int Frame(znVector* origin, znVector* uDir, znVector* vDir, znVector* normal, double* uLength,
              double* vLength, double tol) const override;
    int EdgeCurve(std::unique_ptr<znCvData>* curve, znVector* sweep, int* kind,
                  double tol) const override;
    int IsRevolved(int* kind, znVector* a, znVector* b, znVector* c, znVector* d, int* i, int* j,
                   double tol) const override;
    // Planes with the same code, frame, origin, offsets and scales.
    int IsSame(const znSfData& other, double tol) const override;
    std::unique_ptr<znSfData> Clone() const override;
    std::unique_ptr<znSfData> Split(int dir, double t0, double t1, int* ok,
                                    std::unique_ptr<znSfData>* before,
                                    std::unique_ptr<znSfData>* after) const override;
    std::unique_ptr<znSfData> SubSurface(int dir, double t0, double t1, int* ok, double* start,
                                         double* end) const override;
    std::unique_ptr<znSfData> Join(int dir, const znSfData* a, const znSfData* b, int* ok,
                                   double* tA, double* tB) const override;
    std::unique_ptr<znCvData> IsoCurve(int dir, double t) const override;

    znVector* Origin(znVector* out) const override;
    znVector* UAxis(znVector* out) const override;
    znVector* VAxis(znVector* out) const override;
    znVector* Normal(znVector* out) const override;
    double ParamScale(int dir) const override;
    double ParamShift(int dir) const override;
    double ParamStart(int dir) const override;
    double ParamEnd(int dir) const override;
    int Orientation() const override { return code_; }

    znSfData& Translate(const znVector& v) override;
    znSfData& Rotate(const znVector& axisPoint, const znVector& axisDir, double angle) override;
    znSfData& Scale(const znVector& centre, double factor) override;
    znSfData& Mirror(const znVector& planePoint, const znVector& unitNormal) override;
    // Only rigid (orthonormal) matrices keep the frame: any other throws znErrInvSfType
    // and leaves the plane as it was.
    znSfData& Transform(const znMatrix& m) override;
    znSfData& Reverse() override;
    znSfData& RotateParameters(int quarters) override;

    // S(u, v).
    znVector PointAt(double u, double v) const;
    // The parameters of a point (of its foot on the plane).
    void ParamsOf(const znVector& point, double* u, double* v) const;
    // Foot and parameters of a point: 1 when it lies on the plane, 0 above it, 2 below.
    int ProjectPoint(const znVector& point, znVector* foot, double* u, double* v) const;
    // 0 no intersection; 1 the line lies in the plane (or, degenerate, touches it: its
    // midpoint's parameters are written); 3 one crossing point, with t and (u, v).
    int IntersectLine(const znCvLine& line, znVector* point, double* u, double* v, double* t) const;
    // 0 parallel, 1 coincident, 3 crossing: the line's ends are set to a common point p
    // and p + d, d the unit direction of the intersection.
    int IntersectPlane(const znSfPlane& other, znCvLine* line) const;
    // S(0, 0).
    znVector Corner() const;
    // The surface normal: N, or -N for the mirrored codes 4 to 7.
    znVector SurfaceNormal() const { return code_ >= 4 ? -n_ : n_; }

  private:
    // Where parameter direction dir runs: along U (axis 0) or V (axis 1), forwards or
    // backwards.
    struct AxisRun {
        int axis;
        bool backwards;
    };
    AxisRun RunOf(int dir) const;
    double AxisScale(int axis) const { return axis == 0 ? su_ : sv_; }
    double AxisOffset(int axis) const { return axis == 0 ? ou_ : ov_; }
    const znVector& AxisVector(int axis) const { return axis == 0 ? u_ : v_; }
    // The signed unit direction of parameter direction dir.
    znVector DirVector(int dir) const;
    // Plane coordinate of parameter value t in direction dir.
    double AxisCoord(int dir, double t) const;
    // A copy covering [z0, z1] (either order) on the axis of direction dir.
    std::unique_ptr<znSfPlane> Covering(int dir, double z0, double z1) const;
    void Derivatives(znVector* du, znVector* dv) const;

    znVector o_;
    znVector u_;
    znVector v_;
    znVector n_;
    double ou_ = 0.0;
    double ov_ = 0.0;
    double su_ = 0.0;
    double sv_ = 0.0;
    int code_ = 0;
};
