#include "znElHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeModules.h"
#include "znAtValues.h"
#include "znElem.h"
#include "znError.h"
#include "znMemory.h"
#include "znModel.h"
#include "znWorld.h"

namespace {

// An element of any kind and id, to fill tables with.
class KeyElem : public znElem {
  public:
    KeyElem(int kind, int id) : kind_(kind) { SetId(id); }
    int Type() const override { return kind_; }

  private:
    int kind_;
};

using Elems = std::vector<std::unique_ptr<KeyElem>>;

KeyElem* Make(Elems& elems, int kind, int id) {
    elems.push_back(std::make_unique<KeyElem>(kind, id));
    return elems.back().get();
}

template <class Fn>
int OverflowLine(Fn fn) {
    try {
        fn();
    } catch (const znErrOverflow& e) {
        EXPECT_STREQ(e.File(), "znElHash");
        return e.Line();
    }
    return 0;
}

TEST(znElHashProbe, StartSlotWrapsTheKeyAt32Bits) {
    EXPECT_EQ(znElHash::Start(33, 1, 4096), (64 + 33) * 4 % 4095 + 1);
    // id x 64 x 4 overflows 32 bits for id 2^26: the key is that of id 0.
    EXPECT_EQ(znElHash::Start(33, 1 << 26, 4096), znElHash::Start(33, 0, 4096));
    EXPECT_EQ(znElHash::Start(33, 0, 4096), 33 * 4 + 1);
}

// n - 1 = 4095 = 3 x 3 x 5 x 7 x 13 forces the adjusted strides; 8191 is prime.
TEST(znElHashProbe, StridesShareNoFactorWithTheTable) {
    const struct {
        int n;
        int strides[8];  // for start slots with start mod 8 = 0 .. 7
    } cases[] = {
        {4096, {8, 8, 4, 2, 4, 1, 2, 1}},
        {8192, {8, 7, 6, 5, 4, 3, 2, 1}},
        {16384, {8, 7, 4, 5, 4, 1, 2, 1}},  // 16383 = 3 x 43 x 127
        {32768, {8, 8, 6, 5, 4, 3, 2, 1}},  // 32767 = 7 x 31 x 151
    };
    for (const auto& c : cases) {
        for (int r = 0; r < 8; ++r) {
            const int start = 8 + r;
            SCOPED_TRACE(std::to_string(c.n) + " start " + std::to_string(start));
            const int stride = znElHash::Stride(start, c.n);
            EXPECT_EQ(stride, c.strides[r]);
            // The probe visits every slot from 1 to n - 1 exactly once.
            std::vector<bool> seen(static_cast<std::size_t>(c.n), false);
            int s = start;
            for (int i = 0; i < c.n - 1; ++i) {
                ASSERT_FALSE(seen[static_cast<std::size_t>(s)]);
                seen[static_cast<std::size_t>(s)] = true;
                s = (s - 1 + stride) % (c.n - 1) + 1;
            }
        }
    }
}

class znElHashTest : public ::testing::Test {
  protected:
    znElHash table_;
    Elems elems_;
};

TEST_F(znElHashTest, InsertFindRemove) {
    KeyElem* v = Make(elems_, ZN_KIND_VERTEX, 12);
    KeyElem* e = Make(elems_, ZN_KIND_EDGE, 12);
    EXPECT_EQ(table_.Insert(v), 1);
    EXPECT_EQ(table_.Insert(v), 0);
    EXPECT_EQ(table_.Insert(e), 1);
    EXPECT_EQ(table_.LiveCount(), 2);
    EXPECT_EQ(table_.Find(ZN_KIND_VERTEX, 12), v);
    EXPECT_EQ(table_.Find(ZN_KIND_EDGE, 12), e);
    EXPECT_EQ(table_.Find(ZN_KIND_FACE, 12), nullptr);
    KeyElem* never = Make(elems_, ZN_KIND_VERTEX, 13);
    EXPECT_EQ(table_.Remove(never), 0);
    EXPECT_EQ(table_.Remove(v), 1);
    EXPECT_EQ(table_.Remove(v), 0);
    EXPECT_EQ(table_.Find(ZN_KIND_VERTEX, 12), nullptr);
    EXPECT_EQ(table_.LiveCount(), 1);
    EXPECT_EQ(table_.DeletedCount(), 1);
}

// Ids 4095 apart share their probe in a 4096-slot table.
TEST_F(znElHashTest, DeletedSlotsArePassedOverAndNeverStoreAnElementTwice) {
    KeyElem* a = Make(elems_, ZN_KIND_VERTEX, 1);
    KeyElem* b = Make(elems_, ZN_KIND_VERTEX, 1 + 4095);
    ASSERT_EQ(znElHash::Start(ZN_KIND_VERTEX, 1, 4096),
              znElHash::Start(ZN_KIND_VERTEX, 4096, 4096));
    table_.Insert(a);
    table_.Insert(b);
    table_.Remove(a);
    EXPECT_EQ(table_.Find(ZN_KIND_VERTEX, 4096), b);
    // The deleted slot before b does not take b a second time.
    EXPECT_EQ(table_.Insert(b), 0);
    EXPECT_EQ(table_.LiveCount(), 1);
    // A new element reuses the deleted slot, without a rebuild.
    EXPECT_EQ(table_.Insert(a), 1);
    EXPECT_EQ(table_.DeletedCount(), 0);
    EXPECT_EQ(table_.Remove(b), 1);
    EXPECT_EQ(table_.Find(ZN_KIND_VERTEX, 1), a);
}

TEST_F(znElHashTest, GrowsExactlyWhenThreeTimesLiveAndDeletedReaches8190) {
    int id = 0;
    for (int i = 0; i < 2729; ++i)
        table_.Insert(Make(elems_, ZN_KIND_VERTEX, ++id));
    EXPECT_EQ(table_.Size(), 4096);
    table_.Insert(Make(elems_, ZN_KIND_VERTEX, ++id));
    EXPECT_EQ(table_.Size(), 8192);  // the capacity of 3 x 2730
    EXPECT_EQ(table_.LiveCount(), 2730);
    for (const auto& e : elems_)
        EXPECT_EQ(table_.Find(e->Type(), e->Id()), e.get());

    // Shrinks back into the inline slots once 6 x live falls below 8191.
    for (int i = 0; i < 2730 - 1366; ++i)
        table_.Remove(elems_[static_cast<std::size_t>(i)].get());
    EXPECT_EQ(table_.Size(), 8192);
    table_.Remove(elems_[2730 - 1366].get());
    EXPECT_EQ(table_.LiveCount(), 1365);
    EXPECT_EQ(table_.Size(), 4096);
    EXPECT_EQ(table_.DeletedCount(), 0);
    for (std::size_t i = 2730 - 1365; i < elems_.size(); ++i) {
        EXPECT_EQ(table_.Find(ZN_KIND_VERTEX, elems_[i]->Id()), elems_[i].get());
    }
}

// Deleted slots count towards the growth rule; while the live elements still fit 4096
// slots the rebuild only sweeps them.
TEST_F(znElHashTest, DeletedSlotsTriggerARebuildInPlace) {
    int id = 0;
    for (int i = 0; i < 2000; ++i)
        table_.Insert(Make(elems_, ZN_KIND_FACE, ++id));
    for (int i = 0; i < 1900; ++i)
        table_.Remove(elems_[static_cast<std::size_t>(i)].get());
    ASSERT_EQ(table_.Size(), 4096);
    ASSERT_EQ(table_.DeletedCount(), 1900);
    for (;;) {
        const int before = table_.LiveCount() + table_.DeletedCount();
        const int deletedBefore = table_.DeletedCount();
        table_.Insert(Make(elems_, ZN_KIND_FACE, ++id));
        if (table_.DeletedCount() == 0 && deletedBefore > 1) {
            EXPECT_EQ(before + 1, 2730);  // the insert that reached 3 x 2730 = 8190
            ASSERT_LE(3 * table_.LiveCount(), 4096);
            break;
        }
        ASSERT_LT(3 * (table_.LiveCount() + table_.DeletedCount()), 8190);
    }
    EXPECT_EQ(table_.Size(), 4096);
    for (std::size_t i = 1900; i < elems_.size(); ++i) {
        EXPECT_EQ(table_.Find(ZN_KIND_FACE, elems_[i]->Id()), elems_[i].get());
    }
}

TEST_F(znElHashTest, ResizeReservesRoomForPut) {
    EXPECT_EQ(table_.Resize(0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(table_.Resize(0, nullptr, nullptr, 3000), 1);
    EXPECT_EQ(table_.Size(), 16384);  // the capacity of 3 x 3000
    for (int i = 1; i <= 3000; ++i)
        table_.Put(Make(elems_, ZN_KIND_EDGE, i));
    EXPECT_EQ(table_.Size(), 16384);
    EXPECT_EQ(table_.LiveCount(), 3000);
    EXPECT_EQ(table_.Find(ZN_KIND_EDGE, 2999), elems_[2998].get());
}

TEST_F(znElHashTest, ExhaustedProbesThrowAndChangeNothing) {
    for (int i = 1; i <= 4095; ++i)
        table_.Put(Make(elems_, ZN_KIND_EDGE, i));
    KeyElem* absent = Make(elems_, ZN_KIND_EDGE, 5000);
    EXPECT_EQ(OverflowLine([&] { table_.Find(ZN_KIND_EDGE, 5000); }), 168);
    EXPECT_EQ(OverflowLine([&] { table_.Insert(absent); }), 237);
    EXPECT_EQ(OverflowLine([&] { table_.Put(absent); }), 303);
    EXPECT_EQ(OverflowLine([&] { table_.Remove(absent); }), 366);
    EXPECT_EQ(table_.LiveCount(), 4095);
    EXPECT_EQ(table_.Find(ZN_KIND_EDGE, 77), elems_[76].get());
}

// Tables far past the inline slots, grown, swept and shrunk many times over, by elements
// of every kind with ids that share their run or their wrapped key: every stored element
// is found, nothing removed is, and the counts and highest ids follow.
TEST_F(znElHashTest, LargeTablesFindEveryElementThroughGrowthAndShrinking) {
    std::uint64_t seed = 977;
    auto below = [&](int n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
    };
    const int kinds[] = {16, 19, 20, 24, 33, 35, 36, 37, 38, 40, 41};
    std::vector<KeyElem*> stored;
    std::vector<KeyElem*> gone;
    int next = 1;
    auto check = [&] {
        ASSERT_EQ(table_.LiveCount(), static_cast<int>(stored.size()));
        ASSERT_LE(3 * (table_.LiveCount() + table_.DeletedCount()), 2 * table_.Size() - 2);
        for (const KeyElem* e : stored)
            ASSERT_EQ(table_.Find(e->Type(), e->Id()), e);
        for (const KeyElem* e : gone)
            ASSERT_EQ(table_.Find(e->Type(), e->Id()), nullptr);
        int topo[16];
        table_.Resize(0, nullptr, topo, 0);
        int highest = 0;
        for (const KeyElem* e : stored) {
            if (e->Type() == ZN_KIND_EDGE) highest = std::max(highest, e->Id());
        }
        ASSERT_EQ(topo[ZN_KIND_EDGE & 15], highest);
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 12000; ++i) {
            const int kind = kinds[below(11)];
            // Runs of consecutive ids, and ids 2^29 apart, whose run keys wrap together.
            const int id = below(8) == 0 ? next + (1 << 29) : next;
            ++next;
            KeyElem* e = Make(elems_, kind, id);
            ASSERT_EQ(table_.Insert(e), 1);
            ASSERT_EQ(table_.Insert(e), 0);
            stored.push_back(e);
        }
        ASSERT_GT(table_.Size(), 4 * znElHash::kInlineSlots);
        check();
        while (stored.size() > 500) {
            const std::size_t pick = static_cast<std::size_t>(below(static_cast<int>(stored.size())));
            ASSERT_EQ(table_.Remove(stored[pick]), 1);
            gone.push_back(stored[pick]);
            stored[pick] = stored.back();
            stored.pop_back();
        }
        check();
    }
    // Room reserved ahead of a bulk load, then filled without growing.
    const int before = table_.Size();
    ASSERT_EQ(table_.Resize(0, nullptr, nullptr, 20000), 1);
    const int reserved = table_.Size();
    EXPECT_GT(reserved, before);
    for (int i = 0; i < 20000; ++i) {
        KeyElem* e = Make(elems_, kinds[below(11)], next++);
        table_.Put(e);
        stored.push_back(e);
    }
    EXPECT_EQ(table_.Size(), reserved);
    check();
}

// Every slot from 1 to Size() - 1, asked for in order and then in a shuffled order: each
// stored element is met as often as it is stored, and the same slot answers the same.
void ExpectSlotsHoldExactly(const znElHash& table, std::multiset<const znElem*> stored,
                            std::uint64_t seed) {
    std::vector<const znElem*> inOrder(static_cast<std::size_t>(table.Size()), nullptr);
    std::multiset<const znElem*> met;
    for (int s = 1; s < table.Size(); ++s) {
        inOrder[static_cast<std::size_t>(s)] = table.SlotAt(s);
        if (inOrder[static_cast<std::size_t>(s)] != nullptr) met.insert(inOrder[static_cast<std::size_t>(s)]);
    }
    ASSERT_EQ(met, stored);
    std::vector<int> order(static_cast<std::size_t>(table.Size() - 1));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i) + 1;
    for (std::size_t i = order.size(); i > 1; --i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        std::swap(order[i - 1], order[static_cast<std::size_t>((seed >> 33) % i)]);
    }
    for (std::size_t i = 0; i < order.size() && i < 3000; ++i) {
        const int s = order[i];
        ASSERT_EQ(table.SlotAt(s), inOrder[static_cast<std::size_t>(s)]) << "slot " << s;
    }
}

// A walk over the slots taken up again after a change answers from the table as it is
// now, as a walk started afresh does.
template <class Change>
void ExpectWalkFollows(const znElHash& table, Change change) {
    const int mid = std::max(1, table.LiveCount() / 2);
    table.SlotAt(mid);
    change();
    if (mid + 1 >= table.Size()) return;
    const znElem* resumed = table.SlotAt(mid + 1);
    table.SlotAt(1);
    ASSERT_EQ(table.SlotAt(mid + 1), resumed);
}

// Keys that have no place of their own in a large table's pages: ids of 0 and below, ids
// far beyond the rest, ids thinly spread, a second element under one kind and id, and
// kinds that share an entry of the id arrays (1, 33 and 49 all raise entry 1). Grown past
// the inline slots, thinned out and shrunk back into them, every element is found, every
// removed one is not, the slots hold each stored element once, and the highest ids follow.
TEST(znElHashLarge, KeysWithoutAPlaceOfTheirOwnAreKeptThroughGrowthAndShrinking) {
    const struct {
        const char* name;
        int (*kind)(int i);
        int (*id)(int i);
    } cases[] = {
        {"dense", [](int i) -> int { return i % 2 == 0 ? ZN_KIND_VERTEX : ZN_KIND_EDGE; },
         [](int i) { return i / 2 + 1; }},
        {"not positive", [](int) -> int { return ZN_KIND_FACE; }, [](int i) { return i % 4 == 0 ? -i : i; }},
        {"far", [](int) -> int { return ZN_KIND_LOOP; },
         [](int i) { return i % 5 == 0 ? (1 << 30) + i : i + 1; }},
        {"thin", [](int) -> int { return ZN_KIND_HALF_EDGE; }, [](int i) { return 1 + 997 * i; }},
        {"twice", [](int) -> int { return ZN_KIND_SHELL; }, [](int i) { return i / 2 + 1; }},
        {"shared entry", [](int i) -> int { return i % 3 == 0 ? 1 : i % 3 == 1 ? ZN_KIND_VERTEX : ZN_KIND_HISTORY; },
         [](int i) { return i / 3 + 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        znElHash table;
        Elems elems;
        std::vector<KeyElem*> stored;
        std::vector<KeyElem*> gone;
        auto check = [&] {
            ASSERT_EQ(table.LiveCount(), static_cast<int>(stored.size()));
            for (const KeyElem* e : stored) {
                const znElem* found = table.Find(e->Type(), e->Id());
                ASSERT_NE(found, nullptr);
                ASSERT_EQ(found->Type(), e->Type());
                ASSERT_EQ(found->Id(), e->Id());
            }
            for (const KeyElem* e : gone) {
                const bool twin = std::any_of(stored.begin(), stored.end(), [&](const KeyElem* s) {
                    return s->Type() == e->Type() && s->Id() == e->Id();
                });
                if (!twin) {
                    ASSERT_EQ(table.Find(e->Type(), e->Id()), nullptr);
                }
            }
            ExpectSlotsHoldExactly(table, {stored.begin(), stored.end()}, stored.size());
            int geom[16], topo[16];
            table.Resize(0, geom, topo, 0);
            int highest[32] = {};
            for (const KeyElem* e : stored) {
                int& h = highest[((e->Type() & 0x30) == 0x10 ? 16 : 0) + (e->Type() & 15)];
                h = std::max(h, e->Id());
            }
            for (int k = 0; k < 16; ++k) {
                ASSERT_EQ(topo[k], highest[k]) << "entry " << k;
                ASSERT_EQ(geom[k], highest[16 + k]) << "entry " << 16 + k;
            }
        };
        for (int i = 0; i < 6000; ++i) {
            KeyElem* e = Make(elems, c.kind(i), c.id(i));
            ASSERT_EQ(table.Insert(e), 1);
            ASSERT_EQ(table.Insert(e), 0);
            stored.push_back(e);
        }
        ASSERT_GT(table.Size(), znElHash::kInlineSlots);
        check();
        // Every other one, then all but a few hundred, from the highest ids down.
        for (std::size_t i = 0; i < stored.size(); i += 2) {
            ExpectWalkFollows(table, [&] { ASSERT_EQ(table.Remove(stored[i]), 1); });
            ASSERT_EQ(table.Remove(stored[i]), 0);
            gone.push_back(stored[i]);
        }
        std::vector<KeyElem*> left;
        for (std::size_t i = 1; i < stored.size(); i += 2)
            left.push_back(stored[i]);
        stored = left;
        ASSERT_GT(table.Size(), znElHash::kInlineSlots);
        check();
        while (stored.size() > 300) {
            ASSERT_EQ(table.Remove(stored.back()), 1);
            gone.push_back(stored.back());
            stored.pop_back();
        }
        ASSERT_EQ(table.Size(), znElHash::kInlineSlots);
        check();
        // And back out again, the removed elements returning.
        for (KeyElem* e : gone) {
            ExpectWalkFollows(table, [&] { ASSERT_EQ(table.Insert(e), 1); });
            stored.push_back(e);
        }
        gone.clear();
        check();
    }
}

// The pages of a large table's direct index come from their own pool: shrinking back into
// the inline slots and deleting a table give every page back, and a page taken again
// holds nothing of the elements that were in it before.
TEST(znElHashLarge, PagesGoBackAndComeAgainEmpty) {
    znPool& pages = znElHashPagePool();
    const std::uint32_t blocksBefore = pages.LiveBlocks();
    const bool pooled = pages.Enable() != znPool::kHeapOnly;
    constexpr int kCount = 100000;
    Elems first;
    for (int id = 1; id <= kCount; ++id)
        Make(first, ZN_KIND_VERTEX, id);
    {
        znElHash table;
        for (const auto& e : first)
            ASSERT_EQ(table.Insert(e.get()), 1);
        if (pooled) {
            EXPECT_GT(pages.LiveBlocks(), blocksBefore);
        }
        for (const auto& e : first)
            ASSERT_EQ(table.Remove(e.get()), 1);
        ASSERT_EQ(table.Size(), znElHash::kInlineSlots);
        EXPECT_EQ(pages.LiveBlocks(), blocksBefore);
        // Deleted full: its pages go back holding the elements.
        for (const auto& e : first)
            ASSERT_EQ(table.Insert(e.get()), 1);
    }
    EXPECT_EQ(pages.LiveBlocks(), blocksBefore);
    // The same kind and ids again, every other one: nothing of before is found, nor met
    // in the slots.
    znElHash table;
    Elems again;
    for (int id = 2; id <= kCount; id += 2)
        ASSERT_EQ(table.Insert(Make(again, ZN_KIND_VERTEX, id)), 1);
    ASSERT_GT(table.Size(), znElHash::kInlineSlots);
    std::multiset<const znElem*> stored;
    for (const auto& e : again)
        stored.insert(e.get());
    ExpectSlotsHoldExactly(table, stored, 5);
    for (int id = 1; id <= kCount; ++id) {
        const znElem* found = table.Find(ZN_KIND_VERTEX, id);
        if (id % 2 == 0) {
            ASSERT_EQ(found, again[static_cast<std::size_t>(id / 2 - 1)].get()) << id;
        } else {
            ASSERT_EQ(found, nullptr) << id;
        }
    }
}

// Put may fill a large table to its last slot. With one deleted slot left and no empty
// one, an insert takes the deleted slot without resizing, the next finds no slot, and
// every lookup that misses has walked the whole table.
TEST(znElHashLarge, AFullTableReusesItsLastDeletedSlotThenRefuses) {
    znElHash table;
    Elems elems;
    ASSERT_EQ(table.Resize(0, nullptr, nullptr, 3000), 1);
    const int n = table.Size();
    int id = 0;
    for (int i = 0; i < n / 2; ++i)
        table.Put(Make(elems, ZN_KIND_EDGE, ++id));
    ASSERT_EQ(table.Remove(elems[7].get()), 1);
    ASSERT_EQ(table.Size(), n);
    ASSERT_EQ(table.DeletedCount(), 1);
    while (table.LiveCount() + table.DeletedCount() < n - 1)
        table.Put(Make(elems, ZN_KIND_EDGE, ++id));
    EXPECT_EQ(OverflowLine([&] { table.Find(ZN_KIND_EDGE, 8); }), 168);
    KeyElem* last = Make(elems, ZN_KIND_EDGE, 8);
    EXPECT_EQ(table.Insert(last), 1);
    EXPECT_EQ(table.DeletedCount(), 0);
    EXPECT_EQ(table.LiveCount(), n - 1);
    EXPECT_EQ(table.Size(), n);
    EXPECT_EQ(table.Find(ZN_KIND_EDGE, 8), last);
    KeyElem* more = Make(elems, ZN_KIND_EDGE, ++id);
    EXPECT_EQ(OverflowLine([&] { table.Insert(more); }), 237);
    EXPECT_EQ(OverflowLine([&] { table.Put(more); }), 303);
    EXPECT_EQ(OverflowLine([&] { table.Remove(more); }), 366);
    EXPECT_EQ(OverflowLine([&] { table.Seek(ZN_KIND_EDGE, id, more); }), 168);
    EXPECT_EQ(table.LiveCount(), n - 1);
    EXPECT_EQ(table.Find(ZN_KIND_EDGE, 9), elems[8].get());
}

// A table filled to its last free slot through Put: every probe, from any start, must
// still reach every slot, so each element is found and an absent key exhausts the probe.
// Sizes past the inline slots, with n - 1 prime or sharing small factors.
TEST(znElHashFull, EveryProbeOfALargeTableVisitsEverySlot) {
    for (const int extra : {2730, 3000, 60000}) {
        SCOPED_TRACE(extra);
        znElHash table;
        Elems elems;
        ASSERT_EQ(table.Resize(0, nullptr, nullptr, extra), 1);
        const int n = table.Size();
        ASSERT_GT(n, znElHash::kInlineSlots);
        const int kinds[] = {ZN_KIND_VERTEX, ZN_KIND_EDGE, ZN_KIND_HALF_EDGE};
        for (int i = 1; i < n; ++i)
            table.Put(Make(elems, kinds[i % 3], i));
        ASSERT_EQ(table.LiveCount(), n - 1);
        for (const auto& e : elems)
            ASSERT_EQ(table.Find(e->Type(), e->Id()), e.get());
        KeyElem* absent = Make(elems, ZN_KIND_FACE, 1);
        EXPECT_EQ(OverflowLine([&] { table.Find(ZN_KIND_FACE, 1); }), 168);
        EXPECT_EQ(OverflowLine([&] { table.Put(absent); }), 303);
    }
}

// The single probe that numbers a new element answers as Find then Insert would, on twin
// tables: a free id, a taken one, a deleted slot to reuse, and the element itself lying on
// the probe under an id it no longer has (4095 apart, so sharing the probe); in the inline
// slots and in tables that other elements grew past them.
TEST(znElHashSeek, AnswersAsFindThenInsert) {
    enum Setup { kEmpty, kTaken, kDeletedBefore, kStoredUnderOldId };
    for (const int others : {0, 3000})
    for (const Setup setup : {kEmpty, kTaken, kDeletedBefore, kStoredUnderOldId}) {
        SCOPED_TRACE(static_cast<int>(setup));
        SCOPED_TRACE(others);
        Elems elems;
        znElHash seeking;
        znElHash plain;
        KeyElem* elem = Make(elems, ZN_KIND_VERTEX, 0);
        const int id = 4096;
        for (znElHash* t : {&seeking, &plain}) {
            for (int i = 1; i <= others; ++i)
                t->Insert(Make(elems, ZN_KIND_FACE, i));
            KeyElem* other = Make(elems, ZN_KIND_VERTEX, 1);
            t->Insert(other);
            if (setup == kTaken) t->Insert(Make(elems, ZN_KIND_VERTEX, id));
            if (setup == kDeletedBefore) t->Remove(other);
            if (setup == kStoredUnderOldId) {
                elem->SetId(1 + 2 * 4095);
                t->Insert(elem);
            }
        }
        const znElHash::Vacancy at = seeking.Seek(ZN_KIND_VERTEX, id, elem);
        const bool found = plain.Find(ZN_KIND_VERTEX, id) != nullptr;
        EXPECT_EQ(at.Taken(), found);
        EXPECT_EQ(at.Taken(), setup == kTaken);
        if (found) continue;
        elem->SetId(id);
        EXPECT_EQ(seeking.InsertAt(elem, at), plain.Insert(elem));
        EXPECT_EQ(seeking.LiveCount(), plain.LiveCount());
        EXPECT_EQ(seeking.DeletedCount(), plain.DeletedCount());
        EXPECT_EQ(seeking.Find(ZN_KIND_VERTEX, id), plain.Find(ZN_KIND_VERTEX, id));
        EXPECT_EQ(seeking.Size(), plain.Size());
    }
}

TEST_F(znElHashTest, ResizeCollectsTheHighestIdOfEachKind) {
    table_.Insert(Make(elems_, ZN_KIND_VERTEX, 12));
    table_.Insert(Make(elems_, ZN_KIND_VERTEX, 3));
    table_.Insert(Make(elems_, ZN_KIND_CURVE, 7));
    int geom[16], topo[16];
    std::fill(geom, geom + 16, -1);
    std::fill(topo, topo + 16, -1);
    EXPECT_EQ(table_.Resize(0, geom, topo, 0), 0);
    EXPECT_EQ(topo[1], 12);
    EXPECT_EQ(geom[4], 7);
    EXPECT_EQ(geom[0], 0);
    EXPECT_EQ(topo[8], 0);
}

// Removals, of the highest id above all, must hand the next highest back, also when it
// lies thousands of ids lower or is held by a second element of the same kind and id.
TEST_F(znElHashTest, HighestIdsFollowInsertionsAndRemovals) {
    std::uint64_t seed = 12345;
    auto below = [&](int n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
    };
    std::vector<KeyElem*> stored;
    std::multiset<int> vertexIds, curveIds;
    for (int i = 0; i < 3000; ++i) {
        const bool curve = below(4) == 0;
        const int id = below(3) == 0 ? below(20000) - 10 : below(9000) + 1;
        KeyElem* e = Make(elems_, curve ? ZN_KIND_CURVE : ZN_KIND_VERTEX, id);
        ASSERT_EQ(table_.Insert(e), 1);
        stored.push_back(e);
        (curve ? curveIds : vertexIds).insert(id);
    }
    auto expectHighest = [&] {
        int geom[16], topo[16];
        table_.Resize(0, geom, topo, 0);
        const int vertex = vertexIds.empty() ? 0 : std::max(0, *vertexIds.rbegin());
        const int curve = curveIds.empty() ? 0 : std::max(0, *curveIds.rbegin());
        ASSERT_EQ(topo[ZN_KIND_VERTEX & 15], vertex);
        ASSERT_EQ(geom[ZN_KIND_CURVE & 15], curve);
    };
    expectHighest();
    // Highest first, then at random.
    std::sort(stored.begin(), stored.end(),
              [](const KeyElem* a, const KeyElem* b) { return a->Id() > b->Id(); });
    for (std::size_t n = stored.size(); n > 0; --n) {
        const std::size_t pick =
            n > 2000 ? 0 : static_cast<std::size_t>(below(static_cast<int>(n)));
        KeyElem* e = stored[pick];
        stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(pick));
        ASSERT_EQ(table_.Remove(e), 1);
        auto& ids = e->Type() == ZN_KIND_CURVE ? curveIds : vertexIds;
        ids.erase(ids.find(e->Id()));
        expectHighest();
    }
}

TEST_F(znElHashTest, TwoElementsOfOneKindAndIdKeepTheirIdHighestUntilBothLeave) {
    KeyElem* a = Make(elems_, ZN_KIND_EDGE, 5000);
    KeyElem* b = Make(elems_, ZN_KIND_EDGE, 5000);
    KeyElem* low = Make(elems_, ZN_KIND_EDGE, 2);
    table_.Insert(low);
    table_.Insert(a);
    table_.Insert(b);
    int topo[16];
    table_.Resize(0, nullptr, topo, 0);
    EXPECT_EQ(topo[ZN_KIND_EDGE & 15], 5000);
    table_.Remove(a);
    table_.Resize(0, nullptr, topo, 0);
    EXPECT_EQ(topo[ZN_KIND_EDGE & 15], 5000);
    table_.Remove(b);
    table_.Resize(0, nullptr, topo, 0);
    EXPECT_EQ(topo[ZN_KIND_EDGE & 15], 2);
}

// A model's counters come from the table in their fixed order; recomputing also clears
// the temporaries of every registered element.
class znElHashModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(znWorld::Open(nullptr), 0);
        ASSERT_EQ(zn_World->InstallOperationProvider(&ops_), 1);
        model_ = new znModel(zn_World);
        fakes::Log().clear();
    }
    void TearDown() override {
        for (const auto& e : elems_)
            model_->ElementTable()->Remove(e.get());
        elems_.clear();
        delete model_;
        znWorld::Release();
    }
    static znAtDataPtr Int(const char* name) {
        znAtDataPtr v(new znAtInt(name));
        const int one = 1;
        v->SetValues(&one, 1);
        return v;
    }

