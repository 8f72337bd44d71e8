// An indexed polyline set to wire shells in one pass: each pair of consecutive indices an
// edge, polylines that share points joined into one shell, and faces whose loops run
// around the wires. Nothing is recorded.
#include <cmath>
#include <vector>

#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znBasic0ShellImpl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolyline.h"
#include "znPtData.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"

using namespace znbasic0;

namespace {

constexpr const char* kGen = "znBasic0Gen";
constexpr int kLineIndexRange = 1620;
constexpr int kLineNotFinite = 1630;

// Malformed input is refused before anything is made: an index of an edge outside the
// point list, or a point an edge uses that is not finite.
void CheckPolylineSet(const znPolyline& set) {
    const znArray<std::int32_t>& runs = set.Runs();
    const std::int32_t n = set.Points().Size();
    for (std::int32_t i = 0; i + 1 < runs.Size(); ++i) {
        const std::int32_t a = runs[i], b = runs[i + 1];
        if (a < 0 || b < 0) continue;
        for (std::int32_t x : {a, b}) {
            if (x >= n) throw znErrInvCvSeq(kGen, kLineIndexRange);
            const znVector& q = set.Points()[x];
            if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2]))
                throw znErrInvCvSeq(kGen, kLineNotFinite);
        }
    }
}

void Follow(znHalfEdge* x, znHalfEdge* y) {
    x->SetNext(y);
    y->SetPrev(x);
}

// T's rings in front of S's, T's heads leading; T and its curve-shape element go.
void MergeWire(znModel* model, znShell* s, znShell* t) {
    std::vector<znRingNode*> edges = RingOf(t->EdgeRing());
    for (znRingNode* e : RingOf(s->EdgeRing()))
        edges.push_back(e);
    std::vector<znRingNode*> vertices = RingOf(t->VertexRing());
    for (znRingNode* v : RingOf(s->VertexRing()))
        vertices.push_back(v);
    RelinkRing(edges, s->EdgeRingAddress(), s);
    RelinkRing(vertices, s->VertexRingAddress(), s);
    auto* cs = static_cast<znCs*>(t->Shape());
    t->SetShape(nullptr);
    if (cs != nullptr) {
        cs->SetShapeKind(0);
        cs->SetShell(nullptr);
        Unregister(model, cs);
        cs->SetId(0);
        delete cs;
    }
    Unregister(model, t);
    delete t;
}

znVertex* NewVertex(znModel* model, znShell* shell, const znVector& at) {
    auto* v = new znVertex(shell);
    Number(model, v);
    auto* pt = new znPoint(new znPtData(at), model->Tolerance());
    v->SetPoint(pt);
    Number(model, pt);
    Number(model, pt->Data());
    pt->AttachToOwner(model);
    pt->LinkToData();
    pt->SetLink(v);
    return v;
}

}  // namespace

znArray<znCs*> znBasic0::BuildFromPolylineSet(const znPolyline& set, int kind,
                                             znArray<znPoint*>* pointsOut, znModel* model) {
    znArray<znCs*> result;
    if (model == nullptr || pointsOut == nullptr) return result;
    CheckPolylineSet(set);
    const std::int32_t n = set.Points().Size();
    znArray<znPoint*> points(n);
    for (std::int32_t i = 0; i < n; ++i)
        points[i] = nullptr;
    *pointsOut = points;
    znArray<znPoint*>& a = *pointsOut;
    const auto vertexOf = [&](std::int32_t i) -> znVertex* {
        return a[i] != nullptr ? static_cast<znVertex*>(a[i]->Link()) : nullptr;
    };
    std::vector<znCs*> made;
    const znArray<std::int32_t>& runs = set.Runs();
    for (std::int32_t i = 0; i + 1 < runs.Size(); ++i) {
        const std::int32_t ia = runs[i], ib = runs[i + 1];
        if (ia < 0 || ib < 0) continue;
        znVertex* va = vertexOf(ia);
        znVertex* vb = vertexOf(ib);
        znShell* s = nullptr;
        if (va != nullptr) {
            s = va->Shell();
            if (vb != nullptr && vb->Shell() != s) {
                znShell* t = vb->Shell();
                for (znCs*& cs : made) {
                    if (cs != nullptr && cs->Shell() == t) cs = nullptr;
                }
                MergeWire(model, s, t);
            }
        } else {
            if (vb != nullptr) {
                s = vb->Shell();
            } else {
                s = new znShell(model);
                Number(model, s);
                auto* cs = new znCs(model);
                cs->SetShapeKind(kind & 7);
                Number(model, cs);
                s->SetShape(cs);
                cs->SetShell(s);
                made.push_back(cs);
            }
            va = NewVertex(model, s, set.Points()[ia]);
            a[ia] = va->Point();
        }
        // The same point twice makes one vertex and an edge from it to itself.
        if (vb == nullptr) {
            vb = ia == ib ? va : NewVertex(model, s, set.Points()[ib]);
            a[ib] = vb->Point();
        }
        auto* e = new znEdge(s);
        Number(model, e);
        auto* cv = new znCurve();
        cv->OrFlags(znGeomElem::kOwned);
        Number(model, cv);
        cv->AttachToOwner(model);
        cv->SetLink(e);
        e->SetCurve(cv);
        auto* h1 = new znHalfEdge;
        Number(model, h1);
        auto* h2 = new znHalfEdge;
        Number(model, h2);
        h1->SetEdge(e);
        h2->SetEdge(e);
        h1->SetVertex(va);
        h2->SetVertex(vb);
        e->SetHalfEdges(h1, h2);
        if (va->HalfEdge() == nullptr) {
            va->SetHalfEdge(h1);
            Follow(h2, h1);
        } else {
            znHalfEdge* c = va->HalfEdge();
            Follow(c->Prev(), h1);
            Follow(h2, c);
        }
        // An edge from a vertex to itself finds h1 at the vertex now: h2 closes on itself.
        if (vb->HalfEdge() == nullptr) {
            vb->SetHalfEdge(h2);
            Follow(h1, h2);
        } else {
            znHalfEdge* d = vb->HalfEdge();
            Follow(d->Prev(), h2);
            Follow(h1, d);
        }
    }
    for (znCs* cs : made) {
        if (cs == nullptr) continue;
        znShell* s = cs->Shell();
        for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next()) {
            for (znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
                if (h->Loop() != nullptr) continue;
                auto* f = new znFace(s);
                Number(model, f);
                auto* l = new znLoop(f);
                Number(model, l);
                f->SetOuterLoop(l);
                l->SetFirstHalfEdge(h);
                znHalfEdge* x = h;
                do {
                    x->SetLoop(l);
                    x = x->Next();
                } while (x != h);
            }
        }
        result.Append(cs);
    }
    return result;
}
