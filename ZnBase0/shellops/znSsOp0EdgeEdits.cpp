// Local edits of single edges and vertices: a new edge across a face, an edge taken away
// with whatever dangles from it afterwards, a vertex put into an edge, and a vertex of two
// edges taken out. Every change goes through the Euler module inside the caller's step;
// the refusals that the arguments alone decide come before the first change.
#include <cmath>
#include <vector>

#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Edit.h"
#include "znSsOp0Walk.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

using znSsOp0Edit::DropBareVertexLoop;
using znSsOp0Edit::Find;
using znSsOp0Walk::EdgeOf;
using znSsOp0Walk::FaceOf;
using znSsOp0Walk::ForEachOutgoing;
using znSsOp0Walk::VertexOf;

namespace {

constexpr const char* kUnit = "znSsOp0";

constexpr int kLineConnectSame = 2801;
constexpr int kLineConnectNoBare = 2802;
constexpr int kLineConnectTwoBare = 2803;
constexpr int kLineConnectNotOnFace = 2804;
constexpr int kLineConnectTwice = 2805;
constexpr int kLineSplitProject = 3001;
constexpr int kLineSplitPoint = 3002;
constexpr int kLineRemoveValence = 3101;

// The half-edges leaving v: its own bare half-edge for a vertex without edges, else one a
// turn round it.
std::vector<znHalfEdge*> Outgoing(const znVertex* v) {
    std::vector<znHalfEdge*> out;
    znHalfEdge* own = v->HalfEdge();
    if (own != nullptr && own->Edge() == nullptr) {
        out.push_back(own);
        return out;
    }
    ForEachOutgoing(v, [&](znHalfEdge* h) { out.push_back(h); });
    return out;
}

// The one bare face whose loop passes both vertices; znErrInvPoint for none or more than
// one pairing of their half-edges in such a loop.
znFace* CommonBareFace(const znVertex* a, const znVertex* b) {
    znFace* found = nullptr;
    int candidates = 0;
    const std::vector<znHalfEdge*> fromB = Outgoing(b);
    for (znHalfEdge* ha : Outgoing(a)) {
        if (ha->Face()->Surface() != nullptr) continue;
        for (znHalfEdge* hb : fromB) {
            if (hb->Loop() != ha->Loop()) continue;
            found = ha->Face();
            ++candidates;
        }
    }
    if (candidates == 0) throw znErrInvPoint(kUnit, kLineConnectNoBare);
    if (candidates > 1) throw znErrInvPoint(kUnit, kLineConnectTwoBare);
    return found;
}

// The half-edge leaving v in a loop of f; a vertex the loops pass twice or not at all is
// refused.
znHalfEdge* LeavingInFace(const znVertex* v, const znFace* f) {
    znHalfEdge* found = nullptr;
    for (znHalfEdge* h : Outgoing(v)) {
        if (h->Face() != f) continue;
        if (found != nullptr) throw znErrInvPoint(kUnit, kLineConnectTwice);
        found = h;
    }
    if (found == nullptr) throw znErrInvPoint(kUnit, kLineConnectNotOnFace);
    return found;
}

// The surface normal at the first mesh point on the position, zero when none is.
znVector MeshNormalAt(const znPolygon& mesh, const znVector& position) {
    const znArray<znVector>& points = mesh.Points();
    const znArray<znVector>& normals = mesh.Normals();
    const double tol = zn_Eps->DistTol();
    for (std::int32_t i = 0; i < points.Size(); ++i) {
        if ((points[i] - position).IsZero(tol) == 0) continue;
        return i < normals.Size() ? normals[i] : znVector();
    }
    return znVector();
}

// A cubic from a to b that leaves and arrives in the face's tangent planes. The chord
// thirds, projected into the planes, fall short of a circular arc as the normals turn
// apart; g stretches them from 1 (parallel normals) to 4 sqrt(2) - 4 (perpendicular ones),
// the handle length of a quarter circle. Empty when a normal is missing.
znCurve SurfaceFollowingCurve(const znSurface& surface, const znVector& a, const znVector& b) {
    znPolygon mesh;
    surface.FaceMesh(mesh, 1, 1, 1, 4, 0, 0.0);
    const znVector nA = MeshNormalAt(mesh, a);
    const znVector nB = MeshNormalAt(mesh, b);
    if (nA.IsZero(znEps::kE0) != 0 || nB.IsZero(znEps::kE0) != 0) return znCurve();
    const znVector c = (b - a) * (1.0 / 3.0);
    const double g = 1.0 + (1.0 - nA * nB) * (4.0 * std::sqrt(2.0) - 5.0);
    const znVector tA = (c - nA * (nA * c)) * g;
    const znVector tB = (-c - nB * (nB * -c)) * g;
    const znVector cps[4] = {a, a + tA, b + tB, b};
    znCurve k;
    k.SetBezier(cps, 0.0);
    return k;
}

bool IsDanglingEnd(const znHalfEdge* h) {
    return h != nullptr && h->Edge() != nullptr && h->Mate()->Next() == h;
}

// Takes the dangling chain that ends at the vertex of that id back to where it hangs
// from; the id of the vertex where it stopped, or 0 when none is left.
int PruneFrom(int vertexId) {
    auto* v = static_cast<znVertex*>(Find(ZN_KIND_VERTEX, vertexId));
    while (v != nullptr && IsDanglingEnd(v->HalfEdge())) {
        znHalfEdge* h = v->HalfEdge();
        znHalfEdge* mate = h->Mate();
        if (h->Next() == mate) {
            znLoop* loop = h->Loop();
            Euler().Kev(mate, nullptr, nullptr);
            if (DropBareVertexLoop(loop) != 0) return 0;
            break;
        }
        znVertex* other = mate->Vertex();
        Euler().Kev(h, nullptr, nullptr);
        v = other;
    }
    return v != nullptr ? v->Id() : 0;
}

// The point of the vertex of that id, when it is still there.
znPoint* PointOf(int vertexId) {
    const auto* v = static_cast<znVertex*>(Find(ZN_KIND_VERTEX, vertexId));
    return v != nullptr ? v->Point() : nullptr;
}

}  // namespace

