// The replay executors: a record's Undo and Redo carry its operation out again on the
// world's current model.
//
// Ids are resolved in the model's element table. An operation that makes elements is
// given them with their recorded ids by pinning the id counters of their kinds to the
// recorded id - 1 for the call; afterwards each counter holds the larger of its old value
// and the recorded id, so ids handed out later never collide. The two half-edges of a new
// edge are numbered freely by the operation and renamed afterwards: they are the new
// edge's first and second half-edge.
//
// Records of a consistent history always name existing elements and free ids. Records
// read from a damaged file need not: such ids are refused before anything changes.
#include <climits>
#include <cstdint>

#include "znAtData.h"
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

using namespace znbasic0;

namespace {

constexpr int kLineNoValue = 180;

// The element an attribute record names: the model itself for kind 42.
znElem* AttributeTarget(znModel& model, int id, int kind) {
    if (kind == ZN_KIND_MODEL) return &model;
    return ExecLookup<znElem>(model, kind, id);
}

// The id counters pinned for one call. Each pinned id must be free; the counters end at
// the larger of their old values and the recorded ids, or, when the call fails, at their
// old values.
class Pins {
  public:
    explicit Pins(znModel& model) : model_(model) {}
    ~Pins() {
        for (int i = count_ - 1; i >= 0; --i) {
            if (!done_ || model_.IdCounter(kinds_[i]) < saved_[i]) {
                model_.SetIdCounter(kinds_[i], saved_[i]);
            }
        }
    }
    Pins(const Pins&) = delete;
    Pins& operator=(const Pins&) = delete;

    void Pin(int kind, int id) {
        Require(IsFreeId(model_, kind, id), kExec, kLineExecIdInUse);
        kinds_[count_] = kind;
        saved_[count_] = model_.IdCounter(kind);
        ++count_;
        model_.SetIdCounter(kind, id - 1);
    }
    void Done() { done_ = true; }

  private:
    znModel& model_;
    int kinds_[5] = {};
    int saved_[5] = {};
    int count_ = 0;
    bool done_ = false;
};

// The pins of an operation that numbers its new elements before it changes anything, each
// kind pinned to a recorded id that the numbering itself checks (see ExactIds), and the
// half-edges too when they are to take the ids after their counter. The kinds are fixed by
// the executor, so each counter is reached directly: every Mef and Mev of a replay pins.
// The ids are checked before anything is pinned; the counters end as with Pins.
template <int... Kinds>
class ExactPins {
  public:
    template <class... Ids>
    ExactPins(znModel& model, bool exactHalfEdges, Ids... ids) : model_(model) {
        static_assert(sizeof...(Ids) == sizeof...(Kinds));
        Require(((ids > 0) && ...), kExec, kLineExecIdInUse);
        int i = 0;
        ((saved_[i++] = model.IdCounter(Kinds)), ...);
        (model.SetIdCounter(Kinds, ids - 1), ...);
        exact_ = (ExactIds::Bit(Kinds) | ...) |
                 (exactHalfEdges ? ExactIds::Bit(ZN_KIND_HALF_EDGE) : 0);
        exactIds.model = &model;
        exactIds.kinds |= exact_;
    }
    ~ExactPins() {
        exactIds.kinds &= ~exact_;
        if (exactIds.kinds == 0) exactIds.model = nullptr;
        int i = 0;
        (Settle(Kinds, saved_[i++]), ...);
    }
    ExactPins(const ExactPins&) = delete;
    ExactPins& operator=(const ExactPins&) = delete;

    void Done() { done_ = true; }

  private:
    void Settle(int kind, int saved) {
        if (!done_ || model_.IdCounter(kind) < saved) model_.SetIdCounter(kind, saved);
    }

