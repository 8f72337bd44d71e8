// The level-0 library factory: the provider through which world initialisation obtains
// its point, curve, surface and cross libraries and its basic topology module. It makes
// the level-0 objects for level 0 and nothing for any other level, so the world keeps
// level 0 current. Allocation failures answer null.
//
// One static factory lives for the whole program; start-up passes zn_LibProvider0 to
// znWorld::Initialize.
#pragma once

#include "znModules.h"

class znLibProvider0 : public znModuleIf {
  public:
    // The geometry libraries register no attribute types.
    int RegisterAttributes() override { return 0; }
    znPtLib* PointLibrary(int level) override;
    znCvLib* CurveLibrary(int level) override;
    znSfLib* SurfaceLibrary(int level) override;
    znCross* CrossLibrary(int level) override;
    znBasic* BasicModule(int level) override;
};

extern znModuleIf* const zn_LibProvider0;
