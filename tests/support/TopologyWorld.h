// A world with the level-0 raw topology module in its basic slot and the level-0 history
// module, installed through the world's providers as start-up installs them (the other
// slots hold the fake modules). TopologyFixture.h has the test fixture on it.
#pragma once

#include "FakeModules.h"
#include "znBasic0.h"
#include "znModel.h"
#include "znOpExec.h"
#include "znWorld.h"

namespace topo {

// The fake libraries with the level-0 basic module for the levels they complete.
class Basic0Libraries : public fakes::LibraryProvider {
  public:
    znBasic* BasicModule(int level) override;
};

// The fake operation modules with the level-0 history module.
class HistoryOperations : public fakes::OperationProvider {
  public:
    znHstOp* CreateHstOp(int level) override;
};

// The world's basic module as the raw topology module and as the replay executors.
znBasic0& Basic0();
znOpExec& Executors();

// Deletes the model's history, then every shell of the model with all its faces, loops,
// half-edges, edges and vertices, without recording anything.
void DeleteShells(znModel* model);

// The history steps of the model through the world's history module.
void OpenStep(znModel* model);
void CloseStep(znModel* model);
void UndoStep(znModel* model);
void RedoStep(znModel* model);

}  // namespace topo
