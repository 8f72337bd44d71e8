#include "znSfLib.h"

#include "znError.h"

namespace {

constexpr const char* kUnit = "znSfLib";

// A slot this library lacks; the provided slots answer 200 + their number.
[[noreturn]] void Absent(int line) {
    throw znErrNoModule(kUnit, line);
}

}  // namespace

znSurface znSfLib::ReadRecord(int, const char*, int, int& used) const {
    used = 0;
    Absent(200 + 1);
}

znSurface znSfLib::MakePlane(double, double, const znVector&, const znVector&, const znVector&,
                             const znVector&, double, double, double, double) const {
    Absent(200 + 2);
}

znSurface znSfLib::MakePlaneByNormal(const znVector&, const znVector&) const {
    Absent(200 + 3);
}

znSurface znSfLib::MakeGregory(const znVector*, int) const {
    Absent(200 + 4);
}

znPolygon znSfLib::TessellateTrimmed(const znArray<znBound>&, const znSurface&, int, int, int, int,
                                     double) const {
    Absent(109);
}

void znSfLib::Reserved6(const std::intptr_t*) const {
    Absent(97);
}

znPolygon znSfLib::FillSingleLoopToElementMesh(const znArray<znBound>&, int, int, int, int, int,
                                               const znSurface&, double) const {
    Absent(200 + 7);
}

znPolygon znSfLib::FillLoopToElementMesh(const znBound&, int, int, int, int, int, const znSurface&,
                                         double) const {
    Absent(200 + 8);
}

znPolygon znSfLib::FillSingleLoopToMesh(const znArray<znBound>&, int, int, int, int, double) const {
    Absent(200 + 9);
}

znPolygon znSfLib::FillLoopToMesh(const znBound&, int, int, int, int, double) const {
    Absent(200 + 10);
}

void znSfLib::Reserved11(const std::intptr_t*) const {
    Absent(173);
}

void znSfLib::Reserved12(const std::intptr_t*) const {
    Absent(162);
}

znArray<znBound> znSfLib::DivideSingleLoop(const znArray<znBound>&, int) const {
    Absent(200 + 13);
}

znArray<znBound> znSfLib::DivideLoop(const znBound&, int) const {
    Absent(200 + 14);
}

void znSfLib::Reserved15(const std::intptr_t*) const {
    Absent(216);
}

void znSfLib::Reserved16(const std::intptr_t*) const {
    Absent(195);
}

znArray<znSurface> znSfLib::FillSingleLoop(const znArray<znBound>&, int) const {
    Absent(200 + 17);
}

znArray<znSurface> znSfLib::FillLoop(const znBound&, int) const {
    Absent(200 + 18);
}

znSurface znSfLib::Reserved19(const std::intptr_t*) const {
    Absent(85);
}

znSurface znSfLib::Reserved20(const std::intptr_t*) const {
    Absent(73);
}

znSurface znSfLib::Reserved21(const std::intptr_t*) const {
    Absent(56);
}

znSurface znSfLib::Reserved22(const std::intptr_t*) const {
    Absent(41);
}

znSurface znSfLib::Reserved23(const std::intptr_t*) const {
    Absent(151);
}

znSurface znSfLib::Reserved24(const std::intptr_t*) const {
    Absent(141);
}

znSurface znSfLib::Reserved25(const std::intptr_t*) const {
    Absent(131);
}

znSurface znSfLib::Reserved26(const std::intptr_t*) const {
    Absent(120);
}

znPolygon znSfLib::FillTriangleToElementMesh(const znVector*, const znVector&, int) const {
    Absent(200 + 27);
}
