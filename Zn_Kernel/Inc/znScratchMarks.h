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
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

class znElem;
class znShell;
class znVertex;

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

// Scratch attributes under names the caller made (with the world's MakeTempAttrName) and
// put on vertices, several names at once: the scope takes each name off the vertices it
// covers when it goes, however the routine ends. It covers either the vertices of a shell
// as the shell is when the scope goes, so that vertices the routine made meanwhile (a
// split) lose their marks too, or a given list, which must outlive the scope. A vertex
// without one of the names is left as it is.
class znScratchAttrScope {
  public:
    znScratchAttrScope(znShell* shell, std::initializer_list<const char*> names);
    znScratchAttrScope(std::span<znVertex* const> vertices,
                       std::initializer_list<const char*> names);
    ~znScratchAttrScope();
    znScratchAttrScope(const znScratchAttrScope&) = delete;
    znScratchAttrScope& operator=(const znScratchAttrScope&) = delete;

  private:
    void TakeOff(znVertex* vertex) const;

    znShell* shell_ = nullptr;
    std::span<znVertex* const> vertices_;
    std::vector<std::string> names_;
};
