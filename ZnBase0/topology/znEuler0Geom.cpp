// The geometry ties of the validating Euler module: a face, edge or vertex gets new
// geometry while the surface, curve or point element tied to it keeps its identity. Only
// the element's shared data changes hands, through the recorded primitives, so that undo
// and redo restore the old geometry with the same ids.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <typeinfo>

#include "znAtData.h"
#include "znBasic.h"
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znCross0.h"
#include "znEdge.h"
#include "znEps.h"
#include "znEuler0.h"
#include "znFace.h"
#include "znGeomData.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPtData.h"
#include "znSfLib.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

constexpr const char* kGeom = "znEuler0Geom";

constexpr double kDefaultDistTol = 1e-6;

void Require(bool ok, int line) {
    if (!ok) throw znErrInvEuler(kGeom, line);
}

// Geometry handed to a tie must carry exactly the default distance tolerance or exactly the
// current model's tolerance. The model's is what the kernel gives every point and curve
// made in the model (the element tolerance follows the current model's) and what raising
// the model's tolerance gave the elements it held, so a tie at it brings in no tolerance
// the model does not carry already, and its records replay and read back unchanged. Any
// other one, a coarser one above all, would be taken over by the model's elements and
// widen every later coincidence test.
bool TieTolerance(double tolerance) {
    if (tolerance == kDefaultDistTol) return true;
    const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    return model != nullptr && tolerance == model->Tolerance();
}

// Geometry holding a number that is not finite: a model that took it in could be saved but
// never read back.
void RequireFinite(const znGeomElem* geometry) {
    constexpr int kLineNotFinite = 380;
    Require(geometry->IsFinite() != 0, kLineNotFinite);
}

znBasic& Basic() {
    znBasic* basic = zn_World != nullptr ? zn_World->Basic() : nullptr;
    if (basic == nullptr) throw znErrNoModule(kGeom, 300);
    return *basic;
}

bool IsCurrent(const znElem* elem) {
    return elem != nullptr && Basic().InCurrentModel(elem) != 0;
}

// A refusal must leave nothing behind: the hooks run before the first primitive could
// report a closed history, so the state is checked before either.
void CheckRecordable(int op) {
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    znbasic0::CheckRecordable(model, op);
}

// Data of a registered class is only accepted above level 0.
bool Level0EulerCurrent() {
    const znEuler* euler = zn_World != nullptr ? zn_World->Euler() : nullptr;
    return euler == nullptr || typeid(*euler) == typeid(znEuler0);
}

bool HasFreeData(const znGeomElem* elem) {
    return elem != nullptr && !elem->IsOwned() && elem->GeomData() != nullptr;
}

int ShapeKindOf(const znShell* shell, int kind) {
    const znShapeElem* shape = shell != nullptr ? shell->Shape() : nullptr;
    return shape != nullptr && shape->Type() == kind ? shape->ShapeKind() : -1;
}

// The result of a tie: the geometry held before, or an empty element when it was owned
// or absent.
template <class T>
T CopyOf(const T* elem) {
    if (elem == nullptr || elem->IsOwned()) return T();
    return T(*elem);
}

znVector EndOf(const znCurve& curve, int side) {
    znVector at;
    if (side == 1)
        curve.StartPoint(&at);
    else
        curve.EndPoint(&at);
    return at;
}

// Whether a vertex's point coincides with an end of a curve, the end taken as a point with
// the curve's tolerance. The level-0 intersection library's answer for two points in space
// is worked out here without making the end a point on the heap (a tie asks it twice per
// edge); any other library, or a point in a parameter space, is asked as before.
bool EndMeets(const znPoint* point, const znVector& at, double curveTol) {
    if (point == nullptr) return false;
    const znCross* cross = zn_World != nullptr ? zn_World->CrossLibrary() : nullptr;
    if (cross != nullptr && typeid(*cross) == typeid(znCross0) && point->Data() != nullptr &&
        point->SpaceType() == znGeomData::kSpace3D) {
        const double elemTol = znEps::Current().ElemTol();
        const double tol = std::max(point->Tolerance(), curveTol > elemTol ? curveTol : elemTol);
        if (tol > 0.0) return point->Position().IsEqual(at, tol) != 0;
    }
    return point->Coincides(znPoint(new znPtData(at), curveTol), nullptr) == 1;
}

