// The group primitives: making and deleting groups, linking groups and shells into them
// and composing transformations onto them.
//
// The links pass the world's active marks on to what they touch but never the change
// stamp: regrouping changes no shape. Beyond the tests the callers rely on, each link
// operation refuses what its record could not take back exactly: a link that exists
// already, an unlink of a link that does not, a shell that is in another group, and the
// deletion of a group that is still linked, whose sets would leave pointers to it behind.
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znBasic0ShellImpl.h"
#include "znElemAttrs.h"
#include "znEps.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znMatrix.h"
#include "znReach.h"
#include "znShell.h"

using namespace znbasic0;

namespace {

// Whether the two matrices hold the same numbers, to the last bit.
bool SameBits(const znMatrix& a, const znMatrix& b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (std::bit_cast<std::uint64_t>(a.Element(i, j)) !=
                std::bit_cast<std::uint64_t>(b.Element(i, j)))
                return false;
        }
    }
    return true;
}

constexpr const char* kGrp = "znBasic0Grp";
constexpr int kLineNoModel = 35;
constexpr int kLineNotNewest = 47;
constexpr int kLineTransformed = 53;
constexpr int kLineLinked = 59;
constexpr int kLineAddArgs = 65;
constexpr int kLineAddExists = 71;
constexpr int kLineRelArgs = 80;
constexpr int kLineShellArgs = 95;
constexpr int kLineShellGrouped = 101;
constexpr int kLineRelShellArgs = 110;
constexpr int kLineTrsArgs = 125;
// A transformation whose composition with the group's would not be finite.
constexpr int kLineTrsNotFinite = 127;

void RequireGrp(bool ok, int line) {
    Require(ok, kGrp, line);
}

// The active marks of the world without the change stamp, in the stamp's place.
void StampMarks(znElem* elem) {
    if (zn_World == nullptr) return;
    const std::uint32_t marks = zn_World->MarkWord() & 0xFFFFu & ~std::uint32_t{2};
    elem->OrFlags(marks << 16);
}

// A set gains the member, made on first use.
template <class Get, class Set>
void InsertInto(znGroup* owner, znElem* member, Get get, Set set) {
    znGrpHash* hash = (owner->*get)();
    if (hash == nullptr) {
        (owner->*set)(new znGrpHash);
        hash = (owner->*get)();
    }
    hash->Insert(member);
}

// A set loses the member and is freed when that leaves it empty.
template <class Get, class Set>
void RemoveFrom(znGroup* owner, znElem* member, Get get, Set set) {
    znGrpHash* hash = (owner->*get)();
    if (hash == nullptr) return;
    hash->Remove(member);
    if (hash->Count() == 0) (owner->*set)(nullptr);
}

void LinkGroups(znGroup* group, znGroup* child) {
    InsertInto(group, child, &znGroup::Children, &znGroup::SetChildren);
    try {
        InsertInto(child, group, &znGroup::Parents, &znGroup::SetParents);
    } catch (...) {
        RemoveFrom(group, child, &znGroup::Children, &znGroup::SetChildren);
        throw;
    }
}

void UnlinkGroups(znGroup* group, znGroup* child) {
    RemoveFrom(group, child, &znGroup::Children, &znGroup::SetChildren);
    RemoveFrom(child, group, &znGroup::Parents, &znGroup::SetParents);
}

void LinkShell(znGroup* group, znShell* shell) {
    InsertInto(group, shell, &znGroup::Shells, &znGroup::SetShells);
    shell->SetGroup(group);
}

void UnlinkShell(znGroup* group, znShell* shell) {
    RemoveFrom(group, shell, &znGroup::Shells, &znGroup::SetShells);
    shell->SetGroup(nullptr);
}

bool IsLinked(const znGroup* group) {
    return group->Parents() != nullptr || group->Children() != nullptr ||
           group->Shells() != nullptr;
}

}  // namespace

znGroup* znBasic0::Gengrp(znModel* model) {
    RequireGrp(model != nullptr, kLineNoModel);
    CheckRecordable(model, ZN_OP_GENGRP);
    Making making(model);
    znGroup* group = making.Made(new znGroup(model));
    making.Number(group);
    making.Commit();
    if (znHistory* history = model->History()) {
        RecordMade(
            making, [&] { history->AddGengrp(group->Id()); }, [&] { DestroyElem(model, group); });
    }
    return group;
}

void znBasic0::Delgrp(znGroup* group) {
    znModel* model = ModelOf(group);
    RequireGrp(model != nullptr && model->FirstGroup() == group, kLineNotNewest);
    RequireGrp(group->Transform() == nullptr, kLineTransformed);
    RequireGrp(!IsLinked(group), kLineLinked);
    CheckRecordable(model, ZN_OP_DELGRP);
    if (znHistory* history = model->History()) history->AddDelgrp(group->Id());
    DestroyElem(model, group);
}

void znBasic0::Addgrp(znGroup* group, znGroup* child) {
    znModel* model = ModelOf(group);
    RequireGrp(model != nullptr && child != nullptr && ModelOf(child) == model && group != child,
               kLineAddArgs);
    RequireGrp(!group->TestSetB(child), kLineAddExists);
    CheckRecordable(model, ZN_OP_ADDGRP);
    StampMarks(group);
    StampMarks(child);
    LinkGroups(group, child);
    if (znHistory* history = model->History()) {
        try {
            history->AddAddgrp(group->Id(), child->Id());
        } catch (...) {
            UnlinkGroups(group, child);
            throw;
        }
    }
}

