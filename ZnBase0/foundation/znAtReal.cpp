// Real values. A single real sits in the object's inline slot (count word bit 23) rather
// than in an array block.
#include <cmath>
#include <cstring>

#include "znAtValues.h"
#include "znError.h"
#include "znStr.h"

namespace {

constexpr int kLineWrite = 1902;
constexpr int kLineSetValues = 1985;

}  // namespace

znAtReal::znAtReal(const znAtReal& other)
    : znAtData(other), values_(other.values_.Detach()), one_(other.one_) {
    SetInlineFlag(other.HasInlineFlag());
}

const void* znAtReal::Data() const {
    if (HasInlineFlag()) return &one_;
    return values_.Size() > 0 ? values_.Data() : nullptr;
}

double* znAtReal::MutableData() {
    return const_cast<double*>(static_cast<const double*>(Data()));
}

int znAtReal::IsEqual(const znAtData& other) const {
    if (other.ValueType() != ValueType() || !SameNameAndCount(other)) return 0;
    const auto* a = static_cast<const double*>(Data());
    const auto* b = static_cast<const double*>(other.Data());
    if (a == nullptr || b == nullptr) return 1;
    if (HasInlineFlag()) return *a == *b ? 1 : 0;
    return std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(Count())) == 0 ? 1 : 0;
}

std::unique_ptr<char[]> znAtReal::Write(int text, int& length) const {
    const int n = Count();
    return WriteRecord(text, length, 32 * (std::int64_t{n} + 1), znStr::kDouble, n, Data(),
                       kLineWrite);
}

znAtDataPtr znAtReal::NewSame() const {
    return znAtDataPtr(new znAtReal(Name()));
}

znAtDataPtr znAtReal::Clone() const {
    return znAtDataPtr(new znAtReal(*this));
}

znAtDataPtr znAtReal::Read(int text, const char* buf, int length, int& consumed) const {
    consumed = 0;
    int n = 0;
    int pos = 0;
    if (!ReadCountField(text, buf, length, znStr::kDouble, n, pos)) return {};
    znAtDataPtr r = NewSame();
    if (n > 0) {
        auto& value = static_cast<znAtReal&>(*r);
        value.SetCount(n);
        double* values = value.MutableData();
        const int used = ReadValueFields(text, buf, length, pos, znStr::kDouble, n, values);
        if (used <= 0) return {};
        for (int i = 0; i < n; ++i) {
            if (!std::isfinite(values[i])) return {};
        }
        pos += used;
    }
    consumed = pos;
    return r;
}

void znAtReal::SetValues(const void* values, int n) {
    CheckUnshared(kLineSetValues);
    const auto* v = static_cast<const double*>(values);
    // Read before anything changes: the values may be this object's own.
    const double first = (v != nullptr && n == 1) ? *v : 0.0;
    SetInlineFlag(false);
    one_ = 0.0;
    if (v != nullptr && n == 1) {
        values_.Release();
        one_ = first;
        SetInlineFlag(true);
        return;
    }
    AssignArray(values_, v, n);
}

znAtDataPtr znAtReal::ReplaceValues(const void* values, int n, int index) {
    if (values == nullptr || n < 1) return {};
    CheckRange(n, index, kLineSetValues);
    znAtDataPtr replaced = NewSame();
    replaced->SetValues(MutableData() + index, n);
    CopyValues(MutableData() + index, static_cast<const double*>(values), n);
    return replaced;
}

void znAtReal::SetCount(int n) {
    if (n == Count()) return;
    if (n <= 0) {
        values_.Release();
        one_ = 0.0;
        SetInlineFlag(false);
    } else if (n == 1) {
        const double first = values_.Size() > 0 ? values_[0] : 0.0;
        values_.Release();
        one_ = first;
        SetInlineFlag(true);
    } else if (HasInlineFlag()) {
        znArray<double> grown(n);
        grown[0] = one_;
        values_ = std::move(grown);
        one_ = 0.0;
        SetInlineFlag(false);
    } else {
        values_.SetSize(n);
    }
}
