// The native model file: whole models and sets of shells written to and read from disk,
// with or without their histories. The raw topology module's save and load slots forward
// here.
#pragma once

#include "znArray.h"

class znModel;
class znShell;

namespace znModelFile {

// Writes a copy of the model; with history set the history nodes go too. The result is
// the writer's status.
int WriteModelFile(znModel* model, const char* path, int text, int option, int history);
// Writes a copy of the first shell's model restricted to the shells.
int WriteModelsFile(const znArray<znShell*>& shells, const char* path, int text, int option);
// A new model read from the file; it does not become current. The outs are optional.
znModel* ReadModelFile(const char* path, int* text, int* option);
// Reads the file's shells into the target model and returns them.
znArray<znShell*> ReadModelsFile(znModel* target, const char* path, int* text, int* option);
// Closes a body read: reopens the current step for the handlers' close hooks.
void ReadBody(znModel* model);

}  // namespace znModelFile
