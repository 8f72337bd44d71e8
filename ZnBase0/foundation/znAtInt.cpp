// Integer values.
#include <cstring>

#include "znAtValues.h"
#include "znError.h"
#include "znStr.h"

namespace {

constexpr int kLineWrite = 1719;
constexpr int kLineSetValues = 1781;

}  // namespace

znAtInt::znAtInt(const znAtInt& other) : znAtData(other), values_(other.values_.Detach()) {}

int znAtInt::IsEqual(const znAtData& other) const {
    if (other.ValueType() != ValueType() || !SameNameAndCount(other)) return 0;
    const void* a = Data();
    const void* b = other.Data();
    if (a == nullptr || b == nullptr) return 1;
    return std::memcmp(a, b, sizeof(std::int32_t) * static_cast<std::size_t>(Count())) == 0 ? 1 : 0;
}

std::unique_ptr<char[]> znAtInt::Write(int text, int& length) const {
    const int n = Count();
    return WriteRecord(text, length, 16 * (std::int64_t{n} + 2), znStr::kInt, n, Data(),
                       kLineWrite);
}

znAtDataPtr znAtInt::NewSame() const {
    return znAtDataPtr(new znAtInt(Name()));
}

znAtDataPtr znAtInt::Clone() const {
    return znAtDataPtr(new znAtInt(*this));
}

znAtDataPtr znAtInt::Read(int text, const char* buf, int length, int& consumed) const {
    consumed = 0;
    int n = 0;
    int pos = 0;
    if (!ReadCountField(text, buf, length, znStr::kInt, n, pos)) return {};
    znAtDataPtr r = NewSame();
    if (n > 0) {
        auto& values = static_cast<znAtInt&>(*r).values_;
        values = znArray<std::int32_t>(n);
        const int used = ReadValueFields(text, buf, length, pos, znStr::kInt, n, values.Data());
        if (used <= 0) return {};
        pos += used;
    }
    consumed = pos;
    return r;
}

void znAtInt::SetValues(const void* values, int n) {
    CheckUnshared(kLineSetValues);
    AssignArray(values_, static_cast<const std::int32_t*>(values), n);
}

znAtDataPtr znAtInt::ReplaceValues(const void* values, int n, int index) {
    if (values == nullptr || n < 1) return {};
    CheckRange(n, index, kLineSetValues);
    znAtDataPtr replaced = NewSame();
    replaced->SetValues(values_.Data() + index, n);
    CopyValues(values_.Data() + index, static_cast<const std::int32_t*>(values), n);
    return replaced;
}

void znAtInt::SetCount(int n) {
    values_.SetSize(n > 0 ? n : 0);
}