    znModel& model_;
    std::uint64_t exact_ = 0;
    int saved_[sizeof...(Kinds)] = {};
    bool done_ = false;
};

// The recorded ids of the two half-edges of a new edge must be distinct and free; an id
// may name one of the half-edges the operation starts from when that one has no edge,
// since the operation takes it for the new edge.
void CheckHalfEdgeIds(const znModel& model, int idA, int idB, const znHalfEdge* at1,
                      const znHalfEdge* at2) {
    Require(idA > 0 && idB > 0 && idA != idB, kExec, kLineExecHalfEdgeIds);
    for (int id : {idA, idB}) {
        if (IsFreeId(model, ZN_KIND_HALF_EDGE, id)) continue;
        const znElem* held = model.ElementTable()->Find(ZN_KIND_HALF_EDGE, id);
        const bool taken = held == at1 || held == at2;
        Require(
            held == nullptr || (taken && static_cast<const znHalfEdge*>(held)->Edge() == nullptr),
            kExec, kLineExecHalfEdgeIds);
    }
}

// Whether the two new half-edges are the two spares the operation makes, numbered in turn
// from the half-edge counter as it stands, and their recorded ids are those numbers: then
// the numbering checks the ids (see ExactIds), as a redo finds them.
bool SparesTakeIds(int counter, int firstId, int secondId, bool firstNew, bool secondNew) {
    return firstNew && secondNew && counter >= 0 && counter < INT_MAX - 1 &&
           firstId == counter + 1 && secondId == counter + 2;
}

// The edge a make operation has just made: it heads its shell's edge ring.
znEdge* NewEdgeOf(const znShell* shell) {
    return shell->EdgeRing();
}

// Enters a renamed element again. The table cannot fail to hold it: only its growth can
// fail, after the element is in.
void Enter(znModel& model, znElem* elem) {
    try {
        model.ElementTable()->Insert(elem);
    } catch (const znErrNoMemory&) {
    }
}

// The renaming itself, which a redo never needs: kept out of the executors.
[[gnu::noinline]] void Move(znModel& model, znHalfEdge* x, int idA, znHalfEdge* y, int idB) {
    const bool moveX = x->Id() != idA;
    const bool moveY = y->Id() != idB;
    // Both leave the table before either takes its id: the two may exchange their ids.
    if (moveX) Unregister(&model, x);
    if (moveY) Unregister(&model, y);
    if (moveX) {
        x->SetId(idA);
        Enter(model, x);
    }
    if (moveY) {
        y->SetId(idB);
        Enter(model, y);
    }
}

// Gives the half-edges of the new edge the recorded ids: idA to x, idB to y. A redo finds
// them numbered so already (the counter stands where it stood when they were made), and
// then the element table is left alone.
inline void Rename(znModel& model, int savedCounter, znHalfEdge* x, int idA, znHalfEdge* y,
                   int idB) {
    if (x->Id() != idA || y->Id() != idB) Move(model, x, idA, y, idB);
    int counter = savedCounter;
    if (idA > counter) counter = idA;
    if (idB > counter) counter = idB;
    model.SetIdCounter(ZN_KIND_HALF_EDGE, counter);
}

}  // namespace

// ---- marker and attributes ----------------------------------------------------------------

int znBasic0::ExecNop(int mark) {
    return Nop(mark, &ExecModel());
}

int znBasic0::ExecSetat(int id, int kind, const znAtData* value) {
    znModel& model = ExecModel();
    Require(value != nullptr, kExec, kLineNoValue);
    znElem* elem = AttributeTarget(model, id, kind);
    // The element gets a value of its own; the record's stays the record's.
    const znAtDataPtr clone = value->Clone();
    Setat(elem, clone.Get());
    return 0;
}

int znBasic0::ExecDelat(int id, int kind, const znAtData* value) {
    znModel& model = ExecModel();
    Require(value != nullptr, kExec, kLineNoValue);
    znElem* elem = AttributeTarget(model, id, kind);
    Delat(elem, value->Name());
    return 0;
}

int znBasic0::ExecChgat(int id, int kind, const char* /*name*/, int index, int countChange,
                        const znAtData* value, const znAtData* /*other*/) {
    znModel& model = ExecModel();
    Require(value != nullptr, kExec, kLineNoValue);
    znElem* elem = AttributeTarget(model, id, kind);
    const znAtDataPtr clone = value->Clone();
    Chgat(elem, clone.Get(), index, countChange);
    return 0;
}

// ---- Euler operators ----------------------------------------------------------------------

int znBasic0::ExecMvfs(int he, int shell, int face, int loop, int vertex) {
    znModel& model = ExecModel();
    Pins pins(model);
    pins.Pin(ZN_KIND_HALF_EDGE, he);
    pins.Pin(ZN_KIND_SHELL, shell);
    pins.Pin(ZN_KIND_FACE, face);
    pins.Pin(ZN_KIND_LOOP, loop);
    pins.Pin(ZN_KIND_VERTEX, vertex);
    Mvfs(&model);
    pins.Done();
    return 0;
}

int znBasic0::ExecKvfs(int he, int, int, int, int) {
    const znModel& model = ExecModel();
    Kvfs(ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he));
    return 0;
}