    fakes::OperationProvider ops_;
    znModel* model_ = nullptr;
    Elems elems_;
};

TEST_F(znElHashModelTest, RecomputedCountersAndClearedTemporaries) {
    const int kinds[znModel::kIdCounters] = {41, 40, 38, 37, 36, 35, 33, 24,
                                             23, 21, 20, 19, 18, 17, 16};
    for (int i = 0; i < znModel::kIdCounters; ++i) {
        if (kinds[i] == ZN_KIND_LOOP) continue;  // a kind without elements counts 0
        model_->ElementTable()->Insert(Make(elems_, kinds[i], 100 + i));
        model_->ElementTable()->Insert(Make(elems_, kinds[i], 50 + i));
        model_->SetIdCounter(kinds[i], 999);
    }
    KeyElem* marked = elems_[0].get();
    marked->SetAttr(Int("G%Visit").Get(), 0);
    marked->SetAttr(Int("G^Scrtch").Get(), 0);
    marked->SetAttr(Int("G!Cache").Get(), 0);
    fakes::Log().clear();

    model_->RecomputeIdCounters(0);
    EXPECT_TRUE(marked->GetAttr("G%Visit"));
    for (int i = 0; i < znModel::kIdCounters; ++i) {
        SCOPED_TRACE(kinds[i]);
        EXPECT_EQ(model_->IdCounter(kinds[i]), kinds[i] == ZN_KIND_LOOP ? 0 : 100 + i);
    }

    model_->RecomputeIdCounters(1);
    EXPECT_FALSE(marked->GetAttr("G%Visit"));
    EXPECT_FALSE(marked->GetAttr("G^Scrtch"));
    EXPECT_TRUE(marked->GetAttr("G!Cache"));
    // The recorded temporary goes through the Euler module, the scratch mark directly.
    EXPECT_EQ(fakes::Log(), (std::vector<std::string>{"DeleteAttribute G^Scrtch"}));
    EXPECT_EQ(model_->IdCounter(ZN_KIND_GROUP), 100);
}

