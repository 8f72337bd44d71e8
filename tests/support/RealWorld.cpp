#include "RealWorld.h"

#include "TopologyWorld.h"
#include "znLibProvider0.h"
#include "znOp0Registry.h"

namespace realworld {

int Start() {
    return znWorld::Initialize(zn_LibProvider0, zn_Op0Registry);
}

}  // namespace realworld

void RealWorldTest::TearDown() {
    topo::DeleteShells(model_);
    zn_World->SetCurrentModel(nullptr);
    delete model_;
    znWorld::Release();
}
