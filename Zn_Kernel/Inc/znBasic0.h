// The level-0 raw topology module and the replay executors of the records it makes.
//
// Every recorded operation follows one pattern:
//   1. the tests it needs (znErrInvBasic "znBasic0Topo" or "znBasic0List" with the line
//      of the failed test), before anything changes;
//   2. the state of the model's history: a closed history refuses every recorded
//      operation (znErrHstClosed, with its recorder's line) before anything changes;
//   3. the new elements: made by their constructors (which link each one as the head of
//      its owner's ring and stamp it), numbered from the model's counters in a fixed
//      order and entered in the model's element table;
//   4. the links; killed elements leave the element table and are destroyed;
//   5. the change stamp on the survivors the operation lists;
//   6. the record, through the recorder of the same tag, when the model has a history
//      (kill operations record before step 3).
// An operation that fails part-way takes back what it did, counters included, so a
// refused operation leaves the model as it was.
//
// The executors look the recorded ids up in the element table of the world's current
// model, pin the id counters so that what they make gets its recorded ids, and call the
// operation. An id that names no element of its kind, or a recorded id that cannot be
// given, is refused with znErrInvBasic ("znBasic"): a damaged record must not crash.
// They rely on every id in use being at most its kind's counter, which the operations,
// the pins and the history's counter tables keep true: whoever sets counters otherwise
// (a file reader) must keep it so.
#pragma once

#include "znBasic.h"
#include "znOpData.h"
#include "znOpExec.h"
#include "znOpProto.h"

class znBasic0 : public znBasic, public znOpExec {
  public:
    // The release of native model files this module writes.
    static constexpr int kFileRelease = 1;

    znBasic0() = default;
    ~znBasic0() override = default;
    znBasic0(const znBasic0&) = delete;
    znBasic0& operator=(const znBasic0&) = delete;

    // ---- znBasic ------------------------------------------------------------------------

    int InCurrentModel(const znElem* elem) override;
    void MarkTree(znGroup* group, int on) override;
    void MarkShellTree(znShell* shell, int on) override;
    void MarkFaceTree(znFace* face, int on) override;
    int SurfaceIsTied(const znSurface* surface) override;
    int CurveIsTied(const znCurve* curve) override;
    void MarkSurface(znSurface* surface, int on) override;
    void MarkCurve(znCurve* curve, int on) override;
    znPoint* MarkPoint(znPoint* point, int on) override;
    void RefreshFace(znFace* face, int neighbours) override;
    void RefreshEdge(znEdge* edge, int neighbours) override;
    void RefreshVertex(znVertex* vertex, int neighbours) override;
    void DropFaceSurface(znFace* face) override;
    void DropEdgeCurve(znEdge* edge) override;

    int Nop(int value, znModel* model) override;
    const char* Setat(znElem* elem, znAtData* value) override;
    znAtDataPtr Delat(znElem* elem, const char* name) override;
    znAtDataPtr Chgat(znElem* elem, znAtData* value, int index, int countChange) override;

    znHalfEdge* Mvfs(znModel* model) override;
    void Kvfs(znHalfEdge* he) override;
    void Mev(znHalfEdge* he) override;
    void Kev(znHalfEdge* he) override;
    void Mve(znHalfEdge* he) override;
    void Kve(znHalfEdge* he) override;
    void Svme(znHalfEdge* a, znHalfEdge* b) override;
    void Jvke(znHalfEdge* he, znHalfEdge* mate) override;
    void Mef(znHalfEdge* a, znHalfEdge* b) override;
    void Kef(znHalfEdge* p, znHalfEdge* q) override;
    void Kemr(znHalfEdge* p, znHalfEdge* q) override;
    void Mekr(znHalfEdge* p, znHalfEdge* q) override;
    void Kfmrh(znFace* face, znLoop* loop) override;
    znFace* Mfkrh(znLoop* loop) override;
    znFace* Ringmv(znLoop* loop, znFace* face, znLoop** out) override;
    void Xchghf(znEdge* edge) override;

    znGroup* Mrkgrp(znGroup* group) override;
    znShell* Mrkshl(znShell* shell) override;
    znFace* Mrkfc(znFace* face, int relink) override;
    znEdge* Mrked(znEdge* edge, int relink) override;
    znVertex* Mrkvx(znVertex* vertex, int relink) override;
    znLoop* Mrklp(znLoop* loop) override;
    znHalfEdge* Mrkhflp(znHalfEdge* he) override;
    znHalfEdge* Mrkhfvx(znHalfEdge* he) override;
    znSs* Mrkss(znSs* ss) override;
    znCs* Mrkcs(znCs* cs) override;
    znCurve* Mrkcv(znCurve* curve) override;
    znPoint* Mrkpt(znPoint* point) override;
    znCurve* Mrkcd(znCurve* curve) override;
    znPoint* Mrkpd(znPoint* point) override;

