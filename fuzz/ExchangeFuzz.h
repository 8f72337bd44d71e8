// What the fuzz targets of the exchange formats share: the models a refused read must
// leave as it was, and the pictures that tell.
#pragma once

#include <cstdlib>
#include <string>

#include "ModelDump.h"
#include "RefusalWords.h"

#include "znArray.h"
#include "znBasic.h"
#include "znError.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znReadReport.h"
#include "znSceneAttrModule.h"
#include "znVector.h"
#include "znWorld.h"

namespace fuzz {

inline int ModelCount() {
    return static_cast<int>(znRingNode::Members(zn_World->OwnedHead()).size());
}

// The names of a model's scene tables, "-" for removed entries, and its current camera:
// what a refused read, which no step records, must put back.
inline std::string TablesOf(const znModel* model) {
    const znSceneAttrModule& scene = *Scene();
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
inline znModel* CubeModel() {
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
        Scene()->SetMaterial(model, material, 0);
    }
    Scene()->RemoveMaterial(model, 2);
    Scene()->SetTexture(model, znTexture("wood", 0x100, 3, "wood.png", -1, 1.0), 0);
    znCamera camera;
    camera.SetName("front");
    Scene()->SetCamera(model, camera, 0);
    Scene()->SetCurrentCamera(model, 1);
    return model;
}

// A refused read must tell its report why, in words, on one printable line whose quotes of
// the file are short.
inline void RequireReason(const znReadReport& report) {
    if (!refusal::InWords(report.reason) || !refusal::ShortAndPrintable(report.reason))
        std::abort();
}

// Runs a read into a new model (read is given no target and the report); a read refused
// with a znError must delete the model it made and say why.
template <class Read>
void ReadIntoNewModel(Read&& read) {
    const int before = ModelCount();
    znModel* model = nullptr;
    znReadReport report;
    try {
        model = read(nullptr, &report);
    } catch (const znError&) {
        if (ModelCount() != before) std::abort();
        RequireReason(report);
        return;
    }
    zn_World->Euler()->DeleteModel(model, nullptr);
}

// Runs a read that merges into a model with the cube; a read refused with a znError must
// leave the model exactly as it was and say why.
template <class Read>
void ReadIntoCube(Read&& read) {
    znModel* target = CubeModel();
    const std::string before = topo::DumpModel(*target) + TablesOf(target);
    znReadReport report;
    try {
        read(target, &report);
    } catch (const znError&) {
        // A failed merge takes all back.
        if (topo::DumpModel(*target) + TablesOf(target) != before) std::abort();
        RequireReason(report);
    }
    zn_World->Euler()->SetCurrentModel(nullptr);
    zn_World->Euler()->DeleteModel(target, nullptr);
}

}  // namespace fuzz
