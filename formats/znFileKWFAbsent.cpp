// KWF version 1 and VRML97 are not built yet: every entry point refuses before it touches
// a model or a file.
#include "znError.h"
#include "znFileKWF.h"

namespace {

constexpr const char* kKWF = "znFileKWF";

}  // namespace

znModel* znFileKWF::Read(znModel*, const char*, int, znArray<znShell*>*, int*) {
    throw znErrNoModule(kKWF, 1);
}

znModel* znFileKWF::ImportVRML(znModel*, const char*, double, int, znArray<znShell*>*, int*) {
    throw znErrNoModule(kKWF, 2);
}

void znFileKWF::Write(const znArray<znShell*>&, const char*, int) {
    throw znErrNoModule(kKWF, 3);
}

void znFileKWF::ExportVRML(const znArray<znShell*>&, const char*, int, int, int, double, int,
                           int) {
    throw znErrNoModule(kKWF, 4);
}
