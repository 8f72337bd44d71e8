#include "ktEditCommands.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "znAtData.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znWorld.h"

namespace {

std::vector<int> IdsOf(const ktElemList& shells) {
    std::vector<int> ids;
    for (znElem* shell : shells)
        ids.push_back(shell->Id());
    return ids;
}

}  // namespace

// ---- Delete ------------------------------------------------------------------------------

const char* miMCmdClear::DebugString() {
    return SceneDebugString("miMCmdClear");
}

int miMCmdClear::Execute() {
    return RunOnShells(35, [&](const ktElemList& shells) {
        znModel* model = zn_World->CurrentModel();
        // By id: a selected rounded shell may already have gone with its polygon shell.
        for (const int id : IdsOf(shells)) {
            znShell* shell = model->FindShell(id);
            if (shell == nullptr) continue;
            if (znShell* partner = PartnerShellOf(shell)) {
                Unlink(shell);
                zn_World->SurfaceShapeOps()->KillShell(partner->Shape());
            }
            DeleteShell(shell);
        }
    });
}

// ---- Cut ---------------------------------------------------------------------------------

const char* miMCmdCut::DebugString() {
    return SceneDebugString("miMCmdCut");
}

int miMCmdCut::Execute() {
    return RunOnShells(32, [&](const ktElemList& shells) {
        znModel* model = zn_World->CurrentModel();
        // A rounded shell cut with its polygon shell goes as that shell's partner.
        ktElemList cut;
        for (znElem* elem : shells) {
            auto* shell = static_cast<znShell*>(elem);
            int role = 0, polygonId = 0, partnerId = 0;
            znShell* polygon = ReadPair(shell, role, polygonId) && role == 1
                                   ? model->FindShell(polygonId)
                                   : nullptr;
            const bool goesWithPolygon =
                polygon != nullptr && PartnerIdOf(polygon, partnerId) &&
                partnerId == shell->Id() &&
                std::find(shells.begin(), shells.end(), polygon) != shells.end();
            if (!goesWithPolygon) cut.push_back(shell);
        }
        std::vector<znShell*> partnered;
        for (znElem* elem : cut) {
            int partnerId = 0;
            if (PartnerIdOf(static_cast<znShell*>(elem), partnerId))
                partnered.push_back(static_cast<znShell*>(elem));
        }
        targets_ = cut;
        RemovePairShells();
        for (znShell* shell : partnered)
            WritePair(shell, 0, -2);
        // A rounded shell cut alone goes into the buffer as a plain shell, as Copy puts it:
        // pasted, it must not claim the polygon shell it was cut from.
        for (znElem* elem : cut)
            Unpair(static_cast<znShell*>(elem));
        BufferAndDelete(cut);
    });
}

// ---- Copy --------------------------------------------------------------------------------

const char* miMCmdCopy::DebugString() {
    return SceneDebugString("miMCmdCopy");
}

int miMCmdCopy::Execute() {
    return RunOnShells(33, [&](const ktElemList& shells) {
        ktElemList copies;
        for (znElem* elem : shells) {
            auto* shell = static_cast<znShell*>(elem);
            znShell* copy = shell->SurfaceSet() != nullptr
                                ? zn_World->SurfaceShapeOps()->CopyShell(shell->SurfaceSet())->Shell()
                                : Euler().CopyShell(shell);
            int partnerId = 0;
            if (PartnerIdOf(shell, partnerId))
                WritePair(copy, 0, -2);
            else if (HasPair(copy))
                copy->RemoveAttr(kPairShell, 0);
            copies.push_back(copy);
        }
        BufferAndDelete(copies);
    });
}

// ---- Paste -------------------------------------------------------------------------------

const char* miMCmdPaste::DebugString() {
    return SceneDebugString("miMCmdPaste");
}

int miMCmdPaste::CanPaste() {
    const char* path = BufferFilePath();
    struct stat info {};
    return path[0] != '\0' && ::stat(path, &info) == 0 ? 1 : 0;
}

int miMCmdPaste::Execute() {
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr) return status_ = 11;
    selection_.reset();
    targets_.reset();
    const int result = LoadAndPair(
        34, [&] { return LoadShellsOnly(model, BufferFilePath()); },
        [&](const ktElemList& pasted) {
            OpenHistoryStep();
            LinkPairShells();
            for (znElem* elem : pasted) {
                auto* shell = static_cast<znShell*>(elem);
                int role = 0, partner = 0;
                if (!ReadPair(shell, role, partner) || role != 0 || partner != -2) continue;
                shell->RemoveAttr(kPairShell, 0);
                MakePartner(shell);
            }
            selection_ = pasted;
            MakePairShells(0);
            UnlinkPairShells();
            changed_ = 1;
            CloseHistoryStep();
        });
    if (result != 0) selection_.reset();
    return result;
}

// ---- Undo and Redo -----------------------------------------------------------------------

const char* ktHistoryMoveCommand::DebugString() {
    return SceneDebugString(className_);
}

int ktHistoryMoveCommand::CanMove(bool forward) {
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr || model->History() == nullptr) return 0;
    const znHistoryNode* node = model->History()->Current();
    if (node == nullptr) return 0;
    return (forward ? node->Next() : node->Prev()) != nullptr ? 1 : 0;
}

int ktHistoryMoveCommand::Execute() {
    changed_ = 0;
    znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr) return 0;
    return RunGuarded(forward_ ? 37 : 36, [&] {
        if (!CanMove(forward_)) return 0;
        if (forward_)
            HistoryOps().Redo(model);
        else
            HistoryOps().Undo(model);
        changed_ = 1;
        return 0;
    });
}
