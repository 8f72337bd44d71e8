// Small-object pools (source unit znMemory).
//
// The kernel creates and destroys very many small objects of a few fixed sizes: elements,
// attribute tables, reference counters, group sets, element tables, attribute values and
// history records. A pool keeps a cache of freed objects and, for the busiest kinds, carves
// objects out of blocks of many cells, so that the create-and-delete patterns of the Euler
// operations make no heap calls.
//
// A pool never writes into a live object, and a cell is only the object's size rounded up
// to a multiple of 4 (at least one link word): nothing is stored beside the objects. Blocks
// lie in slabs, aligned ranges of a power-of-two size that start with a small header, so a
// returned object finds its slab by masking its address and its block by arithmetic. Only
// while an object is free (in the cache or on its block's free list) does the pool keep its
// link word in the object's storage, which is then raw memory that the pool owns.
//
// Slabs of the default heap come from one reserved address range, committed in steps whose
// pages are made present in one system call each, rather than one fault per 4 KiB page at
// the objects' first writes. A slab whose blocks are all free goes back to that range for any
// pool to reuse, and 2 MiB stretches of the range without live slabs go back to the system
// once they outnumber both a floor and the stretches the live blocks would fill: whatever a
// removed model leaves, the pools keep what is in use and a bounded reserve of idle pages.
// znPoolArenaBytes counts what the pools hold there, which the C library's statistics miss.

// Built with ZN_NO_POOLS, every kernel pool below has enable word 0 and plain new/delete
// serves every request (the sanitizer build uses this). znPool itself is configured at run
// time, so a pool constructed with a non-zero enable word caches in every build.
//
// Single-threaded: nothing here is locked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "znAssert.h"

class znPool {
  public:
    // Enable words.
    static constexpr int kHeapOnly = 0;        // every request goes to the heap
    static constexpr int kCacheOnly = 2;       // a cache of freed objects, no blocks
    static constexpr int kCacheAndBlocks = 3;  // a cache, and objects carved from blocks

    // cellsPerBlock is 0 for a cache-only pool and above 0 for a pool with blocks; a pool
    // with enable word 0 ignores both numbers. cacheLimit 0: no cache.
    constexpr znPool(int enable, std::uint32_t cellsPerBlock, std::uint32_t cacheLimit)
        : enable_(enable), cellsPerBlock_(cellsPerBlock), cacheLimit_(cacheLimit) {
        ZN_ASSERT(enable == kHeapOnly || (enable == kCacheOnly && cellsPerBlock == 0) ||
                      (enable == kCacheAndBlocks && cellsPerBlock > 0),
                  "znMemory", 40);
    }

    // Objects are handed out by address, so a pool never moves. It never returns memory on
    // destruction either: the kernel's pools live for the whole process and may still take
    // objects back while other statics are destroyed. Empty a pool by freeing every object
    // and flushing it.
    znPool(const znPool&) = delete;
    znPool& operator=(const znPool&) = delete;

    // Memory for one object of `size` bytes, aligned for any type of that size: from a block,
    // to the largest power of two dividing the cell, at most 16 (a type's alignment divides
    // its size, and a class pool is asked for its class's bytes). In a pool with blocks the
    // first request fixes the cell size and later requests must not be larger. Throws
    // znErrNoMemory ("znMemory" 24: disabled pool; 50: no blocks and nothing cached; 275: a
    // new block); nothing is changed when it throws.
    void* Alloc(std::size_t size);

    // Takes back an object from Alloc of this pool; null does nothing.
    void Free(void* object);

    // Empties the cache (each object back to its block or to the heap); the limit stays.
    void Drain();
    // Empties the cache and sets the cache limit to 0: from then on the pool works without
    // a cache.
    void Flush();

