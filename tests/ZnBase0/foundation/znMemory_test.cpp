// Memory pools. The mechanism is tested on pools the tests construct, which
// cache in every build; the kernel's own pools are checked for their configuration and for
// what they do in this build (with ZN_NO_POOLS they serve everything from the heap).
#include "znMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "RealWorld.h"
#include "znBasic.h"
#include "znCounter.h"
#include "znError.h"
#include "znEuler.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPtData.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// A flat sheet of n x n quads, one open shell.
znPolygon QuadSheet(int n) {
    znPolygon g;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) g.Points().Append(znVector(i, j, 0));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            for (int v : {a, a + 1, a + n + 2, a + n + 1, -1}) g.PointRuns().Append(v);
        }
    return g;
}

#ifdef ZN_NO_POOLS
constexpr bool kPoolsOn = false;
#else
constexpr bool kPoolsOn = true;
#endif

// ---- heap seams ------------------------------------------------------------------------

std::vector<std::size_t> heapRequests;

void* CountingHeap(std::size_t bytes) {
    heapRequests.push_back(bytes);
    return ::operator new(bytes, std::nothrow);
}

void* ExhaustedHeap(std::size_t bytes) {
    heapRequests.push_back(bytes);
    return nullptr;
}

// Installs a heap function for one scope and restores the previous one, also when a test
// assertion returns early.
class HeapScope {
  public:
    explicit HeapScope(znPoolHeapAllocFn fn) : previous_(znSetPoolHeapAlloc(fn)) {
        heapRequests.clear();
    }
    ~HeapScope() { znSetPoolHeapAlloc(previous_); }
    HeapScope(const HeapScope&) = delete;
    HeapScope& operator=(const HeapScope&) = delete;

  private:
    znPoolHeapAllocFn previous_;
};

template <class F>
void ExpectNoMemory(F&& call, const char* unit, int line) {
    try {
        call();
        ADD_FAILURE() << "expected znErrNoMemory (" << unit << ", " << line << ")";
    } catch (const znErrNoMemory& e) {
        EXPECT_STREQ(e.File(), unit);
        EXPECT_EQ(e.Line(), line);
    }
}

