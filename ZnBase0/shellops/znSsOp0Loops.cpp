// The loop helpers of the surface-shape module: telling a wire loop's cycle from its chain,
// removing one edge, and closing the seams that revolutions and closed sweeps leave where
// the last copy of a profile lies on the first.
#include <algorithm>
#include <vector>

#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znSsOp0.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSsOp0Base";

constexpr int kLineBareVertex = 1101;
constexpr int kLineOneEnd = 1102;
constexpr int kLineBranch = 1103;
constexpr int kLineCycleTwice = 1104;
constexpr int kLineEdgeKept = 1201;
constexpr int kLineNoStart = 1301;
constexpr int kLineSeamApart = 1302;
constexpr int kLineOneOwned = 1303;
constexpr int kLineCurvesApart = 1304;

// The end of a chain: the loop turns back at the start vertex, a free end of the wire.
bool IsChainEnd(const znHalfEdge* h) {
    return h->Prev() == h->Mate();
}

// How many times h's loop passes h's start vertex: the half-edges leaving the vertex that
// belong to the loop.
int PassageCount(const znHalfEdge* h) {
    int count = 0;
    const znHalfEdge* g = h;
    do {
        if (g->Loop() == h->Loop()) ++count;
        g = g->Mate()->Next();
    } while (g != h);
    return count;
}

// Whether the start points of the two half-edges coincide (within the points' tolerance).
bool StartsCoincide(const znHalfEdge* a, const znHalfEdge* b) {
    const znPoint* p = a->Vertex()->Point();
    const znPoint* q = b->Vertex()->Point();
    return p != nullptr && q != nullptr && p->IsEqual(*q) != 0;
}

bool HasOwnedCurve(const znEdge* e) {
    return e->Curve() != nullptr && e->Curve()->IsOwned() != 0;
}

// The first pair (a, b) of half-edges of the loop, a before b in the walk from its first
// half-edge, that start at different vertices on coincident points.
bool FindCoincidentPair(const znLoop* loop, znHalfEdge*& a, znHalfEdge*& b) {
    znHalfEdge* h0 = loop->FirstHalfEdge();
    for (znHalfEdge* x = h0; x->Next() != h0; x = x->Next()) {
        for (znHalfEdge* y = x->Next(); y != h0; y = y->Next()) {
            if (x->Vertex() != y->Vertex() && StartsCoincide(x, y)) {
                a = x;
                b = y;
                return true;
            }
        }
    }
    return false;
}

// The two edges of a two-edge loop become one when both are straight, or both carry
// curves that coincide. Anything else is left in place.
void FoldSliver(znLoop* loop) {
    znHalfEdge* h0 = loop->FirstHalfEdge();
    znHalfEdge* h1 = h0->Next();
    if (h0->Edge() == h1->Edge()) return;
    const bool owned0 = HasOwnedCurve(h0->Edge());
    const bool owned1 = HasOwnedCurve(h1->Edge());
    if (owned0 != owned1) return;
    if (!owned0 && loop->Face()->IsDegenerate() == 0) return;
    Euler().Kef(h1->Mate(), h1, nullptr);
}

// Before a seam's sliver face is removed, its two edges must be one edge twice over.
void RequireSameEdges(const znHalfEdge* a) {
    const bool ownedA = HasOwnedCurve(a->Edge());
    const bool ownedB = HasOwnedCurve(a->Prev()->Edge());
    if (ownedA != ownedB) throw znErrInvFace(kUnit, kLineOneOwned);
    if (!ownedA && a->Face()->IsDegenerate() == 0) throw znErrInvFace(kUnit, kLineCurvesApart);
}

}  // namespace

