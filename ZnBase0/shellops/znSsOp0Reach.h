// Whether a vector a user hands the shape operations can be worked with: its coordinates
// and its squared length must be finite. Lengths, normalisations and the products of
// vectors all go through the squared length, and a NaN or an infinity there stops a build
// with assertions at the vector's length check and spoils every result after it in a
// build without; so such arguments, and positions an operation would move a vertex to,
// are refused before any change.
#pragma once

#include <cmath>

#include "znVector.h"

namespace znSsOp0Reach {

// The squared length is finite only when every coordinate is and none overflows it.
inline bool InReach(const znVector& v) {
    return std::isfinite(v.GetX() * v.GetX() + v.GetY() * v.GetY() + v.GetZ() * v.GetZ());
}

}  // namespace znSsOp0Reach
