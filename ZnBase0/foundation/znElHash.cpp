#include "znElHash.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "znArray.h"
#include "znAssert.h"
#include "znAtData.h"
#include "znAtHash.h"
#include "znElem.h"
#include "znError.h"
#include "znMemory.h"

namespace {

// Removes the element's temporary attributes ('%' and '^' names) from its own table.
// '^' values go through the Euler module so that their removal is recorded; the walk
// takes a snapshot first because every removal may rebuild the table.
void ClearTemporaries(znElem* elem) {
    const znAtHash* table = elem->AttrTable();
    if (table == nullptr || !table->HasTemporaries()) return;
    const znArray<znAtDataPtr> values = table->List();
    for (int i = 0; i < values.Size(); ++i) {
        const char cls = values[i]->NameClass();
        if (cls != '%' && cls != '^') continue;
        char name[znAtData::kNameField];
        std::memcpy(name, values[i]->Name(), sizeof name);
        elem->znElem::RemoveAttr(name, 0);
    }
}

void RaiseMaxId(const znElem* elem, int* maxIdsGeom, int* maxIdsTopo) {
    const int kind = elem->Type();
    int* ids = (kind & 0x30) == 0x10 ? maxIdsGeom : maxIdsTopo;
    if (ids == nullptr) return;
    int& slot = ids[kind & 15];
    if (elem->Id() > slot) slot = elem->Id();
}

int TargetSize(int count) {
    return std::max(znElHash::kInlineSlots, znArrayCapacity(3 * count));
}

}  // namespace

void* znElHash::operator new(std::size_t size) {
    return znElHashPool().Alloc(size);
}
void znElHash::operator delete(void* p) {
    znElHashPool().Free(p);
}
void znElHash::FlushPool() {
    znElHashPool().Flush();
}

znElHash::znElHash() : slots_(inline_), size_(kInlineSlots), live_(0), deleted_(0), inline_() {}

znElHash::~znElHash() {
    if (slots_ != inline_) delete[] slots_;
}

int znElHash::Start(int kind, int id, int n) {
    const std::uint32_t key =
        (static_cast<std::uint32_t>(id) * 64u + static_cast<std::uint32_t>(kind)) * 4u;
    return static_cast<int>(key % static_cast<std::uint32_t>(n - 1) + 1);
}

int znElHash::Stride(int start, int n) {
    const int m = n - 1;
    int stride = 8 - start % 8;
    // A stride that shares a factor with n - 1 would cycle through part of the table only.
    switch (stride) {
        case 3:
            if (m % 3 == 0) stride = 1;
            break;
        case 5:
            if (m % 5 == 0) stride = 2;
            break;
        case 6:
            if (m % 3 == 0) stride = 4;
            break;
        case 7:
            if (m % 7 == 0) stride = 8;
            break;
        default:
            break;
    }
    return stride;
}

znElem* znElHash::SlotAt(int s) const {
    ZN_ASSERT(0 < s && s < size_, "znElHash", 120);
    return IsLive(slots_[s]) ? slots_[s] : nullptr;
}

znElHash::Probe znElHash::Walk(int kind, int id, const znElem* elem) const {
    Probe r;
    const int n = size_;
    int s = Start(kind, id, n);
    const int stride = Stride(s, n);
    for (int visited = 0; visited < n - 1; ++visited) {
        znElem* slot = slots_[s];
        if (slot == nullptr) {
            if (r.free < 0) r.free = s;
            return r;
        }
        if (slot == Deleted()) {
            if (r.free < 0) r.free = s;
        } else if (elem != nullptr ? slot == elem : (slot->Type() == kind && slot->Id() == id)) {
            r.match = s;
            return r;
        }
        s = (s - 1 + stride) % (n - 1) + 1;
    }
    r.exhausted = true;
    return r;
}

znElem* znElHash::Find(int kind, int id) const {
    const Probe r = Walk(kind, id, nullptr);
    if (r.match >= 0) return slots_[r.match];
    if (r.exhausted) throw znErrOverflow("znElHash", 168);
    return nullptr;
}

