// Partner curves of a face loop's boundary: the cross-boundary directions along each side
// that let the surface module build patches meeting smoothly across smooth runs of edges.
#include <cmath>
#include <cstdint>

#include "znBound.h"
#include "znCurve.h"
#include "znEdSeq.h"
#include "znEdge.h"
#include "znEps.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

// Free bit of a temporary curve's flag word: the entry has been handled in this pass.
constexpr std::uint32_t kDone = 0x10000;

znCurve CurveOf(const znHalfEdge* h) {
    znCurve c;
    if (h != nullptr) h->GetCurve(c);
    return c;
}

znVector StartTangentOf(const znHalfEdge* h) {
    znVector t;
    CurveOf(h).StartTangent(&t);
    return t;
}

znVector EndTangentOf(const znHalfEdge* h) {
    znVector t;
    CurveOf(h).EndTangent(&t);
    return t;
}

bool Smooth(const znHalfEdge* a, const znHalfEdge* b) {
    return a != nullptr && b != nullptr && a->Relate(*b, 1) != 0;
}

znVector Unit(znVector v) {
    v.Normalize();
    return v;
}

int EntryOf(int position, int index, int k, int count) {
    const int e = (position - index + k) % count;
    return e < 0 ? e + count : e;
}

int IndexIn(const znLoop::Chain& chain, const znHalfEdge* h) {
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (chain[i] == h) return static_cast<int>(i);
    }
    return -1;
}

// The chain's last half-edge ends where its first starts.
bool IsClosed(const znLoop::Chain& chain) {
    const znHalfEdge* last = chain.back();
    const znHalfEdge* mate = last->Mate();
    const znVertex* end = mate != nullptr
                              ? mate->Vertex()
                              : (last->Next() != nullptr ? last->Next()->Vertex() : nullptr);
    return end != nullptr && end == chain.front()->Vertex();
}

double ModelTolerance(const znLoop& loop) {
    const znFace* face = loop.Face();
    const znShell* shell = face != nullptr ? face->Shell() : nullptr;
    const znModel* model = shell != nullptr ? shell->Model() : nullptr;
    return model != nullptr ? model->Tolerance() : 0.0;
}

int ShapeKindOf(const znLoop& loop) {
    const znFace* face = loop.Face();
    const znShell* shell = face != nullptr ? face->Shell() : nullptr;
    const znSs* ss = shell != nullptr ? shell->SurfaceSet() : nullptr;
    return ss != nullptr ? ss->ShapeKind() : 0;
}

// Gives the chain's entries their partner curves: the whole Bezier for a single
// half-edge, else its pieces between the joint parameters.
void SetPartners(const znVector (&cp)[4], double tol, int pieces, const znArray<double>& params,
                 int position, int index, znBound& bound) {
    const int count = bound.Count();
    znCurve whole;
    whole.SetBezier(cp, tol);
    if (pieces == 1) {
        znCurve* partner = bound.PartnerCurve(EntryOf(position, index, 0, count));
        *partner = whole;
        partner->OrFlags(kDone);
        return;
    }
    for (int k = 0; k < pieces; ++k) {
        znCurve* partner = bound.PartnerCurve(EntryOf(position, index, k, count));
        *partner = whole.Split(params[k], params[k + 1], nullptr, nullptr, nullptr);
        partner->OrFlags(kDone);
    }
}

// Turns v into the plane spanned by the edge tangent and the other side's vector (f is
// that plane's unit normal), keeping its length; left alone when the plane is undefined.
void TurnIntoPlane(znVector& v, const znVector& f) {
    const double e0 = znEps::Current().e0;
    const znVector e = Unit(v - (v * f) * f);
    if (f.IsZero(e0) || e.IsZero(e0)) return;
    v = e * v.Length();
}

// Clears the done marks also when an error leaves the pass early: the boundary outlives it.
class DoneMarks {
  public:
    explicit DoneMarks(znBound& bound) : bound_(bound) {}
    ~DoneMarks() {
        for (std::int32_t i = 0; i < bound_.Count(); ++i)
            bound_.PartnerCurve(i)->ClearFlags(kDone);
    }
    DoneMarks(const DoneMarks&) = delete;
    DoneMarks& operator=(const DoneMarks&) = delete;

  private:
    znBound& bound_;
};

}  // namespace

