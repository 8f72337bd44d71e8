// Element scene attribute values: the transformations of link positions and projections,
// the marking of what a change touches, and how corner coordinates and user names follow
// the Euler operators.
#include "znAtSceneElem.h"

#include "znCurve.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

znAtDataPtr znAtTxtPrj::Transform(const znMatrix& m) const {
    const int n = Count();
    if (n < 1) return {};
    znAtDataPtr r = NewSame();
    r->SetValues(Data(), n);
    znMatrix* frames = static_cast<znAtTxtPrj&>(*r).MutableData();
    for (int i = 0; i < n; ++i)
        frames[i] = frames[i] * m;
    return r;
}

znAtDataPtr znAtLnkPos::Transform(const znMatrix& m) const {
    const int n = Count();
    if (n < 1) return {};
    znAtDataPtr r = NewSame();
    r->SetValues(Data(), n);
    znVector* points = static_cast<znAtLnkPos&>(*r).MutableData();
    for (int i = 0; i < n; ++i)
        points[i].Transform(m);
    return r;
}

// ---- owner marking and topology hooks -----------------------------------------------------


namespace {

constexpr std::uint32_t kSegmentFlag = 0x20000;
constexpr std::uint32_t kCacheValid = 0x80000;

const char* const kTxtCrd = "H@TxtCrd";
const char* const kUserID = "_@UserID";

// The module's reserved word as the element flag bits it stands for.
std::uint32_t ReservedBits() {
    const znSceneAttrModule* module = Scene();
    return module != nullptr ? module->Reserved() << 16 : 0;
}

void StampFace(znFace* face) {
    face->Stamp();
    if (znSurface* s = face->Surface()) s->ClearFlags(kCacheValid);
}

void StampEdge(znEdge* edge) {
    edge->Stamp();
    if (znCurve* c = edge->Curve()) c->ClearFlags(kCacheValid);
}

void StampFaceAndShell(znFace* face) {
    if (face == nullptr) return;
    StampFace(face);
    if (znShell* shell = face->Shell()) shell->Stamp();
}

void StampShell(znShell* shell, bool edges) {
    shell->Stamp();
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) StampFace(f);
    if (!edges) return;
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) StampEdge(e);
}

// The segment flag on the element and, for a vertex, an edge or a face, on its shell.
void FlagForSegments(znElem* elem) {
    const std::uint32_t bits = ReservedBits() | kSegmentFlag;
    elem->OrFlags(bits);
    znShell* shell = nullptr;
    switch (elem->Type()) {
        case ZN_KIND_VERTEX: shell = static_cast<znVertex*>(elem)->Shell(); break;
        case ZN_KIND_EDGE: shell = static_cast<znEdge*>(elem)->Shell(); break;
        case ZN_KIND_FACE: shell = static_cast<znFace*>(elem)->Shell(); break;
        default: break;
    }
    if (shell != nullptr) shell->OrFlags(bits);
}

// Coordinates of corners; every change is recorded in the open step.
znAtDataPtr CoordOf(const znHalfEdge* h) {
    return h != nullptr ? h->GetAttr(kTxtCrd) : znAtDataPtr();
}

void CopyCoord(const znHalfEdge* from, znHalfEdge* to) {
    if (to == nullptr) return;
    if (znAtDataPtr v = CoordOf(from)) to->SetAttr(v.Get());
}

znAtDataPtr TakeCoord(znHalfEdge* h) {
    if (!CoordOf(h)) return {};
    return h->RemoveAttr(kTxtCrd);
}

// Whether the attribute's name admits elements of the kind.
bool Admits(const znAtData& type, int kind) {
    return (type.KindMask() & (1u << ((kind & 15) + 12))) != 0;
}

void RemoveName(znElem* elem) {
    if (elem != nullptr && elem->GetAttr(kUserID)) elem->RemoveAttr(kUserID);
}

}  // namespace

void znAtTxtCrd::MarkOwner(znElem* elem) {
    auto* h = static_cast<znHalfEdge*>(elem);
    StampFaceAndShell(h->Face());
    if (h->Edge() == nullptr) return;
    if (znHalfEdge* m = h->Mate()) {
        if (znFace* across = m->Face()) across->OrFlags(kSegmentFlag);
    }
}

void znAtTsMode::MarkOwner(znElem* elem) {
    StampShell(static_cast<znShell*>(elem), true);
}

void znAtCrsAng::MarkOwner(znElem* elem) {
    StampShell(static_cast<znShell*>(elem), false);
}

void znAtTxtPrj::MarkOwner(znElem* elem) {
    StampFaceAndShell(static_cast<znFace*>(elem));
}

void znAtTxtTrs::MarkOwner(znElem* elem) {
    StampFaceAndShell(static_cast<znFace*>(elem));
}

void znAtUserID::MarkOwner(znElem* elem) {
    FlagForSegments(elem);
}

void znAtIndex::MarkOwner(znElem* elem) {
    FlagForSegments(elem);
}

// The corner split off by a new edge keeps its coordinate on both sides; the corner at the
// new vertex has none.
void znAtTxtCrd::AfterMev(znHalfEdge* h) {
    if (h == nullptr || h->Next() == h->Prev()) return;
    CopyCoord(h->Next(), h->Prev());
}

