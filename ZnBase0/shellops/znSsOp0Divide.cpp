// Edits that rebuild a region of a shell: a face replaced by the pieces the surface
// module divides it into, and two faces replaced by a ring of quadrilaterals joining
// their boundaries (a tunnel through a solid, or a handle between two shells).
#include <limits>
#include <vector>

#include "znBound.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znHstOp.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSfLib.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Edit.h"
#include "znSsOp0Walk.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

using znSsOp0Edit::Mark;
using znSsOp0Walk::FaceOf;
using znSsOp0Walk::VertexOf;

namespace {

constexpr const char* kUnit = "znSsOp0";

constexpr int kLineDividePieces = 2101;
constexpr int kLineBridgeSame = 2201;
constexpr int kLineBridgeKind = 2202;
constexpr int kLineBridgeGroup = 2203;
constexpr int kLineBridgeLoops = 2204;
constexpr int kLineMatchLength = 2211;
constexpr int kLineMatchPoints = 2212;
constexpr int kLineMatchJoined = 2213;

// A face of one loop with at least one edge.
bool IsSingleRing(const znFace* f) {
    const znLoop* l = f->LoopRing();
    return l != nullptr && l->Next() == nullptr && l->FirstHalfEdge() != nullptr &&
           l->FirstHalfEdge()->Edge() != nullptr;
}

std::vector<znVertex*> LoopVertices(const znLoop* loop) {
    std::vector<znVertex*> out;
    znHalfEdge* const first = loop->FirstHalfEdge();
    znHalfEdge* h = first;
    do {
        out.push_back(h->Vertex());
        h = h->Next();
    } while (h != first);
    return out;
}

// Whether the index runs of the polygon set hold one polygon: its first end marker is its
// last entry.
bool IsOnePolygon(const znPolygon& set) {
    const znArray<std::int32_t>& runs = set.PointRuns();
    for (std::int32_t i = 0; i < runs.Size(); ++i)
        if (runs[i] < 0) return i == runs.Size() - 1;
    return true;
}

}  // namespace

znArray<znSurface*> znSsOp0::DivideFace(znSurface* surface) {
    const int kind = CheckFace(surface, 1);
    znFace* face = FaceOf(surface);
    const znArray<znBound> bounds = face->GetPolygons(1, 0);
    const znSfLib& lib = *zn_World->SurfaceLibrary();
    znArray<znSurface*> unchanged;
    unchanged.Append(surface);

    // The division is worked out before anything changes; a face the module leaves whole
    // is not touched.
    znPolygon polygons;
    znArray<znBound> loops;
    if (kind == 0) {
        polygons = lib.FillSingleLoopToMesh(bounds, 2, 1, 0, 1, 0.0);
        if (IsOnePolygon(polygons)) return unchanged;
    } else {
        loops = lib.DivideSingleLoop(bounds, 6);
        if (bounds.Size() == 1 && loops.Size() == 1) return unchanged;
    }

    // Everything from here on is taken back when the pieces cannot replace the face.
    znHstOp& history = *zn_World->HistoryOps();
    const int mark = history.NewMark();
    znArray<znSurface*> result;
    try {
        result = SewPiecesInto(face, kind, polygons, loops);
    } catch (const znError&) {
        history.DropMark(mark);
        throw;
    } catch (...) {
        // Not ours to roll back: the caller's step keeps what was done.
        history.EndMark(mark);
        throw;
    }
    history.EndMark(mark);
    return result;
}

znArray<znSurface*> znSsOp0::SewPiecesInto(znFace* face, int kind, const znPolygon& polygons,
                                           const znArray<znBound>& loops) {
    // The pieces come as a shell of their own, sewn into the hole the face leaves.
    znArray<znSs*> made;
    if (kind == 0) {
        made = GenerateSsFromPolygonsMode(polygons, 0.0, 0, 1);
    } else {
        znArray<int> outer;
        for (std::int32_t i = 0; i < loops.Size(); ++i)
            outer.Append(-1);
        made = GenerateSsFromCurvesIndexed(loops, outer, znArray<znSurface*>(), 0.0, kind, 1);
    }
    if (made.Size() != 1) throw znErrInvResult(kUnit, kLineDividePieces);
    znShell* piecesShell = made[0]->Shell();
    znArray<znSurface*> result;
    for (znFace* f = piecesShell->FaceRing(); f != nullptr; f = f->Next())
        if (f->Surface() != nullptr) result.Append(f->Surface());

    // Sewing joins an edge whose one side is bare to one whose other side is: an edge of
    // the face that borders an opening (a lamina's back, a grid's rim) would have two bare
    // sides once the face is bare, and the pieces would stay a shell of their own along
    // it. Those openings are covered for the sewing and bared again after it.
    const int shellId = face->Shell()->Id();
    std::vector<int> covered;
    znSsOp0Walk::ForEachLoopHalfEdge(face, [&](znHalfEdge* h) {
        znFace* across = h->Mate()->Face();
        if (across == face || across->Surface() != nullptr) return;
        znSurface empty;
        Euler().TieSurface(across, &empty);
        covered.push_back(across->Id());
    });
    Euler().DetachSurface(face);
    znArray<znShell*> pair;
    pair.Append(face->Shell());
    pair.Append(piecesShell);
    const double tol = zn_Eps->DistTol();
    const znArray<znShell*> sewn = SewShells(pair, tol, 0, 0, nullptr, nullptr);
    SewShells(sewn, tol, 1, 0, nullptr, nullptr);
    for (const int id : covered) {
        auto* opening = static_cast<znFace*>(znSsOp0Edit::Find(ZN_KIND_FACE, id));
        if (opening != nullptr && opening->Surface() != nullptr) Euler().DetachSurface(opening);
    }

    const znShell* shell = LiveShell(shellId);
    for (std::int32_t i = 0; i < result.Size(); ++i) {
        if (shell == nullptr || FaceOf(result[i])->Shell() != shell)
            throw znErrInvResult(kUnit, kLineDividePieces);
    }
    return result;
}

