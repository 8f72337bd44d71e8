// The shape-element primitives: making and killing surface-shape and curve-shape
// elements, tying them to shells and setting their kinds.
//
// Every one of them asks the history's state before it changes anything, so that a closed
// history leaves the model untouched, whether the operation records before its change (the
// kills and detaches) or after it (the makes, ties and kinds).
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znElemAttrs.h"
#include "znShape.h"
#include "znShell.h"

using namespace znbasic0;

namespace {

constexpr const char* kGeom = "znBasic0Geom";

void RequireGeom(bool ok, int line) {
    Require(ok, kGeom, line);
}

[[noreturn]] void NotProvided(int line) {
    throw znErrNoModule("znBasic", line);
}

// The element's model through its ring, or null for an element of no model.
znModel* ShapeModel(const znShapeElem* elem) {
    return znBasic0::ModelOf(elem);
}

// Runs the record of a change made already; when the record cannot be made, undo takes
// the change back and the failure passes on.
template <class RecordFn, class UndoFn>
void RecordChange(znModel* model, RecordFn record, UndoFn undo) {
    znHistory* history = model->History();
    if (history == nullptr) return;
    try {
        record(*history);
    } catch (...) {
        undo();
        throw;
    }
}

// ---- the shared bodies of the SS and CS operations --------------------------------------

template <class T, class RecordFn>
T* MakeShape(znModel* model, int op, int line, RecordFn record) {
    RequireGeom(model != nullptr, line);
    CheckRecordable(model, op);
    Making making(model);
    T* elem = making.Made(new T(model));
    making.Number(elem);
    making.Commit();
    if (znHistory* history = model->History()) {
        RecordMade(
            making, [&] { record(*history, elem->Id()); }, [&] { DestroyElem(model, elem); });
    }
    return elem;
}

template <class T, class RecordFn>
void KillShape(T* elem, int kind, int lineTied, int lineHead, RecordFn record) {
    znModel* model = ShapeModel(elem);
    RequireGeom(model != nullptr && elem->Shell() == nullptr, lineTied);
    RequireGeom(*model->RingHeadForKind(kind) == elem, lineHead);
    CheckRecordable(model, kind == ZN_KIND_SS ? ZN_OP_KSS : ZN_OP_KCS);
    if (znHistory* history = model->History()) record(*history, elem->Id());
    DestroyElem(model, elem);
}

template <class RecordFn>
void TieShape(znShell* shell, znShapeElem* elem, int op, int lineModel, int lineShape, int lineTied,
              RecordFn record) {
    znModel* model = ShapeModel(elem);
    RequireGeom(shell != nullptr && model != nullptr && shell->Model() == model, lineModel);
    RequireGeom(shell->Shape() == nullptr, lineShape);
    RequireGeom(elem->Shell() == nullptr, lineTied);
    CheckRecordable(model, op);
    shell->SetShape(elem);
    elem->SetShell(shell);
    // What the element carried untied must not be hidden behind the shell's attributes.
    znClearAttributes(*elem, ZN_ATTR_UNRECORDED, 0);
    shell->Stamp();
    RecordChange(
        model, [&](znHistory& h) { record(h, shell->Id(), elem->Id()); },
        [&] {
            shell->SetShape(nullptr);
            elem->SetShell(nullptr);
        });
}

template <class RecordFn>
znShell* DetachShape(znShapeElem* elem, int op, int line, RecordFn record) {
    RequireGeom(elem != nullptr && elem->Shell() != nullptr, line);
    znShell* shell = elem->Shell();
    znModel* model = ShapeModel(elem);
    RequireGeom(model != nullptr, line);
    CheckRecordable(model, op);
    if (znHistory* history = model->History()) record(*history, shell->Id(), elem->Id());
    shell->Stamp();
    shell->SetShape(nullptr);
    elem->SetShell(nullptr);
    return shell;
}

template <class RecordFn>
void SetKind(znShapeElem* elem, int kind, int op, int line, RecordFn record) {
    RequireGeom(elem != nullptr && elem->ShapeKind() == 0, line);
    // Only the low three bits are kept: a kind without them changes nothing, and a record
    // of it would name a change that never happened.
    const int kept = kind & 7;
    if (kept == 0) return;
    znModel* model = ShapeModel(elem);
    RequireGeom(model != nullptr, line);
    CheckRecordable(model, op);
    elem->SetShapeKind(kept);
    if (elem->Shell() != nullptr) elem->Shell()->Stamp();
    RecordChange(
        model, [&](znHistory& h) { record(h, elem->Id(), kept); }, [&] { elem->SetShapeKind(0); });
}

template <class RecordFn>
int ClearKind(znShapeElem* elem, int op, int line, RecordFn record) {
    RequireGeom(elem != nullptr, line);
    const int old = elem->ShapeKind();
    if (old == 0) return 0;
    znModel* model = ShapeModel(elem);
    RequireGeom(model != nullptr, line);
    CheckRecordable(model, op);
    if (elem->Shell() != nullptr) elem->Shell()->Stamp();
    elem->SetShapeKind(0);
    RecordChange(
        model, [&](znHistory& h) { record(h, elem->Id(), old); }, [&] { elem->SetShapeKind(old); });
    return old;
}

}  // namespace

