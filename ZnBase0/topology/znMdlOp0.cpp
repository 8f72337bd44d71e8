// The level-0 model-operations module: every operation through the world's current Euler
// module, so that each is tested like the entry it forwards to.
#include <new>

#include "znError.h"
#include "znEuler.h"
#include "znMdlOp.h"
#include "znModel.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znMdlOp0";

znEuler& Euler() {
    znEuler* euler = zn_World != nullptr ? zn_World->Euler() : nullptr;
    if (euler == nullptr) throw znErrNoModule(kUnit, 40);
    return *euler;
}

}  // namespace

void znMdlOp0::KillAllModels() {
    while (auto* model = static_cast<znModel*>(zn_World->OwnedHead()))
        Euler().DeleteModel(model, nullptr);
}

znModel* znMdlOp0::CreateModel(znElem* world, int historyMode) {
    if (world == nullptr || world->Type() != ZN_KIND_WORLD) throw znErrInvWorld(kUnit, 72);
    return Euler().CreateModel(historyMode);
}

void znMdlOp0::KillModel(znModel* model, int* historyMode) {
    Euler().DeleteModel(model, historyMode);
}

znModel* znMdlOp0::CopyModel(znModel* model) {
    return Euler().CopyModel(model);
}

znModel* znMdlOp0::SetCurrentModel(znModel* model) {
    return Euler().SetCurrentModel(model);
}

int znMdlOp0::SaveShells(const znArray<znShell*>& shells, const char* path, int text, int option) {
    return Euler().SaveShells(shells, path, text, option);
}

int znMdlOp0::SaveModel(znModel* model, const char* path, int text, int option, int history) {
    return Euler().SaveModel(model, path, text, option, history);
}

znArray<znShell*> znMdlOp0::LoadShells(znArray<znShell*>& result, znModel* model, const char* path,
                                       int* text, int* option) {
    return Euler().LoadShells(result, model, path, text, option);
}

znModel* znMdlOp0::LoadModel(const char* path, int* text, int* option) {
    return Euler().LoadModel(path, text, option);
}

znMdlOp* znNewMdlOp0(int level) {
    if (level != 0) return nullptr;
    return new (std::nothrow) znMdlOp0;
}
