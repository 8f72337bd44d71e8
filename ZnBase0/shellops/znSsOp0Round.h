// What the rounding's source files share inside the module: the names of the rounding
// temporaries, the walks around a vertex and the builder that turns the position pass's
// results into the Gregory shell.
#pragma once

#include <unordered_map>
#include <vector>

#include "znVector.h"

class znEdge;
class znElem;
class znHalfEdge;
class znLoop;
class znShell;
class znVertex;

namespace znround {

// The loop-centre temporary: never recorded, gone at the end of the history step at the
// latest.
inline constexpr const char* kLoopCentre = "L%RndCen";

// The position pass's results for a whole shell, kept beside the elements for the length
// of one call rather than in attribute tables: the rounded position of every vertex in
// ring order, and the tangent vector of every half-edge leaving one.
struct RoundResults {
    std::vector<znVector> positions;
    std::unordered_map<const znHalfEdge*, znVector> tangents;
};

// The half-edges leaving the vertex in rotation order from its own half-edge; none for a
// vertex without edges.
void Fan(const znVertex* vertex, std::vector<znHalfEdge*>& out);
// Both faces of the edge carry a surface.
bool IsInterior(const znEdge* edge);
// m = 1 - shell factor, held to [0.5, 1.5].
double ShellMultiplier(const znShell* shell);
// The loop's stored centre, or the mean of its vertices when it has none.
znVector LoopCentre(const znLoop* loop);
// Stores one vector under a temporary name.
void SetVector(znElem* elem, const char* name, const znVector& v);

// Moves every vertex of the shell to its rounded position and gives every edge the Bezier
// of its two half-edges' tangents (or leaves it straight).
void BuildRoundedShell(znShell* shell, RoundResults& results);

}  // namespace znround
