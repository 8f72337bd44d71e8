// Storage and whole shells through SS handles.
#include "znShellForward.h"
#include "znSsOp0.h"

using znshellfwd::ShapeOfKind;
using znshellfwd::ShapesOfKind;

void znSsOp0::SaveSs(const znArray<znSs*>& shapes, const char* path, int text, int byteOrder) {
    znshellfwd::SaveShells(znshellfwd::ShellsOf(shapes), path, text, byteOrder);
}

znArray<znSs*> znSsOp0::LoadSs(const char* path, int* text, int* byteOrder) {
    return ShapesOfKind<znSs, ZN_KIND_SS>(znshellfwd::LoadShells(path, text, byteOrder));
}

void znSsOp0::KillShell(znShapeElem* shape) {
    znshellfwd::KillShell(shape);
}

znSs* znSsOp0::CopyShell(znSs* shape) {
    return ShapeOfKind<znSs, ZN_KIND_SS>(znshellfwd::CopyShell(shape));
}

void znSsOp0::NegateShell(znSs* shape) {
    znshellfwd::NegateShell(shape);
}

void znSsOp0::MoveShell(znShapeElem* shape, const znVector& offset) {
    znshellfwd::MoveShell(shape, offset);
}

void znSsOp0::RotateShell(znShapeElem* shape, const znVector& centre, const znVector& axis,
                          double angle) {
    znshellfwd::RotateShell(shape, centre, axis, angle);
}

void znSsOp0::ScaleShell(znShapeElem* shape, const znVector& centre, double factor) {
    znshellfwd::ScaleShell(shape, centre, factor);
}

void znSsOp0::MirrorShell(znShapeElem* shape, const znVector& point, const znVector& normal) {
    znshellfwd::MirrorShell(shape, point, normal);
}

void znSsOp0::TransformShell(znShapeElem* shape, const znMatrix& matrix) {
    znshellfwd::TransformShell(shape, matrix);
}
