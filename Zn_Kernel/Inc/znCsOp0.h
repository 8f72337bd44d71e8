// The level-0 curve-shape operation module. It has no data; the shell transforms and
// KillShell are the surface-shape module's routines. Operations it does not provide yet
// keep the interface's znErrNoModule answer.
#pragma once

#include "znModules.h"

class znCsOp0 : public znCsOp {
  public:
    ~znCsOp0() override = default;

    // ---- storage and whole shells ----
    // The surface-shape module's forwards with CS handles: one Euler call on the shell of
    // the element, which may be an SS or a CS element for the kill and the transforms.
    void SaveCs(const znArray<znCs*>& shapes, const char* path, int text, int option) override;
    // The CS elements of the shells read, in file order; surface shells are left out.
    znArray<znCs*> LoadCs(const char* path, int* text, int* option) override;
    void KillShell(znShapeElem* shape) override;
    znCs* CopyCs(znCs* shape) override;
    void MoveShell(znShapeElem* shape, const znVector& offset) override;
    void RotateShell(znShapeElem* shape, const znVector& centre, const znVector& axis,
                     double angle) override;
    void ScaleShell(znShapeElem* shape, const znVector& centre, double factor) override;
    void MirrorShell(znShapeElem* shape, const znVector& point, const znVector& normal) override;
    void TransformShell(znShapeElem* shape, const znMatrix& matrix) override;
};
