// Face sets: connected pieces, boundary loops and the classification of a region.
#include "znFcSet.h"

#include <vector>

#include "znAtValues.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znScratchMarks.h"
#include "znVertex.h"

namespace {

constexpr const char* kUnit = "znFcSet";

// Below this many faces the flood fill recurses; from it on it keeps its own stack.
constexpr std::int32_t kRecursionLimit = 4096;

znAtDataPtr NewMark(const char* name, const std::int32_t* value) {
    znAtDataPtr v(new znAtInt(name));
    if (value != nullptr) v->SetValues(value, 1);
    return v;
}

// -2 without a mark of the name, -1 for an empty one, else its value.
std::int32_t MarkOf(const znElem* e, const char* name) {
    if (e == nullptr) return -2;
    const znAtDataPtr v = e->GetAttr(name);
    if (!v) return -2;
    if (v->Count() == 0) return -1;
    return *static_cast<const std::int32_t*>(v->Data());
}

bool Marked(const znElem* e, const char* name) {
    return e != nullptr && e->GetAttr(name);
}

// Calls fn on the faces around the start vertex of h, from face(h) on, rotating through
// the mates until the rotation comes back to h or reaches a half-edge without a mate.
template <class Fn>
void ForEachFaceAround(znHalfEdge* h, Fn&& fn) {
    znHalfEdge* g = h;
    do {
        fn(g->Face());
        const znHalfEdge* m = g->Mate();
        g = m != nullptr ? m->Next() : nullptr;
    } while (g != nullptr && g != h);
}

// Calls fn on every half-edge of the face's loops in order, each loop stopping at its
// first half-edge without an edge.
template <class Fn>
void ForEachEdgedHalfEdge(const znFace* f, Fn&& fn) {
    for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
        znHalfEdge* first = l->FirstHalfEdge();
        znHalfEdge* h = first;
        while (h != nullptr && h->Edge() != nullptr) {
            fn(h);
            h = h->Next();
            if (h == first) break;
        }
    }
}

// Calls fn on the neighbours of f in the mode (a face may come more than once).
template <class Fn>
void ForEachNeighbour(const znFace* f, int mode, Fn&& fn) {
    ForEachEdgedHalfEdge(f, [&](znHalfEdge* h) {
        if (mode == 1) {
            const znHalfEdge* m = h->Mate();
            fn(m != nullptr ? m->Face() : nullptr);
        } else {
            ForEachFaceAround(h, fn);
        }
    });
}

// Every half-edge of the face's loops, whether it has an edge or not.
template <class Fn>
void ForEachHalfEdge(const znFace* f, Fn&& fn) {
    for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
        znHalfEdge* first = l->FirstHalfEdge();
        znHalfEdge* h = first;
        while (h != nullptr) {
            fn(h);
            h = h->Next();
            if (h == first) break;
        }
    }
}

// The inner vertices and edges: a vertex at its own half-edge, an edge at its first, each
// only while it (or that half-edge) is unmarked.
void CollectInner(const znFcSet& set, const char* name, znArray<znVertex*>* vertices,
                  znArray<znEdge*>* edges) {
    if (vertices == nullptr && edges == nullptr) return;
    for (std::int32_t i = 0; i < set.Size(); ++i) {
        if (set[i] == nullptr) continue;
        ForEachHalfEdge(set[i], [&](znHalfEdge* h) {
            znVertex* v = h->Vertex();
            if (vertices != nullptr && v != nullptr && v->HalfEdge() == h &&
                (name == nullptr || !Marked(v, name)))
                vertices->Append(v);
            znEdge* e = h->Edge();
            if (edges != nullptr && e != nullptr && e->FirstHalfEdge() == h &&
                (name == nullptr || !Marked(h, name)))
                edges->Append(e);
        });
    }
}

bool EdgeMarked(const znHalfEdge* h, const char* name) {
    return h != nullptr && Marked(h->Edge(), name);
}

