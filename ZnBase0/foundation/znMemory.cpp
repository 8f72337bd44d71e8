// Small-object pools: the pool mechanism and the kernel pools.
#include "znMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "znError.h"

// A slab of a pool with blocks, aligned to its size:
//
//   slab header | block 0 | block 1 | ... | block M-1 | unused
//
// and a block:
//
//   cell 0 | cell 1 | ... | cell N-1 | trailer
//
// A returned object finds its slab by masking its address with the slab size, and its block
// by dividing its offset in the slab by the block size. The trailer chains the blocks that
// have free cells; the slab header chains the pool's slabs with room for another block.
struct znPool::Trailer {
    std::uint32_t freeCount;
    // Cells below this index have been handed out at least once; the cells above it are
    // untouched and follow the free list in address order.
    std::uint32_t carved;
    std::byte* firstFree;  // storage of the first returned cell; its link word names the next
    std::byte* prev;       // neighbouring blocks in the list of blocks with free cells
    std::byte* next;
};

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kAlign,
              "memory from ::operator new must be aligned for the cells' storage");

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

// Link words live in the storage of free objects, cells and blocks, which is raw memory the
// pool owns; copying bytes in and out is defined whatever was stored there before.
std::byte* LoadLink(const std::byte* storage) {
    std::byte* link;
    std::memcpy(&link, storage, sizeof link);
    return link;
}

void StoreLink(std::byte* storage, std::byte* link) {
    std::memcpy(storage, &link, sizeof link);
}

struct SlabHeader {
    std::byte* heapRegion;  // the heap function's memory holding the slab; null in the range
    std::byte* prev;        // neighbouring slabs in the pool's list of slabs with room
    std::byte* next;
    std::byte* freeBlocks;  // first block given back; its link word names the next
    std::uint32_t capacity;  // blocks that fit
    std::uint32_t carved;    // blocks below this index have been handed out at least once
    std::uint32_t live;      // blocks handed out now
};

constexpr std::size_t kSlabHeader = 64;
static_assert(sizeof(SlabHeader) <= kSlabHeader);

// Slabs of the reserved range: large enough for 128 cells of 512 bytes, small enough that
// a pool's last, partly carved slab wastes little.
constexpr std::size_t kRangeSlab = std::size_t{1} << 18;
// The range goes back to the system in stretches of this size.
constexpr std::size_t kStretch = std::size_t{1} << 21;

SlabHeader* HeaderOf(std::byte* slab) {
    return std::launder(reinterpret_cast<SlabHeader*>(slab));
}

bool HasRoom(const SlabHeader* header) {
    return header->freeBlocks != nullptr || header->carved < header->capacity;
}

// The reserved range of slabs. It is committed in steps as the pools grow, each step's pages
// made present at once. A slab given back waits on a stack for the next pool that needs one,
// whatever its cell size. The stack lies outside the slabs, so a 2 MiB stretch without live
// slabs may be handed back to the system: that happens once more stretches are idle than the
// live blocks would fill (and more than a floor that spares a modeller's rebuilds the cost of
// fresh pages), unless the process keeps them all. A slab reused from a stretch handed back reads as fresh
// memory, which the pools never assume anything about.
//
// A step is advised for huge pages only while the system has ample free memory, checked at
// each commit and each re-population: there the pages come whole from the free lists, and a
// million-face build pays for a few hundred pages instead of a few hundred thousand. Where
// free memory is short the system would compact memory at each huge-page fault and later
// split and refault those pages, which cost such a rebuild far more than the faults the
// huge pages saved; there the step gets ordinary pages, as if no advice existed.
class SlabRange {
  public:
    // Null when the range cannot be reserved or is used up: the caller takes the heap.
    std::byte* Take() {
        std::byte* slab;
        if (freeCount_ > 0) {
            slab = base_ + std::size_t{freeSlabs_[--freeCount_]} * kRangeSlab;
        } else {
            if (!Reserve() || used_ == kReserve) return nullptr;
            if (used_ == committed_ && !Commit()) return nullptr;
            slab = base_ + used_;
            used_ += kRangeSlab;
        }
        const std::size_t index = StretchOf(slab);
        Stretch& stretch = stretches_[index];
        if (stretch.live++ == 0) {
            ++busyStretches_;
            if (stretch.idle) UnlinkIdle(index);
            if (stretch.handedBack) {
                stretch.handedBack = false;
                --handedBackStretches_;
                Advise(base_ + index * kStretch, kStretch, true);
                Populate(base_ + index * kStretch, kStretch);
            }
        }
        held_ += kSlabHeader;
        return slab;
    }

