// The commands that bring the kernel up at start-up and take it down at shutdown.
#pragma once

#include <optional>
#include <string>

#include "ktModelingCommand.h"

// Opens and initialises the world (a world already open is not opened again), installs
// the scene-attribute module and its attribute types, switches on the geometry caches,
// fixes the program directory and claims the copy-buffer path: a name of this process's
// own in the per-user scratch directory, which no file has yet (the buffers of modelers
// that ended without shutting down go; those of running ones stay). 0, or 14.
class ktMCmdInitSystem : public ktModelingCommand {
  public:
    int Init() override;
    const char* DebugString() override;
    int Execute() override;
    // The directory the program runs from; null leaves it unset (the current directory is
    // taken then).
    int SetDirectory(const char* directory);

  private:
    std::optional<std::string> directory_;
};

// Closes a step left open, deletes this process's copy buffer (and gives its path up),
// shuts the world down and releases it. 0, or 15 (returned, not stored).
class ktMCmdTermSystem : public ktModelingCommand {
  public:
    const char* DebugString() override;
    int Execute() override;
};
