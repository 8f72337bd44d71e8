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
#include "znVertex.h"
#include "znWorld.h"

using namespace znbasic0;

namespace {

constexpr int kLineNoModel = 100;
constexpr int kLineNoElement = 120;
constexpr int kLineIdInUse = 140;
constexpr int kLineHalfEdgeIds = 160;
constexpr int kLineNoValue = 180;

znModel& CurrentModel() {
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr) throw znErrInvModel(kExec, kLineNoModel);
    return *model;
}

// The element of that kind and id, which must exist.
template <class T>
T* Lookup(const znModel& model, int kind, int id) {
    znElem* elem = id > 0 ? model.ElementTable()->Find(kind, id) : nullptr;
    Require(elem != nullptr, kExec, kLineNoElement);
    return static_cast<T*>(elem);
}

// The element an attribute record names: the model itself for kind 42.
znElem* AttributeTarget(znModel& model, int id, int kind) {
    if (kind == ZN_KIND_MODEL) return &model;
    return Lookup<znElem>(model, kind, id);
}

// Whether no element of the kind has the id. Every id in use is at most its kind's counter
// (the counters only grow as ids are handed out, pinning leaves them at the larger of old
// and pinned, and the history sets them to the highest ids in use), so an id above the
// counter, as a redo meets them, is free without a look into the table.
bool IsFree(const znModel& model, int kind, int id) {
    return id > model.IdCounter(kind) || model.ElementTable()->Find(kind, id) == nullptr;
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
        Require(id > 0 && IsFree(model_, kind, id), kExec, kLineIdInUse);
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

// The recorded ids of the two half-edges of a new edge must be distinct and free; an id
// may name one of the half-edges the operation starts from when that one has no edge,
// since the operation takes it for the new edge.
void CheckHalfEdgeIds(const znModel& model, int idA, int idB, const znHalfEdge* at1,
                      const znHalfEdge* at2) {
    Require(idA > 0 && idB > 0 && idA != idB, kExec, kLineHalfEdgeIds);
    for (int id : {idA, idB}) {
        if (IsFree(model, ZN_KIND_HALF_EDGE, id)) continue;
        const znElem* held = model.ElementTable()->Find(ZN_KIND_HALF_EDGE, id);
        const bool taken = held == at1 || held == at2;
        Require(
            held == nullptr || (taken && static_cast<const znHalfEdge*>(held)->Edge() == nullptr),
            kExec, kLineHalfEdgeIds);
    }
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

// Gives the half-edges of the new edge the recorded ids: idA to x, idB to y. A redo finds
// them numbered so already (the counter stands where it stood when they were made), and
// then the element table is left alone.
void Rename(znModel& model, int savedCounter, znHalfEdge* x, int idA, znHalfEdge* y, int idB) {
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
    int counter = savedCounter;
    if (idA > counter) counter = idA;
    if (idB > counter) counter = idB;
    model.SetIdCounter(ZN_KIND_HALF_EDGE, counter);
}

}  // namespace

// ---- marker and attributes ----------------------------------------------------------------

int znBasic0::ExecNop(int mark) {
    return Nop(mark, &CurrentModel());
}

int znBasic0::ExecSetat(int id, int kind, const znAtData* value) {
    znModel& model = CurrentModel();
    Require(value != nullptr, kExec, kLineNoValue);
    znElem* elem = AttributeTarget(model, id, kind);
    // The element gets a value of its own; the record's stays the record's.
    const znAtDataPtr clone = value->Clone();
    Setat(elem, clone.Get());
    return 0;
}

int znBasic0::ExecDelat(int id, int kind, const znAtData* value) {
    znModel& model = CurrentModel();
    Require(value != nullptr, kExec, kLineNoValue);
    znElem* elem = AttributeTarget(model, id, kind);
    Delat(elem, value->Name());
    return 0;
}

int znBasic0::ExecChgat(int id, int kind, const char* /*name*/, int index, int countChange,
                        const znAtData* value, const znAtData* /*other*/) {
    znModel& model = CurrentModel();
    Require(value != nullptr, kExec, kLineNoValue);
    znElem* elem = AttributeTarget(model, id, kind);
    const znAtDataPtr clone = value->Clone();
    Chgat(elem, clone.Get(), index, countChange);
    return 0;
}

// ---- Euler operators ----------------------------------------------------------------------

int znBasic0::ExecMvfs(int he, int shell, int face, int loop, int vertex) {
    znModel& model = CurrentModel();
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
    const znModel& model = CurrentModel();
    Kvfs(Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he));
    return 0;
}