int znBasic0::ExecMev(int he, int heA, int heB, int edge, int vertex) {
    znModel& model = ExecModel();
    znHalfEdge* h = ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he);
    const int counter = model.IdCounter(ZN_KIND_HALF_EDGE);
    const bool exact = SparesTakeIds(counter, heB, heA, h->Edge() != nullptr, true);
    if (!exact) CheckHalfEdgeIds(model, heA, heB, h, h);
    ExactPins<ZN_KIND_EDGE, ZN_KIND_VERTEX> pins(model, exact, edge, vertex);
    znShell* shell = h->Vertex()->Shell();
    Mev(h);
    pins.Done();
    znEdge* e = NewEdgeOf(shell);
    Rename(model, counter, e->SecondHalfEdge(), heA, e->FirstHalfEdge(), heB);
    return 0;
}

int znBasic0::ExecKev(int, int heA, int, int, int) {
    const znModel& model = ExecModel();
    Kev(ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heA));
    return 0;
}

int znBasic0::ExecMve(int he, int heA, int heB, int edge, int vertex) {
    znModel& model = ExecModel();
    znHalfEdge* h = ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he);
    CheckHalfEdgeIds(model, heA, heB, nullptr, nullptr);
    ExactPins<ZN_KIND_EDGE, ZN_KIND_VERTEX> pins(model, false, edge, vertex);
    const int counter = model.IdCounter(ZN_KIND_HALF_EDGE);
    znShell* shell = h->Vertex()->Shell();
    Mve(h);
    pins.Done();
    znEdge* e = NewEdgeOf(shell);
    Rename(model, counter, e->SecondHalfEdge(), heA, e->FirstHalfEdge(), heB);
    return 0;
}

int znBasic0::ExecKve(int, int heA, int, int, int) {
    const znModel& model = ExecModel();
    Kve(ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heA));
    return 0;
}

int znBasic0::ExecSvme(int he1, int he2, int heA, int heB, int edge, int vertex) {
    znModel& model = ExecModel();
    znHalfEdge* a = ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he1);
    znHalfEdge* b = ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he2);
    CheckHalfEdgeIds(model, heA, heB, a, b);
    ExactPins<ZN_KIND_EDGE, ZN_KIND_VERTEX> pins(model, false, edge, vertex);
    const int counter = model.IdCounter(ZN_KIND_HALF_EDGE);
    znShell* shell = a->Vertex()->Shell();
    Svme(a, b);
    pins.Done();
    // By position the new half-edges are those before b and before a; when a is b both
    // stand before a, and the edge tells them apart.
    znEdge* e = NewEdgeOf(shell);
    Rename(model, counter, e->SecondHalfEdge(), heA, e->FirstHalfEdge(), heB);
    return 0;
}

int znBasic0::ExecJvke(int, int, int heA, int heB, int, int) {
    const znModel& model = ExecModel();
    Jvke(ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heA),
         ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heB));
    return 0;
}

int znBasic0::ExecMef(int he1, int he2, int heA, int heB, int face, int loop, int edge) {
    znModel& model = ExecModel();
    znHalfEdge* a = ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he1);
    znHalfEdge* b = ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he2);
    const int counter = model.IdCounter(ZN_KIND_HALF_EDGE);
    const bool exact = SparesTakeIds(counter, heA, heB, a->Edge() != nullptr,
                                     b->Edge() != nullptr || b == a);
    if (!exact) CheckHalfEdgeIds(model, heA, heB, a, b);
    ExactPins<ZN_KIND_FACE, ZN_KIND_LOOP, ZN_KIND_EDGE> pins(model, exact, face, loop, edge);
    znShell* shell = a->Vertex()->Shell();
    Mef(a, b);
    pins.Done();
    znEdge* e = NewEdgeOf(shell);
    Rename(model, counter, e->FirstHalfEdge(), heA, e->SecondHalfEdge(), heB);
    return 0;
}

int znBasic0::ExecKef(int, int, int heA, int heB, int, int, int) {
    const znModel& model = ExecModel();
    Kef(ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heA),
        ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heB));
    return 0;
}

int znBasic0::ExecKemr(int, int, int heA, int heB, int loop, int) {
    znModel& model = ExecModel();
    znHalfEdge* p = ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heA);
    znHalfEdge* q = ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heB);
    Pins pins(model);
    pins.Pin(ZN_KIND_LOOP, loop);
    Kemr(p, q);
    pins.Done();
    return 0;
}

int znBasic0::ExecMekr(int he1, int he2, int heA, int heB, int, int edge) {
    znModel& model = ExecModel();
    znHalfEdge* p = ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he1);
    znHalfEdge* q = ExecLookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he2);
    CheckHalfEdgeIds(model, heA, heB, p, q);
    Pins pins(model);
    pins.Pin(ZN_KIND_EDGE, edge);
    const int counter = model.IdCounter(ZN_KIND_HALF_EDGE);
    znShell* shell = p->Vertex()->Shell();
    Mekr(p, q);
    pins.Done();
    znEdge* e = NewEdgeOf(shell);
    Rename(model, counter, e->FirstHalfEdge(), heA, e->SecondHalfEdge(), heB);
    return 0;
}

