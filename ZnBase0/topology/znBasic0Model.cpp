// The raw model slots: making, deleting, renumbering and rescaling whole models. None of
// them records: they make, replace or drop histories themselves, so the ones that change
// elements refuse a model that keeps one.
#include <vector>

#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znCurve.h"
#include "znCvData.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEps.h"
#include "znError.h"
#include "znFace.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znSfData.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kMdl = "znBasic0Mdl";
constexpr int kLineRenumberHistory = 106;
constexpr int kLineToleranceHistory = 118;
constexpr int kLineScaleHistory = 130;

// The save slots' own checks, in the unit of the native-file routines. A missing file name
// is refused as the file routines refuse a name they cannot open.
constexpr const char* kFile = "znBasic0File";
constexpr int kLineSaveModelOwner = 2637;
constexpr int kLineSaveShellsOwner = 2652;
constexpr int kLineOpenModelBinary = 1748;
constexpr int kLineOpenModelText = 1754;
constexpr int kLineOpenShellsBinary = 1874;
constexpr int kLineOpenShellsText = 1880;

std::vector<znHalfEdge*> LoopHalfEdges(const znLoop* loop) {
    std::vector<znHalfEdge*> hes;
    znHalfEdge* first = loop->FirstHalfEdge();
    for (znHalfEdge* h = first; h != nullptr;) {
        hes.push_back(h);
        h = h->Next();
        if (h == first) break;
    }
    return hes;
}

bool IsFirstUser(const znGeomElem* g) {
    const znGeomData* data = g->GeomData();
    return data != nullptr && data->Ring() == g;
}

void StampWithShell(znElem* elem, znShell* shell) {
    elem->Stamp();
    if (shell != nullptr) shell->Stamp();
}

void StampEdgeSides(znEdge* edge) {
    StampWithShell(edge, edge->Shell());
    for (znHalfEdge* h : {edge->FirstHalfEdge(), edge->SecondHalfEdge()}) {
        if (h != nullptr && h->Loop() != nullptr && h->Loop()->Face() != nullptr)
            h->Loop()->Face()->Stamp();
    }
}

void SnapCurveEnds(znModel& model) {
    for (znRingNode* n : znRingNode::Members(*model.RingHeadForKind(ZN_KIND_CURVE))) {
        if (n->Type() == ZN_KIND_CURVE) znbasic0::SnapCurveEnds(model, static_cast<znCurve*>(n));
    }
}

}  // namespace

znModel* znBasic0::CreateModel(int historyMode) {
    auto* model = new znModel(zn_World);
    model->SetFlags((model->Flags() & ~0x300u) | ((static_cast<unsigned>(historyMode) & 3u) << 8));
    zn_World->SetModelIdCounter(zn_World->ModelIdCounter() + 1);
    model->SetId(zn_World->ModelIdCounter());
    zn_World->ModelTable()->Insert(model);
    if ((historyMode & 3) == 1) znHistory::Create(model);
    model->SetTolerance(znEps::Current().DistTol());
    model->SetScale(1.0);
    return model;
}

namespace znbasic0 {

void SnapCurveEnds(znModel& model, znCurve* c) {
    if (c->IsOwned() || c->GeomData() == nullptr || c->Link() == nullptr ||
        c->Link()->Type() != ZN_KIND_EDGE)
        return;
    const double tol = znEps::Current().DistTol();
    auto* edge = static_cast<znEdge*>(c->Link());
    znCurve moved;
    moved.Assign(*c, 1);
    bool changed = false;
    const znHalfEdge* ends[2] = {edge->FirstHalfEdge(), edge->SecondHalfEdge()};
    for (int side = 1; side <= 2; ++side) {
        const znHalfEdge* h = ends[side - 1];
        const znPoint* p = h != nullptr && h->Vertex() != nullptr ? h->Vertex()->Point() : nullptr;
        if (p == nullptr) continue;
        znVector end;
        if (side == 1)
            moved.StartPoint(&end);
        else
            moved.EndPoint(&end);
        if ((end - p->Position()).Length() <= tol) continue;
        moved = moved.MoveEnd(side, p->Position());
        changed = true;
    }
    if (!changed) return;
    // A counter at the largest id (a damaged record can pin it there) has no next id; an
    // element never takes a negative one.
    if (model.IdCounter(ZN_KIND_CV_DATA) == INT_MAX) throw znErrOverflow(kTopo, kLineNoNextId);
    znGeomData* old = c->GeomData();
    c->UnlinkFromData();
    if (old->Ring() == nullptr && old->Id() != 0) {
        model.ElementTable()->Remove(old);
        old->SetId(0);
    }
    c->Release();
    c->Assign(moved, 1);
    c->SetLink(edge);
    znGeomData* data = c->GeomData();
    data->SetId(model.NextId(ZN_KIND_CV_DATA));
    model.ElementTable()->Insert(data);
    c->LinkToData();
}

}  // namespace znbasic0

