// The point, curve and surface primitives: registering an element in its model and taking
// it out again, sharing another element's data and giving it up, tying an element to its
// vertex, edge or face and detaching it.
//
// An owned curve or surface stands for geometry its edge or face builds; what data it
// holds is a cache of that geometry, never registered nor shared, so these primitives
// treat an owned element as one without data of its own.
//
// Each refusal comes before anything changes, the refusal of a closed history included.
// Kill, unconnect and detach record first; the others record last and take their change
// back when the record cannot be made.
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElemAttrs.h"
#include "znFace.h"
#include "znGeomData.h"
#include "znPoint.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

using namespace znbasic0;

namespace {

constexpr const char* kGeom = "znBasic0Geom";

void RequireGeom(bool ok, int line) {
    Require(ok, kGeom, line);
}

int IdOf(const znElem* elem) {
    return elem != nullptr ? elem->Id() : 0;
}

// The data the element registers and shares with others: none for an owned element.
znGeomData* SharedData(const znGeomElem* elem) {
    return elem->IsOwned() ? nullptr : elem->GeomData();
}

bool IsParametric(const znGeomElem* elem) {
    return elem->GeomData() != nullptr && elem->GeomData()->IsParametric();
}

// An element of a data ring with at least one other member.
bool SharesData(const znGeomElem* elem) {
    return elem->DataNext() != nullptr && elem->DataNext() != elem;
}

bool HeadsDataRing(const znGeomElem* elem) {
    return elem->GeomData() != nullptr && elem->GeomData()->Ring() == elem;
}

bool HeadsModelList(znModel* model, znGeomElem* elem) {
    znRingNode** head = model->ListHead(elem);
    return head != nullptr && *head == elem;
}

// Runs the recorder; when it cannot record, undo takes the change back and the failure
// passes on.
template <class RecordFn, class UndoFn>
void RecordOrUndo(znModel* model, RecordFn record, UndoFn undo) {
    znHistory* history = model->History();
    if (history == nullptr) return;
    try {
        record(*history);
    } catch (...) {
        undo();
        throw;
    }
}

// ---- make and kill ------------------------------------------------------------------------

// Takes a registered element (and its registered data) out of the model: the element table,
// the data ring and the model's list, ids reset to 0. The element itself stays.
void Unregistered(znModel* model, znGeomElem* elem, znGeomData* data) {
    if (data != nullptr) elem->UnlinkFromData();
    elem->DetachFromOwner();
    Unregister(model, elem);
    elem->SetId(0);
    if (data != nullptr) {
        Unregister(model, data);
        data->SetId(0);
    }
}

// Registers a free element with its shared data, if any, as the head of the model's list,
// and records it. A failure on the way, the record's included, leaves the element free and
// the counters where they were.
template <class RecordFn>
void Register(znModel* model, int op, znGeomElem* elem, RecordFn record) {
    CheckRecordable(model, op);
    znGeomData* data = SharedData(elem);
    // Numbering moves only the counters of the element's kind and its data's: those two
    // are what a failure puts back.
    const int elemKind = elem->Type();
    const int dataKind = data != nullptr ? data->Type() : elemKind;
    const int elemCounter = model->IdCounter(elemKind);
    const int dataCounter = model->IdCounter(dataKind);
    const auto undo = [&] {
        if (elem->Parent() != nullptr) elem->DetachFromOwner();
        if (elem->DataNext() != nullptr) elem->UnlinkFromData();
        if (elem->Id() != 0) Unregister(model, elem);
        elem->SetId(0);
        if (data != nullptr && data->Id() != 0) {
            Unregister(model, data);
            data->SetId(0);
        }
        model->SetIdCounter(dataKind, dataCounter);
        model->SetIdCounter(elemKind, elemCounter);
    };
    try {
        Number(model, elem);
        if (data != nullptr) Number(model, data);
        elem->AttachToOwner(model);
        if (data != nullptr) elem->LinkToData();
    } catch (...) {
        undo();
        throw;
    }
    RecordOrUndo(
        model, [&](znHistory& h) { record(h, elem->Id(), IdOf(data)); }, undo);
}

// Records the kill, then unregisters the element.
template <class RecordFn>
void Unregister(znModel* model, int op, znGeomElem* elem, RecordFn record) {
    CheckRecordable(model, op);
    znGeomData* data = SharedData(elem);
    if (znHistory* history = model->History()) record(*history, elem->Id(), IdOf(data));
    Unregistered(model, elem, data);
}

// ---- connect and unconnect -----------------------------------------------------------------

// Links y, which now holds x's data, into the data's ring as its head and records the
// connection; when the record fails, y gives the data up again and gets its flags back.
template <class T, class RecordFn>
void Connected(znModel* model, T* x, T* y, std::uint32_t flagsBefore, RecordFn record) {
    y->LinkToData();
    RecordOrUndo(
        model, [&](znHistory& h) { record(h, x->Id(), y->Id()); },
        [&] {
            y->Release();
            y->SetFlags(flagsBefore);
        });
}

// ---- tie and detach ------------------------------------------------------------------------

void StampOwner(znElem* owner, znShell* shell) {
    owner->Stamp();
    if (shell != nullptr) shell->Stamp();
}

}  // namespace

