// The short ways to the current world's modules and model, for code that works on the
// current model (operations, commands, readers and writers, their tests). They are the
// world's current objects of each kind, looked up at every call: a test fixture opens
// and releases worlds, and a caller may switch the current model between calls.
//
// Euler(), ShapeOps(), GroupOps() and HistoryOps() require an open, initialised world;
// CurrentModel() and Scene() answer null without one.
#pragma once

#include "znWorld.h"

class znSceneAttrModule;

inline znEuler& Euler() {
    return *zn_World->Euler();
}

inline znSsOp& ShapeOps() {
    return *zn_World->SurfaceShapeOps();
}

inline znGrpOp& GroupOps() {
    return *zn_World->GroupOps();
}

inline znHstOp& HistoryOps() {
    return *zn_World->HistoryOps();
}

inline znModel* CurrentModel() {
    return zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
}

// The slot the scene attributes take among the world's outside modules.
constexpr int ZN_SCENE_MODULE_SLOT = 0;

// The scene-attribute module of the current world, or null without a world or when the
// slot holds no such module. The kernel does not include the module's class (it is built
// over the kernel): the template only puts off the cast to the caller, where the class is
// complete. Call it as Scene().
template <class Module = znSceneAttrModule>
Module* Scene() {
    return zn_World != nullptr ? dynamic_cast<Module*>(zn_World->Module(ZN_SCENE_MODULE_SLOT))
                               : nullptr;
}
