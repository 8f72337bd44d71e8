// The rounding of a file's numbers: how far apart a float's steps at a place let two
// positions lie that the file means as one, along each axis and as a distance.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "znJoinsInternal.h"
#include "znLevelJoins.h"

namespace znExchange {

namespace {

// The single-precision steps at a side's coordinates within which it is rounding: the
// noise of numbers written from floats, a little wider than one step for what a writer's
// own arithmetic adds.
constexpr double kNoiseSteps = 4.0;

}  // namespace

double RoundingOf(const znVector& a, const znVector& b, double tolerance) {
    double magnitude = 0.0;
    for (int k = 0; k < 3; ++k)
        magnitude = std::max({magnitude, std::fabs(a[k]), std::fabs(b[k])});
    return RoundingAt(magnitude, tolerance);
}

double RoundingAt(double magnitude, double tolerance) {
    const double steps = kNoiseSteps * FloatStep(magnitude);
    return tolerance > 0.0 ? std::min(steps, tolerance) : steps;
}

double FloatStep(double magnitude) {
    if (!(magnitude > 0.0)) return 0.0;
    // The 24 bits of a float's significand below the magnitude's power of two: the power
    // set straight into a double's exponent, as a read asks for it at every corner of
    // every face (frexp and ldexp took a third of the look for faces without area);
    // they serve where that power is no normal double.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto exponent = static_cast<int>((bits >> 52) & 0x7ff);
    if (exponent > 23 && exponent < 0x7ff)
        return std::bit_cast<double>(static_cast<std::uint64_t>(exponent - 23) << 52);
    int power = 0;
    std::frexp(magnitude, &power);
    return std::ldexp(1.0, power - 24);
}

namespace joins {

znVector StepsAt(const znVector& p, const znVector& a, const znVector& b, double tolerance, double reach) {
    znVector magnitude;
    for (int k = 0; k < 3; ++k)
        magnitude[k] = std::max({std::fabs(p[k]), std::fabs(a[k]), std::fabs(b[k])});
    return RoundingSteps(magnitude, std::min(tolerance, reach));
}

}  // namespace joins

}  // namespace znExchange
