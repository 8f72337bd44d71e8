// The small pieces sewing stands on: an order of edges by place, the point two boundary
// vertices meet at, whether two open boundaries are one curve loop twice over, and the
// splitting of vertices where an open boundary touches itself.
#include <cmath>
#include <vector>

#include "znAtData.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// Of an edge's two half-edges, the one in the bare face; the second when the first's face
// has a surface, whatever the second's carries.
znHalfEdge* FreeSide(const znEdge* e) {
    znHalfEdge* first = e->FirstHalfEdge();
    return first->Face()->Surface() == nullptr ? first : e->SecondHalfEdge();
}

bool Coincide(const znVector& a, const znVector& b) {
    return (a - b).IsZero(zn_Eps->DistTol()) != 0;
}

// Whether point lies where a collapsed boundary edge of the surface sits: the first
// collapsed edge of 3, 2, 4 and 1 names a parameter point to compare with. Owned or
// missing surfaces never say so.
bool OnCollapsedEdge(const znSurface* s, const znVector& point) {
    if (s == nullptr || s->IsOwned() != 0) return false;
    struct Side {
        int edge;
        double u, v;
    };
    static constexpr Side kSides[] = {{3, 0.5, 0.0}, {2, 1.0, 0.5}, {4, 0.5, 1.0}, {1, 0.0, 0.5}};
    for (const Side& side : kSides) {
        const int answer = s->IsEdgeDegenerate(side.edge);
        if (answer == 0) continue;
        if (answer >= 1 && (side.edge == 3 || side.edge == 2)) return true;
        znVector at;
        if (s->Evaluate(side.u, side.v, &at, nullptr, nullptr, nullptr) != 0) return false;
        return Coincide(at, point);
    }
    return false;
}

// Both half-edges start at one place and carry the same curve along them.
bool SameStep(const znHalfEdge* x, const znHalfEdge* y) {
    if (!Coincide(x->Vertex()->Position(), y->Vertex()->Position())) return false;
    znCurve cx, cy;
    x->GetCurve(cx);
    y->GetCurve(cy);
    return cx.IsSame(cy, 1) != 0;
}

bool IsBoundaryHalfEdge(const znHalfEdge* h) {
    const znHalfEdge* m = h->Mate();
    return m != nullptr && h->Face()->Surface() == nullptr && m->Face()->Surface() != nullptr;
}

}  // namespace

double znSsOp0::EdgeSortKey(const znEdge* edge) {
    const znVector& a = edge->FirstHalfEdge()->Vertex()->Position();
    const znVector& b = edge->SecondHalfEdge()->Vertex()->Position();
    double key = a.GetZ();
    key += a.GetY();
    key += a.GetX();
    key += b.GetZ();
    key += b.GetY();
    key += b.GetX();
    return key;
}

int znSsOp0::CompareEdgeKeys(znEdge* const* a, znEdge* const* b) {
    const double ka = EdgeSortKey(*a);
    const double kb = EdgeSortKey(*b);
    if (std::fabs(ka - kb) > zn_Eps->DistTol()) return ka < kb ? -1 : 1;
    return (*a)->Id() < (*b)->Id() ? -1 : 1;
}

