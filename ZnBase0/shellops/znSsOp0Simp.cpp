// Simplifying a surface shell within a tolerance: edges that have shrunk to nothing go and
// the shell is sewn again (mode 0), or faces that lie on one surface become one face and
// vertices that only join two edges go where the two edges can be one curve (mode 1).
#include <cmath>
#include <vector>

#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Edit.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

using znSsOp0Edit::DropBareVertexLoop;

namespace {

constexpr const char* kUnit = "znSsOp0Simp";

constexpr int kLineSimplifyTemp = 101;
constexpr int kLineSimplifyOwner = 102;

std::vector<znEdge*> EdgesOf(const znShell* shell) {
    std::vector<znEdge*> out;
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
        out.push_back(e);
    return out;
}

std::vector<znVertex*> VerticesOf(const znShell* shell) {
    std::vector<znVertex*> out;
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        out.push_back(v);
    return out;
}

// Whether two surfaced faces lie on one surface. An owned surface is the plane its
// boundary spans, so it can only match another plane facing the same way; surfaces of
// their own must match as they stand. A surface that cannot be compared does not match.
bool OnOneSurface(const znSurface& s1, const znSurface& s2) {
    try {
        if (s1.IsOwned() != 0 || s2.IsOwned() != 0) {
            if (s1.DataClass() != 1 || s2.DataClass() != 1) return false;
            znVector n1, n2;
            s1.Evaluate(0.5, 0.5, nullptr, nullptr, nullptr, &n1);
            s2.Evaluate(0.5, 0.5, nullptr, nullptr, nullptr, &n2);
            if (n1 * n2 < 0.0) return false;
            return s1.IsSame(s2, 1) != 0;
        }
        return s1.IsReversed() == s2.IsReversed() && s1.IsSame(s2, 0) != 0;
    } catch (const znError&) {
        return false;
    }
}

// The half-edge that leaves the vertex along its other edge when it has exactly two, each
// to another vertex; null otherwise.
znHalfEdge* SecondOfTwo(znHalfEdge* h) {
    znHalfEdge* t = h->Mate()->Next();
    if (t == h || t->Mate()->Next() != h) return nullptr;
    const znVertex* v = h->Vertex();
    if (h->Mate()->Vertex() == v || t->Mate()->Vertex() == v) return nullptr;
    return t;
}

znVector UnitOrZero(znVector v) {
    v.Normalize(zn_Eps->DistTol());
    return v;
}

}  // namespace

znArray<znSs*> znSsOp0::SimplifySs(znSs* shape, int mode, double tolerance) {
    if (shape == nullptr || shape->Id() == 0) throw znErrTempElem(kUnit, kLineSimplifyTemp);
    znShell* shell = shape->Shell();
    if (shell == nullptr) throw znErrIndElem(kUnit, kLineSimplifyOwner);
    const double floor = zn_Eps->DistTol();
    if (std::isnan(tolerance) || tolerance < floor) tolerance = floor;

    znArray<znShell*> shells;
    if (mode == 0) {
        if (RemoveDegenerateEdges(shell, tolerance, 0).Size() > 0) shells = ResewShell(shell, 1);
    } else if (mode == 1) {
        // The merge can take the whole shell; what is gone is not looked at again.
        const int id = shell->Id();
        MergeFacesOnSameSurface(shell);
        if (LiveShell(id) != nullptr) shells = RemoveRedundantVertices(shell, tolerance);
    } else {
        znArray<znSs*> same;
        same.Append(shape);
        return same;
    }
    znArray<znSs*> result;
    for (std::int32_t i = 0; i < shells.Size(); ++i) {
        znShapeElem* s = shells[i]->Shape();
        result.Append(s != nullptr && s->Type() == ZN_KIND_SS ? static_cast<znSs*>(s) : nullptr);
    }
    return result;
}