// ---- make and kill --------------------------------------------------------------------------

void znBasic0::Msf(znSurface* sf, znModel* model) {
    RequireGeom(model != nullptr, 40);
    RequireGeom(sf != nullptr && sf->Id() == 0, 45);
    if (const znGeomData* data = SharedData(sf)) {
        RequireGeom(data->Id() == 0, 52);
        RequireGeom(data->ClassCode() == 3, 56);
    }
    Register(model, ZN_OP_MSF, sf,
             [sf](znHistory& h, int id, int dataId) { h.AddMsf(id, dataId, sf); });
}

void znBasic0::Ksf(znSurface* sf) {
    znModel* model = ModelOf(sf);
    RequireGeom(sf != nullptr && model != nullptr, 71);
    RequireGeom(!(SharedData(sf) != nullptr && SharesData(sf)), 76);
    RequireGeom(HeadsModelList(model, sf), 81);
    RequireGeom(sf->Link() == nullptr, 86);
    Unregister(model, ZN_OP_KSF, sf,
               [sf](znHistory& h, int id, int dataId) { h.AddKsf(id, dataId, sf); });
}

void znBasic0::Mcv(znCurve* cv, znModel* model) {
    RequireGeom(model != nullptr, 100);
    RequireGeom(cv != nullptr && cv->Id() == 0, 105);
    if (const znGeomData* data = SharedData(cv)) {
        RequireGeom(data->Id() == 0, 112);
        RequireGeom(data->ClassCode() == 2 || data->ClassCode() == 3, 117);
        RequireGeom(!data->IsParametric(), 123);
    }
    RequireGeom(cv->NextTemp() == nullptr, 127);
    Register(model, ZN_OP_MCV, cv,
             [cv](znHistory& h, int id, int dataId) { h.AddMcv(id, dataId, cv); });
}

void znBasic0::Kcv(znCurve* cv) {
    znModel* model = ModelOf(cv);
    RequireGeom(cv != nullptr && model != nullptr, 141);
    RequireGeom(!(SharedData(cv) != nullptr && SharesData(cv)), 146);
    RequireGeom(!(SharedData(cv) != nullptr && IsParametric(cv)), 151);
    RequireGeom(HeadsModelList(model, cv), 155);
    RequireGeom(cv->Link() == nullptr, 160);
    Unregister(model, ZN_OP_KCV, cv,
               [cv](znHistory& h, int id, int dataId) { h.AddKcv(id, dataId, cv); });
}

void znBasic0::Mpt(znPoint* pt, znModel* model) {
    RequireGeom(model != nullptr, 177);
    RequireGeom(pt != nullptr && pt->Id() == 0, 182);
    if (const znGeomData* data = pt->GeomData()) {
        RequireGeom(data->Id() == 0, 189);
        RequireGeom(!data->IsParametric(), 195);
    }
    RequireGeom(pt->NextImage() == nullptr, 199);
    Register(model, ZN_OP_MPT, pt,
             [pt](znHistory& h, int id, int dataId) { h.AddMpt(id, dataId, pt); });
}

void znBasic0::Kpt(znPoint* pt) {
    znModel* model = ModelOf(pt);
    RequireGeom(pt != nullptr && model != nullptr, 213);
    if (pt->GeomData() != nullptr) {
        RequireGeom(!SharesData(pt), 218);
        RequireGeom(!IsParametric(pt), 223);
    }
    RequireGeom(HeadsModelList(model, pt), 227);
    RequireGeom(pt->Link() == nullptr, 232);
    Unregister(model, ZN_OP_KPT, pt,
               [pt](znHistory& h, int id, int dataId) { h.AddKpt(id, dataId, pt); });
}

// ---- connect and unconnect ------------------------------------------------------------------

