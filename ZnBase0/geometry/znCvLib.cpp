#include "znCvLib.h"

#include "znError.h"

namespace {

constexpr const char* kUnit = "znCvLib";

// A slot this library lacks; the provided slots answer 200 + their number.
[[noreturn]] void Absent(int line) {
    throw znErrNoModule(kUnit, line);
}

}  // namespace

znCurve znCvLib::ReadRecord(int, const char*, int, int& used) const {
    used = 0;
    Absent(200 + 1);
}

znCurve znCvLib::MakeLineUV(const znVector&, const znVector&, znSfData*) const {
    Absent(200 + 2);
}

znCurve znCvLib::MakeLine(const znVector&, const znVector&, double) const {
    Absent(200 + 3);
}

znCurve znCvLib::MakeArcUV(const znVector&, const znVector&, const znVector&, double,
                           znSfData*) const {
    Absent(200 + 4);
}

znCurve znCvLib::MakeConicUV(const znVector&, const znVector&, const znVector&, const znVector&,
                             znSfData*) const {
    Absent(200 + 5);
}

znCurve znCvLib::MakeArc(const znVector&, const znVector&, const znVector&, double, double) const {
    Absent(200 + 6);
}

znCurve znCvLib::MakeConic(const znVector&, const znVector&, const znVector&, const znVector&,
                           double) const {
    Absent(200 + 7);
}

znCurve znCvLib::MakeBezierUV(const znVector*, znSfData*) const {
    Absent(200 + 8);
}

znCurve znCvLib::MakeBezier(const znVector*, double) const {
    Absent(200 + 9);
}

znCurve znCvLib::Reserved10(const std::intptr_t*) const {
    Absent(116);
}

znCurve znCvLib::Reserved11(const std::intptr_t*) const {
    Absent(107);
}

znCurve znCvLib::Reserved12(const std::intptr_t*) const {
    Absent(95);
}

znCurve znCvLib::Reserved13(const std::intptr_t*) const {
    Absent(84);
}

znCurve znCvLib::Reserved14(const std::intptr_t*) const {
    Absent(70);
}

znCurve znCvLib::Reserved15(const std::intptr_t*) const {
    Absent(59);
}

znCurve znCvLib::Reserved16(const std::intptr_t*) const {
    Absent(49);
}

znCurve znCvLib::Reserved17(const std::intptr_t*) const {
    Absent(38);
}

znCurve znCvLib::Reserved18(const std::intptr_t*) const {
    Absent(177);
}

znCurve znCvLib::Reserved19(const std::intptr_t*) const {
    Absent(162);
}

znCurve znCvLib::Reserved20(const std::intptr_t*) const {
    Absent(148);
}

znCurve znCvLib::Reserved21(const std::intptr_t*) const {
    Absent(133);
}

znCurve znCvLib::MakeConicBezier(const znVector&, const znVector&, const znVector&, const znVector&,
                                 double, znSfData*) const {
    Absent(200 + 22);
}
