// Small readings of boundary curves shared by the loop operations of the surface module.
// A curve without data reads as the zero vector, which the loop tests treat as degenerate.
#pragma once

#include <cstdint>

#include "znCurve.h"
#include "znVector.h"

namespace znsflib0 {

// The index i taken round a loop of n entries, for negative i too.
inline std::int32_t Wrap(std::int32_t i, std::int32_t n) {
    return ((i % n) + n) % n;
}

inline znVector StartPoint(const znCurve& c) {
    znVector p;
    if (c.StartPoint(&p) == nullptr) return znVector();
    return p;
}

inline znVector EndPoint(const znCurve& c) {
    znVector p;
    if (c.EndPoint(&p) == nullptr) return znVector();
    return p;
}

inline znVector StartTangent(const znCurve& c) {
    znVector t;
    if (c.StartTangent(&t) == nullptr) return znVector();
    return t;
}

inline znVector EndTangent(const znCurve& c) {
    znVector t;
    if (c.EndTangent(&t) == nullptr) return znVector();
    return t;
}

}  // namespace znsflib0
