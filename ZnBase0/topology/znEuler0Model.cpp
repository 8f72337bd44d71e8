// The validating model entries: each tests its arguments before anything changes, and the
// ones whose raw slot refuses a model with a history drop that history and give the model
// a new one, since their change cannot be recorded.
#include <cmath>
#include <limits>

#include "znBasic.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler0.h"
#include "znMemory.h"
#include "znGeomElem.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znReach.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kMdl = "znEuler0Mdl";
// A missing model, or one that is not of this world, given to an entry that works on it.
constexpr int kLineCopyPartNoModel = 203;
constexpr int kLineCopyNoModel = 213;
constexpr int kLineCreateHistoryNoModel = 231;
constexpr int kLineDeleteHistoryNoModel = 245;
constexpr int kLineRenumberNoModel = 259;
constexpr int kLineToleranceNoModel = 268;
constexpr int kLineScaleNoModel = 331;
constexpr int kLineLoadShellsNoModel = 407;

znBasic& Basic() {
    znBasic* basic = zn_World != nullptr ? zn_World->Basic() : nullptr;
    if (basic == nullptr) throw znErrNoModule(kMdl, 30);
    return *basic;
}

void Check(bool ok, int line) {
    if (!ok) throw znErrInvEuler(kMdl, line);
}

void RequireModel(const znModel* model, int line) {
    if (model == nullptr || model->Parent() != zn_World) throw znErrInvModel(kMdl, line);
}

// Runs a raw change that refuses a model with a history: the history is dropped first
// and a new, empty one made afterwards, also when the change fails.
template <class F>
auto WithoutHistory(znModel* model, const F& change) {
    const bool had = model->History() != nullptr;
    if (had) Basic().DeleteHistory(model);
    struct Restore {
        znModel* model;
        bool had;
        ~Restore() {
            if (had && model->History() == nullptr) Basic().CreateHistory(model);
        }
    } restore{model, had};
    return change();
}

// Whether every non-derived edge curve of the shell starts and ends on its vertices within
// the tolerance.
bool EndsOnVertices(znShell* shell, double tolerance) {
    znEdge* head = shell->EdgeRing();
    for (znEdge* e = head; e != nullptr;) {
        znCurve* c = e->Curve();
        if (c != nullptr && !c->IsOwned() && c->GeomData() != nullptr) {
            const znHalfEdge* ends[2] = {e->FirstHalfEdge(), e->SecondHalfEdge()};
            for (int side = 0; side < 2; ++side) {
                const znPoint* p = ends[side] != nullptr && ends[side]->Vertex() != nullptr
                                       ? ends[side]->Vertex()->Point()
                                       : nullptr;
                if (p == nullptr) continue;
                znVector end;
                if (side == 0)
                    c->StartPoint(&end);
                else
                    c->EndPoint(&end);
                if ((end - p->Position()).IsZero(tolerance) == 0) return false;
            }
        }
        e = e->Next();
        if (e == head) break;
    }
    return true;
}

// Whether scaling every coordinate of the model's geometry about the origin by the ratio,
// as a rescaling scale change does, keeps it finite. The ratio itself must be a finite
// number above 0: a scale so far from the old one that the ratio is not would leave the
// geometry infinite or collapsed beyond undoing.
bool RescaleKeepsFinite(znModel& model, double ratio) {
    if (!(ratio > 0.0) || !std::isfinite(ratio)) return false;
    znReach reach;
    for (int kind : {ZN_KIND_SURFACE, ZN_KIND_CURVE, ZN_KIND_POINT}) {
        for (znRingNode* n : znRingNode::Members(*model.RingHeadForKind(kind))) {
            if (n->Type() != kind) continue;
            const auto* g = static_cast<const znGeomElem*>(n);
            if (!g->IsOwned() && g->GeomData() != nullptr) znAddDataReach(reach, *g->GeomData());
        }
    }
    // A scale about the origin multiplies each number once: the product is the bound.
    return reach.IsFinite() && reach.Coords() * ratio <= std::numeric_limits<double>::max();
}

}  // namespace

znModel* znEuler0::CreateModel(int historyMode) {
    return Basic().CreateModel(historyMode);
}

void znEuler0::DeleteModel(znModel* model, int* historyMode) {
    Check(model != nullptr && model->Parent() == zn_World, 180);
    const int mode = Basic().DeleteModel(model);
    znDrainModelPools();
    if (historyMode != nullptr) *historyMode = mode;
}

znModel* znEuler0::CopyModelPart(znModel* model, const znArray<znShell*>& shells) {
    RequireModel(model, kLineCopyPartNoModel);
    for (int i = 0; i < shells.Size(); ++i)
        Check(shells[i] != nullptr && shells[i]->Model() == model, 207);
    return Basic().CopyModel(model, &shells);
}

