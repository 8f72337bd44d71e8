// The Euler operators on vertices and edges: making and killing edges with their vertices,
// splitting and joining vertices, and the curve and point upkeep that goes with them.
#include <memory>

#include "znBasic.h"
#include "znEdge.h"
#include "znElemAttrs.h"
#include "znEps.h"
#include "znEuler0.h"
#include "znEuler0TopoImpl.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVector.h"
#include "znVertex.h"
#include "znWorld.h"

namespace eutopo {

znBasic& Basic() {
    znBasic* basic = zn_World != nullptr ? zn_World->Basic() : nullptr;
    if (basic == nullptr) throw znErrNoModule(kUnit, 1290);
    return *basic;
}

bool IsCurrent(const znElem* elem) {
    return elem != nullptr && Basic().InCurrentModel(elem) != 0;
}

void ClearRecorded(znElem* elem) {
    if (elem != nullptr) znClearAttributes(*elem, ZN_ATTR_RECORDED, ZN_ATTR_KEEP_HANDLERS);
}

bool HigherLevelCurrent() {
    // This module is the level-0 one; a current module of another class sits above it.
    return zn_World != nullptr && dynamic_cast<znEuler0*>(zn_World->Euler()) == nullptr;
}

namespace {

// The point at the curve's start (side 1) or end, with the curve's tolerance.
znPoint EndOf(const znCurve& c, int side) {
    znVector at;
    if (side == 1)
        c.StartPoint(&at);
    else
        c.EndPoint(&at);
    znPoint p;
    p.SetPosition(at, c.Tolerance());
    return p;
}

bool Coincide(const znPoint* vertexPoint, const znPoint& end) {
    // A vertex without a position cannot anchor a curve with one.
    return vertexPoint != nullptr && vertexPoint->Data() != nullptr &&
           vertexPoint->Coincides(end, nullptr) == 1;
}

}  // namespace

CurveArg::CurveArg(const znCurve* c, const znPoint* first, const znPoint* second, int lineSpace,
                   int lineClass, int lineStart, int lineEnd) {
    use_ = &copy_;
    if (c == nullptr || c->IsOwned() || c->Data() == nullptr) return;
    RequireFinite(c);
    Require(c->Data()->SpaceType() == znGeomData::kSpace3D, lineSpace);
    const int cls = c->Data()->ClassCode();
    Require(cls == 2 || (cls == 3 && HigherLevelCurrent()), lineClass);
    const znPoint start = EndOf(*c, 1);
    const znPoint end = EndOf(*c, 2);
    Require(Coincide(first, start), lineStart);
    Require(Coincide(second, end), lineEnd);
    const double tol = znEps::Current().DistTol();
    if (c->Tolerance() <= tol && first->Tolerance() <= tol && second->Tolerance() <= tol) {
        use_ = c;
        return;
    }
    // Loose tolerances: the ends are pulled onto the vertices so that the tie is exact.
    copy_ = c->Copy(-1.0);
    if ((start.Position() - first->Position()).Length() > tol)
        copy_ = copy_.MoveEnd(1, first->Position());
    if ((end.Position() - second->Position()).Length() > tol)
        copy_ = copy_.MoveEnd(2, second->Position());
}

void CopyCurveOut(const znEdge* edge, znCurve* out) {
    if (out == nullptr) return;
    const znCurve* c = edge->Curve();
    if (c == nullptr || c->IsOwned())
        *out = znCurve();
    else
        *out = c->Copy(-1.0);
}

void DropCurve(znCurve* curve) {
    if (curve == nullptr) return;
    znBasic& b = Basic();
    if (curve->Link() != nullptr) b.Dcv3(curve);
    b.KillCurve(curve);
}

void DropPoint(znPoint* point) {
    if (point == nullptr) return;
    znBasic& b = Basic();
    if (point->Link() != nullptr) b.Dpt3(point);
    b.KillPoint(point);
}

void DropSurface(znSurface* surface) {
    if (surface == nullptr) return;
    znBasic& b = Basic();
    if (surface->Link() != nullptr) b.Dsf3(surface);
    b.KillSurface(surface);
}

void DoMev(znHalfEdge* he, const znPoint* point, const znCurve* curve) {
    znBasic& b = Basic();
    b.Mrkhflp(he);
    b.Mrkhfvx(he);
    b.Mev(he);
    znHalfEdge* h2 = he->Prev();
    b.Tpt3(h2->Vertex(), znEuler0::NewPointLike(point));
    b.Tcv3(h2->Edge(), znEuler0::NewCurveLike(curve));
}

void DoKev(znHalfEdge* he, znPoint* pointOut, znCurve* curveOut) {
    znBasic& b = Basic();
    znEdge* e = he->Edge();
    znVertex* v = he->Vertex();
    if (e->SecondHalfEdge() != he) b.Xchghf(e);
    if (pointOut != nullptr && v->Point() != nullptr) *pointOut = *v->Point();
    CopyCurveOut(e, curveOut);
    DropCurve(e->Curve());
    DropPoint(v->Point());
    b.Mrked(e, 0);
    b.Mrkvx(v, 0);
    b.Mrkhflp(he);
    b.Mrkhfvx(he->Prev());
    b.Kev(he);
}

void DoSvme(znHalfEdge* a, znHalfEdge* b) {
    znBasic& basic = Basic();
    const znPoint* point = b->Vertex()->Point();
    basic.Mrkhfvx(a);
    basic.Svme(a, b);
    if (point != nullptr && point->Data() != nullptr)
        basic.Tpt3(b->Prev()->Vertex(), znEuler0::NewPointLike(point));
    basic.Tcv3(a->Prev()->Edge(), znEuler0::NewCurveLike(nullptr));
}

}  // namespace eutopo

