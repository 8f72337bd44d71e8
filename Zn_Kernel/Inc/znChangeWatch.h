// A watch over the changes of elements, for a check that must know what a replay of
// recorded operations touched without walking the whole model after it. One watch at most
// is installed at a time, for the time of the replays it watches; the kernel tells it of
// every change before the change is made, so that it can keep what the element was:
// - Changing: an element's own links, geometry or tolerance (the setters of half-edges,
//   vertices, loops, edges and shells, the ties, data and tolerances of points, curves and
//   surfaces, a point data's position), and a shell whose elements move as a whole (moved
//   or turned, parted or merged), which the topology tells of itself;
// - Moving: a shell whose geometry moves as a whole and in place (moved, turned, scaled or
//   mirrored), its links and ties as they were: every point data that moves is told of as
//   well, but not the data of its curves and surfaces;
// - Entering and Leaving: an element going into or out of an element table;
// - Trading: two elements of a table trading their ids, the only way an element already
//   in a table comes to be filed under another id.
// Every model's elements are told of; the watch picks those it watches.
#pragma once

#include "znElem.h"

class znElHash;

class znChangeWatch {
  public:
    virtual ~znChangeWatch() = default;
    virtual void Changing(const znElem& elem) = 0;
    // A watch that does not tell a motion from other changes of the shell takes it as one.
    virtual void Moving(const znElem& shell) { Changing(shell); }
    // The element is about to be stored under the kind and id (which it may take only
    // after the call).
    virtual void Entering(const znElHash& table, const znElem& elem, int kind, int id) = 0;
    virtual void Leaving(const znElHash& table, const znElem& elem) = 0;
    virtual void Trading(const znElHash& table, const znElem& a, const znElem& b) = 0;
};

// The shell's geometry is about to move as a whole.
inline void znNoteMotion(const znElem* shell) {
    if (zn_ChangeWatch != nullptr) [[unlikely]]
        zn_ChangeWatch->Moving(*shell);
}

// Installs a watch for the life of the scope and puts back the one it found.
class znChangeWatchScope {
  public:
    explicit znChangeWatchScope(znChangeWatch* watch) : previous_(zn_ChangeWatch) {
        zn_ChangeWatch = watch;
    }
    ~znChangeWatchScope() { zn_ChangeWatch = previous_; }
    znChangeWatchScope(const znChangeWatchScope&) = delete;
    znChangeWatchScope& operator=(const znChangeWatchScope&) = delete;

  private:
    znChangeWatch* previous_;
};
