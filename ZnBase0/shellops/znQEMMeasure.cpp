// The quadric reducer's measures: vertex quadrics, vertex classes, ring and blocked
// edges, and the placement and cost of an edge collapse, each cached on its element.
#include <cmath>

#include "znEps.h"
#include "znError.h"
#include "znQEMImpl.h"
#include "znQEMReduce.h"
#include "znQEMTree.h"

namespace {

void AddPlane(znMatrix& q, const znVector& n, const znVector& at) {
    if (n.IsZero() != 0) return;
    const double p[4] = {n.GetX(), n.GetY(), n.GetZ(), -(n * at)};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            q.Element(i, j) += p[i] * p[j];
}

znVector Unit(const znVector& a, const znVector& b, const znVector& c) {
    return a.TriangleNormal(b, c, nullptr, zn_Eps->DistTol());
}

// The border plane's normal: in the real face's plane m, across the border direction d.
znVector BorderNormal(const znVector& m, const znVector& d) {
    znVector b = znVector::Cross(m, d);
    const double len2 = b.Length2();
    if (zn_Eps->IsZero2(len2) != 0) return znVector();
    return b / std::sqrt(len2);
}

znVector LoopCentre(const znHalfEdge* h0) {
    znVector sum;
    int n = 0;
    const znHalfEdge* h = h0;
    do {
        sum += h->Vertex()->Position();
        ++n;
        h = h->Next();
    } while (h != h0);
    return sum / static_cast<double>(n);
}

bool IsSharp(const znHalfEdge* h) {
    return qem::IsMarked(h->Edge(), znQEMReduce::kSharpMark);
}

// A vertex with exactly two edges.
bool IsCorner(const znVertex* v) {
    const znHalfEdge* h = v->HalfEdge();
    return h->Mate()->Next() == h->Prev()->Mate();
}

}  // namespace

void znQEMReduce::ZeroQuadric(znMatrix& q) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            q.Element(i, j) = 0.0;
    q.SetFlags(0, q.Kind());
}

znMatrix znQEMReduce::AddQuadric(const znMatrix& a, const znMatrix& b) {
    znMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.Element(i, j) = a.Element(i, j) + b.Element(i, j);
    r.SetFlags(0, r.Kind());
    return r;
}

double znQEMReduce::QuadricCost(const znMatrix& q, const znVector& p) {
    const double x = p.GetX(), y = p.GetY(), z = p.GetZ();
    const auto Q = [&q](int i, int j) { return q.Element(i, j); };
    return Q(0, 0) * x * x + Q(1, 1) * y * y + Q(2, 2) * z * z + (Q(0, 1) + Q(1, 0)) * x * y +
           (Q(0, 2) + Q(2, 0)) * x * z + (Q(1, 2) + Q(2, 1)) * y * z + (Q(0, 3) + Q(3, 0)) * x +
           (Q(1, 3) + Q(3, 1)) * y + (Q(2, 3) + Q(3, 2)) * z + Q(3, 3);
}

znMatrix znQEMReduce::VertexQuadric(znVertex* v) {
    {
        const auto id = static_cast<std::size_t>(v->Id());
        if (id < quadrics_.size() && quadrics_[id].known) return quadrics_[id].q;
    }
    znMatrix q;
    ZeroQuadric(q);
    const znVector P0 = v->Position();
    qem::ForOutgoing(v, [&](znHalfEdge* h) {
        if (h->Edge() == nullptr) return;
        if (h->Next() == h || h->Next()->Next() == h) return;
        const znVector Pn = h->Next()->Vertex()->Position();
        const znVector Pp = h->Prev()->Vertex()->Position();
        if (qem::HasSurface(h)) {
            znVector last;
            znVector n0;
            if (h->Next()->Next()->Next() == h) {
                n0 = Unit(Pp, P0, Pn);
                last = n0;
                AddPlane(q, n0, P0);
            } else {
                const znVector G = LoopCentre(h);
                n0 = Unit(Pp, P0, G);
                last = Unit(G, P0, Pn);
                AddPlane(q, n0, P0);
                AddPlane(q, last, P0);
            }
            if (IsSharp(h->Prev())) AddPlane(q, n0, P0);
            if (IsSharp(h)) AddPlane(q, last, P0);
            return;
        }
        // h and h.prev run along an opening: each border counts twice, as the plane
        // through it upright on the real face across it.
        const znVector A = h->Mate()->Next()->Next()->Vertex()->Position();
        const znVector B = h->Prev()->Mate()->Prev()->Vertex()->Position();
        const znVector m1 = Unit(Pn, P0, A);
        const znVector m2 = Unit(B, P0, Pp);
        const znVector b1 = BorderNormal(m1, Pn - P0);
        const znVector b2 = BorderNormal(m2, Pp - P0);
        for (const znVector* n : {&b1, &b1, &b2, &b2})
            AddPlane(q, *n, P0);
    });
    QuadricSlot& slot = QuadricData(v);
    slot.q = q;
    slot.known = true;
    return q;
}

