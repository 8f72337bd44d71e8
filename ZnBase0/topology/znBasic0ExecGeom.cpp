// The replay executors of the point, curve and surface records. A made element is a
// further copy of the record's own, with its own clone of the data, so that the record can
// be replayed again; it and its data get their recorded ids through their kinds' pinned
// counters. A recorded id that is taken, that names no element of its kind, or that does
// not match the element's data, is refused before anything changes.
#include <memory>

#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znGeomData.h"
#include "znPoint.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

using namespace znbasic0;

namespace {

constexpr int kLineWrongData = 190;
constexpr int kLineWrongOwner = 200;

// The id of the data the element registers: none for an owned element.
int SharedDataId(const znGeomElem* elem) {
    return !elem->IsOwned() && elem->GeomData() != nullptr ? elem->GeomData()->Id() : 0;
}

// The element a make record registers anew.
std::unique_ptr<znSurface> FreshCopy(const znSurface& copy) {
    auto fresh = std::make_unique<znSurface>();
    if (copy.IsOwned()) {
        fresh->OrFlags(znGeomElem::kOwned | (copy.IsReversed() ? znGeomElem::kReversed : 0u));
    } else {
        copy.Copy(*fresh);
    }
    return fresh;
}

std::unique_ptr<znCurve> FreshCopy(const znCurve& copy) {
    auto fresh = std::make_unique<znCurve>();
    copy.CopyInto(*fresh);
    return fresh;
}

std::unique_ptr<znPoint> FreshCopy(const znPoint& copy) {
    auto fresh = std::make_unique<znPoint>();
    copy.Copy(*fresh);
    return fresh;
}

// Registers a fresh copy of the record's element under the recorded ids: the counters of
// the element's and the data's kinds stand at id - 1 for the call and end at the larger of
// their old values and the ids (at their old values when the call fails).
template <class T, class MakeFn>
void MakeWithIds(int kind, int dataKind, int id, int dataId, const T* copy, MakeFn make) {
    znModel& model = ExecModel();
    Require(copy != nullptr, kExec, kLineExecNoElement);
    std::unique_ptr<T> fresh = FreshCopy(*copy);
    const bool hasData = !fresh->IsOwned() && fresh->GeomData() != nullptr;
    Require((dataId > 0) == hasData, kExec, kLineWrongData);
    Require(IsFreeId(model, kind, id), kExec, kLineExecIdInUse);
    if (dataId > 0) Require(IsFreeId(model, dataKind, dataId), kExec, kLineExecIdInUse);
    const int saved = model.IdCounter(kind);
    const int savedData = model.IdCounter(dataKind);
    model.SetIdCounter(kind, id - 1);
    if (dataId > 0) model.SetIdCounter(dataKind, dataId - 1);
    try {
        make(fresh.get(), &model);
    } catch (...) {
        model.SetIdCounter(kind, saved);
        model.SetIdCounter(dataKind, savedData);
        throw;
    }
    fresh.release();
    if (model.IdCounter(kind) < saved) model.SetIdCounter(kind, saved);
    if (model.IdCounter(dataKind) < savedData) model.SetIdCounter(dataKind, savedData);
}

// The registered element a kill record names, which must hold the recorded data.
template <class T>
T* Killed(int kind, int id, int dataId) {
    T* elem = ExecLookup<T>(ExecModel(), kind, id);
    Require(SharedDataId(elem) == dataId, kExec, kLineWrongData);
    return elem;
}

}  // namespace

int znBasic0::ExecMsf(int surface, int surfaceData, const znSurface* copy) {
    MakeWithIds(ZN_KIND_SURFACE, ZN_KIND_SF_DATA, surface, surfaceData, copy,
                [this](znSurface* s, znModel* m) { Msf(s, m); });
    return 0;
}

int znBasic0::ExecKsf(int surface, int surfaceData, const znSurface*) {
    auto* s = Killed<znSurface>(ZN_KIND_SURFACE, surface, surfaceData);
    Ksf(s);
    delete s;
    return 0;
}

int znBasic0::ExecMcv(int curve, int curveData, const znCurve* copy) {
    MakeWithIds(ZN_KIND_CURVE, ZN_KIND_CV_DATA, curve, curveData, copy,
                [this](znCurve* c, znModel* m) { Mcv(c, m); });
    return 0;
}

int znBasic0::ExecKcv(int curve, int curveData, const znCurve*) {
    auto* c = Killed<znCurve>(ZN_KIND_CURVE, curve, curveData);
    Kcv(c);
    delete c;
    return 0;
}