void znBasic0::Csf(znSurface* x, znSurface* y, int reversed) {
    znModel* model = ModelOf(x);
    RequireGeom(x != nullptr && y != nullptr && model != nullptr && ModelOf(y) == model, 246);
    RequireGeom(!x->IsOwned(), 251);
    RequireGeom(!y->IsOwned(), 255);
    RequireGeom(x->Data() != nullptr, 259);
    RequireGeom(y->Data() == nullptr, 263);
    RequireGeom(HeadsDataRing(x), 267);
    RequireGeom(y->Link() == nullptr, 271);
    CheckRecordable(model, ZN_OP_CSF);
    const std::uint32_t flagsBefore = y->Flags();
    y->Assign(*x);
    if (reversed != 0) {
        y->OrFlags(znGeomElem::kReversed);
    } else {
        y->ClearFlags(znGeomElem::kReversed);
    }
    Connected(model, x, y, flagsBefore,
              [reversed](znHistory& h, int xId, int yId) { h.AddCsf(xId, yId, reversed); });
}

znSurface* znBasic0::Usf(znSurface* x, int* reversed) {
    znModel* model = ModelOf(x);
    RequireGeom(x != nullptr && model != nullptr, 283);
    RequireGeom(!x->IsOwned(), 288);
    RequireGeom(x->Data() != nullptr && SharesData(x), 292);
    RequireGeom(HeadsDataRing(x), 296);
    RequireGeom(x->Link() == nullptr, 300);
    CheckRecordable(model, ZN_OP_USF);
    auto* r = static_cast<znSurface*>(x->DataPrev());
    const int wasReversed = x->IsReversed();
    if (znHistory* history = model->History()) history->AddUsf(r->Id(), x->Id(), wasReversed);
    x->Release();
    if (reversed != nullptr) *reversed = wasReversed;
    return r;
}

void znBasic0::Ccv(znCurve* x, znCurve* y, int reversed) {
    znModel* model = ModelOf(x);
    RequireGeom(x != nullptr && y != nullptr && model != nullptr && ModelOf(y) == model, 312);
    RequireGeom(!x->IsOwned(), 317);
    RequireGeom(!y->IsOwned(), 321);
    RequireGeom(x->Data() != nullptr, 325);
    RequireGeom(y->Data() == nullptr, 329);
    RequireGeom(HeadsDataRing(x), 333);
    RequireGeom(y->Link() == nullptr, 337);
    RequireGeom(!IsParametric(x), 342);
    CheckRecordable(model, ZN_OP_CCV);
    const std::uint32_t flagsBefore = y->Flags();
    // Takes the data and x's tolerance; a registered curve carries no images.
    y->Assign(*x, 1);
    if (reversed != 0) {
        y->OrFlags(znGeomElem::kReversed);
    } else {
        y->ClearFlags(znGeomElem::kReversed);
    }
    Connected(model, x, y, flagsBefore,
              [reversed](znHistory& h, int xId, int yId) { h.AddCcv(xId, yId, reversed); });
}

znCurve* znBasic0::Ucv(znCurve* x, int* reversed) {
    znModel* model = ModelOf(x);
    RequireGeom(x != nullptr && model != nullptr, 354);
    RequireGeom(!x->IsOwned(), 359);
    RequireGeom(x->Data() != nullptr && SharesData(x), 363);
    RequireGeom(HeadsDataRing(x), 367);
    RequireGeom(x->Link() == nullptr, 371);
    RequireGeom(!IsParametric(x), 376);
    auto* r = static_cast<znCurve*>(x->DataPrev());
    // The undo connects x again from r, which gives x r's tolerance: only a curve that has
    // it already gets back exactly what it had.
    RequireGeom(x->Tolerance() == r->Tolerance(), 380);
    CheckRecordable(model, ZN_OP_UCV);
    const int wasReversed = x->IsReversed();
    if (znHistory* history = model->History()) history->AddUcv(r->Id(), x->Id(), wasReversed);
    x->Release();
    if (reversed != nullptr) *reversed = wasReversed;
    return r;
}

void znBasic0::Cpt(znPoint* x, znPoint* y) {
    znModel* model = ModelOf(x);
    RequireGeom(x != nullptr && y != nullptr && model != nullptr && ModelOf(y) == model, 392);
    RequireGeom(x->Data() != nullptr, 397);
    RequireGeom(y->Data() == nullptr, 401);
    RequireGeom(HeadsDataRing(x), 405);
    RequireGeom(y->Link() == nullptr, 409);
    RequireGeom(!IsParametric(x), 414);
    CheckRecordable(model, ZN_OP_CPT);
    const std::uint32_t flagsBefore = y->Flags();
    y->Assign(*x, 1);
    Connected(model, x, y, flagsBefore, [](znHistory& h, int xId, int yId) { h.AddCpt(xId, yId); });
}

