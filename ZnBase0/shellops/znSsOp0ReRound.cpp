// Re-rounding a linked pair: the marks an edit left on the polygon shell spread over the
// loops around them, the rounding core runs over the marked vertices alone, and the
// partner's vertices and edges there are rebuilt. Everything else of the partner stays as
// the last rounding left it, so a drag step on a large mesh costs what its neighbourhood
// costs.
#include <vector>

#include "znAtData.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znSsOp0Edit.h"
#include "znSsOp0Link.h"
#include "znSsOp0Round.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znRndOp0";
constexpr int kLineOutOfReach = 416;

// Takes a stored vector off the element; false when it has none.
bool TakeVector(znElem* elem, const char* name, znVector& out) {
    const znAtDataPtr value = elem->RemoveAttr(name, 0);
    if (!value || value->ValueType() != 3 || value->Count() < 1) return false;
    out = static_cast<const znVector*>(value->Data())[0];
    return true;
}

// The marked vertices of both lists, partner beside partner.
struct MarkedPair {
    znVertex* polygon;
    znVertex* gregory;
};

std::vector<MarkedPair> MarkedPairs(const znShell* polygon, const znShell* gregory) {
    std::vector<MarkedPair> pairs;
    std::vector<znVertex*> partners;
    znroundlink::ForEachMarked(polygon, [&](znVertex* v) { pairs.push_back({v, nullptr}); });
    znroundlink::ForEachMarked(gregory, [&](znVertex* v) { partners.push_back(v); });
    // The lists grow together; a shorter partner list would be a broken pair, and the
    // vertices without partners are left as they are.
    if (partners.size() < pairs.size()) pairs.resize(partners.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i].gregory = partners[i];
    return pairs;
}

// An edge of the partner to rebuild, with the tangents at its first and second
// half-edges' vertices.
struct CurveJob {
    znEdge* edge;
    znVector t0;
    znVector t1;
};

// The job for the partner edge of polygon half-edge x (partner half-edge y), or false when
// the edge was taken from its other end. An end whose vertex was not marked has no vector
// and keeps the tangent of the partner's curve as it is now, before any vertex moves: a
// straight edge's tangent is its chord, which the moves change.
bool TakeCurveJob(znHalfEdge* x, znHalfEdge* y, CurveJob& job) {
    znVector atX, atMate;
    const bool hasX = TakeVector(x, znroundlink::kRoundTangent, atX);
    const bool hasMate = TakeVector(x->Mate(), znroundlink::kRoundTangent, atMate);
    if (!hasX) return false;
    znEdge* const w = y->Edge();
    const bool yFirst = w->FirstHalfEdge() == y;
    if (!hasMate) {
        const znCurve* c = w->Curve();
        znVector kept;
        if (c != nullptr) {
            if (yFirst) {
                c->EndTangent(&kept);
                kept = -kept;
            } else {
                c->StartTangent(&kept);
            }
        }
        atMate = kept;
    }
    job.edge = w;
    job.t0 = yFirst ? atX : atMate;
    job.t1 = yFirst ? atMate : atX;
    return true;
}

void TieJob(znEuler& euler, const CurveJob& job) {
    const znVector P0 = job.edge->FirstHalfEdge()->Vertex()->Position();
    const znVector P1 = job.edge->SecondHalfEdge()->Vertex()->Position();
    if ((P1 - P0 - job.t0).IsZero() && (P0 - P1 - job.t1).IsZero()) {
        euler.TieCurve(job.edge, nullptr);
        return;
    }
    const znVector cps[4] = {P0, P0 + job.t0 / 3.0, P1 + job.t1 / 3.0, P1};
    znCurve curve;
    curve.SetBezier(cps, 0.0);
    euler.TieCurve(job.edge, &curve);
}

