// The surface-shape operation interface: every shape operation on shells with a surface
// shape (rounding, generation, sweeps, sewing, local edits, element queries, control
// meshes). A caller takes the module from the world and makes a virtual call; the module
// changes models only through the Euler module, inside the history step the caller has
// opened.
//
// Elements are named by their geometry: a vertex by its point, an edge by its curve, a
// face by its surface, a shell by its shape element. The operations keep their order so
// that the interface reads like the list of what the module does.
//
// An operation a module does not provide throws znErrNoModule ("znSsOp"), so callers can
// probe for operations that are not there yet.
#pragma once

#include <cstdint>

#include "znArray.h"

class znBound;
class znCs;
class znCurve;
class znHalfEdge;
class znMatrix;
class znPoint;
class znPolygon;
class znShapeElem;
class znShell;
class znSs;
class znSurface;
class znVector;

// Where a polygon-set generation reports, for every input point, the vertex point that
// stands for it afterwards. None: the generation works at the tolerance it is given and
// reports nothing. Into: edges made from the same input points are sewn together, at the
// distance tolerance, and the array receives the report. FixedTolerance: the generation
// works at the distance tolerance, splits no edge where a vertex lies on it, and reports
// nothing.
class znIndexOut {
  public:
    enum Mode { kNone, kArray, kFixedTolerance };

    static znIndexOut None() { return znIndexOut(kNone, nullptr); }
    static znIndexOut Into(znArray<znPoint*>& out) { return znIndexOut(kArray, &out); }
    static znIndexOut FixedTolerance() { return znIndexOut(kFixedTolerance, nullptr); }

    Mode GetMode() const { return mode_; }
    znArray<znPoint*>* Array() const { return array_; }

  private:
    znIndexOut(Mode mode, znArray<znPoint*>* array) : mode_(mode), array_(array) {}

    Mode mode_;
    znArray<znPoint*>* array_;
};

class znSsOp {
  public:
    virtual ~znSsOp() = default;

    // ---- storage and generation ----
    virtual void SaveSs(const znArray<znSs*>& shapes, const char* path, int text, int byteOrder);
    // text and byteOrder, when given, receive the file's two format bits.
    virtual znArray<znSs*> LoadSs(const char* path, int* text, int* byteOrder);
    virtual znArray<znSs*> GenerateSsFromPolygons(const znPolygon& polygons, double tolerance,
                                                  int kind, znIndexOut indexOut);
    virtual znArray<znSs*> GenerateSsFromPolygonsMode(const znPolygon& polygons, double tolerance,
                                                      int kind, int plain);
    virtual znArray<znSs*> GenerateSsFromCurvesIndexed(const znArray<znBound>& bounds,
                                                       const znArray<int>& outer,
                                                       const znArray<znSurface*>& surfaces,
                                                       double tolerance, int kind, int secondPass);

    // ---- whole shells; the shell transforms take an SS or a CS element ----
    virtual void KillShell(znShapeElem* shape);
    // The copy's SS element, or null when the copy's shape element is not an SS.
    virtual znSs* CopyShell(znSs* shape);
    virtual void NegateShell(znSs* shape);
    virtual void MoveShell(znShapeElem* shape, const znVector& offset);
    virtual void RotateShell(znShapeElem* shape, const znVector& centre, const znVector& axis,
                             double angle);
    virtual void ScaleShell(znShapeElem* shape, const znVector& centre, double factor);
    virtual void MirrorShell(znShapeElem* shape, const znVector& point, const znVector& normal);
    virtual void TransformShell(znShapeElem* shape, const znMatrix& matrix);

    // ---- separating, sewing and merging ----
    virtual znArray<znSs*> SeparateFaces(const znArray<znSurface*>& faces, int grouping);
    virtual znArray<znShell*> PairAndSew(const znArray<znHalfEdge*>& firsts,
                                         const znArray<znHalfEdge*>& seconds);
    virtual znArray<znSs*> MergeShells(const znArray<znSs*>& shapes, double tolerance,
                                       int secondPass);

    // ---- shells from curve sets: extrusion, revolution, sweeps ----
    // The cap outputs are optional; they are set to null on entry.
    virtual znSs* ExtrudeCs(znCs* profile, const znVector& offset, int caps, znSurface** farCap,
                            znSurface** nearCap);
    virtual znSs* RevolveCs(znCs* profile, const znVector& axisPoint, const znVector& axis,
                            double angle, int steps, int caps, int plainEdges, znSurface** farCap,
                            znSurface** nearCap);
    virtual znSs* SweepCsAlongPath(znCs* profile, znCs* path, znPoint* start, int caps,
                                   znSurface** sweptCap, znSurface** otherCap);
    virtual znSs* SweepCs(znCs* profile, const znVector& direction, const znVector& planePoint,
                          const znVector& planeNormal, int caps, znSurface** sweptCap,
                          znSurface** otherCap);

    // ---- face edits ----
    virtual znArray<znSurface*> DivideFace(znSurface* face);
    // The two points, when both are given, fix which vertex of A is joined to which of B.
    virtual znArray<znSurface*> BridgeFaces(znSurface* faceA, znSurface* faceB, znPoint* startA,
                                            znPoint* startB);
    virtual znArray<znSurface*> MergeFaces(const znArray<znSurface*>& faces);
    virtual int MakeFaceHoles(znSurface* target, const znArray<znSurface*>& faces);
    virtual znArray<znSurface*> SplitFaceHoles(znSurface* face);
    virtual znArray<znSurface*> CoverBareFaces(const znArray<znCurve*>& edges);
    virtual znArray<znCurve*> StripFaces(const znArray<znSurface*>& faces);

