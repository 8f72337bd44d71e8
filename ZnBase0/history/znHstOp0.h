// The level-0 history-operation module. It holds no state: every operation works on a
// model's history and on the world's registry of attribute types.
#pragma once

#include "znHstOp.h"

class znHstOp0 : public znHstOp {
  public:
    // Starts a step. With keep set the step is cancellable, and a model without a history
    // gets a temporary one for it. Runs the open hooks of the handler types (last
    // registered first) with the model current; when a hook throws, the step is cancelled
    // again and the exception passes on.
    void Open(znModel* model, int keep) override;
    void Reopen(znModel* model) override;
    // Ends the step: with the model current, runs the close hooks (first registered
    // first), refills the step's id table from the element table, sets the model's
    // counters from it, removes the temporary ('%', '^') attributes of the model and its
    // elements and unregisters temporary types; then closes the history's step and
    // deletes a temporary history. A model without a history gets the same clean-up.
    void Close(znModel* model) override;
    // Undoes and deletes a cancellable step and sets the counters from the node that is
    // current again. znErrNoHistory ("znHstOp0" 148) without a history, znErrInvHistory
    // (150) for a step opened without keep.
    void Cancel(znModel* model) override;
    void Prune(znModel* model, int direction, int count) override;
    void Merge(znModel* model, int count) override;
    // Back and forward a step; the model's counters become the id table of the node that
    // is then current. No hook runs, no attribute is removed, the current model stays.
    // znErrNoHistory ("znHstOp0" 229 undo, 263 redo) without a history.
    void Undo(znModel* model) override;
    void Redo(znModel* model) override;
    // A mark of the current model's open step; a model without a history gets a
    // temporary one with an open step, which the EndMark or DropMark that brings the
    // mark depth back to 0 deletes.
    int NewMark() override;
    // znErrInvNumber ("znHstOp0" 313 end, 337 drop) for marks below 1, znErrNoHistory
    // (315, 339) when the current model has no history.
    void EndMark(int mark) override;
    void DropMark(int mark) override;
    // Commits the open step of the current model's history, keeping the model's counters
    // as its id table, and opens a fresh step; nothing for a temporary history or a model
    // without one.
    void OpenClose() override;
};