int znBasic0::ExecMpt(int point, int pointData, const znPoint* copy) {
    MakeWithIds(ZN_KIND_POINT, ZN_KIND_PT_DATA, point, pointData, copy,
                [this](znPoint* p, znModel* m) { Mpt(p, m); });
    return 0;
}

int znBasic0::ExecKpt(int point, int pointData, const znPoint*) {
    auto* p = Killed<znPoint>(ZN_KIND_POINT, point, pointData);
    Kpt(p);
    delete p;
    return 0;
}

int znBasic0::ExecCsf(int source, int connected, int reversed) {
    const znModel& model = ExecModel();
    Csf(ExecLookup<znSurface>(model, ZN_KIND_SURFACE, source),
        ExecLookup<znSurface>(model, ZN_KIND_SURFACE, connected), reversed);
    return 0;
}

// The connected element gives its data back to the one before it in the ring, which the
// record names.
template <class T>
static T* Unconnected(int kind, int source, int connected) {
    const znModel& model = ExecModel();
    T* from = ExecLookup<T>(model, kind, source);
    T* elem = ExecLookup<T>(model, kind, connected);
    Require(elem->DataPrev() == from, kExec, kLineWrongData);
    return elem;
}

int znBasic0::ExecUsf(int source, int connected, int) {
    Usf(Unconnected<znSurface>(ZN_KIND_SURFACE, source, connected), nullptr);
    return 0;
}

int znBasic0::ExecCcv(int source, int connected, int reversed) {
    const znModel& model = ExecModel();
    Ccv(ExecLookup<znCurve>(model, ZN_KIND_CURVE, source),
        ExecLookup<znCurve>(model, ZN_KIND_CURVE, connected), reversed);
    return 0;
}

int znBasic0::ExecUcv(int source, int connected, int) {
    Ucv(Unconnected<znCurve>(ZN_KIND_CURVE, source, connected), nullptr);
    return 0;
}

int znBasic0::ExecCpt(int source, int connected) {
    const znModel& model = ExecModel();
    Cpt(ExecLookup<znPoint>(model, ZN_KIND_POINT, source),
        ExecLookup<znPoint>(model, ZN_KIND_POINT, connected));
    return 0;
}

int znBasic0::ExecUpt(int source, int connected) {
    Upt(Unconnected<znPoint>(ZN_KIND_POINT, source, connected));
    return 0;
}

int znBasic0::ExecTsf3(int face, int surface) {
    const znModel& model = ExecModel();
    Tsf3(ExecLookup<znFace>(model, ZN_KIND_FACE, face),
         ExecLookup<znSurface>(model, ZN_KIND_SURFACE, surface));
    return 0;
}

int znBasic0::ExecDsf3(int face, int surface) {
    const znModel& model = ExecModel();
    const auto* f = ExecLookup<znFace>(model, ZN_KIND_FACE, face);
    auto* s = ExecLookup<znSurface>(model, ZN_KIND_SURFACE, surface);
    Require(s->Link() == f, kExec, kLineWrongOwner);
    Dsf3(s);
    return 0;
}

int znBasic0::ExecTcv3(int edge, int curve) {
    const znModel& model = ExecModel();
    Tcv3(ExecLookup<znEdge>(model, ZN_KIND_EDGE, edge),
         ExecLookup<znCurve>(model, ZN_KIND_CURVE, curve));
    return 0;
}

int znBasic0::ExecDcv3(int edge, int curve) {
    const znModel& model = ExecModel();
    const auto* e = ExecLookup<znEdge>(model, ZN_KIND_EDGE, edge);
    auto* c = ExecLookup<znCurve>(model, ZN_KIND_CURVE, curve);
    Require(c->Link() == e, kExec, kLineWrongOwner);
    Dcv3(c);
    return 0;
}

int znBasic0::ExecTpt3(int vertex, int point) {
    const znModel& model = ExecModel();
    Tpt3(ExecLookup<znVertex>(model, ZN_KIND_VERTEX, vertex),
         ExecLookup<znPoint>(model, ZN_KIND_POINT, point));
    return 0;
}

int znBasic0::ExecDpt3(int vertex, int point) {
    const znModel& model = ExecModel();
    const auto* v = ExecLookup<znVertex>(model, ZN_KIND_VERTEX, vertex);
    auto* p = ExecLookup<znPoint>(model, ZN_KIND_POINT, point);
    Require(p->Link() == v, kExec, kLineWrongOwner);
    Dpt3(p);
    return 0;
}
