// The Euler operators on the half-edge structure.
//
// Each make operation leaves the ring heads exactly as its kill operation demands them
// and the other way round, so either one undoes the other into the same rings, order
// and ids. The kill halves are kept apart from their tests and records ("cores") because
// a make operation whose record cannot be made takes its change back through them.
//
// Half-edge ids are handed out in the order of the half-edge insertions; the ids of the
// other new elements in the order each operation gives. New elements are made and
// numbered before anything is linked, so a failure on the way leaves nothing linked.
#include <cstdint>
#include <utility>

#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLoop.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"

using namespace znbasic0;

namespace {

constexpr int kFirstSide = 4;
constexpr int kSecondSide = 8;

// Lines of the tests beyond those every caller is told about: they keep a damaged record
// replayed from a file from leaving dangling links behind.
constexpr int kLineKvfsAlone = 185;
// A shape element tied to the shell would be left pointing at the destroyed shell.
constexpr int kLineKvfsShape = 183;
constexpr int kLineKevStrut = 242;
constexpr int kLineKveDegree = 311;
constexpr int kLineSvmeVertexLoop = 321;
constexpr int kLineSvmeFan = 323;
constexpr int kLineJvkeMate = 370;
constexpr int kLineMefLoop = 391;
constexpr int kLineKefMate = 447;
constexpr int kLineKemrMate = 483;
constexpr int kLineMekrLoops = 521;
constexpr int kLineKfmrhFaces = 545;
constexpr int kLineXchghfEdge = 590;

// Whether the insertion of a half-edge at `at` needs a new half-edge: an edge-less
// half-edge (the one of a vertex loop) is taken for the edge instead. The second
// insertion of an operation sees the first one's: when both go at the same edge-less
// half-edge, the first took it.
bool FirstNeedsNew(const znHalfEdge* at) {
    return at->Edge() != nullptr;
}
bool SecondNeedsNew(const znHalfEdge* first, const znHalfEdge* at) {
    return at->Edge() != nullptr || at == first;
}

// Gives a half-edge of the edge in the loop, starting at the vertex: a new one ringing to
// itself when at is null; at itself when it has no edge; otherwise a new one linked just
// before at. The new half-edges are the spares the operation made and numbered.
// Inlined into each operation, as its callers' arguments decide most of its branches; the
// setters' tests for a watch (znChangeWatch.h) would otherwise tip the compiler against it.
[[gnu::always_inline]] inline znHalfEdge* AddHalfEdge(znLoop* loop, znEdge* edge, znVertex* vertex,
                                                     znHalfEdge* at, int side,
                        znHalfEdge* spare) {
    znHalfEdge* he = nullptr;
    if (at == nullptr) {
        he = spare;
        he->SetNext(he);
        he->SetPrev(he);
    } else if (at->Edge() == nullptr) {
        he = at;
    } else {
        he = spare;
        he->SetPrev(at->Prev());
        he->SetNext(at);
        at->Prev()->SetNext(he);
        at->SetPrev(he);
    }
    ZN_ASSERT(he != nullptr && (he == at) == (spare == nullptr), "znBasic0Euler", 78);
    he->SetLoop(loop);
    he->SetEdge(edge);
    he->SetVertex(vertex);
    if (edge != nullptr) {
        if (side == kFirstSide) {
            edge->SetFirstHalfEdge(he);
        } else {
            edge->SetSecondHalfEdge(he);
        }
    }
    return he;
}

// Takes a half-edge out of its ring and returns its successor. An edge-less half-edge is
// destroyed (null); one alone in its ring stays as the loop's edge-less half-edge.
[[gnu::always_inline]] inline znHalfEdge* RemoveHalfEdge(znModel* model, znHalfEdge* he) {
    if (he == nullptr) return nullptr;
    if (he->Edge() == nullptr) {
        DestroyElem(model, he);
        return nullptr;
    }
    if (he->Next() == he) {
        he->SetEdge(nullptr);
        return he;
    }
    znHalfEdge* next = he->Next();
    he->Prev()->SetNext(next);
    next->SetPrev(he->Prev());
    DestroyElem(model, he);
    return next;
}

// Splits or splices rings: x and y exchange their successors.
void ExchangeSuccessors(znHalfEdge* x, znHalfEdge* y) {
    znHalfEdge* sx = x->Next();
    znHalfEdge* sy = y->Next();
    x->SetNext(sy);
    sy->SetPrev(x);
    y->SetNext(sx);
    sx->SetPrev(y);
}

// The next half-edge leaving the same vertex, or null when he has no edge.
znHalfEdge* AroundVertex(const znHalfEdge* he) {
    const znHalfEdge* mate = he->Mate();
    return mate != nullptr ? mate->Next() : nullptr;
}

// Whether the side of a ring from a up to b (a in, b not) is no longer than the side from
// b up to a, walking the two from a and from b by turns until one meets the other's start:
// the walk costs the shorter side, however long the ring. A tie counts for the first side.
// With line > 0, b must lie on a's ring: the walk from a refuses at that line where it
// meets a null link, comes back to a or outlasts steps. The rings are whole cycles, so
// meeting a from b also finds b on a's ring.
bool FirstSideShorter(const znHalfEdge* a, const znHalfEdge* b, int steps, int line) {
    const znHalfEdge* x = a;
    const znHalfEdge* y = b;
    bool second = true;
    while (x != b) {
        x = x->Next();
        if (line > 0) RequireTopo(x != nullptr && x != a && --steps > 0, line);
        if (x == b) break;
        if (second) {
            y = y->Next();
            if (y == a) return false;
            second = y != nullptr && y != b;
        }
    }
    return true;
}

// Two loops of different faces trade identities: ids and table slots, flags, faces with
// the places in their loop rings, and the outer-loop roles. Half-edges keep pointing at the
// loop object they point at and each loop keeps its first half-edge, which the caller
// sets. A split or a merge of loops so relabels the half-edges of the shorter side only,
// and the object of the longer side takes the identity that side must end up with; ids,
// rings and records come out as a walk of the longer side would leave them. False,
// changing nothing, when either loop carries attributes (their table is kept by the
// element's address).
bool ExchangeLoops(znModel* model, znLoop* x, znLoop* y) {
    if (x->AttrTable() != nullptr || y->AttrTable() != nullptr) return false;
    znFace* fx = x->Face();
    znFace* fy = y->Face();
    if (fx == nullptr || fy == nullptr || fx == fy) return false;
    if (!model->ElementTable()->ExchangeIds(x, y)) return false;
    const bool xOuter = fx->OuterLoop() == x;
    const bool yOuter = fy->OuterLoop() == y;
    x->ExchangePlaces(y, fx->LoopRingAddress(), fy->LoopRingAddress());
    if (xOuter) fx->SetOuterLoop(y);
    if (yOuter) fy->SetOuterLoop(x);
    const std::uint32_t flags = x->Flags();
    x->SetFlags(y->Flags());
    y->SetFlags(flags);
    return true;
}

// ---- kill cores: no tests, no record ------------------------------------------------------

void KvfsCore(znModel* model, znHalfEdge* he) {
    znVertex* v = he->Vertex();
    znShell* shell = v->Shell();
    znFace* face = shell->FaceRing();
    znLoop* loop = face->LoopRing();
    DestroyElem(model, he);
    DestroyElem(model, loop);
    DestroyElem(model, v);
    DestroyElem(model, face);
    DestroyElem(model, shell);
}

[[gnu::always_inline]] inline void KevCore(znModel* model, znHalfEdge* he) {
    znEdge* e = he->Edge();
    znVertex* vk = he->Vertex();
    znHalfEdge* pred = he->Prev();
    znVertex* vs = pred->Vertex();
    RemoveHalfEdge(model, he);
    znHalfEdge* p = RemoveHalfEdge(model, pred);
    p->Loop()->SetFirstHalfEdge(p);
    vs->SetHalfEdge(p);
    vs->Stamp();
    p->Face()->Stamp();
    vs->Shell()->Stamp();
    DestroyElem(model, vk);
    DestroyElem(model, e);
}

void KveCore(znModel* model, znHalfEdge* he) {
    znEdge* e = he->Edge();
    znVertex* v = he->Vertex();
    znHalfEdge* mate = e->FirstHalfEdge();
    znVertex* w = mate->Vertex();
    znHalfEdge* pred = he->Prev();
    RemoveHalfEdge(model, he);
    znHalfEdge* p = RemoveHalfEdge(model, mate);
    p->SetVertex(w);
    w->SetHalfEdge(p);
    w->Stamp();
    if (p->Edge() != nullptr) p->Edge()->Stamp();
    p->Face()->Stamp();
    pred->Face()->Stamp();
    w->Shell()->Stamp();
    DestroyElem(model, v);
    DestroyElem(model, e);
}

void JvkeCore(znModel* model, znHalfEdge* he, znHalfEdge* o) {
    znEdge* e = he->Edge();
    znVertex* v = he->Vertex();
    znVertex* w = o->Vertex();
    znHalfEdge* b = RemoveHalfEdge(model, he);
    znHalfEdge* a = RemoveHalfEdge(model, o);
    for (znHalfEdge* x = a; x != b; x = AroundVertex(x))
        x->SetVertex(w);
    w->SetHalfEdge(a);
    w->Stamp();
    a->Face()->Stamp();
    b->Face()->Stamp();
    w->Shell()->Stamp();
    DestroyElem(model, v);
    DestroyElem(model, e);
}

void KefCore(znModel* model, znHalfEdge* p, znHalfEdge* q) {
    znEdge* e = p->Edge();
    znLoop* lp = p->Loop();
    znLoop* lq = q->Loop();
    znFace* fq = lq->Face();
    znVertex* vp = p->Vertex();
    znVertex* vq = q->Vertex();
    ExchangeSuccessors(p, q);
    znHalfEdge* b = RemoveHalfEdge(model, q);
    znHalfEdge* a = RemoveHalfEdge(model, p);
    // From a up to b the half-edges were q's loop's, from b on p's.
    if (FirstSideShorter(a, b, 0, 0) || !ExchangeLoops(model, lp, lq)) {
        for (znHalfEdge* x = a; x != b; x = x->Next())
            x->SetLoop(lp);
    } else {
        for (znHalfEdge* x = b; x != a; x = x->Next())
            x->SetLoop(lq);
        std::swap(lp, lq);
    }
    lp->SetFirstHalfEdge(a);
    vp->SetHalfEdge(a);
    vq->SetHalfEdge(b);
    vp->Stamp();
    vq->Stamp();
    lp->Face()->Stamp();
    vp->Shell()->Stamp();
    DestroyElem(model, e);
    DestroyElem(model, lq);
    DestroyElem(model, fq);
}

// Splits the loop of p and q at their edge; the part that follows q goes to ring, a loop
// of the same face that heads its loop ring.
void KemrCore(znModel* model, znHalfEdge* p, znHalfEdge* q, znLoop* ring) {
    znEdge* e = p->Edge();
    znLoop* l = p->Loop();
    znVertex* vp = p->Vertex();
    znVertex* vq = q->Vertex();
    ExchangeSuccessors(p, q);
    znHalfEdge* a = RemoveHalfEdge(model, p);
    znHalfEdge* b = RemoveHalfEdge(model, q);
    znHalfEdge* x = b;
    do {
        x->SetLoop(ring);
        x = x->Next();
    } while (x != b);
    l->SetFirstHalfEdge(a);
    ring->SetFirstHalfEdge(b);
    vp->SetHalfEdge(a);
    vq->SetHalfEdge(b);
    vp->Stamp();
    vq->Stamp();
    l->Face()->Stamp();
    vp->Shell()->Stamp();
    DestroyElem(model, e);
}

void KfmrhCore(znModel* model, znFace* face, znLoop* loop) {
    znFace* killed = loop->Face();
    loop->Unlink();
    loop->Link(face);
    face->Stamp();
    face->Shell()->Stamp();
    DestroyElem(model, killed);
}

}  // namespace

