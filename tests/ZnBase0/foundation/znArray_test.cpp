#include "znArray.h"

#include <gtest/gtest.h>

#include <vector>

#include "znCountedPtr.h"

namespace {

std::vector<int> Values(const znArray<int>& a) {
    return std::vector<int>(a.Data(), a.Data() + a.Size());
}

bool HeldInDescriptor(const znArray<int>& a) {
    const void* d = a.Data();
    return d >= static_cast<const void*>(&a) && d < static_cast<const void*>(&a + 1);
}

TEST(znArray, CapacityClasses) {
    const struct {
        int n, capacity;
    } cases[] = {{-5, 0},         {0, 0},          {1, 4},           {4, 4},
                 {5, 8},          {17, 32},        {65536, 65536},   {65537, 131072},
                 {131071, 131072}, {131072, 196608}, {200000, 262144},
                 {INT32_MAX - 65536, 2147418112}, {INT32_MAX - 1, INT32_MAX}};
    for (const auto& c : cases) EXPECT_EQ(znArrayCapacity(c.n), c.capacity) << "n = " << c.n;
}

// A count read from a damaged file must fail cleanly, not overflow the capacity rule.
TEST(znArray, HugeSizesFailAsExhaustedMemory) {
    znArray<int> a;
    EXPECT_THROW(a.SetSize(INT32_MAX), znErrNoMemory);
    EXPECT_EQ(a.Size(), 0);
}

TEST(znArray, SingleNarrowElementLivesInTheDescriptor) {
    znArray<int> a(1);
    EXPECT_EQ(a[0], 0);
    a[0] = 7;
    EXPECT_TRUE(HeldInDescriptor(a));
    EXPECT_EQ(a.ShareCount(), 0u);

    znArray<int> b = a;  // copies the element, shares nothing
    b[0] = 9;
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(b[0], 9);

    znArray<double> d(1);  // wider than a pointer: always in a block
    EXPECT_EQ(d.ShareCount(), 1u);
}

// Copies share one block and see each other's in-place changes; a change that needs a
// new capacity class gives the changing array a block of its own.
TEST(znArray, CopiesShareTheBlockUntilACapacityClassChanges) {
    const int init[] = {1, 2, 3};
    znArray<int> a(init, 3);
    znArray<int> b = a;
    EXPECT_EQ(a.ShareCount(), 2u);

    const int x = 99;
    a.InsertOne(&x, 0);
    EXPECT_EQ(Values(a), (std::vector<int>{99, 1, 2, 3}));
    EXPECT_EQ(Values(b), (std::vector<int>{99, 1, 2}));

    a.SetSize(5);  // capacity 8 instead of 4
    EXPECT_EQ(a.ShareCount(), 1u);
    EXPECT_EQ(b.ShareCount(), 1u);
    a[0] = -1;
    EXPECT_EQ(Values(b), (std::vector<int>{99, 1, 2}));
    EXPECT_EQ(Values(a), (std::vector<int>{-1, 1, 2, 3, 0}));
}

TEST(znArray, DetachGivesAnIndependentCopy) {
    const int init[] = {1, 2, 3};
    znArray<int> a(init, 3);
    znArray<int> b = a.Detach();
    b[0] = 5;
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a.ShareCount(), 1u);
    EXPECT_EQ(b.ShareCount(), 1u);
}

TEST(znArray, ShrinkToOneOnASharedBlockMakesAnInlineCopy) {
    const int init[] = {4, 5, 6};
    znArray<int> a(init, 3);
    znArray<int> b = a;
    EXPECT_EQ(a.SetSize(1), 3);
    EXPECT_TRUE(HeldInDescriptor(a));
    EXPECT_EQ(a[0], 4);
    EXPECT_EQ(b.ShareCount(), 1u);
    EXPECT_EQ(Values(b), (std::vector<int>{4, 5, 6}));
}

TEST(znArray, GrowingInPlaceZeroFillsSlotsThatHeldValues) {
    const int init[] = {1, 2, 3, 4};
    znArray<int> a(init, 4);
    a.SetSize(2);
    a.SetSize(4);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 0, 0}));
    znArray<double> d(3);
    d[2] = 2.5;
    d.SetSize(1);
    d.SetSize(3);
    EXPECT_EQ(d[2], 0.0);
}

