// The native model file is not readable or writable yet: every routine refuses, so the
// save and load slots fail cleanly and leave the models as they are.
#include "znModelFile.h"

#include "znError.h"

namespace znModelFile {

namespace {
constexpr const char* kUnit = "znModelFile";
}

int WriteModelFile(znModel*, const char*, int, int, int) {
    throw znErrNoModule(kUnit, 20);
}

int WriteModelsFile(const znArray<znShell*>&, const char*, int, int) {
    throw znErrNoModule(kUnit, 24);
}

znModel* ReadModelFile(const char*, int*, int*) {
    throw znErrNoModule(kUnit, 28);
}

znArray<znShell*> ReadModelsFile(znModel*, const char*, int*, int*) {
    throw znErrNoModule(kUnit, 32);
}

void ReadBody(znModel*) {
    throw znErrNoModule(kUnit, 36);
}

}  // namespace znModelFile
