// The public editing interface of the kernel: every change to a model made from outside
// the raw topology module goes through the world's current Euler module.
//
// An operation a module does not provide throws znErrNoModule ("znEuler"), so callers can
// probe for optional operations.
#pragma once

#include "znArray.h"
#include "znCountedPtr.h"

class znElem;
class znGroup;
class znMatrix;
class znModel;
class znCs;
class znPolygon;
class znSs;
class znPolyline;
class znShell;
class znAtData;
class znCurve;
class znEdge;
class znFace;
class znCurve;
class znEdge;
class znFace;
class znLoop;
class znHalfEdge;
class znPoint;
class znSurface;
class znVector;
class znVertex;

class znEuler {
  public:
    virtual ~znEuler() = default;

    // Records a numbered mark in the open history step.
    virtual void Nop(int mark) = 0;
    // Attribute changes of the recorded classes ('@', '$', '^'): recorded, then applied
    // with the element's direct attribute operations.
    virtual znAtDataPtr SetAttribute(znElem* elem, znAtData* value) = 0;
    virtual znAtDataPtr DeleteAttribute(znElem* elem, const char* name) = 0;
    virtual znAtDataPtr ChangeAttribute(znElem* elem, znAtData* value, int index, int extra) = 0;

    // Slots kept free in the operation order; always znErrNoModule.
    virtual void Reserved5();
    virtual void Reserved6();

    // Shells of one vertex carrying a surface-shape (SS) or curve-shape (CS) element of the
    // given kind; the result is the shell's only half-edge. The point, when given, is the
    // vertex's point; reserved must be null.
    virtual znHalfEdge* MakeSs(int kind, znPoint* point, void* reserved);
    // Kills such a shell. The outs are optional: the shape kind it had, its vertex's point,
    // and a surface that is reset to an empty one.
    virtual void KillSs(znHalfEdge* he, int* kind, znPoint* point, znSurface* surface);
    virtual znHalfEdge* MakeCs(int kind, znPoint* point);
    virtual void KillCs(znHalfEdge* he, int* kind, znPoint* point);

    // ---- geometry ties ---------------------------------------------------------------
    // Give a face, edge or vertex new geometry while its surface, curve or point element
    // keeps its identity. The results are copies of the geometry held before (empty when
    // there was none or it was owned). RetieSurface takes only the face's own surface. A
    // new point or curve must carry the default distance tolerance or the current model's
    // tolerance, which every point and curve made in the model gets.
    virtual void TieSurface(znFace* face, znSurface* surface);
    virtual znSurface DetachSurface(znFace* face);
    virtual znSurface RetieSurface(znFace* face, znSurface* surface);
    virtual znCurve TieCurve(znEdge* edge, znCurve* curve);
    virtual znPoint TiePoint(znVertex* vertex, znPoint* point);

    // ---- Euler operators on the half-edge structure (topology entries) ----
    // Each validates against the topology, keeps the points, curves and surfaces of the
    // vertices, edges and faces it changes, and records into the open history step.
    // Input points and curves are used as templates; the out arguments are optional.
    virtual void Mev(znHalfEdge* he, const znPoint* point, const znCurve* curve);
    virtual void Kev(znHalfEdge* he, znPoint* point, znCurve* curve);
    virtual void Mve(znHalfEdge* he, const znPoint* point);
    virtual void Kve(znHalfEdge* he, znPoint* point);
    virtual void Svme(znHalfEdge* a, znHalfEdge* b);
    virtual void Jvke(znHalfEdge* he, znHalfEdge* mate);
    // Mef and Kef keep the loops' identities but not always their objects: a znLoop* held
    // across either may afterwards name the other face's loop (Mef) or a destroyed loop
    // (Kef), as znBasic's Mef and Kef say. Read loops again from a half-edge or by id.
    virtual void Mef(znHalfEdge* a, znHalfEdge* b, const znCurve* curve);
    virtual void Kef(znHalfEdge* he, znHalfEdge* mate, znCurve* curve);
    virtual void Kemr(znHalfEdge* he, znHalfEdge* mate, znCurve* curve);
    virtual void Mekr(znHalfEdge* he, znHalfEdge* other, const znCurve* curve);
    virtual void Kfmrh(znFace* face, znLoop* loop);
    virtual znFace* Mfkrh(znLoop* loop);
    virtual void Ringmv(znLoop* outer, znLoop* loop);
    virtual void Xchghf(znEdge* edge);
    // ---- end of the Euler operators ----

    // ---- groups ---------------------------------------------------------------------------
    // A new group in the current model.
    virtual znGroup* MakeGroup();
    // Kills a group that has no parent, child or member shell.
    virtual void KillGroup(znGroup* group);
    // Links child under group; refuses a link that exists or that would close a cycle.
    virtual void AddGroup(znGroup* group, znGroup* child);
    virtual void ReleaseGroup(znGroup* group, znGroup* child);
    // Puts a shell that belongs to no group into the group; releasing takes it out.
    virtual void AddShellToGroup(znGroup* group, znShell* shell);
    virtual void ReleaseShellFromGroup(znGroup* group, znShell* shell);
    // Composes an invertible matrix onto the group's transformation.
    virtual void TransformGroup(znGroup* group, const znMatrix& matrix);

    // ---- edge entries (choose among the Euler operators) ----
    // 1 when an edge was made (killed); 0, with null outs and nothing changed, when the
    // request cannot be served.
    virtual int MakeEdge(znHalfEdge* a, znHalfEdge* b, const znCurve* curve, znHalfEdge** out1,
                         znHalfEdge** out2, int csKind, int ssKind);
    virtual int KillEdge(znHalfEdge* he, znHalfEdge* mate, znCurve* curve, znHalfEdge** out1,
                         znHalfEdge** out2);
    // ---- end of the edge entries ----

