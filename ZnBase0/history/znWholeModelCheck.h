// The replay journal (znReplayJournal.h) learns what a replay changed from the kernel's
// setters and element tables alone, which tell a change watch of every change. A setter
// that changes an element without telling leaves the journal behind, and the read's walk
// over a saved history would then take a damaged step for a sound one. This check judges a
// replay over the whole model as well, at the cost of the model's size: the journal must
// agree with it on the digest of the elements, on whether the replay left them as it found
// them, on whether a shell lacks what its kind needs, and on which shells it changed.
// Debug builds run it on every replay the read's walk makes; tests ask for it in others.
#pragma once

#include <cstdint>
#include <unordered_map>

class znModel;
class znReplayJournal;

class znWholeModelCheck {
  public:
    // Takes the model as a replay finds it.
    explicit znWholeModelCheck(const znModel& model);
    // After the journal settled the replay: throws znErrInvBasic where it disagrees with the
    // whole model. lacking is what the shells the journal names lack, lacks what the
    // model's shells lack.
    void Agree(const znReplayJournal& journal, bool lacking, bool lacks) const;

  private:
    const znModel& model_;
    const std::uint64_t print_;
    // By shell id, the shell's elements and what its lacks read of them, as one number.
    const std::unordered_map<int, std::uint64_t> shells_;
};
