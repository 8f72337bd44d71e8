// Running modeling commands as the view does, and the checks that follow a command in the
// tests of whole command sequences: the model sound, saved with the Save command and the
// file read back sound.
#pragma once

#include <optional>
#include <string>

#include "ktCommand.h"

class znModel;

namespace cmdsteps {

// Init, the settings, the selection when one is given (none: no selection at all),
// Execute.
template <class Command, class Settings>
int RunWith(Command& c, const std::optional<ktElemList>& selection, Settings settings) {
    c.Init();
    settings(c);
    if (selection) c.SetSelection(&*selection);
    return c.Execute();
}

template <class Command>
int Run(Command& c, const std::optional<ktElemList>& selection = std::nullopt) {
    return RunWith(c, selection, [](Command&) {});
}

template <class Command>
int Run(const std::optional<ktElemList>& selection = std::nullopt) {
    Command c;
    return Run(c, selection);
}

// Saves the current model to path with the Save command; its status.
int Save(const std::string& path);

// What is wrong with the file as a model read on its own (the model is deleted again):
// empty when it reads and its structure and geometry are sound.
std::string ReloadFaults(const std::string& path);

// Save, then ReloadFaults; empty when both succeed, else what failed.
std::string SaveFaults(const std::string& path);

// What is wrong with the model's rounded pairs, one a line; empty when every polygon shell
// that names a partner names a rounded shell that names it back with rings the kernel can
// link (the same number of vertices, each with as many edges as its counterpart), and
// every rounded shell is named by its polygon shell. A polygon shell whose partner is
// missing is no fault: the next command that changes it gives it a new one.
std::string PairFaults(const znModel& model);

// One Undo of the current model through the Undo command; its status.
int Undo();

}  // namespace cmdsteps
