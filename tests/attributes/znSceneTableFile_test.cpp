// A model's scene tables go through the native model file in every encoding.
#include <gtest/gtest.h>

#include "RealWorld.h"
#include "SceneKit.h"
#include "SceneWorld.h"
#include "TopologyWorld.h"
#include "znAtScene.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znWorld.h"

namespace {

using scenekit::Encode;
using scenekit::MakeTable;

class SceneTableFileTest : public RealWorldTest {
  protected:
    void SetUp() override {
        RealWorldTest::SetUp();
        zn_World->RegisterAttrType(znAtDataPtr(new znAtXmlLink("M!LnkTab")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtMaterial("M!MtlTab")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtTexture("M!TxtTab")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtCamera("M!CamTab")).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtLight("M!LitTab")).Get());
    }
};

TEST_F(SceneTableFileTest, EveryTableReadsBackEqual) {
    const znXmlLink links[] = {znXmlLink(), znXmlLink("site", 2, "http://q", "s", -1, 1)};
    const znMaterial materials[] = {znMaterial(), znMaterial("m", 0.5, nullptr, nullptr, 0.2, nullptr, 0)};
    const znTexture textures[] = {znTexture("base/", 0, 0, nullptr, 0, 1),
                                  znTexture("t", 0x1000, 1, "\x01\x02\x00\x03", 4, 0.5)};
    const znCamera cameras[] = {znCamera(), znCamera()};
    const znLight lights[] = {znLight(), znLight("l", 0x101, nullptr, nullptr, 0, 0, nullptr, 1,
                                                  nullptr, 1, 1, 1)};
    const znAtDataPtr tables[] = {
        MakeTable<znAtXmlLink>("M!LnkTab", links, 2), MakeTable<znAtMaterial>("M!MtlTab", materials, 2),
        MakeTable<znAtTexture>("M!TxtTab", textures, 2), MakeTable<znAtCamera>("M!CamTab", cameras, 2),
        MakeTable<znAtLight>("M!LitTab", lights, 2)};
    for (const znAtDataPtr& t : tables)
        model_->SetAttr(t.Get());

    scenekit::ThroughModelFile(model_, [&](znModel* read) {
        for (const znAtDataPtr& t : tables) {
            const znAtDataPtr back = read->GetAttr(t->Name());
            ASSERT_TRUE(back) << t->Name();
            EXPECT_EQ(Encode(*back, 1), Encode(*t, 1)) << t->Name();
        }
    });
}

}  // namespace
