// The order in which a wire's edges go into a file whose reader builds them in one pass,
// for the writers of curve shells. A curve shell's faces are the loops its edges close,
// given by the order in which its edges turn round each vertex; the kernel's one-pass
// builder of polyline sets puts each edge in after the edges a vertex has already, so
// that every vertex's edges turn round it in the order they come. An order in which each
// vertex of three edges or more meets its edges as they turn gives the faces back.
#pragma once

#include <cstddef>
#include <vector>

class znHalfEdge;
class znShell;
class znVertex;

namespace znExchange {

// One end of an edge as a vertex's turns name it: the edge's number, and 0 for its first
// end (where it starts), 1 for its second.
struct TurnEnd {
    int edge = 0;
    int side = 0;
};

// A wire as the order sees it: its edges numbered from 0 in the order in which they are
// preferred, and for each vertex the ends of its edges as they turn round it, from any of
// them. A vertex of fewer than three ends takes its edges in any order and may be left out.
// Where fixed holds a true value for a vertex, its ends must come in the order given, from
// the first (a run of a vertex's turns that a reader puts in among others as a whole).
struct TurnWire {
    int edges = 0;
    std::vector<std::vector<TurnEnd>> vertices;
    std::vector<char> fixed;  // by vertex; none for all turning freely
    // By edge, those that go as their two pieces whatever the turns (a file could not tell
    // them from another edge between the same vertices); none for all placed by the turns.
    std::vector<char> apart;
};

// An edge placed in the order (side -1), or, for an edge to be split, its piece at that end.
struct TurnPlacement {
    int edge = 0;
    int side = -1;
};

// The edges in an order in which every vertex of three ends or more meets its edges as
// they turn round it, from the one first among its edges (a fixed vertex of two ends or
// more: from its first end): of the edges whose every such
// end has met all the edges before them there, the first goes next (so that numbers that
// are such an order already stay as they are). Where none can go, the first edge that
// heads a vertex's turns is split, and its piece there goes; the other piece goes where its
// other end comes to it. Each edge is placed whole, or as its two pieces (an edge apart
// always). An edge with both ends at one vertex is split by the writer before, as a file
// could not tell its turns.
std::vector<TurnPlacement> OrderByTurns(const TurnWire& wire);

// OrderByTurns of the wire numbered as the wire read from the order numbers its edges:
// in the order each edge, or its first piece, comes. Where the order splits edges, the
// wire read back numbers them otherwise than the wire it came from, which may ask for
// other splits; so the edges are numbered again that way until the order numbers them as
// it was given them, and a wire read from its file orders its edges as that file does.
// An order that splits nothing numbers them so already. Where renumbering comes round to
// no such order within a few turns, the last order it gave.
std::vector<TurnPlacement> SettledOrderByTurns(const TurnWire& wire);

// The half-edges leaving the vertex, in the order its edges turn round it, each the
// successor of the mate of the one before (at most limit); none without edges.
std::vector<znHalfEdge*> TurnsAt(const znVertex* vertex, std::size_t limit);

}  // namespace znExchange
