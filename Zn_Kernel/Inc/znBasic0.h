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

    // ---- native model files ---------------------------------------------------------------

    // Fills the record prototype table unless it is filled already.
    void BuildOpPrototypes() { prototypes_.Build(); }
    const znOpProtoTable& Prototypes() const { return prototypes_; }
    // The release of the last file read; -1 until one is read.
    int LastReadRelease() const { return lastReadRelease_; }
    void SetLastReadRelease(int release) { lastReadRelease_ = release; }

    // The model an element belongs to, found through its owners; null for elements of no
    // model (the world, histories) and for elements not linked to one yet.
    static znModel* ModelOf(const znElem* elem);

  private:
    znOpProtoTable prototypes_;
    int lastReadRelease_ = -1;
};