// The boundary half-edge that follows c at its end vertex.
znHalfEdge* NextBoundary(znHalfEdge* c, int mode, const char* name) {
    if (mode == 0 && c->Mate() != nullptr) {
        // Rotate through the faces outside the region.
        znHalfEdge* const m = c->Mate();
        znHalfEdge* y = m->Prev() != nullptr ? m->Prev()->Mate() : nullptr;
        while (y != nullptr && !EdgeMarked(y, name) && y != m)
            y = y->Prev() != nullptr ? y->Prev()->Mate() : nullptr;
        if (y != nullptr) return y;
    }
    // Rotate through the region's own faces; an edge without a mate is on the boundary.
    znHalfEdge* x = c->Next();
    while (x != nullptr && !EdgeMarked(x, name)) {
        const znHalfEdge* m = x->Mate();
        x = m != nullptr ? m->Next() : nullptr;
        if (x == c->Next()) return nullptr;
    }
    return x;
}

}  // namespace

int znFcSet::FloodFill(znFace* f, znAtData* visited, int mode) {
    const char* name = visited->Name();
    const std::int32_t mark = MarkOf(f, name);
    if (mark == -2) return 0;
    if (mark >= 0) return 1;
    f->SetAttr(visited, 0);
    ForEachNeighbour(f, mode, [&](znFace* g) { FloodFill(g, visited, mode); });
    return 1;
}

znFcSet& znFcSet::Build(znFcSet& out, std::int32_t start, int mode) {
    // Every member is marked, and the fill only marks members again: the members are
    // all the guard has to watch.
    znScratchMarks marks("F%");
    const char* name = marks.Name();
    const znAtDataPtr empty = NewMark(name, nullptr);
    const std::int32_t zero = 0;
    const znAtDataPtr visited = NewMark(name, &zero);
    const std::int32_t n = Size();
    marks.Reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        znFace* f = (*this)[i];
        if (f == nullptr || f->Surface() == nullptr) throw znErrInvFcSet(kUnit, 338);
        if (f->GetAttr(name)) throw znErrInvFcSet(kUnit, 340);
        marks.Watch(f);
        f->SetAttr(empty.Get(), 0);
    }
    if (0 <= start && start < n) {
        if (n < kRecursionLimit) {
            FloodFill((*this)[start], visited.Get(), mode);
        } else {
            std::vector<znFace*> stack;
            (*this)[start]->SetAttr(visited.Get(), 0);
            stack.push_back((*this)[start]);
            while (!stack.empty()) {
                znFace* f = stack.back();
                stack.pop_back();
                ForEachNeighbour(f, mode, [&](znFace* g) {
                    if (MarkOf(g, name) != -1) return;
                    g->SetAttr(visited.Get(), 0);
                    stack.push_back(g);
                });
            }
        }
    }
    znFcSet chosen;
    znFcSet rest;
    for (std::int32_t i = 0; i < n; ++i) {
        znFace* f = (*this)[i];
        (MarkOf(f, name) >= 0 ? chosen : rest).Append(f);
    }
    out = chosen;
    static_cast<znArray<znFace*>&>(*this) = rest;
    return out;
}

