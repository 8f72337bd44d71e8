// Boundary loops for the tests of the surface module's loop operations.
#pragma once

#include <cstddef>
#include <vector>

#include "znBound.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znVector.h"

namespace loopkit {

inline znCurve Line(const znVector& a, const znVector& b, double tol = 0.0) {
    return znCurve(new znCvLine(a, b), tol);
}

inline znCurve Bezier(const znVector& p0, const znVector& p1, const znVector& p2,
                      const znVector& p3) {
    return znCurve(new znCvBez3(p0, p1, p2, p3), 0.0);
}

// A closed polygon of straight sides through the corners, in order.
inline znBound Polygon(const std::vector<znVector>& corners, double tol = 0.0) {
    znBound b;
    for (std::size_t i = 0; i < corners.size(); ++i)
        b.Insert(Line(corners[i], corners[(i + 1) % corners.size()], tol), -1);
    return b;
}

// Four bulging cubics meeting at four sharp corners, out of any plane.
inline znBound CurvedQuad() {
    const znVector a(0, 0, 0), b(3, 0, 0.5), c(3, 3, 0), d(0, 3, 0.4);
    znBound loop;
    loop.Insert(Bezier(a, {1, -0.5, 0.3}, {2, -0.4, 0.8}, b), -1);
    loop.Insert(Bezier(b, {3.6, 1, 0.4}, {3.5, 2, 0.1}, c), -1);
    loop.Insert(Bezier(c, {2, 3.5, -0.2}, {1, 3.4, 0.3}, d), -1);
    loop.Insert(Bezier(d, {-0.4, 2, 0.6}, {-0.5, 1, 0.1}, a), -1);
    return loop;
}

}  // namespace loopkit
