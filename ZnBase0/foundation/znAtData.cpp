// The attribute value base: name rules, kind masks, the value pools and the record and
// array helpers that the value classes share.
#include "znAtData.h"

#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

#include "znArray.h"
#include "znError.h"
#include "znMatrix.h"
#include "znMemory.h"
#include "znStr.h"
#include "znVector.h"

namespace {

constexpr const char* kUnit = "znAtData";
constexpr int kLineInvName = 1469;
constexpr int kLineNoMemory = 229;
constexpr int kLineNoReplace = 340;
constexpr int kLineNoSetCount = 350;
constexpr int kLineBytesLineEnd = 1587;

// '$' and '#' names keep and compare up to 15 characters.
bool IsLongClass(char c) {
    return c == '$' || c == '#';
}

// ---- value pools ----------------------------------------------------------------------

#ifdef ZN_NO_POOLS
constexpr int kValuePoolEnable = znPool::kHeapOnly;
#else
constexpr int kValuePoolEnable = znPool::kCacheAndBlocks;
#endif
constexpr std::uint32_t kValueCellsPerBlock = 128;
constexpr std::uint32_t kValueCacheLimit = 1024;

template <std::size_t... Classes>
constexpr std::array<znPool, sizeof...(Classes)> ValuePools(std::index_sequence<Classes...>) {
    return {((void)Classes, znPool(kValuePoolEnable, kValueCellsPerBlock, kValueCacheLimit))...};
}

constinit std::array<znPool, znAtData::kPoolCount> valuePools =
    ValuePools(std::make_index_sequence<znAtData::kPoolCount>{});

constexpr std::size_t SizeClass(std::size_t size) {
    return (size - 1) / 4;
}
constexpr std::size_t ClassBytes(std::size_t k) {
    return 4 * k + 4;
}

// The kernel's shutdown flush reaches the value pools through their slot.
[[maybe_unused]] const bool purgeRegistered =
    (znSetPoolFlush(znPoolFlushSlot::AttributeValues, &znAtData::PurgePools), true);

// ---- records --------------------------------------------------------------------------

// The fewest bytes that n values of a field code can take: in text mode every number
// needs at least one character and one separator, in binary mode its full width.
std::int64_t LeastRecordBytes(int text, int code, std::int64_t n) {
    switch (code) {
        case znStr::kInt:
            return n * (text ? 2 : 4);
        case znStr::kDouble:
            return n * (text ? 2 : 8);
        case znStr::kVector:
            return n * (text ? 3 * 2 : 24);
        case znStr::kMatrix:
            return n * (text ? 17 * 2 : znStr::kMatrixBytes);
        default:  // raw bytes: as they are in text mode, padded to 4 in binary mode
            return text ? n : (n + 3) / 4 * 4;
    }
}

}  // namespace

// ---- name -------------------------------------------------------------------------------

znAtData::znAtData(const char* name) : znCounted() {
    std::memset(name_, 0, sizeof name_);
    const char cls = (name != nullptr && name[0] != '\0') ? name[1] : '\0';
    switch (cls) {
        case '@':
        case '!': {
            // Eight characters, and a ninth when the name has one.
            const std::size_t len = strnlen(name, 8);
            std::memcpy(name_, name, len);
            if (len == 8) name_[8] = name[8];
            break;
        }
        case '$':
        case '#':
            std::memcpy(name_, name, strnlen(name, kNameField - 1));
            break;
        case '^':
        case '%':
            std::memcpy(name_, name, strnlen(name, 8));
            break;
        default:
            throw znErrInvAttr(kUnit, kLineInvName);
    }
}

znAtData::znAtData(const znAtData& other) : znCounted() {
    std::memcpy(name_, other.name_, sizeof name_);
}

znAtData::~znAtData() = default;

std::uint32_t znAtData::KindMask() const {
    switch (name_[0]) {
        case 'V':
            return 0x2000;
        case 'H':
            return 0x8000;
        case 'E':
            return 0x10000;
        case 'L':
            return 0x20000;
        case 'F':
            return 0x40000;
        case 'S':
            return 0x100000;
        case 'G':
            return 0x200000;
        case 'M':
            return 0x400000;
        case 'W':
            return 0x800000;
        default:
            return 0xfffffff;
    }
}

int znAtData::SameNameAndCount(const znAtData& other) const {
    if (IsLongClass(name_[1])) {
        if (std::memcmp(name_, other.name_, kNameField - 1) != 0) return 0;
    } else {
        if (IsLongClass(other.name_[1])) return 0;
        if (std::memcmp(name_, other.name_, 8) != 0) return 0;
    }
    return Count() == other.Count() ? 1 : 0;
}

// ---- default value operations -----------------------------------------------------------

znAtDataPtr znAtData::NewSame() const {
    znAtDataPtr copy = Clone();
    copy->SetValues(nullptr, 0);
    return copy;
}

znAtDataPtr znAtData::ReplaceValues(const void*, int, int) {
    throw znErrNoSupport(kUnit, kLineNoReplace);
}

void znAtData::SetCount(int) {
    throw znErrNoSupport(kUnit, kLineNoSetCount);
}

int znAtData::IsInherited() const {
    return 1;
}

znAtDataPtr znAtData::Transform(const znMatrix&) const {
    return {};
}

void znAtData::CheckUnshared(int line) const {
    if (RefCount() > 1) throw znErrInvAttr(kUnit, line);
}