    // ---- whole shells ----
    // Transforms of a shell of the current model. Geometric data the shell shares with
    // other shells is first given to it alone, so the others stay where they are. Axis and
    // normal must be unit vectors; the scale factor must exceed the distance tolerance;
    // the matrix must be invertible. A mirror keeps the shell's orientation.
    virtual void MoveShell(znShell* shell, const znVector& offset);
    virtual void RotateShell(znShell* shell, const znVector& point, const znVector& axis,
                             double angle);
    virtual void ScaleShell(znShell* shell, const znVector& centre, double factor);
    virtual void MirrorShell(znShell* shell, const znVector& point, const znVector& normal);
    virtual void NegateShell(znShell* shell);
    virtual void TransformShell(znShell* shell, const znMatrix& matrix);
    // A copy with a shape element like the shell's and its recorded shell attributes.
    virtual znShell* CopyShell(znShell* shell);
    // Gives the shell a curve-shape kind (csKind) or a surface-shape kind (ssKind); the
    // other is -1.
    virtual void SetShellShape(znShell* shell, int csKind, int ssKind);
    virtual void KillShell(znShell* shell);
    // ---- end of the whole shells ----

    // ---- whole models ----
    // As the basic module's slots of the same names, with their arguments tested first.
    // RenumberIds, SetTolerance and SetScale replace an existing history by a new one: the
    // change cannot be undone and earlier steps are lost.
    virtual znModel* CreateModel(int historyMode);
    // historyMode, when given, receives the history mode the model had.
    virtual void DeleteModel(znModel* model, int* historyMode);
    // A copy restricted to the shells, which must belong to the model.
    virtual znModel* CopyModelPart(znModel* model, const znArray<znShell*>& shells);
    virtual znModel* CopyModel(znModel* model);
    virtual znModel* SetCurrentModel(znModel* model);
    virtual void CreateHistory(znModel* model);
    virtual void DeleteHistory(znModel* model);
    virtual void RenumberIds(znModel* model);
    // The tolerance must lie in [distance tolerance, 0.1]; tightening it needs every curve
    // end on its vertex within the new value.
    virtual double SetTolerance(znModel* model, double tolerance);
    virtual double SetScale(znModel* model, double scale, int rescale);
    virtual int SaveModel(znModel* model, const char* path, int text, int option, int history);
    // The shells must be of one model, and at least one.
    virtual int SaveShells(const znArray<znShell*>& shells, const char* path, int text,
                           int option);
    virtual znModel* LoadModel(const char* path, int* text, int* option);
    virtual znArray<znShell*> LoadShells(znArray<znShell*>& result, znModel* model,
                                         const char* path, int* text, int* option);
    // ---- end of the whole models ----

    // ---- polygon and polyline sets, face segments ----
    // The basic module's set builders on the current model. Nothing they make is
    // recorded, so on a model with a history they make nothing and return nothing (the
    // importers then build through recorded operations). A null pointsOut is replaced by
    // a scratch array. The polygon set's texture coordinates, when it has any and
    // "H@TxtCrd" is registered, go to the new half-edges as recorded attribute changes.
    virtual znArray<znCs*> BuildFromPolylineSet(const znPolyline& set, int kind,
                                                znArray<znPoint*>* pointsOut);
    virtual znArray<znSs*> BuildFromPolygonSet(const znPolygon& mesh, int kind,
                                               znArray<znPoint*>* pointsOut);
    // The same shells on the current model whatever its history: with one, made through
    // recorded operations in its open step (a few records per face,
    // znBasic0::BuildFromPolygonSetRecorded), so that cancelling the step takes back what a
    // failed build made; without one, as BuildFromPolygonSet makes them. Empty, with
    // nothing recorded, for refused input.
    virtual znArray<znSs*> BuildFromPolygonSetRecorded(const znPolygon& mesh, int kind,
                                                       znArray<znPoint*>* pointsOut);
    // Forwarded to the basic module's slots of the same names.
    virtual void UpdateSegmentFlags(znShell* shell);
    virtual void BuildSegments(znShell* shell);

    // ---- polygon-mesh and polyline shells ----
    // A polygon-mesh shell (surface-shape kind 0, marked "S@PgmPlm") keeps one triangle
    // mesh per polygon face in the face's "F@PgmPnt", "F@PgmIdx", "F@PgmNrm" and
    // "F@PgmCrd" values; a polyline shell (curve-shape kind 0, same mark) one polyline per
    // edge in "E@PlmPnt" and "E@PlmIdx". Everything goes through recorded operations.
    // Meshes must be oriented triangles without separate normal or texture runs. An empty
    // mesh or polyline stores nothing. Storing a mesh without texture coordinates removes
    // the face's old ones.
    virtual void SetFacePolygon(znFace* face, const znPolygon& mesh);
    // The polygon face of a new one-face mesh shell, or, with a shell, of a new face whose
    // edge becomes a further loop of the shell's first face without a surface.
    virtual znFace* AddPolygonFace(znShell* shell, const znPolygon& mesh);
    virtual void SetEdgePolyline(znEdge* edge, const znPolyline& line);
    // The edge of a new polyline shell, or one more edge in a loop of its own of the given
    // shell's first face without a surface.
    virtual znEdge* AddPolylineEdge(znShell* shell, const znPolyline& line);
};
