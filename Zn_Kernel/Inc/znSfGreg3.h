// znSfGreg3: the Gregory patch, class code 2 of the surface data, always 3D.
//
// A bicubic patch over [0, 1] x [0, 1] whose four inner control points each have a twin,
// so that the derivative across the edges u = 0, u = 1 and the one across v = 0, v = 1
// can be set independently:
//
//   S(u, v) = sum Bi(u) Bj(v) P(i + 4j) + f(u, v) W(u, v),   f = 9 A^2 B / (A + B),
//   A = u (1 - u), B = v (1 - v),
//   W = (1 - u)(1 - v) D5 + u (1 - v) D6 + (1 - u) v D9 + u v D10,  Dk = twin - Pk.
//
// P(i + 4j) is the i-th point along u of the j-th row along v; P16 to P19 are the twins
// of P5, P6, P9, P10. An inner point governs the derivative across u = 0 and u = 1, its
// twin the derivative across v = 0 and v = 1. Boundary edges by number:
//
//   edge 1: u = 0, P0 P4 P8 P12     edge 2: u = 1, P3 P7 P11 P15
//   edge 3: v = 0, P0 P1 P2 P3      edge 4: v = 1, P12 P13 P14 P15
//
// Flag bits 20, 21 cache the extrusion answer and 22, 23 the revolution answer (both
// clear: not known; both set: no; the lower alone: yes with direction 1; the upper
// alone: yes with direction 3). The temporary attribute "_%Gr3Box" caches the box of the
// control points. Every operation that moves control points in place drops both caches.
#pragma once

#include <cstdint>
#include <memory>

#include "znAssert.h"
#include "znSfData.h"

// Construction from boundary curves.
class znBound;
class znCurve;
class znSurface;

// The common part of the Gregory classes: the 20 control points. Every surface
// operation is left to the complete class.
class znSfGreg3Base : public znSfData {
  public:
    static constexpr int kNumPoints = 20;

    // Control point i, 0 to 19.
    const znVector& P(int i) const {
        ZN_ASSERT(0 <= i && i < kNumPoints, "znSfGreg3.h", 42);
        return p_[i];
    }
    // The 20 control points P0 to P19, in order.
    const znVector* Points() const { return p_; }

  protected:
    znSfGreg3Base() = default;
    ~znSfGreg3Base() override = default;

    znVector p_[kNumPoints];
};

class znSfGreg3 : public znSfGreg3Base {
  public:
    static constexpr int kClassCode = 2;
    // The cached shape answers.
    static constexpr std::uint32_t kExtrusionLow = 1u << 20;
    static constexpr std::uint32_t kExtrusionHigh = 1u << 21;
    static constexpr std::uint32_t kRevolutionLow = 1u << 22;
    static constexpr std::uint32_t kRevolutionHigh = 1u << 23;
    static constexpr std::uint32_t kShapeCache =
        kExtrusionLow | kExtrusionHigh | kRevolutionLow | kRevolutionHigh;
    // The temporary attribute holding the box of the control points.
    static constexpr const char* kBoxAttr = "_%Gr3Box";

    // innerTwins not 0: P0 to P15 are copied, the twins are set to their inner points
    // (points[16] to points[19] are not read) and the patch is bicubic. innerTwins 0: all
    // 20 points are copied; the patch counts as bicubic only when every twin equals its
    // inner point exactly.
    znSfGreg3(const znVector (&points)[kNumPoints], int innerTwins);
    znSfGreg3(const znVector* points, int innerTwins);
    // The points and the twin flag of other; id, attributes, owner and count are fresh.
    znSfGreg3(const znSfGreg3& other);
    znSfGreg3& operator=(const znSfGreg3&) = delete;
    // Reads a "greg3  " record. used gets the bytes taken, or 0 when the buffer ends
    // before the record does (the object is then incomplete and to be discarded).
    // Throws znErrInvFormat on another record name or a number that is not finite.
    znSfGreg3(int text, const char* buf, int len, int& used);
    ~znSfGreg3() override = default;

    // 1 when every twin is known to equal its inner point (a bicubic Bezier patch).
    int TwinsEqual() const { return twinsEqual_; }

    // The evaluation of a patch given by its 20 points; twinsEqual skips the twin term.
    // Outputs may be null. Corners and edges come exactly from the control points and the
    // edge Bezier curves.
    static void Evaluate(const znVector* points, bool twinsEqual, double u, double v, znVector* P,
                         znVector* Su, znVector* Sv, znVector* N, znVector* Suu, znVector* Suv,
                         znVector* Svu, znVector* Svv, znVector* Nu, znVector* Nv);