using namespace eutopo;

// ---- MEV, KEV -------------------------------------------------------------------------------

void znEuler0::Mev(znHalfEdge* he, const znPoint* p, const znCurve* c) {
    Require(IsCurrent(he) && p != nullptr && p->Data() != nullptr, 1665);
    RequireFinite(p);
    const CurveArg curve(c, he->Vertex()->Point(), p, 1670, 1678, 1695, 1699);
    RunMev(he, [&] { DoMev(he, p, curve.Get()); });
}

void znEuler0::Kev(znHalfEdge* he, znPoint* point, znCurve* curve) {
    Require(IsCurrent(he), 1736);
    Require(he->Edge() != nullptr, 1741);
    Require(he->Prev() == he->Mate(), 1745);
    RunKev(he, [&] {
        znEdge* e = he->Edge();
        for (znElem* x : {static_cast<znElem*>(e), static_cast<znElem*>(he),
                          static_cast<znElem*>(he->Mate()), static_cast<znElem*>(he->Vertex())})
            ClearRecorded(x);
        DoKev(he, point, curve);
    });
}

// ---- MVE, KVE -------------------------------------------------------------------------------

namespace {

// The parameter image of the found point on the curve's own data, in the data's
// orientation; false when the point carries none.
bool FindChainPart(const znPoint& found, const znCurve& c, double* t) {
    for (const znPoint* q = &found; q != nullptr; q = q->NextImage()) {
        if (q->Data() != nullptr && q->BaseCurve() == c.Data()) {
            *t = q->Position().GetX();
            return true;
        }
    }
    return false;
}

// The curve the surviving edge of Kve gets: in runs from the far vertex of the killed edge
// to the vertex, out from there to the far vertex of the survivor. A free curve that has
// collapsed counts as the empty one it is replaced with.
znCurve KveJoined(const znHalfEdge* in, const znHalfEdge* out) {
    znCurve c1, c2;
    const znCurve* stored1 = in->Edge()->Curve();
    const znCurve* stored2 = out->Edge()->Curve();
    bool own1 = stored1 == nullptr || stored1->IsOwned();
    bool own2 = stored2 == nullptr || stored2->IsOwned();
    if (!own1) in->GetCurve(c1);
    if (!own2) out->GetCurve(c2);
    if (!own1 && c1.IsDegenerate(nullptr) != 0) own1 = true;
    if (!own2 && c2.IsDegenerate(nullptr) != 0) own2 = true;
    // An owned curve only carries data when something derived it; that is what can have
    // collapsed to a point.
    const bool flat1 =
        own1 && stored1 != nullptr && stored1->IsOwned() && stored1->IsDegenerate(nullptr) != 0;
    const bool flat2 =
        own2 && stored2 != nullptr && stored2->IsOwned() && stored2->IsDegenerate(nullptr) != 0;
    if (own1 && own2) return znCurve();
    if (!own1 && !own2 && c1.DataClass() == c2.DataClass()) {
        znCurve joined = c1.Join(nullptr, &c2, nullptr, nullptr, nullptr);
        if (joined.Data() == nullptr || joined.IsOwned()) throw znErrInvEuler(kUnit, 768);
        return joined;
    }
    if (flat1 && !own2) return c2.MoveEnd(1, in->Vertex()->Position());
    if (!own1 && flat2) return c1.MoveEnd(2, out->Mate()->Vertex()->Position());
    throw znErrInvEuler(kUnit, 778);
}

}  // namespace

