#include "znVertex.h"

#include "znError.h"
#include "znMemory.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znShell.h"

void* znVertex::operator new(std::size_t size) {
    return znElemLaneAlloc(kElemLaneVertex, size);
}
void znVertex::operator delete(void* p, std::size_t size) {
    znElemLaneFree(kElemLaneVertex, p, size);
}

namespace {

constexpr int kLineNoPoint = 41;

const znVector kOrigin;

}  // namespace

znVertex::znVertex(znShell* shell) {
    Link(shell->VertexRingAddress(), shell);
    Stamp();
    shell->Stamp();
}

znVertex::~znVertex() {
    if (znShell* shell = Shell()) {
        UnlinkFrom(shell->VertexRingAddress());
        shell->Stamp();
    }
}

znShell* znVertex::Shell() const {
    return static_cast<znShell*>(Parent());
}

znVertex* znVertex::Next() const {
    znRingNode* next = RingNext();
    const znShell* shell = Shell();
    if (next == nullptr || shell == nullptr || next == shell->VertexRing()) return nullptr;
    return static_cast<znVertex*>(next);
}

const znVector& znVertex::Position() const {
    const znPtData* data = point_ != nullptr ? point_->Data() : nullptr;
    return data != nullptr ? data->Position() : kOrigin;
}

void znVertex::SetPosition(const znVector& position) {
    znPtData* data = point_ != nullptr ? point_->Data() : nullptr;
    if (data == nullptr) throw znErrInvPoint("znVertex", kLineNoPoint);
    data->SetPosition(position);
}
