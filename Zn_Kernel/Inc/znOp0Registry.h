// The level-0 operation provider: it makes the world's six operation modules and
// registers the kernel's standard attribute types. It holds no state; one static
// instance lives for the whole program, and start-up passes zn_Op0Registry (with
// zn_LibProvider0) to znWorld::Initialize.
#pragma once

#include "znModules.h"

class znOp0Registry : public znOpRegistryIf {
  public:
    // Registers, in this order, the polygon-mesh and polyline types "S@PgmPlm",
    // "F@PgmPnt", "F@PgmIdx", "F@PgmNrm", "F@PgmCrd", "E@PlmPnt", "E@PlmIdx" and the
    // rounding factors "S@RndFact", "E@RndFact", "V@RndFact", "H@RndFact" with the
    // current world. 0, or -1 when a prototype cannot be made; the types registered
    // before it stay registered.
    int RegisterAttributes(znWorld* world) override;
    // A new module of the kind for level 0; null for any other level or when the module
    // cannot be allocated.
    znEuler* CreateEuler(int level) override;
    znCsOp* CreateCsOp(int level) override;
    znSsOp* CreateSsOp(int level) override;
    znGrpOp* CreateGrpOp(int level) override;
    znMdlOp* CreateMdlOp(int level) override;
    znHstOp* CreateHstOp(int level) override;
};

extern znOpRegistryIf* const zn_Op0Registry;
