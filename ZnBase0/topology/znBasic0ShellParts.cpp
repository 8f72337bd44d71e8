// Separating a shell's connected part into a shell of its own and merging it back, copying
// a shell and removing the copy, and the destruction of a whole shell.
//
// Separation and merging find their operands at ring heads: the part that leaves leads
// the shell's face, edge and vertex rings, and a merged shell is the model's newest. So a
// separation replayed after its merge (and the other way) restores the same rings, heads
// and ids.
#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znBasic0ShellImpl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElemAttrs.h"
#include "znFace.h"
#include "znGeomData.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znHalfEdge.h"
#include "znHistory.h"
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

constexpr int kLineSepNotHead = 634;
constexpr int kLineSepNotLeading = 729;
constexpr int kLineMrgGroups = 742;
constexpr int kLineMrgShape = 746;
constexpr int kLineMrgNotNewest = 751;
constexpr int kLineMrgNotHead = 755;
// The target is the merged shell itself, or lies in another model.
constexpr int kLineMrgTarget = 739;
constexpr int kLineUniGroups = 821;
constexpr int kLineUniNotNewest = 825;
// The copy is the source itself, or lies in another model.
constexpr int kLineUniSame = 818;
constexpr int kLineNoShell = 540;

std::vector<znHalfEdge*> HalfEdgesOf(const znLoop* loop) {
    std::vector<znHalfEdge*> out;
    znHalfEdge* first = loop->FirstHalfEdge();
    for (znHalfEdge* he = first; he != nullptr;) {
        out.push_back(he);
        he = he->Next();
        if (he == first) break;
    }
    return out;
}

void StampMarks(znElem* elem) {
    if (zn_World == nullptr) return;
    elem->OrFlags((zn_World->MarkWord() & 0xFFFFu & ~std::uint32_t{2}) << 16);
}

// The edge-connected part of a face's shell.
struct Part {
    std::unordered_set<const znElem*> faces, edges, vertices;
};

Part PartOf(znFace* face) {
    Part part;
    std::vector<znFace*> pending{face};
    part.faces.insert(face);
    while (!pending.empty()) {
        znFace* f = pending.back();
        pending.pop_back();
        for (znLoop* loop = f->LoopRing(); loop != nullptr; loop = loop->Next()) {
            for (znHalfEdge* he : HalfEdgesOf(loop)) {
                if (he->Vertex() != nullptr) part.vertices.insert(he->Vertex());
                znEdge* edge = he->Edge();
                if (edge == nullptr) continue;
                part.edges.insert(edge);
                znHalfEdge* mate = he->Mate();
                znFace* g = mate != nullptr ? mate->Face() : nullptr;
                if (g != nullptr && part.faces.insert(g).second) pending.push_back(g);
            }
        }
    }
    return part;
}

// The number of leading members in the set, or -1 when a member of the set follows one
// outside it.
int LeadingRun(const std::vector<znRingNode*>& ring, const std::unordered_set<const znElem*>& in) {
    std::size_t k = 0;
    while (k < ring.size() && in.count(ring[k]) != 0)
        ++k;
    for (std::size_t i = k; i < ring.size(); ++i) {
        if (in.count(ring[i]) != 0) return -1;
    }
    return static_cast<int>(k);
}

// Moves the leading run of each of the shell's rings into the other shell; what leads
// them is given by the counts.
void SplitRings(znShell* from, znShell* to, int nf, int ne, int nv) {
    // Elements move between the shells: a watch (znChangeWatch.h) learns of the shells.
    znNoteChange(from);
    znNoteChange(to);
    const auto split = [](std::vector<znRingNode*> ring, int n, znRingNode** fromHead,
                          znRingNode** toHead, znShell* fromShell, znShell* toShell) {
        std::vector<znRingNode*> moved(ring.begin(), ring.begin() + n);
        std::vector<znRingNode*> kept(ring.begin() + n, ring.end());
        if (moved.empty()) return;
        for (znRingNode* e : moved)
            e->Stamp();
        RelinkRing(moved, toHead, toShell);
        RelinkRing(kept, fromHead, fromShell);
    };
    split(RingOf(from->FaceRing()), nf, from->FaceRingAddress(), to->FaceRingAddress(), from, to);
    split(RingOf(from->EdgeRing()), ne, from->EdgeRingAddress(), to->EdgeRingAddress(), from, to);
    split(RingOf(from->VertexRing()), nv, from->VertexRingAddress(), to->VertexRingAddress(), from,
          to);
}