    znSurface* Mrksf(znSurface* surface) override;
    znSurface* Mrksd(znSurface* surface) override;

    void Msf(znSurface* surface, znModel* model) override;
    void Ksf(znSurface* surface) override;
    void Mcv(znCurve* curve, znModel* model) override;
    void Kcv(znCurve* curve) override;
    void Mpt(znPoint* point, znModel* model) override;
    void Kpt(znPoint* point) override;
    void Csf(znSurface* x, znSurface* y, int reversed) override;
    znSurface* Usf(znSurface* x, int* reversed) override;
    void Ccv(znCurve* x, znCurve* y, int reversed) override;
    znCurve* Ucv(znCurve* x, int* reversed) override;
    void Cpt(znPoint* x, znPoint* y) override;
    znPoint* Upt(znPoint* x) override;
    void Tsf3(znFace* face, znSurface* surface) override;
    znFace* Dsf3(znSurface* surface) override;
    void Tcv3(znEdge* edge, znCurve* curve) override;
    znEdge* Dcv3(znCurve* curve) override;
    void Tpt3(znVertex* vertex, znPoint* point) override;
    znVertex* Dpt3(znPoint* point) override;
    void KillSurface(znSurface* surface) override;
    void KillCurve(znCurve* curve) override;
    void KillPoint(znPoint* point) override;

    znSs* Mss(znModel* model) override;
    void Kss(znSs* ss) override;
    znCs* Mcs(znModel* model) override;
    void Kcs(znCs* cs) override;
    void Tss(znShell* shell, znSs* ss) override;
    znShell* Dss(znSs* ss) override;
    void Tcs(znShell* shell, znCs* cs) override;
    znShell* Dcs(znCs* cs) override;
    void Ttyss(znSs* ss, int kind) override;
    int Dtyss(znSs* ss) override;
    void Ttycs(znCs* cs, int kind) override;
    int Dtycs(znCs* cs) override;

    znGroup* Gengrp(znModel* model) override;
    void Delgrp(znGroup* group) override;
    void Addgrp(znGroup* group, znGroup* child) override;
    void Relgrp(znGroup* group, znGroup* child) override;
    void Addshl(znGroup* group, znShell* shell) override;
    void Relshl(znGroup* group, znShell* shell) override;
    void Trsgrp(znGroup* group, const znMatrix& matrix) override;

    void DeleteShell(znShell* shell) override;
    void DeleteWithLinks(znGroup* group) override;
    void ClearRecordedAttributes(znElem* elem) override;
    // The passes of DeleteShell. The first removes the shell's attributes, shape element
    // and geometry; the second kills its edges; the third splits off and kills its
    // vertices until one is left. Each marks the ring heads before every kill, so that a
    // replay that makes elements at the heads restores every ring in its order.
    void DismantleShellShape(znShell* shell);
    void DismantleShellEdges(znShell* shell);
    void DismantleShellVertices(znShell* shell);

    void Mvshl(znShell* shell, const znVector& offset) override;
    void Rotshl(znShell* shell, const znVector& point, const znVector& axis,
                double angle) override;
    void Sclshl(znShell* shell, const znVector& centre, double factor) override;
    void Mirshl(znShell* shell, const znVector& point, const znVector& normal) override;
    void Trsshl(znShell* shell, const znMatrix& matrix) override;
    void Negshl(znShell* shell) override;
    znShell* Sepshl(znFace* face) override;
    void Mrgshl(znShell* target, znFace* face) override;
    znShell* Cpyshl(znShell* shell) override;
    void Unishl(znShell* shell, znShell* copy) override;

    // The shell's copy, unrecorded: a new shell of the model without shape element whose
    // elements share the source's geometric data.
    static znShell* CopyShell(znShell* shell);
    // Destroys the shell, unrecorded, and lowers the model's counters to the lowest ids it
    // freed. With keepTable set the elements are not taken out of the element table one by
    // one (the caller discards the whole table).
    static void DestroyShell(znShell* shell, int keepTable);
    // 1 when every element using a geometric data object of the shell belongs to it.
    int HasPrivateGeometry(znShell* shell);

    // ---- whole models ---------------------------------------------------------------------