// The raw module when it is exactly level 0's, whose ties can skip a second refresh.
znBasic0* Level0Basic(znBasic& basic) {
    return typeid(basic) == typeid(znBasic0) ? static_cast<znBasic0*>(&basic) : nullptr;
}

// The data head that a connect primitive demands as its source.
template <class T>
T* DataHead(const T* elem) {
    return static_cast<T*>(elem->GeomData()->Ring());
}

}  // namespace

// ---- data reconnection --------------------------------------------------------------------

void znEuler0::ReconnectCurveData(znCurve* k, const znCurve& g) {
    znBasic& basic = Basic();
    if (HasFreeData(k)) {
        // The unconnect primitive keeps the data alive only for a ring of two or more; a
        // stand-in sharer takes the data away with it when it goes.
        znCurve* stand = nullptr;
        if (k->DataNext() == nullptr || k->DataNext() == k) stand = NewCurveLike(k);
        basic.Mrkcd(k);
        basic.Ucv(k, nullptr);
        basic.KillCurve(stand);
    }
    if (HasFreeData(&g)) {
        znCurve* r = NewCurveLike(&g);
        basic.Ccv(DataHead(r), k, g.IsReversed());
        basic.KillCurve(r);
    }
}

void znEuler0::ReconnectPointData(znPoint* k, const znPoint& g) {
    znBasic& basic = Basic();
    if (k->GeomData() != nullptr) {
        znPoint* stand = nullptr;
        if (k->DataNext() == nullptr || k->DataNext() == k) stand = NewPointLike(k);
        basic.Mrkpd(k);
        basic.Upt(k);
        basic.KillPoint(stand);
    }
    if (g.GeomData() != nullptr) {
        znPoint* r = NewPointLike(&g);
        basic.Cpt(DataHead(r), k);
        basic.KillPoint(r);
    }
}

znSurface znEuler0::ReconnectSurfaceData(znSurface* k, const znSurface& g) {
    znBasic& basic = Basic();
    znSurface result = CopyOf(k);
    if (HasFreeData(k)) {
        znSurface* stand = nullptr;
        if (k->DataNext() == nullptr || k->DataNext() == k) stand = NewSurfaceLike(k);
        basic.Mrksd(k);
        basic.Usf(k, nullptr);
        basic.KillSurface(stand);
    }
    if (HasFreeData(&g)) {
        znSurface* r = NewSurfaceLike(&g);
        basic.Csf(DataHead(r), k, g.IsReversed());
        basic.KillSurface(r);
    }
    return result;
}

// ---- the work of the ties ---------------------------------------------------------------

znCurve znEuler0::DoRetieCurve(znEdge* edge, const znCurve& curve) {
    znBasic& basic = Basic();
    znCurve* k = edge->Curve();
    if (k == nullptr) {
        // An edge the raw steps left without a curve gets a new element rather than a
        // detach of nothing.
        basic.Tcv3(edge, NewCurveLike(&curve));
        return znCurve();
    }
    znCurve result = CopyOf(k);
    basic.Dcv3(k);
    ReconnectCurveData(k, curve);
    if (znBasic0* level0 = Level0Basic(basic))
        level0->Tcv3AfterDetach(edge, k);
    else
        basic.Tcv3(edge, k);
    return result;
}

