// The Edit menu: Delete, Cut, Copy and Paste of shells through the copy buffer, and Undo
// and Redo of the current model's history.
//
// The copy buffer is a native model file at ktModelingCommand::BufferFilePath(). A
// rounded partner never goes into it: its polygon shell goes marked {0, -2}, and Paste
// rounds it anew, so every pasted pair is consistent. Delete, Cut, Copy and Paste each
// make one history step; Undo and Redo make none.
//
// Failures: 11 without a current model; 4 when Delete, Cut or Copy has no shell
// selected; a kernel failure cancels the step and gives 35 (Delete), 32 (Cut), 33
// (Copy), 34 (Paste), 36 (Undo) or 37 (Redo). On success the status stays as Init set it.
#pragma once

#include <vector>

#include "ktShellCommand.h"

class znModel;

// Deletes the selected shells, a polygon shell together with its rounded partner.
class miMCmdClear : public ktShellCommand {
  public:
    const char* DebugString() override;
    int Execute() override;
    // Nothing: the shells are gone.
    std::optional<ktElemList> GetSelection() const override { return std::nullopt; }
};

// Writes the selected shells to the copy buffer and deletes them with their partners.
class miMCmdCut : public ktShellCommand {
  public:
    const char* DebugString() override;
    int Execute() override;
    std::optional<ktElemList> GetSelection() const override { return std::nullopt; }
};

// Writes copies of the selected shells to the copy buffer. The model is left as it was,
// but the history holds a step of it.
class miMCmdCopy : public ktShellCommand {
  public:
    const char* DebugString() override;
    int Execute() override;
};

// Adds the copy buffer's shells to the current model and gives every one marked for it a
// rounded partner; the pasted polygon shells become the selection. One Undo takes the
// whole Paste back.
class miMCmdPaste : public ktShellCommand {
  public:
    const char* DebugString() override;
    int Execute() override;
    // 1 while a copy buffer file exists.
    static int CanPaste();
};

// One step of the current model's history back (Undo) or forward (Redo). Without a
// current model nothing happens and 0 is returned; changed is 1 only when a step moved.
class ktHistoryMoveCommand : public ktShellCommand {
  public:
    const char* DebugString() override;
    int Execute() override;
    std::optional<ktElemList> GetSelection() const override { return std::nullopt; }

  protected:
    ktHistoryMoveCommand(const char* className, bool forward)
        : className_(className), forward_(forward) {}
    // 1 when the current model's history has a step to move to in that direction.
    static int CanMove(bool forward);

  private:
    const char* className_;
    bool forward_;
};

class miMCmdUndo : public ktHistoryMoveCommand {
  public:
    miMCmdUndo() : ktHistoryMoveCommand("miMCmdUndo", false) {}
    static int CanUndo() { return CanMove(false); }
};

class miMCmdRedo : public ktHistoryMoveCommand {
  public:
    miMCmdRedo() : ktHistoryMoveCommand("miMCmdRedo", true) {}
    static int CanRedo() { return CanMove(true); }
};