void znAtTxtCrd::AfterMve(znHalfEdge* m, int, int) {
    if (m == nullptr || m->Mate() == nullptr) return;
    znHalfEdge* o = m->Mate();
    znHalfEdge* n = o->Next();
    if (znAtDataPtr v = TakeCoord(n)) o->SetAttr(v.Get());
}

void znAtTxtCrd::BeforeKve(znHalfEdge* h, int, int) {
    if (h == nullptr || h->Mate() == nullptr) return;
    znHalfEdge* m = h->Mate();
    znHalfEdge* n = m->Next();
    if (znAtDataPtr v = TakeCoord(m))
        n->SetAttr(v.Get());
    else
        TakeCoord(n);
    // The kill drops what is left on h without a record: taken off here, undo gives the
    // corner its coordinate back.
    TakeCoord(h);
}

void znAtTxtCrd::AfterSvme(znHalfEdge* a, znHalfEdge* b) {
    if (a == nullptr || b == nullptr) return;
    znHalfEdge* an = a->Next();
    CopyCoord(b->Next(), b);
    CopyCoord(an, a);
}

void znAtTxtCrd::AfterMef(znHalfEdge* a, znHalfEdge* b, int, int) {
    if (a == nullptr || b == nullptr) return;
    znHalfEdge* r = a->Next();
    znHalfEdge* s = b->Next() != b ? b->Next() : r;
    if (s != a) CopyCoord(s, a);
    CopyCoord(r, b);
}

void znAtTxtCrd::AfterMekr(znHalfEdge* a, znHalfEdge* b) {
    if (a == nullptr || b == nullptr) return;
    znHalfEdge* r = a->Next();
    if (b->Next() != a) CopyCoord(b->Next(), a);
    if (r != b) CopyCoord(r, b);
}

namespace {
znAtTxtCoordMap::Repair& CurrentRepair() {
    static znAtTxtCoordMap::Repair repair = &znAtTxtCoordMap::Update;
    return repair;
}
}  // namespace

znAtTxtCoordMap::Repair znAtTxtCoordMap::SetRepair(Repair repair) {
    const Repair old = CurrentRepair();
    CurrentRepair() = repair != nullptr ? repair : &znAtTxtCoordMap::Update;
    return old;
}

void znAtTxtCrd::OnHistoryClose() {
    const znSceneAttrModule* module = Scene();
    const std::uint32_t mark = module != nullptr ? module->Mark() : 0;
    znModel* model = zn_World->CurrentModel();
    if (model == nullptr) return;
    for (znShell* shell = model->FirstShell(); shell != nullptr; shell = shell->Next()) {
        if (((shell->Flags() >> 16) & mark) != 0) CurrentRepair()(shell);
        zn_World->Euler()->BuildSegments(shell);
        // Rebuilding the segments stamps the shell with the current marks again; that is
        // no change of the step, and left on, every later close would repair the shell.
        shell->ClearFlags(mark << 16);
    }
}

void znAtUserID::BeforeKve(znHalfEdge* h, int, int) {
    if (h == nullptr) return;
    if (Admits(*this, ZN_KIND_EDGE)) RemoveName(h->Edge());
    if (Admits(*this, ZN_KIND_HALF_EDGE)) {
        RemoveName(h->Mate());
        RemoveName(h);
    }
    if (Admits(*this, ZN_KIND_VERTEX)) RemoveName(h->Vertex());
}

void znAtUserID::BeforeJvke(znHalfEdge* a, znHalfEdge* b) {
    if (a == nullptr) return;
    if (Admits(*this, ZN_KIND_EDGE)) RemoveName(a->Edge());
    if (Admits(*this, ZN_KIND_HALF_EDGE)) {
        RemoveName(a);
        RemoveName(b);
    }
    if (Admits(*this, ZN_KIND_VERTEX)) RemoveName(a->Vertex());
}

void znAtUserID::BeforeKef(znHalfEdge* s, znHalfEdge* q, int, int) {
    if (s == nullptr || q == nullptr) return;
    if (Admits(*this, ZN_KIND_FACE)) RemoveName(q->Face());
    if (Admits(*this, ZN_KIND_LOOP)) RemoveName(q->Loop());
    if (Admits(*this, ZN_KIND_EDGE)) RemoveName(s->Edge());
    if (Admits(*this, ZN_KIND_HALF_EDGE)) {
        RemoveName(s);
        RemoveName(q);
    }
}

void znAtUserID::BeforeKfmrh(znFace* face, znLoop* loop) {
    if (face == nullptr || loop == nullptr) return;
    znFace* g = loop->Face();
    if (g == nullptr) return;
    if (Admits(*this, ZN_KIND_SHELL) && face->Shell() != g->Shell()) RemoveName(g->Shell());
    if (Admits(*this, ZN_KIND_FACE)) RemoveName(g);
}

void znAtUserID::AfterCopyShell(znShell*, znShell* copy) {
    if (copy != nullptr && Admits(*this, ZN_KIND_SHELL)) RemoveName(copy);
}