    void Give(std::byte* slab, std::size_t heldBytes) {
        held_ -= heldBytes;
        freeSlabs_[freeCount_++] = static_cast<std::uint32_t>((slab - base_) / kRangeSlab);
        const std::size_t index = StretchOf(slab);
        Stretch& stretch = stretches_[index];
        if (--stretch.live > 0) return;
        --busyStretches_;
        LinkIdle(index);
        Trim();
    }

    void Keep() { keep_ = true; }
    void Carve(std::size_t bytes) { held_ += bytes; }
    std::size_t Held() const { return held_; }
    // Committed bytes whose pages the range has not handed back: live and idle stretches,
    // and the rest of the last commit step.
    std::size_t Resident() const { return committed_ - handedBackStretches_ * kStretch; }
    std::size_t IdleBytes() const { return idleStretches_ * kStretch; }
    static constexpr std::size_t ReserveBytes() { return kIdleFloor * kStretch; }

  private:
    static constexpr std::size_t kReserve = std::size_t{1} << 36;
    static constexpr std::size_t kCommitStep = std::size_t{1} << 23;
    static constexpr std::size_t kStretches = kReserve / kStretch;
    static constexpr std::size_t kSlabs = kReserve / kRangeSlab;
    static constexpr std::size_t kIdleFloor = 64;  // 128 MiB

    // Idle stretches are listed newest first. A slab given back is the first one taken
    // again, so the newest idle stretch is the likeliest to be busy again soon and the
    // oldest goes back first. The bound is checked whenever a stretch falls idle, so the
    // stretches that a large model's removal leaves idle go back as soon as they
    // outnumber those still in use, not only those that fall idle after that point.
    void LinkIdle(std::size_t index) {
        Stretch& stretch = stretches_[index];
        stretch.idle = true;
        stretch.older = newestIdle_;
        stretch.newer = 0;
        if (newestIdle_ != 0) {
            stretches_[newestIdle_ - 1].newer = static_cast<std::uint32_t>(index + 1);
        } else {
            oldestIdle_ = static_cast<std::uint32_t>(index + 1);
        }
        newestIdle_ = static_cast<std::uint32_t>(index + 1);
        ++idleStretches_;
    }

    void UnlinkIdle(std::size_t index) {
        Stretch& stretch = stretches_[index];
        if (stretch.older != 0) {
            stretches_[stretch.older - 1].newer = stretch.newer;
        } else {
            oldestIdle_ = stretch.newer;
        }
        if (stretch.newer != 0) {
            stretches_[stretch.newer - 1].older = stretch.older;
        } else {
            newestIdle_ = stretch.older;
        }
        stretch.older = stretch.newer = 0;
        stretch.idle = false;
        --idleStretches_;
    }

    // Hands back the oldest idle stretches while more are idle than the floor and than the
    // stretches the live blocks would fill. Not the stretches that hold live slabs: after a
    // model goes, the objects the pools' caches keep may hold a slab in many stretches.
    void Trim() {
        if (keep_) return;
        const std::size_t inUse = (held_ + kStretch - 1) / kStretch;
        while (idleStretches_ > std::max(kIdleFloor, inUse)) {
            const std::size_t index = oldestIdle_ - 1;
            UnlinkIdle(index);
            stretches_[index].handedBack = true;
            ++handedBackStretches_;
            ::madvise(base_ + index * kStretch, kStretch, MADV_DONTNEED);
        }
    }

