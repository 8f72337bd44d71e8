// The Euler operators on faces and loops: making and killing faces and rings, moving rings
// between faces and turning edges, with the surfaces of split faces and the placement of the
// inner loops that a split or a merge leaves behind.
#include <vector>

#include "znAtData.h"
#include "znBasic.h"
#include "znEdge.h"
#include "znEuler0.h"
#include "znEuler0TopoImpl.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

using namespace eutopo;

namespace {

std::vector<znLoop*> LoopsOf(znFace* face) {
    std::vector<znLoop*> out;
    znLoop* head = face->LoopRing();
    if (head == nullptr) return out;
    znLoop* l = head;
    do {
        out.push_back(l);
        l = static_cast<znLoop*>(l->RingNext());
    } while (l != head);
    return out;
}

int LoopCount(znFace* face) {
    return static_cast<int>(LoopsOf(face).size());
}

// Moves the loop into face: an inner loop of another face becomes an inner loop of face,
// a loop of face itself becomes its outer loop.
void MoveRing(znLoop* loop, znFace* face) {
    Basic().Mrklp(loop);
    Basic().Ringmv(loop, face, nullptr);
}

// After a face split off a part of an inner loop: the part that stayed is the face's outer
// boundary unless its orientation marks it as a hole.
void FixOuterAfterSplit(znFace* f, znFace* made, znLoop* remaining) {
    znLoop* outer = f->OuterLoop();
    if (remaining == outer || remaining->Orientation() == 2) return;
    MoveRing(remaining, f);
    MoveRing(outer, made);
    MoveRing(outer, made);
}

void FixOuterAfterKemr(znFace* face, znLoop* kept, znLoop* made) {
    if (face->OuterLoop() != kept || kept->Orientation() == 1 || made->Orientation() != 1) return;
    MoveRing(made, face);
}

void DoMef(znHalfEdge* a, znHalfEdge* b, const znCurve* curve) {
    znBasic& basic = Basic();
    znFace* f = a->Face();
    basic.Mrkhflp(a);
    basic.Mrkhfvx(a);
    basic.Mrkhfvx(b);
    basic.Mef(a, b);
    znHalfEdge* h1 = b->Prev();
    znHalfEdge* h2 = h1->Mate();
    basic.Tcv3(h1->Edge(), znEuler0::NewCurveLike(curve));
    znHalfEdge* stay = h1->Face() == f ? h1 : h2;
    znFace* made = stay == h1 ? h2->Face() : h1->Face();
    if (f->Surface() == nullptr) return;
    basic.Tsf3(made, znEuler0::NewSurfaceLike(f->Surface()));
    FixOuterAfterSplit(f, made, stay->Loop());
    MoveInnerLoops(f, made, stay->Loop(), true);
}

void DoKemr(znHalfEdge* he, znHalfEdge* o, znCurve* curveOut) {
    znBasic& b = Basic();
    znEdge* e = he->Edge();
    znFace* face = he->Face();
    znLoop* kept = he->Loop();
    if (e->FirstHalfEdge() != he) b.Xchghf(e);
    CopyCurveOut(e, curveOut);
    DropCurve(e->Curve());
    b.Mrked(e, 0);
    b.Mrkhflp(he);
    b.Mrkhfvx(he);
    b.Mrkhfvx(o);
    b.Kemr(he, o);
    // The loop the kill splits off heads the face's loop ring.
    if (face->Surface() != nullptr) FixOuterAfterKemr(face, kept, face->LoopRing());
}

void DoMekr(znHalfEdge* he, znHalfEdge* o, const znCurve* curve) {
    znBasic& b = Basic();
    znFace* face = he->Face();
    if (o->Loop() == face->OuterLoop()) MoveRing(he->Loop(), face);
    b.Mrkhflp(he);
    b.Mrkhflp(o);
    b.Mrkhfvx(he);
    b.Mrkhfvx(o);
    b.Mrklp(o->Loop());
    b.Mekr(he, o);
    b.Tcv3(o->Prev()->Edge(), znEuler0::NewCurveLike(curve));
}

// 0 none, 1 SS, 2 CS: shells can only merge when this and the kind agree.
int ShapeType(const znShell* shell) {
    const znShapeElem* s = shell->Shape();
    if (s == nullptr) return 0;
    return s->Type() == ZN_KIND_SS ? 1 : 2;
}

void KillShapeOf(znShell* shell) {
    znBasic& b = Basic();
    znShapeElem* s = shell->Shape();
    if (s->Type() == ZN_KIND_SS) {
        auto* ss = static_cast<znSs*>(s);
        b.Dss(ss);
        b.Dtyss(ss);
        b.Mrkss(ss);
        b.Kss(ss);
    } else {
        auto* cs = static_cast<znCs*>(s);
        b.Dcs(cs);
        b.Dtycs(cs);
        b.Mrkcs(cs);
        b.Kcs(cs);
    }
}

void DoKfmrh(znFace* f, znLoop* l) {
    znBasic& b = Basic();
    znFace* fl = l->Face();
    znShell* keep = f->Shell();
    znShell* gone = fl->Shell();
    if (keep != gone) {
        if (gone->Group() != keep->Group()) {
            if (gone->Group() != nullptr) b.Relshl(gone->Group(), gone);
            if (keep->Group() != nullptr) b.Addshl(keep->Group(), gone);
        }
        KillShapeOf(gone);
        b.Mrkshl(gone);
        znFace* head = gone->FaceRing();
        b.Mrkfc(head, 0);
        b.Mrgshl(keep, head);
    }
    DropSurface(fl->Surface());
    b.Mrkfc(fl, 0);
    b.Kfmrh(f, l);
}

znFace* DoMfkrh(znLoop* l) {
    znBasic& b = Basic();
    znFace* f = l->Face();
    znShell* shell = f->Shell();
    b.Mrklp(l);
    // The raw operation answers the face that held the loop; the loop now leads the new one.
    b.Mfkrh(l);
    znFace* made = l->Face();
    if (f->Surface() != nullptr) b.Tsf3(made, znEuler0::NewSurfaceLike(f->Surface(), 1));
    if (znEuler0::SeparateShell(made) == 1) {
        znShell* part = made->Shell();
        znShapeElem* shape = shell->Shape();
        znModel* model = CurrentModel();
        if (shape->Type() == ZN_KIND_SS) {
            znSs* ss = b.Mss(model);
            b.Ttyss(ss, shape->ShapeKind());
            b.Tss(part, ss);
        } else {
            znCs* cs = b.Mcs(model);
            b.Ttycs(cs, shape->ShapeKind());
            b.Tcs(part, cs);
        }
    }
    return f;
}

}  // namespace

