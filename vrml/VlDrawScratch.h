// The scratch arrays a drawing keeps between drawings, so that a typical face set draws
// without allocating; a drawing that needs more than kVlScratchEntries entries lets its
// arrays go afterwards. The nodes' drawing and the viewers share the rule.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

inline constexpr std::size_t kVlScratchEntries = 640;

// Leaves the elements of a resized vector uninitialised: every one is written before it
// is read, and a face set of millions of corners should not pay for zeroing them first.
template <typename T>
struct VlUninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = VlUninitialisedAllocator<U>;
    };
    VlUninitialisedAllocator() = default;
    template <typename U>
    VlUninitialisedAllocator(const VlUninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <typename T>
using VlScratchVector = std::vector<T, VlUninitialisedAllocator<T>>;

// Lets an array grown past the scratch size go, keeping the scratch size.
template <typename Vector>
void VlTrimScratch(Vector& v) {
    if (v.capacity() > kVlScratchEntries * 3) {
        Vector fresh;
        fresh.reserve(kVlScratchEntries);
        v.swap(fresh);
    }
}

// Puts the face sets' scratch arrays back as new.
void VlResetFaceSetScratch();
