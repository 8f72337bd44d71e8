// What a file read does to the shells it made once their records have been replayed:
// collecting them, putting the shape kinds of old files in this release's terms, and
// bringing the geometry of a file of another scale to the model's scale.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znCurve.h"
#include "znCvData.h"
#include "znEdge.h"
#include "znFace.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znSfData.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// Data of class 3 on a free (not exclusively owned) element makes a shape composite.
constexpr int kCompositeDataClass = 3;

// Whether the geometry of an element of the ring (a face's surface, an edge's curve) that
// no element owns exclusively carries composite data.
template <class Elem, class Geometry>
bool HasCompositeData(Elem* first, Geometry geometry) {
    for (Elem* e = first; e != nullptr; e = e->Next()) {
        const auto* g = geometry(e);
        if (g != nullptr && !g->IsOwned() && g->Data() != nullptr &&
            g->Data()->ClassCode() == kCompositeDataClass)
            return true;
    }
    return false;
}

// Release 0 numbered the kinds the other way round: its kind 2 is this release's 0, any
// other is 1, and 1 becomes 2 when composite data is found on the shell.
void ConvertReleaseZeroShape(znShell& shell) {
    znShapeElem* shape = shell.Shape();
    if (shape == nullptr) return;
    int kind = shape->ShapeKind() == 2 ? 0 : 1;
    if (kind == 1) {
        const bool surface =
            shape->Type() == ZN_KIND_SS &&
            HasCompositeData(shell.FaceRing(), [](const znFace* f) { return f->Surface(); });
        if (surface ||
            HasCompositeData(shell.EdgeRing(), [](const znEdge* e) { return e->Curve(); }))
            kind = 2;
    }
    shape->SetShapeKind(kind);
}

}  // namespace

znArray<znShell*> znBasic0::CollectReadShells(int first, int last) const {
    // The shell ring rather than the id range: a file with one huge id must not turn this
    // into a walk over a billion ids.
    std::vector<znShell*> read;
    const znArray<znShell*> all = zn_World->CurrentModel()->GetShells();
    for (int i = 0; i < all.Size(); ++i) {
        if (all[i]->Id() > first && all[i]->Id() <= last) read.push_back(all[i]);
    }
    std::sort(read.begin(), read.end(),
              [](const znShell* a, const znShell* b) { return a->Id() < b->Id(); });
    znArray<znShell*> shells;
    for (znShell* s : read) {
        if (LastReadRelease() == 0) ConvertReleaseZeroShape(*s);
        shells.Append(s);
    }
    return shells;
}

void znBasic0::RescaleShells(const znArray<znShell*>& shells, double fileScale) {
    znModel& model = *zn_World->CurrentModel();
    const double f = fileScale / model.Scale();
    const znVector origin(0, 0, 0);
    std::unordered_set<const znGeomData*> done;
    auto first = [&](const znGeomElem* g) {
        return g != nullptr && g->GeomData() != nullptr && done.insert(g->GeomData()).second;
    };
    for (int i = 0; i < shells.Size(); ++i) {
        znShell* shell = shells[i];
        shell->Stamp();
        for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
            znSurface* s = face->Surface();
            if (s == nullptr) continue;
            face->Stamp();
            if (s->IsOwned()) {
                DropFaceSurface(face);
            } else if (first(s)) {
                s->Data()->Scale(origin, f);
            }
        }
        for (znEdge* edge = shell->EdgeRing(); edge != nullptr; edge = edge->Next()) {
            edge->Stamp();
            znCurve* c = edge->Curve();
            if (c == nullptr) continue;
            if (c->IsOwned()) {
                DropEdgeCurve(edge);
            } else if (first(c)) {
                c->Data()->Scale(origin, f);
            }
        }
        for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
            v->Stamp();
            znPoint* p = v->Point();
            if (p != nullptr && first(p)) p->Data()->SetPosition(p->Data()->Position() * f);
        }
    }
    if (f <= 1.0) return;
    for (int i = 0; i < shells.Size(); ++i) {
        for (znEdge* edge = shells[i]->EdgeRing(); edge != nullptr; edge = edge->Next()) {
            if (edge->Curve() != nullptr) znbasic0::SnapCurveEnds(model, edge->Curve());
        }
    }
}
