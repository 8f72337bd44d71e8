// The history-operation module: how callers bracket their edits in history steps.
//
// Commands, tools, file formats and shell operations open, close, cancel, undo and redo
// steps of a model's history here, and nest numbered marks inside a step. The module
// does the model-level work around a step (attribute-type hooks, temporary attributes,
// id counters) and gives a model without a history a temporary one for a step that must
// be cancellable or for a mark, deleting it when that ends.
//
// Expected calling order (the model is the world's current model in all of them):
// - a command: Open (model, 0); NewMark when the model has a history; the work; on
//   failure DropMark (mark); at the end Close (model).
// - work in pieces that may roll a piece back: per piece NewMark, the work, EndMark, or
//   DropMark when a znError is caught.
// - changes that must leave no trace: NewMark ... DropMark when the current model's
//   history has an open step; otherwise Open (model, 1) ... Cancel (model).
// - undo and redo: Undo (model) when the current node has a previous node, Redo (model)
//   when it has a next one.
//
// The base refuses every operation with znErrNoSupport: a module provides them.
#pragma once

class znModel;

class znHstOp {
  public:
    virtual ~znHstOp() = default;

    virtual void Open(znModel* model, int keep);
    virtual void Reopen(znModel* model);
    virtual void Close(znModel* model);
    virtual void Cancel(znModel* model);
    virtual void Prune(znModel* model, int direction, int count);
    virtual void Merge(znModel* model, int count);
    virtual void Undo(znModel* model);
    virtual void Redo(znModel* model);
    // Marks of the world's current model.
    virtual int NewMark();
    virtual void EndMark(int mark);
    virtual void DropMark(int mark);
    // Commits the open step of the world's current model and opens a fresh one.
    virtual void OpenClose();
};