int znElHash::Insert(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znElHash", 220);
    // The whole probe is searched for the element before a deleted slot is reused, so an
    // element is never stored twice.
    const Probe r = Walk(elem->Type(), elem->Id(), elem);
    if (r.match >= 0) return 0;
    if (r.free < 0) throw znErrOverflow("znElHash", 237);
    const bool reused = slots_[r.free] == Deleted();
    slots_[r.free] = elem;
    live_ += 1;
    if (reused) {
        deleted_ -= 1;
    } else {
        Resize(0, nullptr, nullptr, 0);
    }
    return 1;
}

void znElHash::Put(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znElHash", 290);
    const int n = size_;
    int s = Start(elem->Type(), elem->Id(), n);
    const int stride = Stride(s, n);
    for (int visited = 0; visited < n - 1; ++visited) {
        if (!IsLive(slots_[s])) {
            if (slots_[s] == Deleted()) deleted_ -= 1;
            slots_[s] = elem;
            live_ += 1;
            return;
        }
        s = (s - 1 + stride) % (n - 1) + 1;
    }
    throw znErrOverflow("znElHash", 303);
}

int znElHash::Remove(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znElHash", 350);
    const Probe r = Walk(elem->Type(), elem->Id(), elem);
    if (r.match < 0) {
        if (r.exhausted) throw znErrOverflow("znElHash", 366);
        return 0;
    }
    slots_[r.match] = Deleted();
    live_ -= 1;
    deleted_ += 1;
    Resize(0, nullptr, nullptr, 0);
    return 1;
}

int znElHash::Resize(int clear, int* maxIdsGeom, int* maxIdsTopo, int extra) {
    ZN_ASSERT(extra >= 0, "znElHash", 400);
    const int n = size_;
    int m = n;
    bool rebuild = false;
    if (3 * (live_ + extra + deleted_) >= 2 * n - 2) {
        m = TargetSize(live_ + extra);
        rebuild = m != n || deleted_ != 0;
    } else if (6 * (live_ + extra) < n - 1) {
        m = TargetSize(live_ + extra);
        rebuild = m != n;
    }

    const bool arrays = maxIdsGeom != nullptr || maxIdsTopo != nullptr;
    if (maxIdsGeom != nullptr) std::fill(maxIdsGeom, maxIdsGeom + 16, 0);
    if (maxIdsTopo != nullptr) std::fill(maxIdsTopo, maxIdsTopo + 16, 0);
    if (rebuild) return Rebuild(m, clear, maxIdsGeom, maxIdsTopo);
    if (!arrays) return 0;
    for (int s = 1; s < n; ++s) {
        znElem* elem = slots_[s];
        if (!IsLive(elem)) continue;
        RaiseMaxId(elem, maxIdsGeom, maxIdsTopo);
        if (clear) ClearTemporaries(elem);
    }
    return 0;
}

int znElHash::Rebuild(int m, int clear, int* maxIdsGeom, int* maxIdsTopo) {
    // Everything that can fail comes before the first change, so that a failure leaves
    // the table as it was: the new slot array, the snapshot of the live elements (which
    // is also the temporary copy when inline slots are rebuilt into inline slots) and the
    // visit, whose attribute removals may throw.
    std::unique_ptr<znElem*[]> grown;
    if (m != kInlineSlots) {
        grown.reset(new (std::nothrow) znElem*[static_cast<std::size_t>(m)]());
        if (!grown) throw znErrNoMemory("znElHash", 453);
    }
    std::vector<znElem*> live;
    live.reserve(static_cast<std::size_t>(live_));
    for (int s = 1; s < size_; ++s) {
        if (IsLive(slots_[s])) live.push_back(slots_[s]);
    }
    for (znElem* elem : live) {
        RaiseMaxId(elem, maxIdsGeom, maxIdsTopo);
        if (clear) ClearTemporaries(elem);
    }

    if (slots_ != inline_) delete[] slots_;
    if (grown) {
        slots_ = grown.release();
    } else {
        slots_ = inline_;
        std::fill(inline_, inline_ + kInlineSlots, nullptr);
    }
    size_ = m;
    for (znElem* elem : live) {
        int s = Start(elem->Type(), elem->Id(), m);
        const int stride = Stride(s, m);
        while (slots_[s] != nullptr)
            s = (s - 1 + stride) % (m - 1) + 1;
        slots_[s] = elem;
    }
    live_ = static_cast<int>(live.size());
    deleted_ = 0;
    return 1;
}
