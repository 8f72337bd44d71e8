#include "znCvData.h"

#include "znError.h"

namespace {

constexpr const char* kUnit = "znCvData";

}  // namespace

int znCvData::Check() const {
    return CheckHeader(ZN_KIND_CV_DATA, ZN_KIND_CURVE, kUnit);
}

int znCvData::NumControlPoints() const {
    throw znErrNoModule(kUnit, 69);
}

znVector* znCvData::ControlPoint(znVector*, int) const {
    throw znErrNoModule(kUnit, 89);
}

znArray<znVector> znCvData::ControlPoints() const {
    throw znErrNoModule(kUnit, 79);
}

void znCvData::ReservedA() const {
    throw znErrNoModule(kUnit, 109);
}

void znCvData::ReservedB() const {
    throw znErrNoModule(kUnit, 99);
}

int znCvData::ReservedC(std::intptr_t, std::intptr_t, std::intptr_t) const {
    throw znErrNoModule(kUnit, 121);
}
