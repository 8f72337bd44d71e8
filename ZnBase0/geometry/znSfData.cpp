#include "znSfData.h"

#include "znError.h"

namespace {

constexpr const char* kUnit = "znSfData";

}  // namespace

int znSfData::Check() const {
    return CheckHeader(ZN_KIND_SF_DATA, ZN_KIND_SURFACE, kUnit);
}

znVector* znSfData::Origin(znVector*) const {
    throw znErrNoModule(kUnit, 69);
}
znVector* znSfData::UAxis(znVector*) const {
    throw znErrNoModule(kUnit, 79);
}
znVector* znSfData::VAxis(znVector*) const {
    throw znErrNoModule(kUnit, 89);
}
znVector* znSfData::Normal(znVector*) const {
    throw znErrNoModule(kUnit, 99);
}
double znSfData::ParamScale(int) const {
    throw znErrNoModule(kUnit, 109);
}
double znSfData::ParamShift(int) const {
    throw znErrNoModule(kUnit, 119);
}
double znSfData::ParamStart(int) const {
    throw znErrNoModule(kUnit, 129);
}
double znSfData::ParamEnd(int) const {
    throw znErrNoModule(kUnit, 139);
}
int znSfData::Orientation() const {
    throw znErrNoModule(kUnit, 149);
}

int znSfData::NumControlPoints(int) const {
    throw znErrNoModule(kUnit, 159);
}
znVector* znSfData::ControlPoint(znVector*, int, int, int) const {
    throw znErrNoModule(kUnit, 179);
}
znArray<znVector> znSfData::ControlPoints() const {
    throw znErrNoModule(kUnit, 169);
}

void znSfData::ReservedA() const {
    throw znErrNoModule(kUnit, 199);
}
void znSfData::ReservedB() const {
    throw znErrNoModule(kUnit, 189);
}
int znSfData::ReservedC(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t) const {
    throw znErrNoModule(kUnit, 214);
}
