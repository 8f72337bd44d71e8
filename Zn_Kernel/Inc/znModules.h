// The interfaces of the library and operation modules that the world holds. Each is
// reached through the world's current object of its kind; the level-0 implementations
// give them their operations.
#pragma once

#include "znBasic.h"
#include "znCross.h"
#include "znCsOp.h"
#include "znCvLib.h"
#include "znEuler.h"
#include "znGrpOp.h"
#include "znHstOp.h"
#include "znMdlOp.h"
#include "znPtLib.h"
#include "znSfLib.h"
#include "znSsOp.h"


// Delivers the library objects for a level (0 or 1), or null.
class znModuleIf {
public:
    virtual ~znModuleIf() = default;
    // Registers the attribute types the libraries need; -1 on failure.
    virtual int RegisterAttributes() { return 0; }
    virtual znPtLib* PointLibrary(int level) = 0;
    virtual znCvLib* CurveLibrary(int level) = 0;
    virtual znSfLib* SurfaceLibrary(int level) = 0;
    virtual znCross* CrossLibrary(int level) = 0;
    virtual znBasic* BasicModule(int level) = 0;
};

class znWorld;

// Delivers the operation modules for a level (0 or 1), or null; the caller owns them.
class znOpRegistryIf {
public:
    virtual ~znOpRegistryIf() = default;
    // Registers the standard attribute types with the current world (the argument is
    // not consulted); -1 when a prototype cannot be made.
    virtual int RegisterAttributes(znWorld* world) = 0;
    virtual znEuler* CreateEuler(int level) = 0;
    virtual znCsOp* CreateCsOp(int level) = 0;
    virtual znSsOp* CreateSsOp(int level) = 0;
    virtual znGrpOp* CreateGrpOp(int level) = 0;
    virtual znMdlOp* CreateMdlOp(int level) = 0;
    virtual znHstOp* CreateHstOp(int level) = 0;
};

// A module in one of the world's twelve slots: 0 the scene attributes, 1 the file
// module of the VRML-based formats, 2 the XML environment, 3 to 11 free.
class znWorldModule {
public:
    virtual ~znWorldModule() = default;
    virtual int GetIndex() const = 0;
    // Called on registration; -1 refuses it.
    virtual int Attach(znWorld*) { return 0; }
    // Called at shutdown; -1 stops the shutdown.
    virtual int Detach(znWorld*) { return 0; }
};