znCurve* znSsOp0::ConnectVertices(znSurface* surface, znPoint* a, znPoint* b, int bezier) {
    const int kind = CheckVertex(a, 1, -1);
    CheckVertex(b, 1, -1);
    if (a == b) throw znErrInvPoint(kUnit, kLineConnectSame);
    znVertex* va = VertexOf(a);
    znVertex* vb = VertexOf(b);
    znFace* face = nullptr;
    if (surface != nullptr) {
        CheckFace(surface, 1);
        face = FaceOf(surface);
    } else {
        face = CommonBareFace(va, vb);
    }

    znCurve k;
    if (bezier != 0 && kind != 0 && face->Surface() != nullptr)
        k = SurfaceFollowingCurve(*face->Surface(), va->Position(), vb->Position());

    znHalfEdge* ha = LeavingInFace(va, face);
    znHalfEdge* hb = LeavingInFace(vb, face);
    const znCurve* curve = k.Data() != nullptr ? &k : nullptr;
    if (ha->Loop() == hb->Loop()) {
        Euler().Mef(ha, hb, curve);
    } else {
        Euler().Mekr(ha, hb, curve);
    }
    return ha->Prev()->Edge()->Curve();
}

znSurface* znSsOp0::DeleteEdge(znCurve* curve, znPoint** endA, znPoint** endB) {
    if (endA != nullptr) *endA = nullptr;
    if (endB != nullptr) *endB = nullptr;
    CheckEdge(curve, 1, -1);
    znEdge* edge = EdgeOf(curve);
    znHalfEdge* h1 = edge->FirstHalfEdge();
    znHalfEdge* h2 = edge->SecondHalfEdge();
    for (const znHalfEdge* h : {h1, h2}) {
        if (h->Face()->Surface() != nullptr) CheckFace(h->Face()->Surface(), 1);
    }
    int kept = h1->Face()->Id();
    const int idA = h1->Vertex()->Id();
    const int idB = h2->Vertex()->Id();
    bool countA = true;
    bool countB = true;

    // The loop that may end as a bare vertex, when the removal can leave one.
    znLoop* lastLoop = nullptr;
    if (h1->Loop() == h2->Loop()) {
        if (h1->Next() == h2 && h2->Next() == h1) {
            lastLoop = h1->Loop();
            Euler().Kev(h2, nullptr, nullptr);
        } else if (h1->Next() == h2) {
            Euler().Kev(h2, nullptr, nullptr);
            countB = false;
        } else if (h2->Next() == h1) {
            Euler().Kev(h1, nullptr, nullptr);
            countA = false;
        } else {
            Euler().Kemr(h1, h2, nullptr);
        }
    } else if (h1->Next() != h1) {
        if (h1->Vertex() == h2->Vertex()) countB = false;
        Euler().Kef(h1, h2, nullptr);
    } else if (h2->Next() != h2) {
        kept = h2->Face()->Id();
        Euler().Kef(h2, h1, nullptr);
    } else {
        lastLoop = h1->Loop();
        Euler().Kef(h1, h2, nullptr);
    }
    if (lastLoop != nullptr) {
        countB = false;
        if (DropBareVertexLoop(lastLoop) != 0) countA = false;
    }

    const int stopA = countA ? PruneFrom(idA) : 0;
    const int stopB = countB ? PruneFrom(idB) : 0;
    // Pruning the second side can take the vertex where the first stopped.
    if (endA != nullptr) *endA = PointOf(stopA);
    if (endB != nullptr) *endB = PointOf(stopB);
    auto* face = static_cast<znFace*>(Find(ZN_KIND_FACE, kept));
    return face != nullptr ? face->Surface() : nullptr;
}

