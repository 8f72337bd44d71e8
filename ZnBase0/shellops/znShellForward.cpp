#include "znShellForward.h"

#include <cmath>
#include <initializer_list>

#include "znError.h"
#include "znEuler.h"
#include "znReach.h"
#include "znSsOp0Reach.h"
#include "znWorld.h"

namespace znshellfwd {

namespace {

constexpr const char* kUnit = "znSsOp0";
constexpr int kLineNullShape = 401;
constexpr int kLineNoEuler = 402;
constexpr int kLineOutOfReach = 403;
constexpr int kLineAngle = 404;
constexpr int kLineFactor = 405;
constexpr int kLineMatrix = 406;

znEuler& Euler() {
    znEuler* euler = zn_World != nullptr ? zn_World->Euler() : nullptr;
    if (euler == nullptr) throw znErrNoModule(kUnit, kLineNoEuler);
    return *euler;
}

// The Euler module refuses motions whose results are not finite; an argument whose squared
// length overflows it lets through, and the shell then sits where normals and lengths of
// its geometry overflow. Both are refused here, before any change.
void RequireInReach(std::initializer_list<znVector> vectors) {
    for (const znVector& v : vectors)
        if (!znSsOp0Reach::InReach(v)) throw znErrInvVector(kUnit, kLineOutOfReach);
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
    znShell* shell = ShellOf(shape);
    RequireInReach({offset});
    Euler().MoveShell(shell, offset);
}

void RotateShell(znShapeElem* shape, const znVector& centre, const znVector& axis, double angle) {
    znShell* shell = ShellOf(shape);
    RequireInReach({centre, axis});
    if (!std::isfinite(angle)) throw znErrInvAngle(kUnit, kLineAngle);
    Euler().RotateShell(shell, centre, axis, angle);
}

void ScaleShell(znShapeElem* shape, const znVector& centre, double factor) {
    znShell* shell = ShellOf(shape);
    RequireInReach({centre});
    if (!std::isfinite(factor)) throw znErrInvNumber(kUnit, kLineFactor);
    Euler().ScaleShell(shell, centre, factor);
}

void MirrorShell(znShapeElem* shape, const znVector& point, const znVector& normal) {
    znShell* shell = ShellOf(shape);
    RequireInReach({point, normal});
    Euler().MirrorShell(shell, point, normal);
}

void TransformShell(znShapeElem* shape, const znMatrix& matrix) {
    znShell* shell = ShellOf(shape);
    if (!znIsFinite(matrix)) throw znErrInvMatrix(kUnit, kLineMatrix);
    Euler().TransformShell(shell, matrix);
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
