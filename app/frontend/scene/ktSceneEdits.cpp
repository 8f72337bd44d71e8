// From the watch's notes to what the next frame builds again: the faces whose display
// changed (an edit's faces, and the faces that share a vertex with them, whose normals take
// theirs in), the edges and vertices to compile again, and new versions of their shells.
#include <unordered_set>

#include "ktScene.h"
#include "ktSceneChanges.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znError.h"
#include "znFace.h"
#include "znGeomData.h"
#include "znGeomElem.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

// More edges round one vertex than this is a ring the walk does not trust.
constexpr int kMostAround = 1 << 16;

// Each half-edge that leaves the vertex, as far round as the edges go either way.
template <class Visit>
void AroundVertex(const znVertex* v, Visit visit) {
    const znHalfEdge* first = v != nullptr ? v->HalfEdge() : nullptr;
    if (first == nullptr) return;
    const znHalfEdge* h = first;
    for (int guard = 0; guard < kMostAround; ++guard) {
        visit(h);
        const znHalfEdge* mate = h->Mate();
        h = mate != nullptr ? mate->Next() : nullptr;
        if (h == nullptr || h == first) break;
    }
    if (h == first) return;
    // An open fan: the rest lies the other way round.
    h = first;
    for (int guard = 0; guard < kMostAround; ++guard) {
        const znHalfEdge* prev = h->Prev();
        const znHalfEdge* mate = prev != nullptr ? prev->Mate() : nullptr;
        if (mate == nullptr || mate == first) break;
        visit(mate);
        h = mate;
    }
}

// Each half-edge of each loop of the face.
template <class Visit>
void AroundFace(const znFace* face, Visit visit) {
    for (const znLoop* l = face->LoopRing(); l != nullptr; l = l->Next()) {
        const znHalfEdge* first = l->FirstHalfEdge();
        const znHalfEdge* he = first;
        for (int guard = 0; he != nullptr && guard < 1000000; ++guard) {
            visit(he);
            he = he->Next();
            if (he == first) break;
        }
    }
}

struct Touched {
    std::unordered_set<const znVertex*> moved;  // the faces round them change
    std::unordered_set<const znFace*> faces;
    std::unordered_set<const znEdge*> edges;
    std::unordered_set<const znVertex*> points;  // drawn again
    std::unordered_set<const znShell*> shells;   // changed as a whole
};

bool Filed(const znElHash& table, const znElem* e, int kind, int id) {
    return e != nullptr && id > 0 && table.Find(kind, id) == e;
}

