#include "znShellForward.h"

#include "znError.h"
#include "znEuler.h"
#include "znWorld.h"

namespace znshellfwd {

namespace {

constexpr const char* kUnit = "znSsOp0";
constexpr int kLineNullShape = 401;
constexpr int kLineNoEuler = 402;

znEuler& Euler() {
    znEuler* euler = zn_World != nullptr ? zn_World->Euler() : nullptr;
    if (euler == nullptr) throw znErrNoModule(kUnit, kLineNoEuler);
    return *euler;
}

}  // namespace

znShell* ShellOf(const znShapeElem* shape) {
    if (shape == nullptr) throw znErrTempElem(kUnit, kLineNullShape);
    return shape->Shell();
}

void KillShell(znShapeElem* shape) {
    Euler().KillShell(ShellOf(shape));
}

znShell* CopyShell(znShapeElem* shape) {
    return Euler().CopyShell(ShellOf(shape));
}

void NegateShell(znShapeElem* shape) {
    Euler().NegateShell(ShellOf(shape));
}

void MoveShell(znShapeElem* shape, const znVector& offset) {
    Euler().MoveShell(ShellOf(shape), offset);
}

void RotateShell(znShapeElem* shape, const znVector& centre, const znVector& axis, double angle) {
    Euler().RotateShell(ShellOf(shape), centre, axis, angle);
}

void ScaleShell(znShapeElem* shape, const znVector& centre, double factor) {
    Euler().ScaleShell(ShellOf(shape), centre, factor);
}

void MirrorShell(znShapeElem* shape, const znVector& point, const znVector& normal) {
    Euler().MirrorShell(ShellOf(shape), point, normal);
}

void TransformShell(znShapeElem* shape, const znMatrix& matrix) {
    Euler().TransformShell(ShellOf(shape), matrix);
}

znArray<znShell*> LoadShells(const char* path, int* text, int* option) {
    znEuler& euler = Euler();
    znArray<znShell*> read;
    return euler.LoadShells(read, zn_World->CurrentModel(), path, text, option);
}

void SaveShells(const znArray<znShell*>& shells, const char* path, int text, int option) {
    Euler().SaveShells(shells, path, text, option);
}

}  // namespace znshellfwd
