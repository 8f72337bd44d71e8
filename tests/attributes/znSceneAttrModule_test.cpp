// The scene-attribute module: registration, the model tables and their file form.
#include "znSceneAttrModule.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "SceneKit.h"
#include "SceneWorld.h"
#include "znAtSceneElem.h"
#include "znAtValues.h"
#include "znError.h"
#include "znModel.h"
#include "znModelFile.h"

namespace {

using scenekit::Api;
using scenekit::Encode;
using scenekit::MakeTable;
using scenekit::NameOf;

template <class T>
bool IsA(const znAtDataPtr& p) {
    return dynamic_cast<const T*>(p.Get()) != nullptr;
}

// ---- registration -------------------------------------------------------------------------

TEST_F(SceneWorldTest, RegistersTheEighteenTypesInOrder) {
    const struct {
        const char* name;
        std::function<bool(const znAtDataPtr&)> isClass;
    } types[] = {
        {"M!LnkTab", IsA<znAtXmlLink>}, {"M!MtlTab", IsA<znAtMaterial>},
        {"M!TxtTab", IsA<znAtTexture>}, {"_!VisOff", IsA<znAtInt>},
        {"M!CamTab", IsA<znAtCamera>},  {"M!CamCur", IsA<znAtInt>},
        {"M!LitTab", IsA<znAtLight>},   {"_@LnkIdx", IsA<znAtIndex>},
        {"_@LnkPos", IsA<znAtLnkPos>},  {"_@MtlIdx", IsA<znAtIndex>},
        {"F@TxtIdx", IsA<znAtIndex>},   {"F@TxtTrs", IsA<znAtTxtTrs>},
        {"F@TxtPrj", IsA<znAtTxtPrj>},  {"H@TxtCrd", IsA<znAtTxtCrd>},
        {"_@UserID", IsA<znAtUserID>},  {"S@CrsAng", IsA<znAtCrsAng>},
        {"S@TsMode", IsA<znAtTsMode>},  {"M@CrdSys", IsA<znAtMatrix>},
    };
    ASSERT_EQ(std::size(types), static_cast<std::size_t>(znSceneAttrModule::kTypeCount));
    for (int i = 0; i < znSceneAttrModule::kTypeCount; ++i) {
        SCOPED_TRACE(types[i].name);
        EXPECT_STREQ(znSceneAttrModule::kTypeNames[i], types[i].name);
        const znAtDataPtr type = zn_World->FindAttrType(types[i].name);
        ASSERT_TRUE(type);
        EXPECT_TRUE(types[i].isClass(type));
        EXPECT_EQ(type->Count(), 0);
    }
    EXPECT_EQ(znSceneAttrModule::kTypeNames[znSceneAttrModule::kTypeCount], nullptr);
    EXPECT_EQ(zn_World->FindAttrType("M@CrdSys")->ValueType(), 4);
    EXPECT_EQ(zn_World->FindAttrType("_!VisOff")->ValueType(), 1);
    EXPECT_EQ(zn_World->FindAttrType("M!CamCur")->ValueType(), 1);

    // Within each of the world's lists the types keep their registration order.
    const auto listed = [](int selector) {
        std::vector<std::string> names;
        for (int i = 0; i < zn_World->AttrTypeCount(selector); ++i)
            names.push_back(zn_World->GetAttrType(i, selector)->Name());
        return names;
    };
    std::vector<std::string> expectHandlers, gotHandlers, expectOther, gotOther;
    for (const auto& t : types) {
        const znAtDataPtr type = zn_World->FindAttrType(t.name);
        if (t.name[1] == '@' && type->ValueType() == -1) expectHandlers.push_back(t.name);
        if (t.name[1] == '!') expectOther.push_back(t.name);
    }
    for (const std::string& n : listed(ZN_AT_RECORDED))
        if (std::find(expectHandlers.begin(), expectHandlers.end(), n) != expectHandlers.end())
            gotHandlers.push_back(n);
    for (const std::string& n : listed(ZN_AT_OTHER))
        if (std::find(expectOther.begin(), expectOther.end(), n) != expectOther.end())
            gotOther.push_back(n);
    EXPECT_EQ(gotHandlers, expectHandlers);
    EXPECT_EQ(gotOther, expectOther);
    EXPECT_EQ(expectHandlers.size(), 10u);
}

TEST_F(SceneWorldTest, ModuleTakesSlotZeroAndAMarkBit) {
    EXPECT_EQ(zn_World->Module(0), module_);
    EXPECT_EQ(module_->GetIndex(), 0);
    EXPECT_EQ(module_->Reserved(), 0u);
    const std::uint32_t mark = module_->Mark();
    ASSERT_NE(mark, 0u);
    EXPECT_NE(zn_World->MarkWord() & mark, 0u);
    EXPECT_NE(zn_World->MarkWord() & (mark << 8), 0u);  // noted as allocated

    // A second installation keeps the first module.
    EXPECT_EQ(znInstallSceneAttrModule(zn_World), module_);
    EXPECT_EQ(zn_World->Module(0), module_);

    EXPECT_EQ(module_->Detach(zn_World), 0);
    EXPECT_TRUE(zn_World->FindAttrType("_@UserID"));
    EXPECT_NE(zn_World->MarkWord() & mark, 0u);
}

class OtherModule : public znWorldModule {
  public:
    int GetIndex() const override { return 0; }
};

TEST(SceneModuleInstallTest, TakenSlotGivesNullAndNoSecondModule) {
    ASSERT_EQ(realworld::Start(), 0);
    auto* other = new OtherModule;
    ASSERT_EQ(zn_World->RegisterModule(other), 0);
    EXPECT_EQ(znInstallSceneAttrModule(zn_World), nullptr);
    EXPECT_EQ(zn_World->Module(0), other);
    EXPECT_FALSE(zn_World->FindAttrType("M!LnkTab"));
    znWorld::Release();
}

TEST(SceneModuleInstallTest, TypesStayUntilShutdown) {
    ASSERT_EQ(realworld::Start(), 0);
    znSceneAttrModule* module = znInstallSceneAttrModule(zn_World);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Detach(zn_World), 0);
    EXPECT_TRUE(zn_World->FindAttrType("M@CrdSys"));
    EXPECT_EQ(zn_World->Shutdown(), 0);
    for (int i = 0; i < znSceneAttrModule::kTypeCount; ++i)
        EXPECT_FALSE(zn_World->FindAttrType(znSceneAttrModule::kTypeNames[i])) << i;
    EXPECT_EQ(zn_World->Module(0), module);  // the world still owns it
    znWorld::Release();
}

