// Rounding: giving polygon shells rounded partners, taking them away again, and setting
// how strongly edges and vertices are rounded.
//
// Failures: 11 without a current model, 4 without anything to work on; a kernel failure
// cancels the step and gives 46 (round), 47 (unround) or 22 (rounding level).
#pragma once

#include "ktShellCommand.h"

// Sets the rounding factor of the selected vertices and edges, of the outer-loop edges of
// the selected faces and of every edge of the selected shells, and re-rounds the pairs
// concerned; elements of rounded partners are left out. Level 0 makes them sharp (0.0),
// level 1 slightly rounded (0.5), any other level takes their own factor away, so that
// they round fully.
class ktMCmdRoundEdge : public ktShellCommand {
  public:
    int Init() override;
    const char* DebugString() override;
    int Execute() override;
    int SetLevel(int level);
    int Level() const { return level_; }

  private:
    void SetLevelOf(znElem* elem);

    int level_ = 2;
};

// What the two shell commands share: they keep only the shells of a selection, and a
// null list changes nothing.
class ktRoundShellCommand : public ktShellCommand {
  public:
    const char* DebugString() override;
    int SetSelection(const ktElemList* list) override;

  protected:
    explicit ktRoundShellCommand(const char* className) : className_(className) {}

  private:
    const char* className_;
};

// Gives every selected polygon shell that carries no "S$PairShell" a rounded partner;
// shells already paired, and rounded shells, are left alone.
class hcMCmdRoundShell : public ktRoundShellCommand {
  public:
    hcMCmdRoundShell() : ktRoundShellCommand("hcMCmdRoundShell") {}
    int Execute() override;
};

// Deletes the rounded partners of the selected shells and their "S$PairShell": they are
// plain polygon shells afterwards, which nothing rounds again by itself. Selected rounded
// shells are left out.
class hcMCmdUnRoundShell : public ktRoundShellCommand {
  public:
    hcMCmdUnRoundShell() : ktRoundShellCommand("hcMCmdUnRoundShell") {}
    int Execute() override;
};