// Every face, edge and vertex of the merged shell goes to the front of the target's rings.
// The merged members are spliced in before the target's head, so that a merge costs the
// merged shell's size, not the target's: sewing many small shells onto one that grows
// would otherwise take quadratic time.
void JoinRings(znShell* target, znShell* merged) {
    znNoteChange(target);
    znNoteChange(merged);
    const auto join = [&](std::vector<znRingNode*> front, znRingNode** targetHead,
                          znRingNode** mergedHead) {
        if (front.empty()) return;
        for (znRingNode* e : front)
            e->Stamp();
        for (znRingNode* e : front)
            e->Unlink();
        *mergedHead = nullptr;
        if (*targetHead == nullptr) {
            RelinkRing(front, targetHead, target);
            return;
        }
        // Linking puts a member after the head and makes it the head: from the target's
        // last member on, the merged members follow in order and lead to the old head.
        *targetHead = (*targetHead)->RingPrev();
        for (znRingNode* e : front)
            e->Link(targetHead, target);
        *targetHead = front.front();
    };
    join(RingOf(merged->FaceRing()), target->FaceRingAddress(), merged->FaceRingAddress());
    join(RingOf(merged->EdgeRing()), target->EdgeRingAddress(), merged->EdgeRingAddress());
    join(RingOf(merged->VertexRing()), target->VertexRingAddress(), merged->VertexRingAddress());
}

void MergeCore(znShell* target, znShell* merged) {
    znModel* model = merged->Model();
    target->Stamp();
    JoinRings(target, merged);
    if (znGroup* group = merged->Group()) LeaveGroup(group, merged);
    Unregister(model, merged);
    delete merged;
}

// ---- the copy ----------------------------------------------------------------------------------

// Registers a new geometric element like the source (sharing its data, or derived and
// empty) in the model and ties it to the element.
template <class G, class AssignFn>
G* NewGeometryLike(znModel* model, const G* src, znElem* tie, AssignFn assign) {
    if (src == nullptr) return nullptr;
    auto* g = new G();
    const bool shares = !src->IsOwned() && src->GeomData() != nullptr;
    if (shares) {
        assign(*g, *src);
    } else {
        g->OrFlags(znGeomElem::kOwned);
    }
    try {
        Number(model, g);
    } catch (...) {
        delete g;
        throw;
    }
    g->AttachToOwner(model);
    if (shares) g->LinkToData();
    g->SetLink(tie);
    return g;
}

void CloneRecorded(znElem& to, const znElem& from) {
    znCloneAttributes(to, from, ZN_ATTR_RECORDED, ZN_ATTR_INHERITED_ONLY);
}

