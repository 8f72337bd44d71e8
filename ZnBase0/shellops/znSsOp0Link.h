// The links of a round pair inside the module. A link names elements by id, resolved
// through the model's element table when used, so that a link never holds a pointer an
// edit could leave dangling and always fits the two int values of its attribute.
#pragma once

#include "znArray.h"
#include "znVertex.h"

class znElem;
class znShell;
class znSs;
class znSurface;

namespace znroundlink {

// On each shell of a pair: the partner shell, and the head of the shell's marked list.
inline constexpr const char* kShellLink = "S!RndLst";
// On each vertex of a pair: the partner vertex, and the list link.
inline constexpr const char* kVertexLink = "V!RndLst";
// The list link of a vertex that is not marked, and the end of a list (also the head of
// an empty one).
inline constexpr int kUnmarked = 0;
inline constexpr int kEnd = -1;

struct Link {
    int partner = 0;
    int next = kUnmarked;
};

// The element's link under the name; false when it has none (or one of another form).
bool Read(const znElem* elem, const char* name, Link& out);
// Replaces the element's link by a new value.
void Write(znElem* elem, const char* name, const Link& link);

// The vertex or shell of the id in the element table of the model of `near`; null when
// the id names nothing.
znVertex* VertexById(const znShell* near, int id);
znShell* ShellById(const znShell* near, int id);

// The partner shell named by the shell's link, or null.
znShell* PartnerShell(const znShell* shell);
// The partner of a linked polygon shell, after the checks that unlinking and re-rounding
// make before any change: znErrInvSsType for a shell that is not a polygon shell or a
// partner that is not a Gregory shell, znErrInvSfSet when there is no partner.
znShell* CheckedPartner(const znSs* polygonShape);

// The marked vertices of the shell from its list head along the list links, most
// recently marked first; none for a shell without a link or with an empty list.
template <class Fn>
void ForEachMarked(const znShell* shell, Fn&& fn);

// The position pass's results of a neighbourhood pass, kept on the polygon shell's
// elements until the curve builder takes them: never recorded.
inline constexpr const char* kRoundPosition = "V%RndPos";
inline constexpr const char* kRoundTangent = "H%RndVec";

// The loop-centre pass over the marked neighbourhood (spreading the marks over the loops
// of the marked vertices first); answers the partner surfaces around it, each once.
znArray<znSurface*> MarkedLoopPoints(znShell* shell);

template <class Fn>
void ForEachMarked(const znShell* shell, Fn&& fn) {
    Link link;
    if (shell == nullptr || !Read(shell, kShellLink, link)) return;
    int id = link.next;
    while (id != kEnd && id != kUnmarked) {
        znVertex* v = VertexById(shell, id);
        if (v == nullptr || !Read(v, kVertexLink, link)) return;
        // Read before fn, which may push new vertices at the head but never changes the
        // links behind it.
        id = link.next;
        fn(v);
    }
}

}  // namespace znroundlink