// ---- MVFS, KVFS ---------------------------------------------------------------------------

znHalfEdge* znBasic0::Mvfs(znModel* model) {
    RequireTopo(model != nullptr, 148);
    CheckRecordable(model, ZN_OP_MVFS);
    Making making(model);
    znShell* shell = making.Made(new znShell(model));
    znFace* face = making.Made(new znFace(shell));
    znLoop* loop = making.Made(new znLoop(face));
    znVertex* v = making.Made(new znVertex(shell));
    znHalfEdge* spare = making.Spare(true);
    making.Number(spare);
    making.Number(shell);
    making.Number(face);
    making.Number(loop);
    making.Number(v);

    znHalfEdge* he = AddHalfEdge(loop, nullptr, v, nullptr, kFirstSide, spare);
    face->SetOuterLoop(loop);
    v->SetHalfEdge(he);
    loop->SetFirstHalfEdge(he);
    making.Commit();

    if (znHistory* history = model->History()) {
        RecordMade(
            making,
            [&] { history->AddMvfs(he->Id(), shell->Id(), face->Id(), loop->Id(), v->Id()); },
            [&] { KvfsCore(model, he); });
    }
    return he;
}

void znBasic0::Kvfs(znHalfEdge* he) {
    RequireTopo(he != nullptr && he->Vertex() != nullptr && he->Vertex()->Shell() != nullptr, 164);
    znVertex* v = he->Vertex();
    znShell* shell = v->Shell();
    RequireTopo(shell->Group() == nullptr, 164);
    znFace* face = shell->FaceRing();
    RequireTopo(face != nullptr && face->OuterLoop() == he->Loop(), 168);
    znModel* model = shell->Model();
    RequireTopo(model->FirstShell() == shell, 172);
    RequireTopo(face->Surface() == nullptr, 177);
    RequireTopo(v->Point() == nullptr, 181);
    RequireTopo(shell->Shape() == nullptr, kLineKvfsShape);
    // The shell must hold nothing but these five, or its other elements would be left
    // linked to destroyed ones.
    znLoop* loop = face->LoopRing();
    RequireTopo(he->Edge() == nullptr && he->Next() == he && loop == he->Loop() &&
                    loop->RingNext() == loop && face->RingNext() == face &&
                    shell->VertexRing() == v && v->RingNext() == v && shell->EdgeRing() == nullptr,
                kLineKvfsAlone);
    CheckRecordable(model, ZN_OP_KVFS);
    if (znHistory* history = model->History()) {
        history->AddKvfs(he->Id(), shell->Id(), face->Id(), loop->Id(), v->Id());
    }
    KvfsCore(model, he);
}

