// znSurface (kind 21): the surface element, the handle through which the kernel and the
// application use surface geometry. It wraps shared surface data (a plane, a Gregory
// patch, or none) and adds what the shared data cannot know:
// - its orientation: a reversed surface (flag 0x200) has the normal opposite to its
//   data's; its parameters (u, v) are the data's;
// - ownership: a registered surface with flag 0x100 stands for the geometry its face
//   builds from its loops (znFace::MakeSurface). It keeps no geometry of its own; its data
//   is a cache of that geometry, built on demand and, while use counting is on (world
//   mode bit 0x1 clear), dropped when the last use ends, so that each use sees the face
//   as it is now;
// - its place in the model: a free surface has id 0; a registered surface has an id, sits
//   in its model's surface list and is tied to one face, its link.
//
// A surface has no tolerance of its own: its operations use the tolerance object's.
//
// Every query makes the owned data (an owned surface whose face cannot be filled throws
// znErrNoIntpl), begins a use, asks its data, maps the answer for a reversed surface and
// ends the use, also when an error passes. A surface without data answers no geometry:
// vector answers are null with the outputs untouched, numbers 0.
//
// Registered surfaces change only through the Euler operators: assignment and the
// in-place changes throw znErrPermElem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "znArray.h"
#include "znGeomElem.h"
#include "znSfData.h"
#include "znVector.h"

class znBound;
class znBox;
class znCurve;
class znFace;
class znHalfEdge;
class znPoint;
class znPolygon;

class znSurface : public znGeomElem {
  public:
    // From a pool of the kind's own (see znElemLane).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // Flag bits of the caches the face holds for this surface.
    static constexpr std::uint32_t kBoxCached = 0x40000;
    static constexpr std::uint32_t kMeshCached = 0x80000;

    // No data.
    znSurface() = default;
    // Holds the data when given.
    explicit znSurface(znSfData* data);
    // A free copy sharing the data (an owned source's built data), with the source's
    // attributes of the unrecorded classes.
    znSurface(const znSurface& other);
    ~znSurface() override;
    // znErrPermElem ("znSurface", 1143) when this surface is registered; otherwise
    // releases this surface and copies as the copy constructor does.
    znSurface& operator=(const znSurface& other);

    int Type() const override { return ZN_KIND_SURFACE; }

    znSfData* Data() const { return static_cast<znSfData*>(GeomData()); }
    // The face of a registered surface; null otherwise.
    znFace* Face() const;

    // Shares the source's data, building an owned source's data first; the reversed flag
    // is copied, the owned flag is not: the result is free. Does not release first.
    void Assign(const znSurface& src);
    // Drops the data, clears the link, the data ring links and the reversed flag.
    void Release();

    // ---- owned data and uses -------------------------------------------------------------

    // Builds the data of an owned surface that has none from its face, under the model's
    // tolerance. A face that gives no surface throws znErrNoIntpl ("znSurface", 230) with
    // flag 0 and leaves the surface without data with flag 1. Returns 1 when it tried, 0
    // when nothing was to be done.
    int MakeOwnedData(int flag) const;
    // Begins a use of an owned surface with data: znErrOverflow ("znSurface", 68) when 15
    // uses are open already. Nothing while world mode bit 0x1 is set.
    void BeginUse() const;
    // Ends a use; the last one drops the owned data.
    void EndUse() const;
    void DropOwnedData();

    // ---- lists and small queries ---------------------------------------------------------

    // The next surface of the model's surface list; null at the end or without owner.
    znSurface* NextInModel() const;
    // The data's class (1 plane, 2 Gregory patch); 0 for a surface without data.
    int DataClass() const;
    // 0 class 1 or 2; 1 class 3; -1 otherwise (no data included).
    int DataKind() const;
    // The first surface held by a face that follows this surface's face in its shell's
    // face ring, before the ring's head; null when none or for a free surface.
    znSurface* SiblingSurface() const;

    // ---- geometry ------------------------------------------------------------------------

    // Reversed: the normal and f4, f5 are negated.
    int Evaluate(double u, double v, znVector* point, znVector* du, znVector* dv, znVector* normal,
                 znVector* f0 = nullptr, znVector* f1 = nullptr, znVector* f2 = nullptr,
                 znVector* f3 = nullptr, znVector* f4 = nullptr, znVector* f5 = nullptr) const;
    int ProjectPoint(const znVector& point, znVector* foot, double* u, double* v, double* distance,
                     int inside, double maxDistance, int hasStart, double startU,
                     double startV) const;
    // The data's grid, also for a reversed surface.
    void TessellateGrid(int mode, int count, int* nu, int* nv, znArray<znVector>* params,
                        znArray<znVector>* points, znArray<znVector>* normals, double tol) const;
    int IsEdgeDegenerate(int edge) const;
    int Frame(znVector* origin, znVector* uDir, znVector* vDir, znVector* normal, double* uLength,
              double* vLength) const;
    // The data's answer; when non-zero and curve is given, the new profile curve is
    // assigned to it (it must be free).
    int EdgeCurve(znCurve* curve, znVector* sweep, int* kind) const;
    // out = the curve at u = t (direction 1) or v = t (other directions) on the data as it
    // stands: nothing is built and no use is counted. An empty curve without data.
    znCurve& IsoCurve(znCurve& out, int dir, double t) const;
    // The plane's normal (the data's, whatever the orientation); Gregory data throws
    // znErrNoModule.
    znVector* PlaneNormal(znVector* out) const;
    int AbsentDataOp(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d,
                     std::intptr_t e, std::intptr_t f) const;
    // 1 when both have the same geometry: the same data, equal data of one class, or, with
    // sampling, nine points of either projecting onto the other.
    int IsSame(const znSurface& other, int sampling) const;
    // The world's cross library's surface-point test: 0 outside, 1 on the boundary, 2
    // inside; out (a free point or null) gets the coincidence point.
    int ContainsPoint(const znPoint& point, znPoint* out, int outerOnly = 0) const;

