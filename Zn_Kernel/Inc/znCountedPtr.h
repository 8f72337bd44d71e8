// Intrusive counted handles for kernel objects that several holders share: attribute
// values and types (znAtDataPtr) and operation records (znRefPtr).
//
// The object keeps its count in the low bits of its count word; the bits above belong
// to the object's class (attribute values keep a flag in bit 23, records their class in
// the top byte) and the handles never touch them. Code branches on exact counts, so a
// handle counts precisely: null and the all-ones marker are never counted or touched.
#pragma once

#include <cstdint>

// Base of every kernel object held through a counted handle. A new object has count 0;
// the last handle that lets go deletes it through the virtual destructor.
class znCounted {
public:
    znCounted() = default;
    // A copy is a new object with no holders; derived classes set their own class bits.
    znCounted(const znCounted&) {}
    // Assigning values never changes who holds the object.
    znCounted& operator=(const znCounted&) { return *this; }
    virtual ~znCounted() = default;

    std::uint32_t CountWord() const { return countWord_; }

protected:
    void SetCountWord(std::uint32_t word) { countWord_ = word; }

private:
    template <class, unsigned>
    friend class znCountedPtr;

    std::uint32_t countWord_ = 0;
};

template <class T, unsigned CountBits>
class znCountedPtr {
    static constexpr std::uint32_t kCountMask = (std::uint32_t{1} << CountBits) - 1;

public:
    znCountedPtr() = default;
    znCountedPtr(T* p) : p_(p) { AddRef(); }  // NOLINT: handles wrap raw pointers freely
    znCountedPtr(const znCountedPtr& other) : p_(other.p_) { AddRef(); }
    // Moving hands the reference over: the count stays, the source is left null.
    znCountedPtr(znCountedPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ~znCountedPtr() { Drop(); }

    znCountedPtr& operator=(const znCountedPtr& other) {
        if (this != &other && p_ != other.p_) {
            Drop();
            p_ = other.p_;
            AddRef();
        }
        return *this;
    }
    znCountedPtr& operator=(znCountedPtr&& other) noexcept {
        if (this != &other) {
            T* p = other.p_;
            other.p_ = nullptr;
            // Both held the object: one of the two references goes, never the last.
            Drop();
            p_ = p;
        }
        return *this;
    }
    znCountedPtr& operator=(T* p) { return *this = znCountedPtr(p); }

    // The all-ones pointer that some tables use as a "deleted" marker.
    static T* Marker() { return reinterpret_cast<T*>(~std::uintptr_t{0}); }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // The object's count (count bits only); 0 for null and the marker.
    std::uint32_t RefCnt() const { return Counted() ? Word() & kCountMask : 0; }

    void Reset() {
        Drop();
        p_ = nullptr;
    }

private:
    bool Counted() const { return p_ != nullptr && p_ != Marker(); }
    std::uint32_t& Word() const { return static_cast<znCounted*>(p_)->countWord_; }

    void AddRef() {
        if (!Counted()) return;
        std::uint32_t& w = Word();
        w = (w & ~kCountMask) | (((w & kCountMask) + 1) & kCountMask);
    }
    void Drop() {
        if (!Counted()) return;
        std::uint32_t& w = Word();
        w = (w & ~kCountMask) | (((w & kCountMask) - 1) & kCountMask);
        if ((w & kCountMask) == 0) delete p_;
    }

    T* p_ = nullptr;
};

class znAtData;
class znOpData;

// Attribute values and types keep their count in 23 bits (bit 23 is a value flag).
using znAtDataPtr = znCountedPtr<znAtData, 23>;
// Operation records keep their count in 24 bits (the top byte is the record class).
using znRefPtr = znCountedPtr<znOpData, 24>;