    // State, for tests and diagnostics.
    int Enable() const { return enable_; }
    std::uint32_t CellsPerBlock() const { return cellsPerBlock_; }
    std::size_t CellSize() const { return cellSize_; }  // 0 until the first block is made
    std::uint32_t CacheLimit() const { return cacheLimit_; }
    std::uint32_t CacheCount() const { return cacheCount_; }
    std::uint32_t LiveBlocks() const { return liveBlocks_; }
    std::uint32_t CurrentBlockFree() const;  // free cells of the current block; 0 if none

  private:
    struct Trailer;  // the words after a block's cells

    // Where the cells, the trailer and the blocks lie; fixed with the cell size.
    struct Layout {
        std::size_t stride = 0;         // bytes from one cell to the next
        std::size_t trailerOffset = 0;  // from the block's start
        std::size_t blockBytes = 0;     // cells and trailer, a multiple of 16
        std::size_t slabBytes = 0;      // a power of two; slabs are aligned to it
        // ceil(2^32 / blockBytes): an offset in a slab below 2^32 divided by the block size
        // with a multiplication and one correction
        std::uint64_t blockReciprocal = 0;
    };

    void* AllocFromBlock(std::size_t size);
    std::byte* NewBlock(const Layout& layout);
    void ReturnToBlock(std::byte* object);
    void ReleaseBlock(std::byte* block);
    void Release(std::byte* object);  // back to its block or to the heap, bypassing the cache
    Trailer* TrailerOf(std::byte* block) const;
    std::byte* BlockOf(std::byte* object) const;
    void LinkSlab(std::byte* slab);
    void UnlinkSlab(std::byte* slab);

    const int enable_;
    const std::uint32_t cellsPerBlock_;
    std::size_t cellSize_ = 0;      // object bytes of a cell, fixed by the first block request
    Layout layout_;
    std::byte* current_ = nullptr;  // first of the blocks that have free cells
    std::byte* slabs_ = nullptr;    // first of the slabs with room for another block
    std::uint32_t cacheLimit_;
    std::uint32_t cacheCount_ = 0;
    std::byte* cacheHead_ = nullptr;  // the most recently cached object
    std::uint32_t liveBlocks_ = 0;
};

// Zero-filled arrays for tables probed at random, such as large element tables: from
// 4 MiB on laid on huge pages where the system offers them, since probes into megabytes
// would otherwise miss the address cache at nearly every step; smaller ones start on a
// cache line. Null when memory is exhausted; znFreeLargeArray gives them back.
void* znNewLargeArray(std::size_t bytes);
// The same memory left as it comes, for tables that their owner fills itself.
void* znNewLargeRaw(std::size_t bytes);
void znFreeLargeArray(void* p);
// Asks for huge pages under a large block of the heap that its owner grows and fills in
// order (a record list of millions of records), where the system offers them: its first
// writes then fault once per 2 MiB instead of once per 4 KiB page. Blocks below 4 MiB are
// left as they are; the block's contents do not change.
void znAdviseHugePages(void* p, std::size_t bytes);

// Every heap request of the pools (and of the element sizes above the largest class) goes
// through this function, by default ::operator new (size, std::nothrow); memory goes back
// with ::operator delete. Tests install a replacement to observe requests or to simulate
// exhausted memory; a replacement returns memory from ::operator new (size, std::nothrow)
// or null. Returns the previous function; null restores the default. While a replacement is
// installed, every new block of a pool is its own request (with room to align its slab),
// rather than a block of a slab the pool already holds or of the reserved range.
using znPoolHeapAllocFn = void* (*)(std::size_t bytes);
znPoolHeapAllocFn znSetPoolHeapAlloc(znPoolHeapAllocFn fn);

// Bytes the pools hold now in the reserved range of slabs (slab headers and the blocks
// carved so far in live slabs), for memory figures beside the C library's own.
std::size_t znPoolArenaBytes();