namespace eutopo {

void MoveInnerLoops(znFace* from, znFace* to, znLoop* except, bool classify) {
    if (classify && (from->Surface() == nullptr || to->Surface() == nullptr)) return;
    for (znLoop* l : LoopsOf(from)) {
        if (l == except || l == from->OuterLoop()) continue;
        if (classify && znEuler0::ClassifyLoop(to, l) != 2) continue;
        MoveRing(l, to);
    }
}

void DoKef(znHalfEdge* he, znHalfEdge* o, znCurve* curveOut) {
    znBasic& b = Basic();
    znEdge* e = he->Edge();
    znFace* fh = he->Face();
    znFace* fo = o->Face();
    znLoop* lo = o->Loop();
    if (e->FirstHalfEdge() != he) b.Xchghf(e);
    CopyCurveOut(e, curveOut);
    MoveInnerLoops(fo, fh, lo, false);
    if (lo != fo->OuterLoop()) {
        znLoop* outer = fo->OuterLoop();
        MoveRing(lo, fo);
        MoveRing(outer, fh);
        MoveRing(outer, fh);
    }
    DropCurve(e->Curve());
    DropSurface(fo->Surface());
    b.Mrkfc(fo, 0);
    b.Mrked(e, 0);
    b.Mrkhflp(he);
    b.Mrkhflp(o);
    b.Mrkhfvx(he);
    b.Mrkhfvx(o);
    b.Kef(he, o);
}

}  // namespace eutopo