// ---- MEV, KEV -----------------------------------------------------------------------------

void znBasic0::Mev(znHalfEdge* he) {
    RequireTopo(he != nullptr && he->Loop() != nullptr && he->Loop()->FirstHalfEdge() == he, 193);
    znVertex* v = he->Vertex();
    RequireTopo(v != nullptr && v->HalfEdge() == he, 197);
    znShell* shell = v->Shell();
    znModel* model = shell->Model();
    CheckRecordable(model, ZN_OP_MEV);
    Making making(model);
    znEdge* e = making.Made(new znEdge(shell));
    znVertex* nv = making.Made(new znVertex(shell));
    znHalfEdge* spare1 = making.Spare(FirstNeedsNew(he));
    znHalfEdge* spare2 = making.Spare(SecondNeedsNew(he, he));
    making.Number(e);
    making.Number(nv);
    making.Number(spare1);
    making.Number(spare2);

    v->Stamp();
    he->Face()->Stamp();
    shell->Stamp();
    znLoop* loop = he->Loop();
    znHalfEdge* h1 = AddHalfEdge(loop, e, v, he, kFirstSide, spare1);
    znHalfEdge* h2 = AddHalfEdge(loop, e, nv, he, kSecondSide, spare2);
    loop->SetFirstHalfEdge(h2);
    v->SetHalfEdge(h1);
    nv->SetHalfEdge(h2);
    making.Commit();

    if (znHistory* history = model->History()) {
        RecordMade(
            making, [&] { history->AddMev(he->Id(), h2->Id(), h1->Id(), e->Id(), nv->Id()); },
            [&] { KevCore(model, h2); });
    }
}

