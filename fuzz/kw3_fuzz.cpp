// libFuzzer target for the KWF3 reader. Each input is read as a file four ways: plain
// into a new model, plain merged into a target model that holds a cube, plain into a new
// model in the polygon-mesh mode, and as a gzip member into a new model. A refused file
// throws a znError, the expected outcome for almost every input; then the target must be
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
#include "XmlEnvironment.h"
#include "XmlPlatform.h"
#include "znArray.h"
#include "znBasic.h"
#include "znCompressor.h"
#include "znError.h"
#include "znEuler.h"
#include "znFileBytes.h"
#include "znFileKWF3.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znKWF3Document.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znVector.h"
#include "znWorld.h"

namespace {

// The world's mode bit of polygon-mesh editing, in which polygon and polyline shells are
// read light.
constexpr std::uint32_t kPolygonMeshMode = 0x8000;

void ReadNew(const char* path) {
    fuzz::ReadIntoNewModel([&](znModel*, znReadReport* report) {
        return znFileKWF3::Read(nullptr, path, 0, nullptr, nullptr, nullptr, report);
    });
}

void ReadMerged(const char* path) {
    fuzz::ReadIntoCube([&](znModel* target, znReadReport* report) {
        znArray<znShell*> shells;
        znFileKWF3::Read(target, path, 0, &shells, nullptr, nullptr, report);
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartWorld("kw3_fuzz");
    // The XML library stays up for the whole run instead of starting for every read.
    static const XmlPlatformUse library;
    auto* environment = new XmlEnvironment();
    if (zn_World->RegisterModule(environment) != 0) std::abort();
    environment->SetEncoding("Shift_JIS");
    // Large inputs and their trees stay within the fuzzer's memory.
    znSetFileBytesLimit(std::size_t{4} << 20);
    znKWF3::SetXmlMemoryLimit(std::size_t{256} << 20);
    // Helper threads would make the coverage of an input depend on their timing.
    znCompressor::SetHelpers(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchPath("kw3_fuzz");
    if (!fuzz::WriteScratch(path, data, size)) return 0;
    ReadNew(path.c_str());
    ReadMerged(path.c_str());
    zn_World->SetMode(kPolygonMeshMode, 1);
    ReadNew(path.c_str());
    zn_World->SetMode(kPolygonMeshMode, 0);
    if (znCompressor::CompressFile(path.c_str(), path.c_str()) == 0) ReadNew(path.c_str());
    std::remove(path.c_str());
    return 0;
}
