// The start of the benchmarks that edit the bumpy sphere: a fresh current model holding
// the set built into one shell, with a history and an open step.
#pragma once

#include "znBasic.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znPolygon.h"
#include "znShape.h"
#include "znShell.h"
#include "znWorld.h"

namespace bench {

// The shell, or null when the set did not become one shell; model is the new current
// model either way.
inline znShell* OpenSphereModel(const znPolygon& sphere, znModel*& model) {
    model = new znModel(zn_World);
    zn_World->SetCurrentModel(model);
    znArray<znPoint*> points;
    const znArray<znSs*> made = zn_World->Basic()->BuildFromPolygonSet(sphere, 0, &points, model);
    if (made.Size() != 1) return nullptr;
    znHistory::Create(model);
    zn_World->HistoryOps()->Open(model, 0);
    return made[0]->Shell();
}

}  // namespace bench
