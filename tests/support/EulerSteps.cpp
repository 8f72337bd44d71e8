#include "EulerSteps.h"

#include <stdexcept>

#include "znAtData.h"
#include "znBasic.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace topo {

namespace {

znBasic& B() {
    return *zn_World->Basic();
}

template <class T>
std::vector<T*> RingOf(znRingNode* head) {
    std::vector<T*> out;
    if (head == nullptr) return out;
    znRingNode* n = head;
    do {
        out.push_back(static_cast<T*>(n));
        n = n->RingNext();
    } while (n != head);
    return out;
}

// A step whose arguments cannot be made to fit is a fault of the test that asked for it.
void Expect(bool ok, const char* what) {
    if (!ok) throw std::logic_error(what);
}

// Makes some half-edge of the loop other than x and y its first one; false when the loop
// holds no other.
bool HeadOtherThan(znLoop* loop, const znHalfEdge* x, const znHalfEdge* y) {
    znHalfEdge* first = loop->FirstHalfEdge();
    if (first != x && first != y) return true;
    for (znHalfEdge* h : HalfEdgesOf(loop)) {
        if (h != x && h != y) {
            B().Mrkhflp(h);
            return true;
        }
    }
    return false;
}

// What a make step left at the heads of the shell's edge and vertex rings.
EdgeMade NewEdge(znShell* shell) {
    EdgeMade m;
    m.edge = shell->EdgeRing();
    m.first = m.edge->FirstHalfEdge();
    m.second = m.edge->SecondHalfEdge();
    m.vertex = shell->VertexRing();
    return m;
}

}  // namespace

// ---- walks ----------------------------------------------------------------------------------

std::vector<znHalfEdge*> HalfEdgesOf(const znLoop* loop) {
    std::vector<znHalfEdge*> out;
    znHalfEdge* first = loop->FirstHalfEdge();
    if (first == nullptr) return out;
    znHalfEdge* h = first;
    do {
        out.push_back(h);
        h = h->Next();
    } while (h != first);
    return out;
}

std::vector<znLoop*> LoopsOf(const znFace* face) {
    return RingOf<znLoop>(const_cast<znFace*>(face)->LoopRing());
}

std::vector<znFace*> FacesOf(const znShell* shell) {
    return RingOf<znFace>(shell->FaceRing());
}

std::vector<znEdge*> EdgesOf(const znShell* shell) {
    return RingOf<znEdge>(shell->EdgeRing());
}

std::vector<znVertex*> VerticesOf(const znShell* shell) {
    return RingOf<znVertex>(shell->VertexRing());
}

std::vector<znShell*> ShellsOf(const znModel* model) {
    return RingOf<znShell>(const_cast<znModel*>(model)->FirstShell());
}

std::vector<znHalfEdge*> Fan(const znVertex* vertex) {
    std::vector<znHalfEdge*> out;
    znHalfEdge* start = vertex->HalfEdge();
    znHalfEdge* h = start;
    do {
        out.push_back(h);
        if (h->Edge() == nullptr) break;
        h = h->Mate()->Next();
    } while (h != start);
    return out;
}

znHalfEdge* LeavingIn(const znLoop* loop, const znVertex* v) {
    for (znHalfEdge* h : HalfEdgesOf(loop)) {
        if (h->Vertex() == v) return h;
    }
    return nullptr;
}

// ---- make steps -----------------------------------------------------------------------------

znHalfEdge* MakeShell(znModel* model) {
    return B().Mvfs(model);
}

EdgeMade MakeEdgeVertex(znHalfEdge* he) {
    B().Mrkhflp(he);
    B().Mrkhfvx(he);
    B().Mev(he);
    return NewEdge(he->Vertex()->Shell());
}

EdgeMade SplitEdge(znEdge* edge) {
    znHalfEdge* he = edge->FirstHalfEdge();
    B().Mrkhfvx(he);
    B().Mve(he);
    return NewEdge(edge->Shell());
}

EdgeMade SplitVertex(znHalfEdge* a, znHalfEdge* b) {
    B().Mrkhfvx(a);
    B().Svme(a, b);
    return NewEdge(a->Vertex()->Shell());
}

