// znCurve (kind 20): the curve element, the handle through which the kernel and the
// application use curve geometry. It wraps shared curve data (a line, a cubic Bezier, or
// none) and adds what the shared data cannot know:
// - its orientation: a reversed curve (flag 0x200) runs from the data's end to its start,
//   parameter t of the element being 1 - t of the data;
// - its tolerance;
// - ownership: a registered curve with flag 0x100 stands for the straight line between
//   the points of its edge's two vertices. It keeps no geometry of its own; its data is a
//   cache of that line, built on demand and, while use counting is on (world mode bit 0x2
//   clear), dropped when the last use ends, so that each use sees the vertices where they
//   are now;
// - its place in the model: a free curve has id 0; a registered curve has an id, sits in
//   its model's curve list and is tied to one edge, its link.
//
// Tolerance, the first rule that applies: parametric data (not owned) the relative
// tolerance; owned, the model's tolerance; no data, the distance tolerance; else the
// stored one. A tolerance given to a constructor or a copy is stored raised to the
// minimum element tolerance; a curve without data stores 0.
//
// Image chain: a free 3D curve may carry free curves that express it in the parameter
// plane of surfaces, linked from it through the link field, each naming the head. The
// head owns them.
//
// Every query makes the owned data, begins a use, asks its data, maps the answer for a
// reversed curve and ends the use, also when an error passes. A curve without data (and
// an owned one whose edge cannot give a line) answers no geometry: vector answers are
// null with the outputs untouched, numbers 0, arrays empty.
//
// Registered curves change only through the Euler operators: assignment and the in-place
// changes throw znErrPermElem.
#pragma once

#include <cstdint>
#include <memory>

#include "znArray.h"
#include "znBox.h"
#include "znCvData.h"
#include "znGeomElem.h"
#include "znPolyline.h"
#include "znVector.h"

class znPoint;
class znSfData;
class znSurface;

class znCurve : public znGeomElem {
  public:
    // No data, tolerance 0.
    znCurve() = default;
    // Holds the data; the tolerance is stored by the rule above.
    znCurve(znCvData* data, double tol);
    // Parametric data: holds the data and the base, when given.
    znCurve(znCvData* data, znGeomData* base);
    // Parametric data: as (data, base); 3D data: as (data, tol); no data: nothing held.
    znCurve(znCvData* data, znGeomData* base, double tol);
    // A free copy (with images) sharing the data, with the source's attributes of the
    // unrecorded classes.
    znCurve(const znCurve& other);
    ~znCurve() override;
    // znErrPermElem ("znCurve", 580) when this curve is registered; otherwise releases
    // this curve and copies as the copy constructor does.
    znCurve& operator=(const znCurve& other);

    int Type() const override { return ZN_KIND_CURVE; }

    znCvData* Data() const { return static_cast<znCvData*>(GeomData()); }

    // Shares the source's data (building an owned source's line first): the reversed flag
    // is copied, the owned flag only for an owned source that has no edge to give it a
    // line (its copy is the same owned header). Parametric data: the base of a free
    // surface-parameter source; an owned source: its tolerance (the model's), stored by
    // the rule of copies; else the stored one.
    // Unless withoutImages, a 3D source's images are copied. An error while copying
    // images releases this curve and passes on.
    void Assign(const znCurve& src, int withoutImages);
    // Drops data, base and images (deleted), clears the links and the reversed flag.
    void Release();

    // ---- owned data and uses -------------------------------------------------------------

    // Builds the line of an owned curve that has no data from the point positions of its
    // edge's vertices. Nothing for any other curve, or for an owned curve without edge.
    // znErrInvEdge ("znCurve", 155) when the edge lacks a half-edge, vertex or point.
    void MakeOwnedData() const;
    // Begins a use of an owned curve with data: znErrOverflow ("znCurve", 68) when 15
    // uses are open already. Nothing while world mode bit 0x2 is set.
    void BeginUse() const;
    // Ends a use; the last one drops the owned data.
    void EndUse() const;
    void DropOwnedData();

