// znArray: the kernel's one container.
//
// Copies share one element block through a znCounter, and a change made in place is
// seen by every array that shares the block (each up to its own size); only a change
// that needs a new block gives the changing array a block of its own. This is not
// copy-on-write: callers that must not disturb other holders take Detach() first.
// A single element no wider than a pointer (ints, pointers, counted handles) is held in
// the descriptor itself, so the kernel's many one-element lists cost no allocation.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "znAssert.h"
#include "znCountedPtr.h"
#include "znCounter.h"
#include "znError.h"

// Capacity of the block that holds n elements. The attribute and element hash tables
// size their buckets by the same rule.
constexpr std::int32_t znArrayCapacity(std::int32_t n) {
    if (n <= 0) return 0;
    if (n <= 4) return 4;
    if (n <= 65536) {
        std::int32_t c = 8;
        while (c < n) c *= 2;
        return c;
    }
    // Sizes near the top of the int range have no capacity class: they saturate, and
    // allocating them fails as exhausted memory.
    const std::int64_t c = (std::int64_t{n} / 65536 + 1) * 65536;
    return c > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(c);
}

// Which element types a one-element array holds in its descriptor: narrow plain values
// and counted handles. Doubles are pointer-wide on 64-bit machines but are kept in a
// block like every other real value, so code sees the same layout for all of them.
template <class T>
struct znArrayHoldsInline
    : std::bool_constant<(std::is_integral_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>) &&
                         sizeof(T) <= sizeof(void*)> {};
template <class T, unsigned Bits>
struct znArrayHoldsInline<znCountedPtr<T, Bits>> : std::true_type {};

template <class T>
class znArray {
    // Plain element kinds are copied by bytes and zero-filled; object kinds (vectors,
    // matrices, nested arrays, counted handles) are constructed over the whole capacity.
    static constexpr bool kPlain = std::is_trivial_v<T>;
    static constexpr bool kInlineOne = znArrayHoldsInline<T>::value;
    static_assert(!kInlineOne || (sizeof(T) <= sizeof(void*) && alignof(T) <= alignof(void*)));

public:
    znArray() = default;
    explicit znArray(std::int32_t size0) { Alloc(size0); }
    znArray(const T* elm0p, std::int32_t size0) {
        Alloc(size0);
        if (size0 > 0) std::copy(elm0p, elm0p + size0, Data());
    }
    znArray(const znArray& ary0) { Share(ary0); }
    znArray(znArray&& ary0) noexcept { TakeOver(ary0); }
    ~znArray() { Release(); }

    znArray& operator=(const znArray& ary0) {
        if (this != &ary0) {
            Release();
            Share(ary0);
        }
        return *this;
    }
    znArray& operator=(znArray&& ary0) noexcept {
        if (this != &ary0) {
            Release();
            TakeOver(ary0);
        }
        return *this;
    }

    std::int32_t Size() const { return size_; }
    T* Data() { return IsInline() ? InlinePtr() : data_; }
    const T* Data() const { return const_cast<znArray*>(this)->Data(); }

    T* At(std::int32_t index) {
        ZN_ASSERT(0 <= index && index < size_, "znArray", 514);
        T* d = Data();
        ZN_ASSERT(d != nullptr, "znArray", 518);
        return d + index;
    }
    const T* At(std::int32_t index) const { return const_cast<znArray*>(this)->At(index); }
    T& operator[](std::int32_t index) { return *At(index); }
    const T& operator[](std::int32_t index) const { return *At(index); }

    // Number of descriptors sharing this array's block (0 when it has no block).
    std::uint32_t ShareCount() const { return rcnt_ ? rcnt_->RefCnt() : 0; }

    // An independent copy: a block of its own holding copies of all elements.
    znArray Detach() const {
        znArray copy;
        copy.Alloc(size_);
        if (size_ > 0) std::copy(Data(), Data() + size_, copy.Data());
        return copy;
    }

    // Drops this descriptor's hold on its content and leaves it empty.
    void Release() {
        if (rcnt_) {
            ZN_ASSERT((kInlineOne && size_ >= 2) || (!kInlineOne && size_ >= 1), "znArray", 259);
            ZN_ASSERT(data_ != nullptr, "znArray", 260);
            if (rcnt_->Release() == 0) {
                FreeBlock(data_);
                delete rcnt_;
            }
        } else if (size_ == 1) {
            ZN_ASSERT(kInlineOne, "znArray", 266);
            InlinePtr()->~T();
        } else {
            ZN_ASSERT(size_ == 0, "znArray", 269);
            ZN_ASSERT(data_ == nullptr, "znArray", 270);
        }
        data_ = nullptr;
        rcnt_ = nullptr;
        size_ = 0;
    }

