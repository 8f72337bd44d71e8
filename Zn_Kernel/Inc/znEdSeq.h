// znEdSeq: an ordered list of half-edges taken as a path along the edges of a shell (the
// rim of a face region, a sweep profile, the side of a patch). It does not own the
// half-edges. Its marks on elements are temporary attributes under generated names, not
// recorded, so a cancelled step could not take them away: every call takes them off
// before it returns or throws.
#pragma once

#include <cstdint>

#include "znArray.h"

class znBound;
class znHalfEdge;
class znVertex;

class znEdSeq : public znArray<znHalfEdge*> {
  public:
    using znArray<znHalfEdge*>::znArray;
    znEdSeq() = default;
    explicit znEdSeq(const znArray<znHalfEdge*>& entries) : znArray<znHalfEdge*>(entries) {}

    // Validates the sequence and sorts the vertices it touches by the number of distinct
    // sequence edges meeting there: one into ends, two into inner, more into branches.
    // Returns -1 when the sequence is not connected (nothing is sorted then), 2 when a
    // vertex branches, else 1 for an open chain and 0 for a closed loop. Throws
    // znErrInvEdSeq for an entry without an edge or a half-edge listed twice.
    int CheckChain(znArray<znVertex*>& ends, znArray<znVertex*>& branches,
                   znArray<znVertex*>& inner) const;

    // Moves the chain that grows from the entry at start, in chain order, into out; this
    // sequence keeps the entries the chain does not reach. Returns out.
    znEdSeq& SortChains(znEdSeq& out, std::int32_t start);

    // Numbers k, k + 1, ... the chain of half-edges carrying an empty mark of the name,
    // from h on; stops where no marked continuation leaves the end vertex or where it
    // meets a numbered half-edge. Returns 0 when h carries no such mark, else 1.
    static int NumberChain(znHalfEdge* h, const char* name, std::int32_t k);

    // Each entry replaced by its mate, the order reversed: the same path walked backwards.
    znEdSeq& Reverse();

    // A boundary of the entries' curves, each taken along its half-edge, without partners.
    znBound ToBound() const;

    // The n + 1 joint parameters of the chain taken as one curve over [0, 1]: each piece's
    // share keeps the speed continuous at the joints. A vanishing tangent at a joint
    // leaves no such shares; the pieces then share equally.
    znArray<double> JointParameters() const;
    static znArray<double> JointParameters(const znHalfEdge* const* chain, std::int32_t n);
};
