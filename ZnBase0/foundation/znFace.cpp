#include "znFace.h"

#include "znEdge.h"
#include "znError.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShell.h"

znFace::znFace(znShell* shell) {
    Link(shell->FaceRingAddress(), shell);
    Stamp();
    shell->Stamp();
}

znFace::~znFace() {
    SetSegmentRecord(nullptr);
    if (znShell* shell = Shell()) {
        UnlinkFrom(shell->FaceRingAddress());
        shell->Stamp();
    }
}

znShell* znFace::Shell() const {
    return static_cast<znShell*>(Parent());
}

znFace* znFace::Next() const {
    znRingNode* next = RingNext();
    const znShell* shell = Shell();
    if (next == nullptr || shell == nullptr || next == shell->FaceRing()) return nullptr;
    return static_cast<znFace*>(next);
}

znLoop* znFace::LoopRing() const {
    return static_cast<znLoop*>(loops_);
}

znLoop* znFace::LastLoop() const {
    return loops_ != nullptr ? static_cast<znLoop*>(loops_->RingPrev()) : nullptr;
}

void znFace::SetSegmentRecord(znFaceSegment* record) {
    if (segment_ != record) delete segment_;
    segment_ = record;
}

int znFace::IsDegenerate() const {
    const znLoop* loop = LoopRing();
    if (loop == nullptr || loop->RingNext() != loop) return 0;
    const znHalfEdge* h = loop->FirstHalfEdge();
    if (h == nullptr) return 0;
    if (h->Next() == h) return h->Edge() != nullptr ? h->Edge()->IsDegenerate() : 0;
    if (h->Next()->Next() != h) return 0;
    // Two edges between the same two vertices: a sliver when their curves coincide. Edges
    // without curves have no geometry to compare, like a single edge without curve.
    const znEdge* e1 = h->Edge();
    const znEdge* e2 = h->Next()->Edge();
    if (e1 == nullptr || e2 == nullptr || e1->Curve() == nullptr || e2->Curve() == nullptr)
        return 0;
    throw znErrNoModule("znFace", 1216);
}