void znBasic0::Kev(znHalfEdge* he) {
    znEdge* e = he != nullptr ? he->Edge() : nullptr;
    RequireTopo(e != nullptr && e->SecondHalfEdge() == he, 213);
    RequireTopo(he->Loop()->FirstHalfEdge() == he, 217);
    znHalfEdge* mate = e->FirstHalfEdge();
    RequireTopo(mate != nullptr && mate->Vertex()->HalfEdge() == mate, 221);
    znShell* shell = e->Shell();
    RequireTopo(shell->EdgeRing() == e, 225);
    znVertex* vk = he->Vertex();
    RequireTopo(shell->VertexRing() == vk, 229);
    RequireTopo(e->Curve() == nullptr, 234);
    RequireTopo(vk->Point() == nullptr, 238);
    // A strut: the vertex to kill has no other edge, and it is not the vertex that stays.
    RequireTopo(he->Prev() == mate && mate->Vertex() != vk, kLineKevStrut);
    znModel* model = shell->Model();
    CheckRecordable(model, ZN_OP_KEV);
    if (znHistory* history = model->History()) {
        history->AddKev(he->Next()->Id(), he->Id(), he->Prev()->Id(), e->Id(), vk->Id());
    }
    KevCore(model, he);
}

// ---- MVE, KVE -----------------------------------------------------------------------------

void znBasic0::Mve(znHalfEdge* he) {
    znEdge* e = he != nullptr ? he->Edge() : nullptr;
    RequireTopo(e != nullptr && e->FirstHalfEdge() == he && e->SecondHalfEdge() != nullptr, 250);
    znVertex* v = he->Vertex();
    RequireTopo(v->HalfEdge() == he, 254);
    znHalfEdge* mate = e->SecondHalfEdge();
    znShell* shell = v->Shell();
    znModel* model = shell->Model();
    CheckRecordable(model, ZN_OP_MVE);
    Making making(model);
    znEdge* ne = making.Made(new znEdge(shell));
    znVertex* nv = making.Made(new znVertex(shell));
    znHalfEdge* spare1 = making.Spare(true);
    znHalfEdge* spare2 = making.Spare(true);
    making.Number(ne);
    making.Number(nv);
    making.Number(spare1);
    making.Number(spare2);

    v->Stamp();
    e->Stamp();
    he->Face()->Stamp();
    mate->Face()->Stamp();
    shell->Stamp();
    znHalfEdge* h1 = AddHalfEdge(he->Loop(), ne, v, he, kFirstSide, spare1);
    // Taken after h1 is in: when the mate runs straight into he, h2 goes before h1.
    znHalfEdge* h2 = AddHalfEdge(mate->Loop(), ne, nv, mate->Next(), kSecondSide, spare2);
    he->SetVertex(nv);
    v->SetHalfEdge(h1);
    nv->SetHalfEdge(h2);
    making.Commit();

    if (znHistory* history = model->History()) {
        RecordMade(
            making, [&] { history->AddMve(he->Id(), h2->Id(), h1->Id(), ne->Id(), nv->Id()); },
            [&] { KveCore(model, h2); });
    }
}

