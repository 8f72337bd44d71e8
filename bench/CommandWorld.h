// The start of the benchmarks that run modeling commands: a world as start-up builds it,
// whose current model has a history and holds one polygon set built into a shell as if it
// had always been there.
#pragma once

#include "RealWorld.h"
#include "ktModelingCommand.h"
#include "znAtValues.h"
#include "znBasic.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znWorld.h"

namespace bench {

// The shell, or null when the set did not become one shell; the world stays up either way.
inline znShell* StartCommandWorld(const znPolygon& set) {
    realworld::Start();
    znInstallSceneAttrModule(zn_World);
    znModel* model = zn_World->Euler()->CreateModel(1);
    zn_World->Euler()->SetCurrentModel(model);
    znAtDataPtr pair(new znAtInt(ktModelingCommand::kPairShell));
    zn_World->RegisterAttrType(pair.Get());
    znArray<znPoint*> points;
    const znArray<znSs*> shells = zn_World->Basic()->BuildFromPolygonSet(set, 0, &points, model);
    znHistory::CountersToTable(*model, model->History()->Current()->IdTable());
    return shells.Size() == 1 ? shells[0]->Shell() : nullptr;
}

inline void EndCommandWorld() {
    zn_World->Shutdown();
    znWorld::Release();
}

}  // namespace bench
