#include "znElHash.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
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

// The entry of the id arrays that an element kind raises (see RaiseMaxId).
int IdSlot(int kind) {
    return ((kind & 0x30) == 0x10 ? 16 : 0) + (kind & 15);
}

}  // namespace

// Per id-array entry, the positive ids present as bits in pages of 4096 ids, with the
// highest kept current. Ids are handed out in ascending order, so the highest leaves
// mostly with the element that holds it and the next one is found in the same page or
// the page below. Elements sharing a kind and id are counted apart.
class znElHash::IdIndex {
  public:
    // May throw std::bad_alloc, and then changes nothing.
    void Add(int kind, int id) {
        if (id <= 0) return;
        Entry& e = entries_[IdSlot(kind)];
        Page& page = PageFor(e, id >> kPageShift);
        std::uint64_t& word = page.bits[(id & kPageMask) >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (id & 63);
        if ((word & bit) != 0) {
            ++e.shared[id];
        } else {
            word |= bit;
            ++page.count;
        }
        if (id > e.highest) e.highest = id;
    }

    void Remove(int kind, int id) noexcept {
        if (id <= 0) return;
        Entry& e = entries_[IdSlot(kind)];
        if (!e.shared.empty()) {
            const auto extra = e.shared.find(id);
            if (extra != e.shared.end()) {
                if (--extra->second == 0) e.shared.erase(extra);
                return;
            }
        }
        const int p = id >> kPageShift;
        Page* page = e.lastPage == p ? e.last : nullptr;
        auto it = e.pages.end();
        if (page == nullptr) {
            it = e.pages.find(p);
            if (it == e.pages.end()) return;
            page = it->second.get();
        }
        std::uint64_t& word = page->bits[(id & kPageMask) >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (id & 63);
        if ((word & bit) == 0) return;
        word &= ~bit;
        if (--page->count == 0) {
            if (it == e.pages.end()) it = e.pages.find(p);
            if (e.last == page) {
                e.last = nullptr;
                e.lastPage = -1;
            }
            e.pages.erase(it);
            page = nullptr;
        }
        if (id != e.highest) return;
        // No id above the removed one is present: look below it in its page, else in the
        // highest page left.
        if (page != nullptr) {
            e.highest = HighestIn(p, *page, (id & kPageMask) >> 6);
        } else if (e.pages.empty()) {
            e.highest = 0;
        } else {
            const auto& [q, top] = *e.pages.rbegin();
            e.highest = HighestIn(q, *top, kWords - 1);
        }
    }

    void Fill(int* maxIdsGeom, int* maxIdsTopo) const {
        for (int k = 0; k < 16; ++k) {
            if (maxIdsTopo != nullptr) maxIdsTopo[k] = entries_[k].highest;
            if (maxIdsGeom != nullptr) maxIdsGeom[k] = entries_[16 + k].highest;
        }
    }

  private:
    static constexpr int kPageShift = 12;
    static constexpr int kPageMask = (1 << kPageShift) - 1;
    static constexpr int kWords = (1 << kPageShift) / 64;
    struct Page {
        std::uint64_t bits[kWords] = {};
        int count = 0;  // ids present in the page
    };
    struct Entry {
        std::map<int, std::unique_ptr<Page>> pages;  // only pages with ids present
        std::map<int, int> shared;                   // id -> further elements holding it
        int highest = 0;
        int lastPage = -1;  // the page last added to, which new ids mostly go to
        Page* last = nullptr;
    };

    static Page& PageFor(Entry& e, int p) {
        if (e.lastPage == p) return *e.last;
        auto it = e.pages.find(p);
        if (it == e.pages.end()) it = e.pages.emplace(p, std::make_unique<Page>()).first;
        e.lastPage = p;
        e.last = it->second.get();
        return *e.last;
    }

    // The highest id present in page p at or below word w; the page holds one there.
    static int HighestIn(int p, const Page& page, int w) {
        for (; w >= 0; --w) {
            if (page.bits[w] != 0) {
                return (p << kPageShift) + w * 64 + 63 - std::countl_zero(page.bits[w]);
            }
        }
        return 0;
    }

    Entry entries_[32];
};

void* znElHash::operator new(std::size_t size) {
    return znElHashPool().Alloc(size);
}
void znElHash::operator delete(void* p) {
    znElHashPool().Free(p);
}
void znElHash::FlushPool() {
    znElHashPool().Flush();
}

znElHash::znElHash()
    : slots_(inline_),
      size_(kInlineSlots),
      live_(0),
      deleted_(0),
      ids_(new IdIndex),
      clearedAt_(znAtHash::TemporaryMarks()),
      temporariesIn_(false),
      inline_() {}

znElHash::~znElHash() {
    if (slots_ != inline_) delete[] slots_;
    delete ids_;
}

bool znElHash::MayHoldTemporaries() const {
    return temporariesIn_ || clearedAt_ != znAtHash::TemporaryMarks();
}

void znElHash::NoteTemporaries(const znElem* elem) {
    const znAtHash* table = elem->AttrTable();
    if (table != nullptr && table->HasTemporaries()) temporariesIn_ = true;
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
    try {
        ids_->Add(elem->Type(), elem->Id());
    } catch (const std::bad_alloc&) {
        throw znErrNoMemory("znElHash", 245);
    }
    NoteTemporaries(elem);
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
            try {
                ids_->Add(elem->Type(), elem->Id());
            } catch (const std::bad_alloc&) {
                throw znErrNoMemory("znElHash", 298);
            }
            NoteTemporaries(elem);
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
    ids_->Remove(elem->Type(), elem->Id());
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
    // Only the clearing needs the walk in slot order; the highest ids are kept by kind.
    if (clear && MayHoldTemporaries()) {
        const std::uint64_t marks = znAtHash::TemporaryMarks();
        for (int s = 1; s < n; ++s) {
            if (IsLive(slots_[s])) ClearTemporaries(slots_[s]);
        }
        clearedAt_ = marks;
        temporariesIn_ = false;
    }
    ids_->Fill(maxIdsGeom, maxIdsTopo);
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
    const std::uint64_t marks = znAtHash::TemporaryMarks();
    for (znElem* elem : live) {
        RaiseMaxId(elem, maxIdsGeom, maxIdsTopo);
        if (clear) ClearTemporaries(elem);
    }
    if (clear) {
        clearedAt_ = marks;
        temporariesIn_ = false;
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
