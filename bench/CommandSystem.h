// The system as the program's start-up makes it, for the benchmarks that run the file
// commands as the window runs them; shut down again at the end.
#pragma once

#include "ktSystemCommands.h"

namespace bench {

class CommandSystem {
  public:
    CommandSystem() {
        ktMCmdInitSystem init;
        init.Init();
        ok_ = init.Execute() == 0;
    }
    ~CommandSystem() {
        ktMCmdTermSystem term;
        term.Execute();
    }
    CommandSystem(const CommandSystem&) = delete;
    CommandSystem& operator=(const CommandSystem&) = delete;
    bool Ok() const { return ok_; }

  private:
    bool ok_ = false;
};

}  // namespace bench
