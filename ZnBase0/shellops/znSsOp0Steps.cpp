// The loop step that revolution and the sweeps share, and their handling of a profile
// shell: shape kind, the side that moves, caps.
#include "znSsOp0Steps.h"

#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znLoop.h"
#include "znModuleAccess.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znSsOp0Gen";

constexpr int kLineCsKind = 2221;
constexpr int kLineFaces = 2222;
constexpr int kLineCapFill = 2223;

// Adds the edge from h's start vertex to its place, unless a pole may stay there and
// does; answers whether it stayed.
bool Trail(znHalfEdge* h, bool poleAllowed, const znsteps::LoopMotion& motion) {
    const znVertex* v = h->Vertex();
    const znVector m = v->Position();
    const znVector o = motion.Place(m);
    if (poleAllowed && (o - m).IsZero() != 0) return true;
    znCurve trail;
    const bool curved = motion.TrailCurve(m, o, &trail);
    const znPoint p = motion.NewPoint(v, o);
    Euler().Mev(h, &p, curved ? &trail : nullptr);
    return false;
}

// The side face along h, between the trails at its two ends (or the poles there), closed
// by h's edge moved; it becomes part of the shape.
void Side(znHalfEdge* h, bool fromPole, bool toPole, const znsteps::LoopMotion& motion) {
    znCurve moved;
    const bool curved = znsteps::CurveAlong(h, &moved);
    if (curved) motion.Carry(&moved);
    znEuler& euler = Euler();
    euler.Mef(fromPole ? h : h->Prev(), toPole ? h->Next() : h->Next()->Next(),
              curved ? &moved : nullptr);
    znSurface empty;
    euler.TieSurface(h->Face(), &empty);
}

bool Fillable(znFace* face) {
    znSurface trial;
    face->MakeSurface(trial, 1, 0);
    return trial.Data() != nullptr && trial.IsOwned() == 0;
}

}  // namespace

namespace znsteps {

znPoint LoopMotion::NewPoint(const znVertex* vertex, const znVector& place) const {
    znPoint p;
    const znPoint* old = vertex->Point();
    p.SetPosition(place, old != nullptr ? old->Tolerance() : 0.0);
    return p;
}

bool CurveAlong(const znHalfEdge* h, znCurve* out) {
    const znCurve* curve = h->Edge()->Curve();
    if (curve == nullptr || curve->IsOwned() != 0 || curve->Data() == nullptr) return false;
    *out = curve->Copy(-1.0);
    if (h->Edge()->FirstHalfEdge() != h) *out = out->ReversedCopy();
    return true;
}

void StepLoop(znHalfEdge*& first, znHalfEdge*& second, int closed, const LoopMotion& motion) {
    const bool poles = closed == 0 && motion.KeepsPoles();
    znHalfEdge* h = closed != 0 ? first->Next() : first;
    const bool startPole = Trail(h, poles, motion);
    bool endPole = false;
    while (h != second) {
        // The trail at the far end of h comes first: h's next is then that trail, and the
        // half-edge after it leaves the moved vertex.
        endPole = Trail(h->Next(), poles && h->Next() == second, motion);
        const bool fromPole = startPole && h == first;
        Side(h, fromPole, endPole, motion);
        // The moved copy of first: the side's new edge, seen from the other loop.
        if (h == first) first = fromPole ? h->Prev()->Mate() : h->Prev()->Prev()->Mate();
        if (endPole) {
            h = second;
            break;
        }
        h = h->Next()->Mate()->Next();
    }
    if (closed != 0) {
        // The trail at the closing edge's end was the first one made.
        Side(h, false, false, motion);
        first = h->Prev()->Prev()->Mate();
        second = first;
    } else if (!endPole) {
        second = h->Prev();
    }
}

int SsKindForProfile(const znCs* profile) {
    const int kind = profile->ShapeKind();
    if (kind != 0 && kind != 1) throw znErrInvCsType(kUnit, kLineCsKind);
    return kind;
}

void RefuseFaces() {
    throw znErrInvCvSeq(kUnit, kLineFaces);
}

int LoopCount(const znFace* face) {
    int n = 0;
    for (const znLoop* l = face->LoopRing(); l != nullptr; l = l->Next())
        ++n;
    return n;
}

void TieCaps(znFace* moved, znFace* kept, znSurface** movedOut, znSurface** keptOut) {
    if (!Fillable(moved) || !Fillable(kept)) throw znErrNoIntpl(kUnit, kLineCapFill);
    znSurface empty;
    Euler().TieSurface(moved, &empty);
    Euler().TieSurface(kept, &empty);
    if (movedOut != nullptr) *movedOut = moved->Surface();
    if (keptOut != nullptr) *keptOut = kept->Surface();
}

void TieBareFaces(znShell* shell) {
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() != nullptr) continue;
        if (!Fillable(f)) throw znErrNoIntpl(kUnit, kLineCapFill);
        znSurface empty;
        Euler().TieSurface(f, &empty);
    }
}

}  // namespace znsteps