// ---- tables -------------------------------------------------------------------------------

template <class Rec>
class SceneTablesTest : public SceneWorldTest {
  protected:
    using A = Api<Rec>;

    // The module is reached through a reference: GCC 12 with the sanitizers mistakes
    // this for another object in a pointer-to-member call through a member pointer.
    int Set(const char* name, int index) {
        Rec r;
        r.SetName(name);
        znSceneAttrModule& m = *this->module_;
        return (m.*A::Set)(this->model_, r, index);
    }
    Rec Remove(int index) {
        znSceneAttrModule& m = *this->module_;
        return (m.*A::Remove)(this->model_, index);
    }
    Rec Get(int index) const {
        const znSceneAttrModule& m = *this->module_;
        return (m.*A::Get)(this->model_, index);
    }
    int Count(int* next) const {
        const znSceneAttrModule& m = *this->module_;
        return (m.*A::Count)(this->model_, next);
    }
    int Next() const {
        int next = -99;
        Count(&next);
        return next;
    }
    // The table's record form, to see that a refused call changed nothing.
    std::string Form() const {
        const znAtDataPtr t = model_->GetAttr(A::kAttr);
        return t ? Encode(*t, 1) : std::string("<none>");
    }
};

using RecordClasses = ::testing::Types<znXmlLink, znMaterial, znTexture, znCamera, znLight>;
TYPED_TEST_SUITE(SceneTablesTest, RecordClasses);

TYPED_TEST(SceneTablesTest, ClearedEntriesChainAndAreReused) {
    EXPECT_EQ(this->Set("a", 0), 1);
    EXPECT_EQ(this->Set("b", 0), 2);
    EXPECT_EQ(this->Set("c", 0), 3);
    EXPECT_EQ(NameOf(this->Remove(1)), "a");
    EXPECT_EQ(NameOf(this->Remove(2)), "b");
    EXPECT_EQ(this->Count(nullptr), 3);
    EXPECT_EQ(this->Next(), 2);
    EXPECT_EQ(this->Get(2).FreeNext(), 1);
    EXPECT_EQ(this->Get(1).FreeNext(), -1);
    EXPECT_EQ(this->Get(2).Name(), nullptr);
    EXPECT_EQ(NameOf(this->Get(3)), "c");
    EXPECT_EQ(this->Set("d", 0), 2);
    EXPECT_EQ(this->Set("e", 0), 1);
    EXPECT_EQ(this->Next(), 4);
    EXPECT_EQ(this->Set("f", 0), 4);
    EXPECT_EQ(NameOf(this->Get(1)), "e");
    EXPECT_EQ(this->Get(1).FreeNext(), 0);
    // The entry count appends; an inner index replaces.
    EXPECT_EQ(this->Set("g", 5), 5);
    EXPECT_EQ(this->Set("h", 3), 3);
    EXPECT_EQ(NameOf(this->Get(3)), "h");
}