int znBasic0::ExecMev(int he, int heA, int heB, int edge, int vertex) {
    znModel& model = CurrentModel();
    znHalfEdge* h = Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he);
    CheckHalfEdgeIds(model, heA, heB, h, h);
    Pins pins(model);
    pins.Pin(ZN_KIND_EDGE, edge);
    pins.Pin(ZN_KIND_VERTEX, vertex);
    const int counter = model.IdCounter(ZN_KIND_HALF_EDGE);
    znShell* shell = h->Vertex()->Shell();
    Mev(h);
    pins.Done();
    znEdge* e = NewEdgeOf(shell);
    Rename(model, counter, e->SecondHalfEdge(), heA, e->FirstHalfEdge(), heB);
    return 0;
}

int znBasic0::ExecKev(int, int heA, int, int, int) {
    const znModel& model = CurrentModel();
    Kev(Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heA));
    return 0;
}

int znBasic0::ExecMve(int he, int heA, int heB, int edge, int vertex) {
    znModel& model = CurrentModel();
    znHalfEdge* h = Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he);
    CheckHalfEdgeIds(model, heA, heB, nullptr, nullptr);
    Pins pins(model);
    pins.Pin(ZN_KIND_EDGE, edge);
    pins.Pin(ZN_KIND_VERTEX, vertex);
    const int counter = model.IdCounter(ZN_KIND_HALF_EDGE);
    znShell* shell = h->Vertex()->Shell();
    Mve(h);
    pins.Done();
    znEdge* e = NewEdgeOf(shell);
    Rename(model, counter, e->SecondHalfEdge(), heA, e->FirstHalfEdge(), heB);
    return 0;
}

int znBasic0::ExecKve(int, int heA, int, int, int) {
    const znModel& model = CurrentModel();
    Kve(Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heA));
    return 0;
}

int znBasic0::ExecSvme(int he1, int he2, int heA, int heB, int edge, int vertex) {
    znModel& model = CurrentModel();
    znHalfEdge* a = Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he1);
    znHalfEdge* b = Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he2);
    CheckHalfEdgeIds(model, heA, heB, a, b);
    Pins pins(model);
    pins.Pin(ZN_KIND_EDGE, edge);
    pins.Pin(ZN_KIND_VERTEX, vertex);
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
    const znModel& model = CurrentModel();
    Jvke(Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heA),
         Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heB));
    return 0;
}

int znBasic0::ExecMef(int he1, int he2, int heA, int heB, int face, int loop, int edge) {
    znModel& model = CurrentModel();
    znHalfEdge* a = Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he1);
    znHalfEdge* b = Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he2);
    CheckHalfEdgeIds(model, heA, heB, a, b);
    Pins pins(model);
    pins.Pin(ZN_KIND_FACE, face);
    pins.Pin(ZN_KIND_LOOP, loop);
    pins.Pin(ZN_KIND_EDGE, edge);
    const int counter = model.IdCounter(ZN_KIND_HALF_EDGE);
    znShell* shell = a->Vertex()->Shell();
    Mef(a, b);
    pins.Done();
    znEdge* e = NewEdgeOf(shell);
    Rename(model, counter, e->FirstHalfEdge(), heA, e->SecondHalfEdge(), heB);
    return 0;
}

int znBasic0::ExecKef(int, int, int heA, int heB, int, int, int) {
    const znModel& model = CurrentModel();
    Kef(Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heA),
        Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heB));
    return 0;
}

int znBasic0::ExecKemr(int, int, int heA, int heB, int loop, int) {
    znModel& model = CurrentModel();
    znHalfEdge* p = Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heA);
    znHalfEdge* q = Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, heB);
    Pins pins(model);
    pins.Pin(ZN_KIND_LOOP, loop);
    Kemr(p, q);
    pins.Done();
    return 0;
}