znPoint* znBasic0::Upt(znPoint* x) {
    znModel* model = ModelOf(x);
    RequireGeom(x != nullptr && model != nullptr, 426);
    RequireGeom(x->Data() != nullptr && SharesData(x), 431);
    RequireGeom(HeadsDataRing(x), 435);
    RequireGeom(x->Link() == nullptr, 439);
    RequireGeom(!IsParametric(x), 444);
    auto* r = static_cast<znPoint*>(x->DataPrev());
    RequireGeom(x->Tolerance() == r->Tolerance(), 448);
    CheckRecordable(model, ZN_OP_UPT);
    if (znHistory* history = model->History()) history->AddUpt(r->Id(), x->Id());
    x->Release();
    return r;
}

// ---- tie and detach -------------------------------------------------------------------------

void znBasic0::Tsf3(znFace* face, znSurface* sf) {
    TieSurface3(face, sf, true);
}

void znBasic0::Tsf3AfterDetach(znFace* face, znSurface* sf) {
    TieSurface3(face, sf, false);
}

void znBasic0::TieSurface3(znFace* face, znSurface* sf, bool refresh) {
    znModel* model = ModelOf(face);
    RequireGeom(face != nullptr && sf != nullptr && model != nullptr && ModelOf(sf) == model, 460);
    RequireGeom(face->Surface() == nullptr, 465);
    RequireGeom(sf->Link() == nullptr, 470);
    CheckRecordable(model, ZN_OP_TSF3);
    if (refresh) RefreshFace(face, 1);
    // What the element carried untied must not hide behind the face's attributes.
    znClearAttributes(*sf, ZN_ATTR_UNRECORDED, 0);
    const bool owns = sf->Data() == nullptr && !sf->IsOwned();
    face->SetSurface(sf);
    sf->SetLink(face);
    if (owns) sf->OrFlags(znGeomElem::kOwned);
    StampOwner(face, face->Shell());
    RecordOrUndo(
        model, [&](znHistory& h) { h.AddTsf3(face->Id(), sf->Id()); },
        [&] {
            face->SetSurface(nullptr);
            sf->SetLink(nullptr);
            if (owns) sf->ClearFlags(znGeomElem::kOwned);
        });
}

znFace* znBasic0::Dsf3(znSurface* sf) {
    znModel* model = ModelOf(sf);
    RequireGeom(sf != nullptr && model != nullptr, 482);
    znFace* face = sf->Face();
    RequireGeom(face != nullptr, 487);
    CheckRecordable(model, ZN_OP_DSF3);
    RefreshFace(face, 1);
    if (znHistory* history = model->History()) history->AddDsf3(face->Id(), sf->Id());
    StampOwner(face, face->Shell());
    // The face's geometry cached on an owned surface would otherwise stay behind as the
    // detached surface's own, unregistered data.
    if (sf->IsOwned() && sf->Data() != nullptr) sf->DropOwnedData();
    face->SetSurface(nullptr);
    sf->SetLink(nullptr);
    sf->ClearFlags(znGeomElem::kOwned);
    return face;
}

void znBasic0::Tcv3(znEdge* edge, znCurve* cv) {
    TieCurve3(edge, cv, true);
}

void znBasic0::Tcv3AfterDetach(znEdge* edge, znCurve* cv) {
    TieCurve3(edge, cv, false);
}

void znBasic0::TieCurve3(znEdge* edge, znCurve* cv, bool refresh) {
    znModel* model = ModelOf(edge);
    RequireGeom(edge != nullptr && cv != nullptr && model != nullptr && ModelOf(cv) == model, 499);
    RequireGeom(edge->Curve() == nullptr, 504);
    RequireGeom(!(SharedData(cv) != nullptr && IsParametric(cv)), 509);
    RequireGeom(cv->Link() == nullptr, 513);
    CheckRecordable(model, ZN_OP_TCV3);
    if (refresh) RefreshEdge(edge, 1);
    znClearAttributes(*cv, ZN_ATTR_UNRECORDED, 0);
    const bool owns = cv->Data() == nullptr && !cv->IsOwned();
    edge->SetCurve(cv);
    cv->SetLink(edge);
    if (owns) cv->OrFlags(znGeomElem::kOwned);
    StampOwner(edge, edge->Shell());
    RecordOrUndo(
        model, [&](znHistory& h) { h.AddTcv3(edge->Id(), cv->Id()); },
        [&] {
            edge->SetCurve(nullptr);
            cv->SetLink(nullptr);
            if (owns) cv->ClearFlags(znGeomElem::kOwned);
        });
}

