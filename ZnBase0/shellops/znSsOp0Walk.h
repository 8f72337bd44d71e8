// What the element queries and the local frames share: the checks of whole argument
// arrays, the owners behind geometry elements that passed them, and the walks over the
// topology.
#pragma once

#include <unordered_set>

#include "znArray.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znVertex.h"

namespace znSsOp0Walk {

// Every element is checked before any is used, so a bad one anywhere refuses the call
// before anything is marked.
inline void CheckAll(const znArray<znPoint*>& points, int ssMode, int csMode) {
    for (std::int32_t i = 0; i < points.Size(); ++i)
        znSsOp0::CheckVertex(points[i], ssMode, csMode);
}
inline void CheckAll(const znArray<znCurve*>& curves, int ssMode, int csMode) {
    for (std::int32_t i = 0; i < curves.Size(); ++i)
        znSsOp0::CheckEdge(curves[i], ssMode, csMode);
}
inline void CheckAll(const znArray<znSurface*>& surfaces, int ssMode) {
    for (std::int32_t i = 0; i < surfaces.Size(); ++i)
        znSsOp0::CheckFace(surfaces[i], ssMode);
}

// Whether an element comes more than once in the list (null entries left out). An edit
// that frees or changes an element for its first entry would meet it again freed or
// changed, so lists with repeats are refused before anything is marked or changed.
template <class T>
bool HasRepeat(const znArray<T*>& items) {
    std::unordered_set<const T*> seen;
    for (std::int32_t i = 0; i < items.Size(); ++i) {
        if (items[i] != nullptr && !seen.insert(items[i]).second) return true;
    }
    return false;
}

// The owners of checked elements.
inline znVertex* VertexOf(const znPoint* p) {
    return static_cast<znVertex*>(p->Link());
}
inline znEdge* EdgeOf(const znCurve* c) {
    return static_cast<znEdge*>(c->Link());
}
inline znFace* FaceOf(const znSurface* s) {
    return static_cast<znFace*>(s->Link());
}

// Calls fn on the half-edges leaving v, from its own half-edge on, each next one the loop
// successor of the current one's mate, until the turn comes back or meets a half-edge
// without an edge. A vertex without edges has none.
template <class Fn>
void ForEachOutgoing(const znVertex* v, Fn&& fn) {
    znHalfEdge* const start = v != nullptr ? v->HalfEdge() : nullptr;
    znHalfEdge* h = start;
    while (h != nullptr && h->Edge() != nullptr) {
        fn(h);
        const znHalfEdge* m = h->Mate();
        h = m != nullptr ? m->Next() : nullptr;
        if (h == start) break;
    }
}

// Calls fn on the half-edges of every loop of f, loop by loop from the first, each loop
// from its first half-edge and stopping at a half-edge without an edge.
template <class Fn>
void ForEachLoopHalfEdge(const znFace* f, Fn&& fn) {
    for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
        znHalfEdge* const first = l->FirstHalfEdge();
        znHalfEdge* h = first;
        while (h != nullptr && h->Edge() != nullptr) {
            fn(h);
            h = h->Next();
            if (h == first) break;
        }
    }
}

}  // namespace znSsOp0Walk
