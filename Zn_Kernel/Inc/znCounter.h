// The shared reference count that several znArray descriptors hold on one element block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "znAssert.h"

class znCounter {
public:
    explicit znCounter(std::uint32_t n = 0) : rcnt(n) {}

    std::uint32_t RefCnt() const { return rcnt; }
    std::uint32_t AddRef() {
        ZN_ASSERT(rcnt < 0xFFFFFFFFu, "znCounter", 291);
        return ++rcnt;
    }
    std::uint32_t Release() {
        ZN_ASSERT(rcnt > 0, "znCounter", 301);
        return --rcnt;
    }
    void Set(std::uint32_t n) { rcnt = n; }

    // Counters live in the counter pool, not on the general heap.
    static void* Alloc();
    static void Free(void* p);
    static void PoolStat();  // flushes the counter pool's cache

    static void* operator new(std::size_t) { return Alloc(); }
    static void operator delete(void* p) { Free(p); }

private:
    std::uint32_t rcnt;
};
