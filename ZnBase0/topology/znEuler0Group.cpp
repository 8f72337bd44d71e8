// The group entries of the validating Euler module: making and killing groups, nesting
// them, putting shells into them and transforming them.
//
// Every test, and the state of the history, is settled before the first hook runs, so that
// a refused entry leaves the model and the attribute types untouched. The one exception is
// the cycle test of AddGroup, which tries the link on the model and takes it back again:
// those two steps stay in the open history step, as every caller of this module expects.
#include <unordered_set>
#include <vector>

#include "znAtData.h"
#include "znBasic.h"
#include "znBasic0ShellImpl.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler0.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znHistory.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znOpData.h"
#include "znReach.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

constexpr const char* kGrp = "znEuler0Grp";

void Require(bool ok, int line) {
    if (!ok) throw znErrInvEuler(kGrp, line);
}

znBasic& Basic() {
    znBasic* basic = zn_World != nullptr ? zn_World->Basic() : nullptr;
    if (basic == nullptr) throw znErrNoModule(kGrp, 1290);
    return *basic;
}

bool IsCurrent(const znElem* elem) {
    return elem != nullptr && Basic().InCurrentModel(elem) != 0;
}

// Whether target is among the groups below from, or is from itself: with the link from
// target to from tried, whether it closes a cycle. The hierarchy had none before (every
// link passes this test), so the groups below from are all there is to look at, and a
// group added to one of many, as a read of a file adds each of its groups, costs a walk
// through its own few, not through every group of the model.
bool Reaches(const znGroup* from, const znGroup* target) {
    std::vector<const znGroup*> open{from};
    std::unordered_set<const znGroup*> seen{from};
    znModel* model = CurrentModel();
    while (!open.empty()) {
        const znGroup* group = open.back();
        open.pop_back();
        model->CountGroupsWalked(1);
        if (group == target) return true;
        const znGrpHash* children = group->Children();
        if (children == nullptr) continue;
        int slot = 0;
        for (const znGroup* child = children->FirstEntry<znGroup>(&slot); child != nullptr;
             child = children->NextEntry<znGroup>(slot, &slot)) {
            if (seen.insert(child).second) open.push_back(child);
        }
    }
    return false;
}

// The refusal the first recorded step would give, made before the hooks run.
void CheckRecordable(int op) {
    const znModel* model = CurrentModel();
    const znHistory* history = model != nullptr ? model->History() : nullptr;
    if (history != nullptr && history->State() == znHistory::kClosed) {
        throw znErrHstClosed("znHistory", znOpInfoAt(op).recorderLine);
    }
}

}  // namespace

znGroup* znEuler0::MakeGroup() {
    znGroup* group = Basic().Gengrp(CurrentModel());
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterMakeGroup(group); });
    return group;
}

void znEuler0::KillGroup(znGroup* group) {
    Require(IsCurrent(group), 131);
    Require(
        group->Parents() == nullptr && group->Children() == nullptr && group->Shells() == nullptr,
        136);
    CheckRecordable(ZN_OP_DELGRP);
    znBasic& basic = Basic();
    RunKillGroup(group, [&] {
        basic.ClearRecordedAttributes(group);
        basic.DeleteWithLinks(group);
    });
}

void znEuler0::AddGroup(znGroup* group, znGroup* child) {
    Require(IsCurrent(group) && IsCurrent(child), 157);
    Require(group != child, 162);
    Require(!group->TestSetB(child), 168);
    Require(!child->TestSetB(group), 175);
    CheckRecordable(ZN_OP_ADDGRP);
    znBasic& basic = Basic();
    basic.Addgrp(group, child);
    bool cycle = false;
    try {
        cycle = Reaches(child, group);
    } catch (...) {
        basic.Relgrp(group, child);
        throw;
    }
    basic.Relgrp(group, child);
    Require(!cycle, 184);

    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeAddGroup(group, child); });
    basic.Addgrp(group, child);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterAddGroup(group, child); });
}

void znEuler0::ReleaseGroup(znGroup* group, znGroup* child) {
    Require(IsCurrent(group) && IsCurrent(child), 208);
    Require(group->TestSetB(child), 214);
    CheckRecordable(ZN_OP_RELGRP);
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeReleaseGroup(group, child); });
    Basic().Relgrp(group, child);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterReleaseGroup(group, child); });
}

void znEuler0::AddShellToGroup(znGroup* group, znShell* shell) {
    Require(IsCurrent(group) && IsCurrent(shell), 239);
    Require(shell->Group() == nullptr, 244);
    CheckRecordable(ZN_OP_ADDSHL);
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeAddShellToGroup(group, shell); });
    Basic().Addshl(group, shell);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterAddShellToGroup(group, shell); });
}

void znEuler0::ReleaseShellFromGroup(znGroup* group, znShell* shell) {
    Require(IsCurrent(group) && IsCurrent(shell), 269);
    Require(shell->Group() == group, 274);
    CheckRecordable(ZN_OP_RELSHL);
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeReleaseShellFromGroup(group, shell); });
    Basic().Relshl(group, shell);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterReleaseShellFromGroup(group, shell); });
}

void znEuler0::TransformGroup(znGroup* group, const znMatrix& matrix) {
    Require(IsCurrent(group), 299);
    // A matrix that is not finite, or that would leave the group's transformation, its
    // inverse or its values not finite, could be neither saved nor undone.
    constexpr int kLineNotFinite = 304;
    if (!znIsFinite(matrix)) throw znErrInvMatrix(kGrp, kLineNotFinite);
    znMatrix inverse = matrix;
    try {
        inverse.Inverse(zn_Eps->RelTol());
    } catch (const znErrInvMatrix&) {
        throw znErrInvEuler(kGrp, 309);
    }
    if (!matrix.IsIdentity(zn_Eps->RelTol()) &&
        !znbasic0::GroupTransformKeepsFinite(*group, matrix, inverse))
        throw znErrInvMatrix(kGrp, kLineNotFinite);
    CheckRecordable(ZN_OP_TRSGRP);
    // The hooks see the matrix as it was given, even when a hook changes the caller's.
    const znMatrix m = matrix;
    BeforeHooks(kHandlers, [&](znAtData& t) { t.BeforeTransformGroup(group, m); });
    Basic().Trsgrp(group, m);
    AfterHooks(kHandlers, [&](znAtData& t) { t.AfterTransformGroup(group, m); });
}
