#include "znFace.h"

#include <algorithm>

#include "znAtData.h"
#include "znBound.h"
#include "znBox.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znPoint.h"
#include "znSfLib.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// The curve of a half-edge's edge, taken along the half-edge. The same curve as
// znHalfEdge::GetCurve gives, built in place: assigning it into an existing curve copies
// it once more, which the sewing's sliver tests pay for hundreds of thousands of times.
znCurve CurveAlong(const znHalfEdge* he) {
    const znCurve* curve = he->Edge()->Curve();
    return he->Edge()->FirstHalfEdge() == he ? znCurve(*curve) : curve->ReversedCopy();
}

constexpr const char* kUnit = "znFace";
constexpr int kLineNoLibrary = 1330;

// The unit normal of a vector, or zero when it is zero within the distance tolerance.
znVector Unit(znVector v) {
    v.Normalize();
    return v;
}

// The frame matrix of a plane: a point p goes to (u (p - p0), v (p - p0), n (p - p0)).
znMatrix FrameMatrix(const znVector& p0, const znVector& u, const znVector& v, const znVector& n) {
    znMatrix M;
    const znVector* axes[3] = {&u, &v, &n};
    for (int c = 0; c < 3; ++c) {
        M.Element(0, c) = axes[c]->GetX();
        M.Element(1, c) = axes[c]->GetY();
        M.Element(2, c) = axes[c]->GetZ();
        M.Element(3, c) = -(*axes[c] * p0);
        M.Element(c, 3) = 0.0;
    }
    M.Element(3, 3) = 1.0;
    M.SetFlags(0, 0);
    return M;
}

// The number of half-edges of a loop.
int HalfEdgeCount(const znLoop* loop) {
    int n = 0;
    const znHalfEdge* first = loop->FirstHalfEdge();
    for (const znHalfEdge* h = first; h != nullptr;) {
        ++n;
        h = h->Next();
        if (h == first) break;
    }
    return n;
}

// The data and count of an attribute value for a pair of outs given together; null and 0
// when the element has no value of that name.
template <class T>
void GiveAttr(const znElem& elem, const char* name, const T** data, int* count) {
    if (data == nullptr || count == nullptr) return;
    const znAtDataPtr v = elem.GetAttr(name);
    *data = v ? static_cast<const T*>(v->Data()) : nullptr;
    *count = v ? v->Count() : 0;
}

}  // namespace

znFace::znFace(znShell* shell) {
    Link(shell->FaceRingAddress(), shell);
    Stamp();
    shell->Stamp();
}

znFace::~znFace() {
    SetSegmentRecord(nullptr);
    if (znShell* shell = Shell()) {
        UnlinkFrom(shell->FaceRingAddress());
        shell->Stamp();
    }
}

znShell* znFace::Shell() const {
    return static_cast<znShell*>(Parent());
}

znFace* znFace::Next() const {
    znRingNode* next = RingNext();
    const znShell* shell = Shell();
    if (next == nullptr || shell == nullptr || next == shell->FaceRing()) return nullptr;
    return static_cast<znFace*>(next);
}

znLoop* znFace::LoopRing() const {
    return static_cast<znLoop*>(loops_);
}

znLoop* znFace::LastLoop() const {
    return loops_ != nullptr ? static_cast<znLoop*>(loops_->RingPrev()) : nullptr;
}

void znFace::SetSegmentRecord(znFaceSegment* record) {
    if (segment_ != record) delete segment_;
    segment_ = record;
}

int znFace::IsDegenerate() const {
    const znLoop* loop = LoopRing();
    if (loop == nullptr || loop->RingNext() != loop) return 0;
    const znHalfEdge* h = loop->FirstHalfEdge();
    if (h == nullptr) return 0;
    if (h->Next() == h) return h->Edge() != nullptr ? h->Edge()->IsDegenerate() : 0;
    if (h->Next()->Next() != h) return 0;
    // Two edges between the same two vertices: a sliver when their curves coincide. Edges
    // without curves have no geometry to compare, like a single edge without curve.
    const znEdge* e1 = h->Edge();
    const znEdge* e2 = h->Next()->Edge();
    if (e1 == nullptr || e2 == nullptr || e1->Curve() == nullptr || e2->Curve() == nullptr)
        return 0;
    // Both curves taken from h's start vertex to its end vertex.
    const znCurve first = CurveAlong(h);
    const znCurve second = CurveAlong(h->Next()->Mate());
    return first.IsSame(second, 0);
}

