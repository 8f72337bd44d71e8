// The frame of the validating Euler module, its attribute entries and the shells of one
// vertex with their shape elements.
#include "znEuler0.h"

#include <memory>

#include "znAtData.h"
#include "znBasic.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElemAttrs.h"
#include "znError.h"
#include "znEuler0TopoImpl.h"
#include "znFace.h"
#include "znGeomData.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znReach.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kTopo = "znEuler0Topo";

void Require(bool ok, int line) {
    if (!ok) throw znErrInvEuler(kTopo, line);
}

znBasic& Basic() {
    znBasic* basic = zn_World != nullptr ? zn_World->Basic() : nullptr;
    if (basic == nullptr) throw znErrNoModule(kTopo, 1290);
    return *basic;
}

bool IsCurrent(const znElem* elem) {
    return elem != nullptr && Basic().InCurrentModel(elem) != 0;
}

// Kinds whose attributes are not changed through this module: geometry and its data,
// shape elements (which hand theirs to their shells), the world and the history.
bool IsExcludedKind(int kind) {
    return (kind >= ZN_KIND_PT_DATA && kind <= ZN_KIND_SURFACE) || kind == ZN_KIND_CS ||
           kind == ZN_KIND_SS || kind == ZN_KIND_WORLD || kind == ZN_KIND_HISTORY_NODE ||
           kind == ZN_KIND_HISTORY;
}

bool IsRecordedClass(char c) {
    return c == '$' || c == '@' || c == '^';
}

// The registered type of the value's name, checked as the attribute entries check it.
void CheckType(const znElem* elem, const znAtData* value, int lineClass, int lineType,
               int lineKind) {
    Require(value != nullptr && IsRecordedClass(value->NameClass()), lineClass);
    znAtDataPtr type = zn_World->FindAttrType(value->Name());
    Require(static_cast<bool>(type), lineType);
    Require((type->KindMask() & (1u << ((elem->Type() & 15) + 12))) != 0, lineKind);
}

// A value holding a number that is not finite could be saved but never read back.
void CheckFinite(const znAtData* value) {
    znReach reach;
    reach.AddValue(*value);
    Require(reach.IsFinite(), eutopo::kLineNotFinite);
}

int DegenEdge(const znHalfEdge* h) {
    return h != nullptr && h->Edge() != nullptr ? h->Edge()->IsDegenerate() : 0;
}

int DegenFace(const znHalfEdge* h) {
    const znFace* f = h != nullptr ? h->Face() : nullptr;
    return f != nullptr ? f->IsDegenerate() : 0;
}

int TypeCount(int which) {
    if (zn_World == nullptr) return 0;
    return zn_World->AttrTypeCount(which == znEuler0::kAll ? ZN_AT_RECORDED : ZN_AT_NOTYPE);
}

// The shell of a one-vertex shell's half-edge, checked as the kills check it; the lines
// are those of the faces, loops, vertices and edges tests.
znShell* CheckVertexShell(znHalfEdge* he, int lineFaces, int lineLoops, int lineVertices,
                          int lineEdges) {
    znVertex* v = he->Vertex();
    znShell* shell = v != nullptr ? v->Shell() : nullptr;
    znFace* face = he->Face();
    Require(shell != nullptr && face != nullptr && face->RingNext() == face &&
                shell->FaceRing() == face,
            lineFaces);
    znLoop* loop = face->LoopRing();
    Require(loop != nullptr && loop->RingNext() == loop && loop == he->Loop(), lineLoops);
    Require(shell->VertexRing() == v && v->RingNext() == v, lineVertices);
    Require(shell->EdgeRing() == nullptr && he->Edge() == nullptr && he->Next() == he, lineEdges);
    return shell;
}

// Releasing a shell from its group needs the group operations, which this level does not
// have yet: a shell in a group is refused before anything changes.
void RefuseGrouped(const znShell* shell, int line) {
    if (shell->Group() != nullptr) throw znErrNoModule(kTopo, line);
}

// Where the data an element wraps is held, which decides how a new element gets it.
enum class DataHome { None, Current, Other, Unused };

// The data's head element is the member of its sharing ring that the data names.
template <class T>
DataHome HomeOf(const T* elem, const T** head) {
    *head = nullptr;
    const znGeomData* data = elem != nullptr ? elem->GeomData() : nullptr;
    if (data == nullptr) return DataHome::None;
    const znRingNode* ring = data->Ring();
    if (ring == nullptr) return DataHome::Unused;
    *head = static_cast<const T*>(ring);
    return Basic().InCurrentModel(ring) != 0 ? DataHome::Current : DataHome::Other;
}

// Registers the new element in the current model; it is destroyed when that fails.
template <class T, class Make>
T* Registered(std::unique_ptr<T> elem, Make make) {
    make(elem.get(), CurrentModel());
    return elem.release();
}

