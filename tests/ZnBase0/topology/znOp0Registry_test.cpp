// The level-0 operation provider and the world that start-up builds with it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "RealWorld.h"
#include "znAtValues.h"
#include "znBasic0.h"
#include "znCross0.h"
#include "znCsOp0.h"
#include "znCvLib0.h"
#include "znElHash.h"
#include "znEuler0.h"
#include "znGrpOp.h"
#include "znLibProvider0.h"
#include "znMdlOp.h"
#include "znOp0Registry.h"
#include "znPtLib0.h"
#include "znSfLib0.h"
#include "znSsOp0.h"
// The level-0 history module's header lives beside its source.
#include "../../../ZnBase0/history/znHstOp0.h"

namespace {

struct StandardType {
    const char* name;
    std::type_index cls;
};

const std::vector<StandardType>& StandardTypes() {
    static const std::vector<StandardType> types = {
        {"S@PgmPlm", typeid(znAtInt)},     {"F@PgmPnt", typeid(znAtPoints)},
        {"F@PgmIdx", typeid(znAtInt)},     {"F@PgmNrm", typeid(znAtNormals)},
        {"F@PgmCrd", typeid(znAtVector)},  {"E@PlmPnt", typeid(znAtPoints)},
        {"E@PlmIdx", typeid(znAtInt)},     {"S@RndFact", typeid(znAtReal)},
        {"E@RndFact", typeid(znAtReal)},   {"V@RndFact", typeid(znAtReal)},
        {"H@RndFact", typeid(znAtVector)},
    };
    return types;
}

// The world's recorded-class types in list order, as "name class" lines, with every
// value's count (a prototype carries no values).
std::vector<std::string> RecordedTypes() {
    std::vector<std::string> out;
    for (int i = 0; i < zn_World->AttrTypeCount(ZN_AT_RECORDED); ++i) {
        const znAtDataPtr type = zn_World->GetAttrType(i, ZN_AT_RECORDED);
        const znAtData& object = *type;
        out.push_back(std::string(type->Name()) + " " + typeid(object).name() + " " +
                      std::to_string(type->Count()));
    }
    return out;
}

std::vector<std::string> Expected() {
    std::vector<std::string> out;
    for (const StandardType& t : StandardTypes()) {
        out.push_back(std::string(t.name) + " " + t.cls.name() + " 0");
    }
    return out;
}

struct Creation {
    const char* what;
    std::function<void*(int)> create;
    std::function<bool(void*)> isLevel0;
    std::function<void(void*)> destroy;
};

template <class Interface, class Module>
Creation Make(const char* what, Interface* (znOpRegistryIf::*create)(int)) {
    return {what, [create](int level) -> void* { return (zn_Op0Registry->*create)(level); },
            [](void* p) { return dynamic_cast<Module*>(static_cast<Interface*>(p)) != nullptr; },
            [](void* p) { delete static_cast<Interface*>(p); }};
}

}  // namespace

TEST(znOp0Registry, MakesANewModuleOfItsKindForLevel0Only) {
    const Creation cases[] = {
        Make<znEuler, znEuler0>("euler", &znOpRegistryIf::CreateEuler),
        Make<znCsOp, znCsOp0>("curve shape", &znOpRegistryIf::CreateCsOp),
        Make<znSsOp, znSsOp0>("surface shape", &znOpRegistryIf::CreateSsOp),
        Make<znGrpOp, znGrpOp0>("group", &znOpRegistryIf::CreateGrpOp),
        Make<znMdlOp, znMdlOp0>("model", &znOpRegistryIf::CreateMdlOp),
        Make<znHstOp, znHstOp0>("history", &znOpRegistryIf::CreateHstOp),
    };
    for (const Creation& c : cases) {
        SCOPED_TRACE(c.what);
        for (int level : {1, 2, -1})
            EXPECT_EQ(c.create(level), nullptr) << level;
        void* first = c.create(0);
        void* second = c.create(0);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        EXPECT_TRUE(c.isLevel0(first));
        EXPECT_TRUE(c.isLevel0(second));
        c.destroy(first);
        c.destroy(second);
    }
}

