#include "znPolyln.h"

#include <algorithm>
#include <new>

#include "znCurve.h"
#include "znEps.h"
#include "znError.h"
#include "znPlnDeque.h"
#include "znPlnNode.h"
#include "znSurface.h"

namespace {

constexpr const char* kUnit = "znPolyln";
constexpr int kLineSplitNode = 650;

std::int32_t ChainLength(const znPlnNode* n) {
    std::int32_t count = 0;
    for (; n != nullptr; n = n->next)
        ++count;
    return count;
}

void DeleteChain(znPlnNode* n) {
    while (n != nullptr) {
        znPlnNode* next = n->next;
        delete n;
        n = next;
    }
}

// Replaces the queue's front pair by (x, y) and (y, z); the caller has reserved room.
void ReplaceFront(znPlnDeque& queue, znPlnNode* x, znPlnNode* y, znPlnNode* z) {
    queue.PopFrontPair();
    queue.PushBack(x);
    queue.PushBack(y);
    queue.PushBack(y);
    queue.PushBack(z);
}

}  // namespace

namespace znPolyln {

int RefineSegment(const znVector& P, double t, znPlnDeque& queue, znPlnNode* a, znPlnNode* b,
                  double tolerance) {
    const double e = znEps::Current().DistTol();
    if (tolerance < 0.0) tolerance = e;
    const znVector middle = (a->point + b->point) * 0.5;

    znCurve chord;
    chord.SetLine(a->point, b->point, 0.0);
    znVector foot = middle;
    double u = 0.5;
    double d = 0.0;
    if (chord.ProjectPoint(P, &foot, &u, &d, 0, 0.0, 0, 0.0) == 0) {
        foot = middle;
        d = (P - foot).Length();
    }
    // A foot near or beyond an end says little about the middle of the interval, which
    // is where the candidate was taken: measure there instead.
    if (!(e < u && u < 1.0 - e)) {
        foot = middle;
        d = (P - middle).Length();
    }

    if (d - tolerance > e) {
        SplitSegment(P, t, queue, a, b);
        return 1;
    }
    queue.PopFrontPair();
    return 0;
}

znPlnNode* SplitSegment(const znVector& P, double t, znPlnDeque& queue, znPlnNode* a,
                        znPlnNode* b) {
    znPlnNode* n = new (std::nothrow) znPlnNode(t, P);
    if (n == nullptr) throw znErrNoMemory(kUnit, kLineSplitNode);
    try {
        queue.Reserve(2);
    } catch (...) {
        delete n;
        throw;
    }
    a->InsertAfter(n);
    ReplaceFront(queue, a, n, b);
    return n;
}

znPlnNode* InsertChain(const znArray<znVector>& points, double t, znPlnDeque* queue, znPlnNode* x,
                       znPlnNode* z) {
    if (queue != nullptr) queue->Reserve(2);

    znPlnNode* first = nullptr;
    znPlnNode* last = nullptr;
    try {
        std::int32_t k = 0;
        for (znPlnNode* N = x->partner; N != nullptr; N = N->next, ++k) {
            last = znPlnNode::Create(N->param, points[k], last);
            if (first == nullptr) first = last;
            znPlnNode* s = znPlnNode::Create(t, points[k], N->partner);
            znPlnNode::Pair(s, last);
        }
    } catch (...) {
        // Take every node made so far out again, so that the grid is as it was.
        for (znPlnNode* r = first; r != nullptr; r = r->next) {
            if (r->partner != nullptr) {
                r->partner->Unlink();
                delete r->partner;
            }
        }
        DeleteChain(first);
        throw;
    }

    // Without a crossing chain at x nothing was inserted, and the pair stays as it is.
    if (queue != nullptr && first != nullptr) ReplaceFront(*queue, x, x->next, z);
    return first;
}

void TriangulateStrip(znPlnDeque*, znPlnNode* x, znPlnNode* y, int orientation, int diagonal,
                      znArray<znVector>& centroids, znArray<znSurface>& planes,
                      znArray<znVector>& corners, znArray<double>& meanU, znArray<double>& meanV,
                      znArray<double>& aU, znArray<double>& aV, znArray<double>& bU,
                      znArray<double>& bV) {
    const znPlnNode* A = x != nullptr ? x->partner : nullptr;
    const znPlnNode* B = y != nullptr ? y->partner : nullptr;
    // The chains are walked in step; a shorter B ends the strip where it ends rather than
    // reading past it.
    const std::int32_t rows = std::min(ChainLength(A), ChainLength(B));
    const std::int32_t m = rows > 0 ? rows - 1 : 0;
    centroids.SetSize(2 * m);
    planes.SetSize(2 * m);
    meanU.SetSize(2 * m);
    meanV.SetSize(2 * m);
    corners.SetSize(6 * m);
    aU.SetSize(m + 1);
    aV.SetSize(m + 1);
    bU.SetSize(m + 1);
    bV.SetSize(m + 1);

    struct Corner {
        const znPlnNode* node;
        double u;
        double v;
    };
    auto corner = [orientation](const znPlnNode* n) {
        const double own = n->param;
        const double other = n->partner != nullptr ? n->partner->param : 0.0;
        return orientation == 1 ? Corner{n, other, own} : Corner{n, own, other};
    };

    const znPlnNode* a = A;
    const znPlnNode* b = B;
    for (std::int32_t k = 0; k <= m && a != nullptr && b != nullptr; ++k) {
        const Corner s = corner(a);
        const Corner r = corner(b);
        aU[k] = s.u;
        aV[k] = s.v;
        bU[k] = r.u;
        bV[k] = r.v;
        if (k == m) break;
        const Corner q = corner(a->next);
        const Corner p = corner(b->next);
        const Corner tri[2][3] = {
            {s, diagonal == 1 ? p : r, q},
            {diagonal == 1 ? s : r, diagonal == 1 ? r : p, diagonal == 1 ? p : q}};
        for (int t = 0; t < 2; ++t) {
            const std::int32_t i = 2 * k + t;
            const znVector& x1 = tri[t][0].node->point;
            const znVector& x2 = tri[t][1].node->point;
            const znVector& x3 = tri[t][2].node->point;
            znVector n = znVector::Cross(x2 - x1, x3 - x1);
            n.Normalize();
            planes[i].SetPlaneByNormal(x1, n);
            centroids[i] = (x1 + x2 + x3) / 3.0;
            corners[3 * i] = x1;
            corners[3 * i + 1] = x2;
            corners[3 * i + 2] = x3;
            meanU[i] = (tri[t][0].u + tri[t][1].u + tri[t][2].u) / 3.0;
            meanV[i] = (tri[t][0].v + tri[t][1].v + tri[t][2].v) / 3.0;
        }
        a = a->next;
        b = b->next;
    }
}

void ChainToArrays(znPlnNode* p, znPlnNode* q, std::int32_t* np, std::int32_t* nq,
                   znArray<znVector>* params, znArray<znVector>* points,
                   znArray<znVector>* partnerPoints) {
    const std::int32_t countP = ChainLength(p);
    const std::int32_t countQ = ChainLength(q);
    if (np != nullptr) *np = countP;
    if (nq != nullptr) *nq = countQ;
    const std::int32_t total = countP * countQ;
    if (params != nullptr) params->SetSize(total);
    if (points != nullptr) points->SetSize(total);
    if (partnerPoints != nullptr) partnerPoints->SetSize(total);

    // A ragged grid must neither write past the arrays nor leave stale values in them.
    std::int32_t pos = 0;
    for (const znPlnNode* Q = q; Q != nullptr && pos < total; Q = Q->next) {
        for (const znPlnNode* N = Q->partner; N != nullptr && pos < total; N = N->next, ++pos) {
            const znPlnNode* M = N->partner;
            if (params != nullptr) {
                (*params)[pos] = znVector(N->param, M != nullptr ? M->param : 0.0, 0.0);
            }
            if (points != nullptr) (*points)[pos] = N->point;
            if (partnerPoints != nullptr) {
                (*partnerPoints)[pos] = M != nullptr ? M->point : znVector();
            }
        }
    }
    for (; pos < total; ++pos) {
        if (params != nullptr) (*params)[pos] = znVector();
        if (points != nullptr) (*points)[pos] = znVector();
        if (partnerPoints != nullptr) (*partnerPoints)[pos] = znVector();
    }
}

void FreeChains(znPlnNode* p, znPlnNode* q) {
    // p's chain stays with the caller and q's is deleted last: neither may go with the
    // chains at the partners, where a grid's corner would otherwise free it twice.
    if (p != nullptr) {
        for (znPlnNode* n = p->next; n != nullptr; n = n->next) {
            if (n->partner != q) DeleteChain(n->partner);
            n->partner = nullptr;
        }
        if (p->partner == q) p->partner = nullptr;
    }
    for (znPlnNode* n = q; n != nullptr; n = n->next) {
        if (n->partner != p) DeleteChain(n->partner);
    }
    DeleteChain(q);
}

bool IsLeftOf(const znVector& a, const znVector& e, const znVector& x, const znVector& n) {
    znVector u = x - a;
    u.Normalize();
    return (znVector::Cross(e, u) * n) > 0.0;
}

bool IsInTriangle(const znVector& x, const znVector& a, const znVector& b, const znVector& c,
                  const znVector& n) {
    znVector ab = b - a;
    ab.Normalize();
    if (!IsLeftOf(a, ab, x, n)) return false;
    znVector bc = c - b;
    bc.Normalize();
    if (!IsLeftOf(b, bc, x, n)) return false;
    znVector ca = a - c;
    ca.Normalize();
    return IsLeftOf(c, ca, x, n);
}

}  // namespace znPolyln