    // Resizes and returns the old size. The block is kept in place while its capacity
    // class does not change, even when other arrays share it.
    std::int32_t SetSize(std::int32_t size0) {
        ZN_ASSERT(size0 >= 0, "znArray", 618);
        const std::int32_t old = size_;
        if (size0 == size_) return old;
        if (size0 <= 0) {
            Release();
            return old;
        }
        const bool blockBoth = kInlineOne ? (size0 >= 2 && size_ >= 2) : (size0 >= 1 && size_ >= 1);
        if (blockBoth && znArrayCapacity(size0) == znArrayCapacity(size_)) {
            if (size0 > size_) {
                if constexpr (kPlain) {
                    std::memset(static_cast<void*>(data_ + size_), 0, sizeof(T) * (size0 - size_));
                } else {
                    std::fill(data_ + size_, data_ + size0, T());
                }
            }
            size_ = size0;
            return old;
        }
        znArray grown;
        grown.Alloc(size0);
        const std::int32_t keep = std::min(size_, size0);
        if (keep > 0) std::copy(Data(), Data() + keep, grown.Data());
        Release();
        TakeOver(grown);
        return old;
    }

    // Inserts num0 elements copied from elm0p before position idx0; a negative idx0
    // counts from the end (-1 inserts after the last element).
    void Insert(const T* elm0p, std::int32_t num0, std::int32_t idx0) {
        if (elm0p == nullptr || num0 <= 0) {
            ZN_ASSERT(elm0p == nullptr || num0 == 0, "znArray", 704);
            return;
        }
        const std::int32_t size0 = size_;
        ZN_ASSERT(-size0 - 1 <= idx0 && idx0 <= size0, "znArray", 710);
        if (idx0 < 0) idx0 += size0 + 1;
        ZN_ASSERT(0 <= idx0 && idx0 <= size0, "znArray", 714);

        // The source may lie inside this array, and growing may move or free the
        // block under it: take a copy of the source range first.
        std::vector<T> copy;
        if (PointsInto(elm0p)) {
            copy.assign(elm0p, elm0p + num0);
            elm0p = copy.data();
        }
        SetSize(size0 + num0);
        T* d = Data();
        std::copy_backward(d + idx0, d + size0, d + size0 + num0);
        std::copy(elm0p, elm0p + num0, d + idx0);
    }

    void InsertOne(const T* elm0p, std::int32_t idx0 = -1) { Insert(elm0p, 1, idx0); }
    void Append(const T& value) { Insert(&value, 1, -1); }

    // Removes num0 elements starting at idx0; a negative idx0 counts from the end of
    // the removed run, so Remove(1, -1) drops the last element.
    void Remove(std::int32_t num0, std::int32_t idx0) {
        if (num0 < 1) {
            ZN_ASSERT(num0 == 0, "znArray", 781);
            return;
        }
        const std::int32_t size0 = size_;
        ZN_ASSERT(-size0 <= idx0 && idx0 <= size0 - 1, "znArray", 786);
        if (idx0 < 0) idx0 += size0 - num0 + 1;
        ZN_ASSERT(0 <= idx0 && idx0 + num0 <= size0, "znArray", 790);
        T* d = Data();
        std::copy(d + idx0 + num0, d + size0, d + idx0);
        SetSize(size0 - num0);
    }

    // Returns a copy of element idx0 (-1: the last) and removes it.
    T Take(std::int32_t idx0) {
        ZN_ASSERT(-size_ <= idx0 && idx0 <= size_ - 1, "znArray", 744);
        if (idx0 < 0) idx0 += size_;
        ZN_ASSERT(0 <= idx0 && idx0 <= size_ - 1, "znArray", 748);
        T value = Data()[idx0];
        Remove(1, idx0);
        return value;
    }

private:
    // Object blocks remember their capacity so that freeing destroys every object.
    struct alignas(std::max_align_t) BlockHeader {
        std::int32_t capacity;
    };