void znBasic0::Relgrp(znGroup* group, znGroup* child) {
    znModel* model = ModelOf(group);
    RequireGrp(
        model != nullptr && child != nullptr && group->TestSetB(child) && child->TestSetA(group),
        kLineRelArgs);
    CheckRecordable(model, ZN_OP_RELGRP);
    if (znHistory* history = model->History()) history->AddRelgrp(group->Id(), child->Id());
    StampMarks(group);
    StampMarks(child);
    UnlinkGroups(group, child);
}

void znBasic0::Addshl(znGroup* group, znShell* shell) {
    znModel* model = ModelOf(group);
    RequireGrp(model != nullptr && shell != nullptr && shell->Model() == model, kLineShellArgs);
    RequireGrp(shell->Group() == nullptr, kLineShellGrouped);
    CheckRecordable(model, ZN_OP_ADDSHL);
    StampMarks(group);
    StampMarks(shell);
    LinkShell(group, shell);
    if (znHistory* history = model->History()) {
        try {
            history->AddAddshl(group->Id(), shell->Id());
        } catch (...) {
            UnlinkShell(group, shell);
            throw;
        }
    }
}

void znBasic0::Relshl(znGroup* group, znShell* shell) {
    znModel* model = ModelOf(group);
    RequireGrp(
        model != nullptr && shell != nullptr && shell->Group() == group && group->TestSetC(shell),
        kLineRelShellArgs);
    CheckRecordable(model, ZN_OP_RELSHL);
    if (znHistory* history = model->History()) history->AddRelshl(group->Id(), shell->Id());
    StampMarks(group);
    StampMarks(shell);
    UnlinkShell(group, shell);
}

namespace znbasic0 {

namespace {

// The group's transformation and its inverse after the matrix.
std::pair<znMatrix, znMatrix> Composed(const znGroup& group, const znMatrix& matrix,
                                       const znMatrix& inverse) {
    if (const znMatrix* T = group.Transform()) return {*T * matrix, inverse * *group.Inverse()};
    return {matrix, inverse};
}

}  // namespace

bool GroupTransformComposes(const znGroup& group, const znMatrix& matrix,
                            const znMatrix& inverse) {
    if (!znIsFinite(matrix) || !znIsFinite(inverse)) return false;
    const auto [T, Tinv] = Composed(group, matrix, inverse);
    return znIsFinite(T) && znIsFinite(Tinv);
}

bool GroupTransformKeepsFinite(const znGroup& group, const znMatrix& matrix,
                               const znMatrix& inverse) {
    if (!GroupTransformComposes(group, matrix, inverse)) return false;
    // Undo composes the inverse, which must invert in its turn.
    auto [T, Tinv] = Composed(group, matrix, inverse);
    znMatrix back = inverse;
    try {
        for (znMatrix* m : {&T, &Tinv, &back})
            m->Inverse(zn_Eps->RelTol());
    } catch (const znErrInvMatrix&) {
        return false;
    }
    znReach reach;
    znAddTransformedReach(reach, group, ZN_ATTR_ALL);
    // Twice the bound leaves room for the rounding of the products.
    return reach.Through(matrix) <= std::numeric_limits<double>::max() / 2.0;
}

}  // namespace znbasic0

void znBasic0::Trsgrp(znGroup* group, const znMatrix& given) {
    // The argument may be the group's own inverse, which the composition frees.
    const znMatrix matrix = given;
    znModel* model = ModelOf(group);
    RequireGrp(model != nullptr, kLineTrsArgs);
    const double rel = zn_Eps->RelTol();
    if (matrix.IsIdentity(rel)) return;
    CheckRecordable(model, ZN_OP_TRSGRP);
    // Everything that can fail is computed before the group changes.
    znMatrix inverse = matrix;
    inverse.Inverse(rel);
    RequireGrp(GroupTransformComposes(*group, matrix, inverse), kLineTrsNotFinite);
    const znMatrix* T = group->Transform();
    const znMatrix* Tinv = group->Inverse();
    const bool hadTransform = T != nullptr;
    const znMatrix oldT = hadTransform ? *T : znMatrix();
    const znMatrix oldTinv = hadTransform ? *Tinv : znMatrix();
    const bool cancels = hadTransform && matrix.IsEqual(oldTinv, rel);
    const znMatrix newT = hadTransform ? oldT * matrix : matrix;
    const znMatrix newTinv = hadTransform ? inverse * oldTinv : inverse;

    znTransformAttributes(*group, matrix, -1);
    StampMarks(group);
    if (cancels) {
        group->ClearTransform();
    } else {
        group->SetTransform(newT, newTinv);
    }
    if (znHistory* history = model->History()) {
        try {
            // Composing the stored inverse exactly takes the placement away: the record
            // keeps it, so that undoing it, and the file written from it, give it back
            // to the last bit.
            if (hadTransform && SameBits(matrix, oldTinv)) {
                history->AddTrsgrp(group->Id(), matrix, oldT);
            } else {
                history->AddTrsgrp(group->Id(), matrix);
            }
        } catch (...) {
            znTransformAttributes(*group, inverse, -1);
            if (hadTransform) {
                group->SetTransform(oldT, oldTinv);
            } else {
                group->ClearTransform();
            }
            throw;
        }
    }
}
