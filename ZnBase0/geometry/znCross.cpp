#include "znCross.h"

#include "znError.h"

namespace {

constexpr const char* kUnit = "znCross";

// A slot this library lacks; the provided slots answer 200 + their number.
[[noreturn]] void Absent(int line) {
    throw znErrNoModule(kUnit, line);
}

}  // namespace

int znCross::PointPoint(const znPoint&, const znPoint&, znPoint*) const {
    Absent(200 + 1);
}

int znCross::CurvePoint(const znCurve&, const znPoint&, znPoint*) const {
    Absent(200 + 2);
}

int znCross::SurfacePoint(const znSurface&, const znPoint&, znPoint*, int) const {
    Absent(200 + 3);
}

int znCross::ClassifyPoint(const znArray<znBound>&, const znPoint&, znPoint*, znVector*, int,
                           int) const {
    Absent(200 + 4);
}

int znCross::PointInSequence(const znBound&, const znPoint&, znPoint*, znVector*, int, int) const {
    Absent(200 + 5);
}

int znCross::Reserved6(const std::intptr_t*) const {
    Absent(36);
}

int znCross::Reserved7(const std::intptr_t*) const {
    Absent(47);
}

int znCross::Reserved8(const std::intptr_t*) const {
    Absent(71);
}

int znCross::Reserved9(const std::intptr_t*) const {
    Absent(58);
}

int znCross::Reserved10(const std::intptr_t*) const {
    Absent(82);
}

int znCross::Reserved11(const std::intptr_t*) const {
    Absent(93);
}

int znCross::Reserved12(const std::intptr_t*) const {
    Absent(104);
}
