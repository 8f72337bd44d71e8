#include "znAtHash.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "znAtValues.h"
#include "znError.h"

namespace {

znAtDataPtr Int(const char* name, int v = 0) {
    znAtDataPtr p(new znAtInt(name));
    p->SetValues(&v, 1);
    return p;
}

int Value(const znAtDataPtr& p) { return *static_cast<const int*>(p->Data()); }

TEST(znAtHash, NameClassesDecideEqualityAndHash) {
    const struct {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"S@RndFact", "S@RndFacX", true},           // '@': the first 8 bytes
        {"V%ab", "V%ab\0zz", true},                 // short temporary names are zero-padded
        {"F$LongApplName1", "F$LongApplName2", false},  // '$': up to 15 characters
        {"F$LongApplNa", "F$LongApplNb", false},
        {"F#BackColor", "F#BackColor", true},
        {"F@Abcdefg", "F$Abcdefg", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(znAtHash::SameName(c.a, c.b), c.same) << c.a << " ~ " << c.b;
        if (c.same) {
            EXPECT_EQ(znAtHash::Hash(c.a, 16), znAtHash::Hash(c.b, 16)) << c.a;
        }
    }
    // The character hash of '#' and '$' names, and the two-word hash of the others.
    EXPECT_EQ(znAtHash::Hash("M#A", 8), ((('M' * 256 + '#') % 7 * 256 + 'A') % 7) + 1);
    const unsigned w0 = 'S' | '@' << 8 | 'R' << 16 | 'n' << 24, w1 = 'd' | 'F' << 8 | 'a' << 16 | 'c' << 24;
    EXPECT_EQ(znAtHash::Hash("S@RndFact", 8), static_cast<int>(((w0 % 7) * 65536u + w1) % 7 + 1));
}

TEST(znAtHash, GrowsOnTheFifthValueAndListsInSlotOrder) {
    znAtHash table;
    const char* names[] = {"E@Aa", "E@Bb", "E@Cc", "E@Dd"};
    for (const char* n : names) EXPECT_FALSE(table.Insert(Int(n).Get()));
    EXPECT_EQ(table.Size(), 8);
    table.Insert(Int("E@Ee").Get());  // 3 x 5 >= 2 x 8 - 2
    EXPECT_EQ(table.Size(), 16);
    EXPECT_EQ(table.LiveCount(), 5);
    EXPECT_EQ(table.List().Size(), 5);
    for (const char* n : names) EXPECT_TRUE(table.Find(n)) << n;

    // Emptying it shrinks it back to its inline slots.
    for (const char* n : {"E@Aa", "E@Bb", "E@Cc", "E@Dd", "E@Ee"}) EXPECT_TRUE(table.Remove(n));
    EXPECT_EQ(table.Size(), 8);
    EXPECT_EQ(table.List().Size(), 0);
}

TEST(znAtHash, ReplacingANameReturnsTheOldValue) {
    znAtHash table;
    table.Insert(Int("S@RndFact", 1).Get());
    znAtDataPtr old = table.Insert(Int("S@RndFacX", 2).Get());  // same attribute
    ASSERT_TRUE(old);
    EXPECT_EQ(Value(old), 1);
    EXPECT_EQ(table.LiveCount(), 1);
    EXPECT_EQ(Value(table.Find("S@RndFact")), 2);
}

// Finds two names that start their probes at the same slot of an 8-slot table.
std::pair<std::string, std::string> CollidingNames() {
    std::map<int, std::string> first;
    for (int i = 0; i < 1000; ++i) {
        std::string name = "E@N" + std::to_string(i);
        const int h = znAtHash::Hash(name.c_str(), 8);
        auto [it, inserted] = first.emplace(h, name);
        if (!inserted) return {it->second, name};
    }
    return {};
}

// A name stored beyond a deleted slot of its probe must be found and replaced, not
// stored a second time in the deleted slot.
TEST(znAtHash, InsertSearchesPastDeletedSlotsBeforeReusingOne) {
    const auto [a, b] = CollidingNames();
    ASSERT_FALSE(a.empty());
    znAtHash table;
    table.Insert(Int(a.c_str(), 1).Get());
    table.Insert(Int(b.c_str(), 2).Get());  // one slot further along the probe
    table.Insert(Int("E@Keep1", 0).Get());
    table.Insert(Int("E@Keep2", 0).Get());
    ASSERT_TRUE(table.Remove(a.c_str()));  // a's slot is now deleted
    ASSERT_EQ(table.DeletedCount(), 1);

    znAtDataPtr old = table.Insert(Int(b.c_str(), 3).Get());
    ASSERT_TRUE(old);
    EXPECT_EQ(Value(old), 2);
    EXPECT_EQ(table.LiveCount(), 3);
    int count = 0;
    const znArray<znAtDataPtr> all = table.List();
    for (int i = 0; i < all.Size(); ++i) count += znAtHash::SameName(all[i]->Name(), b.c_str());
    EXPECT_EQ(count, 1);

    // A new name whose probe meets the deleted slot first reuses it without rebalancing.
    table.Insert(Int(a.c_str(), 4).Get());
    EXPECT_EQ(table.DeletedCount(), 0);
    EXPECT_EQ(table.Size(), 8);
}

TEST(znAtHash, TemporaryMarkSurvivesRebalancing) {
    znAtHash table;
    table.MarkTemporaries();
    for (const char* n : {"E@Aa", "E@Bb", "E@Cc", "E@Dd", "E@Ee"}) table.Insert(Int(n).Get());
    EXPECT_EQ(table.Size(), 16);
    EXPECT_TRUE(table.HasTemporaries());
}

}  // namespace
