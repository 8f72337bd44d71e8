// Vector values. A single vector sits in the object's inline slot (count word bit 23) rather
// than in an array block. Points and normals add how a transformation moves them.
#include <cmath>
#include <cstring>

#include "znAtValues.h"
#include "znError.h"
#include "znStr.h"

namespace {

constexpr int kLineWrite = 2153;
constexpr int kLineSetValues = 2236;

// Coordinates compared as numbers: 0 and -0 agree, a NaN agrees with nothing.
bool SameCoordinates(const znVector& a, const znVector& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

}  // namespace

znAtVector::znAtVector(const znAtVector& other)
    : znAtData(other), values_(other.values_.Detach()), one_(other.one_) {
    SetInlineFlag(other.HasInlineFlag());
}

const void* znAtVector::Data() const {
    if (HasInlineFlag()) return &one_;
    return values_.Size() > 0 ? values_.Data() : nullptr;
}

znVector* znAtVector::MutableData() {
    return const_cast<znVector*>(static_cast<const znVector*>(Data()));
}

int znAtVector::IsEqual(const znAtData& other) const {
    if (other.ValueType() != ValueType() || !SameNameAndCount(other)) return 0;
    const auto* a = static_cast<const znVector*>(Data());
    const auto* b = static_cast<const znVector*>(other.Data());
    if (a == nullptr || b == nullptr) return 1;
    if (HasInlineFlag()) return SameCoordinates(*a, *b) ? 1 : 0;
    return std::memcmp(a, b, sizeof(znVector) * static_cast<std::size_t>(Count())) == 0 ? 1 : 0;
}

std::unique_ptr<char[]> znAtVector::Write(int text, int& length) const {
    const int n = Count();
    return WriteRecord(text, length, 96 * std::int64_t{n} + 32, znStr::kVector, n, Data(),
                       kLineWrite);
}

znAtDataPtr znAtVector::NewSame() const {
    return znAtDataPtr(new znAtVector(Name()));
}

znAtDataPtr znAtVector::Clone() const {
    return znAtDataPtr(new znAtVector(*this));
}

znAtDataPtr znAtVector::Read(int text, const char* buf, int length, int& consumed) const {
    consumed = 0;
    int n = 0;
    int pos = 0;
    if (!ReadCountField(text, buf, length, znStr::kVector, n, pos)) return {};
    znAtDataPtr r = NewSame();
    if (n > 0) {
        auto& value = static_cast<znAtVector&>(*r);
        value.SetCount(n);
        znVector* values = value.MutableData();
        const int used = ReadValueFields(text, buf, length, pos, znStr::kVector, n, values);
        if (used <= 0) return {};
        for (int i = 0; i < n; ++i) {
            const znVector& p = values[i];
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return {};
        }
        pos += used;
    }
    consumed = pos;
    return r;
}

void znAtVector::SetValues(const void* values, int n) {
    CheckUnshared(kLineSetValues);
    const auto* v = static_cast<const znVector*>(values);
    // Read before anything changes: the values may be this object's own.
    const znVector first = (v != nullptr && n == 1) ? *v : znVector();
    SetInlineFlag(false);
    one_ = znVector();
    if (v != nullptr && n == 1) {
        values_.Release();
        one_ = first;
        SetInlineFlag(true);
        return;
    }
    AssignArray(values_, v, n);
}

znAtDataPtr znAtVector::ReplaceValues(const void* values, int n, int index) {
    if (values == nullptr || n < 1) return {};
    CheckRange(n, index, kLineSetValues);
    znAtDataPtr replaced = NewSame();
    replaced->SetValues(MutableData() + index, n);
    CopyValues(MutableData() + index, static_cast<const znVector*>(values), n);
    return replaced;
}

void znAtVector::SetCount(int n) {
    if (n == Count()) return;
    if (n <= 0) {
        values_.Release();
        one_ = znVector();
        SetInlineFlag(false);
    } else if (n == 1) {
        const znVector first = values_.Size() > 0 ? values_[0] : znVector();
        values_.Release();
        one_ = first;
        SetInlineFlag(true);
    } else if (HasInlineFlag()) {
        znArray<znVector> grown(n);
        grown[0] = one_;
        values_ = std::move(grown);
        one_ = znVector();
        SetInlineFlag(false);
    } else {
        values_.SetSize(n);
    }
}

// ---- points and normals -----------------------------------------------------------------

znAtDataPtr znAtPoints::NewSame() const {
    return znAtDataPtr(new znAtPoints(Name()));
}

znAtDataPtr znAtPoints::Clone() const {
    return znAtDataPtr(new znAtPoints(*this));
}

znAtDataPtr znAtPoints::Transform(const znMatrix& m) const {
    const int n = Count();
    if (n < 1) return {};
    znAtDataPtr r = NewSame();
    r->SetValues(Data(), n);
    znVector* points = static_cast<znAtPoints&>(*r).MutableData();
    for (int i = 0; i < n; ++i)
        points[i].Transform(m);
    return r;
}

znAtDataPtr znAtNormals::NewSame() const {
    return znAtDataPtr(new znAtNormals(Name()));
}

znAtDataPtr znAtNormals::Clone() const {
    return znAtDataPtr(new znAtNormals(*this));
}

znAtDataPtr znAtNormals::Transform(const znMatrix& m) const {
    const int n = Count();
    if (n < 1) return {};
    znAtDataPtr r = NewSame();
    r->SetValues(Data(), n);
    znVector* normals = static_cast<znAtNormals&>(*r).MutableData();
    for (int i = 0; i < n; ++i)
        normals[i].TransformDir(m);
    return r;
}