int znSsOp0::ClassifyLoop(znLoop* loop, znHalfEdge** first, znHalfEdge** second) {
    *first = nullptr;
    *second = nullptr;
    znHalfEdge* h0 = loop->FirstHalfEdge();
    znHalfEdge* ends[2] = {nullptr, nullptr};
    int most = 0;
    znHalfEdge* h = h0;
    do {
        if (h->Edge() == nullptr) throw znErrInvLoop(kUnit, kLineBareVertex);
        int passages = 1;
        if (IsChainEnd(h)) {
            if (ends[0] == nullptr)
                ends[0] = h;
            else if (ends[1] == nullptr)
                ends[1] = h;
        } else {
            passages = PassageCount(h);
        }
        most = std::max(most, passages);
        h = h->Next();
    } while (h != h0);

    if (ends[0] != nullptr) {
        if (ends[1] == nullptr) throw znErrInvLoop(kUnit, kLineOneEnd);
        if (most > 2) throw znErrInvLoop(kUnit, kLineBranch);
        *first = ends[0];
        *second = ends[1];
        return 0;
    }
    if (most > 1) throw znErrInvLoop(kUnit, kLineCycleTwice);
    *first = h0;
    *second = h0;
    return 1;
}

int znSsOp0::MergeAtEdge(znHalfEdge* he, znHalfEdge* mate, znHalfEdge** after1,
                         znHalfEdge** after2) {
    const int killed = Euler().KillEdge(he, mate, nullptr, after1, after2);
    if (killed == 0) throw znErrInvEdge(kUnit, kLineEdgeKept);
    return killed;
}

void znSsOp0::ZipLoop(znLoop* loop) {
    // Each split hands on two loops: the one holding a is zipped to the end first, then
    // the one holding b, so the loops still waiting form a stack.
    std::vector<znLoop*> waiting;
    znLoop* current = loop;
    while (current != nullptr) {
        znHalfEdge* h0 = current->FirstHalfEdge();
        znHalfEdge* a = nullptr;
        znHalfEdge* b = nullptr;
        bool split = false;
        if (h0->Next() == h0) {
            // A loop of one half-edge has nothing to join.
        } else if (h0->Next() == h0->Prev()) {
            FoldSliver(current);
        } else {
            split = FindCoincidentPair(current, a, b);
        }
        if (split) {
            // A zero-length edge between the two vertices cuts off the part from a up to
            // b; removing it again makes the two vertices one.
            Euler().Mef(a, b, nullptr);
            Euler().Jvke(a->Prev(), b->Prev());
            waiting.push_back(b->Loop());
            current = a->Loop();
            continue;
        }
        if (waiting.empty()) break;
        current = waiting.back();
        waiting.pop_back();
    }
}

void znSsOp0::ZipLoopPair(znLoop* loopA, znLoop* loopB) {
    znHalfEdge* a = loopA->FirstHalfEdge();
    znHalfEdge* b = loopB->FirstHalfEdge();
    while (!StartsCoincide(a, b)) {
        b = b->Next();
        if (b == loopB->FirstHalfEdge()) throw znErrInvLoop(kUnit, kLineNoStart);
    }
    znEuler& euler = Euler();
    if (loopA->Face() != loopB->Face()) euler.Kfmrh(loopA->Face(), loopB);
    euler.Mekr(a, b, nullptr);
    euler.Jvke(a->Prev(), b->Prev());

    // The two loops are now one, running along A and back along B: walking on from a
    // pairs each vertex of A with its partner of B, and each pair of edges between them
    // is first a sliver face and then one edge.
    while (a->Next() != b) {
        if (!StartsCoincide(a->Next(), a->Prev())) throw znErrInvLoop(kUnit, kLineSeamApart);
        znHalfEdge* n = a->Next();
        euler.Mef(n, a->Prev(), nullptr);
        euler.Jvke(a->Next()->Mate(), a->Next());
        RequireSameEdges(a);
        euler.Kef(a->Prev()->Mate(), a->Prev(), nullptr);
        a = n;
    }
    RequireSameEdges(a);
    euler.Kef(a->Prev()->Mate(), a->Prev(), nullptr);
}