    // ---- edge and vertex edits ----
    virtual znCurve* ConnectVertices(znSurface* face, znPoint* a, znPoint* b, int bezier);
    // The outs are optional and set to null on entry.
    virtual znSurface* DeleteEdge(znCurve* edge, znPoint** endA, znPoint** endB);
    virtual znPoint* SplitEdge(znCurve* edge, znPoint* point, int bezier);
    // removed, when given, receives the removed vertex's point.
    virtual znCurve* RemoveVertex(znPoint* vertex, znPoint* removed, int bezier);
    virtual znSurface* ExtrudeFace(znSurface* face, const znVector& offset);
    virtual znSurface* RevolveFace(znSurface* face, const znVector& axisPoint, const znVector& axis,
                                   double angle, int steps, int plainEdges);

    // ---- vertex transforms ----
    virtual void MoveVertex(znPoint* vertex, const znVector& offset, int keepCurves);
    virtual void RotateVertex(znPoint* vertex, const znVector& centre, const znVector& axis,
                              double angle, int keepCurves);
    virtual void ScaleVertex(znPoint* vertex, const znVector& centre, double factor,
                             int keepCurves);
    virtual void TransformVertex(znPoint* vertex, const znMatrix& matrix, int keepCurves);

    // ---- round factors: set, then reset (each answers the previous value) ----
    // present and single are optional outputs.
    virtual void SetHalfEdgeRoundFactor(znCurve* edge, int side, const znVector& factor);
    virtual void SetVertexRoundFactor(znPoint* vertex, double factor);
    virtual void SetEdgeRoundFactor(znCurve* edge, double factor);
    virtual void SetShellRoundFactor(znSs* shape, double factor, int single);
    virtual znVector ResetHalfEdgeRoundFactor(znCurve* edge, int side, int* present);
    virtual double ResetVertexRoundFactor(znPoint* vertex, int* present);
    virtual double ResetEdgeRoundFactor(znCurve* edge, int* present);
    virtual double ResetShellRoundFactor(znSs* shape, int* present, int* single);

    // ---- rounding ----
    virtual void RoundShell(znSs* polygonShape);
    virtual void SharpenAtCreases(znSs* gregoryShape, double tolerance);
    virtual void ResetRoundFactors(znSs* gregoryShape);
    virtual void UpdateRoundShell(znSs* gregoryShape);
    virtual void LinkRoundShell(znSs* polygonShape, znSs* gregoryShape);
    virtual void UnlinkRoundShell(znSs* polygonShape);
    virtual znArray<znSurface*> ReRoundShell(znSs* polygonShape);

    // ---- control meshes and simplification ----
    virtual znArray<znSs*> MakeZentracMesh(const znArray<znSs*>& shapes, std::int32_t flags,
                                           double ratio, double angle);
    virtual znArray<znSs*> SimplifySs(znSs* shape, int mode, double tolerance);

    // ---- element collections; every result lists an element once ----
    virtual znArray<znSurface*> CollectCommonFaces(znPoint* a, znPoint* b);
    virtual znArray<znSurface*> CollectFacesOfVertices(const znArray<znPoint*>& vertices);
    virtual znArray<znSurface*> CollectFacesOfEdges(const znArray<znCurve*>& edges);
    virtual znArray<znCurve*> GetEdgesBetween(znPoint* a, znPoint* b);
    virtual znArray<znCurve*> CollectEdgesOfVertices(const znArray<znPoint*>& vertices);
    virtual znArray<znCurve*> CollectEdgesOfFaces(const znArray<znSurface*>& faces);
    virtual znArray<znPoint*> CollectVerticesOfEdges(const znArray<znCurve*>& edges);
    virtual znArray<znPoint*> CollectVerticesOfFaces(const znArray<znSurface*>& faces);

    // ---- local frames for the view; the matrix is optional ----
    virtual znPoint* VertexVector(znPoint* vertex, znMatrix* frame);
    // The first connected group; the argument keeps the rest.
    virtual znArray<znCurve*> EdgeVector(znArray<znCurve*>& edges, znMatrix* frame);
    virtual znArray<znSurface*> FaceVector(znArray<znSurface*>& faces, znMatrix* frame);

    // ---- round factor reads and round links ----
    virtual znVector ReadHalfEdgeRoundFactor(znCurve* edge, int side, int* present);
    virtual double ReadVertexRoundFactor(znPoint* vertex, int* present);
    virtual double ReadEdgeRoundFactor(znCurve* edge, int* present);
    virtual double ReadShellRoundFactor(znSs* shape, int* present, int* single);
    virtual znPoint* GetRoundLinkVertex(znPoint* vertex);
    virtual znSs* GetRoundLinkShell(znSs* shape);
    virtual znArray<znPoint*> GetZentracVertices(znPoint* vertex);

    // Slots kept free at the end of the order; always znErrNoModule.
    virtual void Reserved73();
    virtual void Reserved74();
    virtual void Reserved75();
    virtual void Reserved76();
    virtual void Reserved77();
    virtual void Reserved78();
};
