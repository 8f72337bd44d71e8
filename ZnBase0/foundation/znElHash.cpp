#include "znElHash.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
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

int TargetSize(int count) {
    return std::max(znElHash::kInlineSlots, znArrayCapacity(3 * count));
}

// The entry of the id arrays that an element kind raises: kinds 16 to 31 in the first
// array, every other kind in the second.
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
            // The page new ids go to stays while empty: an edit that makes and kills a
            // temporary element would otherwise free and make the page every time.
            if (e.last != page) {
                if (it == e.pages.end()) it = e.pages.find(p);
                e.pages.erase(it);
            }
            page = nullptr;
        }
        if (id != e.highest) return;
        // No id above the removed one is present: look below it in its page, else in the
        // highest page left holding one.
        if (page != nullptr) {
            e.highest = HighestIn(p, *page, (id & kPageMask) >> 6);
            return;
        }
        e.highest = 0;
        for (auto top = e.pages.rbegin(); top != e.pages.rend(); ++top) {
            if (top->second->count == 0) continue;
            e.highest = HighestIn(top->first, *top->second, kWords - 1);
            break;
        }
    }

    // Whether id lies above every id of the kind's entry: no element of that kind and id
    // is stored.
    bool Above(int kind, int id) const { return id > entries_[IdSlot(kind)].highest; }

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
        // Pages with ids present, and the last page while it is empty.
        std::map<int, std::unique_ptr<Page>> pages;
        std::map<int, int> shared;                   // id -> further elements holding it
        int highest = 0;
        int lastPage = -1;  // the page last added to, which new ids mostly go to
        Page* last = nullptr;
    };

    static Page& PageFor(Entry& e, int p) {
        if (e.lastPage == p) return *e.last;
        // Only the page new ids went to may be kept empty.
        if (e.last != nullptr && e.last->count == 0) e.pages.erase(e.lastPage);
        e.last = nullptr;
        e.lastPage = -1;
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
      keys_(inlineKeys_),
      size_(0),
      live_(0),
      deleted_(0),
      ids_(new IdIndex),
      clearedAt_(znAtHash::TemporaryMarks()),
      temporariesIn_(false),
      inline_(),
      inlineKeys_() {
    SetSlotCount(kInlineSlots);
}

znElHash::~znElHash() {
    if (slots_ != inline_) {
        znFreeLargeArray(slots_);
        znFreeLargeArray(keys_);
    }
    delete ids_;
}

bool znElHash::MayHoldTemporaries() const {
    return temporariesIn_ || clearedAt_ != znAtHash::TemporaryMarks();
}

void znElHash::NoteTemporaries(const znElem* elem) {
    const znAtHash* table = elem->AttrTable();
    if (table != nullptr && table->HasTemporaries()) temporariesIn_ = true;
}

namespace {

// The 32-bit key of an element: its id and kind side by side, wrapped at 32 bits.
std::uint32_t Key(int kind, int id) {
    return (static_cast<std::uint32_t>(id) * 64u + static_cast<std::uint32_t>(kind)) * 4u;
}

}  // namespace

// Consecutive ids of one kind lie 256 key steps apart, and the kinds a few steps from each
// other. Taken modulo n - 1 as they are, the keys of a large model fill the table in long
// runs that the short strides keep running into. A table larger than the inline one
// places the ids of one kind in runs of eight: the run's start is its mixed key mapped
// onto the table, and each id of the run follows at its own place. Elements made one
// after another have consecutive ids and are looked up together, so they share a line of
// the slot array; the runs themselves land far from each other. The inline table keeps the
// plain key order, which makes small tables easy to reason about.
int znElHash::Start(int kind, int id, int n) {
    if (n <= kInlineSlots) return static_cast<int>(Key(kind, id) % static_cast<std::uint32_t>(n - 1) + 1);
    return StartOf(SlotKey(kind, id), n);
}

std::uint32_t znElHash::SlotKey(int kind, int id) {
    const auto u = static_cast<std::uint32_t>(id);
    std::uint32_t h = ((u >> 3) * 64u + static_cast<std::uint32_t>(kind)) * 4u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return (h & ~7u) | (u & 7u);
}

// Runs start at multiples of eight from slot 8 on (slot 0 is never used), each on a line of
// its own.
int znElHash::StartOf(std::uint32_t key, int n) {
    const std::uint64_t runs = static_cast<std::uint32_t>(n - 8) >> 3;
    return static_cast<int>(((std::uint64_t{key & ~7u} * runs >> 32) + 1) * 8 + (key & 7u));
}

int znElHash::StartFor(int kind, int id, std::uint32_t key, int n) {
    return n <= kInlineSlots ? Start(kind, id, n) : StartOf(key, n);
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

// A run that finds its line taken moves on as a whole, one to eight lines on as its key
// chooses: with the short strides of the inline table every run displaced from a line
// would take the same path through the lines after it, and the probes of a large table
// would grow long. The lines stay near, where memory is still at hand. Each stride is a
// whole number of lines sharing no factor with n - 1, so that the probe still visits
// every slot.
void znElHash::SetSlotCount(int n) {
    size_ = n;
    for (int r = 0; r < 8; ++r)
        strides_[r] = static_cast<std::uint8_t>(Stride(r, n));
    if (n <= kInlineSlots) return;
    const auto m = static_cast<std::uint32_t>(n - 1);
    for (std::uint32_t j = 0; j < kLineStrides; ++j) {
        std::uint32_t q = j + 1;
        while (std::gcd(8 * q, m) != 1)
            ++q;
        lineStrides_[j] = 8 * q;
    }
}

znElem* znElHash::SlotAt(int s) const {
    ZN_ASSERT(0 < s && s < size_, "znElHash", 120);
    return IsLive(slots_[s]) ? slots_[s] : nullptr;
}

znElHash::Probe znElHash::Walk(int kind, int id, const znElem* elem) const {
    Probe r;
    const int last = size_ - 1;
    const std::uint32_t key = SlotKey(kind, id);
    int s = StartFor(kind, id, key, size_);
    const int stride = StrideFor(s, key);
    for (int visited = 0; visited < last; ++visited) {
        znElem* slot = slots_[s];
        if (slot == nullptr) {
            if (r.free < 0) r.free = s;
            return r;
        }
        if (slot == Deleted()) {
            if (r.free < 0) r.free = s;
        } else if (elem != nullptr ? slot == elem
                                   : keys_[s] == key && slot->Id() == id && slot->Type() == kind) {
            r.match = s;
            return r;
        }
        s = Next(s, stride, last);
    }
    r.exhausted = true;
    return r;
}

znElem* znElHash::Find(int kind, int id) const {
    // A new element's id is looked up before it is given out: such a miss would walk the
    // probe to its end. With an empty slot left, which every probe reaches, the walk could
    // not have failed either.
    if (id > 0 && HasEmptySlot() && ids_->Above(kind, id)) return nullptr;
    const Probe r = Walk(kind, id, nullptr);
    if (r.match >= 0) return slots_[r.match];
    if (r.exhausted) throw znErrOverflow("znElHash", 168);
    return nullptr;
}

znElHash::Vacancy znElHash::Seek(int kind, int id, const znElem* elem) const {
    Vacancy v;
    v.kind_ = kind;
    v.id_ = id;
    v.elem_ = elem;
    const int last = size_ - 1;
    const std::uint32_t key = SlotKey(kind, id);
    int s = StartFor(kind, id, key, size_);
    const int stride = StrideFor(s, key);
    // Find stops at a stored element of the key; Insert, which probes the same slots,
    // looks for the element itself, which can only be there under a key it no longer has.
    for (int visited = 0; visited < last; ++visited) {
        const znElem* slot = slots_[s];
        if (slot == nullptr) {
            if (v.free_ < 0) v.free_ = s;
            return v;
        }
        if (slot == Deleted()) {
            if (v.free_ < 0) v.free_ = s;
        } else if (keys_[s] == key && slot->Id() == id && slot->Type() == kind) {
            v.taken_ = true;
            return v;
        } else if (slot == elem) {
            v.stored_ = true;
        }
        s = Next(s, stride, last);
    }
    throw znErrOverflow("znElHash", 168);
}

int znElHash::InsertAt(znElem* elem, const Vacancy& at) {
    ZN_ASSERT(elem != nullptr && elem == at.elem_ && !at.taken_ && elem->Type() == at.kind_ &&
                  elem->Id() == at.id_,
              "znElHash", 220);
    Probe r;
    r.match = at.stored_ ? 0 : -1;
    r.free = at.free_;
    return Place(elem, r);
}

int znElHash::Insert(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znElHash", 220);
    // The whole probe is searched for the element before a deleted slot is reused, so an
    // element is never stored twice.
    return Place(elem, Walk(elem->Type(), elem->Id(), elem));
}

int znElHash::Place(znElem* elem, const Probe& r) {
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
    keys_[r.free] = SlotKey(elem->Type(), elem->Id());
    live_ += 1;
    entryLive_[IdSlot(elem->Type())] += 1;
    if (reused) {
        deleted_ -= 1;
    } else {
        Resize(0, nullptr, nullptr, 0);
    }
    return 1;
}

void znElHash::Put(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znElHash", 290);
    const int last = size_ - 1;
    const int kind = elem->Type();
    const std::uint32_t key = SlotKey(kind, elem->Id());
    int s = StartFor(kind, elem->Id(), key, size_);
    const int stride = StrideFor(s, key);
    for (int visited = 0; visited < last; ++visited) {
        if (!IsLive(slots_[s])) {
            try {
                ids_->Add(elem->Type(), elem->Id());
            } catch (const std::bad_alloc&) {
                throw znErrNoMemory("znElHash", 298);
            }
            NoteTemporaries(elem);
            if (slots_[s] == Deleted()) deleted_ -= 1;
            slots_[s] = elem;
            keys_[s] = key;
            live_ += 1;
            entryLive_[IdSlot(kind)] += 1;
            return;
        }
        s = Next(s, stride, last);
    }
    throw znErrOverflow("znElHash", 303);
}

int znElHash::Remove(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znElHash", 350);
    // With an empty slot left, which every probe reaches, an element of an entry without
    // live elements would be answered absent by the walk as well.
    int& entryLive = entryLive_[IdSlot(elem->Type())];
    if (entryLive == 0 && HasEmptySlot()) return 0;
    const Probe r = Walk(elem->Type(), elem->Id(), elem);
    if (r.match < 0) {
        if (r.exhausted) throw znErrOverflow("znElHash", 366);
        return 0;
    }
    ids_->Remove(elem->Type(), elem->Id());
    slots_[r.match] = Deleted();
    live_ -= 1;
    entryLive -= 1;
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
    // the table as it was: the new arrays and, when temporaries are cleared, the snapshot
    // of the live elements and the visit, whose attribute removals may throw.
    std::unique_ptr<void, void (*)(void*)> grownSlots(nullptr, znFreeLargeArray);
    std::unique_ptr<void, void (*)(void*)> grownKeys(nullptr, znFreeLargeArray);
    const auto count = static_cast<std::size_t>(m);
    if (m != kInlineSlots) {
        grownSlots.reset(znNewLargeArray(sizeof(znElem*) * count));
        grownKeys.reset(znNewLargeArray(sizeof(std::uint32_t) * count));
        if (!grownSlots || !grownKeys) throw znErrNoMemory("znElHash", 453);
    }
    // Rebuilding the inline slots into themselves goes through a copy of the old ones.
    std::unique_ptr<znElem*[]> inlineCopy;
    std::unique_ptr<std::uint32_t[]> inlineKeysCopy;
    if (!grownSlots && slots_ == inline_) {
        inlineCopy.reset(new (std::nothrow) znElem*[kInlineSlots]);
        inlineKeysCopy.reset(new (std::nothrow) std::uint32_t[kInlineSlots]);
        if (!inlineCopy || !inlineKeysCopy) throw znErrNoMemory("znElHash", 453);
        std::copy(inline_, inline_ + kInlineSlots, inlineCopy.get());
        std::copy(inlineKeys_, inlineKeys_ + kInlineSlots, inlineKeysCopy.get());
    }
    if (clear) {
        std::vector<znElem*> live;
        live.reserve(static_cast<std::size_t>(live_));
        for (int s = 1; s < size_; ++s) {
            if (IsLive(slots_[s])) live.push_back(slots_[s]);
        }
        const std::uint64_t marks = znAtHash::TemporaryMarks();
        for (znElem* elem : live)
            ClearTemporaries(elem);
        clearedAt_ = marks;
        temporariesIn_ = false;
    }
    // The highest ids are kept by kind as elements come and go.
    if (maxIdsGeom != nullptr || maxIdsTopo != nullptr) ids_->Fill(maxIdsGeom, maxIdsTopo);

    znElem** from = inlineCopy ? inlineCopy.get() : slots_;
    const std::uint32_t* fromKeys = inlineKeysCopy ? inlineKeysCopy.get() : keys_;
    const int fromSize = size_;
    if (!grownSlots) {
        std::fill(inline_, inline_ + kInlineSlots, nullptr);
        std::fill(inlineKeys_, inlineKeys_ + kInlineSlots, 0u);
    }
    znElem** to = grownSlots ? static_cast<znElem**>(grownSlots.get()) : inline_;
    std::uint32_t* toKeys =
        grownKeys ? static_cast<std::uint32_t*>(grownKeys.get()) : inlineKeys_;
    SetSlotCount(m);
    const int last = m - 1;
    int placed = 0;
    // The runs land on lines all over a large table: the line of an element some slots
    // ahead is fetched while this one is placed.
    constexpr int kAhead = 32;
    const bool ahead = m > kInlineSlots;
    for (int f = 1; f < fromSize; ++f) {
        if (ahead && f + kAhead < fromSize && IsLive(from[f + kAhead])) {
            const int t = StartOf(fromKeys[f + kAhead], m);
            __builtin_prefetch(to + t, 1);
            __builtin_prefetch(toKeys + t, 1);
        }
        znElem* elem = from[f];
        if (!IsLive(elem)) continue;
        // A large table finds the start from the key kept beside the slot; only the inline
        // table asks the element for its kind and id.
        const std::uint32_t key = fromKeys[f];
        int s = m <= kInlineSlots ? Start(elem->Type(), elem->Id(), m) : StartOf(key, m);
        const int stride = StrideFor(s, key);
        while (to[s] != nullptr)
            s = Next(s, stride, last);
        to[s] = elem;
        toKeys[s] = key;
        ++placed;
    }
    if (from != inline_ && from != inlineCopy.get()) {
        znFreeLargeArray(from);
        znFreeLargeArray(const_cast<std::uint32_t*>(fromKeys));
    }
    slots_ = to;
    keys_ = toKeys;
    grownSlots.release();
    grownKeys.release();
    live_ = placed;
    deleted_ = 0;
    return 1;
}
