#include "znPtLib.h"

#include "znError.h"

// The slots a point library does not provide.
namespace {

constexpr const char* kUnit = "znPtLib";

[[noreturn]] void Absent(int slot) {
    throw znErrNoModule(kUnit, 30 + slot);
}

}  // namespace

znPoint znPtLib::ReadRecord(int, const char*, int, int& used) const {
    used = 0;
    Absent(1);
}

znPoint znPtLib::MakeT(double, znCvData*) const {
    Absent(2);
}

znPoint znPtLib::MakeUV(double, double, znSfData*) const {
    Absent(3);
}

znPoint znPtLib::MakePoint3(double, double, double, double) const {
    Absent(4);
}

znPoint znPtLib::MakeTFromVector(const znVector&, znCvData*) const {
    Absent(5);
}

znPoint znPtLib::MakeUVFromVector(const znVector&, znSfData*) const {
    Absent(6);
}

znPoint znPtLib::MakePoint(const znVector&, double) const {
    Absent(7);
}

znPoint znPtLib::PointOnSurface(const znSurface&, double, double) const {
    Absent(8);
}

znPoint znPtLib::PointOnCurve(const znCurve&, double) const {
    Absent(9);
}