    double Tolerance() const;
    // Sets the own tolerance of a curve with 3D data exactly to tol, registered or not: a
    // model's tolerance change gives its curves the model's value, which the element
    // tolerance of another current model must not raise. Other curves are left alone.
    void SetOwnTolerance(double tol);

    // ---- lists, images and small queries -------------------------------------------------

    // The next curve of the model's curve list; null at the end or without owner.
    znCurve* NextInModel() const;
    // The next image of a free curve; null for a registered curve.
    znCurve* NextTemp() const;
    znCurve* Head() const { return static_cast<znCurve*>(head_); }
    // Takes an image out of its head's chain; returns its predecessor.
    znCurve* UnlinkImage();
    // The base of a free, not owned curve with surface-parameter data; null otherwise.
    znSfData* BaseSurfaceData() const;
    // The data's class; 1 without data or for an owned curve.
    int DataClass() const;
    // 0 no data, owned, class 1 or 2; 1 class 3; -1 any other class.
    int DataKind() const;
    double MapParam(double t) const { return IsReversed() ? 1.0 - t : t; }
    // With an edge as link: the points of the vertices of its first and second half-edges
    // and the surfaces of the faces on both sides; otherwise all null. Null outs skipped.
    void OwnerContext(znPoint** start, znPoint** end, znSurface** surface,
                      znSurface** otherSurface) const;

    // ---- geometry ------------------------------------------------------------------------

    znVector* StartPoint(znVector* out) const;
    znVector* EndPoint(znVector* out) const;
    znVector* StartTangent(znVector* out) const;
    znVector* EndTangent(znVector* out) const;
    // A reversed curve negates the first derivative; the second derivative is the data's
    // at 1 - t, which the reversal leaves unchanged.
    void Evaluate(double t, znVector* point, znVector* first, znVector* second) const;
    void CurvatureVector(double t, znVector* out) const;
    int ProjectPoint(const znVector& point, znVector* foot, double* t, double* distance,
                     int bounded, double maxDistance, int hasStart, double startT) const;
    // Reversed: both arrays in element order, parameters rising.
    void Sample(int mode, int count, znArray<double>* params, znArray<znVector>* points,
                double tol) const;
    // Signed: negative for t0 > t1.
    double ArcLength(double t0, double t1) const;
    znVector AreaVector(double t0, double t1) const;
    int IsOnPlane(const znVector& origin, const znVector& normal) const;
    int IsPlanar(znVector* point, znVector* normal) const;
    int IsDegenerate(znVector* point) const;
    // The data's control points, in the data's order whatever the orientation.
    int NumControlPoints() const;
    znArray<znVector> ControlPoints() const;
    znVector* ControlPoint(znVector* out, int index) const;
    int AbsentDataOp(std::intptr_t a, std::intptr_t b, std::intptr_t c) const;

    // ---- boxes, display polylines, comparisons ---------------------------------------------

