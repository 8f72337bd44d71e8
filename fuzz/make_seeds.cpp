// Writes the seed corpus of the model file fuzz target: a cube, a holed cube and a cube
// built in a history step (written with its history), each in text, binary little-endian
// and binary big-endian. Usage: zn_fuzz_make_seeds <output directory>
// The checked-in corpus also keeps files this program does not write: an old release-0
// file, histories with records of temporary attribute types, and inputs that once failed.
#include <cstdio>
#include <string>

#include "EulerSteps.h"
#include "HoledCube.h"
#include "TopologyWorld.h"
#include "znError.h"
#include "znHistory.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znOp0Registry.h"
#include "znWorld.h"

namespace {

struct Encoding {
    const char* suffix;
    int text;
    int option;  // binary: 1 little-endian, 0 big-endian
};
const Encoding kEncodings[] = {{"text", 1, 1}, {"le", 0, 1}, {"be", 0, 0}};

enum class Kind { Cube, HoledCube, CubeWithHistory };

int WriteSeeds(const std::string& dir, const char* name, Kind kind) {
    auto* model = new znModel(zn_World);
    zn_World->SetCurrentModel(model);
    const int history = kind == Kind::CubeWithHistory ? 1 : 0;
    if (history != 0) {
        znHistory::Create(model);
        topo::OpenStep(model);
    }
    if (kind == Kind::HoledCube)
        topo::MakeHoledCube(model);
    else
        topo::MakeCube(model);
    if (history != 0) topo::CloseStep(model);

    int failures = 0;
    for (const Encoding& e : kEncodings) {
        const std::string path = dir + "/" + name + "_" + e.suffix + ".dmd";
        try {
            znModelFile::WriteModelFile(model, path.c_str(), e.text, e.option, history);
        } catch (const znError& err) {
            std::fprintf(stderr, "%s: %s %s:%d\n", path.c_str(), err.Name() ? err.Name() : "?",
                         err.File(), err.Line());
            ++failures;
        }
    }
    topo::DeleteShells(model);
    zn_World->SetCurrentModel(nullptr);
    delete model;
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    if (znWorld::Initialize(zn_LibProvider0, zn_Op0Registry) != 0) return 1;
    const std::string dir = argv[1];
    int failures = WriteSeeds(dir, "cube", Kind::Cube);
    failures += WriteSeeds(dir, "holed_cube", Kind::HoledCube);
    failures += WriteSeeds(dir, "cube_history", Kind::CubeWithHistory);
    znWorld::Release();
    return failures == 0 ? 0 : 1;
}