// Past the inline slots as well, every element loses its temporaries: those in pages and
// those kept apart (an id of 0, a second element under one id).
TEST_F(znElHashModelTest, ClearingReachesEveryElementOfALargeTable) {
    znElHash* table = model_->ElementTable();
    std::vector<KeyElem*> marked;
    for (int i = 1; i <= 5000; ++i) {
        KeyElem* e = Make(elems_, ZN_KIND_VERTEX, i);
        table->Insert(e);
        if (i == 1 || i == 2500 || i == 5000) marked.push_back(e);
    }
    for (const int id : {0, 2500}) {
        KeyElem* e = Make(elems_, ZN_KIND_VERTEX, id);
        table->Insert(e);
        marked.push_back(e);
    }
    ASSERT_GT(table->Size(), znElHash::kInlineSlots);
    for (KeyElem* e : marked)
        e->SetAttr(Int("V%Mark").Get(), 0);
    model_->RecomputeIdCounters(1);
    for (const KeyElem* e : marked)
        EXPECT_FALSE(e->GetAttr("V%Mark")) << e->Id();
    EXPECT_EQ(model_->IdCounter(ZN_KIND_VERTEX), 5000);
}

// A clearing walk that found nothing may be skipped later only while no temporary value
// was stored anywhere and no element came in carrying one.
TEST_F(znElHashModelTest, TemporariesAddedAfterAClearingAreClearedNextTime) {
    KeyElem* in = Make(elems_, ZN_KIND_VERTEX, 1);
    model_->ElementTable()->Insert(in);
    model_->RecomputeIdCounters(1);

    in->SetAttr(Int("V%Later").Get(), 0);
    model_->RecomputeIdCounters(1);
    EXPECT_FALSE(in->GetAttr("V%Later"));

    // Marked while outside the table, before the last clearing: it brings its own.
    KeyElem* out = Make(elems_, ZN_KIND_VERTEX, 2);
    out->SetAttr(Int("V%Before").Get(), 0);
    model_->RecomputeIdCounters(1);
    EXPECT_TRUE(out->GetAttr("V%Before"));
    model_->ElementTable()->Insert(out);
    model_->RecomputeIdCounters(1);
    EXPECT_FALSE(out->GetAttr("V%Before"));
    EXPECT_EQ(model_->IdCounter(ZN_KIND_VERTEX), 2);
}

}  // namespace

