// The record list of a history step: counted handles to operation records, oldest first.
//
// A step of a large edit holds millions of records, appended one at a time. The list
// grows its storage by half of what it holds, so appending stays constant time however
// long the step grows. A handle is a bare pointer whose move leaves the record's count
// alone, so the storage moves as plain bytes (realloc, which can extend a block in place
// or remap a large one rather than copy it). A step that is done growing (closed, joined
// or read) gives its spare room back. The list is not shared: copies made from it hold
// references of their own.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "znArray.h"
#include "znAssert.h"
#include "znCountedPtr.h"
#include "znError.h"
#include "znMemory.h"

// Moving the storage as bytes relies on the handle being exactly its pointer.
static_assert(sizeof(znRefPtr) == sizeof(znOpData*) && std::is_standard_layout_v<znRefPtr>);

class znRecordList {
  public:
    znRecordList() = default;
    znRecordList(const znRecordList&) = delete;
    znRecordList& operator=(const znRecordList&) = delete;
    ~znRecordList() { Release(); }

    // Holds the records of the array in its order, each with a reference of its own.
    znRecordList& operator=(const znArray<znRefPtr>& records) {
        znRecordList taken;
        taken.Insert(records.Data(), records.Size(), 0);
        Swap(taken);
        return *this;
    }

    std::int32_t Size() const { return size_; }
    znRefPtr* Data() { return data_; }
    const znRefPtr* Data() const { return data_; }

    znRefPtr& operator[](std::int32_t index) {
        ZN_ASSERT(0 <= index && index < size_, "znRecordList", 48);
        return data_[index];
    }
    const znRefPtr& operator[](std::int32_t index) const {
        ZN_ASSERT(0 <= index && index < size_, "znRecordList", 52);
        return data_[index];
    }

    void Append(znRefPtr record) {
        if (size_ == capacity_) Reserve(Grown(size_ + 1));
        ::new (static_cast<void*>(data_ + size_)) znRefPtr(std::move(record));
        ++size_;
    }

    // Inserts num0 records copied from elm0p before position idx0; a negative idx0 counts
    // from the end (-1 inserts after the last record). elm0p must not point into the list.
    void Insert(const znRefPtr* elm0p, std::int32_t num0, std::int32_t idx0) {
        if (elm0p == nullptr || num0 <= 0) return;
        ZN_ASSERT(-size_ - 1 <= idx0 && idx0 <= size_, "znRecordList", 71);
        if (idx0 < 0) idx0 += size_ + 1;
        const std::int64_t total = std::int64_t{size_} + num0;
        if (total > INT32_MAX) throw znErrNoMemory("znRecordList", 74);
        if (total > capacity_) Reserve(Grown(static_cast<std::int32_t>(total)));
        // The tail moves up into raw storage, then the gap takes the new references.
        for (std::int32_t i = size_ - 1; i >= idx0; --i) {
            ::new (static_cast<void*>(data_ + i + num0)) znRefPtr(std::move(data_[i]));
            data_[i].~znRefPtr();
        }
        for (std::int32_t i = 0; i < num0; ++i)
            ::new (static_cast<void*>(data_ + idx0 + i)) znRefPtr(elm0p[i]);
        size_ = static_cast<std::int32_t>(total);
    }

    // Shortens the list, releasing the records beyond the new size, or lengthens it with
    // null handles.
    void SetSize(std::int32_t size0) {
        ZN_ASSERT(size0 >= 0, "znRecordList", 90);
        if (size0 <= size_) {
            Truncate(size0);
            return;
        }
        if (size0 > capacity_) Reserve(Grown(size0));
        for (; size_ < size0; ++size_)
            ::new (static_cast<void*>(data_ + size_)) znRefPtr();
    }

    // Gives back the storage beyond the records held, for a step that grows no more.
    void ShrinkToFit() {
        if (capacity_ == size_) return;
        if (size_ == 0) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
            return;
        }
        // A shrinking realloc that fails leaves the block as it was, which is still good.
        const std::size_t bytes = sizeof(znRefPtr) * static_cast<std::size_t>(size_);
        if (void* kept = std::realloc(static_cast<void*>(data_), bytes)) {
            data_ = static_cast<znRefPtr*>(kept);
            capacity_ = size_;
        }
    }

    std::int32_t Capacity() const { return capacity_; }

    // Room for capacity records without a further move; never shrinks.
    void ReserveExactly(std::int32_t capacity) {
        if (capacity > capacity_) Reserve(capacity);
    }

    // Appends the records of other in their order and leaves other empty (its storage
    // kept). The records change hands without their counts being touched, so that joining
    // the steps of a large edit does not visit every record. The room must be there
    // (ReserveExactly): nothing here can fail.
    void TakeAll(znRecordList& other) noexcept {
        ZN_ASSERT(&other != this && capacity_ - size_ >= other.size_, "znRecordList", 133);
        if (other.size_ == 0) return;
        std::memcpy(static_cast<void*>(data_ + size_), static_cast<const void*>(other.data_),
                    sizeof(znRefPtr) * static_cast<std::size_t>(other.size_));
        size_ += other.size_;
        other.size_ = 0;
    }

    // Releases every record and the storage.
    void Release() {
        Truncate(0);
        std::free(data_);
        data_ = nullptr;
        capacity_ = 0;
    }

    void Swap(znRecordList& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

  private:
    void Truncate(std::int32_t size0) {
        while (size_ > size0)
            data_[--size_].~znRefPtr();
    }

    static std::int32_t Grown(std::int32_t needed) {
        const std::int64_t grown = std::int64_t{needed} + needed / 2 + 8;
        return grown > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(grown);
    }

    // Moves the records into storage for capacity records; their counts stay as they are.
    void Reserve(std::int32_t capacity) {
        const std::size_t bytes = sizeof(znRefPtr) * static_cast<std::size_t>(capacity);
        void* grown = std::realloc(static_cast<void*>(data_), bytes);
        if (grown == nullptr) throw znErrNoMemory("znRecordList", 120);
        data_ = static_cast<znRefPtr*>(grown);
        capacity_ = capacity;
        znAdviseHugePages(grown, bytes);
    }

    znRefPtr* data_ = nullptr;
    std::int32_t size_ = 0;
    std::int32_t capacity_ = 0;
};
