#include "VlLocalHeap.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "VlLimits.h"

namespace {

constexpr std::size_t kAlign = 16;

}  // namespace

VlLocalHeapLst::VlLocalHeapLst() {
    VlClassManager::RegisterRoot(classInfo_, kClassName);
}

VlLocalHeapLst::~VlLocalHeapLst() {
    std::free(memory_);
}

int VlLocalHeapLst::Init(std::size_t n) {
    // malloc's pieces are 16-byte aligned here, as the heap promises its callers.
    void* memory = std::malloc(n == 0 ? 1 : n);
    if (memory == nullptr) return 1;
    std::free(memory_);
    memory_ = static_cast<unsigned char*>(memory);
    capacity_ = n;
    used_ = 0;
    return 0;
}

void* VlLocalHeapLst::Alloc(std::size_t n) {
    if (memory_ == nullptr || n > capacity_ - used_) return nullptr;
    void* piece = memory_ + used_;
    used_ += n;
    return piece;
}

VlLocalHeap::VlLocalHeap() {
    VlClassManager::RegisterRoot(classInfo_, kClassName);
}

VlLocalHeap::~VlLocalHeap() {
    while (head_ != nullptr)
        delete std::exchange(head_, head_->next_);
}

void* VlLocalHeap::Alloc(std::size_t n) {
    if (n > ~std::size_t{0} - (kAlign - 1)) return nullptr;
    const std::size_t rounded = (n + kAlign - 1) & ~(kAlign - 1);
    if (head_ != nullptr) {
        if (void* piece = head_->Alloc(rounded)) return piece;
    }
    const std::size_t capacity =
        rounded > vl_limits::kHeapBlockBytes ? rounded : vl_limits::kHeapBlockBytes;
    if (capacity > limit_ || bytes_ > limit_ - capacity) return nullptr;
    auto* block = new (std::nothrow) VlLocalHeapLst;
    if (block == nullptr) return nullptr;
    if (block->Init(capacity) != 0) {
        delete block;
        return nullptr;
    }
    block->next_ = head_;
    head_ = block;
    bytes_ += capacity;
    return block->Alloc(rounded);
}
