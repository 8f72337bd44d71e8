#include "TopologyBuilder.h"

#include <algorithm>
#include <cstdint>

#include "znElHash.h"
#include "znGrpHash.h"
#include "znPoint.h"
#include "znPtData.h"

namespace topo {

namespace {

std::pair<const znVertex*, const znVertex*> Key(const znVertex* a, const znVertex* b) {
    return std::less<const znVertex*>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Owned elements go before their owners: half-edges, loops, faces, edges, vertices,
// shape elements, shells, groups.
int TeardownRank(int kind) {
    switch (kind) {
        case ZN_KIND_HALF_EDGE:
            return 0;
        case ZN_KIND_LOOP:
            return 1;
        case ZN_KIND_FACE:
            return 2;
        case ZN_KIND_EDGE:
            return 3;
        case ZN_KIND_VERTEX:
            return 4;
        case ZN_KIND_SS:
        case ZN_KIND_CS:
            return 5;
        case ZN_KIND_SHELL:
            return 6;
        default:
            return 7;
    }
}

void InsertInto(znGrpHash* (znGroup::*get)() const, void (znGroup::*set)(znGrpHash*), znGroup* g,
                znElem* member) {
    if ((g->*get)() == nullptr) (g->*set)(new znGrpHash);
    (g->*get)()->Insert(member);
}

}  // namespace

TopologyBuilder::~TopologyBuilder() {
    std::vector<znElem*> order = made_;
    std::stable_sort(order.begin(), order.end(), [](const znElem* a, const znElem* b) {
        return TeardownRank(a->Type()) < TeardownRank(b->Type());
    });
    for (znElem* e : order) {
        model_->ElementTable()->Remove(e);
        delete e;
    }
}

znShell* TopologyBuilder::Shell() {
    return Register(new znShell(model_));
}

znVertex* TopologyBuilder::Vertex(znShell* shell, const znVector& position) {
    znVertex* v = Register(new znVertex(shell));
    znPoint* p = Register(new znPoint(new znPtData(position), 0.0));
    p->SetLink(v);
    v->SetPoint(p);
    return v;
}

std::vector<znVertex*> TopologyBuilder::Vertices(znShell* shell,
                                                 const std::vector<znVector>& positions) {
    std::vector<znVertex*> vs;
    for (const znVector& p : positions)
        vs.push_back(Vertex(shell, p));
    return vs;
}

znFace* TopologyBuilder::Face(znShell* shell) {
    return Register(new znFace(shell));
}

znFace* TopologyBuilder::Face(znShell* shell, const std::vector<znVertex*>& cycle, bool surface) {
    znFace* f = Face(shell);
    Loop(f, cycle);
    if (surface) f->SetSurface(StandInSurface());
    return f;
}

znLoop* TopologyBuilder::Loop(znFace* face, const std::vector<znVertex*>& cycle) {
    znLoop* loop = Register(new znLoop(face));
    if (face->OuterLoop() == nullptr) face->SetOuterLoop(loop);
    const std::size_t n = cycle.size();
    std::vector<znHalfEdge*> hes;
    for (std::size_t i = 0; i < n; ++i) {
        znHalfEdge* he = Register(new znHalfEdge);
        he->SetLoop(loop);
        he->SetVertex(cycle[i]);
        if (n > 1) {
            znVertex* to = cycle[(i + 1) % n];
            znEdge* e = EdgeBetween(cycle[i], to);
            if (e == nullptr) {
                e = Register(new znEdge(face->Shell()));
                edges_[Key(cycle[i], to)] = e;
            }
            he->SetEdge(e);
            if (e->FirstHalfEdge() == nullptr) {
                e->SetHalfEdges(he, nullptr);
            } else {
                e->SetHalfEdges(e->FirstHalfEdge(), he);
            }
        }
        if (cycle[i]->HalfEdge() == nullptr) cycle[i]->SetHalfEdge(he);
        hes.push_back(he);
    }
    for (std::size_t i = 0; i < n; ++i) {
        hes[i]->SetNext(hes[(i + 1) % n]);
        hes[i]->SetPrev(hes[(i + n - 1) % n]);
    }
    loop->SetFirstHalfEdge(n > 0 ? hes[0] : nullptr);
    return loop;
}

znEdge* TopologyBuilder::EdgeBetween(const znVertex* a, const znVertex* b) const {
    const auto it = edges_.find(Key(a, b));
    return it != edges_.end() ? it->second : nullptr;
}

znHalfEdge* TopologyBuilder::HalfEdgeFrom(const znLoop* loop, const znVertex* v) {
    znHalfEdge* h = loop->FirstHalfEdge();
    if (h == nullptr) return nullptr;
    do {
        if (h->Vertex() == v) return h;
        h = h->Next();
    } while (h != loop->FirstHalfEdge());
    return nullptr;
}

znGroup* TopologyBuilder::Group() {
    return Register(new znGroup(model_));
}

void TopologyBuilder::AddChild(znGroup* parent, znGroup* child) {
    InsertInto(&znGroup::Children, &znGroup::SetChildren, parent, child);
    InsertInto(&znGroup::Parents, &znGroup::SetParents, child, parent);
}

void TopologyBuilder::AddShell(znGroup* group, znShell* shell) {
    InsertInto(&znGroup::Shells, &znGroup::SetShells, group, shell);
    shell->SetGroup(group);
}

znSs* TopologyBuilder::Ss(znShell* shell, int kind) {
    znSs* ss = Register(new znSs(model_));
    ss->SetShapeKind(kind);
    ss->SetShell(shell);
    shell->SetShape(ss);
    return ss;
}

znCs* TopologyBuilder::Cs(znShell* shell, int kind) {
    znCs* cs = Register(new znCs(model_));
    cs->SetShapeKind(kind);
    cs->SetShell(shell);
    shell->SetShape(cs);
    return cs;
}

void TopologyBuilder::Destroy(znElem* elem) {
    const auto it = std::find(made_.begin(), made_.end(), elem);
    if (it == made_.end()) return;
    made_.erase(it);
    for (auto e = edges_.begin(); e != edges_.end();) {
        e = e->second == elem ? edges_.erase(e) : std::next(e);
    }
    model_->ElementTable()->Remove(elem);
    delete elem;
}

znSurface* TopologyBuilder::StandInSurface() {
    alignas(64) static unsigned char token[64];
    return reinterpret_cast<znSurface*>(token);
}

}  // namespace topo