    // The bounding box: exact, the data's box; otherwise the box of the two end points.
    // The tolerance is the curve's, raised to those of an edge's vertex points. In polygon
    // mode an edge's polygon-mode polyline gives the box.
    void Box(znBox& out, int exact) const;
    // Box under the model tolerance. An exact box of a registered curve with Bezier-like
    // data is cached in its edge's "E!BndBox" (flag 0x40000) while world mode bit 0x8 is
    // set; owned curves and lines are cheap to recompute and never cached.
    void EdgeBox(znBox& out, int exact) const;
    // The data's display polyline in element orientation: the index list of a reversed
    // curve is reversed, its closing -1 kept last. Mode 3 counts as 0; a count above 1 is
    // rounded up to an even number.
    void Polyline(znPolyline& out, int mode, int count, double tol) const;
    // Polyline under the model tolerance, cached in the edge's "E!Pln*" attributes (flag
    // 0x80000) while world mode bit 0x20 is set. A count of 1 or less ignores the
    // tolerance.
    void DisplayPolyline(znPolyline& out, int mode, int count, double tol) const;
    // How this curve's end continues into next's start: 0 a corner (or a zero tangent),
    // 1 tangent continuity, 2 also equal curvature (asked only when level is 2 or more).
    int Continuity(const znCurve& next, int level) const;
    // The corner at the junction into next: 0 a zero tangent or next turns back, 2 the
    // tangents continue in one line, 3 the turn is clockwise about the reference normal,
    // else 1.
    int JunctionType(const znCurve& next, const znVector& normal) const;
    // 1 when both curves have the same geometry in the same direction. Curves of different
    // classes are compared by sampling only when sampling is allowed.
    int IsSame(const znCurve& other, int sampling) const;
    // The data's intersection of this curve with other, a line, both in element
    // orientation. znErrInvCvType ("znCurve", 1999) when other is not a line,
    // znErrInvSpType (2001) and znErrInvSfData (2003) for different spaces.
    int IntersectCurve(const znCurve& other, znArray<znVector>* pointsThis,
                       znArray<znVector>* pointsOther, znArray<double>* tThis,
                       znArray<double>* tOther) const;
    // The current cross library's curve-point test (0 off, 1 at an end, 2 inside);
    // coincidence, when given, receives the point found.
    int ContainsPoint(const znPoint& point, znPoint* coincidence) const;
    // A new free curve with its start (side 1) or end (any other side) at point; spare goes
    // to the data (a Bezier keeps its end tangent when it is set).
    znCurve MoveEnd(int side, const znVector& point, int spare = 0) const;
    // The piece between element parameters t0 and t1; the pieces before t0 and after t1 go
    // to before and after when given (they must be free). ok, when given, is the data's.
    znCurve Split(double t0, double t1, int* ok, znCurve* before, znCurve* after) const;
    // One curve made of a (before), this curve and b (after); null or empty curves take
    // no part. A curve without data when the pieces do not make one curve.
    znCurve Join(const znCurve* a, const znCurve* b, int* ok, double* tA, double* tB) const;

    // ---- derived curves: new free curves ---------------------------------------------------

    // A copy with images, orientation toggled (each image's too) when it has data.
    znCurve ReversedCopy() const;
    // A copy without images; tol >= 0 replaces a 3D copy's tolerance.
    znCurve Copy(double tol) const;
    // A copy with images less its last count images; then the tolerance rule of Copy.
    znCurve ChainCopy(int count, double tol) const;
    // A copy with images whose data is an unshared clone.
    znCurve DeepCopy() const;
    // result = DeepCopy(): the copy that history records keep.
    void CopyInto(znCurve& result) const;
    // A copy with images whose data is projected onto the plane.
    znCurve ProjectToPlane(const znVector& origin, const znVector& normal) const;

    // ---- changes of a free curve -----------------------------------------------------------
    // Each throws znErrPermElem when this curve is registered. The motions work on an
    // unshared copy of shared or registered data and remove the unrecorded attributes;
    // without data they do nothing. The setters build the curve with the world's current
    // curve library and assign it.

    void Translate(const znVector& v);
    void Rotate(const znVector& axisPoint, const znVector& axisDir, double angle);
    // Reverses the data; the reversed flag is not touched.
    void Reverse();
    void Read(int text, const char* buf, int len, int& used);
    void SetLine(const znVector& start, const znVector& end, double tol);
    // controlPoints: the four control points in order.
    void SetBezier(const znVector* controlPoints, double tol);
    void SetThreePoint(const znVector& start, const znVector& apex, const znVector& end,
                       double weight, double tol);
    // The library's absent slot 17: always znErrNoModule; nothing is assigned.
    void SetByAbsentModuleOp(const std::intptr_t* words);

    // A new buffer with the "curve  " record; its length goes to length.
    std::unique_ptr<char[]> Write(int text, int& length) const;

  private:
    class Use;

    void CheckFree(int line) const;
    // Holds a clone instead of registered or shared data.
    void CopyOnWrite();
    // The stored tolerance by the storing rule.
    void StoreTolerance(double tol);
};
