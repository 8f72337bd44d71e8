// The level-0 curve-shape operation module. It has no data; the shell transforms and
// KillShell are the surface-shape module's routines. Operations it does not provide yet
// keep the interface's znErrNoModule answer.
#pragma once

#include "znModules.h"

class znCsOp0 : public znCsOp {
  public:
    ~znCsOp0() override = default;

    // ---- storage and whole shells ----
};
