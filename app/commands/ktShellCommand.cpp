#include "ktShellCommand.h"

#include <algorithm>

#include "ktCommandText.h"
#include "znAtData.h"
#include "znEuler.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znWorld.h"

ktElemList ktShellCommand::SelectedShells() const {
    ktElemList shells;
    if (!selection_) return shells;
    for (znElem* elem : *selection_) {
        if (elem == nullptr || elem->Type() != ZN_KIND_SHELL) continue;
        // A shell named twice would be deleted or copied twice.
        if (std::find(shells.begin(), shells.end(), elem) == shells.end()) shells.push_back(elem);
    }
    return shells;
}

int ktShellCommand::CheckShells(const ktElemList& shells) {
    if (zn_World == nullptr || zn_World->CurrentModel() == nullptr) return status_ = 11;
    if (shells.empty()) return status_ = 4;
    return 0;
}

int ktShellCommand::RunOnShells(int failure,
                                const std::function<void(const ktElemList&)>& work) {
    const ktElemList shells = SelectedShells();
    if (const int refused = CheckShells(shells)) return refused;
    return RunGuarded(failure, [&] {
        OpenHistoryStep();
        LinkPairShells();
        work(shells);
        UnlinkPairShells();
        changed_ = 1;
        CloseHistoryStep();
        return 0;
    });
}

bool ktShellCommand::MakePartner(znShell* shell) {
    znSs* polygon = shell->SurfaceSet();
    if (polygon == nullptr) return false;
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    znSs* rounded = ops.CopyShell(polygon);
    ops.RoundShell(rounded);
    ops.LinkRoundShell(polygon, rounded);
    WritePair(shell, 0, rounded->Shell()->Id());
    WritePair(rounded->Shell(), 1, shell->Id());
    return true;
}

bool ktShellCommand::HasPair(const znShell* shell) {
    return static_cast<bool>(shell->GetAttr(kPairShell));
}

void ktShellCommand::Unlink(znShell* shell) {
    znSs* shape = shell->SurfaceSet();
    if (shape == nullptr || (shape->ShapeKind() != 0 && shape->ShapeKind() != 1)) return;
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    if (ops.GetRoundLinkShell(shape) != nullptr) ops.UnlinkRoundShell(shape);
}

const char* ktShellCommand::SceneDebugString(const char* className) {
    return SetDebugText(std::string(className) + " : scene = " + ktSceneText(scene_));
}

void ktShellCommand::Unpair(znShell* rounded) {
    int role = 0, polygonId = 0;
    if (!ReadPair(rounded, role, polygonId) || role != 1) return;
    znShell* polygon = rounded->Model()->FindShell(polygonId);
    if (polygon != nullptr && PartnerShellOf(polygon) == rounded) {
        Unlink(polygon);
        // The polygon shell awaits a new partner rather than naming a shell that goes: a
        // later shell may get that id, and would be taken for its partner.
        WritePair(polygon, 0, -1);
    }
    rounded->RemoveAttr(kPairShell, 0);
}

void ktShellCommand::DeleteShell(znShell* shell) {
    Unpair(shell);
    zn_World->Euler()->KillShell(shell);
}

void ktShellCommand::BufferAndDelete(const ktElemList& shells) {
    znArray<znShell*> array;
    for (znElem* shell : shells)
        array.Append(static_cast<znShell*>(shell));
    zn_World->Euler()->SaveShells(array, BufferFilePath(), 0, 1);
    for (znElem* shell : shells)
        DeleteShell(static_cast<znShell*>(shell));
}
