// What the rounding benchmarks share: a closed control shell of quads around a torus, and
// the end of a benchmark's current model.
#pragma once

#include <cmath>

#include "znBasic.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPolygon.h"
#include "znWorld.h"

namespace bench {

// nu x nv quads around a torus; the point of ring i, place j has index i * nv + j.
inline znPolygon TorusGrid(int nu, int nv) {
    znPolygon g;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < nu; ++i) {
        const double a = 2 * pi * i / nu;
        for (int j = 0; j < nv; ++j) {
            const double b = 2 * pi * j / nv;
            const double r = 3.0 + std::cos(b);
            g.Points().Append(znVector(r * std::cos(a), r * std::sin(a), std::sin(b)));
        }
    }
    const auto at = [nu, nv](int i, int j) { return ((i + nu) % nu) * nv + (j + nv) % nv; };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            for (int v : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), -1})
                g.PointRuns().Append(v);
    return g;
}

// Closes the current model's open step and deletes the model.
inline void DropModel() {
    znModel* model = zn_World->CurrentModel();
    zn_World->HistoryOps()->Close(model);
    zn_World->Basic()->DeleteModel(model);
    zn_World->SetCurrentModel(nullptr);
}

}  // namespace bench