int znBasic0::ExecKfmrh(int face, int loop, int) {
    const znModel& model = ExecModel();
    Kfmrh(ExecLookup<znFace>(model, ZN_KIND_FACE, face),
          ExecLookup<znLoop>(model, ZN_KIND_LOOP, loop));
    return 0;
}

int znBasic0::ExecMfkrh(int, int loop, int newFace) {
    znModel& model = ExecModel();
    znLoop* l = ExecLookup<znLoop>(model, ZN_KIND_LOOP, loop);
    Pins pins(model);
    pins.Pin(ZN_KIND_FACE, newFace);
    Mfkrh(l);
    pins.Done();
    return 0;
}

int znBasic0::ExecRingmv(int loop, int, int, int face2, int) {
    const znModel& model = ExecModel();
    Ringmv(ExecLookup<znLoop>(model, ZN_KIND_LOOP, loop),
           ExecLookup<znFace>(model, ZN_KIND_FACE, face2), nullptr);
    return 0;
}

int znBasic0::ExecXchghf(int edge) {
    const znModel& model = ExecModel();
    Xchghf(ExecLookup<znEdge>(model, ZN_KIND_EDGE, edge));
    return 0;
}

// ---- ring-head marks: the element named first becomes the head ----------------------------

int znBasic0::ExecMrkgrp(int head, int) {
    Mrkgrp(ExecLookup<znGroup>(ExecModel(), ZN_KIND_GROUP, head));
    return 0;
}

int znBasic0::ExecMrkshl(int head, int) {
    Mrkshl(ExecLookup<znShell>(ExecModel(), ZN_KIND_SHELL, head));
    return 0;
}

int znBasic0::ExecMrkfc(int head, int, int relink) {
    Mrkfc(ExecLookup<znFace>(ExecModel(), ZN_KIND_FACE, head), relink);
    return 0;
}

int znBasic0::ExecMrked(int head, int, int relink) {
    Mrked(ExecLookup<znEdge>(ExecModel(), ZN_KIND_EDGE, head), relink);
    return 0;
}

int znBasic0::ExecMrkvx(int head, int, int relink) {
    Mrkvx(ExecLookup<znVertex>(ExecModel(), ZN_KIND_VERTEX, head), relink);
    return 0;
}

int znBasic0::ExecMrklp(int head, int) {
    Mrklp(ExecLookup<znLoop>(ExecModel(), ZN_KIND_LOOP, head));
    return 0;
}

int znBasic0::ExecMrkhflp(int head, int) {
    Mrkhflp(ExecLookup<znHalfEdge>(ExecModel(), ZN_KIND_HALF_EDGE, head));
    return 0;
}

int znBasic0::ExecMrkhfvx(int head, int) {
    Mrkhfvx(ExecLookup<znHalfEdge>(ExecModel(), ZN_KIND_HALF_EDGE, head));
    return 0;
}

int znBasic0::ExecMrkss(int head, int) {
    Mrkss(ExecLookup<znSs>(ExecModel(), ZN_KIND_SS, head));
    return 0;
}

int znBasic0::ExecMrkcs(int head, int) {
    Mrkcs(ExecLookup<znCs>(ExecModel(), ZN_KIND_CS, head));
    return 0;
}

int znBasic0::ExecMrksf(int head, int) {
    Mrksf(ExecLookup<znSurface>(ExecModel(), ZN_KIND_SURFACE, head));
    return 0;
}

int znBasic0::ExecMrkcv(int head, int) {
    Mrkcv(ExecLookup<znCurve>(ExecModel(), ZN_KIND_CURVE, head));
    return 0;
}

int znBasic0::ExecMrkpt(int head, int) {
    Mrkpt(ExecLookup<znPoint>(ExecModel(), ZN_KIND_POINT, head));
    return 0;
}

int znBasic0::ExecMrksd(int head, int) {
    Mrksd(ExecLookup<znSurface>(ExecModel(), ZN_KIND_SURFACE, head));
    return 0;
}

int znBasic0::ExecMrkcd(int head, int) {
    Mrkcd(ExecLookup<znCurve>(ExecModel(), ZN_KIND_CURVE, head));
    return 0;
}

int znBasic0::ExecMrkpd(int head, int) {
    Mrkpd(ExecLookup<znPoint>(ExecModel(), ZN_KIND_POINT, head));
    return 0;
}
