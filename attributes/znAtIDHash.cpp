// The Id hash of the exchange writer.
#include "znAtIDHash.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "znAtScene.h"
#include "znElHash.h"
#include "znError.h"
#include "znModel.h"
#include "znSceneAttrModule.h"

namespace {

constexpr const char* kUnit = "znAtIDHash";
constexpr int kLineFindOverflow = 233;
constexpr int kLineInsertOverflow = 281;
constexpr int kLineShared = 262;
constexpr int kLineNoMemory = 402;
constexpr int kNewLength = 8;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int KindOf(std::int32_t key) {
    return static_cast<int>(static_cast<std::uint32_t>(key) >> 24);
}

int IndexOf(std::int32_t key) {
    return static_cast<int>(static_cast<std::uint32_t>(key) & 0xFFFFFFu);
}

}  // namespace

// A name's walk through slots 3 .. n - 1 of a table of n ints: from its hash slot, a
// step at a time, round the ring. The step comes from a second, well-mixed hash of the
// base name. The hash slot alone takes a name's bytes as a number, so names that differ
// in their last digits start in neighbouring slots; walking one slot at a time, they
// would pile up into long runs that every later walk has to pass. Names with the same
// base name share start and step, so they are met in the order they were stored.
struct znAtIDHash::Walk {
    int n = 0;
    int start = 0;
    int step = 1;

    int Next(int c) const {
        c += step;
        return c >= n ? c - (n - 3) : c;
    }
};

namespace {

std::uint64_t MixBase(const char* name, int base) {
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = static_cast<std::uint64_t>(base) * kOdd;
    for (int i = 0; i < base; i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, name + i, static_cast<std::size_t>(std::min(8, base - i)));
        h = (h ^ w) * kOdd;
        h ^= h >> 29;
    }
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

// How many steps the walk takes from its start to slot c, which lies on it. Keys mostly
// sit a step or two from their start; a long run is counted with the step's inverse.
int StepsTo(int c, int start, int step, int n) {
    constexpr int kShortWalk = 16;
    int s = start;
    for (int i = 0; i < kShortWalk; ++i) {
        if (s == c) return i;
        s += step;
        if (s >= n) s -= n - 3;
    }
    const std::int64_t slots = n - 3;
    // The inverse of the step modulo the slot count, by the extended Euclid.
    std::int64_t r0 = slots, r1 = step, t0 = 0, t1 = 1;
    while (r1 != 0) {
        const std::int64_t q = r0 / r1;
        r0 -= q * r1;
        std::swap(r0, r1);
        t0 -= q * t1;
        std::swap(t0, t1);
    }
    const std::int64_t inverse = (t0 % slots + slots) % slots;
    const std::int64_t distance = ((c - start) % slots + slots) % slots;
    return static_cast<int>(distance * inverse % slots);
}

template <class Table>
const char* EntryName(const znAtData* value, int index) {
    const auto& table = static_cast<const Table&>(*value);
    if (index >= table.Count()) return nullptr;
    const auto& record = table.At(index);
    return record.FreeNext() == 0 ? record.Name() : nullptr;
}

struct TableKind {
    const char* attr;
    bool (*isClass)(const znAtData*);
    const char* (*entry)(const znAtData*, int);
    // The record's storage, or null for an index outside the table.
    const void* (*record)(const znAtData*, int);
};

template <class Table>
const void* RecordOf(const znAtData* value, int index) {
    const auto& table = static_cast<const Table&>(*value);
    return index < table.Count() ? &table.At(index) : nullptr;
}

template <class Table>
bool IsClass(const znAtData* value) {
    return dynamic_cast<const Table*>(value) != nullptr;
}

template <class Table>
constexpr TableKind Kind(const char* attr) {
    return {attr, IsClass<Table>, EntryName<Table>, RecordOf<Table>};
}

// By key kind 1 to 5.
const TableKind kTableKinds[6] = {
    {nullptr, nullptr, nullptr, nullptr},
    Kind<znAtXmlLink>(znSceneAttrModule::kLinkTable),
    Kind<znAtMaterial>(znSceneAttrModule::kMaterialTable),
    Kind<znAtTexture>(znSceneAttrModule::kTextureTable),
    Kind<znAtCamera>(znSceneAttrModule::kCameraTable),
    Kind<znAtLight>(znSceneAttrModule::kLightTable),
};

}  // namespace

// The names of one model's keys. A walk along a probe sequence asks for many names; the
// tables are looked up once for it. The model does not change while the names are used.
class znAtIDHash::Names {
  public:
    explicit Names(const znModel* model) : model_(model) {}

