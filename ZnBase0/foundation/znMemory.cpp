// Small-object pools: the pool mechanism and the kernel pools.
#include "znMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "znError.h"

// A block of a pool with blocks:
//
//   cell 0: [header | storage] ... cell N-1: [header | storage]  trailer
//
// The header holds the cell's index in its block, so a returned object finds its block
// without a search; it is as wide as the strictest alignment, which keeps every object's
// storage aligned for any type. The trailer chains the blocks that have free cells.
struct znPool::Trailer {
    std::uint32_t freeCount;
    // Cells below this index have been handed out at least once and carry their index;
    // the cells above it are untouched and follow the free list in address order.
    std::uint32_t carved;
    std::byte* firstFree;  // storage of the first returned cell; its link word names the next
    std::byte* prev;       // neighbouring blocks in the list of blocks with free cells
    std::byte* next;
};

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kCellHeader = kAlign;
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kAlign,
              "blocks from ::operator new must be aligned for the cells' storage");

void* DefaultHeapAlloc(std::size_t bytes) {
    return ::operator new(bytes, std::nothrow);
}

constinit znPoolHeapAllocFn heapAlloc = DefaultHeapAlloc;

void* HeapAlloc(std::size_t bytes, const char* unit, int line) {
    void* memory = heapAlloc(bytes);
    if (memory == nullptr) throw znErrNoMemory(unit, line);
    return memory;
}

void HeapFree(void* memory) {
    ::operator delete(memory);
}

// Link words live in the storage of free objects and cells, which is raw memory the pool
// owns; copying bytes in and out is defined whatever was stored there before.
std::byte* LoadLink(const std::byte* storage) {
    std::byte* link;
    std::memcpy(&link, storage, sizeof link);
    return link;
}

void StoreLink(std::byte* storage, std::byte* link) {
    std::memcpy(storage, &link, sizeof link);
}

std::uint32_t LoadIndex(const std::byte* header) {
    std::uint32_t index;
    std::memcpy(&index, header, sizeof index);
    return index;
}

void StoreIndex(std::byte* header, std::uint32_t index) {
    std::memcpy(header, &index, sizeof index);
}

}  // namespace

znPoolHeapAllocFn znSetPoolHeapAlloc(znPoolHeapAllocFn fn) {
    znPoolHeapAllocFn previous = heapAlloc;
    heapAlloc = fn != nullptr ? fn : DefaultHeapAlloc;
    return previous;
}

// ---- the pool mechanism ------------------------------------------------------------------

void* znPool::Alloc(std::size_t size) {
    if (enable_ == kHeapOnly) return HeapAlloc(size, "znMemory", 24);
    if (cacheLimit_ > 0 && cacheCount_ > 0) {
        std::byte* object = cacheHead_;
        cacheHead_ = LoadLink(object);
        --cacheCount_;
        return object;
    }
    if (cellsPerBlock_ > 0) return AllocFromBlock(size);
    // A cached object holds its link word, so it is never smaller than one.
    return HeapAlloc(std::max(size, sizeof(std::byte*)), "znMemory", 50);
}

void znPool::Free(void* object) {
    if (object == nullptr) return;
    if (enable_ == kHeapOnly) {
        HeapFree(object);
        return;
    }
    auto* storage = static_cast<std::byte*>(object);
    if (cacheLimit_ > 0 && cacheCount_ < cacheLimit_) {
        StoreLink(storage, cacheHead_);
        cacheHead_ = storage;
        ++cacheCount_;
        return;
    }
    Release(storage);
}

void znPool::Flush() {
    // A disabled pool has nothing cached; its limit drops too, so every pool reads the same
    // after a flush.
    while (cacheHead_ != nullptr) {
        std::byte* object = cacheHead_;
        cacheHead_ = LoadLink(object);
        --cacheCount_;
        Release(object);
    }
    cacheLimit_ = 0;
}