TYPED_TEST(SceneTablesTest, RemovingTheOnlyEntryRemovesTheTable) {
    EXPECT_EQ(this->Count(nullptr), 0);
    EXPECT_EQ(this->Next(), 1);
    EXPECT_EQ(this->Set("only", 0), 1);
    EXPECT_EQ(this->Count(nullptr), 1);
    EXPECT_EQ(this->Next(), 2);
    EXPECT_EQ(this->Get(0).FreeNext(), -1);  // the header is not handed out
    this->Remove(1);
    EXPECT_FALSE(this->model_->GetAttr(TestFixture::A::kAttr));
    EXPECT_EQ(this->Count(nullptr), 0);
    EXPECT_EQ(this->Next(), 1);

    // The last of several shrinks the table.
    this->Set("a", 0);
    this->Set("b", 0);
    this->Remove(2);
    EXPECT_EQ(this->Count(nullptr), 1);
    EXPECT_EQ(this->Next(), 2);
}

TYPED_TEST(SceneTablesTest, GetOutsideTheTableGivesADefault) {
    EXPECT_EQ(this->Get(1).FreeNext(), -1);  // no table
    this->Set("a", 0);
    this->Set("b", 0);
    for (const int index : {0, 3, -1, 1000}) {
        const auto r = this->Get(index);
        EXPECT_EQ(r.FreeNext(), -1) << index;
        EXPECT_EQ(r.Name(), nullptr) << index;
    }
}

TYPED_TEST(SceneTablesTest, RefusedIndicesChangeNothing) {
    EXPECT_THROW(this->Remove(1), znErrInvAttr);  // no table
    this->Set("a", 0);
    this->Set("b", 0);
    this->Set("c", 0);
    this->Remove(2);
    const std::string before = this->Form();
    EXPECT_THROW(this->Set("x", 5), znErrInvAttr);
    EXPECT_THROW(this->Set("x", -1), znErrInvAttr);
    EXPECT_THROW(this->Remove(0), znErrInvAttr);
    EXPECT_THROW(this->Remove(4), znErrInvAttr);
    // A cleared entry is handed back as it is and stays once on the chain.
    EXPECT_EQ(this->Remove(2).FreeNext(), -1);
    EXPECT_EQ(this->Form(), before);
    EXPECT_EQ(this->Set("d", 0), 2);
    EXPECT_EQ(this->Set("e", 0), 4);
}

TYPED_TEST(SceneTablesTest, SettingAClearedEntryTakesItOffTheChain) {
    for (int i = 0; i < 4; ++i)
        this->Set("x", 0);
    this->Remove(1);
    this->Remove(3);  // chain: 3, 1
    EXPECT_EQ(this->Set("three", 3), 3);
    EXPECT_EQ(this->Next(), 1);
    EXPECT_EQ(this->Set("one", 1), 1);
    EXPECT_EQ(this->Next(), 5);
    EXPECT_EQ(this->Set("five", 0), 5);
}

