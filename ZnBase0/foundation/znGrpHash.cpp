#include "znGrpHash.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "znAssert.h"
#include "znElem.h"
#include "znError.h"
#include "znMemory.h"

namespace {

// The size a set of `count` members should have, or n when its size still fits.
int WantedSize(int count, int n) {
    if (3 * count >= 2 * n - 2 || 6 * count < n - 1) {
        return std::max(znGrpHash::kInlineSlots, znArrayCapacity(3 * count));
    }
    return n;
}

// A slot array for m slots when m is not the inline size; null for the inline size.
// Allocated before the set changes, so that a failure leaves it as it was.
std::unique_ptr<znElem* []> NewSlots(int m, int n) {
    std::unique_ptr<znElem*[]> slots;
    if (m != n && m != znGrpHash::kInlineSlots) {
        slots.reset(new (std::nothrow) znElem*[static_cast<std::size_t>(m)]());
        if (!slots) throw znErrNoMemory("znGrpHash", 620);
    }
    return slots;
}

}  // namespace

void* znGrpHash::operator new(std::size_t size) {
    return znGrpHashPool().Alloc(size);
}
void znGrpHash::operator delete(void* p) {
    znGrpHashPool().Free(p);
}
void znGrpHash::PurgePool() {
    znGrpHashPool().Flush();
}

znGrpHash::znGrpHash() : slots_(inline_), size_(kInlineSlots), count_(0), inline_() {}

znGrpHash::~znGrpHash() {
    if (slots_ != inline_) delete[] slots_;
}

int znGrpHash::Home(int id, int n) {
    const std::uint32_t key = static_cast<std::uint32_t>(id) * 4u;
    return static_cast<int>(key % static_cast<std::uint32_t>(n - 1) + 1);
}

znElem* znGrpHash::SlotAt(int s) const {
    ZN_ASSERT(0 < s && s < size_, "znGrpHash", 120);
    return slots_[s];
}

bool znGrpHash::Precedes(int i) const {
    const int j = After(i);
    const znElem* x = slots_[i];
    const znElem* y = slots_[j];
    const int hx = Home(x->Id(), size_);
    const int hy = Home(y->Id(), size_);
    if (hx == hy) return x->Id() < y->Id();
    if (j == hy) return true;
    if (i == size_ - 1) return hx < hy;
    const bool xWrapped = i < hx;
    const bool yWrapped = j < hy;
    if (!xWrapped && yWrapped) return false;
    if (xWrapped && !yWrapped) return true;
    return hx < hy;
}

void znGrpHash::FixUp(int a) {
    if (slots_[a] != nullptr) {
        // A new entry moves back through its cluster until it stands in order.
        for (int b = Before(a); slots_[b] != nullptr && !Precedes(b); b = Before(a)) {
            std::swap(slots_[a], slots_[b]);
            a = b;
        }
        return;
    }
    // A gap pulls back the entries after it that are away from their home slots.
    for (int j = After(a); slots_[j] != nullptr && Home(slots_[j]->Id(), size_) != j;
         j = After(a)) {
        slots_[a] = slots_[j];
        slots_[j] = nullptr;
        a = j;
    }
}

void znGrpHash::Rebalance(int a, int m, std::unique_ptr<znElem*[]> grown) {
    FixUp(a);
    if (m == size_) return;
    // The members leave in the old slot order; the copy also serves a rebuild from the
    // inline slots into the inline slots.
    std::vector<znElem*> members;
    members.reserve(static_cast<std::size_t>(count_));
    for (int s = 1; s < size_; ++s) {
        if (slots_[s] != nullptr) members.push_back(slots_[s]);
    }
    if (slots_ != inline_) delete[] slots_;
    if (grown) {
        slots_ = grown.release();
    } else {
        slots_ = inline_;
        std::fill(inline_, inline_ + kInlineSlots, nullptr);
    }
    size_ = m;
    count_ = 0;
    for (znElem* member : members) {
        int s = Home(member->Id(), m);
        while (slots_[s] != nullptr)
            s = After(s);
        slots_[s] = member;
        count_ += 1;
        FixUp(s);
    }
}

znElem* znGrpHash::Find(int id, int* slot) const {
    if (slot != nullptr) *slot = 0;
    int s = Home(id, size_);
    for (int visited = 0; visited < size_ - 1; ++visited) {
        znElem* member = slots_[s];
        if (member == nullptr) return nullptr;
        if (member->Id() == id) {
            if (slot != nullptr) *slot = s;
            return member;
        }
        s = After(s);
    }
    throw znErrOverflow("znGrpHash", 499);
}

int znGrpHash::Insert(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znGrpHash", 520);
    int s = Home(elem->Id(), size_);
    for (int visited = 0; visited < size_ - 1; ++visited) {
        if (slots_[s] == elem) return 0;
        if (slots_[s] == nullptr) {
            const int m = WantedSize(count_ + 1, size_);
            std::unique_ptr<znElem*[]> grown = NewSlots(m, size_);
            slots_[s] = elem;
            count_ += 1;
            Rebalance(s, m, std::move(grown));
            return 1;
        }
        s = After(s);
    }
    throw znErrOverflow("znGrpHash", 531);
}

int znGrpHash::Remove(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znGrpHash", 550);
    int s = Home(elem->Id(), size_);
    for (int visited = 0; visited < size_ - 1; ++visited) {
        if (slots_[s] == nullptr) return 0;
        if (slots_[s] == elem) {
            const int m = WantedSize(count_ - 1, size_);
            std::unique_ptr<znElem*[]> grown = NewSlots(m, size_);
            slots_[s] = nullptr;
            count_ -= 1;
            Rebalance(s, m, std::move(grown));
            return 1;
        }
        s = After(s);
    }
    throw znErrOverflow("znGrpHash", 563);
}

znElem* znGrpHash::First(int* slot) const {
    return Next(0, slot);
}

znElem* znGrpHash::Next(int after, int* slot) const {
    for (int s = after + 1; s < size_; ++s) {
        if (slots_[s] != nullptr) {
            if (slot != nullptr) *slot = s;
            return slots_[s];
        }
    }
    if (slot != nullptr) *slot = 0;
    return nullptr;
}
