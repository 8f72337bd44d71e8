// The temporary coordinate frame of a model ("M$Matrix": rows 0 to 2 its axes, row 3 its
// origin, points as row vectors) and the alignment of a shell onto it.
#pragma once

#include "ktModelingCommand.h"
#include "znMatrix.h"

// Creates the frame on the first selected element (mode 0) or deletes it (mode 1), each as
// one undoable step. 0, 11 without a current model, 4 when creating without a selection,
// 21 when the element gives no frame; on failure the model is unchanged.
class ktMCmdFrame : public ktModelingCommand {
  public:
    int Init() override;
    const char* DebugString() override;
    int Execute() override;

    // 0 create, 1 delete; any other mode does nothing.
    int SetMode(int mode);
    // Whether the current model carries a frame.
    static bool HasFrame();

  private:
    int mode_ = 0;
};

// Moves the shell of one selected element so that the element's own frame comes to lie on
// the temporary frame (on the world's when there is none); a face ends up facing -z with
// its shell above it. Rounded partners follow; an element of a rounded partner is no
// element to align by. 0, or 45.
class hcMCmdAlignShell : public ktModelingCommand {
  public:
    // Kind codes of the element.
    enum : int { kShell = 0, kFace = 1, kEdge = 2, kVertex = 3, kNone = 4 };

    const char* DebugString() override;
    // 45 as well when Init dropped the selection since it was set.
    int Execute() override;
    // Null: 0, nothing changes. Otherwise the selection, the kind code and the shell are
    // dropped first; anything but exactly one element then answers 2.
    int SetSelection(const ktElemList* list) override;

    int Kind() const { return kind_; }
    znShell* ShellToMove() const { return shell_; }

  private:
    int kind_ = kNone;
    znShell* shell_ = nullptr;
    znMatrix frame_;
    znMatrix inverse_;
};