znEdge* znBasic0::Dcv3(znCurve* cv) {
    znModel* model = ModelOf(cv);
    RequireGeom(cv != nullptr && model != nullptr, 525);
    RequireGeom(!(SharedData(cv) != nullptr && IsParametric(cv)), 530);
    znElem* link = cv->Link();
    RequireGeom(link != nullptr && link->Type() == ZN_KIND_EDGE, 534);
    auto* edge = static_cast<znEdge*>(link);
    CheckRecordable(model, ZN_OP_DCV3);
    RefreshEdge(edge, 1);
    if (znHistory* history = model->History()) history->AddDcv3(edge->Id(), cv->Id());
    StampOwner(edge, edge->Shell());
    if (cv->IsOwned() && cv->Data() != nullptr) cv->DropOwnedData();
    edge->SetCurve(nullptr);
    cv->SetLink(nullptr);
    cv->ClearFlags(znGeomElem::kOwned);
    return edge;
}

void znBasic0::Tpt3(znVertex* vertex, znPoint* pt) {
    TiePoint3(vertex, pt, true);
}

void znBasic0::Tpt3AfterDetach(znVertex* vertex, znPoint* pt) {
    TiePoint3(vertex, pt, false);
}

void znBasic0::TiePoint3(znVertex* vertex, znPoint* pt, bool refresh) {
    znModel* model = ModelOf(vertex);
    RequireGeom(vertex != nullptr && pt != nullptr && model != nullptr && ModelOf(pt) == model,
                546);
    RequireGeom(vertex->Point() == nullptr, 551);
    RequireGeom(pt->Data() != nullptr, 556);
    RequireGeom(!IsParametric(pt), 560);
    RequireGeom(pt->Link() == nullptr, 564);
    CheckRecordable(model, ZN_OP_TPT3);
    if (refresh) RefreshVertex(vertex, 1);
    znClearAttributes(*pt, ZN_ATTR_UNRECORDED, 0);
    vertex->SetPoint(pt);
    pt->SetLink(vertex);
    StampOwner(vertex, vertex->Shell());
    RecordOrUndo(
        model, [&](znHistory& h) { h.AddTpt3(vertex->Id(), pt->Id()); },
        [&] {
            vertex->SetPoint(nullptr);
            pt->SetLink(nullptr);
        });
}

znVertex* znBasic0::Dpt3(znPoint* pt) {
    znModel* model = ModelOf(pt);
    RequireGeom(pt != nullptr && model != nullptr, 576);
    RequireGeom(pt->Data() != nullptr, 581);
    RequireGeom(!IsParametric(pt), 585);
    znElem* link = pt->Link();
    RequireGeom(link != nullptr && link->Type() == ZN_KIND_VERTEX, 589);
    auto* vertex = static_cast<znVertex*>(link);
    CheckRecordable(model, ZN_OP_DPT3);
    RefreshVertex(vertex, 1);
    if (znHistory* history = model->History()) history->AddDpt3(vertex->Id(), pt->Id());
    StampOwner(vertex, vertex->Shell());
    vertex->SetPoint(nullptr);
    pt->SetLink(nullptr);
    return vertex;
}

// ---- killing through the recorded operations ------------------------------------------------

void znBasic0::KillSurface(znSurface* sf) {
    if (sf == nullptr) return;
    if (SharedData(sf) != nullptr && SharesData(sf)) {
        Mrksd(sf);
        Usf(sf, nullptr);
    }
    Mrksf(sf);
    Ksf(sf);
    delete sf;
}

void znBasic0::KillCurve(znCurve* cv) {
    if (cv == nullptr) return;
    if (SharedData(cv) != nullptr && SharesData(cv)) {
        Mrkcd(cv);
        Ucv(cv, nullptr);
    }
    Mrkcv(cv);
    Kcv(cv);
    delete cv;
}

void znBasic0::KillPoint(znPoint* pt) {
    if (pt == nullptr) return;
    if (pt->GeomData() != nullptr && SharesData(pt)) {
        Mrkpd(pt);
        Upt(pt);
    }
    Mrkpt(pt);
    Kpt(pt);
    delete pt;
}