    bool Reserve() {
        if (base_ != nullptr) return true;
        if (failed_) return false;
        void* p = ::mmap(nullptr, kReserve + kStretch, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            failed_ = true;
            return false;
        }
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        base_ = static_cast<std::byte*>(p) + (kStretch - start % kStretch) % kStretch;
        return true;
    }

    bool Commit() {
        if (::mprotect(base_ + committed_, kCommitStep, PROT_READ | PROT_WRITE) != 0) return false;
        Advise(base_ + committed_, kCommitStep, false);
        Populate(base_ + committed_, kCommitStep);
        committed_ += kCommitStep;
        return true;
    }

    std::size_t StretchOf(const std::byte* slab) const {
        return static_cast<std::size_t>(slab - base_) / kStretch;
    }

    // Makes the pages present in one system call rather than one fault per page at the
    // objects' first writes. Where the system cannot, the pages come at those faults.
    static void Populate(std::byte* start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
        ::madvise(start, bytes, MADV_POPULATE_WRITE);
#else
        (void)start;
        (void)bytes;
#endif
    }

    // Huge pages where free memory is ample: at least a sixteenth of the system's memory and
    // far more than one step. Under pressure a fresh step is left unadvised, and a stretch
    // that may have been advised before it was handed back (`advisedBefore`) has the advice
    // taken back. Where the system offers no advice, nothing.
    static void Advise(std::byte* start, std::size_t bytes, bool advisedBefore) {
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
        struct sysinfo info {};
        const bool ample = ::sysinfo(&info) == 0 &&
                           info.freeram >= info.totalram / 16 &&
                           std::uint64_t{info.freeram} * info.mem_unit >= kAmpleFree;
        if (ample) {
            ::madvise(start, bytes, MADV_HUGEPAGE);
        } else if (advisedBefore) {
            ::madvise(start, bytes, MADV_NOHUGEPAGE);
        }
#else
        (void)start;
        (void)bytes;
        (void)advisedBefore;
#endif
    }
    static constexpr std::uint64_t kAmpleFree = std::uint64_t{1} << 30;

    struct Stretch {
        std::uint16_t live = 0;   // slabs handed out
        bool idle = false;        // no live slabs, pages kept
        bool handedBack = false;  // no live slabs, pages given to the system
        // Neighbours in the list of idle stretches, as index + 1; 0: none.
        std::uint32_t older = 0;
        std::uint32_t newer = 0;
    };

    std::byte* base_ = nullptr;
    bool failed_ = false;
    bool keep_ = false;  // no stretch handed back
    std::size_t committed_ = 0;
    std::size_t used_ = 0;
    std::size_t held_ = 0;
    std::size_t freeCount_ = 0;
    std::size_t busyStretches_ = 0;
    std::size_t idleStretches_ = 0;
    std::size_t handedBackStretches_ = 0;
    std::uint32_t newestIdle_ = 0;  // index + 1; 0: none
    std::uint32_t oldestIdle_ = 0;
    std::array<std::uint32_t, kSlabs> freeSlabs_{};
    std::array<Stretch, kStretches> stretches_{};
};

// Constant-initialised and never destroyed: pools may take objects back while other statics
// are destroyed.
constinit SlabRange slabRange;

}  // namespace

znPoolHeapAllocFn znSetPoolHeapAlloc(znPoolHeapAllocFn fn) {
    znPoolHeapAllocFn previous = heapAlloc;
    heapAlloc = fn != nullptr ? fn : DefaultHeapAlloc;
    return previous;
}

std::size_t znPoolArenaBytes() {
    return slabRange.Held();
}