// ---- what a module without shape elements answers -------------------------------------

znSs* znBasic::Mss(znModel*) {
    NotProvided(190);
}
void znBasic::Kss(znSs*) {
    NotProvided(191);
}
znCs* znBasic::Mcs(znModel*) {
    NotProvided(192);
}
void znBasic::Kcs(znCs*) {
    NotProvided(193);
}
void znBasic::Tss(znShell*, znSs*) {
    NotProvided(194);
}
znShell* znBasic::Dss(znSs*) {
    NotProvided(195);
}
void znBasic::Tcs(znShell*, znCs*) {
    NotProvided(196);
}
znShell* znBasic::Dcs(znCs*) {
    NotProvided(197);
}
void znBasic::Ttyss(znSs*, int) {
    NotProvided(198);
}
int znBasic::Dtyss(znSs*) {
    NotProvided(199);
}
void znBasic::Ttycs(znCs*, int) {
    NotProvided(200);
}
int znBasic::Dtycs(znCs*) {
    NotProvided(201);
}

// ---- the level-0 module -----------------------------------------------------------------

znSs* znBasic0::Mss(znModel* model) {
    return MakeShape<znSs>(model, ZN_OP_MSS, 601, [](znHistory& h, int id) { h.AddMss(id); });
}

void znBasic0::Kss(znSs* ss) {
    RequireGeom(ss != nullptr, 613);
    KillShape(ss, ZN_KIND_SS, 613, 618, [](znHistory& h, int id) { h.AddKss(id); });
}

znCs* znBasic0::Mcs(znModel* model) {
    return MakeShape<znCs>(model, ZN_OP_MCS, 630, [](znHistory& h, int id) { h.AddMcs(id); });
}

void znBasic0::Kcs(znCs* cs) {
    RequireGeom(cs != nullptr, 642);
    KillShape(cs, ZN_KIND_CS, 642, 647, [](znHistory& h, int id) { h.AddKcs(id); });
}

void znBasic0::Tss(znShell* shell, znSs* ss) {
    RequireGeom(ss != nullptr, 659);
    TieShape(shell, ss, ZN_OP_TSS, 659, 664, 669,
             [](znHistory& h, int s, int id) { h.AddTss(s, id); });
}

znShell* znBasic0::Dss(znSs* ss) {
    return DetachShape(ss, ZN_OP_DSS, 681, [](znHistory& h, int s, int id) { h.AddDss(s, id); });
}

void znBasic0::Tcs(znShell* shell, znCs* cs) {
    RequireGeom(cs != nullptr, 693);
    TieShape(shell, cs, ZN_OP_TCS, 693, 698, 703,
             [](znHistory& h, int s, int id) { h.AddTcs(s, id); });
}

znShell* znBasic0::Dcs(znCs* cs) {
    return DetachShape(cs, ZN_OP_DCS, 715, [](znHistory& h, int s, int id) { h.AddDcs(s, id); });
}

void znBasic0::Ttyss(znSs* ss, int kind) {
    SetKind(ss, kind, ZN_OP_TTYSS, 727, [](znHistory& h, int id, int k) { h.AddTtyss(id, k); });
}

int znBasic0::Dtyss(znSs* ss) {
    return ClearKind(ss, ZN_OP_DTYSS, 737, [](znHistory& h, int id, int k) { h.AddDtyss(id, k); });
}

void znBasic0::Ttycs(znCs* cs, int kind) {
    SetKind(cs, kind, ZN_OP_TTYCS, 748, [](znHistory& h, int id, int k) { h.AddTtycs(id, k); });
}

int znBasic0::Dtycs(znCs* cs) {
    return ClearKind(cs, ZN_OP_DTYCS, 758, [](znHistory& h, int id, int k) { h.AddDtycs(id, k); });
}
