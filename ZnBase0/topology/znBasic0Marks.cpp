// The ring-head marks: each makes an element the head of a ring of its owner and records
// the move, so that the operations that find their operands at ring heads replay in step.
// Marking the head records nothing. The marks stamp nothing.
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znGeomData.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

using namespace znbasic0;

namespace {

// A missing element or an element outside any ring.
constexpr int kLineGroup = 41;
constexpr int kLineShell = 72;
constexpr int kLineFace = 103;
constexpr int kLineEdge = 134;
constexpr int kLineVertex = 165;
constexpr int kLineLoop = 196;
constexpr int kLineHalfEdgeLoop = 227;
constexpr int kLineHalfEdgeVertex = 258;
constexpr int kLineSs = 289;
constexpr int kLineCs = 320;
constexpr int kLineSurface = 340;
constexpr int kLineCurve = 360;
constexpr int kLinePoint = 390;
constexpr int kLineSurfaceData = 420;
constexpr int kLineCurveData = 430;
constexpr int kLinePointData = 460;
// A curve that is not owned and whose data lies in a parameter space; a point whose data
// does.
constexpr int kLineParametricCurve = 381;
constexpr int kLineParametricPoint = 408;

int IdOf(const znElem* elem) {
    return elem != nullptr ? elem->Id() : 0;
}

// Exchanges the places of x and the head h in their ring, so that the ring read from x
// has the order it had read from h, with the two exchanged. The exchange is its own
// inverse.
void ExchangePlaces(znRingNode* x, znRingNode* h, znElem* owner) {
    if (x->RingNext() == h) {
        if (h->RingNext() == x) return;  // a ring of two reads the same either way
        x->Unlink();
        znRingNode* at = h;
        x->Link(&at, owner);
    } else if (h->RingNext() == x) {
        h->Unlink();
        znRingNode* at = x;
        h->Link(&at, owner);
    } else {
        znRingNode* beforeX = x->RingPrev();
        znRingNode* beforeH = h->RingPrev();
        x->Unlink();
        h->Unlink();
        znRingNode* at = beforeX;
        h->Link(&at, owner);
        at = beforeH;
        x->Link(&at, owner);
    }
}

// Moves the head of a ring to elem and records the move; returns the previous head.
// When the record cannot be made the head goes back and the failure passes on.
template <class T, class RecordFn>
T* MarkRingHead(znModel* model, int op, znRingNode** head, znElem* owner, T* elem, int relink,
                RecordFn record) {
    T* previous = static_cast<T*>(*head);
    if (previous == elem) return elem;
    CheckRecordable(model, op);
    const auto move = [&](T* to, T* from) {
        if (relink != 0 && from != nullptr) ExchangePlaces(to, from, owner);
        *head = to;
    };
    move(elem, previous);
    if (znHistory* history = model != nullptr ? model->History() : nullptr) {
        try {
            record(*history, elem->Id(), IdOf(previous));
        } catch (...) {
            move(previous, elem);
            throw;
        }
    }
    return previous;
}

// Makes elem the element its data names as the head of the ring of elements sharing it,
// and records the move; returns the previous head. Only the data's head moves.
template <class T, class RecordFn>
T* MarkDataHead(znModel* model, int op, T* elem, RecordFn record) {
    znGeomData* data = elem->GeomData();
    T* previous = static_cast<T*>(static_cast<znGeomElem*>(data->Ring()));
    if (previous == elem) return elem;
    CheckRecordable(model, op);
    data->SetRing(elem);
    if (znHistory* history = model->History()) {
        try {
            record(*history, elem->Id(), IdOf(previous));
        } catch (...) {
            data->SetRing(previous);
            throw;
        }
    }
    return previous;
}

}  // namespace

znGroup* znBasic0::Mrkgrp(znGroup* group) {
    Require(group != nullptr && group->Model() != nullptr, kList, kLineGroup);
    znModel* model = group->Model();
    return MarkRingHead(model, ZN_OP_MRKGRP, model->GroupRingAddress(), model, group, 0,
                        [](znHistory& h, int head, int prev) { h.AddMrkgrp(head, prev); });
}

znShell* znBasic0::Mrkshl(znShell* shell) {
    Require(shell != nullptr && shell->Model() != nullptr, kList, kLineShell);
    znModel* model = shell->Model();
    return MarkRingHead(model, ZN_OP_MRKSHL, model->ShellRingAddress(), model, shell, 0,
                        [](znHistory& h, int head, int prev) { h.AddMrkshl(head, prev); });
}

znFace* znBasic0::Mrkfc(znFace* face, int relink) {
    Require(face != nullptr && face->Shell() != nullptr, kList, kLineFace);
    znShell* shell = face->Shell();
    return MarkRingHead(
        shell->Model(), ZN_OP_MRKFC, shell->FaceRingAddress(), shell, face, relink,
        [relink](znHistory& h, int head, int prev) { h.AddMrkfc(head, prev, relink); });
}

znEdge* znBasic0::Mrked(znEdge* edge, int relink) {
    Require(edge != nullptr && edge->Shell() != nullptr, kList, kLineEdge);
    znShell* shell = edge->Shell();
    return MarkRingHead(
        shell->Model(), ZN_OP_MRKED, shell->EdgeRingAddress(), shell, edge, relink,
        [relink](znHistory& h, int head, int prev) { h.AddMrked(head, prev, relink); });
}

znVertex* znBasic0::Mrkvx(znVertex* vertex, int relink) {
    Require(vertex != nullptr && vertex->Shell() != nullptr, kList, kLineVertex);
    znShell* shell = vertex->Shell();
    return MarkRingHead(
        shell->Model(), ZN_OP_MRKVX, shell->VertexRingAddress(), shell, vertex, relink,
        [relink](znHistory& h, int head, int prev) { h.AddMrkvx(head, prev, relink); });
}

