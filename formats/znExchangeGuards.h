// The guards the exchange formats' readers and writers share, so that a failed read or
// a write of any format leaves the models as they were.
#pragma once

#include <memory>

#include "znArray.h"

class znMatrix;
class znModel;
class znShell;
class znVertex;

// What every writer asks of its shells before it touches a file: at least one, all of
// one model (znErrInvShell), and not in polygon-mesh mode (znErrInvMode); thrown with the
// writer's unit and the line given for each.
void znCheckShellsToWrite(const znArray<znShell*>& shells, const char* unit, int lineNoShells,
                          int lineMeshMode);

// Everything a read changes outside its history step, and the step itself: taken when
// the read begins, given back unless the read commits. Given back means: the step
// cancelled, the scene tables and current camera (which no step records) put back from a
// copy, as are the model's tolerance and scale, the previous current model current again,
// and a model the read made deleted.
//
// While the read runs, the model read into is the world's current model. A model that
// holds something, or has a history, is read into inside an open, cancellable step (of
// its own history, or of a temporary one). A new model (one the read makes, or an empty
// one without a history handed in) is read into directly: nothing is recorded, so the
// builders make its shells in one pass, and a failed read takes back what it made by
// deleting it, not by replaying records.
class znReadGuard {
  public:
    znReadGuard();
    ~znReadGuard();
    znReadGuard(const znReadGuard&) = delete;
    znReadGuard& operator=(const znReadGuard&) = delete;

    // Takes the target, or makes a model without a history, makes it current, raises its
    // tolerance to at least tolerance for the read and, unless the model is new, opens a
    // cancellable step. The model read into.
    znModel* Begin(znModel* target, double tolerance);
    void CloseStep();
    // After the step: a model the read made keeps a history from here on unless
    // giveHistory is false; the previous model is current again.
    void Commit(bool giveHistory);
    // Whether Begin made the model.
    bool MadeModel() const;

  private:
    class State;
    std::unique_ptr<State> state_;
};

// The history bracket of a build that must leave no trace: the model current, and a mark
// inside a step that is open already or else a cancellable step of its own (under a
// temporary history when the model has none). Everything done inside is taken back when
// the bracket closes, or when it is left by an exception; the previous model is current
// again.
class znWriteBracket {
  public:
    explicit znWriteBracket(znModel* model);
    ~znWriteBracket();
    znWriteBracket(const znWriteBracket&) = delete;
    znWriteBracket& operator=(const znWriteBracket&) = delete;

    // Takes back what was done inside now; a failure here is thrown.
    void TakeBack();

    // Keeps the shell's numbers as they are now, for TakeBack to give back exactly. A
    // transform is taken back by its inverse, which leaves the positions and the geometric
    // values it changed off in their last bits; a write that moves a shell to its place
    // must leave the model as it was. Call before anything inside changes the shell, and
    // only where a transform is to come: it costs a walk over every element of the shell.
    void Keep(znShell* shell);
    // Keeps the shell and moves it to where its groups place it, for a write that writes
    // shells placed. A placement the Euler module will not move the shell by (one that is
    // singular, or nearly so at the tolerance its transform asks, or that would move a
    // point past the numbers) is refused in words that say so.
    void Place(znShell* shell, const znMatrix& placement);
    // Keeps the vertex's position, for a write that changes it in place, unrecorded.
    void KeepPosition(znVertex* vertex);

  private:
    class Kept;

    znModel* model_;
    znModel* previous_;
    int mark_ = 0;
    bool step_ = false;
    std::unique_ptr<Kept> kept_;
};
