// The records of whole-shell operations: the transforms (MVSHL, ROTSHL, SCLSHL, MIRSHL,
// TRSSHL) and the reversal (NEGSHL), which are their own inverses with inverted values;
// separating a part into a new shell and merging it back (SEPSHL, MRGSHL); copying a
// shell and removing the copy (CPYSHL, UNISHL).
//
// Shell and face ids relocate with their kinds' counters; coordinates, angles, factors
// and matrices never. Numbers read from a file must be finite, a scale factor must exceed
// the distance tolerance and a matrix must be invertible: each record must be replayable
// both ways, so anything else is a format error.
#pragma once

#include <cstdint>
#include <memory>

#include "znElem.h"
#include "znMatrix.h"
#include "znOpData.h"
#include "znOpIntRecord.h"
#include "znVector.h"

// MVSHL: the shell was translated by the offset.
class znOpMvshl final : public znOpRecord<znOpMvshl, ZN_OP_MVSHL> {
  public:
    explicit znOpMvshl(int shell = 0, const znVector& offset = znVector())
        : shell_(shell), offset_(offset) {}
    int ShellId() const { return shell_; }
    const znVector& Offset() const { return offset_; }
    std::unique_ptr<char[]> Write(int text, int inverse, int& length) const override;
    static znRefPtr FromStream(int text, const char* buf, int length, int& consumed);
    int Undo() const override;
    int Redo() const override;

  protected:
    void Relocate() override;

  private:
    std::int32_t shell_;
    znVector offset_;
};

// ROTSHL: the shell was rotated by the angle (radians) about the axis through the point.
class znOpRotshl final : public znOpRecord<znOpRotshl, ZN_OP_ROTSHL> {
  public:
    explicit znOpRotshl(int shell = 0, const znVector& point = znVector(),
                        const znVector& axis = znVector(), double angle = 0.0)
        : shell_(shell), point_(point), axis_(axis), angle_(angle) {}
    int ShellId() const { return shell_; }
    const znVector& Point() const { return point_; }
    const znVector& Axis() const { return axis_; }
    double Angle() const { return angle_; }
    std::unique_ptr<char[]> Write(int text, int inverse, int& length) const override;
    static znRefPtr FromStream(int text, const char* buf, int length, int& consumed);
    int Undo() const override;
    int Redo() const override;

  protected:
    void Relocate() override;

  private:
    std::int32_t shell_;
    znVector point_;
    znVector axis_;
    double angle_;
};

// SCLSHL: the shell was scaled about the centre by the factor.
class znOpSclshl final : public znOpRecord<znOpSclshl, ZN_OP_SCLSHL> {
  public:
    explicit znOpSclshl(int shell = 0, const znVector& centre = znVector(), double factor = 1.0)
        : shell_(shell), centre_(centre), factor_(factor) {}
    int ShellId() const { return shell_; }
    const znVector& Centre() const { return centre_; }
    double Factor() const { return factor_; }
    std::unique_ptr<char[]> Write(int text, int inverse, int& length) const override;
    static znRefPtr FromStream(int text, const char* buf, int length, int& consumed);
    int Undo() const override;
    int Redo() const override;

  protected:
    void Relocate() override;

  private:
    std::int32_t shell_;
    znVector centre_;
    double factor_;
};

// MIRSHL: the shell was mirrored in the plane through the point with the normal.
class znOpMirshl final : public znOpRecord<znOpMirshl, ZN_OP_MIRSHL> {
  public:
    explicit znOpMirshl(int shell = 0, const znVector& point = znVector(),
                        const znVector& normal = znVector())
        : shell_(shell), point_(point), normal_(normal) {}
    int ShellId() const { return shell_; }
    const znVector& Point() const { return point_; }
    const znVector& Normal() const { return normal_; }
    std::unique_ptr<char[]> Write(int text, int inverse, int& length) const override;
    static znRefPtr FromStream(int text, const char* buf, int length, int& consumed);
    int Undo() const override;
    int Redo() const override;

  protected:
    void Relocate() override;

  private:
    std::int32_t shell_;
    znVector point_;
    znVector normal_;
};

// NEGSHL: the shell was turned inside out.
class znOpNegshl final : public znOpIntRecord<znOpNegshl, ZN_OP_NEGSHL, 1> {
  public:
    static constexpr int kIdKinds[1] = {ZN_KIND_SHELL};
    explicit znOpNegshl(int a = 0) : znOpIntRecord(a) {}
    int Undo() const override;
    int Redo() const override;
};

// TRSSHL: the shell was mapped through the matrix, which is invertible.
class znOpTrsshl final : public znOpRecord<znOpTrsshl, ZN_OP_TRSSHL> {
  public:
    explicit znOpTrsshl(int shell = 0, const znMatrix& matrix = znMatrix())
        : shell_(shell), matrix_(matrix) {}
    int ShellId() const { return shell_; }
    const znMatrix& Matrix() const { return matrix_; }
    // With inverse set, the matrix is inverted first (znErrInvMatrix before anything is
    // written when it cannot be).
    std::unique_ptr<char[]> Write(int text, int inverse, int& length) const override;
    static znRefPtr FromStream(int text, const char* buf, int length, int& consumed);
    int Undo() const override;
    int Redo() const override;

  protected:
    void Relocate() override;

  private:
    std::int32_t shell_;
    znMatrix matrix_;
};

// SEPSHL: the part connected to the face (the head of its shell's faces) left the shell
// for a new shell; MRGSHL: the newest shell, headed by the face, went back into the shell.
class znOpSepshl final : public znOpIntRecord<znOpSepshl, ZN_OP_SEPSHL, 3> {
  public:
    static constexpr int kIdKinds[3] = {ZN_KIND_FACE, ZN_KIND_SHELL, ZN_KIND_SHELL};
    explicit znOpSepshl(int a = 0, int b = 0, int c = 0) : znOpIntRecord(a, b, c) {}
    int Undo() const override;
    int Redo() const override;
};
class znOpMrgshl final : public znOpIntRecord<znOpMrgshl, ZN_OP_MRGSHL, 3> {
  public:
    static constexpr int kIdKinds[3] = {ZN_KIND_FACE, ZN_KIND_SHELL, ZN_KIND_SHELL};
    explicit znOpMrgshl(int a = 0, int b = 0, int c = 0) : znOpIntRecord(a, b, c) {}
    int Undo() const override;
    int Redo() const override;
};

// CPYSHL: the shell was copied into the copy; UNISHL: the copy, the newest shell, was
// removed again.
class znOpCpyshl final : public znOpIntRecord<znOpCpyshl, ZN_OP_CPYSHL, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SHELL, ZN_KIND_SHELL};
    explicit znOpCpyshl(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};
class znOpUnishl final : public znOpIntRecord<znOpUnishl, ZN_OP_UNISHL, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SHELL, ZN_KIND_SHELL};
    explicit znOpUnishl(int a = 0, int b = 0) : znOpIntRecord(a, b) {}
    int Undo() const override;
    int Redo() const override;
};
