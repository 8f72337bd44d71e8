// The invariants every kernel operation must leave behind, for the tests of the operators
// that edit models: the structure checks of ModelDump.h, and on top of them, per shell, the
// Euler-Poincare relation, the heads of the rings, the geometry every vertex and edge must
// carry, and the element table holding the geometry under its ids.
#pragma once

#include <string>

class znModel;
class znShell;

namespace topo {

// V - E + F - (L - F) = 2 (1 - G) for the shell; the genus G it implies, or -1 when the
// count is odd or gives a negative genus.
int ShellGenus(const znShell& shell);

// The faults found, one a line; empty for a sound model. With geometry set, every vertex
// must carry a point with data, every edge a curve, every face's surface (when it has one)
// must be tied to it, every tied element must sit in the element table, and an edge's curve
// with data must run from its first half-edge's vertex to its second's. With connected set,
// every shell is one piece, whose count gives it a genus; a shell merged from several
// pieces, as merging shells leaves it, fails that alone.
std::string CheckInvariants(const znModel& model, bool geometry = true, bool connected = true);

}  // namespace topo
