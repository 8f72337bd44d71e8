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
    // A patch is bounded by four edge curves.
    int NumBoundaryEdges() const { return 4; }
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

    // ---- shape recognition ---------------------------------------------------------------
    // Frame: 1 for a flat rectangle (equal twins) whose control points lie at the thirds of
    // its sides, with the corner P0, the unit u and v axes, the normal and the side lengths.
    // EdgeCurve is the extrusion test: 1 when the patch sweeps a boundary curve along a
    // straight vector; kind 1: the profile P0 P1 P2 P3 moves along v by P12 - P0; kind 3:
    // the profile P12 P8 P4 P0 moves along u by P3 - P0. IsRevolved is the revolution test
    // reduced to what its slots can carry: kind gets the direction code, a to d the axis
    // point, the radial direction, the binormal and the axis direction; i and j are not
    // written (the angle and the profile come from IsRevolution). Without a tolerance above
    // 0 both tests keep their answer in the flag bits, and a query that wants only the code
    // reads it from there.
  public:
    // 1 when the edges v = 0 and v = 1 (code 3) or u = 0 and u = 1 (code 1) are circular
    // arcs about one axis and one profile turns onto the other by the arcs' angle; the
    // profile is the edge u = 0 (code 3) or v = 0 (code 1), a new free curve.
    int IsRevolution(std::unique_ptr<znCvData>* curve, znVector* axisPoint, znVector* radial,
                     znVector* binormal, znVector* axis, double* angle, int* code,
                     double tol) const;
    // ---- end of shape recognition --------------------------------------------------------

    // ---- point projection and triangle mesh ---------------------------------------------
  public:
    // Start values for the projection of q from the corners' tangent planes: 1 when all
    // four corner estimates agree to lie near the patch (or q is a corner), 0 when the
    // nearest of nine sample points had to serve.
    int ProjectStart(const znVector& q, double* u, double* v) const;
    // Newton steps on the tangent planes from (startU, startV), at most 16 x mode of them.
    // 1 and the outputs (each optional) when converged; 0 with nothing written otherwise.
    int ProjectIterate(const znVector& q, double startU, double startV, double limit, int bounded,
                       znVector* foot, double* u, double* v, double* distance, int mode) const;
    // The triangle mesh of an nu x nv grid of this patch (u fastest): two triangles a cell,
    // all cut along the shorter corner diagonal, normals along collapsed edges repaired.
    // normals null: the mesh has none. znErrInvSurface when the arrays do not hold the grid.
    znPolygon MeshFromGrid(int nu, int nv, const znArray<znVector>& points,
                           const znArray<znVector>* normals) const;
    // ---- end of point projection and triangle mesh --------------------------------------

    // ---- grid sampling and refinement ---------------------------------------------------
  public:
    // Uniform samplers. Each writes into a buffer the caller has sized for its grid, in
    // grid order (rows by increasing v, u fastest): (m + 1) x (m + 1) entries at (j / m,
    // i / m) for m >= 1, 25 for the 5 x 5 grid, 10 for the two-line grids. Positions are
    // the patch's up to rounding; normals are the unit Su x Sv, the zero vector where that
    // degenerates (no fallback to other derivatives).
    void GridPoints(int m, znVector* buffer) const;
    void GridNormals(int m, znVector* buffer) const;
    void GridPoints4(znVector* buffer) const;
    void GridNormals4(znVector* buffer) const;
    // The rows v = 0 and v = 1 at u = 0, 1/4, 1/2, 3/4, 1 (5 x 2).
    void BoundaryRowPoints4(znVector* buffer) const;
    void BoundaryRowNormals4(znVector* buffer) const;
    // The columns u = 0 and u = 1 at v = 0, 1/4, 1/2, 3/4, 1 (2 x 5): entries alternate
    // u = 0, u = 1.
    void BoundaryColumnPoints4(znVector* buffer) const;
    void BoundaryColumnNormals4(znVector* buffer) const;

    // The grid of the adaptive mode: whole grid lines are bisected in where a strip of
    // triangles between two neighbouring lines strays from the patch by more than tol.
    // count (not negative) sets the split budget; directionCode is 0, 1 or 3 and says which
    // lines get two passes for one of the others. Outputs may be null; the arrays receive
    // fresh blocks of nu x nv entries.
    void TessellateAdaptive(int* nu, int* nv, znArray<znVector>* params, znArray<znVector>* points,
                            znArray<znVector>* normals, double tol, int count,
                            int directionCode) const;

    // The largest step count (after the sign is dropped) the grid operation takes; a larger
    // one is refused with znErrNoMemory before anything is allocated.
    static constexpr int kMaxGridCount = 1024;
    // ---- end of grid sampling and refinement --------------------------------------------
};
