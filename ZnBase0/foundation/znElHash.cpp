#include "znElHash.h"

#include <algorithm>
#include <climits>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "znArray.h"
#include "znAssert.h"
#include "znAtData.h"
#include "znAtHash.h"
#include "znChangeWatch.h"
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

}  // namespace

// Per id-array entry, the positive ids present as bits in pages of 4096 ids, with the
// highest kept current. Ids are handed out in ascending order, so the highest leaves
// mostly with the element that holds it and the next one is found in the same page or
// the page below. Elements sharing a kind and id are counted apart.
class znElHash::IdIndex {
  public:
    // The highest id of each entry lives in the table itself, where its lookups read it.
    explicit IdIndex(int* highest) : highest_(highest) {}

    // May throw std::bad_alloc, and then changes nothing.
    void Add(int kind, int id) {
        if (id <= 0) return;
        Entry& e = entries_[EntryOf(kind)];
        Page& page = PageFor(e, id >> kPageShift);
        std::uint64_t& word = page.bits[(id & kPageMask) >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (id & 63);
        if ((word & bit) != 0) {
            ++e.shared[id];
        } else {
            word |= bit;
            ++page.count;
        }
        int& highest = highest_[EntryOf(kind)];
        if (id > highest) highest = id;
    }

    // Whether Add of that kind and id would find its page at hand, and so cannot fail.
    bool PageAtHand(int kind, int id) const {
        const Entry& e = entries_[EntryOf(kind)];
        return e.lastPage == id >> kPageShift;
    }

    // Whether no id from first to first + count - 1 (ids of one page of this index) is
    // present.
    bool SpanClear(int kind, int first, int count) const {
        const Entry& e = entries_[EntryOf(kind)];
        const int p = first >> kPageShift;
        const Page* page = e.lastPage == p ? e.last : nullptr;
        if (page == nullptr) {
            const auto it = e.pages.find(p);
            if (it == e.pages.end()) return true;
            page = it->second.get();
        }
        for (int id = first; id < first + count;) {
            const int n = std::min(64 - (id & 63), first + count - id);
            if ((page->bits[(id & kPageMask) >> 6] & SpanMask(id, n)) != 0) return false;
            id += n;
        }
        return true;
    }

    // Add of each id of a clear span (see SpanClear), positive ids: whole words at a time.
    // May throw std::bad_alloc, and then changes nothing.
    void AddSpan(int kind, int first, int count) {
        Entry& e = entries_[EntryOf(kind)];
        Page& page = PageFor(e, first >> kPageShift);
        for (int id = first; id < first + count;) {
            const int n = std::min(64 - (id & 63), first + count - id);
            page.bits[(id & kPageMask) >> 6] |= SpanMask(id, n);
            page.count += n;
            id += n;
        }
        int& highest = highest_[EntryOf(kind)];
        if (first + count - 1 > highest) highest = first + count - 1;
    }

    void Remove(int kind, int id) noexcept {
        if (id <= 0) return;
        Entry& e = entries_[EntryOf(kind)];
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
        int& highest = highest_[EntryOf(kind)];
        if (id != highest) return;
        // No id above the removed one is present: look below it in its page, else in the
        // highest page left holding one.
        if (page != nullptr) {
            highest = HighestIn(p, *page, (id & kPageMask) >> 6);
            return;
        }
        highest = 0;
        for (auto top = e.pages.rbegin(); top != e.pages.rend(); ++top) {
            if (top->second->count == 0) continue;
            highest = HighestIn(top->first, *top->second, kWords - 1);
            break;
        }
    }

    static std::uint64_t SpanMask(int id, int n) {
        return (n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1) << (id & 63);
    }

    // Whether id lies above every id of the kind's entry: no element of that kind and id
    // is stored.
    bool Above(int kind, int id) const { return id > highest_[EntryOf(kind)]; }

    void Fill(int* maxIdsGeom, int* maxIdsTopo) const {
        for (int k = 0; k < 16; ++k) {
            if (maxIdsTopo != nullptr) maxIdsTopo[k] = highest_[k];
            if (maxIdsGeom != nullptr) maxIdsGeom[k] = highest_[16 + k];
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
        std::map<int, int> shared;  // id -> further elements holding it
        int lastPage = -1;          // the page last added to, which new ids mostly go to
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
    int* highest_;  // by entry, 0 while none is present
};

// Past the inline slots an element is found by direct index. Each id-array entry keeps
// pages of element pointers, position id mod the page size in page id / the page size, for
// one kind: the first that came to the entry. What has no position of its own goes to the
// overflow, ordered by kind and id: ids of 0 and below, ids far beyond the pages or in
// pages too sparse to pay for, a second element under one kind and id, and the other kinds
// of a shared entry. Slot s of such a table is its s-th live element, in entry, page and
// position order and then in overflow order; a walk over the slots asks for them one
// after another, so the last answer is kept to go on from.
class znElHash::Direct {
  public:
    // Ids per page of element pointers.
    static constexpr int kSpan = 512;
    Direct() = default;
    Direct(const Direct&) = delete;
    Direct& operator=(const Direct&) = delete;
    ~Direct() {
        for (Entry& e : entries_) {
            for (znElem** page : e.pages)
                FreePage(page);
        }
    }

    // From now on every change of a page list is published to lanes (the table's), which
    // start out as this index stands; null stops it and leaves lanes without pages.
    void Publish(Lane* lanes) noexcept {
        if (lanes == nullptr && lanes_ != nullptr) {
            for (int k = 0; k < 32; ++k)
                lanes_[k] = Lane{};
        }
        lanes_ = lanes;
        for (int k = 0; k < 32; ++k)
            PublishEntry(k);
    }

    // The element stored under that kind and id that carries them now, or null.
    znElem* Find(int kind, int id) const {
        const Entry& e = entries_[EntryOf(kind)];
        if (znElem* const* cell = Cell(e, kind, id)) {
            znElem* x = *cell;
            if (x != nullptr && x->Id() == id) return x;
        }
        if (e.overflow == 0) return nullptr;
        const auto range = overflow_.equal_range(Key(kind, id));
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second->Id() == id && it->second->Type() == kind) return it->second;
        }
        return nullptr;
    }

    // Whether the element itself is stored under that kind and id.
    bool Holds(int kind, int id, const znElem* elem) const {
        const Entry& e = entries_[EntryOf(kind)];
        if (znElem* const* cell = Cell(e, kind, id); cell != nullptr && *cell == elem) return true;
        if (e.overflow == 0) return false;
        const auto range = overflow_.equal_range(Key(kind, id));
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == elem) return true;
        }
        return false;
    }

    // Stores the element under that kind and id. May throw std::bad_alloc, and then
    // stores nothing (a page or a longer page list may stay, empty).
    void Add(znElem* elem, int kind, int id) {
        Entry& e = entries_[EntryOf(kind)];
        cursor_.rank = 0;
        if (znElem** cell = Reserve(e, kind, id); cell != nullptr && *cell == nullptr) {
            *cell = elem;
            e.counts[static_cast<std::size_t>(id >> kShift)] += 1;
            e.inPages += 1;
        } else {
            overflow_.emplace(Key(kind, id), elem);
            e.overflow += 1;
        }
        live_ += 1;
    }

    // The page positions of ids first to first + count - 1 (ids of one page), making the
    // page when the entry may have it, when every one of them is free; else null, and the
    // elements go one by one. May throw std::bad_alloc, and then stores nothing (a page or
    // a longer page list may stay, empty).
    znElem** SpanCells(int kind, int first, int count) {
        znElem** cell = Reserve(entries_[EntryOf(kind)], kind, first);
        if (cell == nullptr) return nullptr;
        for (int k = 0; k < count; ++k) {
            if (cell[k] != nullptr) return nullptr;
        }
        return cell;
    }
    // The free page position for that kind and id in a page the entry has already; else
    // null. Makes nothing, so it cannot fail.
    znElem** FreeCell(int kind, int id) {
        znElem** cell = Cell(entries_[EntryOf(kind)], kind, id);
        return cell != nullptr && *cell == nullptr ? cell : nullptr;
    }
    // Add of elements of that kind with the ids of cells given by SpanCells.
    void FillSpan(znElem** cell, znElem* const* elems, int kind, int first, int count) noexcept {
        Entry& e = entries_[EntryOf(kind)];
        cursor_.rank = 0;
        std::copy(elems, elems + count, cell);
        e.counts[static_cast<std::size_t>(first >> kShift)] += count;
        e.inPages += count;
        live_ += count;
    }

    // Where the element is kept under that kind and id: its page position or its
    // overflow entry; null when it is not there.
    znElem** Holder(const znElem* elem, int kind, int id) noexcept {
        Entry& e = entries_[EntryOf(kind)];
        if (znElem** cell = Cell(e, kind, id); cell != nullptr && *cell == elem) return cell;
        if (e.overflow == 0) return nullptr;
        for (auto [it, end] = overflow_.equal_range(Key(kind, id)); it != end; ++it) {
            if (it->second == elem) return &it->second;
        }
        return nullptr;
    }

    // Takes the element out from under that kind and id; false when it is not there.
    bool Erase(const znElem* elem, int kind, int id) noexcept {
        Entry& e = entries_[EntryOf(kind)];
        if (znElem** cell = Cell(e, kind, id); cell != nullptr && *cell == elem) {
            *cell = nullptr;
            e.counts[static_cast<std::size_t>(id >> kShift)] -= 1;
            e.inPages -= 1;
        } else {
            if (e.overflow == 0) return false;
            const auto range = overflow_.equal_range(Key(kind, id));
            auto it = range.first;
            while (it != range.second && it->second != elem)
                ++it;
            if (it == range.second) return false;
            overflow_.erase(it);
            e.overflow -= 1;
        }
        cursor_.rank = 0;
        live_ -= 1;
        return true;
    }

    // Frees the pages left empty; an entry without pages takes the next kind that comes.
    // Pages are kept while elements come and go between rebuilds: undoing and redoing
    // would otherwise free and make them again and again.
    void Sweep() noexcept {
        cursor_.rank = 0;
        for (Entry& e : entries_) {
            for (std::size_t p = 0; p < e.pages.size(); ++p) {
                if (e.pages[p] == nullptr || e.counts[p] != 0) continue;
                FreePage(e.pages[p]);
                e.pages[p] = nullptr;
                e.pageCount -= 1;
            }
            if (e.pageCount == 0) {
                e.pages = {};
                e.counts = {};
                e.claimed = false;
            }
            PublishEntry(static_cast<int>(&e - entries_));
        }
    }

    template <class Fn>
    void ForEach(Fn fn) const {
        for (const Entry& e : entries_) {
            if (e.inPages == 0) continue;
            for (std::size_t p = 0; p < e.pages.size(); ++p) {
                if (e.counts[p] == 0) continue;
                for (int i = 0; i < kPage; ++i) {
                    if (e.pages[p][i] != nullptr) fn(e.pages[p][i]);
                }
            }
        }
        for (const auto& [key, elem] : overflow_)
            fn(elem);
    }

    // The s-th live element (s from 1), or null past the last.
    znElem* Nth(int s) const {
        if (s > live_) return nullptr;
        Cursor& c = cursor_;
        if (c.rank == 0 || s < c.rank || s - c.rank > kPage) {
            Seek(s);
        } else {
            while (c.rank < s)
                Advance();
        }
        return c.overflow ? c.it->second : entries_[c.entry].pages[c.page][c.pos];
    }

  private:
    static constexpr int kShift = 9;
    static_assert(kShift == kLaneShift);
    static constexpr int kPage = 1 << kShift;
    static_assert(kPage == kSpan);
    static constexpr int kMask = kPage - 1;
    // Pages an entry may take whatever their fill, and the fewest elements a page holds on
    // average (1 in kSparse) before a further page is given; page lists may reach
    // kFreeList pages whatever the entry holds, and four times the pages it has past that.
    static constexpr int kFreePages = 32;
    static constexpr int kSparse = 32;
    static constexpr std::size_t kFreeList = 1 << 14;

    struct Entry {
        bool claimed = false;  // the pages hold elements of `kind`
        int kind = 0;
        std::vector<znElem**> pages;  // by id / kPage; null where none was needed
        std::vector<int> counts;      // live elements of each page
        int pageCount = 0;
        int inPages = 0;
        int overflow = 0;
    };
    using Overflow = std::multimap<std::uint64_t, znElem*>;
    // Where the last slot asked for lies: a page position or an overflow element.
    struct Cursor {
        int rank = 0;  // 0: none kept
        int entry = 0;
        std::size_t page = 0;
        int pos = 0;
        bool overflow = false;
        Overflow::const_iterator it;
    };

    static std::uint64_t Key(int kind, int id) {
        return std::uint64_t{static_cast<std::uint32_t>(kind)} << 32 | static_cast<std::uint32_t>(id);
    }

    static znElem* const* Cell(const Entry& e, int kind, int id) {
        if (!e.claimed || e.kind != kind || id <= 0) return nullptr;
        const auto p = static_cast<std::size_t>(id >> kShift);
        if (p >= e.pages.size() || e.pages[p] == nullptr) return nullptr;
        return e.pages[p] + (id & kMask);
    }
    static znElem** Cell(Entry& e, int kind, int id) {
        return const_cast<znElem**>(Cell(static_cast<const Entry&>(e), kind, id));
    }

    // The page position for that kind and id, making its page when the entry may have it;
    // null when the element goes to the overflow.
    znElem** Reserve(Entry& e, int kind, int id) {
        if (id <= 0 || (e.claimed && e.kind != kind)) return nullptr;
        const auto p = static_cast<std::size_t>(id >> kShift);
        if (p < e.pages.size() && e.pages[p] != nullptr) return e.pages[p] + (id & kMask);
        if (p >= e.pages.size() && p >= kFreeList + 4 * static_cast<std::size_t>(e.pageCount)) {
            return nullptr;
        }
        if (e.pageCount >= kFreePages &&
            static_cast<std::int64_t>(e.inPages) * kSparse <
                static_cast<std::int64_t>(e.pageCount) * kPage) {
            return nullptr;
        }
        // The counts first: every page listed has its count, even when growing the page
        // list fails.
        if (p >= e.pages.size()) {
            e.counts.resize(p + 1, 0);
            e.pages.resize(p + 1, nullptr);
            // The list may have moved, and the page below may fail to come.
            PublishEntry(static_cast<int>(&e - entries_));
        }
        e.pages[p] = NewPage();
        e.pageCount += 1;
        e.claimed = true;
        e.kind = kind;
        PublishEntry(static_cast<int>(&e - entries_));
        return e.pages[p] + (id & kMask);
    }

    // An entry's lane answers only where Cell would: a claimed entry, its kind, its pages.
    void PublishEntry(int k) noexcept {
        if (lanes_ == nullptr) return;
        const Entry& e = entries_[k];
        Lane& lane = lanes_[k];
        if (!e.claimed) {
            lane = Lane{};
            return;
        }
        lane.pages = e.pages.data();
        lane.pageCount = static_cast<std::uint32_t>(e.pages.size());
        lane.kind = e.kind;
    }

    // Pages come from their own pool, whose blocks fill slabs of the pools' range: a large
    // model's thousands of pages would otherwise be as many heap blocks, each faulting in
    // its own small pages, and a rebuild finds the pages the last model gave back. A new
    // page is zeroed. Throws std::bad_alloc when memory is exhausted.
    static znElem** NewPage() {
        void* page = nullptr;
        try {
            page = znElHashPagePool().Alloc(sizeof(znElem*) * kPage);
        } catch (const znErrNoMemory&) {
            throw std::bad_alloc();
        }
        std::memset(page, 0, sizeof(znElem*) * kPage);
        return static_cast<znElem**>(page);
    }
    static void FreePage(znElem** page) noexcept { znElHashPagePool().Free(page); }

    // Puts the cursor on the s-th live element, skipping whole entries and pages by their
    // counts.
    void Seek(int s) const {
        Cursor& c = cursor_;
        int left = s;
        for (int k = 0; k < 32; ++k) {
            const Entry& e = entries_[k];
            if (left > e.inPages) {
                left -= e.inPages;
                continue;
            }
            for (std::size_t p = 0; p < e.pages.size(); ++p) {
                if (left > e.counts[p]) {
                    left -= e.counts[p];
                    continue;
                }
                for (int i = 0;; ++i) {
                    if (e.pages[p][i] != nullptr && --left == 0) {
                        c = Cursor{s, k, p, i, false, {}};
                        return;
                    }
                }
            }
        }
        c = Cursor{s, 0, 0, 0, true, std::next(overflow_.begin(), left - 1)};
    }

    // Moves the cursor on to the next live element; there is one.
    void Advance() const {
        Cursor& c = cursor_;
        c.rank += 1;
        if (c.overflow) {
            ++c.it;
            return;
        }
        int i = c.pos + 1;
        for (int k = c.entry; k < 32; ++k) {
            const Entry& e = entries_[k];
            for (std::size_t p = k == c.entry ? c.page : 0; p < e.pages.size(); ++p) {
                if (e.counts[p] != 0) {
                    for (; i < kPage; ++i) {
                        if (e.pages[p][i] != nullptr) {
                            c.entry = k;
                            c.page = p;
                            c.pos = i;
                            return;
                        }
                    }
                }
                i = 0;
            }
            i = 0;
        }
        c.overflow = true;
        c.it = overflow_.begin();
    }

    Entry entries_[32];
    Lane* lanes_ = nullptr;
    Overflow overflow_;
    int live_ = 0;
    mutable Cursor cursor_;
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
    : size_(0),
      live_(0),
      deleted_(0),
      ids_(new IdIndex(highest_)),
      direct_(nullptr),
      clearedAt_(znAtHash::TemporaryMarks()),
      temporariesIn_(false),
      inline_(),
      inlineKeys_() {
    SetSlotCount(kInlineSlots);
}

