// znCvBez3: the cubic Bezier curve, class code 2 of the curve data.
//
//   P(t) = (1-t)^3 P0 + 3t(1-t)^2 P1 + 3t^2(1-t) P2 + t^3 P3,  t in [0, 1].
//
// P0 and P3 are the end points and come back bit for bit from every evaluation at t = 0
// and t = 1; P1 - P0 and P3 - P2 are a third of the end derivatives. Edges of rounded
// shells, the boundary curves of Gregory patches and the cross-boundary direction curves
// of the patch construction carry this data.
//
// Default tolerance (a tolerance argument not above 0): the relative tolerance for
// parametric curves (space type 1 or 2), the distance tolerance for 3D curves. IsOnPlane
// and IsPlanar always default to the distance tolerance.
//
// The circular-arc answer for the default tolerance is cached in flag bits 20 (known) and
// 21 (is an arc); every operation that moves control points in place clears both. The
// queries record it through const access, so curve objects are never defined const
// themselves (references to const are fine).
//
// Curves made by an operation (Clone, ProjectToPlane, MoveEnd, Split, SubCurve, Join) are
// new free data of this class with this curve's space type, owned by the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "znAssert.h"
#include "znCvData.h"

class znCvLine;

// The common part of the Bezier classes: the four control points. Every curve operation
// is left to the complete class.
class znCvBez3Base : public znCvData {
  public:
    static constexpr int kNumPoints = 4;

    // Control point i, 0 to 3.
    const znVector& P(int i) const {
        ZN_ASSERT(0 <= i && i < kNumPoints, "znCvBez3.h", 39);
        return p_[i];
    }
    // The four control points P0 to P3, in order.
    const znVector* Points() const { return p_; }

  protected:
    // Four zero points and no class code: the constructor that fills the points sets it.
    znCvBez3Base() = default;
    znCvBez3Base(const znVector& p0, const znVector& p1, const znVector& p2, const znVector& p3)
        : p_{p0, p1, p2, p3} {}
    ~znCvBez3Base() override = default;

    znVector p_[kNumPoints];
};

class znCvBez3 : public znCvBez3Base {
  public:
    static constexpr int kClassCode = 2;
    // The cached circular-arc answer.
    static constexpr std::uint32_t kArcKnown = 1u << 20;
    static constexpr std::uint32_t kArcYes = 1u << 21;

    znCvBez3(const znVector& p0, const znVector& p1, const znVector& p2, const znVector& p3,
             int spaceType = kSpace3D);
    explicit znCvBez3(const znVector (&p)[kNumPoints], int spaceType = kSpace3D);
    // Reads a "bez3   " record. used gets the bytes taken, or 0 when the buffer ends
    // before the record does (the object is then incomplete and to be discarded).
    // Throws znErrInvFormat on another record name, a space type outside 0 to 2 or a
    // number that is not finite.
    znCvBez3(int text, const char* buf, int len, int& used);
    // The curve with the given end points and end derivatives (the Hermite form):
    // P1 = p0 + d0 / 3, P2 = p3 - d3 / 3.
    static std::unique_ptr<znCvBez3> FromTangents(const znVector& p0, const znVector& d0,
                                                  const znVector& p3, const znVector& d3,
                                                  int spaceType = kSpace3D);
    ~znCvBez3() override = default;

    int Check() const override;
    // The "bez3   " record: tag, space type, P0 to P3.
    std::unique_ptr<char[]> Write(int text, int& length) const override;

