#include "znShell.h"

#include "znBox.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znGroup.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znShape.h"
#include "znVertex.h"

namespace {

// The box of a vertex's point: the position with the distance tolerance.
znBox PointBox(const znVertex* v) {
    const znVector& p = v->Position();
    return znBox::FromPoints(p, p, znBox::kSpace3D, -1.0);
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
    // The exact boxes of curves and the boxes of surfaces come from those elements.
    if (mode == 1) throw znErrNoModule("znShell", 1243);
    for (const znFace* f = FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() != nullptr) throw znErrNoModule("znShell", 1246);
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
