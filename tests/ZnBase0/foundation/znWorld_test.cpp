#include "znWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeModules.h"
#include "znAtValues.h"
#include "znEps.h"
#include "znError.h"
#include "znStr.h"

namespace {

using fakes::Log;
using Strings = std::vector<std::string>;

TEST(znWorldOpen, CountedOpenAndRelease) {
    ASSERT_EQ(zn_World, nullptr);
    EXPECT_EQ(znWorld::Release(), -1);  // nothing open: refused, nothing changed

    ASSERT_EQ(znWorld::Open(nullptr), 0);
    znWorld* world = zn_World;
    EXPECT_EQ(zn_Eps, world->Eps());
    EXPECT_EQ(zn_Str, world->Str());
    ASSERT_EQ(znWorld::Open(zn_World), 0);
    EXPECT_EQ(world->OpenCount(), 2);
    EXPECT_EQ(znWorld::Release(), 0);
    EXPECT_EQ(zn_World, world);
    EXPECT_EQ(znWorld::Release(), 0);
    EXPECT_EQ(zn_World, nullptr);
    EXPECT_EQ(zn_Eps, nullptr);
    EXPECT_EQ(zn_Str, nullptr);
}

TEST(znWorldOpen, NullArgumentCreatesANewCurrentWorld) {
    ASSERT_EQ(znWorld::Open(nullptr), 0);
    znWorld* first = zn_World;
    ASSERT_EQ(znWorld::Open(nullptr), 0);
    EXPECT_NE(zn_World, first);
    EXPECT_EQ(zn_World->OpenCount(), 1);
    znWorld::Release();
    ASSERT_EQ(znWorld::Open(first), 0);  // back to the first one, now opened twice
    znWorld::Release();
    znWorld::Release();
    EXPECT_EQ(zn_World, nullptr);
}

class znWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(znWorld::Open(nullptr), 0);
        world_ = zn_World;
        Log().clear();
    }
    void TearDown() override {
        if (zn_World != nullptr) znWorld::Release();
    }
    znWorld* world_ = nullptr;
};

TEST_F(znWorldTest, ProviderLevelSelection) {
    const struct {
        bool level0, level1;
        int result;
        int currentLevel;  // -1: none
    } cases[] = {
        {true, true, 1, 1},    // level 1 wins when complete, even with level 0 complete
        {false, true, 1, 1},
        {true, false, 1, 0},   // level 0 when level 1 is incomplete
        {false, false, 0, -1}, // neither: current words stay null
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level0) + std::to_string(c.level1));
        znWorld::Release();
        ASSERT_EQ(znWorld::Open(nullptr), 0);
        fakes::LibraryProvider libs;
        fakes::OperationProvider ops;
        libs.level[0] = ops.level[0] = c.level0;
        libs.level[1] = ops.level[1] = c.level1;
        EXPECT_EQ(zn_World->InstallLibraryProvider(&libs), c.result);
        EXPECT_EQ(zn_World->InstallOperationProvider(&ops), c.result);
        if (c.currentLevel < 0) {
            EXPECT_EQ(zn_World->Basic(), nullptr);
            EXPECT_EQ(zn_World->HistoryOps(), nullptr);
            EXPECT_EQ(zn_World->Euler(), nullptr);
        } else {
            EXPECT_NE(zn_World->Basic(), nullptr);
            auto* euler = dynamic_cast<fakes::Euler*>(zn_World->Euler());
            ASSERT_NE(euler, nullptr);
            EXPECT_EQ(euler->Tag(), "euler" + std::to_string(c.currentLevel));
        }
    }
}

TEST_F(znWorldTest, ProvidersInstallOnce) {
    fakes::LibraryProvider libs, other;
    EXPECT_EQ(world_->InstallLibraryProvider(&libs), 1);
    znBasic* basic = world_->Basic();
    EXPECT_EQ(world_->InstallLibraryProvider(&other), 0);
    EXPECT_EQ(world_->Basic(), basic);
    EXPECT_EQ(world_->InstallLibraryProvider(nullptr), 0);
}

TEST_F(znWorldTest, RegisterModuleRefusals) {
    auto* taken = new fakes::WorldModule(3);
    ASSERT_EQ(world_->RegisterModule(taken), 0);
    EXPECT_EQ(world_->Module(3), taken);
    EXPECT_EQ(world_->RegisterModule(nullptr), -1);
    for (auto* refused : {new fakes::WorldModule(12), new fakes::WorldModule(-1),
                          new fakes::WorldModule(3), new fakes::WorldModule(4, -1)}) {
        EXPECT_EQ(world_->RegisterModule(refused), -1) << refused->GetIndex();
        delete refused;  // a refused module stays its caller's
    }
    EXPECT_EQ(world_->Module(3), taken);
    EXPECT_EQ(world_->Module(4), nullptr);
}

