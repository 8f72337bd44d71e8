// The level-0 surface-shape operation module. Its operations come with the shell
// operations; until then the module holds only the interface's absent operations, so
// every call a caller can make on it throws znErrNoModule and callers can probe for it.
#pragma once

#include "znModules.h"

class znSsOp0 : public znSsOp {
  public:
    ~znSsOp0() override = default;
};