znElHash::~znElHash() {
    delete direct_;
    delete ids_;
}

bool znElHash::MayHoldTemporaries() const {
    return temporariesIn_ || clearedAt_ != znAtHash::TemporaryMarks();
}

void znElHash::NoteTemporaries(const znElem* elem) {
    const znAtHash* table = elem->AttrTable();
    if (table != nullptr && table->HasTemporaries()) temporariesIn_ = true;
}

template <class Fn>
void znElHash::ForEachLive(Fn fn) const {
    if (direct_ != nullptr) {
        direct_->ForEach(fn);
        return;
    }
    for (int s = 1; s < kInlineSlots; ++s) {
        if (IsLive(inline_[s])) fn(inline_[s]);
    }
}

// The clearing walk goes through the table itself: the removals change attribute tables
// and the history, never the element table.
void znElHash::ClearAllTemporaries() {
    const std::uint64_t marks = znAtHash::TemporaryMarks();
    ForEachLive(ClearTemporaries);
    clearedAt_ = marks;
    temporariesIn_ = false;
}

namespace {

// The 32-bit key of an element: its id and kind side by side, wrapped at 32 bits.
std::uint32_t Key(int kind, int id) {
    return (static_cast<std::uint32_t>(id) * 64u + static_cast<std::uint32_t>(kind)) * 4u;
}

}  // namespace

