// The Id hash: names of table entries and elements, equal base names in probe order and
// unique names made from them.
#include "znAtIDHash.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "EulerSteps.h"
#include "SceneWorld.h"
#include "znAtSceneElem.h"
#include "znElem.h"
#include "znFace.h"

namespace {

constexpr int kFace = 38;

class IDHashTest : public SceneWorldTest {
  protected:
    void SetUp() override {
        SceneWorldTest::SetUp();
        char name[16];
        zn_World->MakeTempAttrName("M%", name);
        hash_ = znAtDataPtr(new znAtIDHash(name));
    }

    std::int32_t Material(const char* name) {
        const int index = module_->SetMaterial(model_, znMaterial(name, 0, nullptr, nullptr, 0, nullptr, 0), 0);
        return znAtIDHash::Key(znAtIDHash::kMaterialKind, index);
    }
    // A face of a new cube named directly, without the history.
    std::int32_t Face(const char* name) {
        znFace* face = topo::MakeCube(model_).top;
        znAtDataPtr id(new znAtUserID("_@UserID"));
        id->SetValues(name, static_cast<int>(std::strlen(name)) + 1);
        face->SetAttr(id.Get(), znElem::kAttrDirect | znElem::kAttrNoHook);
        return znAtIDHash::Key(kFace, face->Id());
    }
    znAtIDHash& Hash() { return static_cast<znAtIDHash&>(*hash_); }
    std::string Unique(std::int32_t key) {
        const char* name = znAtIDHash::GetName(model_, key);
        const auto made = Hash().MakeUniqueName(model_, key, name);
        return made ? std::string(made.get()) : std::string("<null>");
    }
    const std::int32_t* Ints() { return static_cast<const std::int32_t*>(hash_->Data()); }

