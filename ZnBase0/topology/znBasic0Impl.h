// Pieces shared by the sources of the raw topology module: the test helper, the
// history-state check, element numbering and destruction, and the guard that takes back
// the elements an operation made when it fails part-way.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "znAssert.h"
#include "znElHash.h"
#include "znElem.h"
#include "znError.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"
#include "znWorld.h"

namespace znbasic0 {

inline constexpr const char* kTopo = "znBasic0Topo";
inline constexpr const char* kList = "znBasic0List";
inline constexpr const char* kExec = "znBasic";
inline constexpr int kLineNoNextId = 96;

// A failed test of an operation.
inline void Require(bool ok, const char* unit, int line) {
    if (!ok) throw znErrInvBasic(unit, line);
}
inline void RequireTopo(bool ok, int line) {
    Require(ok, kTopo, line);
}

// What the replay executors refuse: a record read from a file or a copy buffer may be
// damaged, and must never reach the primitives as a null element.
inline constexpr int kLineExecNoModel = 100;
inline constexpr int kLineExecNoElement = 120;
inline constexpr int kLineExecIdInUse = 140;
inline constexpr int kLineExecHalfEdgeIds = 160;

// The model the executors replay into: the world's current one.
inline znModel& ExecModel() {
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr) throw znErrInvModel(kExec, kLineExecNoModel);
    return *model;
}

// The element of that kind and id, which must exist.
template <class T>
[[gnu::always_inline]] inline T* ExecLookup(const znModel& model, int kind, int id) {
    znElem* elem = id > 0 ? model.ElementTable()->Find(kind, id) : nullptr;
    Require(elem != nullptr, kExec, kLineExecNoElement);
    return static_cast<T*>(elem);
}

// Whether the id is positive and no element of the kind has it. The counters alone do not
// tell: a history read from a file may carry a node whose id table lies below the ids in
// use, and its replay lowers the counters under elements that exist.
inline bool IsFreeId(const znModel& model, int kind, int id) {
    return id > 0 && model.ElementTable()->Find(kind, id) == nullptr;
}

// The refusal that the operation's recorder would give, made before anything changes:
// a model whose history is closed takes no recorded change.
inline void CheckRecordable(const znModel* model, int op) {
    const znHistory* history = model != nullptr ? model->History() : nullptr;
    if (history != nullptr && history->State() == znHistory::kClosed) {
        throw znErrHstClosed("znHistory", znOpInfoAt(op).recorderLine);
    }
}

// The kinds whose next ids a replay executor has set to recorded ids, for the one
// operation it calls: the new elements of such a kind must take exactly the ids that follow
// the counter, and a taken id is refused rather than passed over. That probe is the one
// numbering makes anyway, so the executor need not look each recorded id up beforehand. The
// operations called so number their new elements before they change anything, and a
// refusal there takes back what they made.
struct ExactIds {
    const znModel* model = nullptr;
    std::uint64_t kinds = 0;  // bit k: kind k
    static std::uint64_t Bit(int kind) {
        return kind >= 0 && kind < 64 ? std::uint64_t{1} << kind : 0;
    }
};
inline ExactIds exactIds;

// Gives the element the next id of its kind and enters it in the model's table. A counter
// at the largest id (a damaged record can pin it there) has no next id to give.
inline void Number(znModel* model, znElem* elem) {
    const int kind = elem->Type();
    znElHash* table = model->ElementTable();
    // A counter below the ids in use (see IsFreeId) passes over them rather than hand one
    // out a second time. The probe that finds an id free is the one that enters it.
    for (;;) {
        if (model->IdCounter(kind) == INT_MAX) throw znErrOverflow(kTopo, kLineNoNextId);
        const int id = model->IdCounter(kind) + 1;
        // Ids are handed out ascending: the next one nearly always lies above every id of
        // its kind, where the table needs no probe to take it.
        if (table->InsertNewest(elem, kind, id)) {
            elem->SetId(model->NextId(kind));
            return;
        }
        const znElHash::Vacancy at = id > 0 ? table->Seek(kind, id, elem) : znElHash::Vacancy();
        if (id <= 0 || at.Taken()) {
            if (exactIds.model == model && (exactIds.kinds & ExactIds::Bit(kind)) != 0) {
                throw znErrInvBasic(kExec, kind == ZN_KIND_HALF_EDGE ? kLineExecHalfEdgeIds
                                                                     : kLineExecIdInUse);
            }
            model->SetIdCounter(kind, id);
            continue;
        }
        elem->SetId(model->NextId(kind));
        table->InsertAt(elem, at);
        return;
    }
}

