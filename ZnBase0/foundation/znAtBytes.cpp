// Byte values: raw bytes, written as they are in text mode after the count's line end.
#include <cstring>

#include "znAtValues.h"
#include "znError.h"
#include "znStr.h"

namespace {

constexpr int kLineWrite = 1548;
constexpr int kLineSetValues = 1624;

}  // namespace

znAtBytes::znAtBytes(const znAtBytes& other) : znAtData(other), values_(other.values_.Detach()) {}

int znAtBytes::IsEqual(const znAtData& other) const {
    if (other.ValueType() != ValueType() || !SameNameAndCount(other)) return 0;
    const void* a = Data();
    const void* b = other.Data();
    if (a == nullptr || b == nullptr) return 1;
    return std::memcmp(a, b, static_cast<std::size_t>(Count())) == 0 ? 1 : 0;
}

std::unique_ptr<char[]> znAtBytes::Write(int text, int& length) const {
    const int n = Count();
    return WriteRecord(text, length, std::int64_t{n} + 33, znStr::kRaw, n, Data(), kLineWrite);
}

znAtDataPtr znAtBytes::NewSame() const {
    return znAtDataPtr(new znAtBytes(Name()));
}

znAtDataPtr znAtBytes::Clone() const {
    return znAtDataPtr(new znAtBytes(*this));
}

znAtDataPtr znAtBytes::Read(int text, const char* buf, int length, int& consumed) const {
    consumed = 0;
    int n = 0;
    int pos = 0;
    if (!ReadCountField(text, buf, length, znStr::kRaw, n, pos)) return {};
    znAtDataPtr r = NewSame();
    if (n > 0) {
        auto& values = static_cast<znAtBytes&>(*r).values_;
        values = znArray<unsigned char>(n);
        const int used = ReadValueFields(text, buf, length, pos, znStr::kRaw, n, values.Data());
        if (used <= 0) return {};
        pos += used;
    }
    consumed = pos;
    return r;
}

void znAtBytes::SetValues(const void* values, int n) {
    CheckUnshared(kLineSetValues);
    AssignArray(values_, static_cast<const unsigned char*>(values), n);
}

znAtDataPtr znAtBytes::ReplaceValues(const void* values, int n, int index) {
    if (values == nullptr || n < 1) return {};
    CheckRange(n, index, kLineSetValues);
    znAtDataPtr replaced = NewSame();
    replaced->SetValues(values_.Data() + index, n);
    CopyValues(values_.Data() + index, static_cast<const unsigned char*>(values), n);
    return replaced;
}

void znAtBytes::SetCount(int n) {
    values_.SetSize(n > 0 ? n : 0);
}