FaceMade MakeEdgeFace(znHalfEdge* a, znHalfEdge* b) {
    B().Mrkhflp(a);
    if (a->Vertex() != b->Vertex()) B().Mrkhfvx(a);
    B().Mrkhfvx(b);
    B().Mef(a, b);
    znShell* shell = a->Vertex()->Shell();
    FaceMade m;
    m.face = shell->FaceRing();
    m.loop = m.face->OuterLoop();
    m.edge = shell->EdgeRing();
    m.first = m.edge->FirstHalfEdge();
    m.second = m.edge->SecondHalfEdge();
    return m;
}

znEdge* MakeEdgeKillRing(znHalfEdge* p, znHalfEdge* q) {
    DropAttributes(q->Loop());
    B().Mrklp(q->Loop());
    B().Mrkhflp(p);
    B().Mrkhflp(q);
    if (p->Vertex() != q->Vertex()) B().Mrkhfvx(p);
    B().Mrkhfvx(q);
    znShell* shell = p->Vertex()->Shell();
    B().Mekr(p, q);
    return shell->EdgeRing();
}

znFace* MakeFaceKillRing(znLoop* ring) {
    znShell* shell = ring->Face()->Shell();
    B().Mrklp(ring);
    B().Mfkrh(ring);
    return shell->FaceRing();
}

// ---- kill steps -----------------------------------------------------------------------------

void DropAttributes(znElem* elem) {
    const znArray<znAtDataPtr> values = elem->GetAttrList();
    for (int i = 0; i < values.Size(); ++i)
        B().Delat(elem, values[i]->Name());
}

void KillShell(znShell* shell) {
    znVertex* v = shell->VertexRing();
    for (znElem* e : {static_cast<znElem*>(v), static_cast<znElem*>(shell->FaceRing()),
                      static_cast<znElem*>(shell->FaceRing()->LoopRing()),
                      static_cast<znElem*>(v->HalfEdge()), static_cast<znElem*>(shell)})
        DropAttributes(e);
    B().Mrkshl(shell);
    B().Kvfs(shell->VertexRing()->HalfEdge());
}

void KillEdgeVertex(znHalfEdge* he) {
    znEdge* e = he->Edge();
    DropAttributes(e);
    DropAttributes(he->Vertex());
    if (e->SecondHalfEdge() != he) B().Xchghf(e);
    znHalfEdge* mate = e->FirstHalfEdge();
    znShell* shell = e->Shell();
    B().Mrkhflp(he);
    B().Mrkhfvx(mate);
    B().Mrked(e, 0);
    B().Mrkvx(he->Vertex(), 0);
    (void)shell;
    B().Kev(he);
}

void KillVertexEdge(znHalfEdge* he) {
    znEdge* e = he->Edge();
    DropAttributes(e);
    DropAttributes(he->Vertex());
    if (e->SecondHalfEdge() != he) B().Xchghf(e);
    znHalfEdge* pred = he->Prev();
    if (pred->Edge()->SecondHalfEdge() != pred) B().Xchghf(pred->Edge());
    znHalfEdge* mate = e->FirstHalfEdge();
    // Neither half-edge of the edge may head its loop; the predecessor never is either.
    if (he->Loop()->FirstHalfEdge() == he) B().Mrkhflp(pred);
    if (mate->Loop()->FirstHalfEdge() == mate) B().Mrkhflp(mate->Next());
    B().Mrkhfvx(mate);
    B().Mrkhfvx(he);
    B().Mrked(e, 0);
    B().Mrkvx(he->Vertex(), 0);
    B().Kve(he);
}

bool JoinVertices(znHalfEdge* he) {
    znEdge* e = he->Edge();
    znHalfEdge* o = he->Mate();
    if (!HeadOtherThan(he->Loop(), he, o) || !HeadOtherThan(o->Loop(), he, o)) return false;
    DropAttributes(e);
    DropAttributes(he->Vertex());
    if (e->SecondHalfEdge() != he) B().Xchghf(e);
    B().Mrkhfvx(o);
    B().Mrkhfvx(he);
    B().Mrked(e, 0);
    B().Mrkvx(he->Vertex(), 0);
    B().Jvke(he, o);
    return true;
}