void znBasic0::Kve(znHalfEdge* he) {
    znEdge* e = he != nullptr ? he->Edge() : nullptr;
    RequireTopo(e != nullptr && e->SecondHalfEdge() == he && e->FirstHalfEdge() != nullptr, 270);
    znHalfEdge* pred = he->Prev();
    RequireTopo(pred->Edge() != nullptr && pred->Edge()->SecondHalfEdge() == pred, 274);
    RequireTopo(he->Loop()->FirstHalfEdge() != he, 278);
    znHalfEdge* mate = e->FirstHalfEdge();
    RequireTopo(mate->Loop()->FirstHalfEdge() != mate, 282);
    RequireTopo(mate->Vertex()->HalfEdge() == mate, 286);
    znVertex* v = he->Vertex();
    RequireTopo(v->HalfEdge() == he, 290);
    znShell* shell = e->Shell();
    RequireTopo(shell->EdgeRing() == e, 294);
    RequireTopo(shell->VertexRing() == v, 298);
    RequireTopo(e->Curve() == nullptr, 303);
    RequireTopo(v->Point() == nullptr, 307);
    // The vertex to kill joins exactly two edges (round it from he and back in two steps)
    // and is not the vertex that stays.
    const znHalfEdge* other = mate->Next();
    RequireTopo(other != he && AroundVertex(other) == he && mate->Vertex() != v, kLineKveDegree);
    znModel* model = shell->Model();
    CheckRecordable(model, ZN_OP_KVE);
    if (znHistory* history = model->History()) {
        history->AddKve(mate->Next()->Id(), he->Id(), mate->Id(), e->Id(), v->Id());
    }
    KveCore(model, he);
}

// ---- SVME, JVKE ---------------------------------------------------------------------------

void znBasic0::Svme(znHalfEdge* a, znHalfEdge* b) {
    RequireTopo(
        a != nullptr && b != nullptr && a->Vertex() != nullptr && a->Vertex()->HalfEdge() == a,
        319);
    znVertex* v = a->Vertex();
    znShell* shell = v->Shell();
    znModel* model = shell->Model();
    // The edge-less half-edge of a vertex loop would be taken for the new edge and would
    // head its loop, where the undo cannot take it back: MEV makes that edge.
    RequireTopo(a->Edge() != nullptr, kLineSvmeVertexLoop);
    // b must be met turning round the vertex from a, or the turn would never end.
    int steps = model->ElementTable()->LiveCount();
    for (const znHalfEdge* x = a; x != b;) {
        x = AroundVertex(x);
        RequireTopo(x != nullptr && x != a && --steps > 0, kLineSvmeFan);
    }
    CheckRecordable(model, ZN_OP_SVME);
    Making making(model);
    znEdge* ne = making.Made(new znEdge(shell));
    znVertex* nv = making.Made(new znVertex(shell));
    znHalfEdge* spare1 = making.Spare(FirstNeedsNew(a));
    znHalfEdge* spare2 = making.Spare(SecondNeedsNew(a, b));
    making.Number(ne);
    making.Number(nv);
    making.Number(spare1);
    making.Number(spare2);

    v->Stamp();
    a->Face()->Stamp();
    b->Face()->Stamp();
    shell->Stamp();
    for (znHalfEdge* x = a; x != b; x = AroundVertex(x))
        x->SetVertex(nv);
    znHalfEdge* h1 = AddHalfEdge(a->Loop(), ne, v, a, kFirstSide, spare1);
    znHalfEdge* h2 = AddHalfEdge(b->Loop(), ne, nv, b, kSecondSide, spare2);
    v->SetHalfEdge(h1);
    nv->SetHalfEdge(h2);
    making.Commit();

    if (znHistory* history = model->History()) {
        RecordMade(
            making,
            [&] { history->AddSvme(a->Id(), b->Id(), h2->Id(), h1->Id(), ne->Id(), nv->Id()); },
            [&] { JvkeCore(model, h2, h1); });
    }
}

