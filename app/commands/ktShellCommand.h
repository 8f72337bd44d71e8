// What the edit and rounding commands share: the shells of their selection, the answers
// they give without a model or without shells, new rounded partners and the scene in
// their debug texts.
#pragma once

#include <functional>
#include <string>

#include "ktModelingCommand.h"

class znShell;

class ktShellCommand : public ktModelingCommand {
  protected:
    // The selected shells in selection order, each once; other kinds are left out.
    ktElemList SelectedShells() const;
    // 11 without a current model, 4 when shells is empty, else 0; a failure is stored.
    int CheckShells(const ktElemList& shells);
    // Runs work on the selected shells in one step with every pair linked, and sets the
    // changed flag. 11 or 4, with nothing done, without a model or without shells;
    // failure, with the step cancelled, when the kernel refuses; else 0.
    int RunOnShells(int failure, const std::function<void(const ktElemList&)>& work);
    // Gives the polygon shell a rounded, linked partner and ties the two through
    // "S$PairShell". False, with nothing made, for a shell without surface shape.
    static bool MakePartner(znShell* shell);
    // Whether the shell carries "S$PairShell" in any form.
    static bool HasPair(const znShell* shell);
    // Takes the polygon shell's round link away when it has one.
    static void Unlink(znShell* shell);
    // Parts a rounded shell from its polygon shell: the link goes, the polygon shell that
    // named it is marked to get a new partner, and the rounded shell is a plain one. Other
    // shells are left as they are.
    static void Unpair(znShell* rounded);
    // Deletes the shell, a rounded one parted from its polygon shell first.
    static void DeleteShell(znShell* shell);
    // Writes the shells to the copy buffer, replacing what it held, and deletes them.
    static void BufferAndDelete(const ktElemList& shells);
    // "<className> : scene = <scene>" as the debug text.
    const char* SceneDebugString(const char* className);
};
