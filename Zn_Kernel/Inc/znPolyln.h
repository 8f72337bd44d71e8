// znPolyln: the building blocks of adaptive sampling. The refinement loops (which
// parameter to try next, when to stop) belong to the free-form curves and patches; these
// helpers examine and split a curve interval, grow a patch grid by a new chain, write a
// grid out and free it, and test points against triangles.
//
// Every helper that allocates does so before it changes anything: when memory runs out
// (znErrNoMemory, "znPolyln") the chains and the queue are as they were.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znVector.h"

class znPlnDeque;
class znPlnNode;
class znSurface;

namespace znPolyln {

// Examines the front pair (a, b) of the queue against the candidate point P, the curve
// point at the middle parameter t. The deviation is P's distance from the chord, or from
// the chord's middle when P's foot falls near or beyond an end. Within tolerance (negative:
// the distance tolerance) give or take the distance tolerance the pair is accepted and
// popped; beyond it the pair is split (SplitSegment). Returns 1 when split, else 0.
int RefineSegment(const znVector& P, double t, znPlnDeque& queue, znPlnNode* a, znPlnNode* b,
                  double tolerance);

// Replaces the front pair (a, b) by its halves: a new node (t, P) follows a, and the
// queue receives (a, n) and (n, b). Returns the new node. znErrNoMemory ("znPolyln", 650).
znPlnNode* SplitSegment(const znVector& P, double t, znPlnDeque& queue, znPlnNode* a, znPlnNode* b);

// Inserts a new chain, of param t, between the neighbouring nodes x and z of a chain:
// along the crossing chain that starts at x's partner, node k gets a new partner node
// (its param, points[k]) in the new chain, and that partner is paired with a new node
// (t, points[k]) placed after node k's own partner, in the chain of x. When a queue is
// given its front pair is replaced by (x, new node) and (new node, z). Returns the first
// node of the new chain. znErrNoMemory ("znPolyln", 684).
znPlnNode* InsertChain(const znArray<znVector>& points, double t, znPlnDeque* queue, znPlnNode* x,
                       znPlnNode* z);

// Triangulates the strip between the chains A at x's partner and B at y's partner, walked
// in step over their m + 1 common nodes: quad k (A(k), A(k + 1), B(k), B(k + 1)) gives
// triangles 2k and 2k + 1, split along A(k)-B(k + 1) for diagonal 1 and along
// B(k)-A(k + 1) otherwise. Per triangle: the plane through its first corner with its unit
// normal, its centroid, its three corners and the means of their (u, v); per row the
// (u, v) of A's and B's nodes. A node's (u, v) is (partner's param, own param) for
// orientation 1, else (own param, partner's param). The queue takes no part.
void TriangulateStrip(znPlnDeque* queue, znPlnNode* x, znPlnNode* y, int orientation, int diagonal,
                      znArray<znVector>& centroids, znArray<znSurface>& planes,
                      znArray<znVector>& corners, znArray<double>& meanU, znArray<double>& meanV,
                      znArray<double>& aU, znArray<double>& aV, znArray<double>& bU,
                      znArray<double>& bV);

// Writes the grid spanned by the chains at p and q out: for each node of q's chain, the
// chain at its partner, node by node: params (param, partner's param, 0), points and
// partner points. The counts of p's and q's chains go to np and nq; every output may be
// null; the arrays are sized np x nq.
void ChainToArrays(znPlnNode* p, znPlnNode* q, std::int32_t* np, std::int32_t* nq,
                   znArray<znVector>* params, znArray<znVector>* points,
                   znArray<znVector>* partnerPoints);

// Deletes the grid spanned by the chains at p and q: the chains at the partners of p's
// nodes after its first and of q's nodes, then q's chain. p's chain is left to the
// caller, its partner links cleared.
void FreeChains(znPlnNode* p, znPlnNode* q);

// Whether x lies strictly left of the line through a with unit direction e, seen from
// the side that the normal n points to.
bool IsLeftOf(const znVector& a, const znVector& e, const znVector& x, const znVector& n);
// Whether x lies strictly inside the triangle (a, b, c), counter-clockwise about n.
// Points on an edge or at a corner are not inside.
bool IsInTriangle(const znVector& x, const znVector& a, const znVector& b, const znVector& c,
                  const znVector& n);

}  // namespace znPolyln