void KillEdgeFace(znHalfEdge* q) {
    znEdge* e = q->Edge();
    znHalfEdge* p = q->Mate();
    znFace* fq = q->Face();
    Expect(p->Face() != fq, "KillEdgeFace: the edge has the same face on both sides");
    DropAttributes(e);
    DropAttributes(fq);
    DropAttributes(q->Loop());
    if (e->FirstHalfEdge() != p) B().Xchghf(e);
    B().Mrkhflp(p);
    B().Mrkhflp(q);
    if (p->Vertex() != q->Vertex()) B().Mrkhfvx(p);
    B().Mrkhfvx(q);
    B().Mrkfc(fq, 0);
    B().Mrked(e, 0);
    B().Kef(p, q);
}

znLoop* KillEdgeMakeRing(znEdge* edge) {
    znHalfEdge* p = edge->FirstHalfEdge();
    znHalfEdge* q = edge->SecondHalfEdge();
    Expect(p->Loop() == q->Loop(), "KillEdgeMakeRing: the half-edges lie in two loops");
    DropAttributes(edge);
    znFace* face = p->Face();
    B().Mrkhflp(p);
    if (p->Vertex() != q->Vertex()) B().Mrkhfvx(p);
    B().Mrkhfvx(q);
    B().Mrked(edge, 0);
    B().Kemr(p, q);
    return face->LoopRing();
}

void KillFaceMakeRing(znFace* face, znLoop* loop) {
    DropAttributes(loop->Face());
    B().Mrkfc(loop->Face(), 0);
    B().Kfmrh(face, loop);
}

void MoveRing(znLoop* loop, znFace* face) {
    if (face != loop->Face()) B().Mrklp(loop);
    B().Ringmv(loop, face, nullptr);
}

void FlipEdge(znEdge* edge) {
    B().Xchghf(edge);
}

// ---- scripts --------------------------------------------------------------------------------

Lamina MakeLamina(znModel* model, int n) {
    Expect(n >= 2, "MakeLamina: fewer than two vertices");
    znHalfEdge* start = MakeShell(model);
    znHalfEdge* tip = start;
    for (int i = 1; i < n; ++i)
        tip = MakeEdgeVertex(tip).second;
    const FaceMade closing = MakeEdgeFace(tip, start);
    Lamina l;
    l.shell = closing.face->Shell();
    l.made = closing.face;
    l.other = closing.first->Face();
    return l;
}

void Extrude(znFace* face) {
    const std::vector<znHalfEdge*> base = HalfEdgesOf(face->OuterLoop());
    Expect(!base.empty() && base.front()->Edge() != nullptr, "Extrude: a vertex loop");
    std::vector<znHalfEdge*> rising;  // each leaves the new vertex above a base vertex
    for (znHalfEdge* h : base)
        rising.push_back(MakeEdgeVertex(h).second);
    znHalfEdge* firstTop = nullptr;
    for (std::size_t i = 0; i + 1 < rising.size(); ++i) {
        const FaceMade side = MakeEdgeFace(rising[i], rising[i + 1]);
        if (i == 0) firstTop = side.first;
    }
    MakeEdgeFace(rising.back(), firstTop != nullptr ? firstTop : rising.front());
}

Cube MakeCube(znModel* model) {
    const Lamina l = MakeLamina(model, 4);
    Extrude(l.made);
    Cube c;
    c.shell = l.shell;
    c.top = l.made;
    c.bottom = l.other;
    return c;
}

RingFace MakeRingFace(znModel* model) {
    const Lamina l = MakeLamina(model, 4);
    znFace* face = l.other;
    znHalfEdge* corner = face->OuterLoop()->FirstHalfEdge();
    const EdgeMade strut = MakeEdgeVertex(corner);
    znHalfEdge* tip = strut.second;
    znHalfEdge* squareStart = tip;
    for (int i = 0; i < 3; ++i)
        tip = MakeEdgeVertex(tip).second;
    const FaceMade inner = MakeEdgeFace(tip, squareStart);
    znLoop* ring = KillEdgeMakeRing(strut.edge);
    RingFace r;
    r.shell = l.shell;
    r.face = face;
    r.ring = ring;
    r.inner = inner.face;
    return r;
}

}  // namespace topo