int znBasic0::DeleteModel(znModel* model) {
    const int mode = model->HistoryMode();
    znModel* previous = zn_World->CurrentModel();
    zn_World->SetCurrentModel(model);
    if (znHistory* history = model->History()) {
        history->Prune(0, 0);
        history->Prune(1, 0);
    }
    // The whole element table goes with the model, so nothing leaves it one by one.
    for (int kind : {ZN_KIND_SS, ZN_KIND_CS}) {
        for (znRingNode* n : znRingNode::Members(*model->RingHeadForKind(kind))) {
            auto* shape = static_cast<znShapeElem*>(n);
            if (znShell* shell = shape->Shell()) {
                if (shell->Shape() == shape) shell->SetShape(nullptr);
            }
            shape->SetShell(nullptr);
            shape->SetId(0);
            if (kind == ZN_KIND_SS)
                delete static_cast<znSs*>(shape);
            else
                delete static_cast<znCs*>(shape);
        }
    }
    for (znRingNode* s : znRingNode::Members(model->FirstShell()))
        DestroyShell(static_cast<znShell*>(s), 1);
    for (znRingNode* g : znRingNode::Members(model->FirstGroup())) {
        auto* group = static_cast<znGroup*>(g);
        group->SetId(0);
        delete group;
    }
    model->SetTolerance(0.0);
    model->SetScale(1.0);
    znHistory::Delete(model);
    if (previous == model) {
        SetCurrentModel(nullptr);
    } else {
        zn_World->SetCurrentModel(previous);
    }
    if (model->Id() == zn_World->ModelIdCounter())
        zn_World->SetModelIdCounter(zn_World->ModelIdCounter() - 1);
    zn_World->ModelTable()->Remove(model);
    delete model;
    return mode;
}

znModel* znBasic0::SetCurrentModel(znModel* model) {
    znModel* previous = zn_World->CurrentModel();
    zn_World->SetCurrentModel(model);
    if (zn_Eps != nullptr)
        zn_Eps->SetElemTol(model != nullptr ? model->Tolerance() : zn_Eps->DistTol());
    return previous;
}

void znBasic0::CreateHistory(znModel* model) {
    znHistory::Create(model);
}

void znBasic0::DeleteHistory(znModel* model) {
    if (znHistory* history = model->History()) {
        history->Prune(0, 0);
        history->Prune(1, 0);
    }
    znHistory::Delete(model);
}