znLoop* znBasic0::Mrklp(znLoop* loop) {
    Require(loop != nullptr && loop->Face() != nullptr && loop->Face()->Shell() != nullptr, kList,
            kLineLoop);
    znFace* face = loop->Face();
    return MarkRingHead(face->Shell()->Model(), ZN_OP_MRKLP, face->LoopRingAddress(), face, loop, 0,
                        [](znHistory& h, int head, int prev) { h.AddMrklp(head, prev); });
}

znHalfEdge* znBasic0::Mrkhflp(znHalfEdge* he) {
    znModel* model = he != nullptr && he->Loop() != nullptr ? ModelOf(he) : nullptr;
    Require(model != nullptr, kList, kLineHalfEdgeLoop);
    znLoop* loop = he->Loop();
    znHalfEdge* previous = loop->FirstHalfEdge();
    if (previous == he) return he;
    CheckRecordable(model, ZN_OP_MRKHFLP);
    loop->SetFirstHalfEdge(he);
    if (znHistory* history = model->History()) {
        try {
            history->AddMrkhflp(he->Id(), IdOf(previous));
        } catch (...) {
            loop->SetFirstHalfEdge(previous);
            throw;
        }
    }
    return previous;
}

znHalfEdge* znBasic0::Mrkhfvx(znHalfEdge* he) {
    znModel* model = ModelOf(he);
    Require(model != nullptr, kList, kLineHalfEdgeVertex);
    znVertex* v = he->Vertex();
    znHalfEdge* previous = v->HalfEdge();
    if (previous == he) return he;
    CheckRecordable(model, ZN_OP_MRKHFVX);
    v->SetHalfEdge(he);
    if (znHistory* history = model->History()) {
        try {
            history->AddMrkhfvx(he->Id(), IdOf(previous));
        } catch (...) {
            v->SetHalfEdge(previous);
            throw;
        }
    }
    return previous;
}

znSs* znBasic0::Mrkss(znSs* ss) {
    znModel* model = ModelOf(ss);
    Require(model != nullptr, kList, kLineSs);
    return MarkRingHead(model, ZN_OP_MRKSS, model->RingHeadForKind(ZN_KIND_SS), model, ss, 0,
                        [](znHistory& h, int head, int prev) { h.AddMrkss(head, prev); });
}

znCs* znBasic0::Mrkcs(znCs* cs) {
    znModel* model = ModelOf(cs);
    Require(model != nullptr, kList, kLineCs);
    return MarkRingHead(model, ZN_OP_MRKCS, model->RingHeadForKind(ZN_KIND_CS), model, cs, 0,
                        [](znHistory& h, int head, int prev) { h.AddMrkcs(head, prev); });
}

znSurface* znBasic0::Mrksf(znSurface* surface) {
    znModel* model = ModelOf(surface);
    Require(model != nullptr, kList, kLineSurface);
    return MarkRingHead(model, ZN_OP_MRKSF, model->ListHead(surface), model, surface, 0,
                        [](znHistory& h, int head, int prev) { h.AddMrksf(head, prev); });
}

znCurve* znBasic0::Mrkcv(znCurve* curve) {
    znModel* model = ModelOf(curve);
    Require(model != nullptr, kList, kLineCurve);
    Require(curve->IsOwned() || curve->SpaceType() == znGeomData::kSpace3D, kList,
            kLineParametricCurve);
    return MarkRingHead(model, ZN_OP_MRKCV, model->ListHead(curve), model, curve, 0,
                        [](znHistory& h, int head, int prev) { h.AddMrkcv(head, prev); });
}

znPoint* znBasic0::Mrkpt(znPoint* point) {
    znModel* model = ModelOf(point);
    Require(model != nullptr, kList, kLinePoint);
    Require(point->SpaceType() == znGeomData::kSpace3D, kList, kLineParametricPoint);
    return MarkRingHead(model, ZN_OP_MRKPT, model->ListHead(point), model, point, 0,
                        [](znHistory& h, int head, int prev) { h.AddMrkpt(head, prev); });
}

znSurface* znBasic0::Mrksd(znSurface* surface) {
    znModel* model = ModelOf(surface);
    Require(model != nullptr, kList, kLineSurfaceData);
    // An owned surface's data caches its face's geometry and is shared with nobody.
    if (surface->GeomData() == nullptr || surface->IsOwned()) return surface;
    Require(surface->DataNext() != nullptr, kList, kLineSurfaceData);
    return MarkDataHead(model, ZN_OP_MRKSD, surface,
                        [](znHistory& h, int head, int prev) { h.AddMrksd(head, prev); });
}

znCurve* znBasic0::Mrkcd(znCurve* curve) {
    znModel* model = ModelOf(curve);
    Require(model != nullptr, kList, kLineCurveData);
    // An owned curve's data caches its edge's line and is shared with nobody.
    if (curve->GeomData() == nullptr || curve->IsOwned()) return curve;
    Require(curve->DataNext() != nullptr, kList, kLineCurveData);
    return MarkDataHead(model, ZN_OP_MRKCD, curve,
                        [](znHistory& h, int head, int prev) { h.AddMrkcd(head, prev); });
}

znPoint* znBasic0::Mrkpd(znPoint* point) {
    znModel* model = ModelOf(point);
    Require(model != nullptr && point->GeomData() != nullptr && point->DataNext() != nullptr, kList,
            kLinePointData);
    return MarkDataHead(model, ZN_OP_MRKPD, point,
                        [](znHistory& h, int head, int prev) { h.AddMrkpd(head, prev); });
}