// ---- geometry from the boundary ------------------------------------------------------------

void znFace::MakeSurface(znSurface& out, int fillAllowed, int planeForced) {
    const int B = fillAllowed != 0 ? 0 : planeForced;
    out = znSurface();
    znLoop* L = OuterLoop();
    const znHalfEdge* first = L != nullptr ? L->FirstHalfEdge() : nullptr;
    if (first == nullptr || first->Edge() == nullptr) return;

    const znShell* shell = Shell();
    const znSs* ss = shell != nullptr ? shell->SurfaceSet() : nullptr;
    const int k = ss != nullptr ? ss->ShapeKind() : 0;
    const znEps& eps = znEps::Current();
    double t = 0.0;
    if (k != 0) {
        const znModel* model = shell->Model();
        t = std::max(model != nullptr ? model->Tolerance() : 0.0, eps.AngleTol());
    }

    const znVector p0 = first->Vertex()->Position();
    znVector n = L->Normal();
    bool flat = true;
    if (n.IsZero()) {
        const znCurve* c = nullptr;
        for (const znHalfEdge* h = first; h != nullptr;) {
            const znEdge* e = h->Edge();
            if (e != nullptr && e->Curve() != nullptr && e->Curve()->IsDegenerate(nullptr) == 0) {
                c = e->Curve();
                break;
            }
            h = h->Next();
            if (h == first) break;
        }
        if (c == nullptr) {
            out.SetPlane(1.0, 1.0, p0, znVector(1, 0, 0), znVector(0, 1, 0), znVector(0, 0, 1),
                         -0.5, -0.5, 0.5, 0.5);
            return;
        }
        if (B == 0) {
            znVector at;
            znVector normal;
            if (c->IsPlanar(&at, &normal) != 0) {
                n = normal;
            } else {
                flat = false;
            }
        } else {
            znVector s;
            znVector d;
            c->StartPoint(&s);
            c->EndPoint(&d);
            d -= s;
            for (double at : {0.5, 1.0 / 3.0, 2.0 / 3.0}) {
                if (!d.IsZero()) break;
                c->Evaluate(at, &d, nullptr, nullptr);
                d -= s;
            }
            n = Unit(d.Cross(znVector(0, 1, 0)));
            if (n.IsZero()) n = Unit(d.Cross(znVector(0, 0, 1)));
        }
    }

    if (flat) {
        znVector u;
        znVector v;
        bool axes = false;
        for (const znHalfEdge* g = first->Next(); g != nullptr && g != first; g = g->Next()) {
            const znVector d = g->Vertex()->Position() - p0;
            if (d.IsZero()) continue;
            const znVector w = Unit(n.Cross(d));
            if (w.IsZero()) continue;
            v = w;
            u = v.Cross(n);
            axes = true;
            break;
        }
        if (!axes) {
            v = Unit(n.Cross(znVector(1, 0, 0)));
            if (v.IsZero()) v = Unit(n.Cross(znVector(0, 1, 0)));
            u = v.Cross(n);
        }
        const znMatrix M = FrameMatrix(p0, u, v, n);

        // The outer loop in frame coordinates; every loop must lie in the plane.
        znBox box;
        for (const znLoop* K = LoopRing(); K != nullptr && flat; K = K->Next()) {
            const bool outer = K == L;
            const znHalfEdge* kFirst = K->FirstHalfEdge();
            for (const znHalfEdge* g = kFirst; g != nullptr;) {
                const znPoint* vp = g->Vertex()->Point();
                znPoint copy;
                if (vp != nullptr && k != 0) {
                    vp->CopyWith(copy, t);
                    vp = &copy;
                }
                if (B == 0 && vp != nullptr && vp->IsOnPlane(p0, n) == 0) {
                    flat = false;
                    break;
                }
                if (outer) box.Add(g->Vertex()->Position() * M);
                const znEdge* e = g->Edge();
                if (e == nullptr) break;
                const znCurve* c = e->Curve();
                if (c != nullptr && !c->IsOwned() && c->Data() != nullptr &&
                    c->Data()->ClassCode() != 1) {
                    znCurve cc;
                    if (k != 0) {
                        cc = c->Copy(t);
                        c = &cc;
                    }
                    if (B == 0 && c->IsOnPlane(p0, n) == 0) {
                        flat = false;
                        break;
                    }
                    if (outer) {
                        const int count = c->NumControlPoints();
                        for (int i = 0; i < count; ++i) {
                            znVector cp;
                            c->ControlPoint(&cp, i);
                            box.Add(cp * M);
                        }
                    }
                }
                g = g->Next();
                if (g == kFirst) break;
            }
        }

        if (flat) {
            const znVector& lo = box.Min();
            const znVector& hi = box.Max();
            const double du = hi.GetX() - lo.GetX();
            const double dv = hi.GetY() - lo.GetY();
            const znVector c = box.Center();
            double ua = 0.0;
            double va = 0.0;
            double ub = 0.0;
            double vb = 0.0;
            if (du >= dv) {
                const double w = std::max(du, eps.AngleTol());
                ua = lo.GetX();
                ub = hi.GetX();
                va = c.GetY() - w / 2.0;
                vb = c.GetY() + w / 2.0;
            } else {
                const double w = std::max(dv, eps.AngleTol());
                ua = c.GetX() - w / 2.0;
                ub = c.GetX() + w / 2.0;
                va = lo.GetY();
                vb = hi.GetY();
            }
            out.SetPlane(1.0, 1.0, p0, u, v, n, ua, va, ub, vb);
            return;
        }
    }

    // Not flat: only a single loop of a free-form shell with a fitting number of sides is
    // filled.
    if (fillAllowed == 0 || L->RingNext() != L || k == 0) return;
    const int sides = HalfEdgeCount(L);
    if (k == 1 ? sides != 4 : sides < 4) return;
    const znSfLib* lib = zn_World != nullptr ? zn_World->SurfaceLibrary() : nullptr;
    if (lib == nullptr) throw znErrNoModule(kUnit, kLineNoLibrary);
    try {
        const znArray<znSurface> patches = lib->FillLoop(L->GetPolygon(1, 0), k == 1 ? 4 : 8);
        if (patches.Size() > 0) out = *patches.At(0);
    } catch (const znErrNoIntpl&) {
        out = znSurface();
    }
}

