// The triangle-to-quad pass's life: construction and its scratch names, the worklist, the
// scratch attributes, and Run with the pairing and the edge removal.
#include "znMeshFeature.h"

#include <initializer_list>
#include <vector>

#include "znError.h"
#include "znEuler.h"
#include "znQEMImpl.h"
#include "znQEMTree.h"
#include "znShell.h"

namespace {

// Stores a value-less attribute of that name: a state of its own beside "absent".
void PutBare(znElem* e, const char* name) {
    znAtDataPtr a(new znAtInt(name));
    e->SetAttr(a.Get(), 0);
}

// 0 when absent, absentValue's stand-in bare when present without value, else the value.
std::int32_t ReadInt(const znElem* e, const char* name, std::int32_t bare) {
    const znAtDataPtr a = e->GetAttr(name);
    if (!a) return 0;
    if (a->Count() < 1) return bare;
    return static_cast<const std::int32_t*>(a->Data())[0];
}

void ClearClassMarks(znShell* shell) {
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        v->ClearFlags(znMeshFeature::kClassMark);
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
        e->ClearFlags(znMeshFeature::kClassMark);
}

// Takes the scratch attributes of the names off every element of the shell. They are not
// recorded: left behind, a cancelled step would keep them.
void ClearScratch(znShell* shell, std::initializer_list<const char*> names) {
    const auto clear = [&](znElem* e) {
        for (const char* name : names)
            if (e->GetAttr(name)) e->RemoveAttr(name, 0);
    };
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        clear(f);
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
            znHalfEdge* const first = l->FirstHalfEdge();
            znHalfEdge* h = first;
            while (h != nullptr) {
                clear(h);
                h = h->Next();
                if (h == first) break;
            }
        }
    }
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
        clear(e);
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        clear(v);
}

}  // namespace

znMeshFeature::znMeshFeature(znShell* shell) {
    shellId_ = shell != nullptr ? shell->Id() : 0;
    if (shellId_ == 0) return;
    zn_World->MakeTempAttrName("_%", tagName_);
    zn_World->MakeTempAttrName("_%", labelName_);
    zn_World->MakeTempAttrName("_%", spokeName_);
}

znMeshFeature::~znMeshFeature() {
    if (znShell* shell = FindShell()) {
        ClearClassMarks(shell);
        ClearScratch(shell, {tagName_, labelName_, spokeName_});
    }
    ClearQueue();
}

znShell* znMeshFeature::FindShell() const {
    if (shellId_ == 0) return nullptr;
    return static_cast<znShell*>(qem::Find(ZN_KIND_SHELL, shellId_));
}

// ---- worklist ----

void znMeshFeature::InitQueue(int n) {
    queue_ = znArray<znVertex*>(n > 0 ? n : 0);
    queueLen_ = queueHead_ = 0;
}

void znMeshFeature::Push(znVertex* v) {
    // Every vertex enters at most once, so the storage sized to the vertex count holds all.
    if (queueLen_ >= queue_.Size()) queue_.SetSize(queueLen_ + 1);
    queue_[queueLen_++] = v;
}

znVertex* znMeshFeature::Pop() {
    if (queueHead_ >= queueLen_) return nullptr;
    return queue_[queueHead_++];
}

void znMeshFeature::ClearQueue() {
    queue_.Release();
    queueLen_ = queueHead_ = 0;
}

// ---- scratch attributes ----

void znMeshFeature::SetTag(znElem* e, std::int32_t value) {
    qem::Put<znAtInt>(e, tagName_, value);
}

std::int32_t znMeshFeature::GetTag(const znElem* e) const {
    return ReadInt(e, tagName_, 0);
}

int znMeshFeature::HasTag(const znElem* e) const {
    return e->GetAttr(tagName_) ? 1 : 0;
}

void znMeshFeature::SetLabel(znHalfEdge* h, std::int32_t value) {
    if (value == 0) {
        if (h->GetAttr(labelName_)) h->RemoveAttr(labelName_, 0);
    } else if (value < 0) {
        PutBare(h, labelName_);
    } else {
        qem::Put<znAtInt>(h, labelName_, value);
    }
}

std::int32_t znMeshFeature::GetLabel(const znHalfEdge* h) const {
    return ReadInt(h, labelName_, -1);
}

void znMeshFeature::MarkVisited(znVertex* v) {
    PutBare(v, labelName_);
}

int znMeshFeature::IsVisited(const znVertex* v) const {
    return v->GetAttr(labelName_) ? 1 : 0;
}