int znEuler0::ClassifyLoop(znFace* face, znLoop* loop) {
    const znSurface* s = face != nullptr ? face->Surface() : nullptr;
    if (s == nullptr || loop == nullptr) return 0;
    int result = 1;
    znHalfEdge* first = loop->FirstHalfEdge();
    znHalfEdge* h = first;
    do {
        const znPoint* p = h->Vertex()->Point();
        if (p != nullptr) {
            const int r = s->ContainsPoint(*p, nullptr);
            if (r == 0) return 0;
            if (r == 2) result = 2;
        }
        h = h->Next();
    } while (h != first);
    return result;
}

// ---- MEF, KEF -------------------------------------------------------------------------------

void znEuler0::Mef(znHalfEdge* a, znHalfEdge* b, const znCurve* c) {
    Require(IsCurrent(a) && IsCurrent(b), 1955);
    Require(a->Loop() == b->Loop(), 1960);
    const CurveArg curve(c, a->Vertex()->Point(), b->Vertex()->Point(), 1965, 1973, 1990, 1994);
    RunMef(a, b, [&] { DoMef(a, b, curve.Get()); });
}

void znEuler0::Kef(znHalfEdge* he, znHalfEdge* o, znCurve* curve) {
    Require(IsCurrent(he) && IsCurrent(o), 2037);
    Require(he->Edge() != nullptr, 2042);
    Require(he != o, 2047);
    Require(o->Edge() == he->Edge(), 2051);
    Require(he->Loop() != o->Loop(), 2055);
    znFace* fh = he->Face();
    znFace* fo = o->Face();
    Require(fh != fo, 2059);
    Require(he->Loop() == fh->OuterLoop() || o->Loop() == fo->OuterLoop(), 2069);
    znSurface* s1 = fh->Surface();
    znSurface* s2 = fo->Surface();
    // Asked once: the hooks are told the same of o's face, which nothing below changes.
    const int d2 = fo->IsDegenerate();
    Require(!(s1 == nullptr && s2 != nullptr && d2 == 0), 2082);
    Require(!(s1 != nullptr && s2 == nullptr && d2 == 0), 2088);
    if (HigherLevelCurrent() && s1 != nullptr && s2 != nullptr) {
        const bool bothOwned = s1->IsOwned() && s2->IsOwned();
        const bool sameFree = !s1->IsOwned() && !s2->IsOwned() &&
                              s1->IsReversed() == s2->IsReversed() && s1->IsSame(*s2, 1) == 1;
        Require(bothOwned || sameFree, 2101);
    }
    RunKef(he, o, [&] {
        // A lone half-edge cannot lead the merged loop: a strut from a split vertex gives
        // its loop a second half-edge for the kill, and goes again afterwards.
        znEdge* strut = nullptr;
        if (he->Next() == he && o->Next() != o) {
            DoSvme(o, he);
            strut = o->Prev()->Edge();
        }
        DoKef(he, o, curve);
        if (strut != nullptr) {
            znHalfEdge* x = strut->FirstHalfEdge();
            if (x->Prev() != x->Mate()) x = x->Mate();
            DoKev(x, nullptr, nullptr);
        }
    }, d2);
}

// ---- KEMR, MEKR -----------------------------------------------------------------------------

void znEuler0::Kemr(znHalfEdge* he, znHalfEdge* o, znCurve* curve) {
    Require(IsCurrent(he) && IsCurrent(o), 2144);
    Require(he->Edge() != nullptr, 2149);
    Require(he != o, 2154);
    Require(o->Edge() == he->Edge(), 2158);
    Require(he->Loop() == o->Loop(), 2162);
    RunKemr(he, o, [&] { DoKemr(he, o, curve); });
}

