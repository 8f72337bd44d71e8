// Walks over the topology that the element queries and the local frames share.
#pragma once

#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znVertex.h"

namespace znSsOp0Walk {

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
