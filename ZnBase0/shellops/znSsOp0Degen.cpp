// Clean-up after operations that leave a shell with edges shrunk to a point, faces that
// have lost their surface, or faces of no area: such edges are collapsed, cut off or
// merged away, bare faces are merged with their bare neighbours, and the shell is sewn
// together again.
#include <vector>

#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEps.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// The faces around the vertex, from the face of h on: h, then the successor of h's mate,
// until h comes round again. A half-edge without edge (a lone vertex) is its own round.
template <class Visit>
bool AnyAround(znHalfEdge* h0, Visit visit) {
    znHalfEdge* h = h0;
    do {
        if (visit(h)) return true;
        const znHalfEdge* m = h->Mate();
        h = m != nullptr ? m->Next() : h0;
    } while (h != h0);
    return false;
}

bool IsBare(const znHalfEdge* h) {
    return h->Face()->Surface() == nullptr;
}

// The edge's curve as a free copy to test: an owned curve as the straight line it stands
// for, an edge without curve as the line between its vertices. A tolerance of 0 or more
// replaces the curve's own (raised to the kernel's floor for copies).
znCurve TestCopy(const znEdge* e, double tolerance) {
    const double tol = tolerance >= 0.0 ? tolerance : -1.0;
    if (e->Curve() != nullptr) return e->Curve()->Copy(tol);
    znCurve line;
    line.SetLine(e->FirstHalfEdge()->Vertex()->Position(),
                 e->SecondHalfEdge()->Vertex()->Position(), tolerance >= 0.0 ? tolerance : 0.0);
    return line.Copy(tol);
}

// Whether a face around the vertex carries a surface of its own data with a parameter
// corner where the vertex is: such a vertex is held by the patch and does not move.
bool IsPinned(znVertex* v) {
    static constexpr double kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const znVector& at = v->Position();
    const double dist = zn_Eps->DistTol();
    return AnyAround(v->HalfEdge(), [&](const znHalfEdge* h) {
        const znSurface* s = h->Face()->Surface();
        if (s == nullptr || s->IsOwned() != 0 || s->Data() == nullptr) return false;
        for (const auto& c : kCorners) {
            znVector p;
            s->Evaluate(c[0], c[1], &p, nullptr, nullptr, nullptr);
            if ((p - at).IsZero(dist) != 0) return true;
        }
        return false;
    });
}

// A closed edge: its face of the smaller loop goes, a loop of the one half-edge always.
void RemoveClosedEdge(znHalfEdge* first, znHalfEdge* second) {
    znHalfEdge* chosen = nullptr;
    if (first->Next() == first) {
        chosen = first;
    } else if (second->Next() == second) {
        chosen = second;
    } else {
        double areaFirst = 0.0, areaSecond = 0.0;
        first->Loop()->Normal(&areaFirst);
        second->Loop()->Normal(&areaSecond);
        chosen = areaFirst > areaSecond ? second : first;
    }
    znHalfEdge* other = chosen == first ? second : first;
    if (chosen->Face()->Surface() != nullptr) Euler().DetachSurface(chosen->Face());
    Euler().Kef(other, chosen, nullptr);
}

// Joins the two ends of the edge at the midpoint, or on the end a patch corner holds.
void CollapseEdge(znHalfEdge* first, znHalfEdge* second) {
    znVertex* a = first->Vertex();
    znVertex* b = second->Vertex();
    const bool pinnedA = IsPinned(a);
    const bool pinnedB = IsPinned(b);
    znVector target = (a->Position() + b->Position()) * 0.5;
    if (pinnedA != pinnedB) target = pinnedA ? a->Position() : b->Position();
    znPoint p;
    p.SetPosition(target, 0.0);
    Euler().TiePoint(a, &p);
    Euler().TiePoint(b, &p);
    Euler().Jvke(second, first);
}

}  // namespace

znShell* znSsOp0::LiveShell(int id) {
    const znModel* model = zn_World->CurrentModel();
    if (model == nullptr) return nullptr;
    return static_cast<znShell*>(model->ElementTable()->Find(ZN_KIND_SHELL, id));
}

znArray<znShell*> znSsOp0::RemoveDegenerateEdges(znShell* shell, double tolerance,
                                                 int nearBareOnly) {
    const int id = shell->Id();
    std::vector<znEdge*> degenerate;
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        if (TestCopy(e, tolerance).IsDegenerate(nullptr) != 0) degenerate.push_back(e);
    }

    for (znEdge* e : degenerate) {
        znHalfEdge* first = e->FirstHalfEdge();
        znHalfEdge* second = e->SecondHalfEdge();
        if (nearBareOnly != 0 && !AnyAround(first, IsBare) && !AnyAround(second, IsBare))
            continue;
        znCurve empty;
        Euler().TieCurve(e, &empty);
        if (first->Next() == second || second->Next() == first) {
            MergeAtEdge(first, second, nullptr, nullptr);
            // Cutting off the last edge of a shell takes the shell with it, and every
            // edge still listed went before it.
            if (LiveShell(id) == nullptr) break;
        } else if (first->Vertex() == second->Vertex()) {
            RemoveClosedEdge(first, second);
        } else {
            CollapseEdge(first, second);
        }
    }

    znArray<znShell*> result;
    if (LiveShell(id) != nullptr) result.Append(shell);
    return result;
}

int znSsOp0::MergeBareFaces(znShell* shell) {
    const int id = shell->Id();
    std::vector<znEdge*> between;
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        if (IsBare(e->FirstHalfEdge()) && IsBare(e->SecondHalfEdge())) between.push_back(e);
    }
    for (znEdge* e : between) {
        MergeAtEdge(e->FirstHalfEdge(), e->SecondHalfEdge(), nullptr, nullptr);
        if (LiveShell(id) == nullptr) break;
    }
    return LiveShell(id) != nullptr ? 0 : 1;
}

znArray<znShell*> znSsOp0::ResewShell(znShell* shell, int secondPass) {
    const double dist = zn_Eps->DistTol();
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() == nullptr || f->LoopRing() != f->LastLoop()) continue;
        if (f->OuterLoop()->Normal().IsZero(dist) != 0) Euler().DetachSurface(f);
    }
    if (MergeBareFaces(shell) != 0) return znArray<znShell*>();
    znArray<znShell*> one;
    one.Append(shell);
    znArray<znShell*> sewn = SewShells(one, zn_Eps->DistTol(), 0, 0, nullptr, nullptr);
    if (secondPass == 0) return sewn;
    return SewShells(sewn, zn_Eps->DistTol(), 1, 0, nullptr, nullptr);
}