namespace {

// The state a caller can see: counts, slot order, and what each key finds.
void ExpectSameTables(const znElHash& bulk, const znElHash& single, const std::vector<KeyElem*>& keys) {
    ASSERT_EQ(bulk.Size(), single.Size());
    EXPECT_EQ(bulk.LiveCount(), single.LiveCount());
    EXPECT_EQ(bulk.DeletedCount(), single.DeletedCount());
    for (int s = 1; s < bulk.Size(); ++s)
        ASSERT_EQ(bulk.SlotAt(s), single.SlotAt(s)) << "slot " << s;
    for (const KeyElem* k : keys) {
        // A full table refuses a miss alike.
        znElem* a = nullptr;
        znElem* b = nullptr;
        const int bulkLine = OverflowLine([&] { a = bulk.Find(k->Type(), k->Id()); });
        EXPECT_EQ(bulkLine, OverflowLine([&] { b = single.Find(k->Type(), k->Id()); }));
        EXPECT_EQ(a, b) << k->Type() << " " << k->Id();
    }
}

}  // namespace

// PutRun must leave exactly what Put of each element in turn leaves: runs across pages of
// the direct index, ids some other element holds already, a kind whose index entry another
// kind claimed, gaps and non-positive ids, a small table, and a table that fills up on the
// way (same refusal, same elements stored before it).
TEST(znElHashPutRun, LeavesWhatPutOfEachElementLeaves) {
    constexpr int kOther = ZN_KIND_EDGE + 64;  // shares the edges' id-array entry
    const struct {
        const char* name;
        int extra;                 // room reserved first; 0 keeps the inline slots
        std::vector<int> before;   // edge ids stored first (negative: an element of kOther)
        int removeBefore;          // index in `before` removed again, or -1
        std::vector<int> run;      // edge ids of the run
        int fillTo;                // the table is filled with high ids up to this many slots left
    } cases[] = {
        {"inline", 0, {}, -1, {1, 2, 3, 4, 5, 6, 7, 8}, -1},
        {"across pages", 20000, {}, -1, {}, -1},
        {"ids held already", 20000, {700, 1025}, -1, {}, -1},
        {"entry claimed by another kind", 20000, {-5}, -1, {}, -1},
        {"gaps and non-positive ids", 20000, {}, -1, {-2, -1, 0, 1, 2, 4, 5, 6}, -1},
        {"after a removal", 20000, {3, 4, 5}, 1, {}, -1},
        {"fills up", 20000, {2}, 0, {}, 100},
    };
    // PutRun, and PutNumberedRun for the runs of consecutive ids its callers number.
    for (const bool numbered : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(numbered ? "numbered" : "checked");
        Elems elems;
        std::vector<KeyElem*> keys;
        znElHash bulk, single;
        if (c.extra > 0) {
            bulk.Resize(0, nullptr, nullptr, c.extra);
            single.Resize(0, nullptr, nullptr, c.extra);
        }
        std::vector<KeyElem*> stored;
        for (int id : c.before) {
            KeyElem* e = id < 0 ? Make(elems, kOther, -id) : Make(elems, ZN_KIND_EDGE, id);
            bulk.Put(e);
            single.Put(e);
            stored.push_back(e);
            keys.push_back(e);
        }
        // Filling takes Puts, which never resize: half the table first, so that the
        // removal leaves a deleted slot instead of a rebuilt table, then the rest.
        int fillId = 1 << 20;
        const auto fill = [&](int left) {
            while (single.LiveCount() + left < single.Size() - 1) {
                KeyElem* e = Make(elems, ZN_KIND_VERTEX, ++fillId);
                bulk.Put(e);
                single.Put(e);
            }
        };
        if (c.fillTo >= 0) fill(single.Size() / 2);
        if (c.removeBefore >= 0) {
            ASSERT_EQ(bulk.Remove(stored[static_cast<std::size_t>(c.removeBefore)]), 1);
            ASSERT_EQ(single.Remove(stored[static_cast<std::size_t>(c.removeBefore)]), 1);
        }
        if (c.fillTo >= 0) {
            fill(c.fillTo);
            ASSERT_EQ(single.DeletedCount(), 1);
        }
        std::vector<int> ids = c.run;
        if (ids.empty()) {
            for (int id = 1; id <= 1500; ++id)
                ids.push_back(id);
        }
        bool consecutive = true;
        for (std::size_t k = 1; k < ids.size(); ++k)
            consecutive = consecutive && ids[k] == ids[0] + static_cast<int>(k);
        if (numbered && !consecutive) continue;
        std::vector<znElem*> run;
        for (int id : ids) {
            KeyElem* e = Make(elems, ZN_KIND_EDGE, id);
            run.push_back(e);
            keys.push_back(e);
        }
        const int bulkLine = OverflowLine([&] {
            if (numbered) {
                bulk.PutNumberedRun(run.data(), static_cast<int>(run.size()), ZN_KIND_EDGE, ids[0]);
            } else {
                bulk.PutRun(run.data(), static_cast<int>(run.size()));
            }
        });
        const int singleLine = OverflowLine([&] {
            for (znElem* e : run)
                single.Put(e);
        });
        EXPECT_EQ(bulkLine, singleLine);
        EXPECT_EQ(bulkLine, c.fillTo >= 0 ? 303 : 0);
        if (c.fillTo >= 0) {
            EXPECT_EQ(single.DeletedCount(), 0);  // the deleted slot was taken
        }
        ExpectSameTables(bulk, single, keys);
        int bulkGeom[16], bulkTopo[16], singleGeom[16], singleTopo[16];
        EXPECT_EQ(bulk.Resize(0, bulkGeom, bulkTopo, 0), single.Resize(0, singleGeom, singleTopo, 0));
        EXPECT_TRUE(std::equal(bulkTopo, bulkTopo + 16, singleTopo));
        EXPECT_TRUE(std::equal(bulkGeom, bulkGeom + 16, singleGeom));
        ExpectSameTables(bulk, single, keys);
        // The run's elements come out again alike, those refused included.
        for (znElem* e : run) {
            int a = -1, b = -1;
            const int bulkRemove = OverflowLine([&] { a = bulk.Remove(e); });
            EXPECT_EQ(bulkRemove, OverflowLine([&] { b = single.Remove(e); }));
            EXPECT_EQ(a, b);
        }
        ExpectSameTables(bulk, single, keys);
    }
}

