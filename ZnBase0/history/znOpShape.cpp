// The shape-element records, their replay and their recorders.
#include "znOpShape.h"

#include "znHistory.h"
#include "znOpExecutor.h"

int znOpMss::Undo() const {
    Executor().ExecKss(f_[0]);
    return 0;
}

int znOpMss::Redo() const {
    Executor().ExecMss(f_[0]);
    return 0;
}

int znOpKss::Undo() const {
    Executor().ExecMss(f_[0]);
    return 0;
}

int znOpKss::Redo() const {
    Executor().ExecKss(f_[0]);
    return 0;
}

int znOpMcs::Undo() const {
    Executor().ExecKcs(f_[0]);
    return 0;
}

int znOpMcs::Redo() const {
    Executor().ExecMcs(f_[0]);
    return 0;
}

int znOpKcs::Undo() const {
    Executor().ExecMcs(f_[0]);
    return 0;
}

int znOpKcs::Redo() const {
    Executor().ExecKcs(f_[0]);
    return 0;
}

int znOpTss::Undo() const {
    Executor().ExecDss(f_[0], f_[1]);
    return 0;
}

int znOpTss::Redo() const {
    Executor().ExecTss(f_[0], f_[1]);
    return 0;
}

int znOpDss::Undo() const {
    Executor().ExecTss(f_[0], f_[1]);
    return 0;
}

int znOpDss::Redo() const {
    Executor().ExecDss(f_[0], f_[1]);
    return 0;
}

int znOpTcs::Undo() const {
    Executor().ExecDcs(f_[0], f_[1]);
    return 0;
}

int znOpTcs::Redo() const {
    Executor().ExecTcs(f_[0], f_[1]);
    return 0;
}

int znOpDcs::Undo() const {
    Executor().ExecTcs(f_[0], f_[1]);
    return 0;
}

int znOpDcs::Redo() const {
    Executor().ExecDcs(f_[0], f_[1]);
    return 0;
}

int znOpTtyss::Undo() const {
    Executor().ExecDtyss(f_[0], f_[1]);
    return 0;
}

int znOpTtyss::Redo() const {
    Executor().ExecTtyss(f_[0], f_[1]);
    return 0;
}

int znOpDtyss::Undo() const {
    Executor().ExecTtyss(f_[0], f_[1]);
    return 0;
}

int znOpDtyss::Redo() const {
    Executor().ExecDtyss(f_[0], f_[1]);
    return 0;
}

int znOpTtycs::Undo() const {
    Executor().ExecDtycs(f_[0], f_[1]);
    return 0;
}

int znOpTtycs::Redo() const {
    Executor().ExecTtycs(f_[0], f_[1]);
    return 0;
}

int znOpDtycs::Undo() const {
    Executor().ExecTtycs(f_[0], f_[1]);
    return 0;
}

int znOpDtycs::Redo() const {
    Executor().ExecDtycs(f_[0], f_[1]);
    return 0;
}

void znHistory::AddMss(int element) {
    Record<znOpMss>(element);
}

void znHistory::AddKss(int element) {
    Record<znOpKss>(element);
}

void znHistory::AddMcs(int element) {
    Record<znOpMcs>(element);
}

void znHistory::AddKcs(int element) {
    Record<znOpKcs>(element);
}

void znHistory::AddTss(int shell, int element) {
    Record<znOpTss>(shell, element);
}

void znHistory::AddDss(int shell, int element) {
    Record<znOpDss>(shell, element);
}

void znHistory::AddTcs(int shell, int element) {
    Record<znOpTcs>(shell, element);
}

void znHistory::AddDcs(int shell, int element) {
    Record<znOpDcs>(shell, element);
}

void znHistory::AddTtyss(int element, int kind) {
    Record<znOpTtyss>(element, kind);
}

void znHistory::AddDtyss(int element, int kind) {
    Record<znOpDtyss>(element, kind);
}

void znHistory::AddTtycs(int element, int kind) {
    Record<znOpTtycs>(element, kind);
}

void znHistory::AddDtycs(int element, int kind) {
    Record<znOpDtycs>(element, kind);
}
