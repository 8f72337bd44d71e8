// Scratch marks: a temporary attribute name of the world's making ("F%...", "H%...",
// "_%..."), put on elements while a routine works on them. Such marks are not recorded,
// so cancelling the history step could not take them off again: whatever the routine
// leaves would stay on the model. The guard takes its name off every element it watches
// when it goes, however the routine ends, a refusal included.
//
// The watched elements must outlive the guard; a routine that frees marked elements
// keeps their ids instead.
#pragma once

#include <cstddef>
#include <vector>

class znElem;

class znScratchMarks {
  public:
    // A fresh name under the prefix (a letter, then '%').
    explicit znScratchMarks(const char* prefix);
    ~znScratchMarks();
    znScratchMarks(const znScratchMarks&) = delete;
    znScratchMarks& operator=(const znScratchMarks&) = delete;

    const char* Name() const { return name_; }

    // Takes the element under watch; call it before the element is first marked, so that
    // a watch that cannot grow never leaves a mark behind.
    void Watch(znElem* elem) { watched_.push_back(elem); }
    void Reserve(std::size_t count) { watched_.reserve(count); }

  private:
    char name_[16];
    std::vector<znElem*> watched_;
};