void znBasic0::RenumberIds(znModel* model) {
    znbasic0::Require(model->History() == nullptr, kMdl, kLineRenumberHistory);
    std::vector<znElem*> order;
    for (znRingNode* g : znRingNode::Members(model->FirstGroup()))
        order.push_back(g);
    for (znRingNode* sn : znRingNode::Members(model->FirstShell())) {
        auto* s = static_cast<znShell*>(sn);
        order.push_back(s);
        for (znRingNode* fn : znRingNode::Members(s->FaceRing())) {
            auto* f = static_cast<znFace*>(fn);
            order.push_back(f);
            for (znRingNode* ln : znRingNode::Members(f->LoopRing())) {
                order.push_back(ln);
                for (znHalfEdge* h : LoopHalfEdges(static_cast<znLoop*>(ln)))
                    order.push_back(h);
            }
        }
        for (znRingNode* e : znRingNode::Members(s->EdgeRing()))
            order.push_back(e);
        for (znRingNode* v : znRingNode::Members(s->VertexRing()))
            order.push_back(v);
    }
    for (int kind : {ZN_KIND_SS, ZN_KIND_CS}) {
        for (znRingNode* n : znRingNode::Members(*model->RingHeadForKind(kind)))
            order.push_back(n);
    }
    for (int kind : {ZN_KIND_SURFACE, ZN_KIND_CURVE, ZN_KIND_POINT}) {
        for (znRingNode* n : znRingNode::Members(*model->RingHeadForKind(kind))) {
            if (n->Type() != kind) continue;
            auto* g = static_cast<znGeomElem*>(n);
            order.push_back(g);
            if ((kind == ZN_KIND_POINT || !g->IsOwned()) && IsFirstUser(g))
                order.push_back(g->GeomData());
        }
    }
    // Group sets are keyed by id: note their members before the ids change.
    struct Sets {
        znGroup* group;
        znArray<znGroup*> parents, children;
        znArray<znShell*> shells;
    };
    std::vector<Sets> sets;
    for (znRingNode* gn : znRingNode::Members(model->FirstGroup())) {
        auto* g = static_cast<znGroup*>(gn);
        Sets s{g, {}, g->GetChildGroups(), g->GetShells()};
        if (g->Parents() != nullptr) {
            for (int i = 1; i < g->Parents()->Size(); ++i) {
                if (znElem* p = g->Parents()->SlotAt(i)) s.parents.Append(static_cast<znGroup*>(p));
            }
        }
        sets.push_back(s);
    }
    // A fresh table starts at its smallest size, however far the old one had grown.
    auto* table = new znElHash;
    model->ReplaceElementTable(table);
    int counters[64] = {};
    for (znElem* e : order) {
        const int kind = e->Type();
        e->SetId(++counters[kind & 63]);
        table->Insert(e);
    }
    for (int kind :
         {ZN_KIND_GROUP, ZN_KIND_SHELL, ZN_KIND_FACE, ZN_KIND_LOOP, ZN_KIND_EDGE, ZN_KIND_HALF_EDGE,
          ZN_KIND_VERTEX, ZN_KIND_SS, ZN_KIND_CS, ZN_KIND_SURFACE, ZN_KIND_CURVE, ZN_KIND_POINT,
          ZN_KIND_SF_DATA, ZN_KIND_CV_DATA, ZN_KIND_PT_DATA})
        model->SetIdCounter(kind, counters[kind & 63]);
    for (Sets& s : sets) {
        s.group->SetParents(nullptr);
        s.group->SetChildren(nullptr);
        s.group->SetShells(nullptr);
    }
    for (Sets& s : sets) {
        if (s.parents.Size() > 0) {
            auto* set = new znGrpHash;
            for (int i = 0; i < s.parents.Size(); ++i)
                set->Insert(s.parents[i]);
            s.group->SetParents(set);
        }
        if (s.children.Size() > 0) {
            auto* set = new znGrpHash;
            for (int i = 0; i < s.children.Size(); ++i)
                set->Insert(s.children[i]);
            s.group->SetChildren(set);
        }
        if (s.shells.Size() > 0) {
            auto* set = new znGrpHash;
            for (int i = 0; i < s.shells.Size(); ++i)
                set->Insert(s.shells[i]);
            s.group->SetShells(set);
        }
    }
}

double znBasic0::SetTolerance(znModel* model, double tolerance) {
    znbasic0::Require(model->History() == nullptr, kMdl, kLineToleranceHistory);
    const double previous = model->Tolerance();
    if (tolerance == previous) return previous;
    for (znRingNode* n : znRingNode::Members(*model->RingHeadForKind(ZN_KIND_CURVE))) {
        if (n->Type() != ZN_KIND_CURVE) continue;
        auto* c = static_cast<znCurve*>(n);
        if (c->Link() != nullptr && c->Link()->Type() == ZN_KIND_EDGE)
            StampEdgeSides(static_cast<znEdge*>(c->Link()));
        if (!c->IsOwned()) c->SetOwnTolerance(tolerance);
    }
    for (znRingNode* n : znRingNode::Members(*model->RingHeadForKind(ZN_KIND_POINT))) {
        if (n->Type() != ZN_KIND_POINT) continue;
        auto* p = static_cast<znPoint*>(n);
        if (p->Link() != nullptr && p->Link()->Type() == ZN_KIND_VERTEX) {
            auto* v = static_cast<znVertex*>(p->Link());
            StampWithShell(v, v->Shell());
        }
        p->SetOwnTolerance(tolerance);
    }
    model->SetTolerance(tolerance);
    if (model == zn_World->CurrentModel() && zn_Eps != nullptr) zn_Eps->SetElemTol(tolerance);
    return previous;
}