TEST_F(znWorldTest, ModeBit0x100SwitchesTheChangeStamp) {
    world_->SetMode(0x4 | 0x8, 1);
    EXPECT_EQ(world_->MarkWord(), 0u);
    world_->SetMode(0x100, 1);
    EXPECT_EQ(world_->MarkWord(), 2u);
    EXPECT_EQ(world_->TestMode(0x100 | 0x1), 1);
    world_->SetMode(0x8, 0);
    EXPECT_EQ(world_->MarkWord(), 2u);
    world_->SetMode(0x100, 0);
    EXPECT_EQ(world_->MarkWord(), 0u);
    EXPECT_EQ(world_->ModeWord(), 0x4u);
}

TEST_F(znWorldTest, ShutdownAndDestructionOrder) {
    fakes::LibraryProvider libs;
    fakes::OperationProvider ops;
    libs.level[1] = ops.level[1] = true;
    ASSERT_EQ(world_->InstallLibraryProvider(&libs), 1);
    ASSERT_EQ(world_->InstallOperationProvider(&ops), 1);
    for (int i : {0, 2, 11}) ASSERT_EQ(world_->RegisterModule(new fakes::WorldModule(i)), 0);
    world_->RegisterAttrType(znAtDataPtr(new znAtInt("S@RndFact")).Get());
    world_->RegisterAttrType(znAtDataPtr(new znAtInt("M#BackColor")).Get());

    Log().clear();
    ASSERT_EQ(world_->Shutdown(), 0);
    EXPECT_EQ(Log(), (Strings{"detach module11", "detach module2", "detach module0", "KillAllModels"}));
    EXPECT_EQ(world_->AttrTypeCount(ZN_AT_RECORDED), 0);
    EXPECT_EQ(world_->AttrTypeCount(ZN_AT_OTHER), 0);
    EXPECT_FALSE(world_->FindAttrType("S@RndFact"));

    Log().clear();
    znWorld::Release();
    EXPECT_EQ(Log(), (Strings{
                         "delete module0", "delete module2", "delete module11",
                         "delete history0", "delete model0", "delete group0", "delete ss0",
                         "delete cs0", "delete euler0",
                         "delete history1", "delete model1", "delete group1", "delete ss1",
                         "delete cs1", "delete euler1",
                         "destroy basic0", "delete cross0", "delete surface0", "delete curve0",
                         "delete point0",
                         "destroy basic1", "delete cross1", "delete surface1", "delete curve1",
                         "delete point1",
                     }));
}

TEST_F(znWorldTest, ShutdownStopsWhenAModuleRefusesToDetach) {
    for (int i : {1, 5, 9}) ASSERT_EQ(world_->RegisterModule(new fakes::WorldModule(i, 0, i == 5 ? -1 : 0)), 0);
    world_->RegisterAttrType(znAtDataPtr(new znAtInt("S@RndFact")).Get());
    Log().clear();
    EXPECT_EQ(world_->Shutdown(), -1);
    EXPECT_EQ(Log(), (Strings{"detach module9", "detach module5"}));
    EXPECT_TRUE(world_->FindAttrType("S@RndFact"));
}

TEST_F(znWorldTest, InitializeUsesTheCurrentWorldOrOpensOne) {
    fakes::LibraryProvider libs;
    fakes::OperationProvider ops;
    EXPECT_EQ(world_->ModelTable(), nullptr);
    ASSERT_EQ(znWorld::Initialize(&libs, &ops), 0);
    EXPECT_EQ(zn_World, world_);
    EXPECT_NE(zn_World->Euler(), nullptr);
    EXPECT_NE(world_->ModelTable(), nullptr);
    ASSERT_EQ(world_->Shutdown(), 0);
    EXPECT_EQ(world_->ModelTable(), nullptr);
    znWorld::Release();

    ASSERT_EQ(zn_World, nullptr);
    fakes::LibraryProvider libs2;
    fakes::OperationProvider ops2;
    ASSERT_EQ(znWorld::Initialize(&libs2, &ops2), 0);
    EXPECT_NE(zn_World, nullptr);
    EXPECT_EQ(zn_World->OpenCount(), 1);
}

