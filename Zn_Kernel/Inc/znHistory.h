// A model's history: a chain of steps (znHistoryNode) that undo replays backward and
// redo forward, and the recorders through which the raw topology primitives append one
// operation record per change to the open step.
//
// States: closed (no step open), open (a step records), locked (a step replays; the
// primitives the replay runs call the recorders, which then record nothing). Every
// control checks the state and throws before it changes anything. A replay that fails
// part-way (a record's Undo or Redo throws) is rolled back: the records already replayed
// are replayed the other way, the state is restored, and the exception passes on. The
// history is never left locked.
//
// Flags: bits 8-9 the mode given at construction, bits 10-11 the state, bit 14 temporary
// (made by the history module for one step or mark, deleted when that ends), bit 15
// cancellable (the open step was opened through the module with keep).
#pragma once

#include <cstdint>
#include <utility>

#include "znElem.h"
#include "znError.h"
#include "znHistoryNode.h"
#include "znOpData.h"

class znAtData;
class znModel;
class znSurface;
class znCurve;
class znPoint;
class znVector;
class znMatrix;

class znHistory : public znElem {
  public:
    static constexpr int kClosed = 0;
    static constexpr int kOpen = 1;
    static constexpr int kLocked = 2;
    static constexpr std::uint32_t kTemporary = 0x4000;
    static constexpr std::uint32_t kCancellable = 0x8000;

    // Mode AND 3 in bits 8-9, closed, links itself as the model's history and makes the
    // first node (number 1, no records, zero id table), which is also the current node.
    znHistory(int mode, znModel* model);
    // Deletes every node (also a redo chain set aside by an open cancellable step) and
    // clears the model's history reference.
    ~znHistory() override;

    int Type() const override { return ZN_KIND_HISTORY; }

    // Gives a model without a history one: mode 1, id 2, the model's flag bits 8-9 set to
    // 1 and its 15 id counters copied into the first node's id table.
    static znHistory* Create(znModel* model);
    // Takes the model's history away: every node and the history are deleted and the
    // model's flag bits 8-9 cleared. Nothing for a model without a history.
    static void Delete(znModel* model);

    znModel* Model() const { return model_; }
    int Mode() const { return MarkBits(3); }
    int State() const { return static_cast<int>((Flags() >> 10) & 3u); }
    void SetState(int state);
    bool IsTemporary() const { return (Flags() & kTemporary) != 0; }
    void SetTemporary(bool on);
    bool IsCancellable() const { return (Flags() & kCancellable) != 0; }
    void SetCancellable(bool on);

    znHistoryNode* First() const { return first_; }
    znHistoryNode* Current() const { return current_; }
    int NodeCounter() const { return nodeCounter_; }
    int MarkCounter() const { return markCounter_; }
    int MarkDepth() const { return markDepth_; }

    // For readers that rebuild a history: the current node, and numbering a new node
    // with the next number of the history.
    void SetCurrent(znHistoryNode* node) { current_ = node; }
    void NumberNode(znHistoryNode* node);
    // Deletes node and every node after it, newest first, with the chains set aside on
    // them; node is detached from its previous node first. Also for a redo chain that a
    // reader held back from the history while it could still fail.
    static void DeleteChain(znHistoryNode* node);

    // Copies between the model's 15 id counters and a node's id table (entry kind - 16;
    // the other 17 entries are left alone).
    static void CountersToTable(const znModel& model, int* table);
    static void TableToCounters(const int* table, znModel& model);

    // ---- controls ---------------------------------------------------------------------

