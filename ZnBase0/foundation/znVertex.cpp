#include "znVertex.h"

#include "znShell.h"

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
