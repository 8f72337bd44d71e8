// The triangle-to-quad pass's life: construction and its scratch names, the worklist, the
// scratch attributes, and Run with the pairing and the edge removal.
#include "znMeshFeature.h"

#include <vector>

#include "znError.h"
#include "znEuler.h"
#include "znQEMImpl.h"
#include "znQEMTree.h"
#include "znShell.h"

namespace {

constexpr const char* kUnit = "znMeshFeature";
constexpr int kLineNoGrid = 3;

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

}  // namespace

znMeshFeature::znMeshFeature(znShell* shell) {
    shellId_ = shell != nullptr ? shell->Id() : 0;
    if (shellId_ == 0) return;
    zn_World->MakeTempAttrName("_%", tagName_);
    zn_World->MakeTempAttrName("_%", labelName_);
    zn_World->MakeTempAttrName("_%", spokeName_);
}

znMeshFeature::~znMeshFeature() {
    if (znShell* shell = FindShell()) ClearClassMarks(shell);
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
    if (mode >= 0) throw znErrNoModule(kUnit, kLineNoGrid);
    znShell* shell = FindShell();
    if (shell == nullptr) return;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        LabelTriangle(f, angle);
    PairTriangles(shell);
    RemoveTaggedEdges(shell);
    // The removals never take the last face, so the shell is still there.
    SetRoundFactors(shell, angle);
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
