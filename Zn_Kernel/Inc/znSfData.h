// znSfData: the surface-data interface (kind 18) through which every consumer reaches
// surface geometry. The plane and the Gregory patch implement it; surface elements wrap
// it one operation at a time. The order of the operations below is binding for every
// class.
//
// Parameters (u, v) run over the unit square; parameter directions are named 1 (u) and
// 3 (v). Vector outputs are pointers that may be null (nothing is written then). Surfaces
// and curves that an operation makes are new free data (id 0, count 0) owned by the
// caller.
//
// The operations a class does not provide throw znErrNoModule, so that callers can probe
// for optional operations.
#pragma once

#include <cstdint>
#include <memory>

#include "znArray.h"
#include "znBox.h"
#include "znCvData.h"
#include "znGeomData.h"
#include "znMatrix.h"
#include "znPolygon.h"
#include "znVector.h"

class znSfData : public znGeomData {
  public:
    static constexpr int kDirU = 1;
    static constexpr int kDirV = 3;

    int Type() const override { return ZN_KIND_SF_DATA; }

    // 0 when sound; throws znErrDestroyed ("znSfData") naming a broken header rule; the
    // classes add their own test (answering -1).
    virtual int Check() const;
    virtual std::unique_ptr<char[]> Write(int text, int& length) const = 0;

    // Point, first derivatives and unit normal at (u, v); f0 to f5 are the further
    // derivatives of the free-form classes.
    virtual int Evaluate(double u, double v, znVector* point, znVector* du, znVector* dv,
                         znVector* normal, znVector* f0, znVector* f1, znVector* f2, znVector* f3,
                         znVector* f4, znVector* f5) const = 0;
    virtual int Curvature(double u, double v, znVector* point, znVector* dir1, znVector* dir2,
                          double* k1, double* k2) const = 0;
    // 1 when a foot was found. inside: (u, v) must lie in the unit square; a maximum
    // distance above 0 rejects farther feet; (startU, startV) is a start value when
    // hasStart is set.
    virtual int ProjectPoint(const znVector& point, znVector* foot, double* u, double* v,
                             double* distance, int inside, double maxDistance, int hasStart,
                             double startU, double startV) const = 0;
    // A grid of nu x nv samples, u running fastest; parameters as (u, v, 0).
    virtual void TessellateGrid(int mode, int count, int* nu, int* nv, znArray<znVector>* params,
                                znArray<znVector>* points, znArray<znVector>* normals,
                                double tol) const = 0;
    virtual znPolygon TriangleMesh(int mode, int normals, int count, double tol) const = 0;
    // Area of the parameter rectangle between the two corners.
    virtual double Area(double ua, double va, double ub, double vb) const = 0;
    virtual int Degree(int dir) const = 0;
    virtual znBox Box(double tol) const = 0;
    virtual int IsEdgeDegenerate(int edge, double tol) const = 0;
    virtual int EdgeDegeneratePoint(int edge, znVector* point, double tol) const = 0;
    // Corner, unit edge directions, normal and edge lengths of a flat four-sided surface.
    virtual int Frame(znVector* origin, znVector* uDir, znVector* vDir, znVector* normal,
                      double* uLength, double* vLength, double tol) const = 0;
    // 1 when the surface sweeps its v = 0 edge along a vector; kind 1 (plane) or 3.
    virtual int EdgeCurve(std::unique_ptr<znCvData>* curve, znVector* sweep, int* kind,
                          double tol) const = 0;
    virtual int IsRevolved(int* kind, znVector* a, znVector* b, znVector* c, znVector* d, int* i,
                           int* j, double tol) const = 0;
    virtual int IsSame(const znSfData& other, double tol) const = 0;
    virtual std::unique_ptr<znSfData> Clone() const = 0;
    // The piece between t0 and t1 in direction dir, or null.
    virtual std::unique_ptr<znSfData> Split(int dir, double t0, double t1, int* ok,
                                            std::unique_ptr<znSfData>* before,
                                            std::unique_ptr<znSfData>* after) const = 0;
    virtual std::unique_ptr<znSfData> SubSurface(int dir, double t0, double t1, int* ok,
                                                 double* start, double* end) const = 0;
    virtual std::unique_ptr<znSfData> Join(int dir, const znSfData* a, const znSfData* b, int* ok,
                                           double* tA, double* tB) const = 0;
    // The curve at u = t (direction 1) or v = t (any other direction).
    virtual std::unique_ptr<znCvData> IsoCurve(int dir, double t) const = 0;

    // Plane-only operations.
    virtual znVector* Origin(znVector* out) const;
    virtual znVector* UAxis(znVector* out) const;
    virtual znVector* VAxis(znVector* out) const;
    virtual znVector* Normal(znVector* out) const;
    virtual double ParamScale(int dir) const;
    virtual double ParamShift(int dir) const;
    virtual double ParamStart(int dir) const;
    virtual double ParamEnd(int dir) const;
    virtual int Orientation() const;

    // Control points of the free-form classes.
    virtual int NumControlPoints(int dir) const;
    virtual znVector* ControlPoint(znVector* out, int i, int j, int twin) const;
    virtual znArray<znVector> ControlPoints() const;

    virtual void ReservedA() const;
    virtual void ReservedB() const;
    virtual int ReservedC(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d,
                          std::intptr_t e, std::intptr_t f) const;

    // In-place changes; each returns this surface.
    virtual znSfData& Translate(const znVector& v) = 0;
    virtual znSfData& Rotate(const znVector& axisPoint, const znVector& axisDir, double angle) = 0;
    virtual znSfData& Scale(const znVector& centre, double factor) = 0;
    virtual znSfData& Mirror(const znVector& planePoint, const znVector& unitNormal) = 0;
    virtual znSfData& Transform(const znMatrix& m) = 0;
    // The normal turns over.
    virtual znSfData& Reverse() = 0;
    // The parameter square turns by that many quarters.
    virtual znSfData& RotateParameters(int quarters) = 0;
};