double znBasic0::SetScale(znModel* model, double scale, int rescale) {
    znbasic0::Require(model->History() == nullptr, kMdl, kLineScaleHistory);
    const double previous = model->Scale();
    if (scale == previous) return previous;
    model->SetScale(scale);
    if (rescale == 0) return previous;
    const double r = previous / scale;
    const znVector origin(0, 0, 0);
    for (znRingNode* n : znRingNode::Members(*model->RingHeadForKind(ZN_KIND_SURFACE))) {
        if (n->Type() != ZN_KIND_SURFACE) continue;
        auto* s = static_cast<znSurface*>(n);
        auto* face = s->Link() != nullptr && s->Link()->Type() == ZN_KIND_FACE
                         ? static_cast<znFace*>(s->Link())
                         : nullptr;
        if (face != nullptr) StampWithShell(face, face->Shell());
        if (s->IsOwned()) {
            if (face != nullptr) DropFaceSurface(face);
        } else if (IsFirstUser(s)) {
            static_cast<znSfData*>(s->GeomData())->Scale(origin, r);
        }
    }
    for (znRingNode* n : znRingNode::Members(*model->RingHeadForKind(ZN_KIND_CURVE))) {
        if (n->Type() != ZN_KIND_CURVE) continue;
        auto* c = static_cast<znCurve*>(n);
        auto* edge = c->Link() != nullptr && c->Link()->Type() == ZN_KIND_EDGE
                         ? static_cast<znEdge*>(c->Link())
                         : nullptr;
        if (edge != nullptr) StampWithShell(edge, edge->Shell());
        if (c->IsOwned()) {
            if (edge != nullptr) DropEdgeCurve(edge);
        } else if (IsFirstUser(c)) {
            static_cast<znCvData*>(c->GeomData())->Scale(origin, r);
        }
    }
    for (znRingNode* n : znRingNode::Members(*model->RingHeadForKind(ZN_KIND_POINT))) {
        if (n->Type() != ZN_KIND_POINT) continue;
        auto* p = static_cast<znPoint*>(n);
        if (p->Link() != nullptr && p->Link()->Type() == ZN_KIND_VERTEX) {
            auto* v = static_cast<znVertex*>(p->Link());
            StampWithShell(v, v->Shell());
        }
        if (IsFirstUser(p)) {
            auto* data = static_cast<znPtData*>(p->GeomData());
            data->SetPosition(data->Position() * r);
        }
    }
    if (r > 1.0) SnapCurveEnds(*model);
    return previous;
}

int znBasic0::SaveModel(znModel* model, const char* path, int text, int option, int history) {
    if (model == nullptr || model->Parent() != zn_World)
        throw znErrInvModel(kFile, kLineSaveModelOwner);
    if (path == nullptr)
        throw znErrFileNoOpen(kFile, text ? kLineOpenModelText : kLineOpenModelBinary);
    return znModelFile::WriteModelFile(model, path, text, option, history);
}

int znBasic0::SaveShells(const znArray<znShell*>& shells, const char* path, int text, int option) {
    const znModel* owner = shells.Size() > 0 && shells[0] != nullptr ? shells[0]->Model() : nullptr;
    for (int i = 1; i < shells.Size(); ++i) {
        if (shells[i] == nullptr || shells[i]->Model() != owner)
            throw znErrInvModel(kFile, kLineSaveShellsOwner);
    }
    if (path == nullptr)
        throw znErrFileNoOpen(kFile, text ? kLineOpenShellsText : kLineOpenShellsBinary);
    return znModelFile::WriteModelsFile(shells, path, text, option);
}

znModel* znBasic0::LoadModel(const char* path, int* text, int* option) {
    return znModelFile::ReadModelFile(path, text, option);
}

znArray<znShell*> znBasic0::LoadShells(znArray<znShell*>& result, znModel* model, const char* path,
                                       int* text, int* option) {
    result = znModelFile::ReadModelsFile(model, path, text, option);
    return result;
}
