// The whole-shell routines both shape-operation modules serve: a shell is named by its
// shape element, SS or CS, and each routine makes the one Euler call on that element's
// shell. The Euler module checks the shell and the arguments, records the change in the
// open history step and runs the attribute hooks; the routines test no shape kind, and
// add only the refusal of motion arguments that are not finite or whose squared lengths
// overflow, which the Euler module would let through. A null handle is refused as an
// unregistered element, never followed.
#pragma once

#include "znArray.h"
#include "znShape.h"
#include "znShell.h"

class znMatrix;
class znVector;

namespace znshellfwd {

// The shell the element gives its shape to; znErrTempElem for a null element.
znShell* ShellOf(const znShapeElem* shape);

void KillShell(znShapeElem* shape);
// The copy's shell.
znShell* CopyShell(znShapeElem* shape);
void NegateShell(znShapeElem* shape);
void MoveShell(znShapeElem* shape, const znVector& offset);
void RotateShell(znShapeElem* shape, const znVector& centre, const znVector& axis, double angle);
void ScaleShell(znShapeElem* shape, const znVector& centre, double factor);
void MirrorShell(znShapeElem* shape, const znVector& point, const znVector& normal);
void TransformShell(znShapeElem* shape, const znMatrix& matrix);

// The shells of a file read into the world's current model, in the order read.
znArray<znShell*> LoadShells(const char* path, int* text, int* option);
void SaveShells(const znArray<znShell*>& shells, const char* path, int text, int option);

// The shells of the elements, in the same order; every element is checked before the
// first is used.
template <class Shape>
znArray<znShell*> ShellsOf(const znArray<Shape*>& shapes) {
    znArray<znShell*> shells;
    for (int i = 0; i < shapes.Size(); ++i)
        shells.Append(ShellOf(shapes[i]));
    return shells;
}

// The shell's shape element when it is of the element kind Kind (ZN_KIND_SS or
// ZN_KIND_CS), else null.
template <class Shape, int Kind>
Shape* ShapeOfKind(const znShell* shell) {
    znShapeElem* shape = shell != nullptr ? shell->Shape() : nullptr;
    return shape != nullptr && shape->Type() == Kind ? static_cast<Shape*>(shape) : nullptr;
}

// The shape elements of Kind of the shells, in the shells' order; shells of the other
// shape are left out.
template <class Shape, int Kind>
znArray<Shape*> ShapesOfKind(const znArray<znShell*>& shells) {
    znArray<Shape*> shapes;
    for (int i = 0; i < shells.Size(); ++i) {
        if (Shape* shape = ShapeOfKind<Shape, Kind>(shells[i])) shapes.Append(shape);
    }
    return shapes;
}

}  // namespace znshellfwd