znPoint* znSsOp0::SplitEdge(znCurve* curve, znPoint* point, int bezier) {
    const int kind = CheckEdge(curve, 1, -1);
    if (kind == 0) bezier = 0;
    // The new vertex needs a position; refused before the edge's curve is touched.
    if (point == nullptr || point->Data() == nullptr) throw znErrInvPoint(kUnit, kLineSplitPoint);
    znEdge* edge = EdgeOf(curve);
    znHalfEdge* h1 = edge->FirstHalfEdge();
    const znVector a = h1->Vertex()->Position();
    const znVector b = h1->Mate()->Vertex()->Position();
    znPoint q(*point);

    if (bezier != 0) {
        const znCurve* stored = edge->Curve();
        if (stored->ContainsPoint(*point, &q) == 0) {
            znVector foot;
            double t = 0.0, distance = 0.0;
            if (stored->ProjectPoint(point->Position(), &foot, &t, &distance, 1, 0.0, 1, 0.5) ==
                0)
                throw znErrInvPoint(kUnit, kLineSplitProject);
            znPoint at;
            at.SetPosition(foot, 0.0);
            q = at;
            if (stored->IsOwned() == 0 && stored->DataClass() != 1) {
                znPoint onCurve;
                onCurve.SetT(stored->MapParam(t), stored->Data());
                at.CopyInsert(q, onCurve, -1.0, 0);
            }
        }
        if (stored->IsOwned() != 0) {
            // A straight edge gets a curve of its own, so that each piece keeps one.
            const znVector cps[4] = {a, (a * 2.0 + b) * (1.0 / 3.0), (a + b * 2.0) * (1.0 / 3.0),
                                     b};
            znCurve straight;
            straight.SetBezier(cps, 0.0);
            Euler().TieCurve(edge, &straight);
        }
    } else {
        znCurve empty;
        Euler().TieCurve(edge, &empty);
    }

    Euler().Mve(h1, &q);
    znVertex* made = h1->Vertex();
    if (bezier != 0) Euler().TiePoint(made, point);
    return made->Point();
}

znCurve* znSsOp0::RemoveVertex(znPoint* point, znPoint* removed, int bezier) {
    const int kind = CheckVertex(point, 1, -1);
    if (kind == 0) bezier = 0;
    znVertex* v = VertexOf(point);
    znHalfEdge* h0 = v->HalfEdge();
    // Exactly two edges, neither of them closing on the vertex itself.
    if (h0 == nullptr || h0->Edge() == nullptr) throw znErrInvPoint(kUnit, kLineRemoveValence);
    znHalfEdge* e2 = h0->Mate()->Next();
    if (e2 == h0 || e2->Mate()->Next() != h0 || h0->Mate()->Vertex() == v ||
        e2->Mate()->Vertex() == v)
        throw znErrInvPoint(kUnit, kLineRemoveValence);
    const znVector n1 = h0->Mate()->Vertex()->Position();
    const znVector n2 = e2->Mate()->Vertex()->Position();

    znCurve k;
    if (bezier != 0) {
        znCurve c1, c2;
        e2->GetCurve(c1);
        h0->Mate()->GetCurve(c2);
        znVector t1, e1, s2, end2;
        c1.StartTangent(&t1);
        c1.EndTangent(&e1);
        e1 = -e1;
        c2.StartTangent(&s2);
        c2.EndTangent(&end2);
        const double l1 = t1.Length();
        const double l2 = end2.Length();
        const double tol = zn_Eps->DistTol();
        // Each half's tangent at the joint is its share of the whole curve's; scaled by the
        // shares, a curve split anywhere comes back as it was.
        if (l1 > tol && l2 > tol) {
            s2 = s2 * (l1 / l2 + 1.0);
            e1 = e1 * (l2 / l1 + 1.0);
        }
        const znVector cps[4] = {n1, n1 + s2 * (1.0 / 3.0), n2 + e1 * (1.0 / 3.0), n2};
        k.SetBezier(cps, 0.0);
    }

    znEdge* kept = e2->Edge();
    znCurve empty;
    Euler().TieCurve(h0->Edge(), &empty);
    Euler().TieCurve(kept, &empty);
    Euler().Kve(h0, removed);
    Euler().TieCurve(kept, &k);
    return kept->Curve();
}