    znVector* StartPoint(znVector* out) const override;
    znVector* EndPoint(znVector* out) const override;
    znVector* StartTangent(znVector* out) const override;
    znVector* EndTangent(znVector* out) const override;
    void Evaluate(double t, znVector* point, znVector* first, znVector* second) const override;
    // The component of the second derivative normal to the tangent over the squared speed:
    // towards the centre of curvature, as long as the curvature. Zero where the speed
    // vanishes, and where t is not finite or so far out that the derivatives overflow.
    void CurvatureVector(double t, znVector* out) const override;
    // Newton iteration from startT (hasStart) or from a first-order guess. bounded: the
    // foot must lie on [0, 1] (an end within the distance tolerance counts), and with a
    // maximum distance the point must lie in the curve's box grown by it. t may report a
    // converged parameter a tolerance's worth beyond an end. An iteration that reaches a
    // point or derivative that is not finite answers 0.
    int ProjectPoint(const znVector& point, znVector* foot, double* t, double* distance,
                     int bounded, double maxDistance, int hasStart, double startT) const override;
    // Mode 0: a straight curve gives its two ends, anything else samples by count. Mode 1:
    // by count; a tolerance above the angle tolerance refines the two halves until each
    // is flat within it. Other modes with a tolerance above 0: adaptive chord refinement
    // on a budget of steps given by the count (circular arcs get twice the budget).
    // Outputs given get new arrays; the count is taken by its absolute value.
    void Sample(int mode, int count, znArray<double>* params, znArray<znVector>* points,
                double tol) const override;
    znPolyline Polyline(int mode, int count, double tol) const override;
    // Negative when t1 < t0; NaN when either is not finite.
    double ArcLength(double t0, double t1) const override;
    // (integral of y dz, of z dx, of x dy) over [t0, t1]; summed over a closed loop the
    // loop's vector area. Exact for the cubic.
    znVector AreaVector(double t0, double t1) const override;
    int Degree() const override { return 3; }
    // The box of the control points; its dimension is the space type.
    znBox Box(double tol) const override;
    int QueryFlag() const override { return 0; }
    int IsOnPlane(const znVector& origin, const znVector& normal, double tol) const override;
    int IsPlanar(znVector* point, znVector* normal, double tol) const override;
    // The point of a degenerate curve is P(1/2).
    int IsDegenerate(znVector* point, double tol) const override;
    // 1 when the curve is the segment P0-P3 traversed at constant speed.
    int IsStraight(znVector* start, znVector* end, double tol) const override;
    // IsCircularArc.
    int IsArc(znVector* centre, znVector* xAxis, znVector* yAxis, znVector* normal, double* radius,
              double* sweep, double tol) const override;
    // Same control points in the same order; 0 for data of another class.
    int IsSame(const znCvData& other, double tol) const override;
    // The other curve must be a line (IntersectLine); throws znErrInvCvType otherwise.
    // The arrays given are emptied first.
    int Intersect(const znCvData& other, znArray<znVector>* pointsThis,
                  znArray<znVector>* pointsOther, znArray<double>* tThis, znArray<double>* tOther,
                  double tol) const override;
    std::unique_ptr<znCvData> Clone() const override;
    // Every control point projected along the normal (used as given) onto the plane.
    std::unique_ptr<znCvData> ProjectToPlane(const znVector& origin,
                                             const znVector& normal) const override;
    // The curve with its start (side 1) or end (any other side) at point; with keepTangent
    // the neighbouring inner point moves along, so the end derivative is kept.
    std::unique_ptr<znCvData> MoveEnd(int side, const znVector& point,
                                      int keepTangent = 0) const override;
    // The piece [t0, t1], 0 <= t0 <= t1 <= 1, by subdivision; before is null when t0 is 0
    // and after when t1 is 1. Split(0, 1) reproduces the control points exactly. A range
    // whose ends are not finite gives null with ok 0 and leaves before and after alone.
    std::unique_ptr<znCvData> Split(double t0, double t1, int* ok,
                                    std::unique_ptr<znCvData>* before,
                                    std::unique_ptr<znCvData>* after) const override;
    // The same cubic between t0 and t1 (either may lie outside [0, 1]), reparametrized to
    // [0, 1]. t0 equal to t1, or a result that is not finite, gives null with ok 0.
    std::unique_ptr<znCvData> SubCurve(double t0, double t1, int* ok, double* start,
                                       double* end) const override;
    // Joins pieces cut from one cubic back into it: a ends where this starts, b starts
    // where this ends, with one tangent direction, and together they subdivide one cubic
    // within the default tolerance. tA and tB are where this curve starts and ends on the
    // joined one. Otherwise (also for neighbours of another class) null with ok 0.
    std::unique_ptr<znCvData> Join(const znCvData* a, const znCvData* b, int* ok, double* tA,
                                   double* tB) const override;

    int NumControlPoints() const override { return kNumPoints; }
    // index 0 to 3.
    znVector* ControlPoint(znVector* out, int index) const override;
    znArray<znVector> ControlPoints() const override;

    znCvData& Translate(const znVector& v) override;
    znCvData& Rotate(const znVector& axisPoint, const znVector& axisDir, double angle) override;
    znCvData& Scale(const znVector& centre, double factor) override;
    znCvData& Mirror(const znVector& planePoint, const znVector& unitNormal) override;
    znCvData& Transform(const znMatrix& m) override;
    // The points in the order P3, P2, P1, P0.
    znCvData& Reverse() override;

    // P(t) alone.
    znVector PointAt(double t) const;

    // 1 when the curve is the standard cubic approximation of a circular arc below 180
    // degrees (inner points on the end tangents at the distance that puts P(1/2) on the
    // circle), with its centre, unit start direction, unit second axis, unit normal,
    // radius and angle: the arc is centre + radius (cos a xAxis + sin a yAxis) for a from
    // 0 to the angle. The default tolerance here is 0.001 of the box diagonal, and its
    // answer is cached.
    int IsCircularArc(znVector* centre, znVector* xAxis, znVector* yAxis, znVector* normal,
                      double* radius, double* angle, double tol) const;
    // The points where the curve meets the line: 0 none, 1 the whole curve lies on the
    // line (nothing listed), 3 the meetings listed in ascending order of their start
    // values. The arrays given are emptied first.
    int IntersectLine(const znCvLine& line, znArray<znVector>* pointsThis,
                      znArray<znVector>* pointsLine, znArray<double>* tThis, znArray<double>* tLine,
                      double tol) const;

  private:
    // Changing the control points in place invalidates the cached arc answer.
    void Moved() { ClearFlags(kArcKnown | kArcYes); }
    void SampleByCount(int n, double tol, znArray<double>* params, znArray<znVector>* points) const;
    void SampleAdaptive(std::int64_t count, double tol, znArray<double>* params,
                        znArray<znVector>* points) const;
};

// Composite five-point closed Newton-Cotes (Boole) integration of f over [a, b], a < b:
// (b - a) / accuracy^(1/7) panels, truncated, but at most limit, plus one.
double znIntegrate(double accuracy, double a, double b, int limit, double (*f)(double, void*),
                   void* user);