int znBasic0::ExecMekr(int he1, int he2, int heA, int heB, int, int edge) {
    znModel& model = CurrentModel();
    znHalfEdge* p = Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he1);
    znHalfEdge* q = Lookup<znHalfEdge>(model, ZN_KIND_HALF_EDGE, he2);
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
    const znModel& model = CurrentModel();
    Kfmrh(Lookup<znFace>(model, ZN_KIND_FACE, face), Lookup<znLoop>(model, ZN_KIND_LOOP, loop));
    return 0;
}

int znBasic0::ExecMfkrh(int, int loop, int newFace) {
    znModel& model = CurrentModel();
    znLoop* l = Lookup<znLoop>(model, ZN_KIND_LOOP, loop);
    Pins pins(model);
    pins.Pin(ZN_KIND_FACE, newFace);
    Mfkrh(l);
    pins.Done();
    return 0;
}

int znBasic0::ExecRingmv(int loop, int, int, int face2, int) {
    const znModel& model = CurrentModel();
    Ringmv(Lookup<znLoop>(model, ZN_KIND_LOOP, loop), Lookup<znFace>(model, ZN_KIND_FACE, face2),
           nullptr);
    return 0;
}

int znBasic0::ExecXchghf(int edge) {
    const znModel& model = CurrentModel();
    Xchghf(Lookup<znEdge>(model, ZN_KIND_EDGE, edge));
    return 0;
}

// ---- ring-head marks: the element named first becomes the head ----------------------------

int znBasic0::ExecMrkgrp(int head, int) {
    Mrkgrp(Lookup<znGroup>(CurrentModel(), ZN_KIND_GROUP, head));
    return 0;
}

int znBasic0::ExecMrkshl(int head, int) {
    Mrkshl(Lookup<znShell>(CurrentModel(), ZN_KIND_SHELL, head));
    return 0;
}

int znBasic0::ExecMrkfc(int head, int, int relink) {
    Mrkfc(Lookup<znFace>(CurrentModel(), ZN_KIND_FACE, head), relink);
    return 0;
}

int znBasic0::ExecMrked(int head, int, int relink) {
    Mrked(Lookup<znEdge>(CurrentModel(), ZN_KIND_EDGE, head), relink);
    return 0;
}

int znBasic0::ExecMrkvx(int head, int, int relink) {
    Mrkvx(Lookup<znVertex>(CurrentModel(), ZN_KIND_VERTEX, head), relink);
    return 0;
}

int znBasic0::ExecMrklp(int head, int) {
    Mrklp(Lookup<znLoop>(CurrentModel(), ZN_KIND_LOOP, head));
    return 0;
}

int znBasic0::ExecMrkhflp(int head, int) {
    Mrkhflp(Lookup<znHalfEdge>(CurrentModel(), ZN_KIND_HALF_EDGE, head));
    return 0;
}

int znBasic0::ExecMrkhfvx(int head, int) {
    Mrkhfvx(Lookup<znHalfEdge>(CurrentModel(), ZN_KIND_HALF_EDGE, head));
    return 0;
}

int znBasic0::ExecMrkss(int head, int) {
    Mrkss(Lookup<znSs>(CurrentModel(), ZN_KIND_SS, head));
    return 0;
}

int znBasic0::ExecMrkcs(int head, int) {
    Mrkcs(Lookup<znCs>(CurrentModel(), ZN_KIND_CS, head));
    return 0;
}

int znBasic0::ExecMrkcv(int head, int) {
    Mrkcv(Lookup<znCurve>(CurrentModel(), ZN_KIND_CURVE, head));
    return 0;
}

int znBasic0::ExecMrkpt(int head, int) {
    Mrkpt(Lookup<znPoint>(CurrentModel(), ZN_KIND_POINT, head));
    return 0;
}

int znBasic0::ExecMrkcd(int head, int) {
    Mrkcd(Lookup<znCurve>(CurrentModel(), ZN_KIND_CURVE, head));
    return 0;
}

int znBasic0::ExecMrkpd(int head, int) {
    Mrkpd(Lookup<znPoint>(CurrentModel(), ZN_KIND_POINT, head));
    return 0;
}
