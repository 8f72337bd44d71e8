// The level-0 validating Euler module: the kernel's editing interface for every caller
// outside the raw topology module.
//
// Each entry tests its arguments (znErrInvEuler, before anything is recorded), works on the
// world's current model, calls the hooks of the registered attribute types before and
// after the change, moves the ring heads that the raw primitives demand and runs them
// through the world's basic module, so that the whole entry lands in the open history step.
//
// Hook protocol. Before-hooks run over the registered recorded-class types in registration
// order (handler types first), after-hooks in the reverse order; an operation's hooks run
// either on the handler types only or on all of them. The hook arguments taken after the
// change are found from the ones noted before it. The operators on the half-edge structure
// run their raw steps inside the protocol runners below, which note exactly the arguments
// and degenerate flags that the default hook rules read.
#pragma once

#include <functional>

#include "znCurve.h"
#include "znEuler.h"
#include "znFnRef.h"
#include "znPoint.h"
#include "znSurface.h"

class znBasic;
class znCurve;
class znEdge;
class znFace;
class znGroup;
class znHalfEdge;
class znLoop;
class znMatrix;
class znModel;
class znPoint;
class znShell;
class znSurface;
class znVector;
class znVertex;

class znEuler0 : public znEuler {
  public:
    znEuler0() = default;
    ~znEuler0() override = default;
    znEuler0(const znEuler0&) = delete;
    znEuler0& operator=(const znEuler0&) = delete;

    void Nop(int mark) override;
    znAtDataPtr SetAttribute(znElem* elem, znAtData* value) override;
    znAtDataPtr DeleteAttribute(znElem* elem, const char* name) override;
    znAtDataPtr ChangeAttribute(znElem* elem, znAtData* value, int index, int extra) override;

    znHalfEdge* MakeSs(int kind, znPoint* point, void* reserved) override;
    void KillSs(znHalfEdge* he, int* kind, znPoint* point, znSurface* surface) override;
    znHalfEdge* MakeCs(int kind, znPoint* point) override;
    void KillCs(znHalfEdge* he, int* kind, znPoint* point) override;

    // ---- geometry ties ----------------------------------------------------------------
    void TieSurface(znFace* face, znSurface* surface) override;
    znSurface DetachSurface(znFace* face) override;
    znSurface RetieSurface(znFace* face, znSurface* surface) override;
    znCurve TieCurve(znEdge* edge, znCurve* curve) override;
    znPoint TiePoint(znVertex* vertex, znPoint* point) override;

    // The work of the ties without their tests and hooks, for the operators that re-tie
    // geometry as part of a larger change. Each returns a copy of the geometry held before
    // (empty when there was none or it was owned).
    static void DoTieSurface(znFace* face, const znSurface* surface);
    static znSurface DoDetachSurface(znFace* face);
    // The edge's (vertex's) own element takes the given geometry; a curve without data
    // leaves the edge with an owned one.
    static znCurve DoRetieCurve(znEdge* edge, const znCurve& curve);
    static znPoint DoRetiePoint(znVertex* vertex, const znPoint& point);
    // Makes the loop that encloses the largest area the face's outer loop.
    static void FixLoopsBySurface(znFace* face);
    // Moves an untied element off its shared data and onto the data of the given geometry.
    // The ties that call the curve and point forms hold their copy of the old geometry
    // already: those return nothing.
    static znSurface ReconnectSurfaceData(znSurface* elem, const znSurface& geometry);
    static void ReconnectCurveData(znCurve* elem, const znCurve& geometry);
    static void ReconnectPointData(znPoint* elem, const znPoint& geometry);
    // ---- end of the geometry ties ----