// Bytes of the reserved range whose pages the pools have not handed back to the system: the
// stretches holding live slabs, the idle ones kept in reserve and the unused rest of the last
// commit step. The idle part never exceeds the larger of znPoolArenaBytes and
// znPoolIdleFloorBytes, unless the process keeps its arena (znPoolKeepArena).
std::size_t znPoolResidentBytes();
// Of those, the idle stretches: pages kept for the next model, none of them holding a slab.
std::size_t znPoolIdleBytes();
std::size_t znPoolIdleFloorBytes();

// Hands the free pages of the C library's heap back to the system. Objects outside the pools
// (arrays, attribute values, the writers' documents) leave free heap behind when a large
// model goes, which the library would keep for the process: the program calls this once a
// file command has replaced or written a model.
void znReturnFreeHeap();

// From now on no idle stretch of the range goes back to the system: for a process that keeps
// its heap as it grew (see mallopt M_TRIM_THRESHOLD), so that a rebuild finds its pages.
void znPoolKeepArena();

// Element memory by size: class c serves sizes 4c + 1 to 4c + 4, cell size 4c + 4.
inline constexpr std::size_t znElemClassCount = 128;

// The size class of `size` bytes; unsigned, so size 0 falls above the pooled classes, as
// every size above 512 does.
constexpr std::size_t znElemSizeClass(std::size_t size) {
    return (size - 1) / 4;
}
constexpr std::size_t znElemClassBytes(std::size_t sizeClass) {
    return 4 * sizeClass + 4;
}

// znElem::Alloc and znElem::Free forward here. Sizes above 512 come from the heap in
// 4c + 4 bytes (znErrNoMemory "znElem" 330 when exhausted). The caller frees with the size
// it allocated with; freeing with size 0 does nothing.
void* znElemPoolAlloc(std::size_t size);
void znElemPoolFree(void* object, std::size_t size);
void znElemPoolFlush();                     // znElem::FlushPools: all 128 classes and the lanes
// After a model is deleted: the element and attribute-table pools give their cached objects
// back to their blocks. A cached object holds its whole block, and with it the pages of its
// stretch, so caches filled by a large model kept much of its memory after it was gone.
void znDrainModelPools();
znPool& znElemPool(std::size_t sizeClass);  // sizeClass < znElemClassCount

// Kinds that share their size class with a kind every model holds more of keep pools of their
// own, one lane each: vertices and point data are the size of half-edges, points and surfaces
// that of curves. A model made operation by operation makes its elements a few of each kind
// at a time, and in a shared pool a walk over its vertices, say, would read a cache line of
// half-edges for every vertex. Each lane serves one class, which its first request fixes. A
// later request of a larger class (a class derived from the kind) would overrun the lane's
// cells: in every build it comes from the shared pool of its size class, and its free goes
// back there.
enum znElemLane : int {
    kElemLaneVertex,
    kElemLanePtData,
    kElemLanePoint,
    kElemLaneSurface,
    kElemLaneCount
};
void* znElemLaneAlloc(int lane, std::size_t size);
void znElemLaneFree(int lane, void* object, std::size_t size);
znPool& znElemLanePool(int lane);  // lane < kElemLaneCount

// The other pools of this subsystem; the class of each forwards its Alloc, Free and flush.
znPool& znAtHashPool();   // znAtHash: 128 cells per block, cache 4096
znPool& znCounterPool();  // znCounter: no blocks, cache 1024
znPool& znGrpHashPool();  // znGrpHash: no blocks, cache 1024
znPool& znElHashPool();   // znElHash: no blocks, cache 4
// The direct index pages of large element tables: 62 cells of 4 KiB per block, no cache.
znPool& znElHashPagePool();

// Pools of later units that the shutdown flush reaches, each through one function set by
// its unit. The slots run in the order listed, between the counter pool and the elements.
enum class znPoolFlushSlot { HistoryRecords, AttributeValues };
inline constexpr std::size_t znPoolFlushSlotCount = 2;
void znSetPoolFlush(znPoolFlushSlot slot, void (*flush)());

// World shutdown: flushes the group-set, attribute-table, element-table and counter pools,
// then the slots above, then the 128 element pools.
void znFlushKernelPools();