void ClearRecorded(znElem* elem) {
    znClearAttributes(*elem, ZN_ATTR_RECORDED, ZN_ATTR_KEEP_HANDLERS);
}

}  // namespace

// ---- hook protocol ------------------------------------------------------------------------

void znEuler0::BeforeHooks(int which, const Call& call) {
    const int count = TypeCount(which);
    for (int i = 0; i < count; ++i) {
        znAtDataPtr type = zn_World->GetAttrType(i, ZN_AT_RECORDED);
        if (type) call(*type);
    }
}

void znEuler0::AfterHooks(int which, const Call& call) {
    const int count = TypeCount(which);
    for (int i = count - 1; i >= 0; --i) {
        znAtDataPtr type = zn_World->GetAttrType(i, ZN_AT_RECORDED);
        if (type) call(*type);
    }
}

void znEuler0::RunMev(znHalfEdge* he, const Step& step) {
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeMev(he); });
    step();
    znHalfEdge* p = he->Prev();
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterMev(p); });
}

void znEuler0::RunKev(znHalfEdge* he, const Step& step) {
    znHalfEdge* n = he->Next();
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeKev(he); });
    step();
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterKev(n); });
}

void znEuler0::RunMve(znHalfEdge* g, const Step& step) {
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeMve(g); });
    step();
    znHalfEdge* h = g->Prev()->Mate();
    const int b = DegenEdge(h->Prev());
    const int c = DegenEdge(h);
    AfterHooks(kAll, [&](znAtData& t) { t.AfterMve(h, b, c); });
}

void znEuler0::RunKve(znHalfEdge* e, const Step& step) {
    const int b = DegenEdge(e->Prev());
    const int c = DegenEdge(e);
    znHalfEdge* n = e->Mate() != nullptr ? e->Mate()->Next() : nullptr;
    BeforeHooks(kAll, [&](znAtData& t) { t.BeforeKve(e, b, c); });
    step();
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterKve(n); });
}

void znEuler0::RunSvme(znHalfEdge* a, znHalfEdge* b, const Step& step) {
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeSvme(a, b); });
    step();
    znHalfEdge* x = b->Prev();
    znHalfEdge* y = a->Prev();
    AfterHooks(kAll, [&](znAtData& t) { t.AfterSvme(x, y); });
}

void znEuler0::RunJvke(znHalfEdge* a, znHalfEdge* b, const Step& step) {
    znHalfEdge* x = b->Next();
    znHalfEdge* y = a->Next();
    BeforeHooks(kAll, [&](znAtData& t) { t.BeforeJvke(a, b); });
    step();
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterJvke(x, y); });
}

void znEuler0::RunMef(znHalfEdge* a, znHalfEdge* b, const Step& step) {
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeMef(a, b); });
    step();
    znHalfEdge* d = b->Prev();
    znHalfEdge* m = d->Mate();
    const int c1 = DegenFace(d);
    const int c2 = DegenFace(m);
    AfterHooks(kAll, [&](znAtData& t) { t.AfterMef(d, m, c1, c2); });
}

void znEuler0::RunKef(znHalfEdge* s, znHalfEdge* q, const Step& step, int qDegenerate) {
    const int c1 = DegenFace(s);
    const int c2 = qDegenerate >= 0 ? qDegenerate : DegenFace(q);
    znHalfEdge* x = q->Next() != q ? q->Next() : s->Next();
    znHalfEdge* y = s->Next();
    BeforeHooks(kAll, [&](znAtData& t) { t.BeforeKef(s, q, c1, c2); });
    step();
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterKef(x, y); });
}

void znEuler0::RunKemr(znHalfEdge* s, znHalfEdge* p, const Step& step) {
    znHalfEdge* x = p->Next();
    znHalfEdge* y = s->Next();
    BeforeHooks(kAll, [&](znAtData& t) { t.BeforeKemr(s, p); });
    step();
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterKemr(x, y); });
}

void znEuler0::RunMekr(znHalfEdge* a, znHalfEdge* b, const Step& step) {
    BeforeHooks(kAll, [&](znAtData& t) { t.BeforeMekr(a, b); });
    step();
    znHalfEdge* x = b->Prev();
    znHalfEdge* y = a->Prev();
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterMekr(x, y); });
}

void znEuler0::RunKfmrh(znFace* face, znLoop* loop, const Step& step) {
    BeforeHooks(kAll, [&](znAtData& t) { t.BeforeKfmrh(face, loop); });
    step();
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterKfmrh(loop); });
}

znFace* znEuler0::RunMfkrh(znLoop* loop, const std::function<znFace*()>& step) {
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeMfkrh(loop); });
    znFace* face = step();
    AfterHooks(kAll, [&](znAtData& t) { t.AfterMfkrh(face, loop); });
    return face;
}