znArray<znEdSeq>& znFcSet::BoundaryLoops(znArray<znEdSeq>& out, int mode) const {
    znScratchMarks marks("_%");
    const char* name = marks.Name();
    const znAtDataPtr mark = NewMark(name, nullptr);
    const std::int32_t n = Size();
    for (std::int32_t i = 0; i < n; ++i) {
        if ((*this)[i] == nullptr) continue;
        marks.Watch((*this)[i]);
        (*this)[i]->SetAttr(mark.Get(), 0);
    }
    std::vector<znEdge*> edges;
    for (std::int32_t i = 0; i < n; ++i) {
        if ((*this)[i] == nullptr) continue;
        ForEachEdgedHalfEdge((*this)[i], [&](znHalfEdge* h) {
            znEdge* e = h->Edge();
            if (Marked(e, name)) return;
            edges.push_back(e);
            marks.Watch(e);
            e->SetAttr(mark.Get(), 0);
        });
    }
    auto inRegion = [&](const znHalfEdge* h) { return h != nullptr && Marked(h->Face(), name); };
    for (znEdge* e : edges) {
        if (inRegion(e->FirstHalfEdge()) && inRegion(e->SecondHalfEdge())) e->RemoveAttr(name, 0);
    }

    znArray<znEdSeq> loops;
    for (znEdge* e : edges) {
        if (!Marked(e, name)) continue;
        znHalfEdge* const start =
            inRegion(e->FirstHalfEdge()) ? e->FirstHalfEdge() : e->SecondHalfEdge();
        znEdSeq chain;
        // A broken ring cannot hold the trace longer than there are boundary edges.
        const std::size_t limit = edges.size();
        for (znHalfEdge* c = start; c != nullptr && chain.Size() <= static_cast<std::int32_t>(limit);) {
            chain.Append(c);
            c = NextBoundary(c, mode, name);
            if (c == start) break;
        }
        for (std::int32_t k = 0; k < chain.Size(); ++k)
            chain[k]->Edge()->RemoveAttr(name, 0);
        e->RemoveAttr(name, 0);
        loops.Append(chain);
    }
    for (std::int32_t i = 0; i < n; ++i) {
        if ((*this)[i] != nullptr) (*this)[i]->RemoveAttr(name, 0);
    }
    out = loops;
    return out;
}

int znFcSet::Process(znArray<znVertex*>* pinched, znArray<znVertex*>* boundaryVertices,
                     znArray<znVertex*>* innerVertices, znArray<znEdge*>* boundaryEdges,
                     znArray<znEdge*>* innerEdges) const {
    for (znArray<znVertex*>* a : {pinched, boundaryVertices, innerVertices})
        if (a != nullptr) *a = znArray<znVertex*>();
    for (znArray<znEdge*>* a : {boundaryEdges, innerEdges})
        if (a != nullptr) *a = znArray<znEdge*>();

    znFcSet copy(Detach());
    znFcSet piece;
    copy.Build(piece, 0, 0);
    if (copy.Size() > 0) return -1;

    znArray<znEdSeq> loops;
    BoundaryLoops(loops, 0);
    if (loops.Size() == 0) {
        CollectInner(*this, nullptr, innerVertices, innerEdges);
        return 0;
    }

    znScratchMarks marks("_%");
    const char* name = marks.Name();
    const znAtDataPtr empty = NewMark(name, nullptr);
    const std::int32_t zero = 0;
    const znAtDataPtr visited = NewMark(name, &zero);
    int pinches = 0;
    for (std::int32_t l = 0; l < loops.Size(); ++l) {
        const znEdSeq& loop = loops[l];
        for (std::int32_t k = 0; k < loop.Size(); ++k) {
            znHalfEdge* h = loop[k];
            marks.Watch(h);
            h->SetAttr(empty.Get(), 0);
            znVertex* v = h->Vertex();
            const std::int32_t m = MarkOf(v, name);
            if (m == -2) {
                marks.Watch(v);
                v->SetAttr(empty.Get(), 0);
            } else if (m == -1) {
                v->SetAttr(visited.Get(), 0);
                pinches += 1;
                if (pinched != nullptr) pinched->Append(v);
            }
        }
    }
    CollectInner(*this, name, innerVertices, innerEdges);
    for (std::int32_t l = 0; l < loops.Size(); ++l) {
        const znEdSeq& loop = loops[l];
        for (std::int32_t k = 0; k < loop.Size(); ++k) {
            znHalfEdge* h = loop[k];
            if (h->RemoveAttr(name, 0) && boundaryEdges != nullptr) boundaryEdges->Append(h->Edge());
            znVertex* v = h->Vertex();
            const std::int32_t m = MarkOf(v, name);
            v->RemoveAttr(name, 0);
            if (m == -1 && boundaryVertices != nullptr) boundaryVertices->Append(v);
        }
    }
    return pinches == 0 ? 1 : 2;
}