void znBasic0::Jvke(znHalfEdge* he, znHalfEdge* o) {
    znEdge* e = he != nullptr ? he->Edge() : nullptr;
    RequireTopo(e != nullptr && e->SecondHalfEdge() == he, 334);
    RequireTopo(o != nullptr && o->Loop() != nullptr && o->Loop()->FirstHalfEdge() != o, 338);
    RequireTopo(he->Loop()->FirstHalfEdge() != he, 342);
    znVertex* w = o->Vertex();
    RequireTopo(w->HalfEdge() == o, 346);
    znVertex* v = he->Vertex();
    RequireTopo(v->HalfEdge() == he, 350);
    znShell* shell = e->Shell();
    RequireTopo(shell->EdgeRing() == e, 354);
    RequireTopo(shell->VertexRing() == v, 358);
    RequireTopo(e->Curve() == nullptr, 363);
    RequireTopo(v->Point() == nullptr, 367);
    // o is he's mate and the edge joins two vertices. he runs straight into o only when
    // the two make a loop of their own; in a longer loop the walk round the vertex would
    // end at a destroyed half-edge.
    RequireTopo(o == e->FirstHalfEdge() && w != v && (he->Next() != o || o->Next() == he),
                kLineJvkeMate);
    znModel* model = shell->Model();
    CheckRecordable(model, ZN_OP_JVKE);
    if (znHistory* history = model->History()) {
        // The first field is the half-edge that o's removal leaves in o's place, from which
        // the undo splits the vertex again: when o runs straight into he (a strut), that is
        // he's successor, not he.
        const znHalfEdge* a = o->Next() == he ? he->Next() : o->Next();
        history->AddJvke(a->Id(), he->Next()->Id(), he->Id(), o->Id(), e->Id(), v->Id());
    }
    JvkeCore(model, he, o);
}

// ---- MEF, KEF -----------------------------------------------------------------------------

void znBasic0::Mef(znHalfEdge* a, znHalfEdge* b) {
    RequireTopo(
        a != nullptr && b != nullptr && a->Loop() != nullptr && a->Loop()->FirstHalfEdge() == a,
        379);
    znVertex* va = a->Vertex();
    znVertex* vb = b->Vertex();
    RequireTopo(va == vb || va->HalfEdge() == a, 383);
    RequireTopo(vb->HalfEdge() == b, 387);
    znLoop* la = a->Loop();
    znShell* shell = va->Shell();
    znModel* model = shell->Model();
    // b must lie on a's loop, or the walk from a to b would never end.
    const bool newShorter =
        FirstSideShorter(a, b, model->ElementTable()->LiveCount(), kLineMefLoop);
    CheckRecordable(model, ZN_OP_MEF);
    Making making(model);
    znEdge* ne = making.Made(new znEdge(shell));
    znFace* nf = making.Made(new znFace(shell));
    znLoop* nl = making.Made(new znLoop(nf));
    znHalfEdge* spare1 = making.Spare(FirstNeedsNew(a));
    znHalfEdge* spare2 = making.Spare(SecondNeedsNew(a, b));
    making.Number(nf);
    making.Number(nl);
    making.Number(ne);
    making.Number(spare1);
    making.Number(spare2);

    va->Stamp();
    vb->Stamp();
    la->Face()->Stamp();
    shell->Stamp();
    // The new loop takes the half-edges from a up to b, the old one keeps those from b on.
    if (newShorter || !ExchangeLoops(model, la, nl)) {
        for (znHalfEdge* x = a; x != b; x = x->Next())
            x->SetLoop(nl);
    } else {
        for (znHalfEdge* x = b; x != a; x = x->Next())
            x->SetLoop(nl);
        std::swap(la, nl);
    }
    nf->SetOuterLoop(nl);
    znHalfEdge* h1 = AddHalfEdge(la, ne, va, a, kFirstSide, spare1);
    znHalfEdge* h2 = AddHalfEdge(nl, ne, vb, b, kSecondSide, spare2);
    ExchangeSuccessors(h1, h2);
    la->SetFirstHalfEdge(h1);
    nl->SetFirstHalfEdge(h2);
    va->SetHalfEdge(h1);
    vb->SetHalfEdge(h2);
    making.Commit();

    if (znHistory* history = model->History()) {
        RecordMade(
            making,
            [&] {
                history->AddMef(a->Id(), b->Id(), h1->Id(), h2->Id(), nf->Id(), nl->Id(), ne->Id());
            },
            [&] { KefCore(model, h1, h2); });
    }
}

