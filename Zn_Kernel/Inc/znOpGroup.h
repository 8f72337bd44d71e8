// The group records: making and deleting a group (GENGRP, DELGRP), nesting one group in
// another (ADDGRP, RELGRP), putting a shell into a group (ADDSHL, RELSHL) and composing a
// matrix onto a group's transformation (TRSGRP).
//
// The pairs are written as their int fields, group ids relocating with the group counter
// and shell ids with the shell counter. TRSGRP is its own inverse: its inverse form carries
// the inverse matrix. Undo and Redo run the group executors of the world's basic module.
#pragma once

#include "znElem.h"
#include "znMatrix.h"
#include "znOpIntRecord.h"

// GENGRP: a group was made with the id; DELGRP: it was deleted.
class znOpGengrp final : public znOpIntRecord<znOpGengrp, ZN_OP_GENGRP, 1> {
  public:
    static constexpr int kIdKinds[1] = {ZN_KIND_GROUP};
    explicit znOpGengrp(int a = 0) : znOpIntRecord(a) {}
    int Undo() const override;
    int Redo() const override;
};
class znOpDelgrp final : public znOpIntRecord<znOpDelgrp, ZN_OP_DELGRP, 1> {
  public:
    static constexpr int kIdKinds[1] = {ZN_KIND_GROUP};
    explicit znOpDelgrp(int a = 0) : znOpIntRecord(a) {}
    int Undo() const override;
    int Redo() const override;
};

// ADDGRP: the second group became a child of the first; RELGRP: that link was removed.
class znOpAddgrp final : public znOpIntRecord<znOpAddgrp, ZN_OP_ADDGRP, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_GROUP, ZN_KIND_GROUP};
    explicit znOpAddgrp(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};
class znOpRelgrp final : public znOpIntRecord<znOpRelgrp, ZN_OP_RELGRP, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_GROUP, ZN_KIND_GROUP};
    explicit znOpRelgrp(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};

// ADDSHL: the shell became a member of the group; RELSHL: it left the group.
class znOpAddshl final : public znOpIntRecord<znOpAddshl, ZN_OP_ADDSHL, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_GROUP, ZN_KIND_SHELL};
    explicit znOpAddshl(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};
class znOpRelshl final : public znOpIntRecord<znOpRelshl, ZN_OP_RELSHL, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_GROUP, ZN_KIND_SHELL};
    explicit znOpRelshl(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};

// TRSGRP: the matrix was composed onto the group's transformation.
class znOpTrsgrp final : public znOpRecord<znOpTrsgrp, ZN_OP_TRSGRP> {
  public:
    explicit znOpTrsgrp(int group = 0, const znMatrix& matrix = znMatrix())
        : group_(group), matrix_(matrix) {}
    // A record whose matrix is the group's stored inverse, which took the placement
    // undone away: undoing the record and its inverse form give that placement back as it
    // was, not as the inverse of its inverse, which is off in its last bits.
    znOpTrsgrp(int group, const znMatrix& matrix, const znMatrix& undone)
        : group_(group), matrix_(matrix), undone_(undone), hasUndone_(true) {}

    int GroupId() const { return group_; }
    const znMatrix& Matrix() const { return matrix_; }

    // With inverse set, the matrix is inverted at the relative tolerance first
    // (znErrInvMatrix when it cannot be, before anything is written), unless the record
    // knows the placement it took away, which is written as it is.
    std::unique_ptr<char[]> Write(int text, int inverse, int& length) const override;
    static znRefPtr FromStream(int text, const char* buf, int length, int& consumed);
    int Undo() const override;
    int Redo() const override;

  protected:
    void Relocate() override;

  private:
    int group_;
    znMatrix matrix_;
    // The placement the record took away, known in the process that made the record
    // only: a record read from a file falls back to the inverse of its matrix.
    znMatrix undone_;
    bool hasUndone_ = false;
};
