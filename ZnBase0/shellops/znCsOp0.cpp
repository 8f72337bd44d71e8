// Storage and whole shells through CS handles.
#include "znCsOp0.h"

#include "znShellForward.h"

using znshellfwd::ShapeOfKind;
using znshellfwd::ShapesOfKind;

void znCsOp0::SaveCs(const znArray<znCs*>& shapes, const char* path, int text, int option) {
    znshellfwd::SaveShells(znshellfwd::ShellsOf(shapes), path, text, option);
}

znArray<znCs*> znCsOp0::LoadCs(const char* path, int* text, int* option) {
    return ShapesOfKind<znCs, ZN_KIND_CS>(znshellfwd::LoadShells(path, text, option));
}

void znCsOp0::KillShell(znShapeElem* shape) {
    znshellfwd::KillShell(shape);
}

znCs* znCsOp0::CopyCs(znCs* shape) {
    return ShapeOfKind<znCs, ZN_KIND_CS>(znshellfwd::CopyShell(shape));
}

void znCsOp0::MoveShell(znShapeElem* shape, const znVector& offset) {
    znshellfwd::MoveShell(shape, offset);
}

void znCsOp0::RotateShell(znShapeElem* shape, const znVector& centre, const znVector& axis,
                          double angle) {
    znshellfwd::RotateShell(shape, centre, axis, angle);
}

void znCsOp0::ScaleShell(znShapeElem* shape, const znVector& centre, double factor) {
    znshellfwd::ScaleShell(shape, centre, factor);
}

void znCsOp0::MirrorShell(znShapeElem* shape, const znVector& point, const znVector& normal) {
    znshellfwd::MirrorShell(shape, point, normal);
}

void znCsOp0::TransformShell(znShapeElem* shape, const znMatrix& matrix) {
    znshellfwd::TransformShell(shape, matrix);
}