    znModel* CreateModel(int historyMode) override;
    int DeleteModel(znModel* model) override;
    znModel* CopyModel(znModel* model, const znArray<znShell*>* shells) override;
    // CopyModel for a copy that is taken apart at once (the file writer's): its faces,
    // loops, half-edges, edges and vertices that carry no temporary attributes stay out of
    // its element table, since nothing looks them up by id while they are killed.
    // highest[kind] (64 entries) receives the largest id among those left out, by kind.
    znModel* CopyModelToDismantle(znModel* model, const znArray<znShell*>* shells, int* highest);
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

    // ---- polygon and polyline sets, face segments -------------------------------------------

    znArray<znCs*> BuildFromPolylineSet(const znPolyline& set, int kind,
                                        znArray<znPoint*>* pointsOut, znModel* model) override;
    znArray<znSs*> BuildFromPolygonSet(const znPolygon& mesh, int kind,
                                       znArray<znPoint*>* pointsOut, znModel* model) override;
    // The shells BuildFromPolygonSet makes, made instead through the recorded operations of
    // this module, so that a model's history takes them back and brings them again: a few
    // records per face (the shell's vertex, the edges made with their vertices, the edges
    // that close each face, and the elements of their points, curves and surfaces). The same
    // refusals. Discs and spheres go face by face, their records written as the operations
    // write them, and a failure part-way takes back those records with what was made; other
    // meshes go through the operations, and a failure part-way leaves what was made to the
    // caller's step. A model without a history gets BuildFromPolygonSet's build.
    znArray<znSs*> BuildFromPolygonSetRecorded(const znPolygon& mesh, int kind,
                                               znArray<znPoint*>* pointsOut, znModel* model);
    void UpdateSegmentFlags(znShell* shell) override;
    void BuildSegments(znShell* shell) override;

    // ---- znOpExec -----------------------------------------------------------------------

    int ExecNop(int mark) override;
    int ExecSetat(int id, int kind, const znAtData* value) override;
    int ExecDelat(int id, int kind, const znAtData* value) override;
    int ExecChgat(int id, int kind, const char* name, int index, int countChange,
                  const znAtData* value, const znAtData* other) override;
    int ExecMvfs(int he, int shell, int face, int loop, int vertex) override;
    int ExecKvfs(int he, int shell, int face, int loop, int vertex) override;
    int ExecMev(int he, int heA, int heB, int edge, int vertex) override;
    int ExecKev(int he, int heA, int heB, int edge, int vertex) override;
    int ExecMve(int he, int heA, int heB, int edge, int vertex) override;
    int ExecKve(int he, int heA, int heB, int edge, int vertex) override;
    int ExecSvme(int he1, int he2, int heA, int heB, int edge, int vertex) override;
    int ExecJvke(int he1, int he2, int heA, int heB, int edge, int vertex) override;
    int ExecMef(int he1, int he2, int heA, int heB, int face, int loop, int edge) override;
    int ExecKef(int he1, int he2, int heA, int heB, int face, int loop, int edge) override;
    int ExecKemr(int he1, int he2, int heA, int heB, int loop, int edge) override;
    int ExecMekr(int he1, int he2, int heA, int heB, int loop, int edge) override;
    int ExecKfmrh(int face, int loop, int killedFace) override;
    int ExecMfkrh(int face, int loop, int newFace) override;
    int ExecRingmv(int loop, int face, int loop2, int face2, int flag) override;
    int ExecXchghf(int edge) override;
    int ExecMrkgrp(int head, int previous) override;
    int ExecMrkshl(int head, int previous) override;
    int ExecMrkfc(int head, int previous, int relink) override;
    int ExecMrked(int head, int previous, int relink) override;
    int ExecMrkvx(int head, int previous, int relink) override;
    int ExecMrklp(int head, int previous) override;
    int ExecMrkhflp(int head, int previous) override;
    int ExecMrkhfvx(int head, int previous) override;
    int ExecMrkss(int head, int previous) override;
    int ExecMrkcs(int head, int previous) override;
    int ExecMrkcv(int head, int previous) override;
    int ExecMrkpt(int head, int previous) override;
    int ExecMrkcd(int head, int previous) override;
    int ExecMrkpd(int head, int previous) override;
    int ExecMss(int ss) override;
    int ExecKss(int ss) override;
    int ExecMcs(int cs) override;
    int ExecKcs(int cs) override;
    int ExecTss(int shell, int ss) override;
    int ExecDss(int shell, int ss) override;
    int ExecTcs(int shell, int cs) override;
    int ExecDcs(int shell, int cs) override;
    int ExecTtyss(int ss, int kind) override;
    int ExecDtyss(int ss, int kind) override;
    int ExecTtycs(int cs, int kind) override;
    int ExecDtycs(int cs, int kind) override;