void znAtData::CheckRange(int n, int index, int line) const {
    // Ranges come from history records read from files: check them in every build.
    if (index < 0 || n < 0 || std::int64_t{index} + n > Count()) throw znErrInvAttr(kUnit, line);
}

// ---- value memory -----------------------------------------------------------------------

void* znAtData::Alloc(std::size_t size) {
    const std::size_t k = SizeClass(size);
    if (k < kPoolCount) return valuePools[k].Alloc(ClassBytes(k));
    void* memory = ::operator new(size, std::nothrow);
    if (memory == nullptr) throw znErrNoMemory(kUnit, kLineNoMemory);
    return memory;
}

void znAtData::Free(void* memory, std::size_t size) {
    if (size == 0 || memory == nullptr) return;
    const std::size_t k = SizeClass(size);
    if (k < kPoolCount) {
        valuePools[k].Free(memory);
    } else {
        ::operator delete(memory);
    }
}

void znAtData::PurgePools() {
    for (znPool& pool : valuePools)
        pool.Flush();
}

znPool& znAtData::ValuePool(std::size_t k) {
    ZN_ASSERT(k < kPoolCount, "znAtData", 209);
    return valuePools[k];
}

// ---- array helpers ----------------------------------------------------------------------

template <class T>
void znAtData::CopyValues(T* to, const T* from, int n) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (n > 0 && to != from) {
        std::memmove(static_cast<void*>(to), static_cast<const void*>(from), sizeof(T) * n);
    }
}

template <class T>
void znAtData::AssignArray(znArray<T>& array, const T* values, int n) {
    if (values == nullptr || n <= 0) {
        array.Release();
        return;
    }
    // A block that another array shares is never written: that would change values
    // held elsewhere.
    if (n == array.Size() && array.ShareCount() <= 1) {
        CopyValues(array.Data(), values, n);
        return;
    }
    // Built before the old array goes, so values may point into it.
    array = znArray<T>(values, n);
}

template void znAtData::CopyValues(unsigned char*, const unsigned char*, int);
template void znAtData::CopyValues(std::int32_t*, const std::int32_t*, int);
template void znAtData::CopyValues(double*, const double*, int);
template void znAtData::CopyValues(znVector*, const znVector*, int);
template void znAtData::CopyValues(znMatrix*, const znMatrix*, int);
template void znAtData::AssignArray(znArray<unsigned char>&, const unsigned char*, int);
template void znAtData::AssignArray(znArray<std::int32_t>&, const std::int32_t*, int);
template void znAtData::AssignArray(znArray<double>&, const double*, int);
template void znAtData::AssignArray(znArray<znVector>&, const znVector*, int);
template void znAtData::AssignArray(znArray<znMatrix>&, const znMatrix*, int);

// ---- record helpers ---------------------------------------------------------------------

std::unique_ptr<char[]> znAtData::WriteRecord(int text, int& length, std::int64_t capacity,
                                              int code, int n, const void* values, int failLine) {
    length = 0;
    ZN_ASSERT(zn_Str != nullptr, "znAtData", 255);
    if (capacity <= 0 || capacity > INT_MAX) throw znErrNoMemory(kUnit, failLine);
    std::unique_ptr<char[]> buf(new (std::nothrow) char[static_cast<std::size_t>(capacity)]());
    if (!buf) throw znErrNoMemory(kUnit, failLine);
    const int cap = static_cast<int>(capacity);

    std::int32_t count = n;
    int pos = zn_Str->Write(text, buf.get(), cap, znStr::kInt, 1, &count);
    // The capacities leave room for the longest text of every value; a codec that
    // refuses anyway must not yield a truncated record.
    if (pos <= 0) throw znErrNoMemory(kUnit, failLine);
    if (text) buf[pos++] = '\n';
    if (n > 0) {
        const int written = zn_Str->Write(text, buf.get() + pos, cap - pos, code, n, values);
        if (written <= 0) throw znErrNoMemory(kUnit, failLine);
        pos += written;
    }
    length = pos;
    return buf;
}

int znAtData::ReadCountField(int text, const char* buf, int length, int code, int& n, int& pos) {
    n = 0;
    pos = 0;
    ZN_ASSERT(zn_Str != nullptr, "znAtData", 279);
    if (buf == nullptr || length <= 0) return 0;
    std::int32_t count = 0;
    const int used = zn_Str->Read(text, buf, length, znStr::kInt, 1, &count);
    if (used <= 0 || used >= length) return 0;
    if (count < 0) return 0;
    int at = used;
    if (code == znStr::kRaw && text) {
        // The count ends its line: LF as written, CR LF after a trip through a CRLF
        // system, a lone CR from old files. Only a CR is followed by a second line-end
        // character; an LF after the first LF is already the first byte of the value.
        const char c = buf[at];
        if (c != '\r' && c != '\n') throw znErrInvFormat(kUnit, kLineBytesLineEnd);
        ++at;
        if (c == '\r' && at < length && buf[at] == '\n') ++at;
        if (at >= length) return 0;
    }
    // Checked before anything is allocated for the count: a corrupt count must not
    // turn into a huge allocation.
    if (LeastRecordBytes(text, code, count) > length - at) return 0;
    n = count;
    pos = at;
    return 1;
}

int znAtData::ReadValueFields(int text, const char* buf, int length, int pos, int code, int n,
                              void* values) {
    if (n <= 0 || pos >= length) return 0;
    return zn_Str->Read(text, buf + pos, length - pos, code, n, values);
}