void znEuler0::Mve(znHalfEdge* he, const znPoint* p) {
    Require(IsCurrent(he) && p != nullptr && p->Data() != nullptr, 1774);
    RequireFinite(p);
    Require(he->Edge() != nullptr, 1779);
    RunMve(he, [&] {
        znBasic& b = Basic();
        znEdge* e = he->Edge();
        znCurve* c = e->Curve();
        const bool owned = c == nullptr || c->IsOwned();
        znPoint found;
        if (!owned && c->ContainsPoint(*p, &found) == 0) throw znErrInvEuler(kUnit, 595);
        if (e->FirstHalfEdge() != he) b.Xchghf(e);
        znPoint at;
        znCurve toEnd, fromStart;
        if (owned) {
            at = *p;
        } else {
            double t = 0.0;
            if (!FindChainPart(found, *c, &t)) throw znErrInvEuler(kUnit, 595);
            t = c->MapParam(t);
            znVector pos;
            c->Evaluate(t, &pos, nullptr, nullptr);
            at.SetPosition(pos, found.Tolerance());
            // At an end the split would leave a piece of no length: that side takes an
            // empty curve, which the tie makes owned.
            if (t == 1.0) {
                fromStart = c->Copy(-1.0);
            } else if (t == 0.0) {
                toEnd = c->Copy(-1.0);
            } else {
                toEnd = c->Split(t, 1.0, nullptr, &fromStart, nullptr);
            }
        }
        b.Mrkhfvx(he);
        b.Mve(he);
        b.Tpt3(he->Vertex(), NewPointLike(&at));
        znEdge* made = he->Prev()->Edge();
        if (owned) {
            b.Tcv3(made, NewCurveLike(nullptr));
        } else {
            DropCurve(c);
            b.Tcv3(e, NewCurveLike(&toEnd));
            b.Tcv3(made, NewCurveLike(&fromStart));
        }
    });
}

void znEuler0::Kve(znHalfEdge* he, znPoint* point) {
    Require(IsCurrent(he), 1809);
    Require(he->Edge() != nullptr, 1814);
    // An edge that closes on its own vertex leaves that vertex with one edge, though two of
    // its half-edges meet there.
    Require(he->Mate()->Next() != he && he->Mate()->Vertex() != he->Vertex(), 1821);
    Require(he->Prev() == he->Mate()->Next()->Mate(), 1825);
    // The surviving curve is decided on oriented copies before the hooks run and anything
    // is recorded, so that a pair of curves that cannot be joined is refused with the model
    // and its attributes untouched.
    const znCurve joined = KveJoined(he->Mate(), he->Mate()->Next());
    RunKve(he, [&] {
        znBasic& b = Basic();
        znVertex* v = he->Vertex();
        znEdge* e1 = he->Edge();
        znHalfEdge* n = he->Mate()->Next();
        znEdge* e2 = n->Edge();
        if (e1->SecondHalfEdge() != he) b.Xchghf(e1);
        if (e2->FirstHalfEdge() != n) b.Xchghf(e2);
        if (point != nullptr && v->Point() != nullptr) *point = *v->Point();
        for (znEdge* e : {e1, e2}) {
            znCurve* c = e->Curve();
            if (c != nullptr && !c->IsOwned() && c->IsDegenerate(nullptr) != 0)
                DoRetieCurve(e, znCurve());
        }
        DropCurve(e1->Curve());
        DropCurve(e2->Curve());
        DropPoint(v->Point());
        b.Mrked(e1, 0);
        b.Mrkvx(v, 0);
        b.Mrkhflp(he->Prev());
        b.Mrkhflp(he->Mate()->Next());
        b.Mrkhfvx(he->Mate());
        b.Mrkhfvx(he);
        b.Kve(he);
        b.Tcv3(e2, NewCurveLike(&joined));
    });
}

// ---- SVME, JVKE -----------------------------------------------------------------------------

void znEuler0::Svme(znHalfEdge* a, znHalfEdge* b) {
    Require(IsCurrent(a) && IsCurrent(b), 1855);
    Require(a != b, 1860);
    Require(a->Vertex() == b->Vertex(), 1864);
    RunSvme(a, b, [&] { DoSvme(a, b); });
}

void znEuler0::Jvke(znHalfEdge* he, znHalfEdge* o) {
    Require(IsCurrent(he) && IsCurrent(o), 1890);
    Require(he->Edge() != nullptr, 1895);
    Require(he != o, 1900);
    Require(o->Edge() == he->Edge(), 1904);
    Require(he->Vertex() != o->Vertex(), 1908);
    Require(he->Next() != o, 1912);
    Require(o->Next() != he, 1916);
    const znPoint* ph = he->Vertex()->Point();
    const znPoint* po = o->Vertex()->Point();
    Require(ph == nullptr || po == nullptr || ph->Coincides(*po, nullptr) == 1, 1923);
    const znCurve* c = he->Edge()->Curve();
    znVector spot;
    Require(c == nullptr || c->IsOwned() || c->IsDegenerate(&spot) != 0, 1929);
    RunJvke(he, o, [&] {
        znBasic& b = Basic();
        znEdge* e = he->Edge();
        znVertex* v = he->Vertex();
        if (e->SecondHalfEdge() != he) b.Xchghf(e);
        // The vertex that stays keeps its own position; the joined one goes with its point,
        // so no re-tie of that point is needed before it is killed.
        DropCurve(e->Curve());
        DropPoint(v->Point());
        b.Mrked(e, 0);
        b.Mrkvx(v, 0);
        b.Mrkhflp(o->Next());
        b.Mrkhflp(he->Next());
        b.Mrkhfvx(he);
        b.Mrkhfvx(o);
        b.Jvke(he, o);
    });
}
