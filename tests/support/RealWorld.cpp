#include "RealWorld.h"

#include "TopologyWorld.h"
#include "znLibProvider0.h"
#include "znOp0Registry.h"

namespace realworld {

int Start() {
    const int status = znWorld::Initialize(zn_LibProvider0, zn_Op0Registry);
    if (status == 0 && qortex_after_world_start != nullptr) qortex_after_world_start();
    return status;
}

}  // namespace realworld

void RealWorldTest::TearDown() {
    topo::DeleteShells(model_);
    zn_World->SetCurrentModel(nullptr);
    delete model_;
    znWorld::Release();
}