int znLoop::SmoothChain(const znHalfEdge* h, Chain& chain) {
    chain.assign(1, h);
    const znHalfEdge* s = h->Prev();
    while (s != nullptr && s != h && Smooth(s, chain.front()) && IndexIn(chain, s) < 0) {
        chain.insert(chain.begin(), s);
        s = s->Prev();
    }
    const int index = static_cast<int>(chain.size()) - 1;
    if (s == h) return index;
    // Both walks stop at a half-edge seen before, so that a broken ring cannot make them
    // endless.
    for (const znHalfEdge* n = h->Next();
         n != nullptr && n != h && Smooth(chain.back(), n) && IndexIn(chain, n) < 0; n = n->Next())
        chain.push_back(n);
    return index;
}

int znLoop::CornerTurn(const znHalfEdge* h) {
    const znHalfEdge* m = h != nullptr ? h->Mate() : nullptr;
    if (m == nullptr) return 0;
    const znFace* fh = h->Face();
    const znFace* fm = m->Face();
    if (fh == nullptr || fm == nullptr) return 0;
    const znSurface* sh = fh->Surface();
    const znSurface* sm = fm->Surface();
    if (sh == nullptr || sm == nullptr || !sh->IsOwned() || !sm->IsOwned()) return 0;
    if (Smooth(h->Prev(), h) || Smooth(m, m->Next())) return 0;

    const znVector tIn = EndTangentOf(h->Prev());
    const znVector tOut = StartTangentOf(h);
    const znVector t2 = StartTangentOf(m->Next());
    const znVertex* V = h->Vertex();
    const znVector& P = V->Position();
    const double tol = V->Point() != nullptr ? V->Point()->Tolerance() : -1.0;
    if (!P.IsPlanarQuad(P + tOut, P - tIn, P + t2, tol)) return 0;
    return znVector::Cross(tIn, tOut) * znVector::Cross(-tOut, t2) >= 0.0 ? 1 : -1;
}

void znLoop::SkipChain(const Chain& chain, int index, znBound& bound, int position) {
    const int count = bound.Count();
    if (count <= 0) return;
    for (int k = 0; k < static_cast<int>(chain.size()); ++k)
        bound.PartnerCurve(EntryOf(position, index, k, count))->OrFlags(kDone);
}

znVector znLoop::SpreadOverChain(const Chain& chain, const znVector& a, const znVector& b,
                                 znArray<double>* params, znArray<znVector>* values, int* shape) {
    const std::int32_t n = static_cast<std::int32_t>(chain.size());
    const znArray<double> t = n > 1 ? znEdSeq::JointParameters(chain.data(), n)
                                      : znArray<double>();
    if (params != nullptr) *params = t;
    if (shape != nullptr) {
        *shape = 0;
        const znHalfEdge* r = n == 1 ? chain.front() : nullptr;
        const znHalfEdge* s = r != nullptr ? r->Next() : nullptr;
        const znHalfEdge* p = s != nullptr ? s->Next() : nullptr;
        // Loops of one or two half-edges have no shape of their own.
        if (p != nullptr && s != r && p != r && p->Next() != nullptr) {
            if (p->Next() == r) {
                if (!Smooth(s, p)) *shape = 3;
            } else if (p->Next()->Next() == r) {
                if (!Smooth(s, p) && !Smooth(p, p->Next())) *shape = 4;
            }
        }
    }
    if (values != nullptr) {
        znArray<znVector> v(n + 1);
        if (n == 1) {
            v[0] = a;
            v[1] = b;
        } else {
            for (std::int32_t k = 0; k <= n; ++k) {
                const double u = t[k];
                const double w = 1.0 - u;
                // The straight Bezier a, (2a + b) / 3, (a + 2b) / 3, b in Bernstein form.
                const znVector c1 = (2.0 * a + b) / 3.0;
                const znVector c2 = (a + 2.0 * b) / 3.0;
                v[k] = (w * w * w) * a + (3.0 * w * w * u) * c1 + (3.0 * w * u * u) * c2 +
                       (u * u * u) * b;
            }
        }
        *values = v;
    }
    return (a + b) / 2.0;
}

