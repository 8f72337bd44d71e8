// Control points shared by the Gregory patch tests.
#pragma once

#include <cmath>

#include "znSfGreg3.h"
#include "znVector.h"

namespace greg3test {

// A warped grid with twins that differ from their inner points, every point distinct.
inline void WarpedPoints(znVector (&p)[20]) {
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            p[i + 4 * j] = znVector(i + 0.1 * j * j, j - 0.05 * i * j, 0.3 * std::sin(i + 2.0 * j));
        }
    }
    p[16] = p[5] + znVector(0.2, -0.1, 0.3);
    p[17] = p[6] + znVector(-0.15, 0.05, 0.25);
    p[18] = p[9] + znVector(0.1, 0.2, -0.2);
    p[19] = p[10] + znVector(-0.05, -0.1, 0.4);
}

// The patch's position and unit normal at (u, v) through the full evaluation.
inline znVector PointAt(const znSfGreg3& g, double u, double v) {
    znVector p;
    g.Evaluate(u, v, &p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr);
    return p;
}

inline znVector NormalAt(const znSfGreg3& g, double u, double v) {
    znVector n;
    g.Evaluate(u, v, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr);
    return n;
}

}  // namespace greg3test
