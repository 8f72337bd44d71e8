#include "ktEditCommands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ScratchFiles.h"

#include "znAtData.h"
#include "znError.h"
#include "znEuler.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znWorld.h"

namespace {

znEuler& Euler() {
    return *zn_World->Euler();
}

znHstOp& HistoryOps() {
    return *zn_World->HistoryOps();
}

// The copy buffer's shells in a file of their own, removed with the object. The buffer
// is written from a whole model and carries that model's attributes (its temporary frame
// among them); loaded into the current model they would replace its own without a record
// of what they replaced, so that undoing the Paste would take the model's own away. Read
// into a model of its own, the buffer leaves them there.
class ShellsOnlyFile {
  public:
    explicit ShellsOnlyFile(const char* buffer) {
        const std::string source(buffer);
        const std::size_t slash = source.rfind('/');
        path_ = platform::CreateUniqueFile(slash == std::string::npos ? "." : source.substr(0, slash),
                                           "zn");
        if (path_.empty()) throw znErrFileNoOpen(kUnit, kLineNoTemporary);
        znModel* read = Euler().LoadModel(buffer, nullptr, nullptr);
        try {
            const znArray<znAtDataPtr> attributes = read->GetAttrList();
            for (int i = 0; i < attributes.Size(); ++i)
                read->RemoveAttr(attributes[i]->Name(), znElem::kAttrDirect | znElem::kAttrNoHook);
            Euler().SaveShells(read->GetShells(), path_.c_str(), 0, 1);
        } catch (...) {
            Euler().DeleteModel(read, nullptr);
            throw;
        }
        Euler().DeleteModel(read, nullptr);
    }
    ~ShellsOnlyFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    ShellsOnlyFile(const ShellsOnlyFile&) = delete;
    ShellsOnlyFile& operator=(const ShellsOnlyFile&) = delete;

    const char* Path() const { return path_.c_str(); }

  private:
    static constexpr const char* kUnit = "ktEditCommands";
    static constexpr int kLineNoTemporary = 100;
    std::string path_;
};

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
            int partnerId = 0;
            if (PartnerIdOf(shell, partnerId)) {
                znShell* partner = model->FindShell(partnerId);
                if (partner != nullptr && partner != shell) {
                    Unlink(shell);
                    zn_World->SurfaceShapeOps()->KillShell(partner->Shape());
                }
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
    // What a failure has to take back: the steps recorded so far and the shells read.
    int steps = 0;
    std::vector<int> pastedIds;
    const int result = RunGuarded(34, [&] {
        selection_.reset();
        targets_.reset();
        znHistory* history = model->History();
        const znHistoryNode* before = history != nullptr ? history->Current() : nullptr;
        // The load must come before the step: a model with an open step refuses it.
        const ShellsOnlyFile shellsOnly(BufferFilePath());
        znArray<znShell*> read;
        Euler().LoadShells(read, model, shellsOnly.Path(), nullptr, nullptr);
        const ktElemList pasted(read.Data(), read.Data() + read.Size());
        pastedIds = IdsOf(pasted);
        const bool loadStep = history != nullptr && history->Current() != before;
        steps = loadStep ? 1 : 0;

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
        ++steps;
        // One Undo must take the whole Paste back: undoing only the pairing would leave
        // shells marked {0, -2}, which no later command gives a partner.
        if (loadStep) HistoryOps().Merge(model, 1);
        steps = 0;
        return 0;
    });
    if (result != 0) {
        selection_.reset();
        DropLoad(model, steps, pastedIds);
    }
    return result;
}

void miMCmdPaste::DropLoad(znModel* model, int steps, const std::vector<int>& pastedIds) {
    try {
        if (model->History() != nullptr) {
            // The pairing step, when it was closed, and the load's own step.
            for (int i = 0; i < steps; ++i)
                HistoryOps().Undo(model);
            if (steps > 0) HistoryOps().Prune(model, 0, 0);
            return;
        }
        // Without a history the read shells were added unrecorded.
        for (const int id : pastedIds) {
            if (znShell* shell = model->FindShell(id)) Euler().KillShell(shell);
        }
    } catch (...) {
        // The failure is reported already; what could not be taken back stays.
    }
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
