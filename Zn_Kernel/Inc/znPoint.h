// znPoint (kind 19): the point element. It wraps point data (znPtData), a position in
// space or in a parameter space.
//
// A point with 3D data keeps its own tolerance, never below the tolerance object's minimum
// element tolerance. A point with parametric data refers instead to its base: the surface
// data of a (u, v) point, the curve data of a t point.
//
// Parametric images: a free 3D point may carry a chain of free parametric points that
// express its position on surfaces or curves. The chain runs through the link field from
// the 3D point (the head); every image names the head. The head owns its images: copying
// it copies them, releasing it deletes them. A registered point has no chain: its link is
// its vertex.
//
// Registered points (id not 0) change only through the Euler operators: assignment and
// every setter throw znErrPermElem.
#pragma once

#include <cstddef>
#include <memory>

#include "znGeomElem.h"
#include "znPtData.h"
#include "znVector.h"

class znBox;
class znCurve;
class znCvData;
class znSfData;
class znShapeElem;
class znSurface;

class znPoint : public znGeomElem {
  public:
    // From a pool of the kind's own (see znElemLane).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // No data, tolerance 0.
    znPoint() = default;
    // Holds the data; with data the tolerance is stored, raised to the minimum element
    // tolerance; without data the tolerance stays 0.
    znPoint(znPtData* data, double tol);
    // A parametric point: holds the data (not null) and the base when given.
    znPoint(znPtData* data, znGeomData* base);
    // A free copy (with images) that shares the data and takes the source's attributes of
    // the unrecorded classes.
    znPoint(const znPoint& other);
    ~znPoint() override;
    // znErrPermElem ("znPoint", 409) when this point is registered. Otherwise releases
    // this point, then copies as the copy constructor does; attributes already present
    // stay unless replaced by name.
    znPoint& operator=(const znPoint& other);

    int Type() const override { return ZN_KIND_POINT; }

    znPtData* Data() const { return static_cast<znPtData*>(GeomData()); }
    // The stored position; the origin for a point without data.
    const znVector& Position() const;

    // Shares the source's data (and base); 3D or no data: copies the tolerance and, unless
    // withoutImages, the source's image chain. Does not release this point first. An error
    // while copying images releases this point and passes on.
    void Assign(const znPoint& src, int withoutImages);
    // Drops the data, the base and the images (deleted), clears the links.
    void Release();

    // ---- images ------------------------------------------------------------------------

    // The head of a free parametric point's chain; null otherwise.
    znPoint* Head() const { return static_cast<znPoint*>(head_); }
    // The next image of a free point; null for a registered point.
    znPoint* NextImage() const;
    // Inserts this point into a chain right after node (the head or an image).
    void LinkImageAfter(znPoint* node);
    // result = a copy of this point with its images, with a copy of image (when it has
    // data) inserted after position steps along the chain (0: right after the head). A
    // tolerance not negative replaces a 3D copy's tolerance (raised to the minimum).
    // Beyond the chain's end: znErrInvNumber ("znPoint", 703), result unchanged.
    void CopyInsert(znPoint& result, const znPoint& image, double tol, int position) const;
    // result = a copy without images; tolerance as for CopyInsert.
    void CopyWith(znPoint& result, double tol) const;
    // result = a copy with images whose data is an unshared clone (the base stays shared).
    void Copy(znPoint& result) const;

    // ---- queries -----------------------------------------------------------------------

    // Parametric data: the relative tolerance; 3D data: the stored tolerance; no data: the
    // distance tolerance.
    double Tolerance() const;
    // Sets the own tolerance of a point with 3D data exactly to tol, registered or not: a
    // model's tolerance change gives its points the model's value, which the element
    // tolerance of another current model must not raise. Other points are left alone.
    void SetOwnTolerance(double tol);
    // The base of a free surface-parameter (curve-parameter) point; null otherwise.
    znSfData* BaseSurface() const;
    znCvData* BaseCurve() const;
    // The next point of the owner model's point list; null without owner or at the end.
    znPoint* NextSibling() const;
    // The shape element of the shell of the vertex a registered point is tied to.
    znShapeElem* OwnerSsElement() const;
    // The data's box with this point's tolerance.
    void Box(znBox& out) const;
    int IsOnPlane(const znVector& origin, const znVector& normal) const;
    // 0 for different space types (no data counts as 3D), 1 for the same data object, else
    // the data compared within the larger of the two tolerances.
    int IsEqual(const znPoint& other) const;
    // The current cross library's point-point test: 1 when the points coincide, else 0;
    // mean, when given (a free point), receives the point between them, each position
    // weighted by its own tolerance.
    int Coincides(const znPoint& other, znPoint* mean) const;
    // The 3D point at the surface's (u, v), with the distance tolerance, carrying the
    // image (u, v) on the surface's data (the data an owned surface builds). A surface
    // without data gives znErrInvSurface ("znPoint", 1340).
    static znPoint OnSurface(const znSurface& surface, double u, double v);

    // ---- records and setters -----------------------------------------------------------
    // Each setter throws znErrPermElem when this point is registered, builds the point
    // with the world's current point library and assigns it to this point.

    // A new buffer with the "point  " record; its length goes to length.
    std::unique_ptr<char[]> Write(int text, int& length) const;
    void Read(int text, const char* buf, int len, int& used);
    void SetPosition(const znVector& position, double tol);
    void SetUVFromVector(const znVector& uv, znSfData* base);
    void SetTFromVector(const znVector& t, znCvData* base);
    void SetUV(double u, double v, znSfData* base);
    void SetT(double t, znCvData* base);
    void SetOnCurve(const znCurve& curve, double t);

  private:
    void CheckFree(int line) const;
    // The tolerance of a copy: tol when not negative (raised to the minimum), for 3D
    // points only.
    void ApplyCopyTolerance(double tol);
};