    const char* Of(std::int32_t key) {
        const int kind = KindOf(key);
        const int index = IndexOf(key);
        if (kind >= kLinkKind && kind <= kLightKind) {
            Table(kind);
            return tables_[kind] != nullptr ? kTableKinds[kind].entry(tables_[kind], index) : nullptr;
        }
        const znElHash* elements = model_->ElementTable();
        const znElem* elem = elements != nullptr ? elements->Find(kind, index) : nullptr;
        if (elem == nullptr) return nullptr;
        const znAtDataPtr id = elem->GetAttr("_@UserID");
        if (dynamic_cast<const znAtBytes*>(id.Get()) == nullptr || id->Count() < 1) return nullptr;
        // A user name read from a file may lack its zero: it would run past the value.
        const auto* bytes = static_cast<const char*>(id->Data());
        if (std::memchr(bytes, 0, static_cast<std::size_t>(id->Count())) == nullptr) return nullptr;
        return bytes;
    }

    // A rebuild visits keys in slot order, which is no order of the records: their
    // storage is asked for a few keys ahead of use, and the names once the records are
    // at hand.
    void Prefetch(std::int32_t key) {
        const int kind = KindOf(key);
        if (kind < kLinkKind || kind > kLightKind) return;
        Table(kind);
        if (tables_[kind] == nullptr) return;
        if (const void* record = kTableKinds[kind].record(tables_[kind], IndexOf(key))) {
            __builtin_prefetch(record);
        }
    }
    void PrefetchName(std::int32_t key) {
        const int kind = KindOf(key);
        if (kind < kLinkKind || kind > kLightKind || tables_[kind] == nullptr) return;
        if (const char* name = kTableKinds[kind].entry(tables_[kind], IndexOf(key))) {
            __builtin_prefetch(name);
        }
    }

  private:
    void Table(int kind) {
        if (looked_[kind]) return;
        looked_[kind] = true;
        const znAtDataPtr held = model_->GetAttr(kTableKinds[kind].attr);
        // The model keeps holding the table after this handle goes.
        if (held && kTableKinds[kind].isClass(held.Get())) tables_[kind] = held.Get();
    }

    const znModel* model_;
    bool looked_[6] = {};
    const znAtData* tables_[6] = {};
};


// ---- names ------------------------------------------------------------------------------

int znAtIDHash::BaseLength(const char* name) {
    const int len = static_cast<int>(std::strlen(name));
    int digits = len;
    while (digits > 0 && IsDigit(name[digits - 1]))
        --digits;
    // At least one digit, after " %" that begins after the first byte.
    if (digits == len || digits < 3) return len;
    if (name[digits - 1] != '%' || name[digits - 2] != ' ') return len;
    return digits - 2;
}

std::int64_t znAtIDHash::SuffixNumber(const char* name) {
    const int base = BaseLength(name);
    if (name[base] == '\0') return 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t v = 0;
    for (const char* p = name + base + 2; *p != '\0'; ++p) {
        const int d = *p - '0';
        v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
    }
    return v;
}

bool znAtIDHash::SameBase(const char* a, const char* b) {
    const std::size_t n = static_cast<std::size_t>(std::max(BaseLength(a), BaseLength(b)));
    return std::strncmp(a, b, n) == 0;
}

int znAtIDHash::HashSlot(const char* name, int n) {
    return HashBase(name, BaseLength(name), n);
}

int znAtIDHash::Remainder::Hash(const char* name, int base) const {
    // (h * 256 + b) mod d for every byte: h stays below 2^31, so four bytes can be taken
    // in before the remainder must be, which gives the same remainder.
    std::uint64_t h = 0;
    int i = 0;
    for (; i + 4 <= base; i += 4) {
        for (int j = 0; j < 4; ++j)
            h = h * 256 + static_cast<unsigned char>(name[i + j]);
        h = Of(h);
    }
    for (; i < base; ++i)
        h = h * 256 + static_cast<unsigned char>(name[i]);
    return static_cast<int>(Of(h));
}

int znAtIDHash::HashBase(const char* name, int base, int n) {
    return Remainder(n - 3).Hash(name, base) + 3;
}

const char* znAtIDHash::GetName(const znModel* model, std::int32_t key) {
    return Names(model).Of(key);
}