znPoint znEuler0::DoRetiePoint(znVertex* vertex, const znPoint& point) {
    znBasic& basic = Basic();
    znPoint* k = vertex->Point();
    znPoint result;
    if (k == nullptr) {
        basic.Tpt3(vertex, NewPointLike(&point));
    } else {
        result = znPoint(*k);
        basic.Dpt3(k);
        ReconnectPointData(k, point);
        if (znBasic0* level0 = Level0Basic(basic))
            level0->Tpt3AfterDetach(vertex, k);
        else
            basic.Tpt3(vertex, k);
    }

    // Free-form edge curves end where their vertices are: drag the end at this vertex.
    const znVector to = vertex->Point()->Position();
    znHalfEdge* start = vertex->HalfEdge();
    znHalfEdge* h = start;
    while (h != nullptr && h->Edge() != nullptr) {
        znEdge* edge = h->Edge();
        const znCurve* c = edge->Curve();
        if (HasFreeData(c)) {
            const int side = edge->FirstHalfEdge() == h ? 1 : 2;
            DoRetieCurve(edge, c->MoveEnd(side, to));
        }
        h = h->Mate() != nullptr ? h->Mate()->Next() : nullptr;
        if (h == start) break;
    }
    return result;
}

void znEuler0::DoTieSurface(znFace* face, const znSurface* surface) {
    const znSurface empty;
    Basic().Tsf3(face, NewSurfaceLike(surface != nullptr ? surface : &empty));
    FixLoopsBySurface(face);
}

znSurface znEuler0::DoDetachSurface(znFace* face) {
    znBasic& basic = Basic();
    znSurface* s = face->Surface();
    znSurface result = CopyOf(s);
    basic.Dsf3(s);
    basic.KillSurface(s);
    return result;
}

void znEuler0::FixLoopsBySurface(znFace* face) {
    znLoop* first = face->LoopRing();
    if (first == nullptr || first->RingNext() == first) return;
    znBasic& basic = Basic();

    znLoop* largest = nullptr;
    double best = -1.0;
    znLoop* l = first;
    do {
        // Measured by the area the loop encloses: the plain normal is a unit vector for
        // every loop, which would leave the ring's head outer even when it is a hole.
        double size = 0.0;
        l->Normal(&size);
        if (size > best) {
            best = size;
            largest = l;
        }
        l = static_cast<znLoop*>(l->RingNext());
    } while (l != first);
    if (largest != face->OuterLoop()) {
        basic.Mrklp(largest);
        basic.Ringmv(largest, face, nullptr);
    }

    bool sameWay = false;
    l = first = face->LoopRing();
    do {
        if (l != face->OuterLoop() && l->Orientation() == 1) sameWay = true;
        l = static_cast<znLoop*>(l->RingNext());
    } while (l != first);
    if (!sameWay) return;

    Require(!face->Surface()->IsOwned(), 82);
    // The loops must be measured on the surface itself; only a surface library above
    // this level can, and this one refuses.
    const std::intptr_t words[] = {reinterpret_cast<std::intptr_t>(face),
                                   reinterpret_cast<std::intptr_t>(face->Surface())};
    const znSfLib* lib = zn_World->SurfaceLibrary();
    if (lib != nullptr) lib->Reserved25(words);
    throw znErrNoModule(kGeom, 90);
}

// ---- the entries ------------------------------------------------------------------------

void znEuler0::TieSurface(znFace* face, znSurface* surface) {
    Require(IsCurrent(face), 385);
    Require(face->Surface() == nullptr, 390);
    znShell* shell = face->Shell();
    Require(ShapeKindOf(shell, ZN_KIND_CS) < 0, 397);
    if (HasFreeData(surface)) {
        Require(!Level0EulerCurrent() && surface->DataClass() == 3, 410);
        Require(ShapeKindOf(shell, ZN_KIND_SS) == 2, 406);
        RequireFinite(surface);
    }
    CheckRecordable(ZN_OP_TSF3);

    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeTieSurface(face); });
    DoTieSurface(face, surface);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterTieSurface(face); });
}

znSurface znEuler0::DetachSurface(znFace* face) {
    Require(IsCurrent(face), 434);
    Require(face->Surface() != nullptr, 439);
    CheckRecordable(ZN_OP_DSF3);

    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeDetachSurface(face); });
    znSurface result = DoDetachSurface(face);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterDetachSurface(face); });
    return result;
}