std::uint32_t znPool::CurrentBlockFree() const {
    return current_ != nullptr ? TrailerOf(current_)->freeCount : 0;
}

void znPool::Release(std::byte* object) {
    if (cellsPerBlock_ > 0) {
        ReturnToBlock(object);
    } else {
        HeapFree(object);
    }
}

void* znPool::AllocFromBlock(std::size_t size) {
    ZN_ASSERT(cellSize_ == 0 || size <= cellSize_, "znMemory", 136);
    // The first request fixes the cell size, but only once its block exists: a failed
    // first request leaves the pool as it was.
    const bool firstBlock = cellSize_ == 0;
    const std::size_t cellSize = firstBlock ? std::max<std::size_t>(size, 1) : cellSize_;
    std::size_t stride = cellStride_;
    if (firstBlock) {
        constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
        if (cellSize > (kMax - sizeof(Trailer)) / cellsPerBlock_ - kCellHeader - kAlign) {
            throw znErrNoMemory("znMemory", 275);  // no block of that size can exist
        }
        stride = kCellHeader + (cellSize + kAlign - 1) / kAlign * kAlign;
    }
    if (current_ == nullptr) {
        current_ = NewBlock(stride);
        if (firstBlock) {
            cellSize_ = cellSize;
            cellStride_ = stride;
        }
    }

    Trailer* trailer = TrailerOf(current_);
    std::byte* object = trailer->firstFree;
    if (object != nullptr) {
        trailer->firstFree = LoadLink(object);
    } else {
        std::byte* cell = current_ + std::size_t{trailer->carved} * cellStride_;
        StoreIndex(cell, trailer->carved);
        ++trailer->carved;
        object = cell + kCellHeader;
    }
    if (--trailer->freeCount == 0) {
        // A full block leaves the list; it re-enters when one of its cells comes back.
        current_ = trailer->next;
        if (current_ != nullptr) TrailerOf(current_)->prev = nullptr;
        trailer->next = nullptr;
    }
    return object;
}

std::byte* znPool::NewBlock(std::size_t stride) {
    auto* block = static_cast<std::byte*>(
        HeapAlloc(cellsPerBlock_ * stride + sizeof(Trailer), "znMemory", 275));
    // A cell gets its index when it is first handed out, and keeps it for the block's whole
    // life: a new block is not walked, so its memory is first touched by the objects.
    new (block + cellsPerBlock_ * stride) Trailer{cellsPerBlock_, 0, nullptr, nullptr, nullptr};
    ++liveBlocks_;
    return block;
}

void znPool::ReturnToBlock(std::byte* object) {
    std::byte* block = BlockOf(object);
    Trailer* trailer = TrailerOf(block);
    if (trailer->freeCount == 0) {
        // A full block re-enters the list at the front: its cells are used first.
        trailer->prev = nullptr;
        trailer->next = current_;
        if (current_ != nullptr) TrailerOf(current_)->prev = block;
        current_ = block;
    }
    StoreLink(object, trailer->firstFree);
    trailer->firstFree = object;
    if (++trailer->freeCount < cellsPerBlock_) return;

    // Every cell is free: the block leaves the list and goes back to the heap.
    if (trailer->prev != nullptr) {
        TrailerOf(trailer->prev)->next = trailer->next;
    } else {
        current_ = trailer->next;
    }
    if (trailer->next != nullptr) TrailerOf(trailer->next)->prev = trailer->prev;
    HeapFree(block);
    --liveBlocks_;
}

znPool::Trailer* znPool::TrailerOf(std::byte* block) const {
    return std::launder(reinterpret_cast<Trailer*>(block + cellsPerBlock_ * cellStride_));
}

std::byte* znPool::BlockOf(std::byte* object) const {
    std::byte* cell = object - kCellHeader;
    return cell - std::size_t{LoadIndex(cell)} * cellStride_;
}

// ---- the kernel pools --------------------------------------------------------------------

