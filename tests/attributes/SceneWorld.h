// A world as start-up builds it with the scene-attribute module installed, and a uniform
// view of the five table families of the module.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "RealWorld.h"
#include "TopologyWorld.h"
#include "znAtScene.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znSceneAttrModule.h"
#include "znWorld.h"

class SceneWorldTest : public RealWorldTest {
  protected:
    void SetUp() override {
        RealWorldTest::SetUp();
        module_ = znInstallSceneAttrModule(zn_World);
        ASSERT_NE(module_, nullptr);
    }

    znSceneAttrModule* module_ = nullptr;
};

namespace scenekit {

// The accessors of one table family.
template <class Rec>
struct Api;

#define SCENEKIT_API(Rec, Table, Family, attr)                                        \
    template <>                                                                       \
    struct Api<Rec> {                                                                 \
        using Value = Table;                                                          \
        static constexpr const char* kAttr = attr;                                    \
        static constexpr auto Set = &znSceneAttrModule::Set##Family;                  \
        static constexpr auto Remove = &znSceneAttrModule::Remove##Family;            \
        static constexpr auto Get = &znSceneAttrModule::Get##Family;                  \
        static constexpr auto Count = &znSceneAttrModule::Get##Family##Count;         \
    };

SCENEKIT_API(znXmlLink, znAtXmlLink, Link, "M!LnkTab")
SCENEKIT_API(znMaterial, znAtMaterial, Material, "M!MtlTab")
SCENEKIT_API(znTexture, znAtTexture, Texture, "M!TxtTab")
SCENEKIT_API(znCamera, znAtCamera, Camera, "M!CamTab")
SCENEKIT_API(znLight, znAtLight, Light, "M!LitTab")
#undef SCENEKIT_API

// Writes the model as a native file in each encoding, reads it back and hands the model
// read to check; the model read and the file go afterwards.
inline void ThroughModelFile(znModel* model, const std::function<void(znModel* read)>& check) {
    const std::string path = "/tmp/scene_tables_" + std::to_string(getpid()) + ".dmd";
    const struct {
        int text;
        int order;
    } encodings[] = {{1, 0}, {0, 0}, {0, 1}};
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.text * 10 + e.order);
        znModelFile::WriteModelFile(model, path.c_str(), e.text, e.order, 0);
        znModel* read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
        ASSERT_NE(read, nullptr);
        check(read);
        topo::Basic0().DeleteModel(read);
        zn_World->SetCurrentModel(model);
    }
    std::remove(path.c_str());
}

}  // namespace scenekit
