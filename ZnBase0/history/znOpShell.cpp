// The whole-shell records, their replay and their recorders.
#include "znOpShell.h"

#include <cmath>

#include "znEps.h"
#include "znError.h"
#include "znHistory.h"
#include "znOpCodec.h"
#include "znOpExecutor.h"

namespace {

constexpr const char* kUnit = "znOpData";
// A number that is not finite; a scale factor not above the distance tolerance; a matrix
// that cannot be inverted.
constexpr int kLineNotFinite = 940;
constexpr int kLineFactor = 941;
constexpr int kLineSingular = 942;

// Text: the tag, an int, up to eight numbers of at most 24 characters each, a line feed,
// with the codec's room per field to spare. Binary: exact, with a margin.
constexpr std::size_t kTextCapacity = 1024;

std::size_t Capacity(int text, std::size_t binary) {
    return text ? kTextCapacity : binary + 16;
}

bool Finite(const znVector& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void RequireFinite(bool ok) {
    if (!ok) throw znErrInvFormat(kUnit, kLineNotFinite);
}

// The inverse the replay and the inverse form use: the tolerance of the primitive's test.
znMatrix InverseOf(const znMatrix& m) {
    znMatrix inverse = m;
    inverse.Inverse(zn_Eps->RelTol());
    return inverse;
}

}  // namespace

// ---- MVSHL ------------------------------------------------------------------------------------

std::unique_ptr<char[]> znOpMvshl::Write(int text, int inverse, int& length) const {
    const znVector written = inverse ? -offset_ : offset_;
    znOpWriter out(text, Capacity(text, 8 + 4 + 24));
    out.Tag(Name(inverse));
    out.Ints(&shell_, 1);
    out.Vectors(&written, 1);
    return out.Finish(length);
}

znRefPtr znOpMvshl::FromStream(int text, const char* buf, int length, int& consumed) {
    consumed = 0;
    znOpReader in(text, buf, length);
    std::int32_t id = 0;
    znVector v;
    if (in.Ints(&id, 1) <= 0 || in.Left() <= 0 || in.Vectors(&v, 1) <= 0) return {};
    znOpData::CheckReadId(id);
    RequireFinite(Finite(v));
    znRefPtr held(new znOpMvshl(id, v));
    consumed = in.Pos();
    return held;
}

void znOpMvshl::Relocate() {
    RelocateId(shell_, ZN_KIND_SHELL);
}

int znOpMvshl::Undo() const {
    Executor().ExecMvshl(shell_, -offset_);
    return 0;
}

int znOpMvshl::Redo() const {
    Executor().ExecMvshl(shell_, offset_);
    return 0;
}

// ---- ROTSHL -----------------------------------------------------------------------------------

std::unique_ptr<char[]> znOpRotshl::Write(int text, int inverse, int& length) const {
    const double angle = inverse ? -angle_ : angle_;
    znOpWriter out(text, Capacity(text, 8 + 4 + 48 + 8));
    out.Tag(Name(inverse));
    out.Ints(&shell_, 1);
    out.Vectors(&point_, 1);
    out.TextNewline();
    out.Vectors(&axis_, 1);
    out.Doubles(&angle, 1);
    return out.Finish(length);
}

znRefPtr znOpRotshl::FromStream(int text, const char* buf, int length, int& consumed) {
    consumed = 0;
    znOpReader in(text, buf, length);
    std::int32_t id = 0;
    znVector p, a;
    double angle = 0.0;
    if (in.Ints(&id, 1) <= 0 || in.Left() <= 0 || in.Vectors(&p, 1) <= 0 || in.Left() <= 0 ||
        in.Vectors(&a, 1) <= 0 || in.Left() <= 0 || in.Doubles(&angle, 1) <= 0) {
        return {};
    }
    znOpData::CheckReadId(id);
    RequireFinite(Finite(p) && Finite(a) && std::isfinite(angle));
    znRefPtr held(new znOpRotshl(id, p, a, angle));
    consumed = in.Pos();
    return held;
}

void znOpRotshl::Relocate() {
    RelocateId(shell_, ZN_KIND_SHELL);
}

int znOpRotshl::Undo() const {
    Executor().ExecRotshl(shell_, point_, axis_, -angle_);
    return 0;
}

int znOpRotshl::Redo() const {
    Executor().ExecRotshl(shell_, point_, axis_, angle_);
    return 0;
}

// ---- SCLSHL -----------------------------------------------------------------------------------

std::unique_ptr<char[]> znOpSclshl::Write(int text, int inverse, int& length) const {
    const double factor = inverse ? 1.0 / factor_ : factor_;
    znOpWriter out(text, Capacity(text, 8 + 4 + 24 + 8));
    out.Tag(Name(inverse));
    out.Ints(&shell_, 1);
    out.Vectors(&centre_, 1);
    out.Doubles(&factor, 1);
    return out.Finish(length);
}

znRefPtr znOpSclshl::FromStream(int text, const char* buf, int length, int& consumed) {
    consumed = 0;
    znOpReader in(text, buf, length);
    std::int32_t id = 0;
    znVector c;
    double factor = 0.0;
    if (in.Ints(&id, 1) <= 0 || in.Left() <= 0 || in.Vectors(&c, 1) <= 0 || in.Left() <= 0 ||
        in.Doubles(&factor, 1) <= 0) {
        return {};
    }
    znOpData::CheckReadId(id);
    RequireFinite(Finite(c) && std::isfinite(factor));
    // The undo scales by the reciprocal: a factor the validating layer would refuse has no
    // usable one.
    if (!(factor > zn_Eps->DistTol())) throw znErrInvFormat(kUnit, kLineFactor);
    znRefPtr held(new znOpSclshl(id, c, factor));
    consumed = in.Pos();
    return held;
}

void znOpSclshl::Relocate() {
    RelocateId(shell_, ZN_KIND_SHELL);
}

int znOpSclshl::Undo() const {
    Executor().ExecSclshl(shell_, centre_, 1.0 / factor_);
    return 0;
}

int znOpSclshl::Redo() const {
    Executor().ExecSclshl(shell_, centre_, factor_);
    return 0;
}

// ---- MIRSHL -----------------------------------------------------------------------------------

std::unique_ptr<char[]> znOpMirshl::Write(int text, int inverse, int& length) const {
    znOpWriter out(text, Capacity(text, 8 + 4 + 48));
    out.Tag(Name(inverse));
    out.Ints(&shell_, 1);
    out.Vectors(&point_, 1);
    out.TextNewline();
    out.Vectors(&normal_, 1);
    return out.Finish(length);
}

znRefPtr znOpMirshl::FromStream(int text, const char* buf, int length, int& consumed) {
    consumed = 0;
    znOpReader in(text, buf, length);
    std::int32_t id = 0;
    znVector p, n;
    if (in.Ints(&id, 1) <= 0 || in.Left() <= 0 || in.Vectors(&p, 1) <= 0 || in.Left() <= 0 ||
        in.Vectors(&n, 1) <= 0) {
        return {};
    }
    znOpData::CheckReadId(id);
    RequireFinite(Finite(p) && Finite(n));
    znRefPtr held(new znOpMirshl(id, p, n));
    consumed = in.Pos();
    return held;
}

void znOpMirshl::Relocate() {
    RelocateId(shell_, ZN_KIND_SHELL);
}

int znOpMirshl::Undo() const {
    Executor().ExecMirshl(shell_, point_, normal_);
    return 0;
}

int znOpMirshl::Redo() const {
    Executor().ExecMirshl(shell_, point_, normal_);
    return 0;
}

// ---- NEGSHL -----------------------------------------------------------------------------------

int znOpNegshl::Undo() const {
    Executor().ExecNegshl(f_[0]);
    return 0;
}

int znOpNegshl::Redo() const {
    Executor().ExecNegshl(f_[0]);
    return 0;
}

// ---- TRSSHL -----------------------------------------------------------------------------------

std::unique_ptr<char[]> znOpTrsshl::Write(int text, int inverse, int& length) const {
    const znMatrix written = inverse ? InverseOf(matrix_) : matrix_;
    znOpWriter out(text, Capacity(text, 8 + 4 + 132));
    out.Tag(Name(inverse));
    out.Ints(&shell_, 1);
    out.TextNewline();
    out.Matrices(&written, 1);
    return out.Finish(length);
}

znRefPtr znOpTrsshl::FromStream(int text, const char* buf, int length, int& consumed) {
    consumed = 0;
    znOpReader in(text, buf, length);
    std::int32_t id = 0;
    znMatrix m;
    if (in.Ints(&id, 1) <= 0 || in.Left() <= 0 || in.Matrices(&m, 1) <= 0) return {};
    znOpData::CheckReadId(id);
    for (int i = 0; i < 16; ++i)
        RequireFinite(std::isfinite(m.Data()[i]));
    // A record that could not be undone is no record of a change that happened.
    try {
        (void)InverseOf(m);
    } catch (const znErrInvMatrix&) {
        throw znErrInvFormat(kUnit, kLineSingular);
    }
    znRefPtr held(new znOpTrsshl(id, m));
    consumed = in.Pos();
    return held;
}

void znOpTrsshl::Relocate() {
    RelocateId(shell_, ZN_KIND_SHELL);
}

int znOpTrsshl::Undo() const {
    const znMatrix inverse = InverseOf(matrix_);
    Executor().ExecTrsshl(shell_, inverse);
    return 0;
}

int znOpTrsshl::Redo() const {
    Executor().ExecTrsshl(shell_, matrix_);
    return 0;
}

// ---- SEPSHL, MRGSHL, CPYSHL, UNISHL -----------------------------------------------------------

int znOpSepshl::Undo() const {
    Executor().ExecMrgshl(f_[0], f_[1], f_[2]);
    return 0;
}

int znOpSepshl::Redo() const {
    Executor().ExecSepshl(f_[0], f_[1], f_[2]);
    return 0;
}

int znOpMrgshl::Undo() const {
    Executor().ExecSepshl(f_[0], f_[1], f_[2]);
    return 0;
}

int znOpMrgshl::Redo() const {
    Executor().ExecMrgshl(f_[0], f_[1], f_[2]);
    return 0;
}

int znOpCpyshl::Undo() const {
    Executor().ExecUnishl(f_[0], f_[1]);
    return 0;
}

int znOpCpyshl::Redo() const {
    Executor().ExecCpyshl(f_[0], f_[1]);
    return 0;
}

int znOpUnishl::Undo() const {
    Executor().ExecCpyshl(f_[0], f_[1]);
    return 0;
}

int znOpUnishl::Redo() const {
    Executor().ExecUnishl(f_[0], f_[1]);
    return 0;
}

// ---- recorders --------------------------------------------------------------------------------

void znHistory::AddMvshl(int shell, const znVector& offset) {
    Record<znOpMvshl>(shell, offset);
}

void znHistory::AddRotshl(int shell, const znVector& point, const znVector& axis, double angle) {
    Record<znOpRotshl>(shell, point, axis, angle);
}

void znHistory::AddSclshl(int shell, const znVector& centre, double factor) {
    Record<znOpSclshl>(shell, centre, factor);
}

void znHistory::AddMirshl(int shell, const znVector& point, const znVector& normal) {
    Record<znOpMirshl>(shell, point, normal);
}

void znHistory::AddNegshl(int shell) {
    Record<znOpNegshl>(shell);
}

void znHistory::AddTrsshl(int shell, const znMatrix& matrix) {
    // Refused before it is recorded: its undo would have to invert it.
    (void)InverseOf(matrix);
    Record<znOpTrsshl>(shell, matrix);
}

void znHistory::AddSepshl(int face, int shell, int newShell) {
    Record<znOpSepshl>(face, shell, newShell);
}

void znHistory::AddMrgshl(int face, int shell, int mergedShell) {
    Record<znOpMrgshl>(face, shell, mergedShell);
}

void znHistory::AddCpyshl(int shell, int copy) {
    Record<znOpCpyshl>(shell, copy);
}

void znHistory::AddUnishl(int shell, int copy) {
    Record<znOpUnishl>(shell, copy);
}