int znElHash::Start(int kind, int id, int n) {
    return static_cast<int>(Key(kind, id) % static_cast<std::uint32_t>(n - 1) + 1);
}

std::uint32_t znElHash::SlotKey(int kind, int id) {
    return Key(kind, id);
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

void znElHash::SetSlotCount(int n) {
    size_ = n;
    for (int r = 0; r < 8; ++r)
        strides_[r] = static_cast<std::uint8_t>(Stride(r, n));
}

znElem* znElHash::SlotAt(int s) const {
    ZN_ASSERT(0 < s && s < size_, "znElHash", 120);
    if (direct_ != nullptr) return direct_->Nth(s);
    return IsLive(inline_[s]) ? inline_[s] : nullptr;
}

znElHash::Probe znElHash::Walk(int kind, int id, const znElem* elem) const {
    Probe r;
    const int last = size_ - 1;
    const std::uint32_t key = SlotKey(kind, id);
    int s = Start(kind, id, size_);
    const int stride = strides_[s % 8];
    for (int visited = 0; visited < last; ++visited) {
        znElem* slot = inline_[s];
        if (slot == nullptr) {
            if (r.free < 0) r.free = s;
            return r;
        }
        if (slot == Deleted()) {
            if (r.free < 0) r.free = s;
        } else if (elem != nullptr ? slot == elem
                                   : inlineKeys_[s] == key && slot->Id() == id && slot->Type() == kind) {
            r.match = s;
            return r;
        }
        s = Next(s, stride, last);
    }
    r.exhausted = true;
    return r;
}

znElem* znElHash::FindRest(int kind, int id) const {
    // A new element's id is looked up before it is given out: such a miss would walk the
    // probe to its end. With an empty slot left, which every probe reaches, the walk could
    // not have failed either.
    if (id > 0 && HasEmptySlot() && ids_->Above(kind, id)) return nullptr;
    if (direct_ != nullptr) {
        // Every probe of a table without an empty slot would be exhausted.
        if (znElem* found = direct_->Find(kind, id)) return found;
        if (!HasEmptySlot()) throw znErrOverflow("znElHash", 168);
        return nullptr;
    }
    const Probe r = Walk(kind, id, nullptr);
    if (r.match >= 0) return inline_[r.match];
    if (r.exhausted) throw znErrOverflow("znElHash", 168);
    return nullptr;
}

znElHash::Vacancy znElHash::Seek(int kind, int id, const znElem* elem) const {
    Vacancy v;
    v.kind_ = kind;
    v.id_ = id;
    v.elem_ = elem;
    if (direct_ != nullptr) {
        // A new element's id lies above every id of its entry: nothing is stored under it,
        // the element itself included, and the page cell it will take need not be read
        // twice.
        if (id > 0 && ids_->Above(kind, id)) {
            if (!HasEmptySlot()) throw znErrOverflow("znElHash", 168);
            return v;
        }
        if (direct_->Find(kind, id) != nullptr) {
            v.taken_ = true;
            return v;
        }
        if (!HasEmptySlot()) throw znErrOverflow("znElHash", 168);
        v.stored_ = direct_->Holds(kind, id, elem);
        return v;
    }
    const int last = size_ - 1;
    const std::uint32_t key = SlotKey(kind, id);
    int s = Start(kind, id, size_);
    const int stride = strides_[s % 8];
    // Find stops at a stored element of the key; Insert, which probes the same slots,
    // looks for the element itself, which can only be there under a key it no longer has.
    for (int visited = 0; visited < last; ++visited) {
        const znElem* slot = inline_[s];
        if (slot == nullptr) {
            if (v.free_ < 0) v.free_ = s;
            return v;
        }
        if (slot == Deleted()) {
            if (v.free_ < 0) v.free_ = s;
        } else if (inlineKeys_[s] == key && slot->Id() == id && slot->Type() == kind) {
            v.taken_ = true;
            return v;
        } else if (slot == elem) {
            v.stored_ = true;
        }
        s = Next(s, stride, last);
    }
    throw znErrOverflow("znElHash", 168);
}

namespace {

// A watch (znChangeWatch.h) is told out of line: the table's own paths stay as they were
// while none is installed.
[[gnu::cold, gnu::noinline]] void TellEntering(const znElHash& table, const znElem& elem, int kind,
                                              int id) {
    zn_ChangeWatch->Entering(table, elem, kind, id);
}

[[gnu::cold, gnu::noinline]] void TellLeaving(const znElHash& table, const znElem& elem) {
    zn_ChangeWatch->Leaving(table, elem);
}

}  // namespace

int znElHash::InsertAt(znElem* elem, const Vacancy& at) {
    ZN_ASSERT(elem != nullptr && elem == at.elem_ && !at.taken_ && elem->Type() == at.kind_ &&
                  elem->Id() == at.id_,
              "znElHash", 220);
    if (zn_ChangeWatch != nullptr) [[unlikely]]
        TellEntering(*this, *elem, at.kind_, at.id_);
    if (direct_ != nullptr) {
        if (at.stored_) return 0;
        if (live_ == size_ - 1) throw znErrOverflow("znElHash", 237);
        return PlaceDirect(elem, at.kind_, at.id_, 245, true);
    }
    Probe r;
    r.match = at.stored_ ? 0 : -1;
    r.free = at.free_;
    return Place(elem, r);
}

int znElHash::Insert(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znElHash", 220);
    const int kind = elem->Type();
    const int id = elem->Id();
    if (zn_ChangeWatch != nullptr) [[unlikely]]
        TellEntering(*this, *elem, kind, id);
    if (direct_ != nullptr) {
        if (direct_->Holds(kind, id, elem)) return 0;
        if (live_ == size_ - 1) throw znErrOverflow("znElHash", 237);
        return PlaceDirect(elem, kind, id, 245, true);
    }
    // The whole probe is searched for the element before a deleted slot is reused, so an
    // element is never stored twice.
    return Place(elem, Walk(kind, id, elem));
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
    const bool reused = inline_[r.free] == Deleted();
    inline_[r.free] = elem;
    inlineKeys_[r.free] = SlotKey(elem->Type(), elem->Id());
    live_ += 1;
    entryLive_[EntryOf(elem->Type())] += 1;
    if (reused) {
        deleted_ -= 1;
    } else {
        ResizeIfDue();
    }
    return 1;
}

// The direct index has no probe to meet a deleted slot on: the element takes an empty slot,
// and a deleted one only when no empty slot is left, as the end of every probe would.
int znElHash::PlaceDirect(znElem* elem, int kind, int id, int memoryLine, bool resize) {
    try {
        ids_->Add(kind, id);
    } catch (const std::bad_alloc&) {
        throw znErrNoMemory("znElHash", memoryLine);
    }
    try {
        direct_->Add(elem, kind, id);
    } catch (const std::bad_alloc&) {
        ids_->Remove(kind, id);
        throw znErrNoMemory("znElHash", memoryLine);
    }
    NoteTemporaries(elem);
    const bool reused = !HasEmptySlot();
    live_ += 1;
    entryLive_[EntryOf(kind)] += 1;
    if (reused) {
        deleted_ -= 1;
    } else if (resize) {
        ResizeIfDue();
    }
    return 1;
}

bool znElHash::InsertNewest(znElem* elem, int kind, int id) {
    // Told even where the element then goes by Insert, which tells again. The work is a
    // call of its own, reached by a jump while no watch is installed: a call here would
    // cost every insertion the saving of registers.
    if (zn_ChangeWatch != nullptr) [[unlikely]]
        TellEntering(*this, *elem, kind, id);
    return PlaceNewest(elem, kind, id);
}

bool znElHash::PlaceNewest(znElem* elem, int kind, int id) {
    // What Seek and InsertAt would find and refuse, asked without probing: nothing is stored
    // under an id above every id of its entry, and their refusals are left to them. Nor is
    // a resize the element would call for made here: the element carries its id only after
    // the call, and a rebuild files every element under the id it carries (a table grown
    // ahead of a build shrinks back with the first element while it holds few).
    if (direct_ == nullptr || id <= 0 || !ids_->Above(kind, id) || !HasEmptySlot() ||
        live_ == size_ - 1 || !ids_->PageAtHand(kind, id) || ResizeDue(live_ + 1))
        return false;
    znElem** cell = direct_->FreeCell(kind, id);
    if (cell == nullptr) return false;
    ids_->Add(kind, id);
    direct_->FillSpan(cell, &elem, kind, id, 1);
    NoteTemporaries(elem);
    live_ += 1;
    entryLive_[EntryOf(kind)] += 1;
    return true;
}

void znElHash::Put(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znElHash", 290);
    const int kind = elem->Type();
    if (zn_ChangeWatch != nullptr) [[unlikely]]
        TellEntering(*this, *elem, kind, elem->Id());
    if (direct_ != nullptr) {
        if (live_ == size_ - 1) throw znErrOverflow("znElHash", 303);
        PlaceDirect(elem, kind, elem->Id(), 298, false);
        return;
    }
    const int last = size_ - 1;
    const std::uint32_t key = SlotKey(kind, elem->Id());
    int s = Start(kind, elem->Id(), size_);
    const int stride = strides_[s % 8];
    for (int visited = 0; visited < last; ++visited) {
        if (!IsLive(inline_[s])) {
            try {
                ids_->Add(elem->Type(), elem->Id());
            } catch (const std::bad_alloc&) {
                throw znErrNoMemory("znElHash", 298);
            }
            NoteTemporaries(elem);
            if (inline_[s] == Deleted()) deleted_ -= 1;
            inline_[s] = elem;
            inlineKeys_[s] = key;
            live_ += 1;
            entryLive_[EntryOf(kind)] += 1;
            return;
        }
        s = Next(s, stride, last);
    }
    throw znErrOverflow("znElHash", 303);
}

void znElHash::PutRun(znElem* const* elems, int count) {
    if (count <= 0) return;
    const int kind = elems[0]->Type();
    const int first = elems[0]->Id();
    bool run = direct_ != nullptr && first > 0 && count <= INT_MAX - first;
    for (int k = 0; run && k < count; ++k)
        run = elems[k]->Type() == kind && elems[k]->Id() == first + k;
    if (!run) {
        for (int k = 0; k < count; ++k)
            Put(elems[k]);
        return;
    }
    PutNumberedRun(elems, count, kind, first);
}

void znElHash::PutNumberedRun(znElem* const* elems, int count, int kind, int first) {
    if (count <= 0) return;
    for (int k = 0; k < count; ++k)
        ZN_ASSERT(elems[k]->Type() == kind && elems[k]->Id() == first + k, "znElHash", 330);
    if (direct_ == nullptr || first <= 0 || count > INT_MAX - first) {
        for (int k = 0; k < count; ++k)
            Put(elems[k]);
        return;
    }
    // Spans within one page of the direct index, which lies within one page of the id
    // index: each stored whole, with the same counts and failures as the Puts of its
    // elements, or else element by element.
    for (int k = 0; k < count;) {
        const int id = first + k;
        const int room = size_ - 1 - live_;
        const int n = std::min({count - k, Direct::kSpan - (id & (Direct::kSpan - 1)), std::max(room, 1)});
        znElem** cell = nullptr;
        if (room > 0) {
            try {
                cell = ids_->SpanClear(kind, id, n) ? direct_->SpanCells(kind, id, n) : nullptr;
            } catch (const std::bad_alloc&) {
                throw znErrNoMemory("znElHash", 298);
            }
        }
        if (cell == nullptr) {
            for (int j = k; j < k + n; ++j)
                Put(elems[j]);
            k += n;
            continue;
        }
        try {
            ids_->AddSpan(kind, id, n);
        } catch (const std::bad_alloc&) {
            throw znErrNoMemory("znElHash", 298);
        }
        if (zn_ChangeWatch != nullptr) [[unlikely]] {
            for (int j = k; j < k + n; ++j)
                TellEntering(*this, *elems[j], kind, first + j);
        }
        direct_->FillSpan(cell, elems + k, kind, id, n);
        for (int j = k; j < k + n; ++j)
            NoteTemporaries(elems[j]);
        // Past the empty slots, each element takes the place of a deleted one.
        const int empty = std::max(0, size_ - 1 - live_ - deleted_);
        deleted_ -= std::max(0, n - empty);
        live_ += n;
        entryLive_[EntryOf(kind)] += n;
        k += n;
    }
}

znElem** znElHash::Holder(const znElem* elem) {
    if (direct_ != nullptr) return direct_->Holder(elem, elem->Type(), elem->Id());
    const Probe r = Walk(elem->Type(), elem->Id(), elem);
    return r.match >= 0 ? &inline_[r.match] : nullptr;
}

bool znElHash::ExchangeIds(znElem* a, znElem* b) {
    if (a == b || a->Type() != b->Type()) return false;
    znElem** ha = Holder(a);
    znElem** hb = Holder(b);
    if ((ha == nullptr) != (hb == nullptr)) return false;
    if (zn_ChangeWatch != nullptr) [[unlikely]]
        zn_ChangeWatch->Trading(*this, *a, *b);
    if (ha != nullptr) {
        *ha = b;
        *hb = a;
    }
    const int id = a->Id();
    a->SetId(b->Id());
    b->SetId(id);
    return true;
}

int znElHash::Remove(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znElHash", 350);
    // As InsertNewest.
    if (zn_ChangeWatch != nullptr) [[unlikely]]
        TellLeaving(*this, *elem);
    return Take(elem);
}

int znElHash::Take(znElem* elem) {
    const int kind = elem->Type();
    const int id = elem->Id();
    // With an empty slot left, which every probe reaches, an element of an entry without
    // live elements would be answered absent by the walk as well.
    int& entryLive = entryLive_[EntryOf(kind)];
    if (entryLive == 0 && HasEmptySlot()) return 0;
    if (direct_ != nullptr) {
        if (!direct_->Erase(elem, kind, id)) {
            if (!HasEmptySlot()) throw znErrOverflow("znElHash", 366);
            return 0;
        }
    } else {
        const Probe r = Walk(kind, id, elem);
        if (r.match < 0) {
            if (r.exhausted) throw znErrOverflow("znElHash", 366);
            return 0;
        }
        inline_[r.match] = Deleted();
    }
    ids_->Remove(kind, id);
    live_ -= 1;
    entryLive -= 1;
    deleted_ += 1;
    ResizeIfDue();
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
    if (clear && MayHoldTemporaries()) ClearAllTemporaries();
    ids_->Fill(maxIdsGeom, maxIdsTopo);
    return 0;
}

int znElHash::Rebuild(int m, int clear, int* maxIdsGeom, int* maxIdsTopo) {
    // Everything that can fail comes before the first change, so that a failure leaves
    // the table as it was: the direct index of a table leaving the inline slots, the copy
    // of the inline slots rebuilt into themselves and, when temporaries are cleared, the
    // visit, whose attribute removals may throw.
    std::unique_ptr<Direct> grown;
    if (m != kInlineSlots && direct_ == nullptr) {
        try {
            grown = std::make_unique<Direct>();
            for (int s = 1; s < kInlineSlots; ++s) {
                if (IsLive(inline_[s])) grown->Add(inline_[s], inline_[s]->Type(), inline_[s]->Id());
            }
        } catch (const std::bad_alloc&) {
            throw znErrNoMemory("znElHash", 453);
        }
    }
    std::unique_ptr<znElem*[]> inlineCopy;
    if (m == kInlineSlots && direct_ == nullptr) {
        inlineCopy.reset(new (std::nothrow) znElem*[kInlineSlots]);
        if (!inlineCopy) throw znErrNoMemory("znElHash", 453);
        std::copy(inline_, inline_ + kInlineSlots, inlineCopy.get());
    }
    if (clear) ClearAllTemporaries();
    // The highest ids are kept by kind as elements come and go.
    if (maxIdsGeom != nullptr || maxIdsTopo != nullptr) ids_->Fill(maxIdsGeom, maxIdsTopo);

    std::fill(inlineKeys_, inlineKeys_ + kInlineSlots, 0u);
    SetSlotCount(m);
    deleted_ = 0;
    if (grown) {
        std::fill(inline_, inline_ + kInlineSlots, nullptr);
        direct_ = grown.release();
        direct_->Publish(lanes_);
        return 1;
    }
    if (m != kInlineSlots) {
        direct_->Sweep();
        return 1;
    }
    // Into the inline slots, each element at the first empty slot of its probe.
    std::fill(inline_, inline_ + kInlineSlots, nullptr);
    const int last = m - 1;
    int placed = 0;
    auto place = [&](znElem* elem) {
        const int kind = elem->Type();
        const int id = elem->Id();
        int s = Start(kind, id, m);
        const int stride = strides_[s % 8];
        while (inline_[s] != nullptr)
            s = Next(s, stride, last);
        inline_[s] = elem;
        inlineKeys_[s] = SlotKey(kind, id);
        ++placed;
    };
    if (inlineCopy) {
        for (int f = 1; f < kInlineSlots; ++f) {
            if (IsLive(inlineCopy[f])) place(inlineCopy[f]);
        }
    } else {
        direct_->ForEach(place);
        direct_->Publish(nullptr);
        delete direct_;
        direct_ = nullptr;
    }
    live_ = placed;
    return 1;
}