void znQEMReduce::ForgetQuadric(const znVertex* v) {
    const auto id = static_cast<std::size_t>(v->Id());
    if (id < quadrics_.size()) quadrics_[id].known = false;
}

int znQEMReduce::IsSeam(znEdge* e) {
    const std::uint32_t f = e->Flags();
    if ((f & kSeamKnown) != 0) return (f & kSeamValue) != 0 ? 1 : 0;
    const int seam = znIsSeamEdge(e);
    e->OrFlags(seam != 0 ? kSeamKnown | kSeamValue : kSeamKnown);
    return seam;
}

znHalfEdge* znQEMReduce::QuadOpposite(const znHalfEdge* h) {
    // The loop's length first: it is at hand, the face's surface is two look-ups away.
    znHalfEdge* n = h->Next();
    if (n == h || n->Next() == h || n->Next()->Next()->Next() != h) return nullptr;
    if (!qem::HasSurface(h)) return nullptr;
    return n->Next();
}

int znQEMReduce::VertexClass(znVertex* v) {
    const std::uint32_t cached = (v->Flags() & kScratchBits) >> 16;
    if (cached != 0) return static_cast<int>(cached);
    int valence = 0, openings = 0, seams = 0;
    bool allQuads = true;
    znHalfEdge* const first = v->HalfEdge();
    znHalfEdge* h = first;
    do {
        const bool surface = qem::HasSurface(h);
        if (!surface) ++openings;
        if (h->Edge() == nullptr) break;
        if (allQuads && surface && QuadOpposite(h) == nullptr) allQuads = false;
        if (IsSeam(h->Edge()) != 0) ++seams;
        ++valence;
        h = h->Mate()->Next();
    } while (h != first);

    int topology = 0;
    if (allQuads && valence == 4 && openings == 0) {
        topology = kRegular;
    } else if (allQuads && openings == 1 && valence >= 2 && valence <= 4) {
        topology = kRegular | kOpening;
    } else if (openings > 0) {
        topology = kOpening;
    }
    int seam = kSeamCorner;
    if (seams == 0) {
        seam = kFree;
    } else if (seams == 2) {
        seam = openings == 0 ? kSeamLine : kSeamCorner;
    } else if (seams == 1) {
        seam = openings == 1 ? kSeamLine : kSeamCorner;
    }
    const int cls = topology | seam;
    v->ClearFlags(kScratchBits);
    v->OrFlags(static_cast<std::uint32_t>(cls) << 16);
    return cls;
}

int znQEMReduce::IsRingEdge(znEdge* e) {
    znHalfEdge* h1 = e->FirstHalfEdge();
    znHalfEdge* h2 = e->SecondHalfEdge();
    if ((VertexClass(h1->Vertex()) & kRegular) == 0) return 0;
    if ((VertexClass(h2->Vertex()) & kRegular) == 0) return 0;
    return IsSharp(h2->Next()) == IsSharp(h1->Prev()) && IsSharp(h2->Prev()) == IsSharp(h1->Next())
               ? 1
               : 0;
}

int znQEMReduce::IsBlocked(znEdge* e) {
    const int a = VertexClass(e->FirstHalfEdge()->Vertex());
    const int b = VertexClass(e->SecondHalfEdge()->Vertex());
    const int sa = a & kSeamCorner;
    const int sb = b & kSeamCorner;
    if (sa == kSeamCorner && sb == kSeamCorner) return 1;
    if (((sa == kSeamCorner && sb == kSeamLine) || (sa == kSeamLine && sb == kSeamCorner)) &&
        IsSeam(e) == 0)
        return 1;
    if (sa == kSeamLine && sb == kSeamLine && IsSeam(e) == 0) return 1;
    if ((a & kOpening) != 0 && (b & kOpening) != 0 && qem::HasSurface(e->FirstHalfEdge()) &&
        qem::HasSurface(e->SecondHalfEdge()))
        return 1;
    return 0;
}

