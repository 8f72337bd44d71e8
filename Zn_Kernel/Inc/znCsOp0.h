// The level-0 curve-shape operation module. It has no data; the shell transforms and
// KillShell are the surface-shape module's routines. Operations it does not provide yet
// keep the interface's znErrNoModule answer.
#pragma once

#include "znModules.h"

class znCsOp0 : public znCsOp {
  public:
    ~znCsOp0() override = default;

    // ---- storage and whole shells ----

    // ---- boundary wires of face sets ----
    // One closed wire per boundary loop of the shell's faces that carry a surface, in the
    // order the face set gives the loops; empty for a shell without border. Each wire
    // starts at its loop's first half-edge and keeps the border's curves along it.
    znArray<znCs*> FaceSetToCs(znSs* shape) override;
};
