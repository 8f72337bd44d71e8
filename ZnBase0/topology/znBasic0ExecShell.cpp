// The replay executors of the whole-shell records. A separated shell and a copy get their
// recorded shell ids through the pinned shell counter; the elements inside them take the
// next ids of their counters, which the history has put where they were when the record
// was made.
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znFace.h"
#include "znMatrix.h"
#include "znShell.h"
#include "znVector.h"

using namespace znbasic0;

namespace {

znShell* ShellOf(int id) {
    return ExecLookup<znShell>(ExecModel(), ZN_KIND_SHELL, id);
}

// Runs make with the shell counter at id - 1; afterwards the counter stands at the larger
// of its old value and the id (at its old value when make fails).
template <class MakeFn>
void MakeShellWithId(znModel& model, int id, MakeFn make) {
    Require(IsFreeId(model, ZN_KIND_SHELL, id), kExec, kLineExecIdInUse);
    const int saved = model.IdCounter(ZN_KIND_SHELL);
    model.SetIdCounter(ZN_KIND_SHELL, id - 1);
    try {
        make();
    } catch (...) {
        model.SetIdCounter(ZN_KIND_SHELL, saved);
        throw;
    }
    if (model.IdCounter(ZN_KIND_SHELL) < saved) model.SetIdCounter(ZN_KIND_SHELL, saved);
}

}  // namespace

int znBasic0::ExecMvshl(int shell, const znVector& offset) {
    Mvshl(ShellOf(shell), offset);
    return 0;
}

int znBasic0::ExecRotshl(int shell, const znVector& point, const znVector& axis, double angle) {
    Rotshl(ShellOf(shell), point, axis, angle);
    return 0;
}

int znBasic0::ExecSclshl(int shell, const znVector& centre, double factor) {
    Sclshl(ShellOf(shell), centre, factor);
    return 0;
}

int znBasic0::ExecMirshl(int shell, const znVector& point, const znVector& normal) {
    Mirshl(ShellOf(shell), point, normal);
    return 0;
}

int znBasic0::ExecNegshl(int shell) {
    Negshl(ShellOf(shell));
    return 0;
}

int znBasic0::ExecTrsshl(int shell, const znMatrix& matrix) {
    Trsshl(ShellOf(shell), matrix);
    return 0;
}

int znBasic0::ExecSepshl(int face, int /*shell*/, int newShell) {
    znModel& model = ExecModel();
    znFace* f = ExecLookup<znFace>(model, ZN_KIND_FACE, face);
    MakeShellWithId(model, newShell, [&] { Sepshl(f); });
    return 0;
}

int znBasic0::ExecMrgshl(int face, int shell, int /*merged*/) {
    znModel& model = ExecModel();
    znFace* f = ExecLookup<znFace>(model, ZN_KIND_FACE, face);
    Mrgshl(ExecLookup<znShell>(model, ZN_KIND_SHELL, shell), f);
    return 0;
}

int znBasic0::ExecCpyshl(int shell, int copy) {
    znModel& model = ExecModel();
    znShell* s = ExecLookup<znShell>(model, ZN_KIND_SHELL, shell);
    MakeShellWithId(model, copy, [&] { Cpyshl(s); });
    return 0;
}

int znBasic0::ExecUnishl(int shell, int copy) {
    znModel& model = ExecModel();
    znShell* s = ExecLookup<znShell>(model, ZN_KIND_SHELL, shell);
    Unishl(s, ExecLookup<znShell>(model, ZN_KIND_SHELL, copy));
    return 0;
}