znModel* znEuler0::CopyModel(znModel* model) {
    RequireModel(model, kLineCopyNoModel);
    return Basic().CopyModel(model, nullptr);
}

znModel* znEuler0::SetCurrentModel(znModel* model) {
    return Basic().SetCurrentModel(model);
}

void znEuler0::CreateHistory(znModel* model) {
    RequireModel(model, kLineCreateHistoryNoModel);
    Check(model->HistoryMode() == 0, 235);
    Basic().CreateHistory(model);
}

void znEuler0::DeleteHistory(znModel* model) {
    RequireModel(model, kLineDeleteHistoryNoModel);
    Check(model->HistoryMode() == 1, 249);
    Basic().DeleteHistory(model);
}

void znEuler0::RenumberIds(znModel* model) {
    RequireModel(model, kLineRenumberNoModel);
    WithoutHistory(model, [&] {
        Basic().RenumberIds(model);
        return 0;
    });
}

double znEuler0::SetTolerance(znModel* model, double tolerance) {
    RequireModel(model, kLineToleranceNoModel);
    Check(tolerance >= znEps::Current().DistTol() && tolerance <= 0.1, 272);
    if (tolerance < model->Tolerance()) {
        znShell* head = model->FirstShell();
        for (znShell* s = head; s != nullptr;) {
            const znShapeElem* shape = s->Shape();
            const int kind = shape != nullptr ? shape->ShapeKind() : 0;
            if (kind != 0) {
                Check(kind != 2, 320);
                Check(EndsOnVertices(s, tolerance), 320);
            }
            s = s->Next();
            if (s == head) break;
        }
    }
    if (tolerance == model->Tolerance()) return tolerance;
    return WithoutHistory(model, [&] { return Basic().SetTolerance(model, tolerance); });
}

double znEuler0::SetScale(znModel* model, double scale, int rescale) {
    RequireModel(model, kLineScaleNoModel);
    Check(scale > 0.0 && std::isfinite(scale), 335);
    if (scale == model->Scale()) return scale;
    constexpr int kLineRescaleNotFinite = 337;
    if (rescale != 0)
        Check(RescaleKeepsFinite(*model, model->Scale() / scale), kLineRescaleNotFinite);
    return WithoutHistory(model, [&] { return Basic().SetScale(model, scale, rescale); });
}

int znEuler0::SaveModel(znModel* model, const char* path, int text, int option, int history) {
    return Basic().SaveModel(model, path, text, option, history);
}

int znEuler0::SaveShells(const znArray<znShell*>& shells, const char* path, int text, int option) {
    // An empty array has no first shell to name the model by.
    Check(shells.Size() > 0 && shells[0] != nullptr, 364);
    const znModel* owner = shells[0]->Model();
    for (int i = 1; i < shells.Size(); ++i)
        Check(shells[i] != nullptr && shells[i]->Model() == owner, 364);
    return Basic().SaveShells(shells, path, text, option);
}

znModel* znEuler0::LoadModel(const char* path, int* text, int* option) {
    znModel* model = Basic().LoadModel(path, text, option);
    znShell* head = model->FirstShell();
    for (znShell* s = head; s != nullptr;) {
        const znShapeElem* shape = s->Shape();
        if (shape == nullptr || shape->ShapeKind() == 3) {
            Basic().DeleteModel(model);
            throw znErrNoModule(kMdl, 395);
        }
        s = s->Next();
        if (s == head) break;
    }
    return model;
}

znArray<znShell*> znEuler0::LoadShells(znArray<znShell*>& result, znModel* model, const char* path,
                                       int* text, int* option) {
    RequireModel(model, kLineLoadShellsNoModel);
    if (const znHistory* history = model->History()) Check(history->State() == 0, 411);
    znArray<znShell*> shells = Basic().LoadShells(result, model, path, text, option);
    for (int i = 0; i < shells.Size(); ++i) {
        const znShapeElem* shape = shells[i]->Shape();
        if (shape != nullptr && shape->ShapeKind() != 3) continue;
        if (model->History() != nullptr) {
            zn_World->HistoryOps()->Undo(model);
            zn_World->HistoryOps()->Prune(model, 0, 0);
        } else {
            znModel* previous = Basic().SetCurrentModel(model);
            for (int j = 0; j < shells.Size(); ++j)
                Basic().DeleteShell(shells[j]);
            Basic().SetCurrentModel(previous);
        }
        throw znErrNoModule(kMdl, 440);
    }
    return shells;
}