// Steps sharing no factor with the slot count, so that a walk meets every slot once
// before it comes back; slot counts are odd but need not be prime (125 of 128 ints). A
// name takes one of them by its mixed hash.
znAtIDHash::Ring::Ring(int length) : n(length), slots(n - 3) {
    const int count = n - 3;
    for (std::size_t i = 0; i < step.size(); ++i) {
        // Spread over the whole range, whatever the slot count.
        std::uint64_t spread = (i + 1) * 0x9E3779B97F4A7C15ull;
        spread ^= spread >> 31;
        int candidate = count <= 2 ? 1 : 1 + static_cast<int>(spread % static_cast<std::uint64_t>(count - 1));
        while (std::gcd(candidate, count) != 1)
            --candidate;
        step[i] = candidate;
    }
}

const znAtIDHash::Ring& znAtIDHash::RingOf(int n) const {
    if (ring_.n != n) ring_ = Ring(n);
    return ring_;
}

znAtIDHash::Walk znAtIDHash::Ring::WalkOf(const char* name, int base) const {
    return {n, slots.Hash(name, base) + 3, Step(MixBase(name, base))};
}

// ---- table ------------------------------------------------------------------------------

std::int32_t* znAtIDHash::Ints() {
    if (RefCount() > 1) throw znErrInvAttr(kUnit, kLineShared);
    return const_cast<std::int32_t*>(static_cast<const std::int32_t*>(Data()));
}

std::int32_t znAtIDHash::Find(const znModel* model, const char* name, int* position) const {
    if (Count() < kNewLength) {
        if (position != nullptr) *position = 0;
        return 0;
    }
    const int base = BaseLength(name);
    Names names(model);
    return FindAlong(names, RingOf(Count()).WalkOf(name, base), name, base, position);
}

std::int32_t znAtIDHash::FindAlong(Names& names, const Walk& walk, const char* name, int base,
                                   int* position) const {
    const int n = walk.n;
    const std::int32_t* slots = static_cast<const std::int32_t*>(Data());
    int c = position != nullptr && *position > 0 ? walk.Next(*position) : walk.start;
    for (int probes = 0; probes < n - 3; ++probes, c = walk.Next(c)) {
        const std::int32_t key = slots[c];
        if (key == 0) {
            if (position != nullptr) *position = 0;
            return 0;
        }
        if (key < 0) continue;
        const char* other = names.Of(key);
        // Most names differ within the given base name; only those that agree there
        // need their own base length.
        if (other == nullptr || std::strncmp(other, name, static_cast<std::size_t>(base)) != 0) {
            continue;
        }
        if (std::strncmp(other, name, static_cast<std::size_t>(std::max(base, BaseLength(other)))) == 0) {
            if (position != nullptr) *position = c;
            return key;
        }
    }
    throw znErrOverflow(kUnit, kLineFindOverflow);
}

int znAtIDHash::Insert(const znModel* model, std::int32_t key) {
    const char* name = GetName(model, key);
    if (name == nullptr || key <= 0) return 0;
    if (Count() < kNewLength) {
        const std::int32_t zeros[kNewLength] = {};
        SetValues(zeros, kNewLength);
    }
    const int n = Count();
    std::int32_t* slots = Ints();
    const Walk walk = RingOf(n).WalkOf(name, BaseLength(name));
    // The whole walk is searched before a deleted slot is reused, so that a key is never
    // stored twice.
    int reuse = 0;
    int c = walk.start;
    for (int probes = 0; probes < n - 3; ++probes, c = walk.Next(c)) {
        const std::int32_t v = slots[c];
        if (v == key) return 0;
        if (v < 0) {
            if (reuse == 0) reuse = c;
            continue;
        }
        if (v != 0) continue;
        if (reuse != 0) break;
        slots[c] = key;
        ++slots[1];
        Resize(model);
        return 1;
    }
    if (reuse == 0) throw znErrOverflow(kUnit, kLineInsertOverflow);
    slots[reuse] = key;
    ++slots[1];
    --slots[2];
    return 1;
}