znArray<znBound> znFace::GetPolygons(int refine, int texture) const {
    znArray<znBound> out;
    const znLoop* outer = OuterLoop();
    if (outer == nullptr) return out;
    const znBound first = outer->GetPolygon(refine, texture);
    out.InsertOne(&first, -1);
    for (const znLoop* K = LoopRing(); K != nullptr; K = K->Next()) {
        if (K == outer || K->FirstHalfEdge() == nullptr || K->FirstHalfEdge()->Edge() == nullptr)
            continue;
        const znBound hole = K->GetPolygon(refine, texture);
        out.InsertOne(&hole, -1);
    }
    return out;
}

int znFace::GetPgmAttrs(const znVector** points, int* pointCount, const int** indices,
                        int* indexCount, const znVector** normals, int* normalCount,
                        const znVector** coords, int* coordCount) const {
    const znLoop* loop = LoopRing();
    if (surface_ == nullptr || loop == nullptr || loop->RingNext() != loop) return 0;
    const znHalfEdge* h = loop->FirstHalfEdge();
    if (h == nullptr || h->Edge() == nullptr || h->Next() != h) return 0;
    const znShell* shell = Shell();
    const znSs* ss = shell != nullptr ? shell->SurfaceSet() : nullptr;
    if (ss == nullptr || ss->ShapeKind() != 0 || !shell->GetAttr("S@PgmPlm")) return 0;
    GiveAttr(*this, "F@PgmPnt", points, pointCount);
    GiveAttr(*this, "F@PgmIdx", indices, indexCount);
    GiveAttr(*this, "F@PgmNrm", normals, normalCount);
    GiveAttr(*this, "F@PgmCrd", coords, coordCount);
    return 1;
}