// Takes the element out of the model's table. A failure to shrink the table afterwards
// leaves the element out and the table whole; the next change retries the shrinking, so
// the kill goes on rather than leaving half-unlinked topology behind.
inline void Unregister(znModel* model, znElem* elem) {
    try {
        model->ElementTable()->Remove(elem);
    } catch (const znErrNoMemory&) {
    }
}

// Unregisters and destroys an element; its destructor takes it out of its owner's ring
// and makes its predecessor the head.
inline void DestroyElem(znModel* model, znElem* elem) {
    Unregister(model, elem);
    delete elem;
}

// The elements a make operation creates, from their construction to the end of the
// operation. Until Commit, leaving the scope destroys them newest first (which makes the
// heads of their owners' rings what they were before), takes them out of the element
// table and puts the id counters back.
class Making {
  public:
    static constexpr int kMax = 8;

    explicit Making(znModel* model) : model_(model) {}
    ~Making() {
        if (committed_) return;
        for (int i = count_ - 1; i >= 0; --i) {
            if (made_[i]->Id() != 0) Unregister(model_, made_[i]);
            delete made_[i];
        }
        RestoreCounters();
    }
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;

    // Takes charge of a new element: one its constructor linked, or a half-edge that is
    // not linked yet.
    template <class T>
    T* Made(T* elem) {
        ZN_ASSERT(count_ < kMax, "znBasic0Impl", 90);
        made_[count_++] = elem;
        return elem;
    }
    // A new unlinked half-edge when want is set, else null.
    znHalfEdge* Spare(bool want) { return want ? Made(new znHalfEdge) : nullptr; }
    // Numbers an element in the order the operation gives its ids; null does nothing.
    void Number(znElem* elem) {
        if (elem == nullptr) return;
        Keep(elem->Type());
        znbasic0::Number(model_, elem);
    }
    void Commit() { committed_ = true; }
    // The counters as they were when the operation began. Only numbering moves them, so
    // each kind's counter is kept when the operation first numbers an element of it,
    // rather than the whole table for every operation.
    void RestoreCounters() {
        for (int i = kept_ - 1; i >= 0; --i)
            model_->SetIdCounter(keptKinds_[i], keptCounters_[i]);
    }

  private:
    void Keep(int kind) {
        for (int i = 0; i < kept_; ++i) {
            if (keptKinds_[i] == kind) return;
        }
        ZN_ASSERT(kept_ < kMax, "znBasic0Impl", 91);
        keptKinds_[kept_] = kind;
        keptCounters_[kept_] = model_->IdCounter(kind);
        ++kept_;
    }

    znModel* model_;
    int keptKinds_[kMax] = {};
    int keptCounters_[kMax] = {};
    int kept_ = 0;
    znElem* made_[kMax] = {};
    int count_ = 0;
    bool committed_ = false;
};

// Records a make operation's change. When the record cannot be made (the record pool is
// exhausted), undo takes the change back through the operation's inverse, the counters
// go back to where they were and the failure passes on.
template <class RecordFn, class UndoFn>
void RecordMade(Making& making, RecordFn record, UndoFn undo) {
    try {
        record();
    } catch (...) {
        undo();
        making.RestoreCounters();
        throw;
    }
}

// After a rescale that enlarges, an end of an edge's curve that sat within the distance
// tolerance of its vertex may lie outside it: such ends are moved onto the vertices, and
// the curve takes the moved data under a new data id. Owned curves, curves without data
// and curves not tied to an edge are left alone.
void SnapCurveEnds(znModel& model, znCurve* curve);

}  // namespace znbasic0
