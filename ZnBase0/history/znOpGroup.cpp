// The group records, their replay and their recorders.
#include "znOpGroup.h"

#include "znEps.h"
#include "znError.h"
#include "znHistory.h"
#include "znOpCodec.h"
#include "znOpExecutor.h"

namespace {

// The inverse the replay and the inverse form use: the same tolerance as the primitive's.
znMatrix InverseOf(const znMatrix& m) {
    znMatrix inverse = m;
    inverse.Inverse(zn_Eps->RelTol());
    return inverse;
}

}  // namespace

int znOpGengrp::Undo() const {
    Executor().ExecDelgrp(f_[0]);
    return 0;
}

int znOpGengrp::Redo() const {
    Executor().ExecGengrp(f_[0]);
    return 0;
}

int znOpDelgrp::Undo() const {
    Executor().ExecGengrp(f_[0]);
    return 0;
}

int znOpDelgrp::Redo() const {
    Executor().ExecDelgrp(f_[0]);
    return 0;
}

int znOpAddgrp::Undo() const {
    Executor().ExecRelgrp(f_[0], f_[1]);
    return 0;
}

int znOpAddgrp::Redo() const {
    Executor().ExecAddgrp(f_[0], f_[1]);
    return 0;
}

int znOpRelgrp::Undo() const {
    Executor().ExecAddgrp(f_[0], f_[1]);
    return 0;
}

int znOpRelgrp::Redo() const {
    Executor().ExecRelgrp(f_[0], f_[1]);
    return 0;
}

int znOpAddshl::Undo() const {
    Executor().ExecRelshl(f_[0], f_[1]);
    return 0;
}

int znOpAddshl::Redo() const {
    Executor().ExecAddshl(f_[0], f_[1]);
    return 0;
}

int znOpRelshl::Undo() const {
    Executor().ExecAddshl(f_[0], f_[1]);
    return 0;
}

int znOpRelshl::Redo() const {
    Executor().ExecRelshl(f_[0], f_[1]);
    return 0;
}

std::unique_ptr<char[]> znOpTrsgrp::Write(int text, int inverse, int& length) const {
    const znMatrix written = !inverse ? matrix_ : hasUndone_ ? undone_ : InverseOf(matrix_);
    // The codec wants room for its widest matrix text before it writes one.
    const std::size_t capacity = text ? 1024 : 8 + 4 + 132 + 16;
    znOpWriter out(text, capacity);
    out.Tag(Name(inverse));
    const std::int32_t id = group_;
    out.Ints(&id, 1);
    out.TextNewline();
    out.Matrices(&written, 1);
    return out.Finish(length);
}

znRefPtr znOpTrsgrp::FromStream(int text, const char* buf, int length, int& consumed) {
    consumed = 0;
    znOpReader in(text, buf, length);
    std::int32_t id = 0;
    if (in.Ints(&id, 1) <= 0 || in.Left() <= 0) return {};
    znOpData::CheckReadId(id);
    znMatrix m;
    if (in.Matrices(&m, 1) <= 0) return {};
    znRefPtr held(new znOpTrsgrp(id, m));
    consumed = in.Pos();
    return held;
}

void znOpTrsgrp::Relocate() {
    std::int32_t id = group_;
    znOpData::RelocateId(id, ZN_KIND_GROUP);
    group_ = id;
}

int znOpTrsgrp::Undo() const {
    const znMatrix inverse = hasUndone_ ? undone_ : InverseOf(matrix_);
    Executor().ExecTrsgrp(group_, inverse);
    return 0;
}

int znOpTrsgrp::Redo() const {
    Executor().ExecTrsgrp(group_, matrix_);
    return 0;
}

void znHistory::AddGengrp(int group) {
    Record<znOpGengrp>(group);
}

void znHistory::AddDelgrp(int group) {
    Record<znOpDelgrp>(group);
}

void znHistory::AddAddgrp(int group, int member) {
    Record<znOpAddgrp>(group, member);
}

void znHistory::AddRelgrp(int group, int member) {
    Record<znOpRelgrp>(group, member);
}

void znHistory::AddAddshl(int group, int shell) {
    Record<znOpAddshl>(group, shell);
}

void znHistory::AddRelshl(int group, int shell) {
    Record<znOpRelshl>(group, shell);
}

void znHistory::AddTrsgrp(int group, const znMatrix& matrix) {
    Record<znOpTrsgrp>(group, matrix);
}

void znHistory::AddTrsgrp(int group, const znMatrix& matrix, const znMatrix& undone) {
    Record<znOpTrsgrp>(group, matrix, undone);
}
