// The records of a shell's shape element: making and killing a surface-shape (SS) or
// curve-shape (CS) element (MSS, KSS, MCS, KCS), tying it to a shell and detaching it (TSS,
// DSS, TCS, DCS), and setting and clearing its kind (TTYSS, DTYSS, TTYCS, DTYCS).
//
// All are members of inverse pairs with one layout per pair, written as their int fields;
// ids relocate with the counter of their kind, a kind field never. Undo and Redo run the
// shape-element executors of the world's basic module (znOpExec).
#pragma once

#include "znElem.h"
#include "znOpIntRecord.h"

// MSS: a surface-shape element was made with the id; KSS: it was killed.
class znOpMss final : public znOpIntRecord<znOpMss, ZN_OP_MSS, 1> {
  public:
    static constexpr int kIdKinds[1] = {ZN_KIND_SS};
    explicit znOpMss(int a = 0) : znOpIntRecord(a) {}
    int Undo() const override;
    int Redo() const override;
};
class znOpKss final : public znOpIntRecord<znOpKss, ZN_OP_KSS, 1> {
  public:
    static constexpr int kIdKinds[1] = {ZN_KIND_SS};
    explicit znOpKss(int a = 0) : znOpIntRecord(a) {}
    int Undo() const override;
    int Redo() const override;
};

// MCS and KCS: the same for a curve-shape element.
class znOpMcs final : public znOpIntRecord<znOpMcs, ZN_OP_MCS, 1> {
  public:
    static constexpr int kIdKinds[1] = {ZN_KIND_CS};
    explicit znOpMcs(int a = 0) : znOpIntRecord(a) {}
    int Undo() const override;
    int Redo() const override;
};
class znOpKcs final : public znOpIntRecord<znOpKcs, ZN_OP_KCS, 1> {
  public:
    static constexpr int kIdKinds[1] = {ZN_KIND_CS};
    explicit znOpKcs(int a = 0) : znOpIntRecord(a) {}
    int Undo() const override;
    int Redo() const override;
};

// TSS: the surface-shape element became the shell's shape element; DSS: it was detached
// from the shell the record names (the replay needs only the element; the shell is there
// for the inverse).
class znOpTss final : public znOpIntRecord<znOpTss, ZN_OP_TSS, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SHELL, ZN_KIND_SS};
    explicit znOpTss(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};
class znOpDss final : public znOpIntRecord<znOpDss, ZN_OP_DSS, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SHELL, ZN_KIND_SS};
    explicit znOpDss(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};

// TCS and DCS: the same for a curve-shape element.
class znOpTcs final : public znOpIntRecord<znOpTcs, ZN_OP_TCS, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SHELL, ZN_KIND_CS};
    explicit znOpTcs(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};
class znOpDcs final : public znOpIntRecord<znOpDcs, ZN_OP_DCS, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SHELL, ZN_KIND_CS};
    explicit znOpDcs(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};

// TTYSS: the surface-shape element's kind was set from 0 to the recorded kind; DTYSS: the
// recorded kind was cleared. A recorded kind is never 0.
class znOpTtyss final : public znOpIntRecord<znOpTtyss, ZN_OP_TTYSS, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SS, 0};
    explicit znOpTtyss(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};
class znOpDtyss final : public znOpIntRecord<znOpDtyss, ZN_OP_DTYSS, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SS, 0};
    explicit znOpDtyss(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};

// TTYCS and DTYCS: the same for a curve-shape element.
class znOpTtycs final : public znOpIntRecord<znOpTtycs, ZN_OP_TTYCS, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_CS, 0};
    explicit znOpTtycs(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};
class znOpDtycs final : public znOpIntRecord<znOpDtycs, ZN_OP_DTYCS, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_CS, 0};
    explicit znOpDtycs(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};
