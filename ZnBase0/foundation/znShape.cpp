#include "znShape.h"

#include "znAssert.h"
#include "znAtData.h"
#include "znBox.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

bool HasSurface(const znFace* f) {
    return f != nullptr && f->Surface() != nullptr;
}

bool HasSeveralLoops(const znFace* f) {
    const znLoop* ring = f->LoopRing();
    return ring != nullptr && ring->RingNext() != ring;
}

// The number of edges at a vertex of a wire shell, turning from its half-edge to the
// next half-edge that leaves the vertex on the other side of each edge. A vertex whose
// half-edge has no edge (an isolated vertex) has none.
int Valence(const znVertex* v) {
    const znHalfEdge* h = v->HalfEdge();
    if (h == nullptr || h->Edge() == nullptr) return 0;
    int count = 0;
    const znHalfEdge* a = h;
    do {
        count += 1;
        const znHalfEdge* mate = a->Mate();
        if (mate == nullptr) break;
        a = mate->Next();
    } while (a != nullptr && a != h);
    return count;
}

void Append(znArray<znPoint*>* out, znPoint* p) {
    if (out != nullptr) out->Append(p);
}

}  // namespace

znShapeElem::znShapeElem(znModel* model, int kind) {
    Link(model->RingHeadForKind(kind), model);
}

void znShapeElem::Detach(int kind) {
    if (shell_ != nullptr && shell_->Shape() == this) shell_->SetShape(nullptr);
    shell_ = nullptr;
    if (auto* model = static_cast<znModel*>(Parent())) UnlinkFrom(model->RingHeadForKind(kind));
}

znShapeElem* znShapeElem::NextOfKind(int kind) const {
    znRingNode* next = RingNext();
    auto* model = static_cast<znModel*>(Parent());
    if (next == nullptr || model == nullptr || next == *model->RingHeadForKind(kind))
        return nullptr;
    return static_cast<znShapeElem*>(next);
}

void znShapeElem::SetShapeKind(int kind) {
    SetFlags((Flags() & ~0x700u) | (static_cast<std::uint32_t>(kind & 7) << 8));
}

znAtDataPtr znShapeElem::GetAttr(const char* name) const {
    return shell_ != nullptr ? shell_->GetAttr(name) : znElem::GetAttr(name);
}

znArray<znAtDataPtr> znShapeElem::GetAttrList() const {
    return shell_ != nullptr ? shell_->GetAttrList() : znElem::GetAttrList();
}

znAtDataPtr znShapeElem::SetAttr(znAtData* value, int flags) {
    if (flags == 0 && shell_ != nullptr) return shell_->SetAttr(value, 0);
    return znElem::SetAttr(value, flags);
}

znAtDataPtr znShapeElem::RemoveAttr(const char* name, int flags) {
    if (flags == 0 && shell_ != nullptr) return shell_->RemoveAttr(name, 0);
    return znElem::RemoveAttr(name, flags);
}

znAtDataPtr znShapeElem::ReplaceAttr(znAtData* value, int index, int extra, int flags) {
    if (flags == 0 && shell_ != nullptr) return shell_->ReplaceAttr(value, index, extra, 0);
    return znElem::ReplaceAttr(value, index, extra, flags);
}

void znShapeElem::GetBox(znBox& box, int mode) const {
    ZN_ASSERT(shell_ != nullptr, "znSs", 1420);
    shell_->GetBox(box, mode);
}

znSs::znSs(znModel* model) : znShapeElem(model, ZN_KIND_SS) {}
znSs::~znSs() {
    Detach(ZN_KIND_SS);
}

znSs* znSs::NextInRing() const {
    return static_cast<znSs*>(NextOfKind(ZN_KIND_SS));
}

znSurface* znSs::FirstSurface() const {
    if (Shell() == nullptr) return nullptr;
    for (const znFace* f = Shell()->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() != nullptr) return f->Surface();
    }
    return nullptr;
}

int znSs::ClassifyBoundary(znArray<znPoint*>* junctions) const {
    if (junctions != nullptr) *junctions = znArray<znPoint*>();
    const znShell* s = Shell();
    if (s == nullptr || s->EdgeRing() == nullptr) return -1;
    for (const znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
        if (!HasSurface(f) && HasSeveralLoops(f)) return -1;
    }
    // A border edge runs between a face with surface and one without.
    bool border = false;
    for (const znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next()) {
        const znHalfEdge* h1 = e->FirstHalfEdge();
        const znHalfEdge* h2 = e->SecondHalfEdge();
        const bool s1 = h1 != nullptr && HasSurface(h1->Face());
        const bool s2 = h2 != nullptr && HasSurface(h2->Face());
        if (!s1 && !s2) return -1;
        if (s1 != s2) border = true;
    }
    if (s->VertexRing() == nullptr) return border ? 1 : 0;

    // Turning around each vertex, count the steps from the outside onto the surface: the
    // border passes a vertex once per such step.
    bool junction = false;
    for (const znVertex* v = s->VertexRing(); v != nullptr; v = v->Next()) {
        const znHalfEdge* h0 = v->HalfEdge();
        int transitions = 0;
        for (const znHalfEdge* a = h0; a != nullptr;) {
            if (a->Edge() == nullptr) {
                // A vertex loop bounding a face from outside is not part of a surface; as
                // an inner loop it counts nothing.
                const znLoop* loop = a->Loop();
                if (loop != nullptr && loop->Face() != nullptr &&
                    loop->Face()->OuterLoop() == loop) {
                    return -1;
                }
                break;
            }
            const znHalfEdge* c = a->Mate();
            if (c == nullptr) break;
            if (!HasSurface(a->Face()) && HasSurface(c->Face())) transitions += 1;
            a = c->Next();
            if (a == h0) break;
        }
        if (transitions > 1) {
            junction = true;
            Append(junctions, v->Point());
        }
    }
    if (junction) return 2;
    return border ? 1 : 0;
}

znCs::znCs(znModel* model) : znShapeElem(model, ZN_KIND_CS) {}
znCs::~znCs() {
    Detach(ZN_KIND_CS);
}

znCs* znCs::NextInRing() const {
    return static_cast<znCs*>(NextOfKind(ZN_KIND_CS));
}

int znCs::ClassifyBoundary(znArray<znPoint*>* ends, znArray<znPoint*>* junctions) const {
    if (ends != nullptr) *ends = znArray<znPoint*>();
    if (junctions != nullptr) *junctions = znArray<znPoint*>();
    const znShell* s = Shell();
    if (s == nullptr) return -1;
    if (s->EdgeRing() == nullptr) return 1;
    for (const znFace* f = s->FaceRing(); f != nullptr; f = f->Next()) {
        if (HasSeveralLoops(f)) return -1;
    }
    if (s->VertexRing() == nullptr) return 0;
    int endCount = 0;
    bool junction = false;
    for (const znVertex* v = s->VertexRing(); v != nullptr; v = v->Next()) {
        const int valence = Valence(v);
        if (valence == 1) {
            endCount += 1;
            Append(ends, v->Point());
        } else if (valence > 2) {
            junction = true;
            Append(junctions, v->Point());
        }
    }
    if (junction) return 2;
    return endCount == 2 ? 1 : 0;
}