znArray<znShell*> znSsOp0::MergeFacesOnSameSurface(znShell* shell) {
    const int shellId = shell->Id();
    for (znEdge* e : EdgesOf(shell)) {
        znHalfEdge* h1 = e->FirstHalfEdge();
        znHalfEdge* h2 = e->SecondHalfEdge();
        if (h1->Loop() == h2->Loop()) {
            if (h1->Next() == h2 && h2->Next() == h1) {
                znLoop* loop = h1->Loop();
                Euler().Kev(h2, nullptr, nullptr);
                // A lone edge may have been all that was left of the shell.
                if (DropBareVertexLoop(loop) != 0 && LiveShell(shellId) == nullptr)
                    return {};
            } else if (h1->Next() == h2) {
                Euler().Kev(h2, nullptr, nullptr);
            } else if (h2->Next() == h1) {
                Euler().Kev(h1, nullptr, nullptr);
            } else {
                Euler().Kemr(h1, h2, nullptr);
            }
            continue;
        }
        znFace* f1 = h1->Face();
        znFace* f2 = h2->Face();
        znSurface* s1 = f1->Surface();
        znSurface* s2 = f2->Surface();
        if ((s1 == nullptr) != (s2 == nullptr)) continue;
        if (s1 != nullptr) {
            if (!OnOneSurface(*s1, *s2)) continue;
            // The merged face must keep one kind of surface; this module cannot re-tie a
            // face to another surface and refuses.
            znSurface empty;
            if (s1->IsOwned() == 0 && s2->IsOwned() != 0) Euler().RetieSurface(f1, &empty);
            if (s1->IsOwned() != 0 && s2->IsOwned() == 0) Euler().RetieSurface(f2, &empty);
        }
        Euler().Kef(h1, h2, nullptr);
    }
    znArray<znShell*> result;
    result.Append(shell);
    return result;
}

znArray<znShell*> znSsOp0::RemoveRedundantVertices(znShell* shell, double tolerance) {
    const int shellId = shell->Id();
    const znShapeElem* shape = shell->Shape();
    const bool ss = shape != nullptr && shape->Type() == ZN_KIND_SS;
    const bool cs = shape != nullptr && shape->Type() == ZN_KIND_CS;
    const int ssKind = ss ? shape->ShapeKind() : -1;
    const int csKind = cs ? shape->ShapeKind() : -1;
    // Polygon faces and polylines keep straight edges.
    const bool refit = ssKind != 0 && csKind != 0;

    for (znVertex* v : VerticesOf(shell)) {
        znHalfEdge* h = v->HalfEdge();
        if (h->Edge() == nullptr) {
            // The vertex may be all that is left of the shell.
            DropBareVertexLoop(h->Loop());
            if (LiveShell(shellId) == nullptr) return {};
            continue;
        }
        if (h->Prev() == h->Mate()) continue;
        znHalfEdge* t = SecondOfTwo(h);
        if (t == nullptr) continue;

        znCurve a, b;
        h->Mate()->GetCurve(a);
        t->GetCurve(b);
        const znCurve joined = a.Join(nullptr, &b, nullptr, nullptr, nullptr);
        if (joined.Data() != nullptr && joined.IsOwned() == 0) {
            Euler().Kve(h, nullptr);
            continue;
        }
        if (!refit) continue;

        znVector t0, t3;
        a.StartTangent(&t0);
        b.EndTangent(&t3);
        t0 = UnitOrZero(t0);
        t3 = UnitOrZero(t3);
        const double length = a.ArcLength(0.0, 1.0) + b.ArcLength(0.0, 1.0);
        const znVector p0 = h->Mate()->Vertex()->Position();
        const znVector p3 = t->Mate()->Vertex()->Position();
        const znVector cps[4] = {p0, p0 + t0 * (length / 3.0), p3 - t3 * (length / 3.0), p3};
        znCurve spanning;
        spanning.SetBezier(cps, 0.0);
        znVector foot;
        double at = 0.0, distance = 0.0;
        if (spanning.ProjectPoint(v->Position(), &foot, &at, &distance, 1, tolerance, 1, 0.5) == 0)
            continue;
        znEdge* kept = t->Edge();
        znCurve empty;
        Euler().TieCurve(h->Edge(), &empty);
        Euler().TieCurve(kept, &empty);
        Euler().Kve(h, nullptr);
        Euler().TieCurve(kept, &spanning);
    }
    znArray<znShell*> result;
    if (LiveShell(shellId) != nullptr) result.Append(shell);
    return result;
}