znShell* znEuler0::RunCopyShell(znShell* shell, const std::function<znShell*()>& step) {
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeCopyShell(shell); });
    znShell* copy = step();
    AfterHooks(kAll, [&](znAtData& t) { t.AfterCopyShell(shell, copy); });
    return copy;
}

void znEuler0::RunKillShell(znShell* shell, const Step& step) {
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeKillShell(shell); });
    step();
}

void znEuler0::RunKillGroup(znGroup* group, const Step& step) {
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeKillGroup(group); });
    step();
}

// ---- new geometry elements ----------------------------------------------------------------

znPoint* znEuler0::NewPointLike(const znPoint* p) {
    znBasic& basic = Basic();
    const znPoint* head = nullptr;
    const DataHome home = HomeOf(p, &head);
    auto pt = std::make_unique<znPoint>();
    if (home == DataHome::Other) {
        // The copy's clone keeps the models from sharing data.
        znPoint bare;
        p->CopyWith(bare, CurrentModel()->Tolerance());
        bare.Copy(*pt);
    } else if (home == DataHome::Unused) {
        p->CopyWith(*pt, -1.0);
    }
    znPoint* made = Registered(std::move(pt), [&](znPoint* e, znModel* m) { basic.Mpt(e, m); });
    if (home == DataHome::Current) basic.Cpt(const_cast<znPoint*>(head), made);
    return made;
}

znCurve* znEuler0::NewCurveLike(const znCurve* c, int reversed) {
    znBasic& basic = Basic();
    const znCurve* head = nullptr;
    const DataHome home = c != nullptr && !c->IsOwned() ? HomeOf(c, &head) : DataHome::None;
    std::unique_ptr<znCurve> cv;
    if (home == DataHome::Unused && reversed == 0) {
        // The copy without images that this takes over, made in place.
        cv = std::make_unique<znCurve>();
        cv->Assign(*c, 1);
    } else if (home == DataHome::Other || home == DataHome::Unused) {
        const znCurve copy = home == DataHome::Other
                                 ? c->Copy(CurrentModel()->Tolerance()).DeepCopy()
                                 : c->Copy(-1.0);
        cv = reversed != 0 ? std::make_unique<znCurve>(copy.ReversedCopy())
                           : std::make_unique<znCurve>(copy);
    } else {
        cv = std::make_unique<znCurve>();
    }
    znCurve* made = Registered(std::move(cv), [&](znCurve* e, znModel* m) { basic.Mcv(e, m); });
    if (home == DataHome::Current) {
        basic.Ccv(const_cast<znCurve*>(head), made, c->IsReversed() != (reversed != 0) ? 1 : 0);
    }
    return made;
}

znSurface* znEuler0::NewSurfaceLike(const znSurface* s, int reversed) {
    if (s == nullptr) return nullptr;
    znBasic& basic = Basic();
    const znSurface* head = nullptr;
    const DataHome home = !s->IsOwned() ? HomeOf(s, &head) : DataHome::None;
    auto sf = std::make_unique<znSurface>();
    if (home == DataHome::Other || home == DataHome::Unused) {
        znSurface copy;
        if (home == DataHome::Other)
            s->Copy(copy);
        else
            copy = *s;
        if (reversed != 0)
            copy.ReversedCopy(*sf);
        else
            *sf = copy;
    }
    znSurface* made = Registered(std::move(sf), [&](znSurface* e, znModel* m) { basic.Msf(e, m); });
    if (home == DataHome::Current) {
        basic.Csf(const_cast<znSurface*>(head), made, s->IsReversed() != (reversed != 0) ? 1 : 0);
    }
    return made;
}

// ---- marks and attributes -----------------------------------------------------------------

void znEuler0::Nop(int mark) {
    Require(mark >= 1, 1302);
    Basic().Nop(mark, CurrentModel());
}

znAtDataPtr znEuler0::SetAttribute(znElem* elem, znAtData* value) {
    Require(elem != nullptr && elem->Id() != 0, 1316);
    Require(!IsExcludedKind(elem->Type()), 1332);
    Require(IsCurrent(elem), 1340);
    CheckType(elem, value, 1345, 1350, 1356);
    CheckFinite(value);
    znBasic& basic = Basic();
    // The removal is recorded even when there is nothing to remove, so that undo takes the
    // new value off again in the same two steps.
    znAtDataPtr old = basic.Delat(elem, value->Name());
    basic.Setat(elem, value);
    return old;
}

znAtDataPtr znEuler0::DeleteAttribute(znElem* elem, const char* name) {
    Require(elem != nullptr && elem->Id() != 0, 1372);
    Require(!IsExcludedKind(elem->Type()), 1388);
    Require(IsCurrent(elem), 1396);
    return Basic().Delat(elem, name);
}