int znQEMReduce::SolveFull(const znMatrix& q, znVector& out, const znVector& p1,
                           const znVector& p2) {
    znMatrix m = q;
    for (int i = 0; i < 3; ++i)
        m.Element(i, 3) = 0.0;
    m.Element(3, 3) = 1.0;
    m.SetFlags(0, m.Kind());
    try {
        m.Inverse(zn_Eps->RelTol());
    } catch (const znError&) {
        return 0;
    }
    znVector p(m.Element(3, 0), m.Element(3, 1), m.Element(3, 2));
    const znVector M = (p1 + p2) * 0.5;
    const double r2 = (p1 - M).Length2();
    const double d2 = (p - M).Length2();
    if (d2 > r2 && d2 > zn_Eps->DistTol2()) p = M + (p - M) * std::sqrt(r2 / d2);
    out = p;
    return 1;
}

int znQEMReduce::SolveOnSegment(const znMatrix& q, znVector& out, const znVector& p1,
                                const znVector& p2) {
    const znVector d = p2 - p1;
    const double a[4] = {p1.GetX(), p1.GetY(), p1.GetZ(), 1.0};
    const double b[4] = {d.GetX(), d.GetY(), d.GetZ(), 0.0};
    double N = 0.0, L = 0.0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double qij = q.Element(i, j);
            N += qij * b[i] * b[j];
            L += qij * (a[i] * b[j] + b[i] * a[j]);
        }
    }
    // Costs are squared distances: the flat test and the end comparisons take the
    // squared distance tolerance.
    const double t0 = zn_Eps->DistTol2();
    if (std::fabs(N) > t0) {
        const double t = -L / (2.0 * N);
        if (t < 0.0) {
            out = p1;
        } else if (t > 1.0) {
            out = p2;
        } else {
            out = p2 * t + p1 * (1.0 - t);
        }
        return 1;
    }
    const znVector M = (p1 + p2) * 0.5;
    const double c1 = QuadricCost(q, p1);
    const double c2 = QuadricCost(q, p2);
    const double cm = QuadricCost(q, M);
    if (cm > c1 + t0 || cm > c2 + t0) {
        out = c1 <= c2 ? p1 : p2;
    } else {
        out = M;
    }
    return 1;
}

void znQEMReduce::EdgeCost(znEdge* e, znVector* point, double* cost) {
    {
        const auto id = static_cast<std::size_t>(e->Id());
        if (id < edges_.size() && edges_[id].known) {
            if (point != nullptr) {
                *point = edges_[id].point;
                return;
            }
            if (cost != nullptr) {
                *cost = edges_[id].cost;
                return;
            }
        }
    }
    znVertex* v1 = e->FirstHalfEdge()->Vertex();
    znVertex* v2 = e->SecondHalfEdge()->Vertex();
    const int c1 = VertexClass(v1);
    const int c2 = VertexClass(v2);
    const znMatrix q = AddQuadric(VertexQuadric(v1), VertexQuadric(v2));
    const znVector P1 = v1->Position();
    const znVector P2 = v2->Position();
    const int s1 = c1 & kSeamCorner;
    const int s2 = c2 & kSeamCorner;
    const auto solve = [&](znVector& p) {
        if (SolveFull(q, p, P1, P2) == 0) SolveOnSegment(q, p, P1, P2);
    };
    znVector p;
    if (s1 > s2) {
        p = P1;
    } else if (s1 < s2) {
        p = P2;
    } else if (s1 == kSeamLine) {
        SolveOnSegment(q, p, P1, P2);
    } else {
        const bool o1 = (c1 & kOpening) != 0;
        const bool o2 = (c2 & kOpening) != 0;
        if (o1 && !o2) {
            p = P1;
        } else if (o2 && !o1) {
            p = P2;
        } else if (o1 && o2 && IsCorner(v1) != IsCorner(v2)) {
            p = IsCorner(v1) ? P1 : P2;
        } else {
            solve(p);
        }
    }
    const double c = IsBlocked(e) != 0 ? HUGE_VAL : QuadricCost(q, p);
    EdgeSlot& slot = EdgeData(e);
    slot.point = p;
    slot.cost = c;
    slot.known = true;
    if (point != nullptr) *point = p;
    if (cost != nullptr) *cost = c;
}