void Note(const znElHash& table, const znElem* e, int kind, Touched& t, int depth = 0) {
    switch (kind) {
        case ZN_KIND_VERTEX:
            t.moved.insert(static_cast<const znVertex*>(e));
            break;
        case ZN_KIND_HALF_EDGE: {
            const auto* h = static_cast<const znHalfEdge*>(e);
            if (h->Vertex() != nullptr) t.moved.insert(h->Vertex());
            if (h->Face() != nullptr) t.faces.insert(h->Face());
            if (h->Edge() != nullptr) t.edges.insert(h->Edge());
            break;
        }
        case ZN_KIND_EDGE: {
            const auto* edge = static_cast<const znEdge*>(e);
            t.edges.insert(edge);
            for (const znHalfEdge* h : {edge->FirstHalfEdge(), edge->SecondHalfEdge()}) {
                if (h == nullptr) continue;
                if (h->Face() != nullptr) t.faces.insert(h->Face());
                if (h->Vertex() != nullptr) t.points.insert(h->Vertex());
            }
            break;
        }
        case ZN_KIND_LOOP:
            if (const znFace* f = static_cast<const znLoop*>(e)->Face()) t.faces.insert(f);
            break;
        case ZN_KIND_FACE:
            t.faces.insert(static_cast<const znFace*>(e));
            break;
        case ZN_KIND_SHELL:
            t.shells.insert(static_cast<const znShell*>(e));
            break;
        case ZN_KIND_POINT:
        case ZN_KIND_CURVE:
        case ZN_KIND_SURFACE: {
            // Tied to its vertex, edge or face.
            const znElem* link = static_cast<const znGeomElem*>(e)->Link();
            if (link == nullptr || depth > 0) break;
            const int linkKind = link->Type();
            if (linkKind == ZN_KIND_VERTEX || linkKind == ZN_KIND_EDGE || linkKind == ZN_KIND_FACE)
                if (Filed(table, link, linkKind, link->Id())) Note(table, link, linkKind, t, depth + 1);
            break;
        }
        case ZN_KIND_PT_DATA:
        case ZN_KIND_CV_DATA:
        case ZN_KIND_SF_DATA: {
            // Every element on the data changes with it.
            const znRingNode* first = static_cast<const znGeomData*>(e)->Ring();
            const auto* g = static_cast<const znGeomElem*>(first);
            for (int left = table.LiveCount(); g != nullptr && left > 0; --left) {
                if (Filed(table, g, g->Type(), g->Id())) Note(table, g, g->Type(), t, depth);
                g = g->DataNext();
                if (g == first) break;
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

ktScene::ShellState& ktScene::StateOf(const znShell* shell) {
    ShellState& state = shellStates_[shell];
    if (state.version == 0) state.version = state.whole = ++versions_;
    if (!state.known) {
        for (long& c : state.count) c = 0;
        for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) ++state.count[kFaces];
        for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) ++state.count[kEdges];
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) ++state.count[kVertices];
        state.anchor = ShellAnchor(shell);
        state.known = true;
    }
    return state;
}

void ktScene::ForgetDisplays() {
    faceDisplays_.clear();
    shellStates_.clear();
    for (auto& d : dirty_) d.clear();
}

void ktScene::TakeChanges() {
    const znModel* model = CurrentModel();
    const bool watched = changes_ != nullptr && changes_->Complete();
    if (forget_ || !watched || model != changesModel_) {
        ForgetDisplays();
        if (changes_ == nullptr) changes_ = std::make_unique<ktSceneChanges>();
        changes_->Clear();
        changesModel_ = model;
        forget_ = false;
        return;
    }
    if (changes_->Notes().empty() && changes_->Left().empty()) return;
    const znElHash* table = model != nullptr ? model->ElementTable() : nullptr;
    if (table == nullptr) {
        ForgetDisplays();
        changes_->Clear();
        return;
    }
    try {
        Touched t;
        for (const ktSceneChanges::Note& n : changes_->Notes())
            if (Filed(*table, n.elem, n.kind, n.id)) Note(*table, n.elem, n.kind, t);

        // A face that went leaves the faces round its vertices changed.
        std::unordered_set<const znFace*> again;
        const auto roundVertex = [&](const znVertex* v) {
            AroundVertex(v, [&](const znHalfEdge* h) {
                if (h->Face() != nullptr && h->Face()->Surface() != nullptr) again.insert(h->Face());
            });
            t.points.insert(v);
        };
        for (const ktSceneChanges::Note& n : changes_->Left()) {
            if (n.kind != ZN_KIND_FACE) continue;
            const auto it = faceDisplays_.find(n.elem);
            if (it == faceDisplays_.end()) continue;
            for (int id : it->second.corners)
                if (znElem* v = table->Find(ZN_KIND_VERTEX, id)) roundVertex(static_cast<const znVertex*>(v));
            faceDisplays_.erase(it);
        }

        // The faces that changed: those told of and those round a vertex that did.
        std::unordered_set<const znFace*> changed = t.faces;
        for (const znVertex* v : t.moved) {
            AroundVertex(v, [&](const znHalfEdge* h) {
                if (h->Face() != nullptr) changed.insert(h->Face());
                if (h->Edge() != nullptr) t.edges.insert(h->Edge());
            });
            t.points.insert(v);
        }
        // Their displays, and those of every face that shares a vertex with one. A face
        // without a surface is not drawn, and its neighbours take nothing from it: an open
        // shell's border is such a face, of as many corners as the border.
        for (const znFace* f : changed) {
            again.insert(f);
            if (f->Surface() == nullptr) continue;
            AroundFace(f, [&](const znHalfEdge* he) {
                if (he->Edge() != nullptr) t.edges.insert(he->Edge());
                roundVertex(he->Vertex());
            });
        }

        std::unordered_set<const znShell*> shells;
        for (const znFace* f : again) {
            faceDisplays_.erase(f);
            shells.insert(f->Shell());
        }
        for (const znEdge* e : t.edges) {
            dirty_[kEdges].insert(e);
            shells.insert(e->Shell());
        }
        for (const znVertex* v : t.points) {
            if (v == nullptr) continue;
            dirty_[kVertices].insert(v);
            shells.insert(v->Shell());
        }
        for (const znShell* s : t.shells) {
            for (const znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) faceDisplays_.erase(f);
            shells.insert(s);
            ShellState& state = shellStates_[s];
            state.whole = ++versions_;
            if (state.version == 0) state.version = state.whole;
        }
        for (const znShell* s : shells) {
            const auto it = shellStates_.find(s);
            if (it == shellStates_.end()) continue;
            it->second.version = ++versions_;
            it->second.known = false;
        }
    } catch (const znError&) {
        ForgetDisplays();
    }
    changes_->Clear();
}