znShell* CopyCore(znShell* s) {
    znModel* model = s->Model();
    auto* c = new znShell(model);
    Number(model, c);
    if (znGroup* group = s->Group()) JoinGroup(group, c);

    std::unordered_map<const znElem*, znElem*> copyOf;
    const auto get = [&](const znElem* src) -> znElem* {
        if (src == nullptr) return nullptr;
        auto it = copyOf.find(src);
        return it != copyOf.end() ? it->second : nullptr;
    };
    std::vector<znRingNode*> edges, vertices, faces;
    for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next()) {
        auto* ne = new znEdge(c);
        copyOf[e] = ne;
        edges.push_back(ne);
        CloneRecorded(*ne, *e);
        ne->SetCurve(NewGeometryLike(model, e->Curve(), ne, [](znCurve& to, const znCurve& from) {
            to.Assign(from, 1);
            to.SetFlags((to.Flags() & ~znGeomElem::kReversed) |
                        (from.Flags() & znGeomElem::kReversed));
        }));
    }
    for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next()) {
        auto* nv = new znVertex(c);
        copyOf[v] = nv;
        vertices.push_back(nv);
        CloneRecorded(*nv, *v);
        nv->SetPoint(NewGeometryLike(model, v->Point(), nv,
                                     [](znPoint& to, const znPoint& from) { to.Assign(from, 1); }));
    }
    struct FaceCopy {
        znFace* face;
        std::vector<znRingNode*> loops;
        std::vector<std::vector<znHalfEdge*>> halfEdges;
    };
    std::vector<FaceCopy> faceCopies;
    for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
        auto* nf = new znFace(c);
        copyOf[f] = nf;
        faces.push_back(nf);
        CloneRecorded(*nf, *f);
        nf->SetSurface(
            NewGeometryLike(model, f->Surface(), nf, [](znSurface& to, const znSurface& from) {
                to.Assign(from);
                to.SetFlags((to.Flags() & ~znGeomElem::kReversed) |
                            (from.Flags() & znGeomElem::kReversed));
            }));
        FaceCopy fc{nf, {}, {}};
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
            auto* nl = new znLoop(nf);
            copyOf[l] = nl;
            fc.loops.push_back(nl);
            CloneRecorded(*nl, *l);
            const std::vector<znHalfEdge*> src = HalfEdgesOf(l);
            std::vector<znHalfEdge*> made;
            for (znHalfEdge* h : src) {
                auto* nh = new znHalfEdge;
                made.push_back(nh);
                CloneRecorded(*nh, *h);
                nh->SetLoop(nl);
                auto* nv = static_cast<znVertex*>(get(h->Vertex()));
                nh->SetVertex(nv);
                if (nv != nullptr && h->Vertex()->HalfEdge() == h) nv->SetHalfEdge(nh);
                if (znEdge* e = h->Edge()) {
                    auto* ne = static_cast<znEdge*>(get(e));
                    nh->SetEdge(ne);
                    if (e->FirstHalfEdge() == h) ne->SetFirstHalfEdge(nh);
                    if (e->SecondHalfEdge() == h) ne->SetSecondHalfEdge(nh);
                }
                if (l->FirstHalfEdge() == h) nl->SetFirstHalfEdge(nh);
            }
            const std::size_t n = made.size();
            for (std::size_t i = 0; i < n; ++i) {
                made[i]->SetNext(made[(i + 1) % n]);
                made[i]->SetPrev(made[(i + n - 1) % n]);
            }
            fc.halfEdges.push_back(made);
        }
        RelinkRing(fc.loops, nf->LoopRingAddress(), nf);
        nf->SetOuterLoop(static_cast<znLoop*>(get(f->OuterLoop())));
        faceCopies.push_back(std::move(fc));
    }
    RelinkRing(edges, c->EdgeRingAddress(), c);
    RelinkRing(vertices, c->VertexRingAddress(), c);
    RelinkRing(faces, c->FaceRingAddress(), c);

    for (znRingNode* e : edges)
        Number(model, e);
    for (znRingNode* v : vertices)
        Number(model, v);
    for (FaceCopy& fc : faceCopies) {
        Number(model, fc.face);
        for (std::size_t i = 0; i < fc.loops.size(); ++i) {
            Number(model, fc.loops[i]);
            for (znHalfEdge* h : fc.halfEdges[i])
                Number(model, h);
        }
    }
    return c;
}

// Takes a geometric element of a dying vertex, edge or face out of the model.
void DropGeometry(znModel* model, znGeomElem* g, int keepTable, int* lowest) {
    if (g == nullptr) return;
    if (g->Id() > 0) *lowest = std::min(*lowest, g->Id());
    znGeomData* data = g->IsOwned() ? nullptr : g->GeomData();
    if (data != nullptr) {
        const bool alone = g->DataNext() == nullptr || g->DataNext() == g;
        if (alone && data->Id() != 0) {
            if (keepTable == 0) Unregister(model, data);
            data->SetId(0);
        }
        if (g->DataNext() != nullptr) g->UnlinkFromData();
    }
    if (g->Parent() != nullptr) g->DetachFromOwner();
    if (keepTable == 0 && g->Id() != 0) Unregister(model, g);
    g->SetId(0);
    g->SetLink(nullptr);
    delete g;
}

}  // namespace

namespace znbasic0 {

void RelinkRing(const std::vector<znRingNode*>& order, znRingNode** head, znElem* owner) {
    for (znRingNode* e : order)
        e->Unlink();
    *head = nullptr;
    // Linking puts each member after the head and makes it the head: linking the second
    // to the last and then the first gives the order asked for.
    for (std::size_t i = 1; i < order.size(); ++i)
        order[i]->Link(head, owner);
    if (!order.empty()) order[0]->Link(head, owner);
}

void JoinGroup(znGroup* group, znShell* shell) {
    StampMarks(group);
    if (group->Shells() == nullptr) group->SetShells(new znGrpHash);
    group->Shells()->Insert(shell);
    shell->SetGroup(group);
}

void LeaveGroup(znGroup* group, znShell* shell) {
    StampMarks(group);
    if (znGrpHash* set = group->Shells()) {
        set->Remove(shell);
        if (set->Count() == 0) group->SetShells(nullptr);
    }
    shell->SetGroup(nullptr);
}

}  // namespace znbasic0

