// An allocate-only pool of large blocks for the first pass's tokens and copied texts: no
// heap call per token, and everything is released at once with the pool.
#pragma once

#include <cstddef>

#include "VlClassInfo.h"

// One block of the pool.
class VlLocalHeapLst {
  public:
    static constexpr char kClassName[] = "VlLocalHeapLst";

    VlLocalHeapLst();
    ~VlLocalHeapLst();
    VlLocalHeapLst(const VlLocalHeapLst&) = delete;
    VlLocalHeapLst& operator=(const VlLocalHeapLst&) = delete;

    // Gives the block n bytes of memory: 0, or 1 when the memory cannot be had.
    int Init(std::size_t n);
    // The next n bytes of the block, or null when they do not fit.
    void* Alloc(std::size_t n);

    VlLocalHeapLst* Next() const { return next_; }
    std::size_t Capacity() const { return capacity_; }
    std::size_t Used() const { return used_; }

    const char* GetClassName() const { return kClassName; }
    VlClassInfo* GetClassInfo() const { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

  private:
    friend class VlLocalHeap;

    VlLocalHeapLst* next_ = nullptr;  // the block made before this one
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    unsigned char* memory_ = nullptr;

    static inline VlClassInfo* classInfo_ = nullptr;
};

class VlLocalHeap {
  public:
    static constexpr char kClassName[] = "VlLocalHeap";
    static constexpr std::size_t kUnlimited = ~std::size_t{0};

    VlLocalHeap();
    ~VlLocalHeap();
    VlLocalHeap(const VlLocalHeap&) = delete;
    VlLocalHeap& operator=(const VlLocalHeap&) = delete;

    // A piece of at least n bytes, 16-byte aligned, or null when no block can be made for
    // it. Requests are rounded up to a multiple of 16 and taken from the newest block;
    // when it has no room, a new block of the larger of that size and 65,536 bytes is
    // made and becomes the newest (the room left in older blocks is not used again).
    void* Alloc(std::size_t n);

    // The newest block, null when none; older blocks follow through Next.
    const VlLocalHeapLst* Head() const { return head_; }
    // Bytes held in blocks.
    std::size_t Bytes() const { return bytes_; }
    // No block is made that would bring the bytes held above limit (kUnlimited at first).
    void SetLimit(std::size_t limit) { limit_ = limit; }

    const char* GetClassName() const { return kClassName; }
    VlClassInfo* GetClassInfo() const { return classInfo_; }
    static VlClassInfo* ClassInfo() { return classInfo_; }

  private:
    VlLocalHeapLst* head_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t limit_ = kUnlimited;

    static inline VlClassInfo* classInfo_ = nullptr;
};
