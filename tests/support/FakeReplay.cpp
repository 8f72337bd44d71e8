#include "FakeReplay.h"

#include <initializer_list>

#include "FakeModules.h"
#include "znAtData.h"
#include "znError.h"
#include "znHistory.h"
#include "znModel.h"
#include "znWorld.h"

namespace fakes {

namespace {

std::string Ints(const char* name, std::initializer_list<int> values) {
    std::string line = name;
    for (int v : values)
        line += " " + std::to_string(v);
    return line;
}

}  // namespace

ReplayBasic* ReplayBasic::Current() {
    return zn_World != nullptr ? dynamic_cast<ReplayBasic*>(zn_World->Basic()) : nullptr;
}

void ReplayBasic::Call(const std::string& line) {
    calls += 1;
    if (calls == failAt || calls == failAgainAt) throw znErrInvBasic("FakeReplay", calls);
    Log().push_back(line);
}

int ReplayBasic::ExecNop(int mark) {
    Call(Ints("Nop", {mark}));
    // As the raw operation does: record the marker when the current model's history
    // takes records (a replaying history is locked and takes none).
    znModel* model = zn_World->CurrentModel();
    if (model != nullptr && model->History() != nullptr) model->History()->AddNop(mark);
    return mark;
}

int ReplayBasic::ExecSetat(int id, int kind, const znAtData* value) {
    Call(Ints("Setat", {id, kind}) + " " + value->Name());
    return 0;
}
int ReplayBasic::ExecDelat(int id, int kind, const znAtData* value) {
    Call(Ints("Delat", {id, kind}) + " " + value->Name());
    return 0;
}
int ReplayBasic::ExecChgat(int id, int kind, const char* name, int index, int countChange,
                           const znAtData* value, const znAtData* other) {
    Call(Ints("Chgat", {id, kind}) + " " + name + Ints("", {index, countChange}) + " " +
         std::to_string(value->Count()) + "/" + std::to_string(other->Count()));
    return 0;
}
int ReplayBasic::ExecMvfs(int he, int shell, int face, int loop, int vertex) {
    Call(Ints("Mvfs", {he, shell, face, loop, vertex}));
    return 0;
}
int ReplayBasic::ExecKvfs(int he, int shell, int face, int loop, int vertex) {
    Call(Ints("Kvfs", {he, shell, face, loop, vertex}));
    return 0;
}
int ReplayBasic::ExecMev(int he, int heA, int heB, int edge, int vertex) {
    Call(Ints("Mev", {he, heA, heB, edge, vertex}));
    return 0;
}
int ReplayBasic::ExecKev(int he, int heA, int heB, int edge, int vertex) {
    Call(Ints("Kev", {he, heA, heB, edge, vertex}));
    return 0;
}
int ReplayBasic::ExecMve(int he, int heA, int heB, int edge, int vertex) {
    Call(Ints("Mve", {he, heA, heB, edge, vertex}));
    return 0;
}
int ReplayBasic::ExecKve(int he, int heA, int heB, int edge, int vertex) {
    Call(Ints("Kve", {he, heA, heB, edge, vertex}));
    return 0;
}
int ReplayBasic::ExecSvme(int he1, int he2, int heA, int heB, int edge, int vertex) {
    Call(Ints("Svme", {he1, he2, heA, heB, edge, vertex}));
    return 0;
}
int ReplayBasic::ExecJvke(int he1, int he2, int heA, int heB, int edge, int vertex) {
    Call(Ints("Jvke", {he1, he2, heA, heB, edge, vertex}));
    return 0;
}
int ReplayBasic::ExecMef(int he1, int he2, int heA, int heB, int face, int loop, int edge) {
    Call(Ints("Mef", {he1, he2, heA, heB, face, loop, edge}));
    return 0;
}
int ReplayBasic::ExecKef(int he1, int he2, int heA, int heB, int face, int loop, int edge) {
    Call(Ints("Kef", {he1, he2, heA, heB, face, loop, edge}));
    return 0;
}
int ReplayBasic::ExecKemr(int he1, int he2, int heA, int heB, int loop, int edge) {
    Call(Ints("Kemr", {he1, he2, heA, heB, loop, edge}));
    return 0;
}
int ReplayBasic::ExecMekr(int he1, int he2, int heA, int heB, int loop, int edge) {
    Call(Ints("Mekr", {he1, he2, heA, heB, loop, edge}));
    return 0;
}
int ReplayBasic::ExecKfmrh(int face, int loop, int killedFace) {
    Call(Ints("Kfmrh", {face, loop, killedFace}));
    return 0;
}
int ReplayBasic::ExecMfkrh(int face, int loop, int newFace) {
    Call(Ints("Mfkrh", {face, loop, newFace}));
    return 0;
}
int ReplayBasic::ExecRingmv(int loop, int face, int loop2, int face2, int flag) {
    Call(Ints("Ringmv", {loop, face, loop2, face2, flag}));
    return 0;
}
int ReplayBasic::ExecXchghf(int edge) {
    Call(Ints("Xchghf", {edge}));
    return 0;
}

}  // namespace fakes
