// Where the program may put files of its own: the system's temporary directory and a
// per-user scratch directory that only this user can read.
#pragma once

#include <string>

namespace platform {

// $TMPDIR when set and not empty, else "/tmp".
std::string TempDirectory();

// A per-user directory for scratch files ($XDG_CACHE_HOME/qortex, else
// $HOME/.cache/qortex), created with mode 0700 on first use. Empty when it cannot be
// made or is not a directory.
std::string ScratchDirectory();

// Creates a new empty file "<dir>/<prefix>XXXXXX" atomically (never reusing an existing
// name, never following a planted link) and returns its path; empty on failure.
std::string CreateUniqueFile(const std::string& dir, const char* prefix);

// Creates dir (one level) with mode 0700 unless it exists; true when it is a directory.
bool EnsurePrivateDirectory(const std::string& dir);

}  // namespace platform