    // The base test, then -1 when the twin flag claims equal twins that differ.
    int Check() const override;
    // The "greg3  " record: tag, P0 to P19, twin flag.
    std::unique_ptr<char[]> Write(int text, int& length) const override;
    // f0 to f5 are Suu, Suv, Svu, Svv, Nu, Nv. Answers 0.
    int Evaluate(double u, double v, znVector* point, znVector* du, znVector* dv, znVector* normal,
                 znVector* f0, znVector* f1, znVector* f2, znVector* f3, znVector* f4,
                 znVector* f5) const override;
    // The principal curvatures: point receives the unit normal; 1 at an umbilic point.
    int Curvature(double u, double v, znVector* point, znVector* dir1, znVector* dir2, double* k1,
                  double* k2) const override;
    int PrincipalCurvatures(double u, double v, znVector* normal, znVector* dir1, znVector* dir2,
                            double* k1, double* k2) const;
    int ProjectPoint(const znVector& point, znVector* foot, double* u, double* v, double* distance,
                     int inside, double maxDistance, int hasStart, double startU,
                     double startV) const override;
    void TessellateGrid(int mode, int count, int* nu, int* nv, znArray<znVector>* params,
                        znArray<znVector>* points, znArray<znVector>* normals,
                        double tol) const override;
    znPolygon TriangleMesh(int mode, int normals, int count, double tol) const override;
    double Area(double ua, double va, double ub, double vb) const override;
    int Degree(int) const override { return 3; }
    // The box of the control points, cached in "_%Gr3Box".
    znBox Box(double tol) const override;
    // -1 when the edge's curve is degenerate, else 0.
    int IsEdgeDegenerate(int edge, double tol) const override;
    // 1 and the edge curve's middle point when the edge is degenerate, else 0.
    int EdgeDegeneratePoint(int edge, znVector* point, double tol) const override;
    int Frame(znVector* origin, znVector* uDir, znVector* vDir, znVector* normal, double* uLength,
              double* vLength, double tol) const override;
    int EdgeCurve(std::unique_ptr<znCvData>* curve, znVector* sweep, int* kind,
                  double tol) const override;
    int IsRevolved(int* kind, znVector* a, znVector* b, znVector* c, znVector* d, int* i, int* j,
                   double tol) const override;
    // Gregory patches with the same twin flag whose points agree within the tolerance.
    int IsSame(const znSfData& other, double tol) const override;
    std::unique_ptr<znSfData> Clone() const override;
    // Not supported by the Gregory patch: throw znErrInvSfType.
    std::unique_ptr<znSfData> Split(int dir, double t0, double t1, int* ok,
                                    std::unique_ptr<znSfData>* before,
                                    std::unique_ptr<znSfData>* after) const override;
    std::unique_ptr<znSfData> SubSurface(int dir, double t0, double t1, int* ok, double* start,
                                         double* end) const override;
    std::unique_ptr<znSfData> Join(int dir, const znSfData* a, const znSfData* b, int* ok,
                                   double* tA, double* tB) const override;
    // The boundary curve u = t (direction 1) or v = t (direction 3); t must be exactly 0
    // or 1, else znErrInvSfType.
    std::unique_ptr<znCvData> IsoCurve(int dir, double t) const override;

    // The number of boundary edges, 4.
    int NumControlPoints(int) const override { return 4; }
    // P(i + 4j); with twin not 1 the inner positions give their twins.
    znVector* ControlPoint(znVector* out, int i, int j, int twin) const override;
    // All 20 points, whatever the twin flag says.
    znArray<znVector> ControlPoints() const override;

    znSfData& Translate(const znVector& v) override;
    znSfData& Rotate(const znVector& axisPoint, const znVector& axisDir, double angle) override;
    znSfData& Scale(const znVector& centre, double factor) override;
    znSfData& Mirror(const znVector& planePoint, const znVector& unitNormal) override;
    znSfData& Transform(const znMatrix& m) override;
    // Transposes u and v: the new patch at (u, v) is the old one at (v, u).
    znSfData& Reverse() override;
    // Each quarter turn makes the new patch at (u, v) the old one at (1 - v, u).
    znSfData& RotateParameters(int quarters) override;

    // The four control points of a boundary edge (see above); zero points for any other
    // number.
    void EdgePoints(int edge, znVector (&out)[4]) const;

  private:
    // Moving the points in place invalidates the cached shape answers.
    void ClearShapeCache() { ClearFlags(kShapeCache); }
    // ... and the cached box.
    void Moved();
    void UpdateTwinsEqual();

    int twinsEqual_ = 0;

    // ---- construction from boundary curves ---------------------------------------------
  public:
    // out (free) gets a new patch filling the loop c0, c1, c2, c3: each curve ends where
    // the next begins. c0 runs along u = 0 from v = 1 to v = 0, c1 along v = 0, c2 along
    // u = 1, c3 along v = 1 from u = 1 to u = 0. A partner holds the cross-boundary
    // directions of its side, from the corner where the side ends to where it starts.
    // Partners that are null, owned or without data are made from the neighbouring sides'
    // tangents. Without c3 (null, owned or no data) the loop is three-sided and corners
    // (0, 1), (1, 1) collapse onto the apex. znErrInvCurve for a side without geometry.
    static znSurface& FromBoundary(znSurface& out, const znCurve& c0, const znCurve& c1,
                                   const znCurve& c2, const znCurve* c3, const znCurve* partner0,
                                   const znCurve* partner1, const znCurve* partner2,
                                   const znCurve* partner3);
    // The loop of a four-entry boundary, whose partners run along their curves: entry 3
    // becomes c0, entries 0 to 2 c1 to c3. znErrInvBound for any other number of entries.
    static znSurface& FromBound4(znSurface& out, const znBound& bound);
    // The three-sided loop; partners as FromBoundary takes them, null when absent.
    static znSurface& FromCurves3(znSurface& out, const znCurve& c0, const znCurve& c1,
                                  const znCurve& c2, const znCurve* partner0 = nullptr,
                                  const znCurve* partner1 = nullptr,
                                  const znCurve* partner2 = nullptr);
    // The cross-boundary direction curve made for a side without partner: unit directions
    // perpendicular to the side at both corners, blended linearly; a new free curve.
    static znCurve DefaultCrossCurve(const znCurve& prev, const znCurve& side, const znCurve& next);
    // ---- end of construction from boundary curves --------------------------------------
};