    // Starts a step in a new node after the current node. keep 0 deletes the redo chain
    // first; keep set sets it aside, for Cancel to bring back or Close to delete.
    void Open(int keep);
    // Makes the current node the open step again; new records follow its old ones.
    void Reopen();
    // Ends the open step; it becomes the last step.
    void Close();
    // Ends the open step, undoes it and deletes it; a redo chain set aside comes back.
    void Cancel();
    // Deletes the nodes more than count steps after (direction 0) or before (any other
    // direction) the current node; a node that becomes the first drops its records.
    void Prune(int direction, int count);
    // Joins the current node with up to count nodes before it (never the first node).
    void Merge(int count);
    // Joins the nodes from one node along the next links up to a later node into that
    // later node, which keeps its number and id table and takes all their records, oldest
    // first, with a seam where each joined step begins; the others leave the chain and
    // are deleted. The history state is not checked: Merge checks it, and a reader that
    // rebuilds a merged node from its steps calls this while it builds the chain.
    void Join(znHistoryNode* from, znHistoryNode* to);
    // Undo: replays the current node's records backward and moves to the previous node.
    void Back();
    // Undo of a step that must go whatever it holds (a read refused after its replay):
    // as Back, but a record whose way back fails is passed over, so that it keeps none of
    // the others from theirs; a damaged file can give a record a way back that does not
    // fit what it did.
    void BackPassingOver();
    // Redo: moves to the next node and replays its records forward.
    void Forward();
    // Whether the last Back or Forward that was refused took every record it had replayed
    // back again. A record read from a damaged file can have a way back that does not fit
    // its way forward; such a refusal has changed the model, which the caller must know.
    bool LastRefusalWasWhole() const { return lastRefusalWhole_; }
    // Records the next mark (1 after INT_MAX) as a NOP record and returns it.
    int NextMark();
    // Ends the nested step of a mark: its NOP record becomes a NOP of -1.
    void RemoveMark(int mark);
    // Undoes and removes every record after the mark and the mark's own record. A mark
    // that is not live in the open step throws znErrInvNumber and changes nothing.
    void DropToMark(int mark);

    // ---- recorders --------------------------------------------------------------------
    // One per operation, in table order. Closed: znErrHstClosed with the recorder's own
    // line; locked: nothing recorded; open: a new record from the arguments is appended
    // to the current node. The attribute recorders record id 0 for the model (kind 42).
    // The recorders of each record family are defined with its records.

    void AddNop(int value);
    void AddSetat(int id, int kind, const znAtData* value);
    void AddDelat(int id, int kind, const znAtData* value);
    void AddChgat(int id, int kind, const char* name, int index, int countChange,
                  const znAtData* value, const znAtData* replaced);
    void AddMvfs(int he, int shell, int face, int loop, int vertex);
    void AddKvfs(int he, int shell, int face, int loop, int vertex);
    void AddMev(int he, int heA, int heB, int edge, int vertex);
    void AddKev(int he, int heA, int heB, int edge, int vertex);
    void AddMve(int he, int heA, int heB, int edge, int vertex);
    void AddKve(int he, int heA, int heB, int edge, int vertex);
    void AddSvme(int he1, int he2, int heA, int heB, int edge, int vertex);
    void AddJvke(int he1, int he2, int heA, int heB, int edge, int vertex);
    void AddMef(int he1, int he2, int heA, int heB, int face, int loop, int edge);
    void AddKef(int he1, int he2, int heA, int heB, int face, int loop, int edge);
    void AddKemr(int he1, int he2, int heA, int heB, int loop, int edge);
    void AddMekr(int he1, int he2, int heA, int heB, int loop, int edge);
    void AddKfmrh(int face, int loop, int killedFace);
    void AddMfkrh(int face, int loop, int newFace);
    void AddRingmv(int loop, int face, int loop2, int face2, int flag);
    void AddXchghf(int edge);

    // Geometry elements: the record copies the element given.
    void AddMsf(int surfaceId, int dataId, const znSurface* surface);
    void AddKsf(int surfaceId, int dataId, const znSurface* surface);
    void AddMcv(int curveId, int dataId, const znCurve* curve);
    void AddKcv(int curveId, int dataId, const znCurve* curve);
    void AddMpt(int pointId, int dataId, const znPoint* point);
    void AddKpt(int pointId, int dataId, const znPoint* point);
    void AddCsf(int source, int connected, int reversed);
    void AddUsf(int source, int connected, int reversed);
    void AddCcv(int source, int connected, int reversed);
    void AddUcv(int source, int connected, int reversed);
    void AddCpt(int source, int connected);
    void AddUpt(int source, int connected);
    void AddTsf3(int face, int surface);
    void AddDsf3(int face, int surface);
    void AddTcv3(int edge, int curve);
    void AddDcv3(int edge, int curve);
    void AddTpt3(int vertex, int point);
    void AddDpt3(int vertex, int point);