znAtDataPtr znEuler0::ChangeAttribute(znElem* elem, znAtData* value, int index, int extra) {
    Require(elem != nullptr && elem->Id() != 0, 1412);
    Require(!IsExcludedKind(elem->Type()), 1428);
    Require(IsCurrent(elem), 1436);
    CheckType(elem, value, 1441, 1446, 1452);
    CheckFinite(value);
    return Basic().Chgat(elem, value, index, extra);
}

// ---- shells of one vertex -----------------------------------------------------------------

znHalfEdge* znEuler0::MakeSs(int kind, znPoint* point, void* reserved) {
    if (!znShapeElem::IsProvidedKind(kind)) throw znErrNoModule(kTopo, 1492);
    znModel* model = CurrentModel();
    Require(model != nullptr, 1497);
    Require(reserved == nullptr, 1502);
    eutopo::RequireFinite(point);
    znBasic& basic = Basic();
    znHalfEdge* he = MakeVertexShell(basic, model, point);
    znSs* ss = basic.Mss(model);
    basic.Ttyss(ss, kind);
    basic.Tss(he->Vertex()->Shell(), ss);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterMakeSs(he); });
    return he;
}

znHalfEdge* znEuler0::MakeCs(int kind, znPoint* point) {
    if (!znShapeElem::IsProvidedKind(kind)) throw znErrNoModule(kTopo, 1583);
    znModel* model = CurrentModel();
    Require(model != nullptr, 1588);
    eutopo::RequireFinite(point);
    znBasic& basic = Basic();
    znHalfEdge* he = MakeVertexShell(basic, model, point);
    znCs* cs = basic.Mcs(model);
    basic.Ttycs(cs, kind);
    basic.Tcs(he->Vertex()->Shell(), cs);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterMakeCs(he); });
    return he;
}

znHalfEdge* znEuler0::MakeVertexShell(znBasic& basic, znModel* model, const znPoint* point) {
    znHalfEdge* he = basic.Mvfs(model);
    // A vertex point must have data; without a position the vertex is left without one,
    // as the kills expect it, rather than registering a point no tie would take.
    if (point != nullptr && point->Data() != nullptr) basic.Tpt3(he->Vertex(), NewPointLike(point));
    return he;
}

void znEuler0::KillSs(znHalfEdge* he, int* kind, znPoint* point, znSurface* surface) {
    Require(IsCurrent(he), 1525);
    znShell* shell = CheckVertexShell(he, 1535, 1539, 1543, 1547);
    znShapeElem* shape = shell->Shape();
    Require(shape != nullptr && shape->Type() == ZN_KIND_SS, 1553);
    Require(he->Face()->Surface() == nullptr, 1558);
    RefuseGrouped(shell, 1562);

    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeKillSs(he); });
    for (znElem* e : {static_cast<znElem*>(shell), static_cast<znElem*>(he->Face()),
                      static_cast<znElem*>(he->Loop()), static_cast<znElem*>(he),
                      static_cast<znElem*>(he->Vertex())}) {
        ClearRecorded(e);
    }
    znBasic& basic = Basic();
    auto* ss = static_cast<znSs*>(shape);
    basic.Dss(ss);
    const int old = basic.Dtyss(ss);
    if (kind != nullptr) *kind = old;
    basic.Mrkss(ss);
    basic.Kss(ss);
    KillVertexShell(basic, he, point);
    if (surface != nullptr) *surface = znSurface();
}

void znEuler0::KillCs(znHalfEdge* he, int* kind, znPoint* point) {
    Require(IsCurrent(he), 1610);
    znShell* shell = CheckVertexShell(he, 1620, 1624, 1628, 1632);
    znShapeElem* shape = shell->Shape();
    Require(shape != nullptr && shape->Type() == ZN_KIND_CS, 1638);
    RefuseGrouped(shell, 1642);

    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeKillCs(he); });
    for (znElem* e : {static_cast<znElem*>(shell), static_cast<znElem*>(he->Face()),
                      static_cast<znElem*>(he->Loop()), static_cast<znElem*>(he),
                      static_cast<znElem*>(he->Vertex())}) {
        ClearRecorded(e);
    }
    znBasic& basic = Basic();
    auto* cs = static_cast<znCs*>(shape);
    basic.Dcs(cs);
    const int old = basic.Dtycs(cs);
    if (kind != nullptr) *kind = old;
    basic.Mrkcs(cs);
    basic.Kcs(cs);
    KillVertexShell(basic, he, point);
}

void znEuler0::KillVertexShell(znBasic& basic, znHalfEdge* he, znPoint* point) {
    if (znPoint* pt = he->Vertex()->Point()) {
        if (point != nullptr) *point = *pt;
        basic.Dpt3(pt);
        basic.KillPoint(pt);
    }
    // The shell is in no group here: that is refused before the kill begins.
    basic.Mrkshl(he->Vertex()->Shell());
    basic.Kvfs(he);
}