void znBasic0::Kef(znHalfEdge* p, znHalfEdge* q) {
    RequireTopo(
        p != nullptr && q != nullptr && q->Loop() != nullptr && q->Loop()->Face() != nullptr, 403);
    znLoop* lq = q->Loop();
    znFace* fq = lq->Face();
    RequireTopo(fq->OuterLoop() == lq, 403);
    znEdge* e = p->Edge();
    RequireTopo(e != nullptr && e->FirstHalfEdge() == p, 407);
    RequireTopo(p->Loop()->FirstHalfEdge() == p, 411);
    RequireTopo(lq->FirstHalfEdge() == q, 415);
    znVertex* vp = p->Vertex();
    znVertex* vq = q->Vertex();
    RequireTopo(vp == vq || vp->HalfEdge() == p, 419);
    RequireTopo(vq->HalfEdge() == q, 423);
    RequireTopo(!(p->Next() == p && q->Next() != q), 427);
    znShell* shell = e->Shell();
    RequireTopo(shell->FaceRing() == fq, 431);
    RequireTopo(shell->EdgeRing() == e, 435);
    RequireTopo(fq->Surface() == nullptr, 440);
    RequireTopo(e->Curve() == nullptr, 444);
    // q is p's mate on another face, and that face has no ring that would be left
    // without a face.
    RequireTopo(
        e->SecondHalfEdge() == q && p->Loop() != lq && lq->RingNext() == lq && fq->LoopRing() == lq,
        kLineKefMate);
    znModel* model = shell->Model();
    CheckRecordable(model, ZN_OP_KEF);
    if (znHistory* history = model->History()) {
        const znHalfEdge* x = q->Next() == q ? p->Next() : q->Next();
        history->AddKef(x->Id(), p->Next()->Id(), p->Id(), q->Id(), fq->Id(), lq->Id(), e->Id());
    }
    KefCore(model, p, q);
}

// ---- KEMR, MEKR ---------------------------------------------------------------------------

void znBasic0::Kemr(znHalfEdge* p, znHalfEdge* q) {
    znEdge* e = p != nullptr ? p->Edge() : nullptr;
    RequireTopo(e != nullptr && q != nullptr && e->FirstHalfEdge() == p, 458);
    znLoop* l = p->Loop();
    RequireTopo(l->FirstHalfEdge() == p, 462);
    znVertex* vp = p->Vertex();
    znVertex* vq = q->Vertex();
    RequireTopo(vp == vq || vp->HalfEdge() == p, 466);
    RequireTopo(vq->HalfEdge() == q, 470);
    znShell* shell = e->Shell();
    RequireTopo(shell->EdgeRing() == e, 474);
    RequireTopo(e->Curve() == nullptr, 479);
    RequireTopo(e->SecondHalfEdge() == q && q->Loop() == l, kLineKemrMate);
    znModel* model = shell->Model();
    CheckRecordable(model, ZN_OP_KEMR);

    // The new loop is made and numbered first (it takes the next loop id, which the
    // record names), and goes again when the record cannot be made.
    const znHalfEdge* A = q->Next() == p ? p : q->Next();
    const znHalfEdge* B = p->Next() == q ? q : p->Next();
    Making making(model);
    znLoop* ring = making.Made(new znLoop(l->Face()));
    making.Number(ring);
    if (znHistory* history = model->History()) {
        history->AddKemr(A->Id(), B->Id(), p->Id(), q->Id(), ring->Id(), e->Id());
    }
    making.Commit();
    KemrCore(model, p, q, ring);
}

void znBasic0::Mekr(znHalfEdge* p, znHalfEdge* q) {
    RequireTopo(p != nullptr && q != nullptr && p->Loop() != nullptr && q->Loop() != nullptr &&
                    p->Loop()->Face() == q->Loop()->Face(),
                493);
    znLoop* lp = p->Loop();
    znLoop* lq = q->Loop();
    znFace* face = lp->Face();
    RequireTopo(face->OuterLoop() != lq, 498);
    RequireTopo(lp->FirstHalfEdge() == p, 502);
    RequireTopo(lq->FirstHalfEdge() == q, 506);
    znVertex* vp = p->Vertex();
    znVertex* vq = q->Vertex();
    RequireTopo(vp == vq || vp->HalfEdge() == p, 510);
    RequireTopo(vq->HalfEdge() == q, 514);
    RequireTopo(face->LoopRing() == lq, 518);
    RequireTopo(lp != lq, kLineMekrLoops);
    znShell* shell = vp->Shell();
    znModel* model = shell->Model();
    CheckRecordable(model, ZN_OP_MEKR);
    Making making(model);
    znEdge* ne = making.Made(new znEdge(shell));
    znHalfEdge* spare1 = making.Spare(FirstNeedsNew(p));
    znHalfEdge* spare2 = making.Spare(SecondNeedsNew(p, q));
    making.Number(ne);
    making.Number(spare1);
    making.Number(spare2);

    vp->Stamp();
    vq->Stamp();
    face->Stamp();
    shell->Stamp();
    znHalfEdge* x = q;
    do {
        x->SetLoop(lp);
        x = x->Next();
    } while (x != q);
    znHalfEdge* h1 = AddHalfEdge(lp, ne, vp, p, kFirstSide, spare1);
    znHalfEdge* h2 = AddHalfEdge(lp, ne, vq, q, kSecondSide, spare2);
    ExchangeSuccessors(h1, h2);
    lp->SetFirstHalfEdge(h1);
    vp->SetHalfEdge(h1);
    vq->SetHalfEdge(h2);
    making.Commit();

    // Recorded while the killed loop still heads the face's ring: when the record cannot
    // be made, the loop is split off again into it.
    if (znHistory* history = model->History()) {
        RecordMade(
            making,
            [&] { history->AddMekr(p->Id(), q->Id(), h1->Id(), h2->Id(), lq->Id(), ne->Id()); },
            [&] { KemrCore(model, h1, h2, lq); });
    }
    DestroyElem(model, lq);
}

