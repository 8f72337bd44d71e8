// The XML environment: the encoding it carries and the code page the name selects, the
// process locale it leaves alone, the scene-attribute module its base installs, and
// start-up registering it in slot 2 with "Shift_JIS".
#include "XmlEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "RealWorld.h"
#include "ScratchHome.h"
#include "ktSystemCommands.h"
#include "znAtData.h"
#include "znSceneAttrModule.h"
#include "znWorld.h"

namespace {

// The code page ICU's converters give the Japanese and Korean encodings.
const std::string kShiftJis = "ibm-943_P15A-2003";

std::string NumericLocale() {
    return std::setlocale(LC_NUMERIC, nullptr);
}

std::string AllLocales() {
    return std::setlocale(LC_ALL, nullptr);
}

class XmlEnvironmentTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(realworld::Start(), 0); }
    void TearDown() override {
        while (zn_World != nullptr) {
            zn_World->Shutdown();
            znWorld::Release();
        }
    }
};

TEST_F(XmlEnvironmentTest, ANewEnvironmentCarriesUtf8AndNoCodePage) {
    const std::string locales = AllLocales();
    const XmlEnvironment environment;
    EXPECT_STREQ(environment.GetEncoding(), "UTF-8");
    EXPECT_STREQ(environment.GetCodePage(), "");
    EXPECT_EQ(environment.GetIndex(), 2);
    EXPECT_EQ(AllLocales(), locales);
}

TEST_F(XmlEnvironmentTest, NamesSelectCodePagesAndAreStoredAsPassed) {
    struct Case {
        std::vector<const char*> names;  // passed in this order
        const char* codePage;            // selected afterwards
    };
    const Case cases[] = {
        {{"Shift_JIS"}, "ibm-943_P15A-2003"},
        {{"SHIFT_JIS"}, "ibm-943_P15A-2003"},
        {{"shift_jis"}, "ibm-943_P15A-2003"},
        {{"Shift_JIS", "UTF-8"}, "ibm-943_P15A-2003"},
        {{"Shift_JIS", "ISO-8859-1"}, "ibm-943_P15A-2003"},
        {{"EUC-JP"}, "euc-jp-2007"},
        {{"ISO-2022-JP"}, "ISO_2022,locale=ja,version=0"},
        {{"EUC-KR"}, "ibm-970_P110_P110-2006_U2"},
        {{"ISO-2022-KR"}, "ISO_2022,locale=ko,version=0"},
        {{"Shift_JIS", "euc-kr"}, "ibm-970_P110_P110-2006_U2"},
        {{"UTF-8"}, ""},
        {{"windows-1252"}, ""},
        {{""}, ""},
    };
    const std::string locales = AllLocales();
    for (const Case& c : cases) {
        XmlEnvironment environment;
        for (const char* name : c.names) {
            SCOPED_TRACE(name);
            environment.SetEncoding(name);
            EXPECT_STREQ(environment.GetEncoding(), name);
        }
        EXPECT_STREQ(environment.GetCodePage(), c.codePage) << c.names.back();
        EXPECT_EQ(NumericLocale(), "C");
        EXPECT_EQ(AllLocales(), locales);
    }
}

TEST_F(XmlEnvironmentTest, ALongNameIsKeptWhole) {
    XmlEnvironment environment;
    const std::string name(100, 'x');
    environment.SetEncoding(name.c_str());
    EXPECT_EQ(environment.GetEncoding(), name);
}

TEST_F(XmlEnvironmentTest, AnEmptySlotZeroGetsTheSceneModule) {
    ASSERT_EQ(zn_World->Module(0), nullptr);
    auto environment = std::make_unique<XmlEnvironment>();
    auto* scene = dynamic_cast<znSceneAttrModule*>(zn_World->Module(0));
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < znSceneAttrModule::kTypeCount; ++i)
        EXPECT_TRUE(zn_World->FindAttrType(znSceneAttrModule::kTypeNames[i]))
            << znSceneAttrModule::kTypeNames[i];
    ASSERT_EQ(zn_World->RegisterModule(environment.get()), 0);
    XmlEnvironment* registered = environment.release();
    EXPECT_EQ(XmlEnvironment::Of(zn_World), registered);
    EXPECT_EQ(zn_World->Module(0), scene);

    // A second environment finds the module there and leaves it.
    const XmlEnvironment second;
    EXPECT_EQ(zn_World->Module(0), scene);
}

class OtherModule : public znWorldModule {
  public:
    int GetIndex() const override { return 0; }
};

TEST_F(XmlEnvironmentTest, ATakenSlotZeroKeepsItsModule) {
    auto* other = new OtherModule;
    ASSERT_EQ(zn_World->RegisterModule(other), 0);
    const XmlEnvironment environment;
    EXPECT_EQ(zn_World->Module(0), other);
    EXPECT_FALSE(zn_World->FindAttrType("M!MtlTab"));
}

TEST_F(XmlEnvironmentTest, DocumentsDeclareUtf8WithoutAnEnvironmentOrAName) {
    EXPECT_STREQ(XmlEnvironment::EncodingOf(zn_World), "UTF-8");
    EXPECT_STREQ(XmlEnvironment::EncodingOf(nullptr), "UTF-8");
    auto* environment = new XmlEnvironment;
    ASSERT_EQ(zn_World->RegisterModule(environment), 0);
    environment->SetEncoding("Shift_JIS");
    EXPECT_STREQ(XmlEnvironment::EncodingOf(zn_World), "Shift_JIS");
    environment->SetEncoding("");
    EXPECT_STREQ(XmlEnvironment::EncodingOf(zn_World), "UTF-8");
}

// Start-up as the program runs it, with a scratch folder of the test's own.
class StartUpTest : public ::testing::Test {
  protected:
    void TearDown() override {
        while (zn_World != nullptr) {
            zn_World->Shutdown();
            znWorld::Release();
        }
    }
    static int StartUp() {
        ktMCmdInitSystem start;
        start.Init();
        start.SetDirectory("/tmp");
        return start.Execute();
    }

    scratchhome::ScratchHome home_;
};

TEST_F(StartUpTest, StartUpRegistersTheEnvironmentWithShiftJis) {
    ASSERT_EQ(StartUp(), 0);
    XmlEnvironment* environment = XmlEnvironment::Of(zn_World);
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(zn_World->Module(XmlEnvironment::kSlot), environment);
    EXPECT_STREQ(environment->GetEncoding(), "Shift_JIS");
    EXPECT_EQ(environment->GetCodePage(), kShiftJis);
    EXPECT_NE(dynamic_cast<znSceneAttrModule*>(zn_World->Module(0)), nullptr);
    EXPECT_EQ(NumericLocale(), "C");

    // Started again, the world keeps its environment and the encoding is set again.
    environment->SetEncoding("UTF-8");
    ASSERT_EQ(StartUp(), 0);
    EXPECT_EQ(XmlEnvironment::Of(zn_World), environment);
    EXPECT_STREQ(environment->GetEncoding(), "Shift_JIS");

    ktMCmdTermSystem stop;
    stop.Init();
    EXPECT_EQ(stop.Execute(), 0);
    EXPECT_EQ(zn_World, nullptr);
}

TEST_F(StartUpTest, ATakenSlotTwoFailsStartUp) {
    class Squatter : public znWorldModule {
      public:
        int GetIndex() const override { return XmlEnvironment::kSlot; }
    };
    ASSERT_EQ(realworld::Start(), 0);
    ASSERT_EQ(zn_World->RegisterModule(new Squatter), 0);
    EXPECT_EQ(StartUp(), 14);
}

}  // namespace
