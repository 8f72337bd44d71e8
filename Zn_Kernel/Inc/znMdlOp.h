// The model-operations module: what callers outside the kernel use to create, delete,
// copy, save and load whole models. The world holds one in its model-operations slot.
//
// An operation a module does not provide throws znErrNoModule ("znMdlOp").
#pragma once

#include "znArray.h"

class znElem;
class znModel;
class znShell;

class znMdlOp {
  public:
    virtual ~znMdlOp() = default;
    // Deletes every model of the world (world shutdown).
    virtual void KillAllModels() = 0;
    // A new model of the world given as the first argument; mode 1 gives it a history.
    virtual znModel* CreateModel(znElem* world, int historyMode);
    // Deletes the model; mode, when given, receives the history mode it had.
    virtual void KillModel(znModel* model, int* historyMode);
    virtual znModel* CopyModel(znModel* model);
    // Returns the previous current model.
    virtual znModel* SetCurrentModel(znModel* model);
    virtual int SaveShells(const znArray<znShell*>& shells, const char* path, int text, int option);
    virtual int SaveModel(znModel* model, const char* path, int text, int option, int history);
    virtual znArray<znShell*> LoadShells(znArray<znShell*>& result, znModel* model,
                                         const char* path, int* text, int* option);
    virtual znModel* LoadModel(const char* path, int* text, int* option);
};

// The level-0 module: every operation through the world's current Euler module.
class znMdlOp0 : public znMdlOp {
  public:
    void KillAllModels() override;
    znModel* CreateModel(znElem* world, int historyMode) override;
    void KillModel(znModel* model, int* historyMode) override;
    znModel* CopyModel(znModel* model) override;
    znModel* SetCurrentModel(znModel* model) override;
    int SaveShells(const znArray<znShell*>& shells, const char* path, int text,
                   int option) override;
    int SaveModel(znModel* model, const char* path, int text, int option, int history) override;
    znArray<znShell*> LoadShells(znArray<znShell*>& result, znModel* model, const char* path,
                                 int* text, int* option) override;
    znModel* LoadModel(const char* path, int* text, int* option) override;
};

// A level-0 module for the world's model-operations slot; null for any other level.
znMdlOp* znNewMdlOp0(int level);