    bool IsInline() const { return kInlineOne && size_ == 1 && rcnt_ == nullptr; }
    T* InlinePtr() { return std::launder(reinterpret_cast<T*>(one_)); }

    bool PointsInto(const T* p) const {
        if (size_ == 0) return false;
        const T* first = Data();
        return !std::less<const T*>()(p, first) && std::less<const T*>()(p, first + size_);
    }

    // Makes an empty descriptor hold size0 zero or default-constructed elements.
    void Alloc(std::int32_t size0) {
        if (size0 <= 0) {
            ZN_ASSERT(size0 == 0, "znArray", 302);
            return;
        }
        if (kInlineOne && size0 == 1) {
            ::new (static_cast<void*>(one_)) T();
            size_ = 1;
            return;
        }
        ZN_ASSERT((kInlineOne && size0 >= 2) || (!kInlineOne && size0 >= 1), "znArray", 294);
        if (znArrayCapacity(size0) == INT32_MAX) throw znErrNoMemory("znArray", 298);
        T* block = NewBlock(znArrayCapacity(size0));
        znCounter* counter = nullptr;
        try {
            counter = new znCounter(1);
        } catch (const znErrNoMemory&) {
            FreeBlock(block);
            throw znErrNoMemory("znArray", 298);
        }
        data_ = block;
        rcnt_ = counter;
        size_ = size0;
    }

    void Share(const znArray& ary0) {
        if (ary0.size_ <= 0) {
            ZN_ASSERT(ary0.data_ == nullptr, "znArray", 236);
            ZN_ASSERT(ary0.rcnt_ == nullptr, "znArray", 237);
            ZN_ASSERT(ary0.size_ == 0, "znArray", 238);
            return;
        }
        if (ary0.IsInline()) {
            ZN_ASSERT(ary0.rcnt_ == nullptr, "znArray", 222);
            ::new (static_cast<void*>(one_)) T(*const_cast<znArray&>(ary0).InlinePtr());
            size_ = 1;
            return;
        }
        ZN_ASSERT(ary0.data_ != nullptr, "znArray", 228);
        ZN_ASSERT(ary0.rcnt_ != nullptr, "znArray", 229);
        data_ = ary0.data_;
        rcnt_ = ary0.rcnt_;
        size_ = ary0.size_;
        rcnt_->AddRef();
        ZN_ASSERT(rcnt_->RefCnt() >= 2, "znArray", 233);
    }

    // Moves the content of ary0 (which becomes empty) into this empty descriptor.
    void TakeOver(znArray& ary0) noexcept {
        if (ary0.IsInline()) {
            T* src = ary0.InlinePtr();
            ::new (static_cast<void*>(one_)) T(std::move(*src));
            src->~T();
        } else {
            data_ = ary0.data_;
        }
        rcnt_ = ary0.rcnt_;
        size_ = ary0.size_;
        ary0.data_ = nullptr;
        ary0.rcnt_ = nullptr;
        ary0.size_ = 0;
    }

    static T* NewBlock(std::int32_t capacity) {
        if constexpr (kPlain) {
            void* raw = std::calloc(static_cast<std::size_t>(capacity), sizeof(T));
            if (raw == nullptr) throw znErrNoMemory("znArray", 298);
            return static_cast<T*>(raw);
        } else {
            const std::size_t bytes = sizeof(BlockHeader) + sizeof(T) * static_cast<std::size_t>(capacity);
            void* raw = std::malloc(bytes);
            if (raw == nullptr) throw znErrNoMemory("znArray", 298);
            ::new (raw) BlockHeader{capacity};
            T* first = reinterpret_cast<T*>(static_cast<char*>(raw) + sizeof(BlockHeader));
            std::uninitialized_value_construct_n(first, capacity);
            return first;
        }
    }

    static void FreeBlock(T* block) {
        if constexpr (kPlain) {
            std::free(block);
        } else {
            char* raw = reinterpret_cast<char*>(block) - sizeof(BlockHeader);
            std::destroy_n(block, std::launder(reinterpret_cast<BlockHeader*>(raw))->capacity);
            std::free(raw);
        }
    }

    union {
        T* data_ = nullptr;                               // the block
        alignas(void*) unsigned char one_[sizeof(void*)];  // or the single element itself
    };
    znCounter* rcnt_ = nullptr;  // shared by the descriptors that use the block
    std::int32_t size_ = 0;
};