void znLoop::RefineBound(znBound& bound) const {
    const DoneMarks marks(bound);
    const int count = bound.Count();
    const int kind = ShapeKindOf(*this);
    const znHalfEdge* first = FirstHalfEdge();
    if (first == nullptr || count <= 0) return;
    Chain A;
    Chain B;
    int i = 0;
    for (const znHalfEdge* h = first; h != nullptr && i < count; h = h->Next(), ++i) {
        if (i > 0 && h == first) break;
        if ((bound.PartnerCurve(i)->Flags() & kDone) != 0) continue;
        const int iA = SmoothChain(h, A);
        // A closed chain has no ends to take cross directions from.
        if (IsClosed(A)) break;
        if (kind == 2) {
            CrossCurvesOneSided(A, iA, bound, i);
            continue;
        }
        const znHalfEdge* hm = h->Mate();
        if (hm == nullptr || hm->Loop() == nullptr) {
            SkipChain(A, iA, bound, i);
            continue;
        }
        const int iB = SmoothChain(hm, B);
        const int nA = static_cast<int>(A.size());
        const int nB = static_cast<int>(B.size());
        bool mirrored = true;
        for (int j = 0; mirrored && iA - j >= 0 && iB + j < nB; ++j)
            mirrored = A[iA - j]->Mate() == B[iB + j];
        for (int j = 0; mirrored && iA + j < nA && iB - j >= 0; ++j)
            mirrored = A[iA + j]->Mate() == B[iB - j];
        if (!mirrored) {
            SkipChain(A, iA, bound, i);
            continue;
        }

        const znHalfEdge* longFirst = nullptr;
        const znHalfEdge* firstShared = nullptr;
        if (nB - iB - 1 < iA) {
            longFirst = A[0];
            firstShared = A[iA + iB + 1 - nB];
        } else {
            longFirst = B[nB - 1]->Mate();
            firstShared = A[0];
        }
        const znHalfEdge* longLast = nullptr;
        const znHalfEdge* lastShared = nullptr;
        if (iB < nA - iA - 1) {
            longLast = A[nA - 1];
            lastShared = A[iA + iB];
        } else {
            longLast = B[0]->Mate();
            lastShared = A[nA - 1];
        }

        if (IsClosed(B)) {
            CrossCurvesOneSided(A, iA, bound, i);
            continue;
        }
        const int c1 = CornerTurn(longFirst);
        if (c1 == 0) {
            CrossCurvesOneSided(A, iA, bound, i);
            continue;
        }
        const int c2 = CornerTurn(longLast != nullptr ? longLast->Mate() : nullptr);
        if (c2 == 0) {
            CrossCurvesOneSided(A, iA, bound, i);
        } else if (c1 == 1 && c2 == 1) {
            CrossCurvesTwoSided(A, B, iA, iB, firstShared, lastShared->Mate(), bound, i);
        } else {
            SkipChain(A, iA, bound, i);
        }
    }
}

void znLoop::CrossCurvesOneSided(const Chain& chain, int index, znBound& bound,
                                 int position) const {
    const int kind = ShapeKindOf(*this);
    const int n = static_cast<int>(chain.size());
    const znVector a = -EndTangentOf(chain.front()->Prev());
    const znVector b = StartTangentOf(chain.back()->Next());
    znArray<double> params;
    int shape = 0;
    const znVector mean =
        SpreadOverChain(chain, a, b, &params, nullptr, kind == 1 ? &shape : nullptr);
    const znVector a1 = Unit(a);
    const znVector b1 = Unit(b);
    znVector s = kind != 1 ? (a1 + b1) / 2.0 : Unit(mean);
    if (shape == 3 || shape == 4) {
        const znHalfEdge* h = chain.front();
        const znCurve opposite = shape == 4 ? CurveOf(h->Next()->Next()) : znCurve();
        s *= MiddleFactor(CurveOf(h->Prev()), CurveOf(h), CurveOf(h->Next()), opposite, b1, s, a1);
    }
    const znVector cp[4] = {a1, (a1 + 2.0 * s) / 3.0, (b1 + 2.0 * s) / 3.0, b1};
    SetPartners(cp, ModelTolerance(*this), n, params, position, index, bound);
}

