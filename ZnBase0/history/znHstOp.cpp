// The history-operation interface's refusals.
#include "znHstOp.h"

#include "znError.h"

namespace {
constexpr const char* kUnit = "znHstOp";
}

void znHstOp::Open(znModel*, int) {
    throw znErrNoSupport(kUnit, 20);
}
void znHstOp::Reopen(znModel*) {
    throw znErrNoSupport(kUnit, 21);
}
void znHstOp::Close(znModel*) {
    throw znErrNoSupport(kUnit, 22);
}
void znHstOp::Cancel(znModel*) {
    throw znErrNoSupport(kUnit, 23);
}
void znHstOp::Prune(znModel*, int, int) {
    throw znErrNoSupport(kUnit, 24);
}
void znHstOp::Merge(znModel*, int) {
    throw znErrNoSupport(kUnit, 25);
}
void znHstOp::Undo(znModel*) {
    throw znErrNoSupport(kUnit, 26);
}
void znHstOp::Redo(znModel*) {
    throw znErrNoSupport(kUnit, 27);
}
int znHstOp::NewMark() {
    throw znErrNoSupport(kUnit, 28);
}
void znHstOp::EndMark(int) {
    throw znErrNoSupport(kUnit, 29);
}
void znHstOp::DropMark(int) {
    throw znErrNoSupport(kUnit, 30);
}
void znHstOp::OpenClose() {
    throw znErrNoSupport(kUnit, 31);
}
