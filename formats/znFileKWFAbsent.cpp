// The exchange formats are not built yet: every entry point refuses before it touches a
// model or a file.
#include "znError.h"
#include "znFileKWF.h"
#include "znFileKWF3.h"

namespace {

constexpr const char* kKWF = "znFileKWF";
constexpr const char* kKWF3 = "znFileKWF3";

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

znModel* znFileKWF3::Read(znModel*, const char*, int, znArray<znShell*>*, int*, int*) {
    throw znErrNoModule(kKWF3, 1);
}

void znFileKWF3::Write(const znArray<znShell*>&, const char*, int, int) {
    throw znErrNoModule(kKWF3, 2);
}
