// A world as start-up builds it with the scene-attribute module installed, and a uniform
// view of the five table families of the module.
#pragma once

#include <gtest/gtest.h>

#include "RealWorld.h"
#include "TopologyWorld.h"
#include "znAtScene.h"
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

}  // namespace scenekit
