// libFuzzer target for the VRML97 import. Each input is read as a ".wrl" file into a new
// model and merged into a target model that holds a cube; a model read is written back
// with the export. A refused file throws a znError, the expected outcome for most inputs;
// then the target must be exactly as it was, its scene tables too, no model may be left
// behind, and the read's report must say why in words. Anything else (a crash, a
// sanitizer report, a leak, a hang, another exception) is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ExchangeFuzz.h"
#include "FuzzSupport.h"
#include "ModelDump.h"
#include "znError.h"
#include "znFileBytes.h"
#include "znFileKWF.h"
#include "znSceneAttrModule.h"
#include "znShell.h"

namespace {

using fuzz::ModelCount;

void ReadNew(const char* path, const std::string& written) {
    const int before = ModelCount();
    znModel* read = nullptr;
    znReadReport report;
    try {
        read = znFileKWF::ImportVRML(nullptr, path, 0.001, 0, nullptr, nullptr, &report);
    } catch (const znError&) {
        if (ModelCount() != before) std::abort();  // a failed read deletes what it made
        fuzz::RequireReason(report);
        return;
    }
    const znArray<znShell*> shells = read->GetShells();
    if (shells.Size() > 0) {
        try {
            znFileKWF::ExportVRML(shells, written.c_str(), 4, 2, 1, 0.0, 1, 1);
        } catch (const znError&) {
        }
        std::remove(written.c_str());
    }
    zn_World->Euler()->DeleteModel(read, nullptr);
}

void ReadMerged(const char* path) {
    fuzz::ReadIntoCube([&](znModel* target, znReadReport* report) {
        znArray<znShell*> shells;
        znFileKWF::ImportVRML(target, path, 0.001, 0, &shells, nullptr, report);
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartWorld("wrl_fuzz");
    // Materials, textures and user ids go to the scene-attribute module.
    if (znInstallSceneAttrModule(zn_World) == nullptr) std::abort();
    // Large inputs stay within the fuzzer's memory.
    znSetFileBytesLimit(std::size_t{4} << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchPath("wrl_fuzz");
    static const std::string written = path + ".wrl";
    if (!fuzz::WriteScratch(path, data, size)) return 0;
    ReadNew(path.c_str(), written);
    ReadMerged(path.c_str());
    std::remove(path.c_str());
    return 0;
}