void znEuler0::Mekr(znHalfEdge* he, znHalfEdge* o, const znCurve* c) {
    Require(IsCurrent(he) && IsCurrent(o), 2188);
    Require(he->Loop() != o->Loop(), 2193);
    Require(he->Face() == o->Face(), 2197);
    const CurveArg curve(c, he->Vertex()->Point(), o->Vertex()->Point(), 2202, 2210, 2228, 2232);
    RunMekr(he, o, [&] { DoMekr(he, o, curve.Get()); });
}

// ---- KFMRH, MFKRH ---------------------------------------------------------------------------

void znEuler0::Kfmrh(znFace* f, znLoop* l) {
    znFace* fl = l != nullptr ? l->Face() : nullptr;
    Require(IsCurrent(f) && IsCurrent(fl), 2272);
    Require(f != fl, 2277);
    Require(fl->LoopRing() == l && LoopCount(fl) == 1, 2281);
    znShell* sf = f->Shell();
    znShell* sl = fl->Shell();
    // Merging shells needs the shape elements to carry over; shells without one are not
    // handled at this level.
    Require(sf->Shape() != nullptr && sl->Shape() != nullptr, 2286);
    if (sf != sl) {
        Require(ShapeType(sf) == ShapeType(sl), 2290);
        const int k1 = sf->Shape()->ShapeKind();
        const int k2 = sl->Shape()->ShapeKind();
        Require(!(ShapeType(sf) == 1 && k1 != k2), 2295);
        Require(!(ShapeType(sf) == 2 && k1 != k2), 2300);
    }
    znSurface* s1 = f->Surface();
    znSurface* s2 = fl->Surface();
    Require(!(s1 == nullptr && s2 != nullptr), 2311);
    Require(!(s1 != nullptr && s2 == nullptr), 2314);
    if (s1 != nullptr && s2 != nullptr && HigherLevelCurrent() &&
        !(s1->IsOwned() && s2->IsOwned())) {
        Require(!s1->IsOwned() && !s2->IsOwned() && s1->IsReversed() != s2->IsReversed() &&
                    s1->IsSame(*s2, 1) == 1,
                2325);
    }
    RunKfmrh(f, l, [&] { DoKfmrh(f, l); });
}

znFace* znEuler0::Mfkrh(znLoop* l) {
    znFace* f = l != nullptr ? l->Face() : nullptr;
    Require(IsCurrent(f), 2356);
    Require(LoopCount(f) > 1, 2361);
    Require(f->OuterLoop() != l, 2365);
    // The part a new face may cut off becomes a shell of its own, which needs the shape
    // element of the shell it came from.
    Require(f->Shell()->Shape() != nullptr, 2369);
    return RunMfkrh(l, [&] { return DoMfkrh(l); });
}

// ---- RINGMV, XCHGHF -------------------------------------------------------------------------

void znEuler0::Ringmv(znLoop* l1, znLoop* l2) {
    znFace* f1 = l1 != nullptr ? l1->Face() : nullptr;
    znFace* f2 = l2 != nullptr ? l2->Face() : nullptr;
    Require(IsCurrent(f1) && IsCurrent(f2), 2394);
    Require(l1 != l2, 2399);
    Require(f1 == f2, 2403);
    Require(f1->Surface() == nullptr, 2407);
    Require(f1->OuterLoop() == l1, 2411);
    Require(f1->OuterLoop() != l2, 2415);
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeRingmv(l1, l2); });
    MoveRing(l2, f1);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterRingmv(l1, l2); });
}

void znEuler0::Xchghf(znEdge* e) {
    Require(IsCurrent(e), 2439);
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeXchghf(e); });
    Basic().Xchghf(e);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterXchghf(e); });
}
