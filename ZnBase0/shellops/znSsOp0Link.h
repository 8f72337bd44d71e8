// The links of a round pair inside the module. A link names elements by id, resolved
// through the model's element table when used, so that a link never holds a pointer an
// edit could leave dangling and always fits the two int values of its attribute.
#pragma once

class znElem;
class znShell;
class znVertex;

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

}  // namespace znroundlink
