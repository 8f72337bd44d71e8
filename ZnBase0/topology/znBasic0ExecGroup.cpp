// The replay executors of the group records. A made group gets its recorded id through
// the pinned group counter; ids that name no element of their kind are refused before
// anything changes.
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znGroup.h"
#include "znShell.h"
#include "znWorld.h"

using namespace znbasic0;

namespace {

znGroup* GroupAt(const znModel& model, int id) {
    return ExecLookup<znGroup>(model, ZN_KIND_GROUP, id);
}

}  // namespace

int znBasic0::ExecGengrp(int group) {
    znModel& model = ExecModel();
    Require(IsFreeId(model, ZN_KIND_GROUP, group), kExec, kLineExecIdInUse);
    // The counter stands at id - 1 for the call and ends at the larger of its old value
    // and the id (at its old value when the call fails).
    const int saved = model.IdCounter(ZN_KIND_GROUP);
    model.SetIdCounter(ZN_KIND_GROUP, group - 1);
    try {
        Gengrp(&model);
    } catch (...) {
        model.SetIdCounter(ZN_KIND_GROUP, saved);
        throw;
    }
    if (model.IdCounter(ZN_KIND_GROUP) < saved) model.SetIdCounter(ZN_KIND_GROUP, saved);
    return 0;
}

int znBasic0::ExecDelgrp(int group) {
    Delgrp(GroupAt(ExecModel(), group));
    return 0;
}

int znBasic0::ExecAddgrp(int group, int child) {
    const znModel& model = ExecModel();
    Addgrp(GroupAt(model, group), GroupAt(model, child));
    return 0;
}

int znBasic0::ExecRelgrp(int group, int child) {
    const znModel& model = ExecModel();
    Relgrp(GroupAt(model, group), GroupAt(model, child));
    return 0;
}

int znBasic0::ExecAddshl(int group, int shell) {
    const znModel& model = ExecModel();
    Addshl(GroupAt(model, group), ExecLookup<znShell>(model, ZN_KIND_SHELL, shell));
    return 0;
}

int znBasic0::ExecRelshl(int group, int shell) {
    const znModel& model = ExecModel();
    Relshl(GroupAt(model, group), ExecLookup<znShell>(model, ZN_KIND_SHELL, shell));
    return 0;
}

int znBasic0::ExecTrsgrp(int group, const znMatrix& matrix) {
    Trsgrp(GroupAt(ExecModel(), group), matrix);
    return 0;
}
