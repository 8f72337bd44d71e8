#include "znShell.h"

#include "znBox.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

// The box of a vertex's point; a vertex without point gives its position with the
// distance tolerance.
znBox PointBox(const znVertex* v) {
    znBox box;
    if (v->Point() != nullptr) {
        v->Point()->Box(box);
        return box;
    }
    const znVector& p = v->Position();
    return znBox::FromPoints(p, p, znBox::kSpace3D, -1.0);
}

// The exact box of an edge's curve; an edge without curve spans its vertices.
znBox EdgeCurveBox(const znEdge* e) {
    znBox box;
    if (e->Curve() != nullptr) {
        e->Curve()->EdgeBox(box, 1);
        return box;
    }
    const znHalfEdge* ends[2] = {e->FirstHalfEdge(), e->SecondHalfEdge()};
    bool first = true;
    for (const znHalfEdge* h : ends) {
        if (h == nullptr || h->Vertex() == nullptr) continue;
        if (first) {
            box = PointBox(h->Vertex());
            first = false;
        } else {
            box.Merge(PointBox(h->Vertex()));
        }
    }
    return box;
}

void SetIdentities(znMatrix* M, znMatrix* Minv) {
    if (M != nullptr) *M = znMatrix();
    if (Minv != nullptr) *Minv = znMatrix();
}

}  // namespace

znShell::znShell(znModel* model) {
    Link(model->ShellRingAddress(), model);
    Stamp();
}

znShell::~znShell() {
    segments_ = nullptr;
    if (znModel* model = Model()) UnlinkFrom(model->ShellRingAddress());
}

znModel* znShell::Model() const {
    return static_cast<znModel*>(Parent());
}

znShell* znShell::Next() const {
    znRingNode* next = RingNext();
    const znModel* model = Model();
    if (next == nullptr || model == nullptr || next == model->FirstShell()) return nullptr;
    return static_cast<znShell*>(next);
}

znFace* znShell::FaceRing() const {
    return static_cast<znFace*>(faces_);
}
znEdge* znShell::EdgeRing() const {
    return static_cast<znEdge*>(edges_);
}
znVertex* znShell::VertexRing() const {
    return static_cast<znVertex*>(vertices_);
}
znFace* znShell::LastFace() const {
    return faces_ != nullptr ? static_cast<znFace*>(faces_->RingPrev()) : nullptr;
}
znEdge* znShell::LastEdge() const {
    return edges_ != nullptr ? static_cast<znEdge*>(edges_->RingPrev()) : nullptr;
}
znVertex* znShell::LastVertex() const {
    return vertices_ != nullptr ? static_cast<znVertex*>(vertices_->RingPrev()) : nullptr;
}

znSs* znShell::SurfaceSet() const {
    return shape_ != nullptr && shape_->Type() == ZN_KIND_SS ? static_cast<znSs*>(shape_) : nullptr;
}

znCs* znShell::GetCs() const {
    return shape_ != nullptr && shape_->Type() == ZN_KIND_CS ? static_cast<znCs*>(shape_) : nullptr;
}

void znShell::GetBox(znBox& box, int mode) const {
    box = znBox();
    if (mode == 0 || edges_ == nullptr) {
        // A shell without vertices has no extent of its own: the default box stands.
        const znVertex* v = VertexRing();
        if (v == nullptr) return;
        box = PointBox(v);
        for (v = v->Next(); v != nullptr; v = v->Next())
            box.Merge(PointBox(v));
        return;
    }
    if (mode == 1) {
        const znEdge* e = EdgeRing();
        box = EdgeCurveBox(e);
        for (e = e->Next(); e != nullptr; e = e->Next())
            box.Merge(EdgeCurveBox(e));
        return;
    }
    bool first = true;
    for (const znFace* f = FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() == nullptr) continue;
        znBox faceBox;
        f->Surface()->FaceBox(faceBox, 1, mode);
        if (first) {
            box = faceBox;
            first = false;
        } else {
            box.Merge(faceBox);
        }
    }
}

void znShell::GetTransform(znArray<znGroup*>& groups, znMatrix* M, znMatrix* Minv) const {
    if (group_ != nullptr) {
        znGroup::GetChain(group_, groups, M, Minv, 0);
        return;
    }
    SetIdentities(M, Minv);
    groups = znArray<znGroup*>();
}

void znShell::GetPathTransform(znArray<znGroup*>& groups, const znArray<znGroup*>& path,
                               znMatrix* M, znMatrix* Minv) const {
    if (group_ != nullptr && path.Size() > 0) {
        znGroup::GetPathChain(group_, groups, path, M, Minv);
        return;
    }
    SetIdentities(M, Minv);
    groups = znArray<znGroup*>();
}
