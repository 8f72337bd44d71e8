// Copies of one open boundary on one place: boundaries that walk the same number of sides,
// corner for corner within the sewing tolerance. Sewing answers alike for every copy of a
// boundary, whether the copies agree to the bit or only within the tolerance: positions
// within it are one point. A walk of copies, each within the tolerance of the next but the
// first far from the last, is a heap of copies held together by that chain.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "znVector.h"

class znEdge;
class znHalfEdge;
class znLoop;

namespace znSewCopies {

// Whether the open boundaries through the free sides a and b, of two shells, each the
// outline of one face (its every side open), are copies of one face's outline within t:
// walked back from a and b (b back as well where sameWay, else
// forward, the boundaries then running against each other), they meet the same number of
// corners, each within t of its partner (znVector::IsEqual, t widened by a thousandth for
// positions read in single precision), along sides that are the same curve within t; a
// straight side of a model (an owned line) is decided by its corners. Never for two sides
// of one shell.
bool Copies(const znHalfEdge* a, const znHalfEdge* b, bool sameWay, double t);

// Whether the sides along x and y run between the same two corners within t (widened as
// for Copies), either way round.
bool SameEnds(const znHalfEdge* x, const znHalfEdge* y, double t);

// What sewing reads of an open boundary once, walked from one of its sides: its length,
// the mean of its corners with a bound on the rounding of that mean, the box of its
// corners, and whether it is the outline of one face (every side of it open onto that
// face): only such boundaries have copies.
struct Walked {
    const znHalfEdge* first = nullptr;
    std::int32_t length = 0;
    znVector mean, low, high;
    double slack = 0.0;
    bool finite = true;
    bool outline = true;
};
Walked Walk(const znHalfEdge* h0);

// The free side of an open edge: its half-edge on the face without surface.
znHalfEdge* FreeSide(const znEdge* e);

// The open boundaries of a list of open edges sorted into heaps of copies: two boundaries
// share a heap when they are copies of each other (either way round), or each of some
// third of that heap. A boundary without a copy is in no heap. The boundaries are found
// through the edges' free sides; those of edges the list gains later (a side split in
// two stays on its boundary) are asked about by their loop.
class Heaps {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // A boundary's heap (kNone for none) and the mean of its corners.
    struct Kin {
        std::uint32_t heap = kNone;
        znVector mean;
    };

    Heaps(const std::vector<znEdge*>& list, double t);

    // The heap of the boundary through the edge's free side and the mean of its corners;
    // no heap for a boundary the list did not meet.
    Kin Of(const znEdge* e) const;
    bool Any() const { return !sizes_.empty(); }
    // The number of boundaries in the heap.
    std::uint32_t Size(std::uint32_t heap) const { return sizes_[heap]; }

  private:
    std::unordered_map<const znLoop*, Kin> boundaries_;
    std::vector<std::uint32_t> sizes_;
};

}  // namespace znSewCopies