double znSsOp0::LoopPairDistance(znHalfEdge* a, znHalfEdge* b) {
    // b's loop runs backward: two faces that face each other across a tunnel turn
    // opposite ways.
    double sum = 0.0;
    znHalfEdge* x = a;
    znHalfEdge* y = b;
    do {
        sum += (x->Vertex()->Position() - y->Vertex()->Position()).Length();
        x = x->Next();
        y = y->Prev();
    } while (y != b);
    return sum;
}

void znSsOp0::MatchLoops(znLoop* a, znLoop* b, znVertex* va, znVertex* vb, znHalfEdge** ha,
                         znHalfEdge** hb) {
    *ha = nullptr;
    *hb = nullptr;
    // The marks go with the Mark, also when a refusal below leaves early.
    Mark seen("V%");
    znHalfEdge* const firstA = a->FirstHalfEdge();
    znHalfEdge* const firstB = b->FirstHalfEdge();
    znHalfEdge* x = firstA;
    znHalfEdge* y = firstB;
    do {
        if (seen.On(x->Vertex()) || seen.On(y->Vertex())) break;
        seen.Set(x->Vertex());
        seen.Set(y->Vertex());
        if (x->Vertex() == va) *ha = x;
        if (y->Vertex() == vb) *hb = y;
        x = x->Next();
        y = y->Next();
    } while (x != firstA && y != firstB);
    // Loops of different lengths, a loop through a vertex twice, or loops that share a
    // vertex.
    if (x != firstA || y != firstB) throw znErrInvSurface(kUnit, kLineMatchLength);

    if (va != nullptr && vb != nullptr) {
        if (*ha == nullptr || *hb == nullptr) throw znErrInvSurface(kUnit, kLineMatchPoints);
        return;
    }
    const std::vector<znVertex*> ringA = LoopVertices(a);
    const std::vector<znVertex*> ringB = LoopVertices(b);
    for (znVertex* p : ringA)
        for (znVertex* q : ringB)
            if (GetEdgesBetween(p->Point(), q->Point()).Size() > 0)
                throw znErrInvSurface(kUnit, kLineMatchJoined);
    *ha = firstA;
    double best = std::numeric_limits<double>::infinity();
    znHalfEdge* h = firstB;
    do {
        const double d = LoopPairDistance(firstA, h);
        if (d < best) {
            best = d;
            *hb = h;
        }
        h = h->Next();
    } while (h != firstB);
}

znArray<znSurface*> znSsOp0::BridgeFaces(znSurface* faceA, znSurface* faceB, znPoint* startA,
                                        znPoint* startB) {
    CheckFace(faceA, 1);
    CheckFace(faceB, 1);
    znFace* a = FaceOf(faceA);
    znFace* b = FaceOf(faceB);
    if (a == b) throw znErrInvSurface(kUnit, kLineBridgeSame);
    const znShell* sa = a->Shell();
    const znShell* sb = b->Shell();
    if (sa->Shape()->ShapeKind() != sb->Shape()->ShapeKind())
        throw znErrInvSurface(kUnit, kLineBridgeKind);
    if (sa->Group() != sb->Group()) throw znErrInvSurface(kUnit, kLineBridgeGroup);
    if (!IsSingleRing(a) || !IsSingleRing(b)) throw znErrInvSurface(kUnit, kLineBridgeLoops);
    znVertex* va = nullptr;
    znVertex* vb = nullptr;
    if (startA != nullptr && startB != nullptr) {
        CheckVertex(startA, 1, -1);
        CheckVertex(startB, 1, -1);
        va = VertexOf(startA);
        vb = VertexOf(startB);
    }
    znHalfEdge* ha = nullptr;
    znHalfEdge* hb = nullptr;
    MatchLoops(a->LoopRing(), b->LoopRing(), va, vb, &ha, &hb);

    Euler().Kfmrh(a, b->LoopRing());
    Euler().Mekr(ha, hb, nullptr);
    znArray<znSurface*> result;
    result.Append(a->Surface());
    znHalfEdge* const stop = hb->Prev();
    for (;;) {
        ha = ha->Next();
        hb = hb->Prev()->Mate()->Prev();
        if (ha == stop) break;
        Euler().Mef(ha, hb, nullptr);
        result.Append(ha->Face()->Surface());
    }
    return result;
}
