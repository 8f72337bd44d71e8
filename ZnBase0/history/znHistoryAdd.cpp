// The recorders of the marker, attribute and topology records, and the state check that
// every recorder makes first.
#include "znHistory.h"

#include "znElem.h"
#include "znError.h"
#include "znOpAttr.h"
#include "znOpTopo.h"

namespace {

constexpr const char* kUnit = "znHistory";
constexpr int kLineNoValue = 1400;

// The model itself is recorded as id 0, so that a relocating read leaves it alone.
int RecordedId(int id, int kind) {
    return kind == ZN_KIND_MODEL ? 0 : id;
}

}  // namespace

bool znHistory::Recording(int index) const {
    const int state = State();
    if (state == kClosed) throw znErrHstClosed(kUnit, znOpInfoAt(index).recorderLine);
    return state == kOpen;
}

void znHistory::AddNop(int value) {
    Record<znOpNop>(value);
}

void znHistory::AddSetat(int id, int kind, const znAtData* value) {
    if (!Recording(ZN_OP_SETAT)) return;
    if (value == nullptr) throw znErrInvAttr(kUnit, kLineNoValue);
    current_->AppendRecord(new znOpSetat(RecordedId(id, kind), kind, value));
}

void znHistory::AddDelat(int id, int kind, const znAtData* value) {
    if (!Recording(ZN_OP_DELAT)) return;
    if (value == nullptr) throw znErrInvAttr(kUnit, kLineNoValue);
    current_->AppendRecord(new znOpDelat(RecordedId(id, kind), kind, value));
}

void znHistory::AddChgat(int id, int kind, const char* name, int index, int countChange,
                         const znAtData* value, const znAtData* replaced) {
    if (!Recording(ZN_OP_CHGAT)) return;
    if (value == nullptr) throw znErrInvAttr(kUnit, kLineNoValue);
    current_->AppendRecord(
        new znOpChgat(RecordedId(id, kind), kind, name, index, countChange, value, replaced));
}

void znHistory::AddMvfs(int he, int shell, int face, int loop, int vertex) {
    Record<znOpMvfs>(he, shell, face, loop, vertex);
}

void znHistory::AddKvfs(int he, int shell, int face, int loop, int vertex) {
    Record<znOpKvfs>(he, shell, face, loop, vertex);
}

void znHistory::AddMev(int he, int heA, int heB, int edge, int vertex) {
    Record<znOpMev>(he, heA, heB, edge, vertex);
}

void znHistory::AddKev(int he, int heA, int heB, int edge, int vertex) {
    Record<znOpKev>(he, heA, heB, edge, vertex);
}

void znHistory::AddMve(int he, int heA, int heB, int edge, int vertex) {
    Record<znOpMve>(he, heA, heB, edge, vertex);
}

void znHistory::AddKve(int he, int heA, int heB, int edge, int vertex) {
    Record<znOpKve>(he, heA, heB, edge, vertex);
}

void znHistory::AddSvme(int he1, int he2, int heA, int heB, int edge, int vertex) {
    Record<znOpSvme>(he1, he2, heA, heB, edge, vertex);
}

void znHistory::AddJvke(int he1, int he2, int heA, int heB, int edge, int vertex) {
    Record<znOpJvke>(he1, he2, heA, heB, edge, vertex);
}

void znHistory::AddMef(int he1, int he2, int heA, int heB, int face, int loop, int edge) {
    Record<znOpMef>(he1, he2, heA, heB, face, loop, edge);
}

void znHistory::AddKef(int he1, int he2, int heA, int heB, int face, int loop, int edge) {
    Record<znOpKef>(he1, he2, heA, heB, face, loop, edge);
}

void znHistory::AddKemr(int he1, int he2, int heA, int heB, int loop, int edge) {
    Record<znOpKemr>(he1, he2, heA, heB, loop, edge);
}

void znHistory::AddMekr(int he1, int he2, int heA, int heB, int loop, int edge) {
    Record<znOpMekr>(he1, he2, heA, heB, loop, edge);
}

void znHistory::AddKfmrh(int face, int loop, int killedFace) {
    Record<znOpKfmrh>(face, loop, killedFace);
}

void znHistory::AddMfkrh(int face, int loop, int newFace) {
    Record<znOpMfkrh>(face, loop, newFace);
}

void znHistory::AddRingmv(int loop, int face, int loop2, int face2, int flag) {
    Record<znOpRingmv>(loop, face, loop2, face2, flag);
}

void znHistory::AddXchghf(int edge) {
    Record<znOpXchghf>(edge);
}