    // ---- boxes -----------------------------------------------------------------------------

    // level 0 the box of the four corners, 1 of the four boundary curves, 2 exact; with
    // useFace (or without data) from the face's loops or fills. The tolerance object's
    // element tolerance is the box's tolerance when above 0.
    void Box(znBox& out, int useFace, int level) const;
    // Box under the model's tolerance; the face's level-1 box is cached in "F!BndBox"
    // while world mode bit 0x4 is set.
    void FaceBox(znBox& out, int useFace, int level) const;

    // ---- derived surfaces: assigned to a given free surface, which is returned -------------

    znSurface& ReversedCopy(znSurface& out) const;
    // A copy on an unshared clone of the data.
    znSurface& Copy(znSurface& out) const;

    // ---- changes of a free surface -----------------------------------------------------------
    // Each throws znErrPermElem when this surface is registered. The setters build the
    // surface with the world's current surface library and assign it.

    // Reverses the data (an unshared copy of shared or registered data); the reversed flag
    // is not touched.
    void Reverse();
    void Read(int text, const char* buf, int len, int& used);
    void SetPlane(double uFactor, double vFactor, const znVector& origin, const znVector& uAxis,
                  const znVector& vAxis, const znVector& normal, double ua, double va, double ub,
                  double vb);
    void SetPlaneByNormal(const znVector& origin, const znVector& normal);
    // The library's absent slot 22: always znErrNoModule; nothing is assigned.
    void SetByAbsentModuleOp(const std::intptr_t* words);

    // A new buffer with the "surface" record; its length goes to length.
    std::unique_ptr<char[]> Write(int text, int& length) const;

    // ---- face meshes ---------------------------------------------------------------------
    // useFace meshes the face (its loops, attributes and shell) instead of the bare data;
    // mode 3 reads as mode 0 on the outer loop alone; a count above 1 is raised to the next
    // even number; a tolerance of 0 or less means none.

    // FaceTextureMesh without the cache.
    znPolygon& FaceMesh(znPolygon& out, int useFace, int mode, int normals, int count, int texture,
                        double tol) const;
    // The face's mesh with texture coordinates from its texture attributes and normals
    // smoothed across the shell's crease angle. With cache set (and world mode bit 0x10)
    // the finished mesh is kept in the face's "F!Plg*" values and answered from them while
    // every key of the request matches.
    znPolygon& FaceTextureMesh(znPolygon& out, int useFace, int cache, int mode, int normals,
                               int count, int texture, double tol) const;
    // Chooses how the mesh is made: polygon-mode attributes, the surface library's fills,
    // patch meshing inside the outer boundary, or the data's own triangle mesh.
    znPolygon& BuildMesh(znPolygon& out, int useFace, int libFlag, int mode, int normals, int count,
                         int texture, double tol) const;
    // The data's mesh inside the boundary, or over the whole parameter square for an empty
    // boundary; texCorners (four, or null) are the coordinates at (0, 0), (1, 0), (1, 1),
    // (0, 1), interpolated bilinearly. An empty mesh without data.
    znPolygon& PolygonMesh(znPolygon& out, int mode, int normals, int count, double tol,
                           const znBound& boundary, const znVector* texCorners) const;
    // The face's loops (the outer one first) as chains of line segments through their
    // sampled curves; with texture, each entry's corner vector is the coordinate at the
    // segment's start, (0, 0, 1) when either corner of its edge has none.
    static znArray<znBound>& SampledLoopBoundaries(znArray<znBound>& out, const znFace* face,
                                                   int mode, int count, double tol, int texture,
                                                   int outerOnly);
    // The plane normal of the face's surface, or its outer loop's normal when the surface
    // has no data; other data throws znErrNoModule.
    static znVector& FaceNormal(znVector& out, const znFace* face);
    // The normal at the corner where h starts: the mean of the normals of the faces around
    // the vertex when they lie within the crease (c the cosine of half its angle), else
    // faceNormal.
    static znVector& CreaseNormal(znVector& out, const znHalfEdge* h, double c,
                                  const znVector& faceNormal);
    // Replaces the normals (addressed by point index) of the face's mesh at its corners by
    // crease normals, and with fan set those at the centres of closed fans by their ring's
    // mean. Nothing for an angle not above 0.
    void SmoothMeshNormals(znPolygon& mesh, int fan, double angle) const;

  private:
    class Use;

    void CheckFree(int line) const;
    // Holds a clone instead of registered or shared data.
    void CopyOnWrite();
    void FaceLoopBox(znBox& out, int level, double tol) const;
    void DataBox(znBox& out, int level, double tol) const;
    void FillBox(znBox& out, double tol) const;
};