// A table grown ahead of the elements to come shrinks back when the first of them is stored
// while it holds few. An element InsertNewest stores takes its id only after the call, so a
// rebuild inside it would file the element under no id at all: Find of its id would miss
// it, and so would every later probe.
TEST(znElHashInsertNewest, ElementIsFoundWhenTheTableWouldShrinkWithIt) {
    Elems elems;
    znElHash table;
    KeyElem* first = Make(elems, ZN_KIND_EDGE, 1);
    ASSERT_EQ(table.Insert(first), 1);
    table.Resize(0, nullptr, nullptr, 3000);
    ASSERT_GT(table.Size(), znElHash::kInlineSlots);
    KeyElem* e = Make(elems, ZN_KIND_EDGE, 0);
    if (table.InsertNewest(e, ZN_KIND_EDGE, 2)) {
        e->SetId(2);
    } else {
        const znElHash::Vacancy at = table.Seek(ZN_KIND_EDGE, 2, e);
        ASSERT_FALSE(at.Taken());
        e->SetId(2);
        EXPECT_EQ(table.InsertAt(e, at), 1);
    }
    EXPECT_EQ(table.Size(), znElHash::kInlineSlots);
    EXPECT_EQ(table.LiveCount(), 2);
    EXPECT_EQ(table.Find(ZN_KIND_EDGE, 2), e);
    EXPECT_EQ(table.Insert(e), 0);
    EXPECT_EQ(table.Remove(e), 1);
    EXPECT_EQ(table.Find(ZN_KIND_EDGE, 1), first);
}

