// The native model file: whole models and sets of shells written to and read from disk,
// with or without their histories. The raw topology module's save and load slots forward
// here.
#pragma once

#include <string>

#include "znArray.h"

class znError;
class znModel;
class znShell;

namespace znModelFile {

// A history node that Merge made of several steps is written as one history section per
// step, each with the id table the step was closed with, and every section after the
// first carries kJoinMark in the id-table entry kJoinEntry (kind 47, which carries no
// ids): the reader joins such a section to the one before it again. A reader that does
// not know the mark reads the steps as separate steps, each of which replays as it did.
inline constexpr int kJoinEntry = 31;
inline constexpr int kJoinMark = 0x4A6F696E;

// Writes a copy of the model; with history set the history nodes go too. The result is
// the writer's status.
int WriteModelFile(znModel* model, const char* path, int text, int option, int history);
// Writes a copy of the first shell's model restricted to the shells.
int WriteModelsFile(const znArray<znShell*>& shells, const char* path, int text, int option);
// A new model read from the file; it does not become current. The outs are optional.
znModel* ReadModelFile(const char* path, int* text, int* option);
// Reads the file's shells into the target model and returns them.
znArray<znShell*> ReadModelsFile(znModel* target, const char* path, int* text, int* option);
// Why the last read of this thread ended with error, in words for the user of the file
// ("the file is damaged at byte 812: a record there cannot be read"); empty when that read
// did not end with error, or the error is no refusal the reader worded.
std::string RefusalReason(const znError& error);
// Whether the read's walk over a saved history judges each step it replays over the whole
// model as well as over what the step touched, and refuses the read without words where the
// two disagree: a check of the kernel's setters, which must tell a change watch of every
// change (znChangeWatch.h). On in debug builds; tests turn it on in others. Returns the
// setting it replaces, for this thread.
bool JudgeReplaysWhole(bool on);
// Closes a body read: reopens the current step for the handlers' close hooks.
void ReadBody(znModel* model);

}  // namespace znModelFile