// Growing a table for many entries at once and setting a range of them: the grown
// entries are live and unnamed until set, setting over a cleared entry takes it off the
// chain as Set does, and what would drop a set entry, reach outside the table or leave
// it without entries is refused and changes nothing.
TYPED_TEST(SceneTablesTest, GrowAndSetEntriesInOneChange) {
    znSceneAttrModule& module = *this->module_;
    znModel* model = this->model_;
    EXPECT_THROW(module.GrowTable<TypeParam>(model, 2), znErrInvAttr);  // no table
    for (const char* name : {"a", "b", "c"})
        this->Set(name, 0);
    this->Remove(2);  // chain: 2
    module.GrowTable<TypeParam>(model, 3);
    EXPECT_EQ(this->Count(nullptr), 6);
    EXPECT_EQ(this->Next(), 2);
    for (const int index : {4, 5, 6}) {
        EXPECT_EQ(this->Get(index).FreeNext(), 0) << index;
        EXPECT_EQ(this->Get(index).Name(), nullptr) << index;
    }

    std::vector<TypeParam> records(3);
    records[0].SetName("x");
    records[1].SetName("y");
    records[2].SetName("z");
    const std::string grown = this->Form();
    const struct {
        int n;
        int index;
    } outside[] = {{3, 5}, {1, 0}, {2, -1}, {1, 7}};
    for (const auto& o : outside) {
        EXPECT_THROW(module.SetEntries(model, records.data(), o.n, o.index), znErrInvAttr)
            << o.n << " at " << o.index;
    }
    const struct {
        int extra;
    } refused[] = {{-4}, {-5}, {-6}};  // would drop c, or leave no entry
    for (const auto& r : refused)
        EXPECT_THROW(module.GrowTable<TypeParam>(model, r.extra), znErrInvAttr) << r.extra;
    EXPECT_EQ(this->Form(), grown);

    module.SetEntries(model, records.data(), 2, 4);
    EXPECT_EQ(NameOf(this->Get(4)), "x");
    EXPECT_EQ(NameOf(this->Get(5)), "y");
    EXPECT_THROW(module.GrowTable<TypeParam>(model, -2), znErrInvAttr);  // would drop y
    module.GrowTable<TypeParam>(model, -1);
    EXPECT_EQ(this->Count(nullptr), 5);
    EXPECT_EQ(this->Next(), 2);

    // Over the cleared entry: off the chain, so the next new entry goes to the end.
    module.SetEntries(model, records.data() + 1, 2, 2);
    EXPECT_EQ(NameOf(this->Get(2)), "y");
    EXPECT_EQ(this->Get(2).FreeNext(), 0);
    EXPECT_EQ(NameOf(this->Get(3)), "z");
    EXPECT_EQ(this->Next(), 6);
    EXPECT_EQ(this->Set("w", 0), 6);
}

// Tables are not recorded: a change inside a step survives the step's undo, and a model
// with a history needs no open step for them.
TYPED_TEST(SceneTablesTest, TablesAreNotRecorded) {
    znModel* m = topo::Basic0().CreateModel(1);
    topo::Basic0().SetCurrentModel(m);
    TypeParam r;
    r.SetName("kept");
    znSceneAttrModule& module = *this->module_;
    EXPECT_EQ((module.*TestFixture::A::Set)(m, r, 0), 1);
    topo::OpenStep(m);
    EXPECT_EQ((module.*TestFixture::A::Set)(m, r, 0), 2);
    topo::CloseStep(m);
    topo::UndoStep(m);
    EXPECT_EQ((module.*TestFixture::A::Count)(m, nullptr), 2);
    topo::Basic0().DeleteModel(m);
    zn_World->SetCurrentModel(this->model_);
}

// Random Sets and Removes against a plain model of the table: live entries keep their
// index, cleared ones are reused, refused calls change nothing, and the chain names only
// cleared entries inside the table.
TYPED_TEST(SceneTablesTest, RandomChangesMatchAPlainModel) {
    std::mt19937 random(7);
    std::vector<std::string> plain;  // names by index; "" cleared; [0] the header
    int counter = 0;
    for (int step = 0; step < 400; ++step) {
        const int n = plain.empty() ? 0 : static_cast<int>(plain.size()) - 1;
        const int op = static_cast<int>(random() % 4);
        const int index = static_cast<int>(random() % (n + 3)) - 1;
        const std::string name = "n" + std::to_string(++counter);
        const std::string before = this->Form();
        if (op < 2) {
            // Set with index 0, or anywhere (refused above the entry count).
            const int at = op == 0 ? 0 : index;
            if (!plain.empty() && (at < 0 || at > n + 1)) {
                EXPECT_THROW(this->Set(name.c_str(), at), znErrInvAttr);
                EXPECT_EQ(this->Form(), before);
                continue;
            }
            int expectNext = 0;
            this->Count(&expectNext);
            const int got = this->Set(name.c_str(), at);
            if (at == 0 || plain.empty()) {
                EXPECT_EQ(got, expectNext);
                if (got < n + 1) {
                    EXPECT_EQ(plain[got], "") << "a live entry was handed out";
                }
            } else {
                EXPECT_EQ(got, at);
            }
            if (plain.empty()) plain.push_back("<header>");
            if (got >= static_cast<int>(plain.size())) plain.resize(got + 1);
            plain[got] = name;
        } else {
            if (index < 1 || index > n) {
                EXPECT_THROW(this->Remove(index), znErrInvAttr);
                EXPECT_EQ(this->Form(), before);
                continue;
            }
            const auto removed = this->Remove(index);
            EXPECT_EQ(removed.Name() != nullptr ? removed.Name() : "", plain[index]);
            if (plain[index].empty()) {
                EXPECT_EQ(this->Form(), before);
                continue;
            }
            if (index == n) {
                plain.pop_back();
                if (plain.size() == 1) plain.clear();
            } else {
                plain[index] = "";
            }
        }
        // The table against the plain model.
        ASSERT_EQ(this->Count(nullptr), plain.empty() ? 0 : static_cast<int>(plain.size()) - 1);
        for (std::size_t i = 1; i < plain.size(); ++i) {
            const auto r = this->Get(static_cast<int>(i));
            ASSERT_EQ(r.Name() != nullptr ? r.Name() : "", plain[i]) << i;
            ASSERT_EQ(r.FreeNext() == 0, !plain[i].empty()) << i;
        }
        int next = 0;
        this->Count(&next);
        if (!plain.empty() && next < static_cast<int>(plain.size())) {
            ASSERT_EQ(plain[next], "") << "next names a live entry";
        }
    }
}

