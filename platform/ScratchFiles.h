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

// A file name in a shared scratch directory that one process holds for as long as it
// runs, such as the copy buffer's: "<dir>/<stem>XXXXXX<suffix>", which the claim does not
// create. Beside it a lock file "<dir>/<stem>XXXXXX.lock", holding the claimant's process
// id, stays locked while the claim is held, so that other processes can tell a name in use
// from one whose process ended without giving it up. Only the claimant removes the file: a
// process forked from it inherits the claim but never gives it up for it.
class ScratchClaim {
  public:
    ScratchClaim() = default;
    // Gives the claim up.
    ~ScratchClaim();
    ScratchClaim(const ScratchClaim&) = delete;
    ScratchClaim& operator=(const ScratchClaim&) = delete;

    // Gives up the name held, removes what ended processes left under the stem in dir
    // (RemoveAbandonedClaims) and claims a fresh name there. False, with nothing held,
    // when dir cannot take the lock file.
    bool Take(const std::string& dir, const std::string& stem, const std::string& suffix);
    // Removes the named file and the lock file and drops the claim; in a process other
    // than the claimant only drops it. Nothing held: nothing happens.
    void GiveUp();
    // The claimed name; empty while nothing is held.
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::string lock_;
    int fd_ = -1;
    int owner_ = 0;
};

// Removes the files of the claims in dir under the stem whose processes ended without
// giving them up: the named file, leftovers of its replacements ("<name>.zn..."), and the
// lock file. A claim still held, or one whose lock file is being made, is left alone.
void RemoveAbandonedClaims(const std::string& dir, const std::string& stem,
                           const std::string& suffix);

}  // namespace platform