    int ExecMrksf(int head, int previous) override;
    int ExecMrksd(int head, int previous) override;
    int ExecMsf(int surface, int surfaceData, const znSurface* copy) override;
    int ExecKsf(int surface, int surfaceData, const znSurface* copy) override;
    int ExecMcv(int curve, int curveData, const znCurve* copy) override;
    int ExecKcv(int curve, int curveData, const znCurve* copy) override;
    int ExecMpt(int point, int pointData, const znPoint* copy) override;
    int ExecKpt(int point, int pointData, const znPoint* copy) override;
    int ExecCsf(int source, int connected, int reversed) override;
    int ExecUsf(int source, int connected, int reversed) override;
    int ExecCcv(int source, int connected, int reversed) override;
    int ExecUcv(int source, int connected, int reversed) override;
    int ExecCpt(int source, int connected) override;
    int ExecUpt(int source, int connected) override;
    int ExecTsf3(int face, int surface) override;
    int ExecDsf3(int face, int surface) override;
    int ExecTcv3(int edge, int curve) override;
    int ExecDcv3(int edge, int curve) override;
    int ExecTpt3(int vertex, int point) override;
    int ExecDpt3(int vertex, int point) override;

    int ExecGengrp(int group) override;
    int ExecDelgrp(int group) override;
    int ExecAddgrp(int group, int child) override;
    int ExecRelgrp(int group, int child) override;
    int ExecAddshl(int group, int shell) override;
    int ExecRelshl(int group, int shell) override;
    int ExecTrsgrp(int group, const znMatrix& matrix) override;

    int ExecMvshl(int shell, const znVector& offset) override;
    int ExecRotshl(int shell, const znVector& point, const znVector& axis, double angle) override;
    int ExecSclshl(int shell, const znVector& centre, double factor) override;
    int ExecMirshl(int shell, const znVector& point, const znVector& normal) override;
    int ExecNegshl(int shell) override;
    int ExecTrsshl(int shell, const znMatrix& matrix) override;
    int ExecSepshl(int face, int shell, int newShell) override;
    int ExecMrgshl(int face, int shell, int merged) override;
    int ExecCpyshl(int shell, int copy) override;
    int ExecUnishl(int shell, int copy) override;

    // ---- native model files ---------------------------------------------------------------

    // Fills the record prototype table unless it is filled already.
    void BuildOpPrototypes() { prototypes_.Build(); }
    const znOpProtoTable& Prototypes() const { return prototypes_; }
    // The release of the last file read; -1 until one is read.
    int LastReadRelease() const { return lastReadRelease_; }
    void SetLastReadRelease(int release) { lastReadRelease_ = release; }
    // The shells of the current model with ids above first and up to last, in id order;
    // after a release-0 read their shape kinds are put in this release's terms.
    znArray<znShell*> CollectReadShells(int first, int last) const;
    // Scales the geometry of shells read from a file of another scale by the file's scale
    // over the current model's, about the origin, data shared by several elements once.
    // When that enlarges, curve ends that left their vertices' tolerance are moved back
    // onto them; such a curve takes its moved data under a new data id.
    void RescaleShells(const znArray<znShell*>& shells, double fileScale);

    // The model an element belongs to, found through its owners; null for elements of no
    // model (the world, histories) and for elements not linked to one yet.
    static znModel* ModelOf(const znElem* elem);
    // The same for an element whose kind the caller knows, without asking the element: the
    // operations look the model up through typed pointers many times per face they make.
    static znModel* ModelOf(const znFace* face);
    static znModel* ModelOf(const znEdge* edge);
    static znModel* ModelOf(const znVertex* vertex);
    static znModel* ModelOf(const znHalfEdge* he);

    // Tcv3, Tpt3 and Tsf3 for a tie that took the element off the same edge, vertex or face
    // through Dcv3, Dpt3 or Dsf3 just before, with only free geometry changed in between:
    // that detach refreshed the same faces and edges, so they are not walked a second time.
    // The same holds for a shell being built, of which nothing has cached geometry yet.
    void Tcv3AfterDetach(znEdge* edge, znCurve* curve);
    void Tpt3AfterDetach(znVertex* vertex, znPoint* point);
    void Tsf3AfterDetach(znFace* face, znSurface* surface);

  private:
    void TieCurve3(znEdge* edge, znCurve* curve, bool refresh);
    void TiePoint3(znVertex* vertex, znPoint* point, bool refresh);
    void TieSurface3(znFace* face, znSurface* surface, bool refresh);

    znOpProtoTable prototypes_;
    int lastReadRelease_ = -1;
};
