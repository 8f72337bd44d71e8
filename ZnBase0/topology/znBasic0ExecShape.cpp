// The replay executors of the shape-element records. A made element gets its recorded id
// through its kind's pinned counter; a recorded id that is taken, or that names no element
// of its kind, is refused before anything changes, as for the other executors.
#include "znBasic0.h"
#include "znBasic0Impl.h"
#include "znShape.h"
#include "znShell.h"
#include "znWorld.h"

using namespace znbasic0;

namespace {

// Makes one element of the kind with the recorded id: the kind's counter stands at id - 1
// for the call and ends at the larger of its old value and the id (at its old value when
// the call fails).
template <class MakeFn>
void MakeWithId(znModel& model, int kind, int id, MakeFn make) {
    Require(IsFreeId(model, kind, id), kExec, kLineExecIdInUse);
    const int saved = model.IdCounter(kind);
    model.SetIdCounter(kind, id - 1);
    try {
        make();
    } catch (...) {
        model.SetIdCounter(kind, saved);
        throw;
    }
    if (model.IdCounter(kind) < saved) model.SetIdCounter(kind, saved);
}

}  // namespace

int znBasic0::ExecMss(int ss) {
    znModel& model = ExecModel();
    MakeWithId(model, ZN_KIND_SS, ss, [&] { Mss(&model); });
    return 0;
}

int znBasic0::ExecKss(int ss) {
    Kss(ExecLookup<znSs>(ExecModel(), ZN_KIND_SS, ss));
    return 0;
}

int znBasic0::ExecMcs(int cs) {
    znModel& model = ExecModel();
    MakeWithId(model, ZN_KIND_CS, cs, [&] { Mcs(&model); });
    return 0;
}

int znBasic0::ExecKcs(int cs) {
    Kcs(ExecLookup<znCs>(ExecModel(), ZN_KIND_CS, cs));
    return 0;
}

int znBasic0::ExecTss(int shell, int ss) {
    const znModel& model = ExecModel();
    Tss(ExecLookup<znShell>(model, ZN_KIND_SHELL, shell), ExecLookup<znSs>(model, ZN_KIND_SS, ss));
    return 0;
}

int znBasic0::ExecDss(int, int ss) {
    Dss(ExecLookup<znSs>(ExecModel(), ZN_KIND_SS, ss));
    return 0;
}

int znBasic0::ExecTcs(int shell, int cs) {
    const znModel& model = ExecModel();
    Tcs(ExecLookup<znShell>(model, ZN_KIND_SHELL, shell), ExecLookup<znCs>(model, ZN_KIND_CS, cs));
    return 0;
}

int znBasic0::ExecDcs(int, int cs) {
    Dcs(ExecLookup<znCs>(ExecModel(), ZN_KIND_CS, cs));
    return 0;
}

int znBasic0::ExecTtyss(int ss, int kind) {
    Ttyss(ExecLookup<znSs>(ExecModel(), ZN_KIND_SS, ss), kind);
    return 0;
}

int znBasic0::ExecDtyss(int ss, int) {
    Dtyss(ExecLookup<znSs>(ExecModel(), ZN_KIND_SS, ss));
    return 0;
}

int znBasic0::ExecTtycs(int cs, int kind) {
    Ttycs(ExecLookup<znCs>(ExecModel(), ZN_KIND_CS, cs), kind);
    return 0;
}

int znBasic0::ExecDtycs(int cs, int) {
    Dtycs(ExecLookup<znCs>(ExecModel(), ZN_KIND_CS, cs));
    return 0;
}
