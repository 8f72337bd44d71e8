// The level-0 surface-shape operation module. It has no data: every operation works on
// the elements it is given, in the current model, through the Euler module. Operations
// it does not provide yet keep the interface's znErrNoModule answer.
#pragma once

#include "znModules.h"

class znSsOp0 : public znSsOp {
  public:
    ~znSsOp0() override = default;

    // ---- element validators ----

    // ---- storage and whole shells ----

    // ---- element collections ----

    // ---- local frames ----

    // ---- round factors and rounding ----
};
