// The drawing benchmarks' model: a world as start-up builds it and, in a new current model
// with an open step, a polygon torus of around x around quads with its rounded partner.
#pragma once

#include "RealWorld.h"
#include "RoundBenchKit.h"
#include "znAtValues.h"
#include "znHistory.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"

namespace bench {

struct TorusPair {
    znModel* model = nullptr;
    znSs* control = nullptr;
    znSs* rounded = nullptr;
};

inline void SetPair(znShell* shell, int role, int partner) {
    const std::int32_t values[2] = {role, partner};
    znAtDataPtr value(new znAtInt("S$PairShell"));
    value->SetValues(values, 2);
    shell->SetAttr(value.Get(), 0);
}

inline TorusPair RoundedTorusPair(int around) {
    realworld::Start();
    znAtDataPtr pair(new znAtInt("S$PairShell"));
    zn_World->RegisterAttrType(pair.Get());
    TorusPair t;
    t.model = new znModel(zn_World);
    zn_World->SetCurrentModel(t.model);
    znArray<znPoint*> points;
    const znArray<znSs*> shells =
        zn_World->Basic()->BuildFromPolygonSet(TorusGrid(around, around), 0, &points, t.model);
    znHistory::Create(t.model);
    zn_World->HistoryOps()->Open(t.model, 0);
    znSsOp0& ops = *static_cast<znSsOp0*>(zn_World->SurfaceShapeOps());
    t.control = shells[0];
    t.rounded = ops.CopyShell(t.control);
    ops.RoundShell(t.rounded);
    SetPair(t.control->Shell(), 0, t.rounded->Shell()->Id());
    SetPair(t.rounded->Shell(), 1, t.control->Shell()->Id());
    return t;
}

}  // namespace bench