// Both lists back to empty; the partner references stay.
void ClearMarks(znShell* polygon, znShell* gregory, const std::vector<MarkedPair>& pairs) {
    using namespace znroundlink;
    Link link;
    if (!Read(polygon, kShellLink, link) || link.next == kEnd || link.next == kUnmarked) return;
    Write(polygon, kShellLink, {gregory->Id(), kEnd});
    Write(gregory, kShellLink, {polygon->Id(), kEnd});
    for (const MarkedPair& p : pairs) {
        Write(p.polygon, kVertexLink, {p.gregory->Id(), kUnmarked});
        Write(p.gregory, kVertexLink, {p.polygon->Id(), kUnmarked});
    }
}

}  // namespace

znArray<znSurface*> znroundlink::MarkedLoopPoints(znShell* shell) {
    znArray<znSurface*> touched;
    // A vertex shares a corner point with every vertex of the loops around it, so moving
    // it changes their rounding too. Marks pushed by this walk go to the head and are not
    // visited by it.
    std::vector<znVertex*> marked;
    ForEachMarked(shell, [&](znVertex* v) { marked.push_back(v); });
    std::vector<znHalfEdge*> fan;
    for (znVertex* v : marked) {
        znround::Fan(v, fan);
        for (znHalfEdge* h : fan) {
            znHalfEdge* l = h;
            do {
                znSsOp0::UpdateRndLists(l->Vertex());
                l = l->Next();
            } while (l != h);
        }
    }
    // The faces already reported carry a mark until the walk is over, however it ends.
    znSsOp0Edit::Mark reported("F%");
    std::vector<znHalfEdge*> partnerFan;
    ForEachMarked(shell, [&](znVertex* v) {
        Link link;
        Read(v, kVertexLink, link);
        const znVertex* pv = VertexById(shell, link.partner);
        znround::Fan(v, fan);
        if (pv != nullptr) znround::Fan(pv, partnerFan); else partnerFan.clear();
        for (std::size_t k = 0; k < fan.size(); ++k) {
            znLoop* const loop = fan[k]->Loop();
            if (!loop->GetAttr(znround::kLoopCentre))
                znround::SetVector(loop, znround::kLoopCentre, loop->Center());
            znFace* const face = loop->Face();
            if (face == nullptr || face->Surface() == nullptr || reported.On(face)) continue;
            reported.Set(face);
            const znFace* partnerFace =
                k < partnerFan.size() ? partnerFan[k]->Loop()->Face() : nullptr;
            if (partnerFace != nullptr && partnerFace->Surface() != nullptr)
                touched.Append(partnerFace->Surface());
        }
    });
    return touched;
}

void znSsOp0::MakeRoundCurves(znShell* polygon, znShell* gregory) {
    znEuler& euler = *zn_World->Euler();
    const std::vector<MarkedPair> pairs = MarkedPairs(polygon, gregory);
    std::vector<CurveJob> jobs;
    std::vector<znHalfEdge*> fan, partnerFan;
    for (const MarkedPair& p : pairs) {
        znround::Fan(p.polygon, fan);
        znround::Fan(p.gregory, partnerFan);
        for (std::size_t k = 0; k < fan.size() && k < partnerFan.size(); ++k) {
            fan[k]->Loop()->RemoveAttr(znround::kLoopCentre, 0);
            CurveJob job;
            if (TakeCurveJob(fan[k], partnerFan[k], job)) jobs.push_back(job);
        }
    }
    for (const MarkedPair& p : pairs) {
        znVector H;
        if (!TakeVector(p.polygon, znroundlink::kRoundPosition, H)) continue;
        znPoint point;
        point.SetPosition(H, 0.0);
        euler.TiePoint(p.gregory, &point);
    }
    for (const CurveJob& job : jobs)
        TieJob(euler, job);
    ClearMarks(polygon, gregory, pairs);
}

znArray<znSurface*> znSsOp0::ReRoundShell(znSs* polygonShape) {
    // The same checks as unlinking, before any change.
    znShell* const gregory = znroundlink::CheckedPartner(polygonShape);
    znShell* const polygon = polygonShape->Shell();
    if (!znround::WithinRoundReach(polygon)) throw znErrInvVector(kUnit, kLineOutOfReach);
    znArray<znSurface*> touched = RoundLoopPoints(polygon, 1);
    MakeRoundPositions(polygon, 1);
    MakeRoundCurves(polygon, gregory);
    return touched;
}
