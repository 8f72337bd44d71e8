// The operations of the curve-shape interface that a module does not provide: each
// refuses with znErrNoModule, its line the operation's place in the interface order, so
// that callers can probe for it.
#include "znCsOp.h"

#include "znError.h"

namespace {

[[noreturn]] void NotProvided(int line) {
    throw znErrNoModule("znCsOp", line);
}

}  // namespace

void znCsOp::SaveCs(const znArray<znCs*>&, const char*, int, int) {
    NotProvided(1);
}
znArray<znCs*> znCsOp::LoadCs(const char*, int*, int*) {
    NotProvided(2);
}
znArray<znCs*> znCsOp::MakeCsFromPolylines(const znPolyline&, double, int, znArray<znPoint*>*) {
    NotProvided(3);
}
znArray<znCs*> znCsOp::MakeCsFromCvSeqs(const znArray<znBound>&, double, int) {
    NotProvided(4);
}
void znCsOp::KillShell(znShapeElem*) {
    NotProvided(5);
}
znCs* znCsOp::CopyCs(znCs*) {
    NotProvided(6);
}
void znCsOp::MoveShell(znShapeElem*, const znVector&) {
    NotProvided(7);
}
void znCsOp::RotateShell(znShapeElem*, const znVector&, const znVector&, double) {
    NotProvided(8);
}
void znCsOp::ScaleShell(znShapeElem*, const znVector&, double) {
    NotProvided(9);
}
void znCsOp::MirrorShell(znShapeElem*, const znVector&, const znVector&) {
    NotProvided(10);
}
void znCsOp::TransformShell(znShapeElem*, const znMatrix&) {
    NotProvided(11);
}
znArray<znCs*> znCsOp::EditCs(const znArray<znCurve*>&) {
    NotProvided(12);
}
znArray<znCs*> znCsOp::MergeShells(const znArray<znCs*>&, double) {
    NotProvided(13);
}
znArray<znCs*> znCsOp::FaceSetToCs(znSs*) {
    NotProvided(14);
}
void znCsOp::Reserved15() {
    NotProvided(15);
}
void znCsOp::Reserved16() {
    NotProvided(16);
}
void znCsOp::Reserved17() {
    NotProvided(17);
}
void znCsOp::Reserved18() {
    NotProvided(18);
}
