// De Casteljau subdivision of a cubic's control points. Internal to the Bezier sources:
// splitting, joining and the area vector cut pieces the same way, so that a piece cut
// for one of them is bit for bit the piece cut for another.
#pragma once

#include "znVector.h"

namespace zn_bez3 {

// The pieces of p over [0, t] (left) and [t, 1] (right), each reparametrized to [0, 1].
// Each blend is (s x first) + (t x second) with s = 1 - t, so t = 0 and t = 1 reproduce
// the points exactly.
inline void Subdivide(const znVector* p, double t, znVector* left, znVector* right) {
    const double s = 1.0 - t;
    const znVector q01 = s * p[0] + t * p[1];
    const znVector q12 = s * p[1] + t * p[2];
    const znVector q23 = s * p[2] + t * p[3];
    const znVector r0 = s * q01 + t * q12;
    const znVector r1 = s * q12 + t * q23;
    const znVector m = s * r0 + t * r1;
    const znVector p0 = p[0];
    const znVector p3 = p[3];
    left[0] = p0;
    left[1] = q01;
    left[2] = r0;
    left[3] = m;
    right[0] = m;
    right[1] = r1;
    right[2] = q23;
    right[3] = p3;
}

// The piece of p over [t0, t1], 0 <= t0 <= t1 <= 1: p is cut at t1 and its left piece at
// t0 / t1 (at 0 when t1 is 0). The outer pieces go to before ([0, t0]) and after
// ([t1, 1]) when given.
inline void Piece(const znVector* p, double t0, double t1, znVector* piece,
                  znVector* before = nullptr, znVector* after = nullptr) {
    znVector left[4];
    znVector right[4];
    Subdivide(p, t1, left, right);
    znVector first[4];
    Subdivide(left, t1 == 0.0 ? 0.0 : t0 / t1, first, piece);
    for (int i = 0; i < 4; ++i) {
        if (before != nullptr) before[i] = first[i];
        if (after != nullptr) after[i] = right[i];
    }
}

}  // namespace zn_bez3