// ---- separate and merge ----------------------------------------------------------------------

znShell* znBasic0::Sepshl(znFace* face) {
    znShell* s = face != nullptr ? face->Shell() : nullptr;
    znModel* model = s != nullptr ? s->Model() : nullptr;
    Require(model != nullptr && s->FaceRing() == face, kShl, kLineSepNotHead);
    const Part part = PartOf(face);
    const std::vector<znRingNode*> faces = RingOf(s->FaceRing());
    const std::vector<znRingNode*> edges = RingOf(s->EdgeRing());
    const std::vector<znRingNode*> vertices = RingOf(s->VertexRing());
    const int nf = LeadingRun(faces, part.faces);
    const int ne = LeadingRun(edges, part.edges);
    const int nv = LeadingRun(vertices, part.vertices);
    bool ok = nf > 0 && nf < static_cast<int>(faces.size()) && nv > 0 &&
              nv < static_cast<int>(vertices.size()) && ne >= 0 &&
              nv == static_cast<int>(part.vertices.size()) &&
              ne == static_cast<int>(part.edges.size());
    // The rest must not use the part's vertices: a vertex where two parts touch cannot
    // go to both shells.
    for (std::size_t i = static_cast<std::size_t>(std::max(nf, 0)); ok && i < faces.size(); ++i) {
        for (znLoop* l = static_cast<znFace*>(faces[i])->LoopRing(); ok && l != nullptr;
             l = l->Next()) {
            for (znHalfEdge* he : HalfEdgesOf(l)) {
                if (part.vertices.count(he->Vertex()) != 0) ok = false;
            }
        }
    }
    Require(ok, kShl, kLineSepNotLeading);
    CheckRecordable(model, ZN_OP_SEPSHL);
    Making making(model);
    auto* n = making.Made(new znShell(model));
    making.Number(n);
    s->Stamp();
    if (znGroup* group = s->Group()) JoinGroup(group, n);
    SplitRings(s, n, nf, ne, nv);
    if (znHistory* history = model->History()) {
        try {
            history->AddSepshl(face->Id(), s->Id(), n->Id());
        } catch (...) {
            JoinRings(s, n);
            if (znGroup* group = n->Group()) LeaveGroup(group, n);
            throw;
        }
    }
    making.Commit();
    return n;
}

void znBasic0::Mrgshl(znShell* target, znFace* face) {
    znShell* m = face != nullptr ? face->Shell() : nullptr;
    znModel* model = m != nullptr ? m->Model() : nullptr;
    Require(model != nullptr && target != nullptr && target != m && target->Model() == model, kShl,
            kLineMrgTarget);
    Require(m->Group() == target->Group(), kShl, kLineMrgGroups);
    Require(m->Shape() == nullptr, kShl, kLineMrgShape);
    Require(model->FirstShell() == m, kShl, kLineMrgNotNewest);
    Require(m->FaceRing() == face, kShl, kLineMrgNotHead);
    CheckRecordable(model, ZN_OP_MRGSHL);
    if (znHistory* history = model->History())
        history->AddMrgshl(face->Id(), target->Id(), m->Id());
    MergeCore(target, m);
}

// ---- copy and its removal ----------------------------------------------------------------------

znShell* znBasic0::CopyShell(znShell* shell) {
    return CopyCore(shell);
}

znShell* znBasic0::Cpyshl(znShell* shell) {
    znModel* model = shell != nullptr ? shell->Model() : nullptr;
    Require(model != nullptr, kShl, kLineNoShell);
    CheckRecordable(model, ZN_OP_CPYSHL);
    int counters[znHistoryNode::kIdTableSize] = {};
    znHistory::CountersToTable(*model, counters);
    znShell* copy = CopyCore(shell);
    if (znHistory* history = model->History()) {
        try {
            history->AddCpyshl(shell->Id(), copy->Id());
        } catch (...) {
            DestroyShell(copy, 0);
            znHistory::TableToCounters(counters, *model);
            throw;
        }
    }
    return copy;
}

