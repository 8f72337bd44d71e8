// Matrix values; matrices as placements follow a transformation.
#include <cmath>
#include <cstring>

#include "znAtValues.h"
#include "znError.h"
#include "znStr.h"

namespace {

constexpr int kLineWrite = 2376;
constexpr int kLineSetValues = 2439;

// The whole record of a matrix: its 16 elements bit for bit and its flags.
bool SameRecord(const znMatrix& a, const znMatrix& b) {
    return std::memcmp(a.Data(), b.Data(), 16 * sizeof(double)) == 0 && a.Rigid() == b.Rigid() &&
           a.Kind() == b.Kind();
}

bool IsFinite(const znMatrix& a) {
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(a.Data()[i])) return false;
    }
    return true;
}

}  // namespace

znAtMatrix::znAtMatrix(const znAtMatrix& other)
    : znAtData(other), values_(other.values_.Detach()) {}

int znAtMatrix::IsEqual(const znAtData& other) const {
    if (other.ValueType() != ValueType() || !SameNameAndCount(other)) return 0;
    const auto* a = static_cast<const znMatrix*>(Data());
    const auto* b = static_cast<const znMatrix*>(other.Data());
    if (a == nullptr || b == nullptr) return 1;
    for (int i = 0, n = Count(); i < n; ++i) {
        if (!SameRecord(a[i], b[i])) return 0;
    }
    return 1;
}

std::unique_ptr<char[]> znAtMatrix::Write(int text, int& length) const {
    const int n = Count();
    return WriteRecord(text, length, 512 * std::int64_t{n} + 32, znStr::kMatrix, n, Data(),
                       kLineWrite);
}

znAtDataPtr znAtMatrix::NewSame() const {
    return znAtDataPtr(new znAtMatrix(Name()));
}

znAtDataPtr znAtMatrix::Clone() const {
    return znAtDataPtr(new znAtMatrix(*this));
}

znAtDataPtr znAtMatrix::Read(int text, const char* buf, int length, int& consumed) const {
    consumed = 0;
    int n = 0;
    int pos = 0;
    if (!ReadCountField(text, buf, length, znStr::kMatrix, n, pos)) return {};
    znAtDataPtr r = NewSame();
    if (n > 0) {
        auto& values = static_cast<znAtMatrix&>(*r).values_;
        values = znArray<znMatrix>(n);
        const int used = ReadValueFields(text, buf, length, pos, znStr::kMatrix, n, values.Data());
        if (used <= 0) return {};
        for (int i = 0; i < n; ++i) {
            if (!IsFinite(values[i])) return {};
        }
        pos += used;
    }
    consumed = pos;
    return r;
}

void znAtMatrix::SetValues(const void* values, int n) {
    CheckUnshared(kLineSetValues);
    AssignArray(values_, static_cast<const znMatrix*>(values), n);
}

znAtDataPtr znAtMatrix::ReplaceValues(const void* values, int n, int index) {
    if (values == nullptr || n < 1) return {};
    CheckRange(n, index, kLineSetValues);
    znAtDataPtr replaced = NewSame();
    replaced->SetValues(values_.Data() + index, n);
    CopyValues(values_.Data() + index, static_cast<const znMatrix*>(values), n);
    return replaced;
}

void znAtMatrix::SetCount(int n) {
    values_.SetSize(n > 0 ? n : 0);
}

// ---- matrices as placements -------------------------------------------------------------

znAtDataPtr znAtMatrices::NewSame() const {
    return znAtDataPtr(new znAtMatrices(Name()));
}

znAtDataPtr znAtMatrices::Clone() const {
    return znAtDataPtr(new znAtMatrices(*this));
}

znAtDataPtr znAtMatrices::Transform(const znMatrix& m) const {
    const int n = Count();
    if (n < 1) return {};
    znAtDataPtr r = NewSame();
    r->SetValues(Data(), n);
    znMatrix* matrices = static_cast<znAtMatrices&>(*r).MutableData();
    for (int i = 0; i < n; ++i)
        matrices[i] = matrices[i] * m;
    return r;
}