TEST(znArray, NegativeIndicesCountFromTheEnd) {
    const int abcd[] = {1, 2, 3, 4};
    const int pq[] = {8, 9};
    struct Case {
        const char* what;
        void (*apply)(znArray<int>&, const int*);
        std::vector<int> after;
    } cases[] = {
        {"Remove(2, -1)", [](znArray<int>& a, const int*) { a.Remove(2, -1); }, {1, 2}},
        {"Remove(1, -1)", [](znArray<int>& a, const int*) { a.Remove(1, -1); }, {1, 2, 3}},
        {"Remove(2, 1)", [](znArray<int>& a, const int*) { a.Remove(2, 1); }, {1, 4}},
        {"Insert(p, 2, -1)", [](znArray<int>& a, const int* p) { a.Insert(p, 2, -1); },
         {1, 2, 3, 4, 8, 9}},
        {"Insert(p, 2, -2)", [](znArray<int>& a, const int* p) { a.Insert(p, 2, -2); },
         {1, 2, 3, 8, 9, 4}},
        {"Insert(p, 1, -5)", [](znArray<int>& a, const int* p) { a.Insert(p, 1, -5); },
         {8, 1, 2, 3, 4}},
        {"Insert(nothing)", [](znArray<int>& a, const int*) { a.Insert(nullptr, 0, 0); },
         {1, 2, 3, 4}},
        {"Remove(0, 0)", [](znArray<int>& a, const int*) { a.Remove(0, 0); }, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        znArray<int> a(abcd, 4);
        c.apply(a, pq);
        EXPECT_EQ(Values(a), c.after) << c.what;
    }

    znArray<int> a(abcd, 4);
    EXPECT_EQ(a.Take(-1), 4);
    EXPECT_EQ(a.Take(0), 1);
    EXPECT_EQ(Values(a), (std::vector<int>{2, 3}));
    EXPECT_EQ(a.Take(-1), 3);
    EXPECT_TRUE(HeldInDescriptor(a));  // down to one element: back in the descriptor
    EXPECT_EQ(a.Take(0), 2);
    EXPECT_EQ(a.Size(), 0);
}

// Inserting a range of an array into itself must read the source before the block is
// grown, moved or freed under it.
TEST(znArray, InsertFromItselfAcrossAReallocation) {
    const int init[] = {1, 2, 3, 4};
    znArray<int> a(init, 4);
    a.Insert(a.At(1), 3, 0);  // 7 elements: a new block
    EXPECT_EQ(Values(a), (std::vector<int>{2, 3, 4, 1, 2, 3, 4}));

    znArray<int> one(1);
    one[0] = 5;
    one.InsertOne(one.At(0), -1);  // the inline element moves into a block
    EXPECT_EQ(Values(one), (std::vector<int>{5, 5}));
}

// An element type that counts its live objects.
struct Tracked {
    static inline int live = 0;
    double value = 0.0;
    Tracked() { ++live; }
    Tracked(const Tracked& o) : value(o.value) { ++live; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --live; }
};

TEST(znArray, ObjectBlocksConstructAndDestroyTheWholeCapacity) {
    ASSERT_EQ(Tracked::live, 0);
    {
        znArray<Tracked> a(5);
        EXPECT_EQ(Tracked::live, 8);
        a[4].value = 3.0;
        a.SetSize(3);
        a.SetSize(5);  // the slot is reassigned a default value
        EXPECT_EQ(a[4].value, 0.0);
        znArray<Tracked> b = a;
        EXPECT_EQ(Tracked::live, 8);
        a.SetSize(9);  // a new block of 16 for a; b keeps the old one
        EXPECT_EQ(Tracked::live, 24);
    }
    EXPECT_EQ(Tracked::live, 0);
}

struct AtValue : znCounted {
    static inline int deleted = 0;
    ~AtValue() override { ++deleted; }
};
using AtValuePtr = znCountedPtr<AtValue, 23>;

// Shrinking an array of handles in place keeps the dropped values referenced until the
// slots are reused or the block is freed.
TEST(znArray, ShrinkingHandlesKeepsDroppedValuesAlive) {
    AtValue::deleted = 0;
    {
        znArray<AtValuePtr> a(3);
        for (int i = 0; i < 3; ++i) a[i] = new AtValue;
        a.SetSize(2);
        EXPECT_EQ(AtValue::deleted, 0);
        EXPECT_EQ(a.Data()[2].RefCnt(), 1u);  // the slot beyond the size still holds it
        a.SetSize(3);                          // reuse overwrites the slot with null
        EXPECT_EQ(AtValue::deleted, 1);
        a.SetSize(2);
    }
    EXPECT_EQ(AtValue::deleted, 3);  // freeing the block releases every slot

    znArray<AtValuePtr> one(1);  // a handle is pointer-wide: held inline
    one[0] = new AtValue;
    znArray<AtValuePtr> copy = one;
    EXPECT_EQ(one[0].RefCnt(), 2u);
    one.Release();
    EXPECT_EQ(copy[0].RefCnt(), 1u);
}

}  // namespace