    // ---- Euler operators on the half-edge structure ----
    void Mev(znHalfEdge* he, const znPoint* point, const znCurve* curve) override;
    void Kev(znHalfEdge* he, znPoint* point, znCurve* curve) override;
    void Mve(znHalfEdge* he, const znPoint* point) override;
    void Kve(znHalfEdge* he, znPoint* point) override;
    void Svme(znHalfEdge* a, znHalfEdge* b) override;
    void Jvke(znHalfEdge* he, znHalfEdge* mate) override;
    void Mef(znHalfEdge* a, znHalfEdge* b, const znCurve* curve) override;
    void Kef(znHalfEdge* he, znHalfEdge* mate, znCurve* curve) override;
    void Kemr(znHalfEdge* he, znHalfEdge* mate, znCurve* curve) override;
    void Mekr(znHalfEdge* he, znHalfEdge* other, const znCurve* curve) override;
    void Kfmrh(znFace* face, znLoop* loop) override;
    znFace* Mfkrh(znLoop* loop) override;
    void Ringmv(znLoop* outer, znLoop* loop) override;
    void Xchghf(znEdge* edge) override;
    int MakeEdge(znHalfEdge* a, znHalfEdge* b, const znCurve* curve, znHalfEdge** out1,
                 znHalfEdge** out2, int csKind, int ssKind) override;
    int KillEdge(znHalfEdge* he, znHalfEdge* mate, znCurve* curve, znHalfEdge** out1,
                 znHalfEdge** out2) override;

    // Loop classification for faces with a surface: 0 some vertex point lies outside the
    // surface, 2 at least one lies inside, 1 all lie on its boundary.
    static int ClassifyLoop(znFace* face, znLoop* loop);
    // ---- end of the Euler operators ----

    znGroup* MakeGroup() override;
    void KillGroup(znGroup* group) override;
    void AddGroup(znGroup* group, znGroup* child) override;
    void ReleaseGroup(znGroup* group, znGroup* child) override;
    void AddShellToGroup(znGroup* group, znShell* shell) override;
    void ReleaseShellFromGroup(znGroup* group, znShell* shell) override;
    void TransformGroup(znGroup* group, const znMatrix& matrix) override;

    // ---- whole shells ----
    void MoveShell(znShell* shell, const znVector& offset) override;
    void RotateShell(znShell* shell, const znVector& point, const znVector& axis,
                     double angle) override;
    void ScaleShell(znShell* shell, const znVector& centre, double factor) override;
    void MirrorShell(znShell* shell, const znVector& point, const znVector& normal) override;
    void NegateShell(znShell* shell) override;
    void TransformShell(znShell* shell, const znMatrix& matrix) override;
    znShell* CopyShell(znShell* shell) override;
    void SetShellShape(znShell* shell, int csKind, int ssKind) override;
    void KillShell(znShell* shell) override;

    // Splits off the part of the face's shell connected to the face into a new shell
    // without shape element, through recorded steps: 1 when a shell was split off, 0 when
    // the shell is connected and nothing changed.
    static int SeparateShell(znFace* face);
    // Gives the shell its own copy of every geometric data object it shares with elements
    // outside it, through recorded steps; 1 when anything was unshared.
    static int UnshareShellGeometry(znShell* shell);
    // ---- end of the whole shells ----

    // ---- whole models ----
    znModel* CreateModel(int historyMode) override;
    void DeleteModel(znModel* model, int* historyMode) override;
    znModel* CopyModelPart(znModel* model, const znArray<znShell*>& shells) override;
    znModel* CopyModel(znModel* model) override;
    znModel* SetCurrentModel(znModel* model) override;
    void CreateHistory(znModel* model) override;
    void DeleteHistory(znModel* model) override;
    void RenumberIds(znModel* model) override;
    double SetTolerance(znModel* model, double tolerance) override;
    double SetScale(znModel* model, double scale, int rescale) override;
    int SaveModel(znModel* model, const char* path, int text, int option, int history) override;
    int SaveShells(const znArray<znShell*>& shells, const char* path, int text,
                   int option) override;
    znModel* LoadModel(const char* path, int* text, int* option) override;
    znArray<znShell*> LoadShells(znArray<znShell*>& result, znModel* model, const char* path,
                                 int* text, int* option) override;
    // ---- end of the whole models ----