    // Shape elements.
    void AddMss(int ss);
    void AddKss(int ss);
    void AddMcs(int cs);
    void AddKcs(int cs);
    void AddTss(int shell, int ss);
    void AddDss(int shell, int ss);
    void AddTcs(int shell, int cs);
    void AddDcs(int shell, int cs);
    void AddTtyss(int ss, int kind);
    void AddDtyss(int ss, int kind);
    void AddTtycs(int cs, int kind);
    void AddDtycs(int cs, int kind);

    // Shells.
    void AddMvshl(int shell, const znVector& offset);
    void AddRotshl(int shell, const znVector& point, const znVector& axis, double angle);
    void AddSclshl(int shell, const znVector& centre, double factor);
    void AddMirshl(int shell, const znVector& point, const znVector& normal);
    void AddNegshl(int shell);
    void AddTrsshl(int shell, const znMatrix& matrix);
    void AddSepshl(int face, int shell, int newShell);
    void AddMrgshl(int face, int shell, int mergedShell);
    void AddCpyshl(int shell, int copy);
    void AddUnishl(int shell, int copy);

    // Ring-head marks: the new head and the previous head, and for faces, edges and
    // vertices the reorder flag.
    void AddMrkgrp(int head, int previous);
    void AddMrkshl(int head, int previous);
    void AddMrkfc(int head, int previous, int reorder);
    void AddMrked(int head, int previous, int reorder);
    void AddMrkvx(int head, int previous, int reorder);
    void AddMrklp(int head, int previous);
    void AddMrkhflp(int head, int previous);
    void AddMrkhfvx(int head, int previous);
    void AddMrkss(int head, int previous);
    void AddMrkcs(int head, int previous);
    void AddMrksf(int head, int previous);
    void AddMrkcv(int head, int previous);
    void AddMrkpt(int head, int previous);
    void AddMrksd(int head, int previous);
    void AddMrkcd(int head, int previous);
    void AddMrkpd(int head, int previous);

    // Groups.
    void AddGengrp(int group);
    void AddDelgrp(int group);
    void AddAddgrp(int group, int member);
    void AddRelgrp(int group, int member);
    void AddAddshl(int group, int shell);
    void AddRelshl(int group, int shell);
    void AddTrsgrp(int group, const znMatrix& matrix);
    // The transform by the group's stored inverse that took the placement undone away.
    void AddTrsgrp(int group, const znMatrix& matrix, const znMatrix& undone);

  private:
    friend class znHistoryNode;

    // The state check of the recorders: throws when closed, false when locked.
    bool Recording(int index) const;
    // Appends a new record of class T made from the arguments, unless the state says no.
    template <class T, class... Args>
    void Record(Args&&... args) {
        if (Recording(T::kIndex)) current_->AppendRecord(new T(std::forward<Args>(args)...));
    }

    void CheckClosed(int lineOpened, int lineLocked) const;
    void CheckOpen(int lineClosed, int lineLocked) const;
    // Undo every record of the node, newest first, or Redo every one, oldest first, with
    // the model's counters put where the steps of a merged node had them at each seam;
    // when one throws, the records already replayed are replayed the other way again and
    // the counters go back to where the replay found them.
    void UndoRecords(znHistoryNode& node);
    void RedoRecords(znHistoryNode& node);
    void PruneForward(int count);

    znModel* model_;
    znHistoryNode* first_ = nullptr;
    znHistoryNode* current_ = nullptr;
    int nodeCounter_ = 0;
    int markCounter_ = 0;
    int markDepth_ = 0;
    bool lastRefusalWhole_ = true;
};