int znAtIDHash::Resize(const znModel* model) {
    const int n = Count();
    const std::int32_t* old = static_cast<const std::int32_t*>(Data());
    const std::int64_t k = n >= kNewLength ? old[1] : 0;
    const std::int64_t d = n >= kNewLength ? old[2] : 0;
    if (k <= 0) {
        SetValues(nullptr, 0);
        return 1;
    }
    const auto lengthFor = [k] {
        const std::int64_t want = std::min<std::int64_t>(3 * k + 2, 0x7FFFFFFF);
        const int m = znArrayCapacity(static_cast<std::int32_t>(want));
        return m <= 4 ? kNewLength : m;
    };
    int m = 0;
    if (3 * (k + d) >= 2 * std::int64_t{n} - 6) {
        m = lengthFor();
        if (m == n && d == 0) return 0;
    } else {
        if (6 * k >= n - 3) return 0;
        m = lengthFor();
        if (m == n) return 0;
    }
    // Keys of one name must keep their order. They share their walk in the old table as
    // in the new one, so storing every key in the order of its distance from its start
    // in the old table puts each name's keys on the new walk in their old order.
    struct Moving {
        std::int32_t key;
        int steps;
        Walk walk;
    };
    std::vector<Moving> moving;
    std::vector<std::int32_t> fresh;
    std::vector<int> firstOf;
    try {
        moving.reserve(static_cast<std::size_t>(k));
        fresh.assign(static_cast<std::size_t>(m), 0);
    } catch (const std::bad_alloc&) {
        throw znErrNoMemory(kUnit, kLineNoMemory);
    }
    const Ring& oldRing = RingOf(n);
    const Ring newRing(m);
    Names names(model);
    constexpr int kAhead = 8;
    int farthest = 0;
    for (int s = 3; s < n; ++s) {
        if (s + 2 * kAhead < n && old[s + 2 * kAhead] > 0) names.Prefetch(old[s + 2 * kAhead]);
        if (s + kAhead < n && old[s + kAhead] > 0) names.PrefetchName(old[s + kAhead]);
        const std::int32_t key = old[s];
        if (key <= 0) continue;
        const char* name = names.Of(key);
        if (name == nullptr) continue;
        const int base = BaseLength(name);
        const std::uint64_t mixed = MixBase(name, base);
        const int steps = StepsTo(s, oldRing.slots.Hash(name, base) + 3, oldRing.Step(mixed), n);
        farthest = std::max(farthest, steps);
        moving.push_back({key, steps, {m, newRing.slots.Hash(name, base) + 3, newRing.Step(mixed)}});
    }
    // Counted by distance: firstOf[i] is where the keys i steps from their start begin.
    std::vector<const Moving*> order;
    try {
        firstOf.assign(static_cast<std::size_t>(farthest) + 2, 0);
        order.resize(moving.size());
    } catch (const std::bad_alloc&) {
        throw znErrNoMemory(kUnit, kLineNoMemory);
    }
    for (const Moving& one : moving)
        ++firstOf[static_cast<std::size_t>(one.steps) + 1];
    for (std::size_t i = 1; i < firstOf.size(); ++i)
        firstOf[i] += firstOf[i - 1];
    for (const Moving& one : moving)
        order[static_cast<std::size_t>(firstOf[static_cast<std::size_t>(one.steps)]++)] = &one;
    std::int32_t stored = 0;
    for (const Moving* one : order) {
        int c = one->walk.start;
        for (int probes = 0; probes < m - 3; ++probes, c = one->walk.Next(c)) {
            if (fresh[static_cast<std::size_t>(c)] == 0) {
                fresh[static_cast<std::size_t>(c)] = one->key;
                ++stored;
                break;
            }
        }
    }
    fresh[1] = stored;
    SetValues(fresh.data(), m);
    ring_ = newRing;
    return 1;
}

std::unique_ptr<char[]> znAtIDHash::MakeUniqueName(const znModel* model, std::int32_t key,
                                                   const char* name) const {
    if (Count() < kNewLength) return nullptr;
    const int base = BaseLength(name);
    const Walk walk = RingOf(Count()).WalkOf(name, base);
    Names names(model);
    int position = 0;
    std::int64_t count = 0;
    std::int64_t rank = 0;
    std::int64_t largest = 0;
    bool collision = false;
    while (const std::int32_t other = FindAlong(names, walk, name, base, &position)) {
        if (KindOf(other) != KindOf(key)) continue;
        ++count;
        const char* otherName = name;
        if (other == key) {
            rank = count;
        } else {
            otherName = names.Of(other);
            if (otherName == nullptr) continue;
            if (std::strcmp(otherName, name) == 0) collision = true;
        }
        largest = std::max(largest, SuffixNumber(otherName));
    }
    if (!collision) return nullptr;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t number = largest > kMax - rank ? kMax : largest + rank;
    const std::string suffix = " %" + std::to_string(number);
    const auto baseBytes = static_cast<std::size_t>(base);
    std::unique_ptr<char[]> result(new (std::nothrow) char[baseBytes + suffix.size() + 1]);
    if (!result) throw znErrNoMemory(kUnit, kLineNoMemory);
    std::memcpy(result.get(), name, baseBytes);
    std::memcpy(result.get() + baseBytes, suffix.c_str(), suffix.size() + 1);
    return result;
}
