// The records of the Euler operators. A pair member's Undo runs its partner's executor
// with the same fields; RINGMV undoes by moving the loop back into the face it was in.
#include "znOpTopo.h"

#include "znOpExecutor.h"

int znOpMvfs::Undo() const {
    Executor().ExecKvfs(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpMvfs::Redo() const {
    Executor().ExecMvfs(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpKvfs::Undo() const {
    Executor().ExecMvfs(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpKvfs::Redo() const {
    Executor().ExecKvfs(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpMev::Undo() const {
    Executor().ExecKev(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpMev::Redo() const {
    Executor().ExecMev(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpKev::Undo() const {
    Executor().ExecMev(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpKev::Redo() const {
    Executor().ExecKev(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpMve::Undo() const {
    Executor().ExecKve(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpMve::Redo() const {
    Executor().ExecMve(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpKve::Undo() const {
    Executor().ExecMve(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpKve::Redo() const {
    Executor().ExecKve(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

int znOpSvme::Undo() const {
    Executor().ExecJvke(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5]);
    return 0;
}

int znOpSvme::Redo() const {
    Executor().ExecSvme(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5]);
    return 0;
}

int znOpJvke::Undo() const {
    Executor().ExecSvme(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5]);
    return 0;
}

int znOpJvke::Redo() const {
    Executor().ExecJvke(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5]);
    return 0;
}

int znOpMef::Undo() const {
    Executor().ExecKef(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5], f_[6]);
    return 0;
}

int znOpMef::Redo() const {
    Executor().ExecMef(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5], f_[6]);
    return 0;
}

int znOpKef::Undo() const {
    Executor().ExecMef(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5], f_[6]);
    return 0;
}

int znOpKef::Redo() const {
    Executor().ExecKef(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5], f_[6]);
    return 0;
}

int znOpKemr::Undo() const {
    Executor().ExecMekr(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5]);
    return 0;
}

int znOpKemr::Redo() const {
    Executor().ExecKemr(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5]);
    return 0;
}

int znOpMekr::Undo() const {
    Executor().ExecKemr(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5]);
    return 0;
}

int znOpMekr::Redo() const {
    Executor().ExecMekr(f_[0], f_[1], f_[2], f_[3], f_[4], f_[5]);
    return 0;
}

int znOpKfmrh::Undo() const {
    Executor().ExecMfkrh(f_[0], f_[1], f_[2]);
    return 0;
}

int znOpKfmrh::Redo() const {
    Executor().ExecKfmrh(f_[0], f_[1], f_[2]);
    return 0;
}

int znOpMfkrh::Undo() const {
    Executor().ExecKfmrh(f_[0], f_[1], f_[2]);
    return 0;
}

int znOpMfkrh::Redo() const {
    Executor().ExecMfkrh(f_[0], f_[1], f_[2]);
    return 0;
}

int znOpRingmv::Undo() const {
    Executor().ExecRingmv(f_[2], f_[3], f_[0], f_[1], f_[4]);
    return 0;
}

int znOpRingmv::Redo() const {
    Executor().ExecRingmv(f_[0], f_[1], f_[2], f_[3], f_[4]);
    return 0;
}

void znOpRingmv::WrittenFields(int inverse, std::int32_t* out) const {
    const int order[2][5] = {{0, 1, 2, 3, 4}, {2, 3, 0, 1, 4}};
    for (int i = 0; i < 5; ++i)
        out[i] = f_[order[inverse ? 1 : 0][i]];
}

void znOpRingmv::AfterRead() {
    if (f_[3] != 0) return;
    const std::int32_t loop = f_[0];
    const std::int32_t target = f_[1];
    const std::int32_t former = f_[2];
    f_[1] = former;
    f_[2] = loop;
    f_[3] = target;
    f_[4] = 0;
}

int znOpXchghf::Undo() const {
    Executor().ExecXchghf(f_[0]);
    return 0;
}

int znOpXchghf::Redo() const {
    Executor().ExecXchghf(f_[0]);
    return 0;
}
