#include "ktRoundCommands.h"

#include "ktCommandText.h"
#include "znAtValues.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModuleAccess.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// The factor a level gives; none for the levels that take the element's own factor away.
bool FactorOf(int level, double& factor) {
    if (level != 0 && level != 1) return false;
    factor = level == 0 ? 0.0 : 0.5;
    return true;
}

void SetEdgeLevel(znEdge* edge, int level) {
    double factor = 0.0;
    if (FactorOf(level, factor))
        ShapeOps().SetEdgeRoundFactor(edge->Curve(), factor);
    else
        ShapeOps().ResetEdgeRoundFactor(edge->Curve(), nullptr);
}

void RegisterPairType() {
    znAtDataPtr prototype(new znAtInt(ktModelingCommand::kPairShell));
    zn_World->RegisterAttrType(prototype.Get());
}

}  // namespace

// ---- rounding levels ---------------------------------------------------------------------

int ktMCmdRoundEdge::Init() {
    ktModelingCommand::Init();
    level_ = 2;
    return 0;
}

const char* ktMCmdRoundEdge::DebugString() {
    return SetDebugText("ktMCmdRoundEdge");
}

int ktMCmdRoundEdge::SetLevel(int level) {
    level_ = level;
    return 0;
}

void ktMCmdRoundEdge::SetLevelOf(znElem* elem) {
    switch (elem->Type()) {
        case ZN_KIND_VERTEX: {
            znPoint* point = static_cast<znVertex*>(elem)->Point();
            double factor = 0.0;
            if (FactorOf(level_, factor))
                ShapeOps().SetVertexRoundFactor(point, factor);
            else
                ShapeOps().ResetVertexRoundFactor(point, nullptr);
            break;
        }
        case ZN_KIND_EDGE: SetEdgeLevel(static_cast<znEdge*>(elem), level_); break;
        case ZN_KIND_FACE: {
            // The outer loop only: inner loops and the face's vertices keep their factors.
            const znLoop* loop = static_cast<znFace*>(elem)->OuterLoop();
            znHalfEdge* first = loop != nullptr ? loop->FirstHalfEdge() : nullptr;
            znHalfEdge* he = first;
            do {
                if (he == nullptr) break;
                if (he->Edge() != nullptr) SetEdgeLevel(he->Edge(), level_);
                he = he->Next();
            } while (he != first);
            break;
        }
        case ZN_KIND_SHELL:
            for (znEdge* e = static_cast<znShell*>(elem)->EdgeRing(); e != nullptr; e = e->Next())
                SetEdgeLevel(e, level_);
            break;
        default: break;
    }
}

int ktMCmdRoundEdge::Execute() {
    if (zn_World == nullptr || zn_World->CurrentModel() == nullptr) return status_ = 11;
    // A factor set on a rounded partner would go with the next rounding of its polygon
    // shell; the polygon shell's own elements carry the factors.
    DropPartnerElements();
    if (!selection_ || selection_->empty()) return status_ = 4;
    return RunGuarded(22, [this] {
        OpenHistoryStep();
        LinkPairShells();
        for (znElem* elem : *selection_) {
            if (elem != nullptr) SetLevelOf(elem);
        }
        ReroundPairShells();
        UnlinkPairShells();
        CloseHistoryStep();
        changed_ = 1;
        return status_ = 0;
    });
}

// ---- round and unround -------------------------------------------------------------------

const char* ktRoundShellCommand::DebugString() {
    return SetDebugText(std::string(className_) + " : dragStat = " + std::to_string(dragStat_) +
                        ", scene = " + ktSceneText(scene_));
}

int ktRoundShellCommand::SetSelection(const ktElemList* list) {
    if (list == nullptr) return 0;
    selection_.emplace();
    for (znElem* elem : *list) {
        if (elem != nullptr && elem->Type() == ZN_KIND_SHELL) selection_->push_back(elem);
    }
    return 0;
}

int hcMCmdRoundShell::Execute() {
    return RunOnShells(46, [&](const ktElemList& shells) {
        RegisterPairType();
        MakePairShells(0);
        for (znElem* elem : shells) {
            auto* shell = static_cast<znShell*>(elem);
            if (!HasPair(shell)) MakePartner(shell);
        }
    });
}

int hcMCmdUnRoundShell::Execute() {
    // A rounded shell is no polygon shell to unround; and selected beside its polygon
    // shell it would be read below after the bracket removed it.
    DropPartnerElements();
    return RunOnShells(47, [&](const ktElemList& shells) {
        RemovePairShells();
        for (znElem* elem : shells) {
            auto* shell = static_cast<znShell*>(elem);
            if (HasPair(shell)) shell->RemoveAttr(kPairShell, 0);
        }
    });
}