    znAtDataPtr hash_;
};

TEST_F(IDHashTest, UniqueNamesInProbeOrder) {
    const struct {
        const char* what;
        std::vector<const char*> materials;
        std::vector<std::string> expected;  // per material
    } cases[] = {
        {"two alike", {"W", "W"}, {"W %1", "W %2"}},
        {"beside a numbered one", {"W", "W %5"}, {"<null>", "<null>"}},
        {"two numbered alike", {"W %5", "W %5"}, {"W %6", "W %7"}},
        {"unique", {"W", "V"}, {"<null>", "<null>"}},
        {"three alike after a numbered one", {"Q %2", "Q", "Q"}, {"<null>", "Q %4", "Q %5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model_->RemoveAttr("M!MtlTab");
        hash_->SetValues(nullptr, 0);
        std::vector<std::int32_t> keys;
        for (const char* name : c.materials) {
            keys.push_back(Material(name));
            EXPECT_EQ(Hash().Insert(model_, keys.back()), 1);
        }
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(Unique(keys[i]), c.expected[i]) << i;
    }
}

TEST_F(IDHashTest, ElementsOnlyCollideWithTheirOwnKind) {
    const std::int32_t a = Material("W");
    const std::int32_t b = Material("W");
    const std::int32_t face = Face("W");
    for (const std::int32_t key : {a, face, b})
        EXPECT_EQ(Hash().Insert(model_, key), 1);
    EXPECT_EQ(Unique(a), "W %1");
    EXPECT_EQ(Unique(b), "W %2");
    EXPECT_EQ(Unique(face), "<null>");
    // Find walks every key of the base name in probe order, whatever its kind.
    int position = 0;
    std::vector<std::int32_t> found;
    while (const std::int32_t key = Hash().Find(model_, "W %9", &position))
        found.push_back(key);
    EXPECT_EQ(found, (std::vector<std::int32_t>{a, face, b}));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(Hash().Find(model_, "X", nullptr), 0);
}

TEST_F(IDHashTest, SuffixesAndBaseNames) {
    const std::string katakana = "\xe3\x82\xab";  // カ
    const std::string kanji = "\xe6\xbc\xa2";     // 漢
    const struct {
        std::string name;
        int base;
    } cases[] = {
        {"W %5", 1},     {" %5", 3},  {"W %", 3},
        {"W %5a", 5},    {"W  %12", 2}, {"W%5", 3},
        {"A %1 %2", 4},  {katakana + " %3", 3}, {kanji + " %3", 3},
        {kanji + "%3", 5}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(znAtIDHash::BaseLength(c.name.c_str()), c.base) << c.name;
    EXPECT_TRUE(znAtIDHash::SameBase("W", "W %3"));
    EXPECT_FALSE(znAtIDHash::SameBase("W", "Wx"));
    EXPECT_FALSE(znAtIDHash::SameBase("Wx %1", "W %1"));
    EXPECT_EQ(znAtIDHash::SuffixNumber("W %42"), 42);
    EXPECT_EQ(znAtIDHash::SuffixNumber("W"), 0);
    const std::string longSuffix = "W %" + std::string(30, '9');
    EXPECT_EQ(znAtIDHash::SuffixNumber(longSuffix.c_str()), std::numeric_limits<std::int64_t>::max());

    // A long run of digits from a file saturates instead of overflowing.
    const std::int32_t a = Material(longSuffix.c_str());
    const std::int32_t b = Material(longSuffix.c_str());
    Hash().Insert(model_, a);
    Hash().Insert(model_, b);
    EXPECT_EQ(Unique(b), "W %9223372036854775807");
}

TEST_F(IDHashTest, InsertGrowsAndKeepsKeysOnce) {
    EXPECT_EQ(znAtIDHash::HashSlot("A", 8), 3);
    const std::int32_t a = Material("A");
    EXPECT_EQ(Hash().Insert(model_, a), 1);
    EXPECT_EQ(hash_->Count(), 8);
    EXPECT_EQ(Ints()[3], a);
    EXPECT_EQ(Hash().Insert(model_, a), 0);
    EXPECT_EQ(Ints()[1], 1);
    Hash().Insert(model_, Material("B"));
    Hash().Insert(model_, Material("C"));
    EXPECT_EQ(hash_->Count(), 8);
    Hash().Insert(model_, Material("D"));
    EXPECT_EQ(hash_->Count(), 16);
    EXPECT_EQ(Ints()[1], 4);
    for (const char* name : {"A", "B", "C", "D"})
        EXPECT_NE(Hash().Find(model_, name, nullptr), 0) << name;

    // Many more: every rebuild keeps every key.
    std::vector<std::string> more;
    for (int i = 0; i < 300; ++i) {
        more.push_back("name " + std::to_string(i * 37));
        EXPECT_EQ(Hash().Insert(model_, Material(more.back().c_str())), 1);
    }
    EXPECT_EQ(Ints()[1], 304);
    EXPECT_EQ(hash_->Count(), 512);
    for (const std::string& name : more)
        EXPECT_NE(Hash().Find(model_, name.c_str(), nullptr), 0) << name;

    // A key whose thing has no name is not stored.
    EXPECT_EQ(Hash().Insert(model_, znAtIDHash::Key(znAtIDHash::kLightKind, 1)), 0);
    EXPECT_EQ(Ints()[1], 304);
}

// Starts of the hash as defined: the base name's bytes as a base-256 number, reduced
// after every byte, modulo the slot count.
TEST_F(IDHashTest, HashSlotIsTheBaseNameModuloTheSlotCount) {
    const std::string high(40, '\xff');
    const std::vector<std::string> names = {"A", "W %12", "material_99999", high, high + " %7",
                                            "\xe6\xbc\xa2\xe5\xad\x97 name"};
    for (const int n : {8, 16, 128, 65536, 327680, 0x7FFF0000}) {
        for (const std::string& name : names) {
            const int base = znAtIDHash::BaseLength(name.c_str());
            std::uint64_t h = 0;
            for (int i = 0; i < base; ++i)
                h = (h * 256 + static_cast<unsigned char>(name[static_cast<std::size_t>(i)])) %
                    static_cast<std::uint64_t>(n - 3);
            EXPECT_EQ(znAtIDHash::HashSlot(name.c_str(), n), static_cast<int>(h) + 3) << n << " " << name;
        }
    }
}

// Every walk must meet every slot before it comes back. Slot counts of 125 and 253 are
// not prime: a step sharing a factor with them would cycle through a part of the table,
// miss its only empty slot and overflow.
TEST_F(IDHashTest, EveryWalkReachesEverySlot) {
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i)
        names.push_back("material_" + std::to_string(i * 7919));
    for (const int n : {128, 256}) {
        SCOPED_TRACE(n);
        // Every slot deleted but one.
        std::vector<std::int32_t> ints(static_cast<std::size_t>(n), -1);
        ints[0] = 0;
        ints[1] = 0;
        ints[2] = n - 4;
        for (int empty = 3; empty < n; ++empty) {
            ints[static_cast<std::size_t>(empty)] = 0;
            hash_->SetValues(ints.data(), n);
            for (const std::string& name : names) {
                int position = 7;
                ASSERT_EQ(Hash().Find(model_, name.c_str(), nullptr), 0) << empty << " " << name;
                ASSERT_EQ(Hash().Find(model_, name.c_str(), &position), 0) << empty << " " << name;
                ASSERT_EQ(position, 0);
            }
            ints[static_cast<std::size_t>(empty)] = -1;
        }
        // With no empty slot at all the walk ends after every slot instead of running on.
        hash_->SetValues(ints.data(), n);
        EXPECT_THROW(Hash().Find(model_, "material_0", nullptr), znErrOverflow);
        // A key takes the first deleted slot of its walk: its start.
        const std::int32_t key = Material("material_0");
        EXPECT_EQ(Hash().Insert(model_, key), 1);
        EXPECT_EQ(Ints()[znAtIDHash::HashSlot("material_0", n)], key);
        EXPECT_EQ(Ints()[2], n - 5);
    }
}

// Names are numbered by the order in which keys of one name are found, which must stay
// the order of insertion however many other names come between them and however often
// the table is rebuilt.
TEST_F(IDHashTest, EqualNamesKeepTheirOrderThroughRebuilds) {
    std::vector<std::int32_t> ws;
    std::vector<std::int32_t> all;
    for (int i = 0; i < 40; ++i) {
        ws.push_back(Material(i % 10 == 3 ? "W %2" : "W"));
        all.push_back(ws.back());
        if (i % 8 == 0) all.push_back(Face("W"));
        for (int j = 0; j < 12; ++j)
            EXPECT_EQ(Hash().Insert(model_, Material(("material_" + std::to_string(i * 12 + j)).c_str())), 1);
        EXPECT_EQ(Hash().Insert(model_, ws.back()), 1);
        if (i % 8 == 0) {
            EXPECT_EQ(Hash().Insert(model_, all.back()), 1);
        }
    }
    EXPECT_EQ(hash_->Count(), 1024);
    int position = 0;
    std::vector<std::int32_t> found;
    while (const std::int32_t key = Hash().Find(model_, "W", &position))
        found.push_back(key);
    EXPECT_EQ(found, all);
    // The largest suffix among them is 2; each counts on from it by its rank.
    for (std::size_t i = 0; i < ws.size(); ++i)
        EXPECT_EQ(Unique(ws[i]), "W %" + std::to_string(i + 3)) << i;
}

TEST_F(IDHashTest, GetNameOfMissingThingsIsNull) {
    const std::int32_t a = Material("A");
    Material("B");
    module_->RemoveMaterial(model_, 1);
    const std::int32_t plainFace = Face("F");
    znFace* unnamed = topo::MakeCube(model_).top;
    const struct {
        const char* what;
        std::int32_t key;
    } cases[] = {
        {"cleared entry", a},
        {"the header", znAtIDHash::Key(znAtIDHash::kMaterialKind, 0)},
        {"beyond the table", znAtIDHash::Key(znAtIDHash::kMaterialKind, 3)},
        {"no table", znAtIDHash::Key(znAtIDHash::kCameraKind, 1)},
        {"no element", znAtIDHash::Key(kFace, 99999)},
        {"no user name", znAtIDHash::Key(kFace, unnamed->Id())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(znAtIDHash::GetName(model_, c.key), nullptr) << c.what;
    EXPECT_STREQ(znAtIDHash::GetName(model_, plainFace), "F");
    EXPECT_STREQ(znAtIDHash::GetName(model_, znAtIDHash::Key(znAtIDHash::kMaterialKind, 2)), "B");
}

TEST_F(IDHashTest, ValueSide) {
    EXPECT_EQ(hash_->ValueType(), -1);
    EXPECT_EQ(hash_->Count(), 0);
    EXPECT_EQ(Hash().Find(model_, "A", nullptr), 0);
    Hash().Insert(model_, Material("A"));
    const znAtDataPtr copy = hash_->Clone();
    EXPECT_NE(dynamic_cast<const znAtIDHash*>(copy.Get()), nullptr);
    EXPECT_EQ(Hash().Resize(model_), 0);
}

}  // namespace
