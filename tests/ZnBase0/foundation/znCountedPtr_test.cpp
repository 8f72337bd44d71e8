#include "znCountedPtr.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct Base : znCounted {
    explicit Base(std::uint32_t classBits = 0, int* deleted = nullptr) : deleted_(deleted) {
        SetCountWord(classBits);
    }
    virtual ~Base() override {}
    int* deleted_;
};

// Deleted through the base's virtual destructor: the derived part must run too.
struct Derived : Base {
    using Base::Base;
    ~Derived() override {
        if (deleted_) ++*deleted_;
    }
};

using ValuePtr = znCountedPtr<Base, 23>;   // attribute values: 23 count bits
using RecordPtr = znCountedPtr<Base, 24>;  // operation records: 24 count bits

TEST(znCountedPtr, NullAndMarkerAreNeverCounted) {
    ValuePtr none;
    ValuePtr copy = none;
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(copy.RefCnt(), 0u);

    // The marker is never dereferenced: copying and releasing it must not touch memory.
    ValuePtr marker(ValuePtr::Marker());
    ValuePtr marker2 = marker;
    marker2 = marker;
    EXPECT_EQ(marker2.Get(), ValuePtr::Marker());
}

TEST(znCountedPtr, LastReleaseDeletesThroughTheVirtualDestructor) {
    int deleted = 0;
    Base* obj = new Derived(0, &deleted);
    {
        ValuePtr a(obj);
        EXPECT_EQ(a.RefCnt(), 1u);
        {
            ValuePtr b = a;
            ValuePtr c;
            c = b;
            EXPECT_EQ(a.RefCnt(), 3u);
        }
        EXPECT_EQ(a.RefCnt(), 1u);
        ValuePtr& same = a;
        a = same;  // self-assignment changes nothing
        EXPECT_EQ(a.RefCnt(), 1u);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);

    // Reassignment releases the old object before holding the new one.
    int deletedOld = 0, deletedNew = 0;
    ValuePtr h(new Derived(0, &deletedOld));
    h = new Derived(0, &deletedNew);
    EXPECT_EQ(deletedOld, 1);
    EXPECT_EQ(deletedNew, 0);
    h.Reset();
    EXPECT_EQ(deletedNew, 1);
}

// The bits above the count belong to the object's class and must survive counting.
TEST(znCountedPtr, ClassBitsAboveTheCountSurvive) {
    const struct {
        std::uint32_t classBits;
        int countBits;
    } cases[] = {{0x00800000u, 23}, {0xFF800000u, 23}, {0xAB000000u, 24}, {0xFF000000u, 24}};
    for (const auto& c : cases) {
        int deleted = 0;
        Base* obj = new Derived(c.classBits, &deleted);
        if (c.countBits == 23) {
            ValuePtr a(obj), b(obj);
            EXPECT_EQ(a.RefCnt(), 2u);
            EXPECT_EQ(obj->CountWord(), c.classBits | 2u);
            b.Reset();
            EXPECT_EQ(obj->CountWord(), c.classBits | 1u);
        } else {
            RecordPtr a(obj), b(obj);
            EXPECT_EQ(a.RefCnt(), 2u);
            EXPECT_EQ(obj->CountWord(), c.classBits | 2u);
            b.Reset();
            EXPECT_EQ(obj->CountWord(), c.classBits | 1u);
        }
        EXPECT_EQ(deleted, 1) << std::hex << c.classBits;  // the count bits reached zero
    }
}

// Moving hands the one reference over: the count stays, the source is left empty, and a
// move onto a handle of the same object gives up one of the two references it had.
TEST(znCountedPtr, MovesHandTheReferenceOver) {
    int deleted = 0;
    Base* obj = new Derived(0xAB000000u, &deleted);
    RecordPtr a(obj);
    RecordPtr b(std::move(a));
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(obj->CountWord(), 0xAB000000u | 1u);
    RecordPtr c(obj);
    c = std::move(b);  // both held it
    EXPECT_EQ(b.Get(), nullptr);
    EXPECT_EQ(obj->CountWord(), 0xAB000000u | 1u);
    RecordPtr& self = c;
    c = std::move(self);
    EXPECT_EQ(c.RefCnt(), 1u);

    int deletedOther = 0;
    RecordPtr d(new Derived(0, &deletedOther));
    d = std::move(c);  // the old object goes, the moved one stays counted once
    EXPECT_EQ(deletedOther, 1);
    EXPECT_EQ(d.RefCnt(), 1u);
    EXPECT_EQ(deleted, 0);
    d.Reset();
    EXPECT_EQ(deleted, 1);
}

}  // namespace