// ---- the texture table's header -----------------------------------------------------------

TEST_F(SceneWorldTest, TextureHeaderCarriesTheBaseLocation) {
    EXPECT_EQ(module_->GetTextureTableName(model_), nullptr);
    znTexture header;
    header.SetFreeNext(-1);
    header.SetName("/models/maps/");
    model_->SetAttr(MakeTable<znAtTexture>("M!TxtTab", &header, 1).Get());
    int next = 0;
    EXPECT_EQ(module_->GetTextureCount(model_, &next), 0);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(module_->GetTexture(model_, 1).FreeNext(), -1);
    EXPECT_EQ(module_->SetTexture(model_, znTexture("a", 0, 0, nullptr, 0, 1), 7), 1);
    module_->SetTexture(model_, znTexture("b", 0, 0, nullptr, 0, 1), 0);
    module_->SetTexture(model_, znTexture("c", 0, 0, nullptr, 0, 1), 0);
    module_->RemoveTexture(model_, 1);
    EXPECT_EQ(module_->SetTexture(model_, znTexture("d", 0, 0, nullptr, 0, 1), 0), 1);
    EXPECT_STREQ(module_->GetTextureTableName(model_), "/models/maps/");
    module_->RemoveTexture(model_, 3);
    module_->RemoveTexture(model_, 2);
    module_->RemoveTexture(model_, 1);
    // The last entry goes; the base location stays.
    EXPECT_STREQ(module_->GetTextureTableName(model_), "/models/maps/");
    EXPECT_EQ(module_->GetTextureCount(model_, &next), 0);
    EXPECT_EQ(next, 1);
}

TEST_F(SceneWorldTest, CurrentCameraIsZeroUntilSet) {
    EXPECT_EQ(module_->GetCurrentCamera(model_), 0);
    module_->SetCurrentCamera(model_, 3);
    EXPECT_EQ(module_->GetCurrentCamera(model_), 3);
    module_->SetCurrentCamera(model_, 0);
    EXPECT_EQ(module_->GetCurrentCamera(model_), 0);
    EXPECT_TRUE(model_->GetAttr("M!CamCur"));
}

// ---- the native file ----------------------------------------------------------------------

TEST_F(SceneWorldTest, TablesAndCurrentCameraGoThroughTheModelFile) {
    module_->SetLink(model_, znXmlLink("l", 2, "http://x/", nullptr, -1, 0), 0);
    module_->SetMaterial(model_, znMaterial("m", 0.5, nullptr, nullptr, 0, nullptr, 0.5), 0);
    module_->SetTexture(model_, znTexture("t", 0x100, 3, "t.png", -1, 1), 0);
    module_->SetCamera(model_, znCamera(), 0);
    module_->SetCamera(model_, znCamera(), 0);
    module_->RemoveCamera(model_, 1);
    module_->SetLight(model_, znLight(), 0);
    module_->SetCurrentCamera(model_, 2);
    scenekit::ThroughModelFile(model_, [&](znModel* read) {
        for (const char* name : {"M!LnkTab", "M!MtlTab", "M!TxtTab", "M!CamTab", "M!LitTab"}) {
            const znAtDataPtr a = model_->GetAttr(name);
            const znAtDataPtr b = read->GetAttr(name);
            ASSERT_TRUE(b) << name;
            EXPECT_EQ(Encode(*b, 1), Encode(*a, 1)) << name;
        }
        EXPECT_EQ(module_->GetCurrentCamera(read), 2);
        int next = 0;
        EXPECT_EQ(module_->GetCameraCount(read, &next), 2);
        EXPECT_EQ(next, 1);
    });
}

}  // namespace