std::size_t znPoolResidentBytes() {
    return slabRange.Resident();
}

std::size_t znPoolIdleBytes() {
    return slabRange.IdleBytes();
}

std::size_t znPoolIdleFloorBytes() {
    return SlabRange::ReserveBytes();
}

void znReturnFreeHeap() {
    ::malloc_trim(0);
}

void znPoolKeepArena() {
    slabRange.Keep();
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

void znPool::Drain() {
    while (cacheHead_ != nullptr) {
        std::byte* object = cacheHead_;
        cacheHead_ = LoadLink(object);
        --cacheCount_;
        Release(object);
    }
}

void znPool::Flush() {
    // A disabled pool has nothing cached; its limit drops too, so every pool reads the same
    // after a flush.
    Drain();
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
    // Most requests find a block with a free cell; the layout is worked out only for a
    // pool's first block.
    if (current_ == nullptr) [[unlikely]] {
        // The first request fixes the cell size, but only once its block exists: a failed
        // first request leaves the pool as it was.
        const bool firstBlock = cellSize_ == 0;
        const std::size_t cellSize = firstBlock ? std::max<std::size_t>(size, 1) : cellSize_;
        Layout layout = layout_;
        if (firstBlock) {
            // Sizes stay far below the top of size_t, so that slab sizes are powers of two.
            constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max() / 4;
            if (cellSize > (kMax - sizeof(Trailer) - kSlabHeader - 2 * kAlign) / cellsPerBlock_) {
                throw znErrNoMemory("znMemory", 275);  // no block of that size can exist
            }
            layout.stride = (std::max(cellSize, sizeof(std::byte*)) + 3) / 4 * 4;
            layout.trailerOffset = (cellsPerBlock_ * layout.stride + 7) / 8 * 8;
            layout.blockBytes = (layout.trailerOffset + sizeof(Trailer) + kAlign - 1) / kAlign * kAlign;
            layout.slabBytes = std::max(kRangeSlab, std::bit_ceil(kSlabHeader + layout.blockBytes));
            layout.blockReciprocal = ((std::uint64_t{1} << 32) + layout.blockBytes - 1) / layout.blockBytes;
        }
        current_ = NewBlock(layout);
        if (firstBlock) {
            cellSize_ = cellSize;
            layout_ = layout;
        }
    }

    Trailer* trailer = TrailerOf(current_);
    std::byte* object = trailer->firstFree;
    if (object != nullptr) {
        trailer->firstFree = LoadLink(object);
    } else {
        object = current_ + std::size_t{trailer->carved} * layout_.stride;
        ++trailer->carved;
    }
    if (--trailer->freeCount == 0) {
        // A full block leaves the list; it re-enters when one of its cells comes back.
        current_ = trailer->next;
        if (current_ != nullptr) TrailerOf(current_)->prev = nullptr;
        trailer->next = nullptr;
    }
    return object;
}

std::byte* znPool::NewBlock(const Layout& layout) {
    const bool defaultHeap = heapAlloc == DefaultHeapAlloc;
    std::byte* slab = defaultHeap ? slabs_ : nullptr;
    if (slab == nullptr) {
        std::byte* region = nullptr;
        std::uint32_t capacity = 1;
        if (defaultHeap && layout.slabBytes == kRangeSlab) slab = slabRange.Take();
        if (slab != nullptr) {
            capacity = static_cast<std::uint32_t>((kRangeSlab - kSlabHeader) / layout.blockBytes);
        } else {
            // From the heap function, with room to align the slab. The default heap gets a
            // whole slab; a replacement gets one request per block, so that tests see each.
            if (defaultHeap) {
                capacity = static_cast<std::uint32_t>((layout.slabBytes - kSlabHeader) /
                                                      layout.blockBytes);
            }
            region = static_cast<std::byte*>(
                HeapAlloc(layout.slabBytes - kAlign + kSlabHeader + capacity * layout.blockBytes,
                          "znMemory", 275));
            const auto at = reinterpret_cast<std::uintptr_t>(region);
            slab = region + (layout.slabBytes - at % layout.slabBytes) % layout.slabBytes;
        }
        new (slab) SlabHeader{region, nullptr, nullptr, nullptr, capacity, 0, 0};
        if (defaultHeap) LinkSlab(slab);
    }

    SlabHeader* header = HeaderOf(slab);
    std::byte* block = header->freeBlocks;
    if (block != nullptr) {
        header->freeBlocks = LoadLink(block);
    } else {
        block = slab + kSlabHeader + std::size_t{header->carved} * layout.blockBytes;
        ++header->carved;
        if (header->heapRegion == nullptr) slabRange.Carve(layout.blockBytes);
    }
    ++header->live;
    if (!HasRoom(header) && defaultHeap) UnlinkSlab(slab);
    // A new block is not walked: its memory is first touched by the objects.
    new (block + layout.trailerOffset) Trailer{cellsPerBlock_, 0, nullptr, nullptr, nullptr};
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

    // Every cell is free: the block leaves the list and goes back to its slab.
    if (trailer->prev != nullptr) {
        TrailerOf(trailer->prev)->next = trailer->next;
    } else {
        current_ = trailer->next;
    }
    if (trailer->next != nullptr) TrailerOf(trailer->next)->prev = trailer->prev;
    ReleaseBlock(block);
    --liveBlocks_;
}

void znPool::ReleaseBlock(std::byte* block) {
    std::byte* slab = block - (reinterpret_cast<std::uintptr_t>(block) & (layout_.slabBytes - 1));
    SlabHeader* header = HeaderOf(slab);
    const bool listed = HasRoom(header) && header->capacity > 1;
    StoreLink(block, header->freeBlocks);
    header->freeBlocks = block;
    if (--header->live > 0) {
        if (!listed) LinkSlab(slab);
        return;
    }
    if (listed) UnlinkSlab(slab);
    if (header->heapRegion != nullptr) {
        HeapFree(header->heapRegion);
    } else {
        slabRange.Give(slab, kSlabHeader + std::size_t{header->carved} * layout_.blockBytes);
    }
}

void znPool::LinkSlab(std::byte* slab) {
    SlabHeader* header = HeaderOf(slab);
    header->prev = nullptr;
    header->next = slabs_;
    if (slabs_ != nullptr) HeaderOf(slabs_)->prev = slab;
    slabs_ = slab;
}

void znPool::UnlinkSlab(std::byte* slab) {
    SlabHeader* header = HeaderOf(slab);
    if (header->prev != nullptr) {
        HeaderOf(header->prev)->next = header->next;
    } else {
        slabs_ = header->next;
    }
    if (header->next != nullptr) HeaderOf(header->next)->prev = header->prev;
    header->prev = header->next = nullptr;
}

znPool::Trailer* znPool::TrailerOf(std::byte* block) const {
    return std::launder(reinterpret_cast<Trailer*>(block + layout_.trailerOffset));
}

std::byte* znPool::BlockOf(std::byte* object) const {
    const std::size_t offset = reinterpret_cast<std::uintptr_t>(object) & (layout_.slabBytes - 1);
    std::byte* slab = object - offset;
    const std::size_t inBlocks = offset - kSlabHeader;
    std::size_t index;
    if (inBlocks >> 32 == 0) {
        // The estimate is the quotient or one above it.
        index = static_cast<std::size_t>((inBlocks * layout_.blockReciprocal) >> 32);
        if (index * layout_.blockBytes > inBlocks) --index;
    } else {
        index = inBlocks / layout_.blockBytes;
    }
    return slab + kSlabHeader + index * layout_.blockBytes;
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
// Each lane set up as the class its kind would share: vertices and point data that of
// half-edges, points and surfaces that of curves.
constinit std::array<znPool, kElemLaneCount> elemLanes = {ElemClassPool(13), ElemClassPool(13),
                                                          ElemClassPool(23), ElemClassPool(23)};
constinit znPool atHashPool(kBlockPools, 128, 4096);
constinit znPool counterPool(kCachePools, 0, 1024);
constinit znPool grpHashPool(kCachePools, 0, 1024);
constinit znPool elHashPool(kCachePools, 0, 4);
// A block of 62 pages of 4 KiB fills one slab of the range. Pages are freed a model at a
// time, so a cache would only hold them back from their slabs.
constinit znPool elHashPagePool(kBlockPools, 62, 0);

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

namespace {

// The pool that serves `bytes` (a class's cell bytes) for a lane: the lane itself, unless its
// cells, fixed by its kind, are smaller. Such a request, a class derived from the kind, would
// run past its cell into the next object, so it takes the shared pool of its size class,
// whose cells fit it. A lane's cell size never changes once fixed, so a free finds the pool
// its allocation came from by the same comparison. A lane without blocks (pools off) never
// fixes a cell size and sends everything to the heap.
znPool& LanePool(int lane, std::size_t sizeClass) {
    znPool& pool = elemLanes[static_cast<std::size_t>(lane)];
    const std::size_t cell = pool.CellSize();
    if (cell == 0 || znElemClassBytes(sizeClass) <= cell) [[likely]] return pool;
    return elemPools[sizeClass];
}

}  // namespace

void* znElemLaneAlloc(int lane, std::size_t size) {
    ZN_ASSERT(lane >= 0 && lane < kElemLaneCount, "znMemory", 283);
    const std::size_t sizeClass = znElemSizeClass(size);
    if (sizeClass < znElemClassCount) {
        return LanePool(lane, sizeClass).Alloc(znElemClassBytes(sizeClass));
    }
    return HeapAlloc(znElemClassBytes(sizeClass), "znElem", 330);
}

void znElemLaneFree(int lane, void* object, std::size_t size) {
    if (size == 0) return;
    ZN_ASSERT(lane >= 0 && lane < kElemLaneCount, "znMemory", 284);
    const std::size_t sizeClass = znElemSizeClass(size);
    if (sizeClass < znElemClassCount) {
        LanePool(lane, sizeClass).Free(object);
    } else {
        HeapFree(object);
    }
}

void znElemPoolFlush() {
    for (znPool& pool : elemPools)
        pool.Flush();
    for (znPool& pool : elemLanes)
        pool.Flush();
}

void znDrainModelPools() {
    for (znPool& pool : elemPools)
        pool.Drain();
    for (znPool& pool : elemLanes)
        pool.Drain();
    atHashPool.Drain();
}

znPool& znElemLanePool(int lane) {
    ZN_ASSERT(lane >= 0 && lane < kElemLaneCount, "znMemory", 285);
    return elemLanes[static_cast<std::size_t>(lane)];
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
znPool& znElHashPagePool() {
    return elHashPagePool;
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

void* znNewLargeRaw(std::size_t bytes) {
    const bool huge = bytes >= 2 * kHugePage;
    const std::size_t align = huge ? kHugePage : kLine;
    const std::size_t rounded = (bytes + align - 1) / align * align;
    void* p = std::aligned_alloc(align, rounded);
    if (p == nullptr) return nullptr;
#ifdef MADV_HUGEPAGE
    if (huge) ::madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

void znAdviseHugePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (p == nullptr || bytes < 2 * kHugePage) return;
    // Only whole huge pages inside the block: the advice never reaches memory beyond it.
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (at + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t last = (at + bytes) / kHugePage * kHugePage;
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void* znNewLargeArray(std::size_t bytes) {
    void* p = znNewLargeRaw(bytes);
    if (p != nullptr) std::memset(p, 0, bytes);
    return p;
}

void znFreeLargeArray(void* p) {
    std::free(p);
}
