// The ring-head mark records and their recorders.
#include "znOpMark.h"

#include "znHistory.h"
#include "znOpExecutor.h"

int znOpMrkgrp::Undo() const {
    Executor().ExecMrkgrp(f_[1], f_[0]);
    return 0;
}

int znOpMrkgrp::Redo() const {
    Executor().ExecMrkgrp(f_[0], f_[1]);
    return 0;
}

int znOpMrkshl::Undo() const {
    Executor().ExecMrkshl(f_[1], f_[0]);
    return 0;
}

int znOpMrkshl::Redo() const {
    Executor().ExecMrkshl(f_[0], f_[1]);
    return 0;
}

int znOpMrkfc::Undo() const {
    Executor().ExecMrkfc(f_[1], f_[0], f_[2]);
    return 0;
}

int znOpMrkfc::Redo() const {
    Executor().ExecMrkfc(f_[0], f_[1], f_[2]);
    return 0;
}

int znOpMrked::Undo() const {
    Executor().ExecMrked(f_[1], f_[0], f_[2]);
    return 0;
}

int znOpMrked::Redo() const {
    Executor().ExecMrked(f_[0], f_[1], f_[2]);
    return 0;
}

int znOpMrkvx::Undo() const {
    Executor().ExecMrkvx(f_[1], f_[0], f_[2]);
    return 0;
}

int znOpMrkvx::Redo() const {
    Executor().ExecMrkvx(f_[0], f_[1], f_[2]);
    return 0;
}

int znOpMrklp::Undo() const {
    Executor().ExecMrklp(f_[1], f_[0]);
    return 0;
}

int znOpMrklp::Redo() const {
    Executor().ExecMrklp(f_[0], f_[1]);
    return 0;
}

int znOpMrkhflp::Undo() const {
    Executor().ExecMrkhflp(f_[1], f_[0]);
    return 0;
}

int znOpMrkhflp::Redo() const {
    Executor().ExecMrkhflp(f_[0], f_[1]);
    return 0;
}

int znOpMrkhfvx::Undo() const {
    Executor().ExecMrkhfvx(f_[1], f_[0]);
    return 0;
}

int znOpMrkhfvx::Redo() const {
    Executor().ExecMrkhfvx(f_[0], f_[1]);
    return 0;
}

int znOpMrkss::Undo() const {
    Executor().ExecMrkss(f_[1], f_[0]);
    return 0;
}

int znOpMrkss::Redo() const {
    Executor().ExecMrkss(f_[0], f_[1]);
    return 0;
}

int znOpMrkcs::Undo() const {
    Executor().ExecMrkcs(f_[1], f_[0]);
    return 0;
}

int znOpMrkcs::Redo() const {
    Executor().ExecMrkcs(f_[0], f_[1]);
    return 0;
}

int znOpMrksf::Undo() const {
    Executor().ExecMrksf(f_[1], f_[0]);
    return 0;
}

int znOpMrksf::Redo() const {
    Executor().ExecMrksf(f_[0], f_[1]);
    return 0;
}

int znOpMrkcv::Undo() const {
    Executor().ExecMrkcv(f_[1], f_[0]);
    return 0;
}

int znOpMrkcv::Redo() const {
    Executor().ExecMrkcv(f_[0], f_[1]);
    return 0;
}

int znOpMrkpt::Undo() const {
    Executor().ExecMrkpt(f_[1], f_[0]);
    return 0;
}

int znOpMrkpt::Redo() const {
    Executor().ExecMrkpt(f_[0], f_[1]);
    return 0;
}

int znOpMrksd::Undo() const {
    Executor().ExecMrksd(f_[1], f_[0]);
    return 0;
}

int znOpMrksd::Redo() const {
    Executor().ExecMrksd(f_[0], f_[1]);
    return 0;
}

int znOpMrkcd::Undo() const {
    Executor().ExecMrkcd(f_[1], f_[0]);
    return 0;
}

int znOpMrkcd::Redo() const {
    Executor().ExecMrkcd(f_[0], f_[1]);
    return 0;
}

int znOpMrkpd::Undo() const {
    Executor().ExecMrkpd(f_[1], f_[0]);
    return 0;
}

int znOpMrkpd::Redo() const {
    Executor().ExecMrkpd(f_[0], f_[1]);
    return 0;
}

void znHistory::AddMrkgrp(int head, int previous) {
    Record<znOpMrkgrp>(head, previous);
}

void znHistory::AddMrkshl(int head, int previous) {
    Record<znOpMrkshl>(head, previous);
}

void znHistory::AddMrkfc(int head, int previous, int reorder) {
    Record<znOpMrkfc>(head, previous, reorder);
}

void znHistory::AddMrked(int head, int previous, int reorder) {
    Record<znOpMrked>(head, previous, reorder);
}

void znHistory::AddMrkvx(int head, int previous, int reorder) {
    Record<znOpMrkvx>(head, previous, reorder);
}

void znHistory::AddMrklp(int head, int previous) {
    Record<znOpMrklp>(head, previous);
}

void znHistory::AddMrkhflp(int head, int previous) {
    Record<znOpMrkhflp>(head, previous);
}

void znHistory::AddMrkhfvx(int head, int previous) {
    Record<znOpMrkhfvx>(head, previous);
}

void znHistory::AddMrkss(int head, int previous) {
    Record<znOpMrkss>(head, previous);
}

void znHistory::AddMrkcs(int head, int previous) {
    Record<znOpMrkcs>(head, previous);
}

void znHistory::AddMrksf(int head, int previous) {
    Record<znOpMrksf>(head, previous);
}

void znHistory::AddMrkcv(int head, int previous) {
    Record<znOpMrkcv>(head, previous);
}

void znHistory::AddMrkpt(int head, int previous) {
    Record<znOpMrkpt>(head, previous);
}

void znHistory::AddMrksd(int head, int previous) {
    Record<znOpMrksd>(head, previous);
}

void znHistory::AddMrkcd(int head, int previous) {
    Record<znOpMrkcd>(head, previous);
}

void znHistory::AddMrkpd(int head, int previous) {
    Record<znOpMrkpd>(head, previous);
}