void znMeshFeature::SetSpoke(znHalfEdge* h, std::int32_t value) {
    if (value == 0) {
        if (h->GetAttr(spokeName_)) h->RemoveAttr(spokeName_, 0);
    } else if (value == 2) {
        PutBare(h, spokeName_);
    } else {
        qem::Put<znAtInt>(h, spokeName_, value);
    }
}

std::int32_t znMeshFeature::GetSpoke(const znHalfEdge* h) const {
    return ReadInt(h, spokeName_, 2);
}

// ---- the pass ----

void znMeshFeature::Run(int mode, double angle) {
    znShell* shell = FindShell();
    if (shell == nullptr) return;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        LabelTriangle(f, angle);
    if (mode >= 0) PropagateGrid(shell, mode);
    PairTriangles(shell);
    if (mode > 0) return;
    RemoveTaggedEdges(shell);
    // The removals never take the last face, so the shell is still there.
    if (mode == 0)
        CleanUpTriangles(shell, angle);
    else
        SetRoundFactors(shell, angle);
}

void znMeshFeature::PropagateGrid(znShell* shell, int mode) {
    int n = 0;
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        FindStraightPartners(v);
        ++n;
    }
    ClassifyShell(shell, mode);

    InitQueue(n);
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        const int c = ClassOf(v);
        if ((c & 0x10) == 0 && c != 32) continue;
        MarkVisited(v);
        Push(v);
    }
    while (QueueCount() > 0) {
        znVertex* v = Pop();
        const int c = ClassOf(v);
        znArray<znHalfEdge*> d;
        const int r = PlanVertex(v, d);
        if (r < 0 || (c != 16 && d.Size() == 0)) continue;
        qem::ForOutgoing(v, [&](znHalfEdge* h) {
            znEdge* e = h->Edge();
            if (e == nullptr || HasTag(e)) return;
            bool diagonal = false;
            for (std::int32_t i = 0; i < d.Size() && !diagonal; ++i) diagonal = d[i] == h;
            SetTag(e, diagonal ? 1 : 0);
            znVertex* w = h->Mate()->Vertex();
            const int cw = ClassOf(w);
            if (IsVisited(w) || ((cw & 0x50) == 0 && cw != 32)) return;
            MarkVisited(w);
            Push(w);
        });
        MarkOuterEdges(c, v, d);
    }
    ClearQueue();

    // A triangle that would lose two of its edges cannot merge with both neighbours: it
    // keeps all three.
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->LoopRing() == nullptr || f->LoopRing()->Next() != nullptr) continue;
        znHalfEdge* h0 = f->OuterLoop()->FirstHalfEdge();
        if (h0 == nullptr || h0->Next()->Next()->Next() != h0) continue;
        znEdge* edges[3] = {h0->Edge(), h0->Next()->Edge(), h0->Prev()->Edge()};
        int removed = 0;
        bool decided = true;
        for (znEdge* e : edges) {
            if (e == nullptr || !HasTag(e)) {
                decided = false;
                break;
            }
            removed += GetTag(e) == 1 ? 1 : 0;
        }
        if (!decided || removed < 2) continue;
        for (znEdge* e : edges) SetTag(e, 0);
    }
}

void znMeshFeature::PairTriangles(znShell* shell) {
    const auto quiet = [this](const znHalfEdge* h) {
        return GetTag(h->Next()->Edge()) == 0 && GetTag(h->Prev()->Edge()) == 0;
    };
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        if (HasTag(e)) continue;
        const znHalfEdge* h1 = e->FirstHalfEdge();
        const znHalfEdge* h2 = e->SecondHalfEdge();
        const bool chosen = GetLabel(h1->Prev()) == 2 && GetLabel(h2->Prev()) == 2 &&
                            quiet(h1) && quiet(h2);
        SetTag(e, chosen ? -1 : 0);
    }
}

void znMeshFeature::RemoveTaggedEdges(znShell* shell) {
    std::vector<std::int32_t> ids;
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
        if (GetTag(e) != 0 && znIsSeamEdge(e) == 0) ids.push_back(e->Id());
    znEuler& euler = *zn_World->Euler();
    for (const std::int32_t id : ids) {
        auto* e = static_cast<znEdge*>(qem::Find(ZN_KIND_EDGE, id));
        if (e == nullptr) continue;
        znHalfEdge* h1 = e->FirstHalfEdge();
        znHalfEdge* h2 = e->SecondHalfEdge();
        if (h1->Loop() == h2->Loop()) continue;
        euler.Kef(h2, h1, nullptr);
    }
}