void znLoop::CrossCurvesTwoSided(const Chain& A, const Chain& B, int iA, int iB,
                                 const znHalfEdge* firstShared, const znHalfEdge* lastSharedMate,
                                 znBound& bound, int position) const {
    const int F = IndexIn(A, firstShared);
    const int L = lastSharedMate != nullptr ? IndexIn(A, lastSharedMate->Mate()) : -1;
    const int J = IndexIn(B, lastSharedMate);
    const int K = firstShared != nullptr ? IndexIn(B, firstShared->Mate()) : -1;
    if (F < 0 || L < F || J < 0 || K < 0) {
        // Not a run shared by the two chains: nothing sound to build across it.
        SkipChain(A, iA, bound, position);
        return;
    }
    const int nA = static_cast<int>(A.size());
    const int nB = static_cast<int>(B.size());
    const Chain G(A.begin() + F, A.begin() + L + 1);

    znArray<znVector> mA;
    znArray<znVector> mB;
    int cA = 0;
    int cB = 0;
    SpreadOverChain(A, -EndTangentOf(A.front()->Prev()), StartTangentOf(A.back()->Next()), nullptr,
                    &mA, &cA);
    SpreadOverChain(B, -EndTangentOf(B.front()->Prev()), StartTangentOf(B.back()->Next()), nullptr,
                    &mB, &cB);

    // At each end of the shared run the side whose chain goes on past the vertex turns its
    // joint vector into the plane of the edge tangent and the other side's vector.
    if (F != 0) {
        TurnIntoPlane(mA[F], Unit(znVector::Cross(mB[K + 1], StartTangentOf(A[F]))));
    } else if (K + 1 != nB) {
        TurnIntoPlane(mB[K + 1], Unit(znVector::Cross(StartTangentOf(A[0]), mA[0])));
    }
    if (L + 1 != nA) {
        TurnIntoPlane(mA[L + 1], Unit(znVector::Cross(mB[J], EndTangentOf(A[L]))));
    } else if (J != 0) {
        TurnIntoPlane(mB[J], Unit(znVector::Cross(EndTangentOf(A[L]), mA[L + 1])));
    }

    // B's vectors point into the other face, hence the difference.
    znVector p = (mA[F] - mB[K + 1]) / 2.0;
    znVector q = (mA[L + 1] - mB[J]) / 2.0;
    znArray<double> params;
    znVector d = SpreadOverChain(G, p, q, &params, nullptr, nullptr);
    p.Normalize();
    q.Normalize();
    d.Normalize();

    auto around = [](const znHalfEdge* h, int shape, const znVector& vE, const znVector& vM,
                     const znVector& vS) {
        const znCurve opposite = shape == 4 ? CurveOf(h->Next()->Next()) : znCurve();
        return MiddleFactor(CurveOf(h->Prev()), CurveOf(h), CurveOf(h->Next()), opposite, vE, vM,
                            vS);
    };
    double xA = 1.0;
    double xB = 1.0;
    if (cA == 3 || cA == 4) xA = around(A[iA], cA, q, d, p);
    if (cB == 3 || cB == 4) xB = around(B[iB], cB, -p, -d, -q);
    d *= (xA + xB) / 2.0;

    const znVector cp[4] = {p, (p + 2.0 * d) / 3.0, (q + 2.0 * d) / 3.0, q};
    SetPartners(cp, ModelTolerance(*this), static_cast<int>(G.size()), params, position - iA + F, 0,
                bound);
}

double znLoop::MiddleFactor(const znCurve& c1, const znCurve& c2, const znCurve& c3,
                            const znCurve& c4, const znVector& vE, const znVector& vM,
                            const znVector& vS) {
    const znEps& eps = znEps::Current();
    const double rel = eps.RelTol();
    const double dist = eps.DistTol();
    if (vE.IsZero(rel) || vM.IsZero(rel) || vS.IsZero(rel)) return 1.0;

    znVector s3, e3, t3, s1, e1, t1;
    c3.StartPoint(&s3);
    c3.EndPoint(&e3);
    c3.StartTangent(&t3);
    c1.StartPoint(&s1);
    c1.EndPoint(&e1);
    c1.EndTangent(&t1);
    const znVector D3 = e3 - s3;
    const znVector T3 = t3 / 3.0;
    const znVector D1 = s1 - e1;
    const znVector T1 = -t1 / 3.0;
    const double aS = vS * T1 + vE * T3;

    // The handle relative to that of a circular arc over the same chord and end angle. A
    // handle pointing straight back along the chord has no such arc.
    auto ratio = [dist](const znVector& D, const znVector& T) {
        if (D.IsZero(dist) || T.IsZero(dist)) return 1.0;
        const double c = 1.0 + Unit(D) * Unit(T);
        if (c <= znEps::kE0) return 0.0;
        return T.Length() / (2.0 * D.Length() / (3.0 * c));
    };
    const double r3 = ratio(D3, T3);
    const double r1 = ratio(D1, T1);

    znVector E;
    c2.Evaluate(0.5, &E, nullptr, nullptr);
    znVector opposite;
    if (c4.Data() == nullptr || c4.IsOwned()) {
        opposite = s1;
    } else {
        c4.Evaluate(0.5, &opposite, nullptr, nullptr);
    }
    const znVector H = opposite - E;

    if (aS < dist) return 1.0;
    double ideal = 0.0;
    if (!H.IsZero(dist)) {
        const double c = 1.0 + Unit(H) * Unit(vM);
        // The middle vector points straight away from the opposite corner: no arc reaches
        // it, so the factor takes its upper bound.
        if (c <= znEps::kE0) return (r1 + r3) > 0.0 ? 3.0 : 0.0;
        ideal = (2.0 * H.Length() / (3.0 * c)) * (r1 + r3) / 2.0;
    }
    const double x = 4.0 * ideal / (aS * vM.Length()) - 1.0;
    if (!std::isfinite(x)) return x > 0.0 ? 3.0 : 0.0;
    return std::clamp(x, 0.0, 3.0);
}