namespace {

#ifdef ZN_NO_POOLS
constexpr int kBlockPools = znPool::kHeapOnly;
constexpr int kCachePools = znPool::kHeapOnly;
#else
constexpr int kBlockPools = znPool::kCacheAndBlocks;
constexpr int kCachePools = znPool::kCacheOnly;
#endif

// Models (149 to 152 bytes) are rare and large: small blocks and a small cache.
constexpr std::size_t kModelClass = 37;

constexpr znPool ElemClassPool(std::size_t sizeClass) {
    if (sizeClass == kModelClass) return znPool(kBlockPools, 16, 16);
    const std::uint32_t cacheLimit = sizeClass < 16 ? 4096 : sizeClass < 64 ? 1024 : 512;
    return znPool(kBlockPools, 128, cacheLimit);
}

template <std::size_t... Classes>
constexpr std::array<znPool, sizeof...(Classes)> ElemPools(std::index_sequence<Classes...>) {
    return {ElemClassPool(Classes)...};
}

// Constant-initialised, so that code running during static initialisation may use them.
constinit std::array<znPool, znElemClassCount> elemPools =
    ElemPools(std::make_index_sequence<znElemClassCount>{});
constinit znPool atHashPool(kBlockPools, 128, 4096);
constinit znPool counterPool(kCachePools, 0, 1024);
constinit znPool grpHashPool(kCachePools, 0, 1024);
constinit znPool elHashPool(kCachePools, 0, 4);

constinit std::array<void (*)(), znPoolFlushSlotCount> flushSlots{};

}  // namespace

void* znElemPoolAlloc(std::size_t size) {
    const std::size_t sizeClass = znElemSizeClass(size);
    if (sizeClass < znElemClassCount) {
        return elemPools[sizeClass].Alloc(znElemClassBytes(sizeClass));
    }
    return HeapAlloc(znElemClassBytes(sizeClass), "znElem", 330);
}

void znElemPoolFree(void* object, std::size_t size) {
    if (size == 0) return;
    const std::size_t sizeClass = znElemSizeClass(size);
    if (sizeClass < znElemClassCount) {
        elemPools[sizeClass].Free(object);
    } else {
        HeapFree(object);
    }
}

void znElemPoolFlush() {
    for (znPool& pool : elemPools)
        pool.Flush();
}

znPool& znElemPool(std::size_t sizeClass) {
    ZN_ASSERT(sizeClass < znElemClassCount, "znMemory", 282);
    return elemPools[sizeClass];
}

znPool& znAtHashPool() {
    return atHashPool;
}
znPool& znCounterPool() {
    return counterPool;
}
znPool& znGrpHashPool() {
    return grpHashPool;
}
znPool& znElHashPool() {
    return elHashPool;
}

void znSetPoolFlush(znPoolFlushSlot slot, void (*flush)()) {
    flushSlots[static_cast<std::size_t>(slot)] = flush;
}

void znFlushKernelPools() {
    grpHashPool.Flush();
    atHashPool.Flush();
    elHashPool.Flush();
    counterPool.Flush();
    for (void (*flush)() : flushSlots) {
        if (flush != nullptr) flush();
    }
    znElemPoolFlush();
}

namespace {

constexpr std::size_t kHugePage = std::size_t{1} << 21;
constexpr std::size_t kLine = 64;

}  // namespace

void* znNewLargeArray(std::size_t bytes) {
    const bool huge = bytes >= 2 * kHugePage;
    const std::size_t align = huge ? kHugePage : kLine;
    const std::size_t rounded = (bytes + align - 1) / align * align;
    void* p = std::aligned_alloc(align, rounded);
    if (p == nullptr) return nullptr;
#ifdef MADV_HUGEPAGE
    if (huge) ::madvise(p, rounded, MADV_HUGEPAGE);
#endif
    std::memset(p, 0, bytes);
    return p;
}

void znFreeLargeArray(void* p) {
    std::free(p);
}
