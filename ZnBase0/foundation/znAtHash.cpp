#include "znAtHash.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "znAtData.h"
#include "znError.h"
#include "znMemory.h"

namespace {

// Names compare as zero-padded 16-byte buffers holding at most 15 characters. The
// helpers below read a name only up to its end, so short lookup names are never read past
// it, and copy nothing: the hash and the probe compare run on every attribute access.
constexpr int kNameLength = 15;

bool ComparedByCharacters(const char* name) {
    return name[0] != '\0' && (name[1] == '#' || name[1] == '$');
}

// The first eight bytes of the padded buffer.
void Head(const char* name, unsigned char (&out)[8]) {
    int i = 0;
    for (; i < 8 && name[i] != '\0'; ++i)
        out[i] = static_cast<unsigned char>(name[i]);
    for (; i < 8; ++i)
        out[i] = 0;
}

std::uint32_t Word(const unsigned char* b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

}  // namespace

void* znAtHash::operator new(std::size_t size) {
    return znAtHashPool().Alloc(size);
}
void znAtHash::operator delete(void* p) {
    znAtHashPool().Free(p);
}
void znAtHash::FlushPool() {
    znAtHashPool().Flush();
}

znAtHash::znAtHash() : slots_(inline_), size_(kInlineSlots), live_(0), deleted_(0) {}

znAtHash::~znAtHash() {
    if (slots_ != inline_) delete[] slots_;
}

int znAtHash::Hash(const char* name, int n) {
    const std::uint32_t m = static_cast<std::uint32_t>(n - 1);
    if (ComparedByCharacters(name)) {
        std::uint32_t h = 0;
        for (int i = 0; i < kNameLength && name[i] != '\0'; ++i) {
            h = (h * 256u + static_cast<unsigned char>(name[i])) % m;
        }
        return static_cast<int>(h + 1);
    }
    unsigned char head[8];
    Head(name, head);
    const std::uint32_t w0 = Word(head);
    const std::uint32_t w1 = Word(head + 4);
    return static_cast<int>(((w0 % m) * 65536u + w1) % m + 1);
}

bool znAtHash::SameName(const char* a, const char* b) {
    const bool ca = ComparedByCharacters(a);
    if (ca != ComparedByCharacters(b)) return false;
    if (ca) return std::strncmp(a, b, kNameLength) == 0;
    for (int i = 0; i < 8; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == '\0') return true;
    }
    return true;
}

bool znAtHash::IsLive(const znAtDataPtr& slot) {
    return slot.Get() != nullptr && slot.Get() != znAtDataPtr::Marker();
}
bool znAtHash::IsDeleted(const znAtDataPtr& slot) {
    return slot.Get() == znAtDataPtr::Marker();
}

znAtHash::ProbeResult znAtHash::Probe(const char* key) const {
    ProbeResult r;
    int s = Hash(key, size_);
    for (int visited = 0; visited < size_ - 1; ++visited) {
        const znAtDataPtr& slot = slots_[s];
        if (slot.Get() == nullptr) {
            if (r.free < 0) r.free = s;
            return r;
        }
        if (IsDeleted(slot)) {
            if (r.free < 0) r.free = s;
        } else if (SameName(slot->Name(), key)) {
            r.match = s;
            return r;
        }
        s = s % (size_ - 1) + 1;
    }
    r.exhausted = true;
    return r;
}

znAtDataPtr znAtHash::Find(const char* name) const {
    if (size_ < 2) throw znErrOverflow("znAtHash", 260);
    const ProbeResult r = Probe(name);
    if (r.match >= 0) return slots_[r.match];
    if (r.exhausted) throw znErrOverflow("znAtHash", 260);
    return {};
}

znAtDataPtr znAtHash::Insert(znAtData* value) {
    if (size_ < 2) throw znErrOverflow("znAtHash", 331);
    const ProbeResult r = Probe(value->Name());
    if (r.match >= 0) {
        znAtDataPtr old = slots_[r.match];
        slots_[r.match] = value;
        return old;
    }
    if (r.free < 0) throw znErrOverflow("znAtHash", 331);
    const bool reused = IsDeleted(slots_[r.free]);
    slots_[r.free] = value;
    live_ += 1;
    if (reused) {
        deleted_ -= 1;
    } else {
        Rebalance();
    }
    return {};
}

znAtDataPtr znAtHash::Remove(const char* name) {
    if (size_ < 2) throw znErrOverflow("znAtHash", 398);
    const ProbeResult r = Probe(name);
    if (r.match < 0) {
        if (r.exhausted) throw znErrOverflow("znAtHash", 398);
        return {};
    }
    znAtDataPtr removed = slots_[r.match];
    slots_[r.match] = znAtDataPtr::Marker();
    live_ -= 1;
    deleted_ += 1;
    Rebalance();
    return removed;
}

znArray<znAtDataPtr> znAtHash::List() const {
    znArray<znAtDataPtr> values;
    for (int s = 1; s < size_; ++s) {
        if (IsLive(slots_[s])) values.Append(slots_[s]);
    }
    return values;
}

znArray<znAtDataPtr> znAtHash::InsertionOrder() const {
    int start = 1;
    for (int s = 1; s < size_; ++s) {
        if (slots_[s].Get() == nullptr) {
            start = s % (size_ - 1) + 1;
            break;
        }
    }
    znArray<znAtDataPtr> values;
    for (int k = 0, s = start; k < size_ - 1; ++k, s = s % (size_ - 1) + 1) {
        if (IsLive(slots_[s])) values.Append(slots_[s]);
    }
    return values;
}

void znAtHash::Rebalance() {
    const int live = LiveCount();
    const int deleted = DeletedCount();
    const int n = size_;
    int m = 0;
    if (3 * live + 3 * deleted >= 2 * n - 2) {
        m = std::max(kInlineSlots, znArrayCapacity(3 * live));
        if (m == n && deleted == 0) return;
    } else if (6 * live < n - 1) {
        m = std::max(kInlineSlots, znArrayCapacity(3 * live));
        if (m == n) return;
    } else {
        return;
    }

    // Allocate before touching anything, so that a failure leaves the table as it was.
    znAtDataPtr* grown = inline_;
    if (m != kInlineSlots) {
        grown = new (std::nothrow) znAtDataPtr[m];
        if (grown == nullptr) throw znErrNoMemory("znAtHash", 451);
    }
    std::vector<znAtDataPtr> values;
    values.reserve(static_cast<std::size_t>(live));
    for (int s = 1; s < n; ++s) {
        if (IsLive(slots_[s])) values.push_back(slots_[s]);
        slots_[s].Reset();
    }
    if (slots_ != inline_) delete[] slots_;
    slots_ = grown;
    size_ = m;
    for (znAtDataPtr& v : values) {
        int s = Hash(v->Name(), m);
        while (slots_[s].Get() != nullptr)
            s = s % (m - 1) + 1;
        slots_[s] = v;
    }
    live_ = (live_ & ~kCountMask) | static_cast<std::uint32_t>(values.size());
    deleted_ &= ~kCountMask;
}
