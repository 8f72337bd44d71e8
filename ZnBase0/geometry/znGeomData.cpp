#include "znGeomData.h"

#include "znElHash.h"
#include "znEps.h"
#include "znModel.h"
#include "znError.h"

double znGeomData::DefaultTol() const {
    const znEps& eps = znEps::Current();
    return IsParametric() ? eps.RelTol() : eps.DistTol();
}

std::uint32_t znGeomData::Release() {
    ZN_ASSERT(refs_ > 0, "znGeomData", 61);
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

void znGeomData::SetClassCode(int code) {
    ZN_ASSERT(0 <= code && code <= 0x3F, "znGeomData", 70);
    SetFlags((Flags() & ~kClassMask) | (static_cast<std::uint32_t>(code) << kClassShift));
}

void znGeomData::SetSpaceType(int spaceType) {
    ZN_ASSERT(0 <= spaceType && spaceType <= 2, "znGeomData", 75);
    SetFlags((Flags() & ~kSpaceMask) | (static_cast<std::uint32_t>(spaceType) << kSpaceShift));
}

int znGeomData::CheckHeader(int dataKind, int elemKind, const char* unit) const {
    if (Type() != dataKind) throw znErrDestroyed(unit, 38);
    if (Id() == 0) {
        if (ring_ != nullptr) throw znErrDestroyed(unit, 42);
        return 0;
    }
    if (ring_ == nullptr) throw znErrDestroyed(unit, 46);
    if (ring_->Type() != elemKind) throw znErrDestroyed(unit, 50);
    // Registered data must be what its model's element table holds under its id; the
    // model is the owner of the element that wraps the data.
    const znElem* owner = ring_->Parent();
    if (Id() < 0 || owner == nullptr || owner->Type() != ZN_KIND_MODEL) throw znErrDestroyed(unit, 57);
    const auto* model = static_cast<const znModel*>(owner);
    if (Id() > model->IdCounter(dataKind) || model->ElementTable() == nullptr ||
        model->ElementTable()->Find(dataKind, Id()) != this) {
        throw znErrDestroyed(unit, 57);
    }
    return 0;
}