    znArray<znCs*> BuildFromPolylineSet(const znPolyline& set, int kind,
                                        znArray<znPoint*>* pointsOut) override;
    znArray<znSs*> BuildFromPolygonSet(const znPolygon& mesh, int kind,
                                       znArray<znPoint*>* pointsOut) override;
    znArray<znSs*> BuildFromPolygonSetRecorded(const znPolygon& mesh, int kind,
                                               znArray<znPoint*>* pointsOut) override;
    void UpdateSegmentFlags(znShell* shell) override;
    void BuildSegments(znShell* shell) override;
    void SetFacePolygon(znFace* face, const znPolygon& mesh) override;
    znFace* AddPolygonFace(znShell* shell, const znPolygon& mesh) override;
    void SetEdgePolyline(znEdge* edge, const znPolyline& line) override;
    znEdge* AddPolylineEdge(znShell* shell, const znPolyline& line) override;

    // ---- new geometry elements ----------------------------------------------------------
    // Registered elements of the current model for new vertices, edges and faces, like the
    // given ones. Data already used in the current model is shared, not copied; data used
    // in another model is copied, so that the models never share data; data that no
    // registered element uses is registered with the new element. An element without data
    // (or an owned curve or surface) gives an empty one, which a tie makes owned. With
    // reversed set, the new curve or surface runs the other way. A null surface gives null.

    static znPoint* NewPointLike(const znPoint* point);
    static znCurve* NewCurveLike(const znCurve* curve, int reversed = 0);
    static znSurface* NewSurfaceLike(const znSurface* surface, int reversed = 0);

    // ---- hook protocol ----------------------------------------------------------------

    using Call = znFnRef<void(znAtData& type)>;
    using Step = znFnRef<void()>;

    // Which types a hook runs on.
    static constexpr int kHandlers = 0;
    static constexpr int kAll = 1;

    // One hook over the types: ascending before a change, descending after it.
    static void BeforeHooks(int which, const Call& call);
    static void AfterHooks(int which, const Call& call);

    // The protocol of each operator on the half-edge structure around its raw step (the
    // ring-head marks and primitives that carry it out). The arguments are the operator's
    // own; the Face runner's step returns the face the operation gives back.
    static void RunMev(znHalfEdge* he, const Step& step);
    static void RunKev(znHalfEdge* he, const Step& step);
    static void RunMve(znHalfEdge* he, const Step& step);
    static void RunKve(znHalfEdge* he, const Step& step);
    static void RunSvme(znHalfEdge* a, znHalfEdge* b, const Step& step);
    static void RunJvke(znHalfEdge* a, znHalfEdge* b, const Step& step);
    static void RunMef(znHalfEdge* a, znHalfEdge* b, const Step& step);
    // qDegenerate: whether q's face is degenerate, when the caller has just asked; -1 asks.
    static void RunKef(znHalfEdge* s, znHalfEdge* q, const Step& step, int qDegenerate = -1);
    static void RunKemr(znHalfEdge* s, znHalfEdge* p, const Step& step);
    static void RunMekr(znHalfEdge* a, znHalfEdge* b, const Step& step);
    static void RunKfmrh(znFace* face, znLoop* loop, const Step& step);
    static znFace* RunMfkrh(znLoop* loop, const std::function<znFace*()>& step);
    static znShell* RunCopyShell(znShell* shell, const std::function<znShell*()>& step);
    static void RunKillShell(znShell* shell, const Step& step);
    static void RunKillGroup(znGroup* group, const Step& step);

  private:
    // Shared by the shell makes: the shell of one vertex, with a point like the given one
    // when it has data.
    static znHalfEdge* MakeVertexShell(znBasic& basic, znModel* model, const znPoint* point);
    // Shared by the shell kills: the vertex's point (copied to point when given), the
    // shell's one vertex and the shell itself go.
    static void KillVertexShell(znBasic& basic, znHalfEdge* he, znPoint* point);
};

// The level-0 Euler module for the world's Euler slot: a new module for level 0, null for
// any other level or when it cannot be allocated. The operation providers hand it out.
znEuler* znNewEuler0(int level);