znSurface znEuler0::RetieSurface(znFace* face, znSurface* surface) {
    Require(IsCurrent(face), 466);
    if (surface == nullptr || face->Surface() != surface) throw znErrNoModule(kGeom, 471);
    CheckRecordable(ZN_OP_DSF3);
    znBasic& basic = Basic();
    basic.Dsf3(surface);
    basic.Tsf3(face, surface);
    return znSurface();
}

znCurve znEuler0::TieCurve(znEdge* edge, znCurve* curve) {
    Require(IsCurrent(edge), 483);
    if (curve != nullptr && curve == edge->Curve()) {
        CheckRecordable(ZN_OP_DCV3);
        znCurve result = CopyOf(curve);
        znBasic& basic = Basic();
        basic.Dcv3(curve);
        basic.Tcv3(edge, curve);
        return result;
    }

    // The empty curve and the moved copy are made only when asked for: a rounded shell
    // ties a curve to every edge and needs neither.
    std::optional<znCurve> empty;
    std::optional<znCurve> moved;
    const znCurve* use = curve != nullptr ? curve : &empty.emplace();
    if (HasFreeData(curve)) {
        Require(curve->SpaceType() == 0, 500);
        znShell* shell = edge->Shell();
        const int ss = ShapeKindOf(shell, ZN_KIND_SS);
        const int cs = ShapeKindOf(shell, ZN_KIND_CS);
        if (curve->DataClass() == 2) {
            Require(ss != 0, 509);
            Require(cs != 0, 514);
        } else {
            Require(!Level0EulerCurrent() && curve->DataClass() == 3, 529);
            Require(ss < 0 || ss == 2, 520);
            Require(cs < 0 || cs == 2, 525);
        }
        Require(TieTolerance(curve->Tolerance()), 541);
        RequireFinite(curve);

        const znPoint* p1 =
            edge->FirstHalfEdge() != nullptr ? edge->FirstHalfEdge()->Vertex()->Point() : nullptr;
        const znPoint* p2 =
            edge->SecondHalfEdge() != nullptr ? edge->SecondHalfEdge()->Vertex()->Point() : nullptr;
        const double curveTol = curve->Tolerance();
        const znVector s = EndOf(*curve, 1);
        const znVector e = EndOf(*curve, 2);
        Require(EndMeets(p1, s, curveTol), 553);
        Require(EndMeets(p2, e, curveTol), 557);

        // Ends that coincide only within a loose tolerance are pulled onto the vertices,
        // so that the edge's curve meets its points within the model's tolerance.
        const double tol = zn_Eps->DistTol();
        if (curve->Tolerance() > tol || p1->Tolerance() > tol || p2->Tolerance() > tol) {
            znCurve& pulled = moved.emplace();
            pulled = curve->Copy(-1.0);
            if ((s - p1->Position()).Length() > tol)
                pulled = pulled.MoveEnd(1, p1->Position());
            if ((e - p2->Position()).Length() > tol)
                pulled = pulled.MoveEnd(2, p2->Position());
            use = &pulled;
        }
    }
    CheckRecordable(ZN_OP_DCV3);

    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeTieCurve(edge); });
    znCurve result = DoRetieCurve(edge, *use);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterTieCurve(edge); });
    return result;
}

znPoint znEuler0::TiePoint(znVertex* vertex, znPoint* point) {
    Require(IsCurrent(vertex), 595);
    if (point != nullptr && point == vertex->Point()) {
        CheckRecordable(ZN_OP_DPT3);
        znPoint result = CopyOf(point);
        znBasic& basic = Basic();
        basic.Dpt3(point);
        basic.Tpt3(vertex, point);
        return result;
    }
    Require(point != nullptr && point->GeomData() != nullptr, 612);
    Require(point->SpaceType() == 0, 608);
    Require(TieTolerance(point->Tolerance()), 617);
    RequireFinite(point);
    CheckRecordable(ZN_OP_DPT3);

    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeTiePoint(vertex); });
    znPoint result = DoRetiePoint(vertex, *point);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterTiePoint(vertex); });
    return result;
}
