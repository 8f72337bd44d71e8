// libFuzzer target for the KWF version 1 reader. Each input is read as a file three ways:
// plain into a new model, plain merged into a target model that holds a cube, and as a
// gzip member into a new model. A refused file throws a znError; then the target must be
// exactly as it was, its scene tables too, no model may be left behind, and the read's
// report must say why in words. Anything else (a crash, a sanitizer report, a leak, a
// hang, another exception) is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ExchangeFuzz.h"
#include "FuzzSupport.h"
#include "ModelDump.h"
#include "znArray.h"
#include "znCompressor.h"
#include "znError.h"
#include "znEuler.h"
#include "znFileBytes.h"
#include "znFileKWF.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

void Read(const char* path) {
    const auto readNew = [&](znModel*, znReadReport* report) {
        return znFileKWF::Read(nullptr, path, 0, nullptr, nullptr, report);
    };
    fuzz::ReadIntoNewModel(readNew);
    fuzz::ReadIntoCube([&](znModel* target, znReadReport* report) {
        znArray<znShell*> shells;
        znFileKWF::Read(target, path, 0, &shells, nullptr, report);
    });
    if (znCompressor::CompressFile(path, path) == 0) fuzz::ReadIntoNewModel(readNew);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartWorld("kwf_fuzz");
    if (znInstallSceneAttrModule(zn_World) == nullptr) std::abort();
    // Large inputs stay within the fuzzer's memory.
    znSetFileBytesLimit(std::size_t{4} << 20);
    // Helper threads would make the coverage of an input depend on their timing.
    znCompressor::SetHelpers(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchPath("kwf_fuzz");
    if (!fuzz::WriteScratch(path, data, size)) return 0;
    Read(path.c_str());
    std::remove(path.c_str());
    return 0;
}