// ---- KFMRH, MFKRH -------------------------------------------------------------------------

void znBasic0::Kfmrh(znFace* face, znLoop* loop) {
    RequireTopo(face != nullptr && loop != nullptr && loop->Face() != nullptr &&
                    loop->Face()->OuterLoop() == loop,
                532);
    znFace* killed = loop->Face();
    znShell* shell = killed->Shell();
    RequireTopo(shell->FaceRing() == killed, 536);
    RequireTopo(killed->Surface() == nullptr, 541);
    // A face of the same shell takes the loop, and the killed face has no other loop.
    RequireTopo(face != killed && face->Shell() == shell && killed->LoopRing() == loop &&
                    loop->RingNext() == loop,
                kLineKfmrhFaces);
    znModel* model = shell->Model();
    CheckRecordable(model, ZN_OP_KFMRH);
    RefreshFace(face, 0);
    RefreshFace(killed, 0);
    if (znHistory* history = model->History())
        history->AddKfmrh(face->Id(), loop->Id(), killed->Id());
    KfmrhCore(model, face, loop);
}

znFace* znBasic0::Mfkrh(znLoop* loop) {
    RequireTopo(loop != nullptr && loop->Face() != nullptr && loop->Face()->OuterLoop() != loop,
                555);
    znFace* face = loop->Face();
    RequireTopo(face->LoopRing() == loop, 560);
    znShell* shell = face->Shell();
    znModel* model = shell->Model();
    CheckRecordable(model, ZN_OP_MFKRH);
    RefreshFace(face, 0);
    Making making(model);
    znFace* nf = making.Made(new znFace(shell));
    making.Number(nf);

    face->Stamp();
    shell->Stamp();
    loop->Unlink();
    loop->Link(nf);
    nf->SetOuterLoop(loop);
    making.Commit();

    if (znHistory* history = model->History()) {
        RecordMade(
            making, [&] { history->AddMfkrh(face->Id(), loop->Id(), nf->Id()); },
            [&] { KfmrhCore(model, face, loop); });
    }
    return face;
}

// ---- RINGMV, XCHGHF -----------------------------------------------------------------------

znFace* znBasic0::Ringmv(znLoop* loop, znFace* face, znLoop** out) {
    RequireTopo(loop != nullptr && face != nullptr && loop->Face() != nullptr &&
                    loop->Face()->Shell() == face->Shell(),
                574);
    znFace* f1 = loop->Face();
    if (face != f1) {
        RequireTopo(f1->OuterLoop() != loop, 578);
        RequireTopo(f1->LoopRing() == loop, 583);
    }
    znLoop* old = face == f1 ? f1->OuterLoop() : loop;
    if (face == f1 && loop == old) {
        if (out != nullptr) *out = loop;
        return f1;
    }
    znModel* model = f1->Shell()->Model();
    CheckRecordable(model, ZN_OP_RINGMV);
    RefreshFace(f1, 0);
    if (face != f1) RefreshFace(face, 0);
    if (znHistory* history = model->History()) {
        history->AddRingmv(loop->Id(), f1->Id(), old->Id(), face->Id(), face == f1 ? 1 : 0);
    }
    if (face == f1) {
        f1->SetOuterLoop(loop);
    } else {
        loop->Unlink();
        loop->Link(face);
    }
    if (out != nullptr) *out = old;
    f1->Stamp();
    face->Stamp();
    f1->Shell()->Stamp();
    return f1;
}

void znBasic0::Xchghf(znEdge* edge) {
    RequireTopo(edge != nullptr && edge->Shell() != nullptr, kLineXchghfEdge);
    znModel* model = edge->Shell()->Model();
    CheckRecordable(model, ZN_OP_XCHGHF);
    DropEdgeCurve(edge);
    if (znHistory* history = model->History()) history->AddXchghf(edge->Id());
    edge->SetHalfEdges(edge->SecondHalfEdge(), edge->FirstHalfEdge());
    // A curve of its own must now run the other way; an owned curve follows its edge's
    // half-edges by itself.
    if (znCurve* curve = edge->Curve(); curve != nullptr && !curve->IsOwned()) {
        curve->SetFlags(curve->Flags() ^ znGeomElem::kReversed);
    }
    edge->Stamp();
}