// InsertNewest must leave what the probe it skips (Seek, then InsertAt) leaves, and change
// nothing where it declines: ids numbered one after another through the growth from the
// inline slots to the direct index and across its pages, two kinds in turn, a kind whose
// entry another kind claimed, an id below one stored already, and a removal on the way.
TEST(znElHashInsertNewest, LeavesWhatSeekAndInsertAtLeave) {
    constexpr int kOther = ZN_KIND_EDGE + 64;  // shares the edges' id-array entry
    const struct {
        const char* name;
        std::vector<int> before;  // edge ids stored first (negative: an element of kOther)
        int removeAt;             // the id of the run removed again once it is stored, or 0
    } cases[] = {
        {"fresh", {}, 0},
        {"entry claimed by another kind", {-5}, 0},
        {"an id above the run's first", {2500}, 0},
        {"a removal on the way", {}, 1800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Elems elems;
        std::vector<KeyElem*> keys;
        znElHash newest, probed;
        for (int id : c.before) {
            KeyElem* e = id < 0 ? Make(elems, kOther, -id) : Make(elems, ZN_KIND_EDGE, id);
            newest.Insert(e);
            probed.Insert(e);
            keys.push_back(e);
        }
        int counters[2] = {0, 0};
        int taken = 0;
        // Numbers as the kernel does: the next id of the kind, passed over while taken.
        const auto number = [&](znElHash& table, KeyElem* e, bool fast) {
            int& counter = counters[e->Type() == ZN_KIND_EDGE ? 0 : 1];
            for (;;) {
                const int id = counter + 1;
                if (fast) {
                    const int live = table.LiveCount();
                    if (table.InsertNewest(e, e->Type(), id)) {
                        e->SetId(++counter);
                        ++taken;
                        return;
                    }
                    EXPECT_EQ(table.LiveCount(), live);
                }
                const znElHash::Vacancy at = table.Seek(e->Type(), id, e);
                ++counter;
                if (at.Taken()) continue;
                e->SetId(id);
                table.InsertAt(e, at);
                return;
            }
        };
        std::vector<KeyElem*> run;
        for (int k = 0; k < 8000; ++k) {
            run.push_back(Make(elems, k % 3 == 0 ? ZN_KIND_FACE : ZN_KIND_EDGE, 0));
            keys.push_back(run.back());
        }
        std::vector<int> fastIds;
        for (const bool fast : {true, false}) {
            znElHash& table = fast ? newest : probed;
            counters[0] = counters[1] = 0;
            KeyElem* removed = nullptr;
            for (std::size_t k = 0; k < run.size(); ++k) {
                KeyElem* e = run[k];
                e->SetId(0);
                number(table, e, fast);
                if (fast) {
                    fastIds.push_back(e->Id());
                } else {
                    ASSERT_EQ(e->Id(), fastIds[k]);
                }
                if (e->Type() != ZN_KIND_EDGE) continue;
                if (e->Id() == c.removeAt) removed = e;
                if (removed != nullptr && e->Id() == c.removeAt + 10) {
                    ASSERT_EQ(table.Remove(removed), 1);
                }
            }
        }
        // Past the inline slots, all but the first id of each page of the direct index.
        EXPECT_GT(taken, 3000);
        ExpectSameTables(newest, probed, keys);
        int newestGeom[16], newestTopo[16], probedGeom[16], probedTopo[16];
        EXPECT_EQ(newest.Resize(0, newestGeom, newestTopo, 0), probed.Resize(0, probedGeom, probedTopo, 0));
        EXPECT_TRUE(std::equal(newestTopo, newestTopo + 16, probedTopo));
        EXPECT_TRUE(std::equal(newestGeom, newestGeom + 16, probedGeom));
    }
}