void znBasic0::Unishl(znShell* shell, znShell* copy) {
    znModel* model = shell != nullptr ? shell->Model() : nullptr;
    Require(model != nullptr && copy != nullptr && copy != shell && copy->Model() == model, kShl,
            kLineUniSame);
    Require(copy->Group() == shell->Group(), kShl, kLineUniGroups);
    Require(model->FirstShell() == copy, kShl, kLineUniNotNewest);
    CheckRecordable(model, ZN_OP_UNISHL);
    if (znHistory* history = model->History()) history->AddUnishl(shell->Id(), copy->Id());
    DestroyShell(copy, 0);
}

void znBasic0::DestroyShell(znShell* c, int keepTable) {
    znModel* model = c->Model();
    int lowFace = INT_MAX, lowLoop = INT_MAX, lowEdge = INT_MAX, lowHe = INT_MAX,
        lowVertex = INT_MAX, lowSurface = INT_MAX, lowCurve = INT_MAX, lowPoint = INT_MAX;
    const auto gone = [&](znElem* e, int* lowest) {
        if (e->Id() > 0) *lowest = std::min(*lowest, e->Id());
        if (keepTable == 0 && e->Id() != 0) Unregister(model, e);
    };
    for (znRingNode* fn : RingOf(c->FaceRing())) {
        auto* f = static_cast<znFace*>(fn);
        for (znRingNode* ln : RingOf(f->LoopRing())) {
            auto* l = static_cast<znLoop*>(ln);
            for (znHalfEdge* he : HalfEdgesOf(l)) {
                gone(he, &lowHe);
                delete he;
            }
            l->SetFirstHalfEdge(nullptr);
            gone(l, &lowLoop);
            delete l;
        }
        znSurface* sf = f->Surface();
        f->SetSurface(nullptr);
        DropGeometry(model, sf, keepTable, &lowSurface);
        gone(f, &lowFace);
        delete f;
    }
    for (znRingNode* vn : RingOf(c->VertexRing())) {
        auto* v = static_cast<znVertex*>(vn);
        znPoint* pt = v->Point();
        v->SetPoint(nullptr);
        DropGeometry(model, pt, keepTable, &lowPoint);
        gone(v, &lowVertex);
        delete v;
    }
    for (znRingNode* en : RingOf(c->EdgeRing())) {
        auto* e = static_cast<znEdge*>(en);
        znCurve* cv = e->Curve();
        e->SetCurve(nullptr);
        DropGeometry(model, cv, keepTable, &lowCurve);
        gone(e, &lowEdge);
        delete e;
    }
    // The counters fall back to the lowest ids freed, but never below an id still in use:
    // the next ids handed out must not collide with a survivor.
    int highest[znHistoryNode::kIdTableSize] = {};
    if (keepTable == 0) {
        int saved[znHistoryNode::kIdTableSize] = {};
        znHistory::CountersToTable(*model, saved);
        model->RecomputeIdCounters(0);
        znHistory::CountersToTable(*model, highest);
        znHistory::TableToCounters(saved, *model);
    }
    const struct {
        int kind;
        int lowest;
    } fallBack[] = {{ZN_KIND_FACE, lowFace},     {ZN_KIND_LOOP, lowLoop},
                    {ZN_KIND_EDGE, lowEdge},     {ZN_KIND_HALF_EDGE, lowHe},
                    {ZN_KIND_VERTEX, lowVertex}, {ZN_KIND_SURFACE, lowSurface},
                    {ZN_KIND_CURVE, lowCurve},   {ZN_KIND_POINT, lowPoint}};
    for (const auto& fb : fallBack) {
        if (fb.lowest == INT_MAX) continue;
        int value = std::min(model->IdCounter(fb.kind), fb.lowest);
        if (keepTable == 0)
            value = std::max(value, highest[fb.kind - znHistoryNode::kFirstTableKind]);
        model->SetIdCounter(fb.kind, value);
    }
    if (znShapeElem* shape = c->Shape()) {
        shape->SetShell(nullptr);
        c->SetShape(nullptr);
    }
    if (znGroup* group = c->Group()) LeaveGroup(group, c);
    if (keepTable == 0) Unregister(model, c);
    delete c;
}