struct Snapshot {
    std::size_t cellSize;
    std::uint32_t cacheLimit, cacheCount, liveBlocks, currentFree;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Snap(const znPool& pool) {
    return {pool.CellSize(), pool.CacheLimit(), pool.CacheCount(), pool.LiveBlocks(),
            pool.CurrentBlockFree()};
}

std::vector<void*> AllocMany(znPool& pool, int n, std::size_t size) {
    std::vector<void*> objects;
    for (int i = 0; i < n; ++i)
        objects.push_back(pool.Alloc(size));
    return objects;
}

void FreeAll(znPool& pool, const std::vector<void*>& objects) {
    for (void* object : objects)
        pool.Free(object);
}

// ---- the mechanism, on pools the tests own ------------------------------------------------

TEST(znMemoryPool, DisabledPoolUsesOnlyTheHeap) {
    znPool pool(znPool::kHeapOnly, 128, 4096);
    HeapScope heap(CountingHeap);
    void* a = pool.Alloc(40);
    pool.Free(a);
    void* b = pool.Alloc(40);
    pool.Free(b);
    EXPECT_EQ(heapRequests, (std::vector<std::size_t>{40, 40}));
    EXPECT_EQ(pool.CacheCount(), 0u);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
    EXPECT_EQ(pool.CellSize(), 0u);
}

TEST(znMemoryPool, FreeOfNullDoesNothing) {
    znPool disabled(znPool::kHeapOnly, 0, 0);
    znPool cached(znPool::kCacheOnly, 0, 8);
    znPool blocks(znPool::kCacheAndBlocks, 4, 8);
    disabled.Free(nullptr);
    cached.Free(nullptr);
    blocks.Free(nullptr);
    EXPECT_EQ(cached.CacheCount(), 0u);
    EXPECT_EQ(blocks.CacheCount(), 0u);
}

TEST(znMemoryPool, CacheIsLastInFirstOutUpToItsLimit) {
    znPool pool(znPool::kCacheOnly, 0, 3);
    std::vector<void*> objects = AllocMany(pool, 5, 4);
    FreeAll(pool, objects);  // the first three are cached, the last two go to the heap
    EXPECT_EQ(pool.CacheCount(), 3u);

    HeapScope heap(ExhaustedHeap);  // the cache serves without touching the heap
    EXPECT_EQ(pool.Alloc(4), objects[2]);
    EXPECT_EQ(pool.Alloc(4), objects[1]);
    EXPECT_EQ(pool.Alloc(4), objects[0]);
    EXPECT_EQ(pool.CacheCount(), 0u);
    EXPECT_TRUE(heapRequests.empty());
    FreeAll(pool, {objects[0], objects[1], objects[2]});
    pool.Flush();
}

TEST(znMemoryPool, FirstAllocationFixesTheCellSize) {
    znPool pool(znPool::kCacheAndBlocks, 16, 16);  // configured like the models' class
    EXPECT_EQ(pool.CellSize(), 0u);
    void* model = pool.Alloc(152);
    EXPECT_EQ(pool.CellSize(), 152u);
    EXPECT_EQ(pool.LiveBlocks(), 1u);
    EXPECT_EQ(pool.CurrentBlockFree(), 15u);
    void* smaller = pool.Alloc(100);  // an object may be smaller than the cell
    EXPECT_EQ(pool.CellSize(), 152u);
    pool.Free(model);
    pool.Free(smaller);
    pool.Flush();
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(znMemoryPool, CellsAreAlignedAndDoNotOverlap) {
    znPool pool(znPool::kCacheAndBlocks, 128, 0);
    constexpr std::size_t kSize = 24;
    std::vector<void*> objects = AllocMany(pool, 300, kSize);
    std::set<void*> distinct(objects.begin(), objects.end());
    EXPECT_EQ(distinct.size(), objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(objects[i]) % 8, 0u);
        std::memset(objects[i], static_cast<int>(i & 0xFF), kSize);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(objects[i]);
        for (std::size_t k = 0; k < kSize; ++k)
            ASSERT_EQ(bytes[k], i & 0xFF);
    }
    EXPECT_EQ(pool.LiveBlocks(), 3u);
    FreeAll(pool, objects);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

// A cell holds nothing beside the object: consecutive cells of a block lie the object's size
// apart, rounded up to a multiple of 4 and to at least a link word, and every cell is aligned
// as strictly as any type of its size may need (capped at 16).
TEST(znMemoryPool, CellsAreTheObjectsSizeApart) {
    struct Case {
        std::size_t size, stride, align;
    };
    const Case cases[] = {
        {1, 8, 8},    {4, 8, 8},    {8, 8, 8},    {12, 12, 4},  {21, 24, 8},   {24, 24, 8},
        {32, 32, 16}, {40, 40, 8},  {48, 48, 16}, {96, 96, 16}, {152, 152, 8}, {512, 512, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        znPool pool(znPool::kCacheAndBlocks, 128, 0);
        std::vector<void*> objects = AllocMany(pool, 128, c.size);
        EXPECT_EQ(pool.LiveBlocks(), 1u);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto at = reinterpret_cast<std::uintptr_t>(objects[i]);
            EXPECT_EQ(at % c.align, 0u);
            if (i > 0) {
                EXPECT_EQ(at - reinterpret_cast<std::uintptr_t>(objects[i - 1]), c.stride);
            }
        }
        // The last cell's bytes are its own: the next block's cells do not start inside it.
        void* next = pool.Alloc(c.size);
        const auto last = reinterpret_cast<std::uintptr_t>(objects.back());
        const auto nextAt = reinterpret_cast<std::uintptr_t>(next);
        EXPECT_TRUE(nextAt >= last + c.stride || nextAt + c.stride <= last);
        objects.push_back(next);
        FreeAll(pool, objects);
        EXPECT_EQ(pool.LiveBlocks(), 0u);
    }
}

// Objects come back to the right block however the blocks lie: many blocks of one pool, freed
// in an order unrelated to their making, with the heap function replaced part of the time.
TEST(znMemoryPool, ObjectsFindTheirBlocksAcrossSlabs) {
    for (const std::size_t size : {8u, 40u, 512u, 3000u}) {
        SCOPED_TRACE(size);
        znPool pool(znPool::kCacheAndBlocks, 16, 0);
        std::vector<void*> objects = AllocMany(pool, 40 * 16, size);
        {
            HeapScope heap(CountingHeap);  // each new block its own request
            std::vector<void*> more = AllocMany(pool, 3 * 16, size);
            EXPECT_EQ(heapRequests.size(), 3u);
            objects.insert(objects.end(), more.begin(), more.end());
        }
        EXPECT_EQ(pool.LiveBlocks(), 43u);
        for (std::size_t i = 0; i < objects.size(); ++i)
            std::memset(objects[i], static_cast<int>(i & 0xFF), size);
        // Every other object first, then the rest backwards.
        for (std::size_t i = 0; i < objects.size(); i += 2)
            pool.Free(objects[i]);
        EXPECT_EQ(pool.LiveBlocks(), 43u);
        for (std::size_t i = objects.size() - 1; i < objects.size(); i -= 2) {
            const auto* bytes = static_cast<const unsigned char*>(objects[i]);
            ASSERT_EQ(bytes[size - 1], i & 0xFF);
            pool.Free(objects[i]);
        }
        EXPECT_EQ(pool.LiveBlocks(), 0u);
        EXPECT_EQ(pool.CurrentBlockFree(), 0u);
    }
}

// 5000 attribute tables freed, 4096 cached, the rest back to their blocks,
// and the blocks whose 128 cells are all free released.
TEST(znMemoryPool, CacheLimitHonouredAndFreeBlocksReleased) {
    znPool pool(znPool::kCacheAndBlocks, 128, 4096);
    std::vector<void*> objects = AllocMany(pool, 5000, 96);
    EXPECT_EQ(pool.LiveBlocks(), 40u);  // 39 full blocks and one with 8 cells used
    EXPECT_EQ(pool.CurrentBlockFree(), 120u);

    FreeAll(pool, objects);
    EXPECT_EQ(pool.CacheCount(), 4096u);
    EXPECT_EQ(pool.LiveBlocks(), 32u);  // the cached objects hold exactly 32 full blocks
    EXPECT_EQ(pool.CurrentBlockFree(), 0u);

    {
        HeapScope heap(ExhaustedHeap);
        void* again = pool.Alloc(96);  // from the cache
        EXPECT_EQ(again, objects[4095]);
        pool.Free(again);
        EXPECT_TRUE(heapRequests.empty());
    }

    pool.Flush();
    EXPECT_EQ(pool.CacheCount(), 0u);
    EXPECT_EQ(pool.CacheLimit(), 0u);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(znMemoryPool, BlockFullyFreedIsReleased) {
    znPool pool(znPool::kCacheAndBlocks, 4, 0);
    HeapScope heap(CountingHeap);
    std::vector<void*> objects = AllocMany(pool, 4, 8);
    EXPECT_EQ(heapRequests.size(), 1u);  // one block for four cells
    EXPECT_EQ(pool.LiveBlocks(), 1u);
    FreeAll(pool, {objects[0], objects[1], objects[2]});
    EXPECT_EQ(pool.LiveBlocks(), 1u);
    EXPECT_EQ(pool.CurrentBlockFree(), 3u);
    pool.Free(objects[3]);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
    EXPECT_EQ(pool.CurrentBlockFree(), 0u);
}

TEST(znMemoryPool, FreedCellsAreReusedLastFirst) {
    znPool pool(znPool::kCacheAndBlocks, 8, 0);
    std::vector<void*> objects = AllocMany(pool, 4, 8);
    pool.Free(objects[1]);
    pool.Free(objects[2]);
    EXPECT_EQ(pool.Alloc(8), objects[2]);
    EXPECT_EQ(pool.Alloc(8), objects[1]);
    FreeAll(pool, objects);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

// A full block leaves the list of blocks with free cells and re-enters it at the front when
// one of its cells comes back, so that cell is the next one handed out.
TEST(znMemoryPool, FullBlockReentersAtTheFront) {
    znPool pool(znPool::kCacheAndBlocks, 4, 0);
    std::vector<void*> first = AllocMany(pool, 4, 16);
    std::vector<void*> second = AllocMany(pool, 4, 16);
    EXPECT_EQ(pool.LiveBlocks(), 2u);
    EXPECT_EQ(pool.CurrentBlockFree(), 0u);  // both full: no current block

    pool.Free(second[0]);
    pool.Free(first[3]);  // the first block is now at the front
    EXPECT_EQ(pool.CurrentBlockFree(), 1u);
    EXPECT_EQ(pool.Alloc(16), first[3]);
    EXPECT_EQ(pool.CurrentBlockFree(), 1u);  // the second block is current again
    EXPECT_EQ(pool.Alloc(16), second[0]);
    EXPECT_EQ(pool.CurrentBlockFree(), 0u);

    // Releasing a block in the middle of the list joins its neighbours.
    std::vector<void*> third = AllocMany(pool, 4, 16);  // a new block; all three are full
    EXPECT_EQ(pool.LiveBlocks(), 3u);
    pool.Free(first[0]);
    pool.Free(second[0]);
    pool.Free(third[0]);  // list: third, second, first
    FreeAll(pool, {second[1], second[2], second[3]});
    EXPECT_EQ(pool.LiveBlocks(), 2u);  // list: third, first
    EXPECT_EQ(pool.Alloc(16), third[0]);
    EXPECT_EQ(pool.Alloc(16), first[0]);
    EXPECT_EQ(pool.CurrentBlockFree(), 0u);
    FreeAll(pool, first);
    FreeAll(pool, third);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(znMemoryPool, SingleCellBlocks) {
    znPool pool(znPool::kCacheAndBlocks, 1, 0);
    void* a = pool.Alloc(8);
    void* b = pool.Alloc(8);
    EXPECT_EQ(pool.LiveBlocks(), 2u);
    pool.Free(a);
    EXPECT_EQ(pool.LiveBlocks(), 1u);
    pool.Free(b);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(znMemoryPool, NoCacheAfterFlush) {
    znPool pool(znPool::kCacheOnly, 0, 1024);
    void* a = pool.Alloc(8);
    pool.Free(a);
    EXPECT_EQ(pool.CacheCount(), 1u);
    pool.Flush();
    EXPECT_EQ(pool.CacheCount(), 0u);
    EXPECT_EQ(pool.CacheLimit(), 0u);

    HeapScope heap(CountingHeap);
    void* b = pool.Alloc(8);
    EXPECT_EQ(heapRequests.size(), 1u);
    pool.Free(b);  // to the heap, not to a cache
    EXPECT_EQ(pool.CacheCount(), 0u);
}

// An object allocated while the pool had a cache and freed after a flush goes back to its
// block (pools with blocks) or to the heap (pools without).
TEST(znMemoryPool, ObjectFreedAfterFlushGoesBackToItsBlock) {
    znPool pool(znPool::kCacheAndBlocks, 128, 4096);
    void* a = pool.Alloc(32);
    void* b = pool.Alloc(32);
    pool.Free(b);
    EXPECT_EQ(pool.CacheCount(), 1u);
    pool.Flush();  // b goes back to its block, which stays: a is alive
    EXPECT_EQ(pool.CacheCount(), 0u);
    EXPECT_EQ(pool.LiveBlocks(), 1u);
    EXPECT_EQ(pool.CurrentBlockFree(), 127u);
    pool.Free(a);
    EXPECT_EQ(pool.CacheCount(), 0u);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(znMemoryPool, ObjectFreedAfterFlushGoesBackToTheHeap) {
    znPool pool(znPool::kCacheOnly, 0, 1024);
    void* a = pool.Alloc(8);
    pool.Flush();
    pool.Free(a);  // the leak checker of the sanitizer build sees it returned
    EXPECT_EQ(pool.CacheCount(), 0u);
}

// The bytes the pools hold outside the C library's heap are counted while they are held,
// block by block as they are carved, and no longer once every object is back.
TEST(znMemoryPool, RangeBytesFollowTheBlocks) {
    znPool pool(znPool::kCacheAndBlocks, 4, 0);
    const std::size_t before = znPoolArenaBytes();
    std::vector<void*> objects = AllocMany(pool, 4, 40);
    const std::size_t oneBlock = znPoolArenaBytes() - before;
    EXPECT_GE(oneBlock, 4u * 40u);
    EXPECT_LT(oneBlock, 4u * 40u + 256u);  // the trailer and the slab's header, no more
    std::vector<void*> more = AllocMany(pool, 8, 40);
    const std::size_t threeBlocks = znPoolArenaBytes() - before;
    EXPECT_GE(threeBlocks, 2 * oneBlock);
    EXPECT_LE(threeBlocks, 3 * oneBlock);
    FreeAll(pool, objects);
    FreeAll(pool, more);
    EXPECT_EQ(znPoolArenaBytes(), before);

    // Blocks that a replacement heap function gave are the C library's to count.
    HeapScope heap(CountingHeap);
    void* a = pool.Alloc(40);
    EXPECT_EQ(heapRequests.size(), 1u);
    EXPECT_EQ(znPoolArenaBytes(), before);
    pool.Free(a);
}

// A model's worth of objects freed leaves the pools holding no more idle pages than their
// floor (or than the pages still in use, when those are more): the stretches the objects
// leave idle go back to the system, not only those that fall idle once the idle ones
// outnumber the busy. Objects are freed every other one first, as a model's elements go in
// an order unrelated to their making, then the rest.
TEST(znMemoryPool, PagesLeftIdleByAModelGoBackBeyondAReserve) {
    const std::size_t floor = znPoolIdleFloorBytes();
    ASSERT_GT(floor, 0u);
    const std::size_t before = znPoolResidentBytes();
    znPool small(znPool::kCacheAndBlocks, 128, 0);
    znPool large(znPool::kCacheAndBlocks, 128, 0);
    // Three times the floor, in two pools of different cells sharing the range.
    const std::size_t bytes = 3 * floor;
    std::vector<void*> objects;
    objects.reserve(2 * bytes / (768 + 1024) + 2);
    for (std::size_t held = 0; held < bytes; held += 768 + 1024) {
        objects.push_back(small.Alloc(768));
        objects.push_back(large.Alloc(1024));
    }
    const std::size_t peak = znPoolResidentBytes();
    EXPECT_GE(peak, before + bytes);
    // objects[2p] is small's, objects[2p + 1] large's.
    for (std::size_t pass = 0; pass < 2; ++pass) {
        for (std::size_t p = pass; 2 * p < objects.size(); p += 2) {
            small.Free(objects[2 * p]);
            large.Free(objects[2 * p + 1]);
        }
    }
    EXPECT_EQ(small.LiveBlocks(), 0u);
    EXPECT_EQ(large.LiveBlocks(), 0u);
    EXPECT_LE(znPoolIdleBytes(), floor);
    // The floor, and the rest of the commit step the last slab came from.
    EXPECT_LE(znPoolResidentBytes(), before + floor + (std::size_t{8} << 20))
        << "peak " << peak << ", before " << before;

    // The pages handed back come again for the next model, and go again with it.
    std::vector<void*> again = AllocMany(large, static_cast<int>(bytes / 2 / 1024), 1024);
    EXPECT_GE(znPoolResidentBytes(), before + bytes / 2);
    FreeAll(large, again);
    EXPECT_LE(znPoolIdleBytes(), floor);
    EXPECT_LE(znPoolResidentBytes(), before + floor + (std::size_t{8} << 20));
}

// ---- failures: the documented unit and line, and nothing changed -----------------------------

TEST(znMemoryPool, DisabledPoolHeapFailure) {
    znPool pool(znPool::kHeapOnly, 0, 0);
    HeapScope heap(ExhaustedHeap);
    ExpectNoMemory([&] { pool.Alloc(8); }, "znMemory", 24);
}

TEST(znMemoryPool, CacheOnlyPoolHeapFailure) {
    znPool pool(znPool::kCacheOnly, 0, 4);
    void* cached = pool.Alloc(8);
    pool.Free(cached);
    HeapScope heap(ExhaustedHeap);
    EXPECT_EQ(pool.Alloc(8), cached);  // a cached object needs no heap
    const Snapshot before = Snap(pool);
    ExpectNoMemory([&] { pool.Alloc(8); }, "znMemory", 50);
    EXPECT_EQ(Snap(pool), before);
    pool.Free(cached);
    pool.Flush();
}

TEST(znMemoryPool, NewBlockFailure) {
    znPool pool(znPool::kCacheAndBlocks, 2, 4);
    {
        HeapScope heap(ExhaustedHeap);
        ExpectNoMemory([&] { pool.Alloc(40); }, "znMemory", 275);
        EXPECT_EQ(pool.CellSize(), 0u);  // a failed first request fixes nothing
        EXPECT_EQ(pool.LiveBlocks(), 0u);
    }
    void* a = pool.Alloc(40);
    void* b = pool.Alloc(40);
    {
        HeapScope heap(ExhaustedHeap);
        const Snapshot before = Snap(pool);
        ExpectNoMemory([&] { pool.Alloc(40); }, "znMemory", 275);
        EXPECT_EQ(Snap(pool), before);
    }
    void* c = pool.Alloc(40);
    EXPECT_EQ(pool.LiveBlocks(), 2u);
    FreeAll(pool, {a, b, c});
    pool.Flush();
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(znMemoryPool, ImpossibleCellSizeFailsAsANewBlock) {
    znPool pool(znPool::kCacheAndBlocks, 128, 0);
    ExpectNoMemory([&] { pool.Alloc(SIZE_MAX / 64); }, "znMemory", 275);
    EXPECT_EQ(pool.CellSize(), 0u);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

// ---- the kernel's pools ----------------------------------------------------------------

TEST(znMemoryKernelPools, Configuration) {
    const int blocks = kPoolsOn ? znPool::kCacheAndBlocks : znPool::kHeapOnly;
    const int cacheOnly = kPoolsOn ? znPool::kCacheOnly : znPool::kHeapOnly;
    for (std::size_t c = 0; c < znElemClassCount; ++c) {
        SCOPED_TRACE(c);
        const znPool& pool = znElemPool(c);
        EXPECT_EQ(pool.Enable(), blocks);
        if (c == 37) {
            EXPECT_EQ(pool.CellsPerBlock(), 16u);
            EXPECT_EQ(pool.CacheLimit(), 16u);
        } else {
            EXPECT_EQ(pool.CellsPerBlock(), 128u);
            EXPECT_EQ(pool.CacheLimit(), c < 16 ? 4096u : c < 64 ? 1024u : 512u);
        }
    }
    // Each lane as the class its kind would share: that of half-edges, that of curves.
    const struct {
        int lane;
        std::uint32_t cache;
    } lanes[] = {{kElemLaneVertex, 4096}, {kElemLanePtData, 4096}, {kElemLanePoint, 1024}, {kElemLaneSurface, 1024}};
    for (const auto& l : lanes) {
        SCOPED_TRACE(l.lane);
        EXPECT_EQ(znElemLanePool(l.lane).Enable(), blocks);
        EXPECT_EQ(znElemLanePool(l.lane).CellsPerBlock(), 128u);
        EXPECT_EQ(znElemLanePool(l.lane).CacheLimit(), l.cache);
    }
    EXPECT_EQ(znAtHashPool().Enable(), blocks);
    EXPECT_EQ(znAtHashPool().CellsPerBlock(), 128u);
    EXPECT_EQ(znAtHashPool().CacheLimit(), 4096u);
    EXPECT_EQ(znCounterPool().Enable(), cacheOnly);
    EXPECT_EQ(znCounterPool().CellsPerBlock(), 0u);
    EXPECT_EQ(znCounterPool().CacheLimit(), 1024u);
    EXPECT_EQ(znGrpHashPool().Enable(), cacheOnly);
    EXPECT_EQ(znGrpHashPool().CellsPerBlock(), 0u);
    EXPECT_EQ(znGrpHashPool().CacheLimit(), 1024u);
    EXPECT_EQ(znElHashPool().Enable(), cacheOnly);
    EXPECT_EQ(znElHashPool().CellsPerBlock(), 0u);
    EXPECT_EQ(znElHashPool().CacheLimit(), 4u);
}

TEST(znMemoryKernelPools, ElementSizeClasses) {
    EXPECT_EQ(znElemSizeClass(1), 0u);
    EXPECT_EQ(znElemSizeClass(4), 0u);
    EXPECT_EQ(znElemSizeClass(5), 1u);
    EXPECT_EQ(znElemSizeClass(149), 37u);
    EXPECT_EQ(znElemSizeClass(150), 37u);
    EXPECT_EQ(znElemSizeClass(152), 37u);
    EXPECT_EQ(znElemSizeClass(512), 127u);
    EXPECT_EQ(znElemSizeClass(513), 128u);
    EXPECT_GE(znElemSizeClass(0), znElemClassCount);  // size 0 is no pooled class
    EXPECT_EQ(znElemClassBytes(37), 152u);
    EXPECT_EQ(znElemClassBytes(128), 516u);
}

TEST(znMemoryKernelPools, ElementOf150BytesUsesClass37) {
    HeapScope heap(CountingHeap);
    void* model = znElemPoolAlloc(150);
    if (kPoolsOn) {
        EXPECT_EQ(znElemPool(37).CellSize(), 152u);
        EXPECT_EQ(znElemPool(37).LiveBlocks(), 1u);
    } else {
        // Plain new: the class's cell size, straight from the heap.
        EXPECT_EQ(heapRequests, std::vector<std::size_t>{152});
        EXPECT_EQ(znElemPool(37).CellSize(), 0u);
    }
    znElemPoolFree(model, 150);
}

// Vertices, point data, points and surfaces come from lanes of their own, not from the
// classes of half-edges and curves, whose blocks they would otherwise share.
TEST(znMemoryKernelPools, SomeKindsTakeLanesOfTheirOwn) {
    if (!kPoolsOn) GTEST_SKIP() << "the kernel's pools are plain new and delete in this build";
    ASSERT_EQ(realworld::Start(), 0);
    znModel* model = zn_World->Euler()->CreateModel(0);
    znArray<znPoint*> points;
    EXPECT_EQ(zn_World->Basic()->BuildFromPolygonSet(QuadSheet(3), 0, &points, model).Size(), 1);
    const struct {
        int lane;
        std::size_t cell;
    } lanes[] = {{kElemLaneVertex, sizeof(znVertex)},
                 {kElemLanePtData, sizeof(znPtData)},
                 {kElemLanePoint, sizeof(znPoint)},
                 {kElemLaneSurface, sizeof(znSurface)}};
    for (const auto& l : lanes) {
        SCOPED_TRACE(l.lane);
        EXPECT_EQ(znElemLanePool(l.lane).CellSize(), znElemClassBytes(znElemSizeClass(l.cell)));
        EXPECT_GE(znElemLanePool(l.lane).LiveBlocks(), 1u);
    }
    zn_World->Euler()->DeleteModel(model, nullptr);
    znWorld::Release();
}

// A lane's cells are the size of its kind. A larger request, as a class derived from the kind
// makes, must get memory of its own size that it shares with no other object, in every build:
// kind-sized and larger objects, interleaved, are each filled to their last byte and must read
// back whole. The larger ones must leave the lane as it was, so their frees went back to
// where they came from, not into the lane's cache.
TEST(znMemoryKernelPools, ALaneServesNoRequestLargerThanItsCells) {
    const struct {
        int lane;
        std::size_t kind;
    } lanes[] = {{kElemLaneVertex, sizeof(znVertex)},
                 {kElemLanePtData, sizeof(znPtData)},
                 {kElemLanePoint, sizeof(znPoint)},
                 {kElemLaneSurface, sizeof(znSurface)}};
    constexpr int kEach = 300;  // more than two blocks' cells, so that most cells have neighbours
    for (const auto& l : lanes) {
        const std::size_t cell = znElemClassBytes(znElemSizeClass(l.kind));
        for (const std::size_t larger : {cell + 1, cell + 8, 2 * cell}) {
            SCOPED_TRACE(testing::Message() << "lane " << l.lane << ", " << larger << " bytes");
            // The kind's own request comes first, so that it fixes the lane if nothing has yet.
            void* first = znElemLaneAlloc(l.lane, l.kind);
            if (kPoolsOn) {
                ASSERT_EQ(znElemLanePool(l.lane).CellSize(), cell);
            }
            struct Object {
                unsigned char* bytes;
                std::size_t size;
                unsigned char fill;
            };
            std::vector<Object> objects;
            objects.push_back({static_cast<unsigned char*>(first), l.kind, 1});
            for (int i = 1; i < 2 * kEach; ++i) {
                const std::size_t size = i % 2 == 0 ? l.kind : larger;
                objects.push_back({static_cast<unsigned char*>(znElemLaneAlloc(l.lane, size)), size,
                                   static_cast<unsigned char>(i % 250 + 1)});
            }
            for (const Object& o : objects)
                std::memset(o.bytes, o.fill, o.size);
            int damaged = 0;
            for (const Object& o : objects) {
                for (std::size_t b = 0; b < o.size; ++b) {
                    if (o.bytes[b] != o.fill) {
                        ++damaged;
                        break;
                    }
                }
            }
            EXPECT_EQ(damaged, 0) << "objects overwritten by a neighbour";
            for (const Object& o : objects) {
                if (o.size == l.kind) znElemLaneFree(l.lane, o.bytes, o.size);
            }
            const Snapshot lane = Snap(znElemLanePool(l.lane));
            for (const Object& o : objects) {
                if (o.size != l.kind) znElemLaneFree(l.lane, o.bytes, o.size);
            }
            EXPECT_EQ(Snap(znElemLanePool(l.lane)), lane);
        }
    }
}

TEST(znMemoryKernelPools, ElementAbove512BytesComesFromTheHeap) {
    const Snapshot before = Snap(znElemPool(127));
    {
        HeapScope heap(CountingHeap);
        void* big = znElemPoolAlloc(513);
        EXPECT_EQ(heapRequests, std::vector<std::size_t>{516});
        znElemPoolFree(big, 513);
    }
    EXPECT_EQ(Snap(znElemPool(127)), before);

    HeapScope heap(ExhaustedHeap);
    ExpectNoMemory([] { znElemPoolAlloc(513); }, "znElem", 330);
}

TEST(znMemoryKernelPools, ElementFreeOfSizeZeroDoesNothing) {
    int notPooled = 0;
    const Snapshot before = Snap(znElemPool(0));
    znElemPoolFree(&notPooled, 0);
    EXPECT_EQ(Snap(znElemPool(0)), before);
}

TEST(znMemoryKernelPools, CountersComeFromTheCounterPool) {
    // Other tests in this process may have left counters in the cache.
    const std::uint32_t before = znCounterPool().CacheCount();
    auto* counter = new znCounter(1);
    EXPECT_EQ(counter->RefCnt(), 1u);
    const std::uint32_t taken = znCounterPool().CacheCount();
    delete counter;
    const std::uint32_t returned = znCounterPool().CacheCount();
    if (kPoolsOn) {
        EXPECT_EQ(taken, before > 0 ? before - 1 : 0u);
        EXPECT_EQ(returned, taken + 1);
        HeapScope heap(ExhaustedHeap);
        counter = new znCounter(2);  // the cached counter, no heap call
        EXPECT_TRUE(heapRequests.empty());
        delete counter;
    } else {
        EXPECT_EQ(returned, 0u);
    }
}

// A large model built and deleted leaves the pools holding what they held before, a bounded
// reserve of idle pages and little more: the deletion drains the element caches, whose
// objects would otherwise hold their blocks' stretches; with plain new and delete the pools
// hold nothing of it in the first place.
TEST(znMemoryKernelPools, ADeletedModelLeavesABoundedReserve) {
    if (!kPoolsOn) GTEST_SKIP() << "the kernel's pools are plain new and delete in this build";
    ASSERT_EQ(realworld::Start(), 0);
    const std::size_t before = znPoolResidentBytes();
    const std::size_t heldBefore = znPoolArenaBytes();
    znModel* model = zn_World->Euler()->CreateModel(0);
    znArray<znPoint*> points;
    // 490,000 quads: several times the reserve.
    const znPolygon sheet = QuadSheet(700);
    EXPECT_EQ(zn_World->Basic()->BuildFromPolygonSet(sheet, 0, &points, model).Size(), 1);
    const std::size_t built = znPoolResidentBytes();
    EXPECT_GE(znPoolArenaBytes() - heldBefore, 3 * znPoolIdleFloorBytes());
    zn_World->Euler()->DeleteModel(model, nullptr);
    // The pools of other units (history records, attribute values) keep their caches.
    EXPECT_LE(znPoolIdleBytes(), znPoolIdleFloorBytes());
    EXPECT_LE(znPoolResidentBytes(), before + znPoolIdleFloorBytes() + (std::size_t{64} << 20))
        << "built " << built << ", before " << before;
    znWorld::Release();
}

// Flushing the kernel's pools ends their caches for the rest of the process, as world
// shutdown does; these run in a child process so that the other tests keep their pools.
// The child reports what it saw on stderr, which the parent matches.

std::string flushEvents;

bool FixedPoolsFlushed() {
    return znGrpHashPool().CacheLimit() == 0 && znAtHashPool().CacheLimit() == 0 &&
           znElHashPool().CacheLimit() == 0 && znCounterPool().CacheLimit() == 0;
}

bool ElemPoolsFlushed() {
    for (std::size_t c = 0; c < znElemClassCount; ++c) {
        if (znElemPool(c).CacheLimit() != 0 || znElemPool(c).CacheCount() != 0) return false;
    }
    for (int lane = 0; lane < kElemLaneCount; ++lane) {
        if (znElemLanePool(lane).CacheLimit() != 0 || znElemLanePool(lane).CacheCount() != 0) return false;
    }
    return true;
}

void SlotFlush(const char* name) {
    flushEvents += name;
    flushEvents += FixedPoolsFlushed() ? " after-fixed" : " before-fixed";
    flushEvents += ElemPoolsFlushed() ? " after-elements;" : " before-elements;";
}

[[noreturn]] void RunShutdownFlush() {
    // Something cached in every pool that has a cache in this build.
    znElemPoolFree(znElemPoolAlloc(150), 150);
    znElemPoolFree(znElemPoolAlloc(8), 8);
    znElemLaneFree(kElemLanePoint, znElemLaneAlloc(kElemLanePoint, 96), 96);
    znAtHashPool().Free(znAtHashPool().Alloc(96));
    znCounterPool().Free(znCounterPool().Alloc(4));
    znGrpHashPool().Free(znGrpHashPool().Alloc(56));
    znElHashPool().Free(znElHashPool().Alloc(64));

    znSetPoolFlush(znPoolFlushSlot::AttributeValues, [] { SlotFlush("values"); });
    znSetPoolFlush(znPoolFlushSlot::HistoryRecords, [] { SlotFlush("history"); });
    znFlushKernelPools();
    flushEvents += FixedPoolsFlushed() && ElemPoolsFlushed() ? "all" : "not-all";
    flushEvents += znAtHashPool().LiveBlocks() == 0 && znElemPool(37).LiveBlocks() == 0
                       ? " blocks-released"
                       : " blocks-kept";
    std::fprintf(stderr, "%s\n", flushEvents.c_str());
    std::exit(0);
}

TEST(znMemoryKernelPoolsDeathTest, ShutdownFlushOrder) {
    EXPECT_EXIT(RunShutdownFlush(), testing::ExitedWithCode(0),
                "history after-fixed before-elements;values after-fixed before-elements;"
                "all blocks-released");
}

[[noreturn]] void RunCounterPoolStat() {
    znCounter::Free(znCounter::Alloc());
    znCounter::PoolStat();
    const bool flushed = znCounterPool().CacheCount() == 0 && znCounterPool().CacheLimit() == 0;
    znCounter::Free(znCounter::Alloc());  // after the flush: back to the heap
    const bool uncached = znCounterPool().CacheCount() == 0;
    std::fprintf(stderr, "%s %s\n", flushed ? "flushed" : "not-flushed",
                 uncached ? "uncached" : "cached");
    std::exit(0);
}

TEST(znMemoryKernelPoolsDeathTest, CounterPoolStatFlushesTheCounterPool) {
    EXPECT_EXIT(RunCounterPoolStat(), testing::ExitedWithCode(0), "flushed uncached");
}

}  // namespace

// Large arrays start on a cache line, and from 4 MiB on a 2 MiB boundary so that huge pages
// can back them; the zero-filled kind reads as zeros to its last byte, the raw kind takes
// writes to its last byte.
TEST(znMemoryLargeArray, AlignedForTheirSizeAndFilledAsPromised) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const struct {
        std::size_t bytes;
        std::size_t align;
    } cases[] = {{1, 64}, {64, 64}, {1000, 64}, {4 * kMiB - 1, 64}, {4 * kMiB, 2 * kMiB},
                 {5 * kMiB + 3, 2 * kMiB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto* zeroed = static_cast<unsigned char*>(znNewLargeArray(c.bytes));
        auto* raw = static_cast<unsigned char*>(znNewLargeRaw(c.bytes));
        ASSERT_NE(zeroed, nullptr);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(zeroed) % c.align, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(raw) % c.align, 0u);
        EXPECT_EQ(zeroed[0], 0);
        EXPECT_EQ(zeroed[c.bytes / 2], 0);
        EXPECT_EQ(zeroed[c.bytes - 1], 0);
        raw[c.bytes - 1] = 7;
        EXPECT_EQ(raw[c.bytes - 1], 7);
        znFreeLargeArray(zeroed);
        znFreeLargeArray(raw);
    }
}