// The types go to the current world whatever world is passed, in the listed order,
// each as an empty prototype of its value class; registering again adds nothing.
TEST(znOp0Registry, RegistersTheStandardTypesInOrderWithTheCurrentWorld) {
    ASSERT_EQ(znWorld::Open(nullptr), 0);
    EXPECT_EQ(zn_Op0Registry->RegisterAttributes(nullptr), 0);
    EXPECT_EQ(RecordedTypes(), Expected());
    EXPECT_EQ(zn_World->AttrTypeCount(ZN_AT_NOTYPE), 0);
    EXPECT_EQ(zn_World->AttrTypeCount(ZN_AT_OTHER), 0);
    for (const StandardType& t : StandardTypes()) {
        const znAtDataPtr type = zn_World->FindAttrType(t.name);
        ASSERT_TRUE(type) << t.name;
        // The world's list and its table hold the prototype; nobody else does.
        EXPECT_EQ(type->RefCount(), 3u) << t.name;  // list, table, and this handle
    }
    EXPECT_EQ(zn_Op0Registry->RegisterAttributes(zn_World), 0);
    EXPECT_EQ(RecordedTypes(), Expected());
    znWorld::Release();
}

class RealWorldInit : public RealWorldTest {};

TEST_F(RealWorldInit, FillsEverySlotWithTheLevel0ModuleAndRegistersTheStandardTypes) {
    znWorld* w = zn_World;
    EXPECT_NE(dynamic_cast<znPtLib0*>(w->PointLibrary()), nullptr);
    EXPECT_NE(dynamic_cast<znCvLib0*>(w->CurveLibrary()), nullptr);
    EXPECT_NE(dynamic_cast<znSfLib0*>(w->SurfaceLibrary()), nullptr);
    EXPECT_NE(dynamic_cast<znCross0*>(w->CrossLibrary()), nullptr);
    EXPECT_NE(dynamic_cast<znBasic0*>(w->Basic()), nullptr);
    EXPECT_NE(dynamic_cast<znEuler0*>(w->Euler()), nullptr);
    EXPECT_NE(dynamic_cast<znCsOp0*>(w->CurveShapeOps()), nullptr);
    EXPECT_NE(dynamic_cast<znSsOp0*>(w->SurfaceShapeOps()), nullptr);
    EXPECT_NE(dynamic_cast<znGrpOp0*>(w->GroupOps()), nullptr);
    EXPECT_NE(dynamic_cast<znMdlOp0*>(w->ModelOps()), nullptr);
    EXPECT_NE(dynamic_cast<znHstOp0*>(w->HistoryOps()), nullptr);
    EXPECT_NE(w->ModelTable(), nullptr);
    EXPECT_EQ(RecordedTypes(), Expected());
    EXPECT_EQ(w->AttrTypeCount(ZN_AT_OTHER), 0);

    // The providers are installed once: a second installation changes nothing.
    znEuler* euler = w->Euler();
    EXPECT_EQ(w->InstallOperationProvider(zn_Op0Registry), 0);
    EXPECT_EQ(w->InstallLibraryProvider(zn_LibProvider0), 0);
    EXPECT_EQ(w->Euler(), euler);
    EXPECT_EQ(RecordedTypes(), Expected());
}

// Program exit: shutdown unregisters the types and deletes the models through the real
// model module; the release then deletes the modules.
TEST(RealWorldExit, ShutdownUnregistersTheTypesAndDeletesTheModels) {
    ASSERT_EQ(realworld::Start(), 0);
    new znModel(zn_World);
    new znModel(zn_World);
    EXPECT_EQ(zn_World->Shutdown(), 0);
    EXPECT_EQ(zn_World->AttrTypeCount(ZN_AT_RECORDED), 0);
    EXPECT_FALSE(zn_World->FindAttrType("H@RndFact"));
    EXPECT_EQ(zn_World->ModelTable(), nullptr);
    EXPECT_EQ(zn_World->OwnedHead(), nullptr);
    EXPECT_EQ(znWorld::Release(), 0);
    EXPECT_EQ(zn_World, nullptr);
}
