#include "znOp0Registry.h"

#include <new>

#include "znAtValues.h"
#include "znCsOp0.h"
#include "znError.h"
#include "znEuler0.h"
#include "znGrpOp.h"
#include "znMdlOp.h"
#include "znSsOp0.h"
#include "znWorld.h"
// The level-0 history module's header lives beside its source.
#include "../history/znHstOp0.h"

namespace {

znOp0Registry theRegistry;

// Value objects come from the kernel's pools, which report exhaustion as an error.
template <class Value>
znAtData* MakePrototype(const char* name) {
    try {
        return new Value(name);
    } catch (const znErrNoMemory&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

using PrototypeMaker = znAtData* (*)(const char*);

struct StandardType {
    const char* name;
    PrototypeMaker make;
};

// Registration order is the order of the recorded-type list, which fixes the order of
// hooks and of the types written with a history.
constexpr StandardType kStandardTypes[] = {
    {"S@PgmPlm", MakePrototype<znAtInt>},     {"F@PgmPnt", MakePrototype<znAtPoints>},
    {"F@PgmIdx", MakePrototype<znAtInt>},     {"F@PgmNrm", MakePrototype<znAtNormals>},
    {"F@PgmCrd", MakePrototype<znAtVector>},  {"E@PlmPnt", MakePrototype<znAtPoints>},
    {"E@PlmIdx", MakePrototype<znAtInt>},     {"S@RndFact", MakePrototype<znAtReal>},
    {"E@RndFact", MakePrototype<znAtReal>},   {"V@RndFact", MakePrototype<znAtReal>},
    {"H@RndFact", MakePrototype<znAtVector>},
};

template <class Module>
Module* NewAtLevel0(int level) {
    return level == 0 ? new (std::nothrow) Module : nullptr;
}

}  // namespace

znOpRegistryIf* const zn_Op0Registry = &theRegistry;

int znOp0Registry::RegisterAttributes(znWorld*) {
    for (const StandardType& row : kStandardTypes) {
        const znAtDataPtr prototype = row.make(row.name);
        if (!prototype) return -1;
        zn_World->RegisterAttrType(prototype.Get());
    }
    return 0;
}

znEuler* znOp0Registry::CreateEuler(int level) {
    return znNewEuler0(level);
}

znCsOp* znOp0Registry::CreateCsOp(int level) {
    return NewAtLevel0<znCsOp0>(level);
}

znSsOp* znOp0Registry::CreateSsOp(int level) {
    return NewAtLevel0<znSsOp0>(level);
}

znGrpOp* znOp0Registry::CreateGrpOp(int level) {
    return znNewGrpOp0(level);
}

znMdlOp* znOp0Registry::CreateMdlOp(int level) {
    return znNewMdlOp0(level);
}

znHstOp* znOp0Registry::CreateHstOp(int level) {
    return NewAtLevel0<znHstOp0>(level);
}
