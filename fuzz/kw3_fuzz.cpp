// libFuzzer target for the KWF3 reader. Each input is read as a file three ways: plain
// into a new model, plain merged into a target model that holds a cube, and as a gzip
// member into a new model. A refused file throws a znError, the expected outcome for
// almost every input; then the target must be exactly as it was, its scene tables too,
// and no model may be left behind. Anything else (a crash, a sanitizer report, a leak, a
// hang, another exception) is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

int ModelCount() {
    return static_cast<int>(znRingNode::Members(zn_World->OwnedHead()).size());
}

znSceneAttrModule& Scene() {
    return *dynamic_cast<znSceneAttrModule*>(zn_World->Module(0));
}

// The names of a model's scene tables, "-" for removed entries, and its current camera:
// what a refused read, which no step records, must put back.
std::string TablesOf(const znModel* model) {
    const znSceneAttrModule& scene = Scene();
    std::string out;
    auto entries = [&](int count, const auto& get) {
        for (int i = 1; i <= count; ++i) {
            const auto record = get(i);
            out += record.FreeNext() != 0 ? "-" : record.Name() != nullptr ? record.Name() : "?";
            out += ",";
        }
        out += ";";
    };
    entries(scene.GetMaterialCount(model, nullptr), [&](int i) { return scene.GetMaterial(model, i); });
    entries(scene.GetTextureCount(model, nullptr), [&](int i) { return scene.GetTexture(model, i); });
    entries(scene.GetLinkCount(model, nullptr), [&](int i) { return scene.GetLink(model, i); });
    entries(scene.GetCameraCount(model, nullptr), [&](int i) { return scene.GetCamera(model, i); });
    entries(scene.GetLightCount(model, nullptr), [&](int i) { return scene.GetLight(model, i); });
    return out + std::to_string(scene.GetCurrentCamera(model));
}

// A model with a history holding the cube [0, 1]^3, and scene tables with a removed entry
// and a current camera.
znModel* CubeModel() {
    znModel* model = zn_World->Euler()->CreateModel(1);
    zn_World->Euler()->SetCurrentModel(model);
    znPolygon cube;
    for (int i = 0; i < 8; ++i)
        cube.Points().Append(znVector(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : faces) {
        for (const int corner : face)
            cube.PointRuns().Append(corner);
        cube.PointRuns().Append(-1);
    }
    znArray<znPoint*> points;
    zn_World->Basic()->BuildFromPolygonSet(cube, 0, &points, model);
    // Built outside any step: the history learns the ids handed out, as if the cube had
    // always been there, so that a refused read that cancels its step keeps them.
    znHistory::CountersToTable(*model, model->History()->Current()->IdTable());
    for (const char* name : {"steel", "gone", "wood"}) {
        const znMaterial material(name, 0.2, nullptr, nullptr, 0.2, nullptr, 0.0);
        Scene().SetMaterial(model, material, 0);
    }
    Scene().RemoveMaterial(model, 2);
    Scene().SetTexture(model, znTexture("wood", 0x100, 3, "wood.png", -1, 1.0), 0);
    znCamera camera;
    camera.SetName("front");
    Scene().SetCamera(model, camera, 0);
    Scene().SetCurrentCamera(model, 1);
    return model;
}

void ReadNew(const char* path) {
    const int before = ModelCount();
    znModel* read = nullptr;
    try {
        read = znFileKWF3::Read(nullptr, path, 0, nullptr, nullptr, nullptr);
    } catch (const znError&) {
        if (ModelCount() != before) std::abort();  // a failed read deletes what it made
        return;
    }
    zn_World->Euler()->DeleteModel(read, nullptr);
}

void ReadMerged(const char* path) {
    znModel* target = CubeModel();
    const std::string before = topo::DumpModel(*target) + TablesOf(target);
    try {
        znArray<znShell*> shells;
        znFileKWF3::Read(target, path, 0, &shells, nullptr, nullptr);
    } catch (const znError&) {
        // A failed merge takes all back.
        if (topo::DumpModel(*target) + TablesOf(target) != before) std::abort();
    }
    zn_World->Euler()->SetCurrentModel(nullptr);
    zn_World->Euler()->DeleteModel(target, nullptr);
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchPath("kw3_fuzz");
    if (!fuzz::WriteScratch(path, data, size)) return 0;
    ReadNew(path.c_str());
    ReadMerged(path.c_str());
    if (znCompressor::CompressFile(path.c_str(), path.c_str()) == 0) ReadNew(path.c_str());
    std::remove(path.c_str());
    return 0;
}