TEST_F(znWorldTest, InitializeFails) {
    const struct {
        const char* what;
        bool libsComplete;
        int libsRegister, opsRegister;
    } cases[] = {
        {"incomplete libraries", false, 0, 0},
        {"library attribute registration", true, -1, 0},
        {"operation attribute registration", true, 0, -1},
    };
    for (const auto& c : cases) {
        znWorld::Release();
        ASSERT_EQ(znWorld::Open(nullptr), 0);
        fakes::LibraryProvider libs;
        fakes::OperationProvider ops;
        libs.level[0] = c.libsComplete;
        libs.registerResult = c.libsRegister;
        ops.registerResult = c.opsRegister;
        EXPECT_EQ(znWorld::Initialize(&libs, &ops), -1) << c.what;
    }
}

TEST_F(znWorldTest, RegistryOrderAndLookup) {
    auto reg = [&](znAtData* t) { return world_->RegisterAttrType(znAtDataPtr(t).Get()); };
    EXPECT_EQ(reg(new znAtInt("S@FirstAb")), 1);
    EXPECT_EQ(reg(new znAtInt("F^Temp")), 1);
    EXPECT_EQ(reg(new znAtInt("E@Second")), 1);
    EXPECT_EQ(reg(new fakes::HandlerType("S$Material")), 1);
    EXPECT_EQ(reg(new znAtInt("M#BackColor")), 1);
    EXPECT_EQ(reg(new znAtInt("E!BndBox")), 1);
    EXPECT_EQ(reg(new znAtInt("S@FirstAc")), 0);  // the same '@' name by 8 characters

    // The handler list first, then the recorded list with its '^' types last.
    Strings recorded;
    for (int i = 0; i < world_->AttrTypeCount(ZN_AT_RECORDED); ++i) {
        recorded.push_back(world_->GetAttrType(i, ZN_AT_RECORDED)->Name());
    }
    EXPECT_EQ(recorded, (Strings{"S$Material", "S@FirstAb", "E@Second", "F^Temp"}));
    EXPECT_EQ(world_->AttrTypeCount(ZN_AT_NOTYPE), 1);
    EXPECT_FALSE(world_->GetAttrType(4, ZN_AT_RECORDED));
    EXPECT_FALSE(world_->GetAttrType(-1, ZN_AT_RECORDED));
    EXPECT_STREQ(world_->GetAttrType(1, ZN_AT_OTHER)->Name(), "E!BndBox");

    EXPECT_THROW(reg(new znAtInt("V%Scratch")), znErrInvAttr);
    EXPECT_FALSE(world_->FindAttrType("V%Scratch"));

    EXPECT_FALSE(world_->UnregisterAttrType("S@Absent"));
    // Unregistering by a name equal under the class rule leaves no stale list entry.
    znAtDataPtr removed = world_->UnregisterAttrType("S@FirstAc");
    ASSERT_TRUE(removed);
    EXPECT_STREQ(removed->Name(), "S@FirstAb");
    EXPECT_STREQ(world_->GetAttrType(1, ZN_AT_RECORDED)->Name(), "E@Second");
    EXPECT_EQ(world_->AttrTypeCount(ZN_AT_RECORDED), 3);
}

TEST_F(znWorldTest, TemporaryNames) {
    char name[16];
    world_->MakeTempAttrName("G%", name);
    EXPECT_STREQ(name, "G%+++++0");
    for (int i = 8; i < 16; ++i) EXPECT_EQ(name[i], '\0');
    for (int i = 1; i < 0x1B; ++i) world_->MakeTempAttrName("V^", name);
    EXPECT_STREQ(name, "V^++++1A");

    for (const char* bad : {"", " %", "G", "Gx", "G$"}) {
        EXPECT_THROW(world_->MakeTempAttrName(bad, name), znErrInvAttr) << '"' << bad << '"';
    }
    world_->MakeTempAttrName("E%", name);
    EXPECT_STREQ(name, "E%++++1B");  // refusals do not advance the counter
}

TEST_F(znWorldTest, MarksAreHandedOutOnce) {
    EXPECT_EQ(world_->AllocMark(1), 0x100u);
    EXPECT_EQ(world_->MarkWord(), 0x10100u);
    for (unsigned bit = 0x200; bit <= 0x8000; bit <<= 1) EXPECT_EQ(world_->AllocMark(0), bit);
    EXPECT_EQ(world_->AllocMark(1), 0u);
    EXPECT_EQ(world_->MarkWord(), 0xFF0100u);
}

}  // namespace
