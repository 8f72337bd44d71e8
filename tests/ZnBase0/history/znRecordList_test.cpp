// The record list of a history step: it grows without touching the records' counts, takes
// references of its own when it copies, and lets go of the records it drops.
#include "znRecordList.h"

#include <gtest/gtest.h>

#include <vector>

#include "znArray.h"
#include "znOpAttr.h"

namespace {

int Value(const znRefPtr& r) {
    return static_cast<const znOpNop&>(*r).Value();
}

std::vector<int> Values(const znRecordList& list) {
    std::vector<int> values;
    for (int i = 0; i < list.Size(); ++i)
        values.push_back(Value(list[i]));
    return values;
}

// Past 4 MiB of storage (600,000 handles) the list asks for huge pages under it, which
// must leave what it holds as it is.
TEST(znRecordList, GrowingKeepsTheOrderAndEveryCountAtOne) {
    znRecordList list;
    std::vector<znOpData*> made;
    for (int i = 0; i < 600000; ++i) {
        made.push_back(new znOpNop(i));
        list.Append(znRefPtr(made.back()));
    }
    ASSERT_EQ(list.Size(), 600000);
    for (int i = 0; i < list.Size(); ++i) {
        ASSERT_EQ(list[i].Get(), made[static_cast<std::size_t>(i)]);
        ASSERT_EQ(list[i].RefCnt(), 1u);
    }
}

// A closed step gives back its spare room and may later be reopened and grow again: the
// storage moves as bytes each time, so records held elsewhere too must keep exact counts.
TEST(znRecordList, ShrinkingAndGrowingAgainKeepRecordsAndCounts) {
    for (const int size : {0, 1, 7, 1000, 70000}) {
        SCOPED_TRACE(size);
        znRecordList list;
        std::vector<znRefPtr> held;  // a second reference on every third record
        for (int i = 0; i < size; ++i) {
            list.Append(znRefPtr(new znOpNop(i)));
            if (i % 3 == 0) held.push_back(list[i]);
        }
        list.ShrinkToFit();
        EXPECT_EQ(list.Capacity(), size);
        if (size == 0) {
            EXPECT_EQ(list.Data(), nullptr);
        }
        for (int i = 0; i < list.Size(); ++i) {
            ASSERT_EQ(Value(list[i]), i);
            ASSERT_EQ(list[i].RefCnt(), i % 3 == 0 ? 2u : 1u);
        }

        for (int i = size; i < 2 * size + 3; ++i)
            list.Append(znRefPtr(new znOpNop(i)));
        list.Insert(held.empty() ? nullptr : held.data(), static_cast<int>(held.size()), 0);
        list.ShrinkToFit();
        ASSERT_EQ(list.Size(), static_cast<int>(held.size()) + 2 * size + 3);
        EXPECT_EQ(list.Capacity(), list.Size());
        for (std::size_t k = 0; k < held.size(); ++k) {
            ASSERT_EQ(list[static_cast<int>(k)].Get(), held[k].Get());
            ASSERT_EQ(held[k].RefCnt(), 3u);
        }
        const int at = static_cast<int>(held.size());
        for (int i = 0; i < 2 * size + 3; ++i) {
            ASSERT_EQ(Value(list[at + i]), i);
            ASSERT_EQ(list[at + i].RefCnt(), i < size && i % 3 == 0 ? 3u : 1u);
        }

        list.Release();
        for (const znRefPtr& r : held)
            ASSERT_EQ(r.RefCnt(), 1u);
    }
}

TEST(znRecordList, DroppedRecordsAreReleasedAtOnce) {
    znRecordList list;
    for (int i = 0; i < 5; ++i)
        list.Append(znRefPtr(new znOpNop(i)));
    const znRefPtr kept = list[3];
    EXPECT_EQ(kept.RefCnt(), 2u);
    list.SetSize(2);
    EXPECT_EQ(kept.RefCnt(), 1u);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1}));
    list.SetSize(3);  // lengthened with a null handle
    EXPECT_EQ(list[2].Get(), nullptr);
    list.Release();
    EXPECT_EQ(list.Size(), 0);
}

// Merging steps puts the records of older steps in front of the newest one's; the list
// then holds references of its own on them.
TEST(znRecordList, InsertAndAssignTakeReferencesOfTheirOwn) {
    znArray<znRefPtr> older;
    for (int i = 10; i < 13; ++i)
        older.Append(znRefPtr(new znOpNop(i)));
    znRecordList list;
    list.Append(znRefPtr(new znOpNop(1)));
    list.Append(znRefPtr(new znOpNop(2)));
    list.Insert(older.Data(), older.Size(), 0);
    list.Insert(older.Data(), 1, -1);
    EXPECT_EQ(Values(list), (std::vector<int>{10, 11, 12, 1, 2, 10}));
    EXPECT_EQ(older[0].RefCnt(), 3u);
    EXPECT_EQ(older[1].RefCnt(), 2u);

    const znRefPtr replaced = list[3];
    list = older;
    EXPECT_EQ(Values(list), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(older[0].RefCnt(), 2u);
    EXPECT_EQ(replaced.RefCnt(), 1u);
}

// Joining steps hands the records of one list over to another: the order is kept, the
// giving list is left empty, and no count changes, whether a record is held elsewhere too
// or not. An empty list on either side is the edge a join of a step without records meets.
TEST(znRecordList, TakeAllMovesRecordsWithoutTouchingCounts) {
    const struct Case {
        int have, give;
    } cases[] = {{0, 0}, {0, 5}, {4, 0}, {3, 4}, {1000, 70000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.have << " + " << c.give);
        znRecordList list, other;
        std::vector<znRefPtr> held;  // a second reference on every third record given
        for (int i = 0; i < c.have; ++i)
            list.Append(znRefPtr(new znOpNop(i)));
        for (int i = 0; i < c.give; ++i) {
            other.Append(znRefPtr(new znOpNop(c.have + i)));
            if (i % 3 == 0) held.push_back(other[i]);
        }
        list.ReserveExactly(c.have + c.give);
        const znRefPtr* storage = list.Data();
        list.TakeAll(other);
        EXPECT_EQ(list.Data(), storage);  // the room was there: nothing moved
        EXPECT_EQ(other.Size(), 0);
        ASSERT_EQ(list.Size(), c.have + c.give);
        for (int i = 0; i < list.Size(); ++i) {
            ASSERT_EQ(Value(list[i]), i);
            const bool second = i >= c.have && (i - c.have) % 3 == 0;
            ASSERT_EQ(list[i].RefCnt(), second ? 2u : 1u);
        }
        list.Release();
        for (const znRefPtr& r : held)
            EXPECT_EQ(r.RefCnt(), 1u);
    }
}

}  // namespace