int znSsOp0::SewPoint(znHalfEdge* a, znHalfEdge* b, double tolerance, const char* attribute,
                      znVector* position, znVector* normal) {
    znVertex* va = a->Vertex();
    znVertex* vb = b->Next()->Vertex();
    const znVector pa = va->Position();
    const znVector pb = vb->Position();
    *position = pa;
    *normal = znVector(0, 0, 0);
    if (attribute != nullptr) {
        const znVector nb = CornerNormal(b->Mate(), nullptr);
        const znVector na = CornerNormal(a->Mate()->Next(), nullptr);
        znVector n = znVector::Cross(na, nb);
        const double rel = zn_Eps->RelTol();
        if (n.Length2() > rel * rel) *normal = n / n.Length();
    }
    if (a == b->Next()) return 0;

    int code = 1;
    const znHalfEdge* y = nullptr;
    if (attribute != nullptr) {
        const znHalfEdge* x = b->Next();
        if (x->Next() == a) {
            if (!x->GetAttr(attribute)) code = 2;
        } else if (x->Next()->Next() == a) {
            y = x->Next();
            if (!x->GetAttr(attribute) && !y->GetAttr(attribute) &&
                y->Vertex()->GetAttr(attribute))
                code = 3;
        }
    }

    const znVector mid = (pa + pb) * 0.5;
    if (Coincide(pa, pb)) {
        *position = mid;
    } else if (code == 3) {
        *position = y->Vertex()->Position();
    } else if (attribute != nullptr) {
        znVector at;
        *position = CollapsePoint(va, vb, tolerance, nullptr, &at) != 0 ? at : mid;
    } else {
        const bool flagA = OnCollapsedEdge(a->Mate()->Face()->Surface(), pa);
        const bool flagB = OnCollapsedEdge(b->Mate()->Face()->Surface(), pa);
        if (flagA == flagB)
            *position = va->Id() > vb->Id() ? pa : pb;
        else
            *position = flagA ? pa : pb;
    }
    return code;
}

int znSsOp0::BoundaryLoopsCoincide(znEdge* e, znEdge* f, int fa, int fb) {
    if (e->Shell() == f->Shell() || fa == fb) return 0;
    znHalfEdge* const a = FreeSide(e);
    znHalfEdge* const b = FreeSide(f);
    const znHalfEdge* x = a->Prev();
    const znHalfEdge* y = b->Prev();
    while (x != a && y != b) {
        if (!SameStep(x, y)) return 0;
        x = x->Prev();
        y = y->Prev();
    }
    if (x != a || y != b) return 0;
    return SameStep(a, b) ? 1 : 0;
}

void znSsOp0::SplitPinchedVertex(znVertex* vertex, znArray<znShell*>& shells) {
    // Each split hands on one or two vertices, taken in the order a recursion would take
    // them: the second one's vertex is read only once the first is done, and skipped
    // when it is the first's.
    struct Pending {
        znVertex* vertex;
        znHalfEdge* at;
        znHalfEdge* unlessWith;
    };
    std::vector<Pending> stack{{vertex, nullptr, nullptr}};
    while (!stack.empty()) {
        const Pending next = stack.back();
        stack.pop_back();
        znVertex* v = next.vertex != nullptr ? next.vertex : next.at->Vertex();
        if (next.unlessWith != nullptr && next.unlessWith->Vertex() == v) continue;

        znHalfEdge* q = nullptr;
        znHalfEdge* r = nullptr;
        znHalfEdge* const h0 = v->HalfEdge();
        znHalfEdge* h = h0;
        do {
            if (IsBoundaryHalfEdge(h)) {
                if (q == nullptr) {
                    q = h;
                } else {
                    r = h;
                    break;
                }
            }
            const znHalfEdge* m = h->Mate();
            h = m != nullptr ? m->Next() : h0;
        } while (h != h0);
        if (r == nullptr) continue;

        znShell* const before = v->Shell();
        Euler().Svme(q, r);
        znHalfEdge* s1 = nullptr;
        znHalfEdge* s2 = nullptr;
        MergeAtEdge(q->Prev(), r->Prev(), &s1, &s2);
        if (s1 != nullptr && s2 != nullptr && s1->Loop() != s2->Loop()) {
            Euler().Mfkrh(s2->Loop());
            // Either side may be the one the Euler module moved into a new shell; the
            // caller already knows the old one.
            znShell* const a = s1->Vertex()->Shell();
            znShell* const b = s2->Vertex()->Shell();
            if (a != b) shells.Append(b != before ? b : a);
        }
        if (s1 == nullptr) {
            if (s2 != nullptr) stack.push_back({nullptr, s2, nullptr});
            continue;
        }
        if (s2 != nullptr) stack.push_back({nullptr, s2, s1});
        stack.push_back({nullptr, s1, nullptr});
    }
}
