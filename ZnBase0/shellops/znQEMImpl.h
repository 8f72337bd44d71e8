// Helpers shared by the quadric reducer's sources: element look-up by id, one-value
// scratch attributes, and the walks around a vertex and a loop.
#pragma once

#include <cstdint>

#include "znAtValues.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znVertex.h"
#include "znWorld.h"

namespace qem {

inline znElem* Find(int kind, std::int32_t id) {
    const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr || model->ElementTable() == nullptr) return nullptr;
    return model->ElementTable()->Find(kind, id);
}

inline bool HasSurface(const znHalfEdge* h) {
    return h->Face()->Surface() != nullptr;
}

inline bool IsMarked(const znElem* e, std::uint32_t bit) {
    return (e->Flags() & bit) != 0;
}

// Stores a new one-value attribute of class V holding value under name, replacing any
// earlier one.
template <class V, class T>
void Put(znElem* elem, const char* name, const T& value) {
    znAtDataPtr a(new V(name));
    a->SetValues(&value, 1);
    elem->SetAttr(a.Get(), 0);
}

// The first value of the attribute of that name; false when absent or empty.
template <class T>
bool Get(const znElem* elem, const char* name, T& out) {
    const znAtDataPtr a = elem->GetAttr(name);
    if (!a || a->Count() < 1) return false;
    out = static_cast<const T*>(a->Data())[0];
    return true;
}

// Calls f on each half-edge leaving v, in rotation order from v's own half-edge; stops
// early at a half-edge without edge (a lone vertex) after f has seen it.
template <class F>
void ForOutgoing(znVertex* v, F f) {
    znHalfEdge* const first = v->HalfEdge();
    if (first == nullptr) return;
    znHalfEdge* h = first;
    do {
        f(h);
        if (h->Edge() == nullptr) return;
        h = h->Mate()->Next();
    } while (h != first);
}

// The half-edges of h's loop from h on.
template <class F>
void ForLoop(znHalfEdge* h0, F f) {
    znHalfEdge* h = h0;
    do {
        znHalfEdge* next = h->Next();
        f(h);
        h = next;
    } while (h != h0);
}

}  // namespace qem
