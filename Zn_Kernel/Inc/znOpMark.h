// The ring-head mark records: an element became the head of a ring or list of its owner.
//
// All sixteen are self-inverse and share one layout: the new head's id, the previous
// head's id (both ids of the kind the class names, relocated with that kind's counter)
// and, for faces, edges and vertices, the relink flag (not an id; never relocated). The
// inverse form writes the two ids swapped and the flag unchanged. Redo makes the new head
// the head again, Undo the previous head; the relink exchange is its own inverse, so both
// pass the same flag. The data marks (MRKSD, MRKCD, MRKPD) name the surface, curve or
// point element whose data ring changed, not the data.
#pragma once

#include <cstdint>

#include "znElem.h"
#include "znOpIntRecord.h"

// The common part of the mark records: the two ids and the inverse form.
template <class Derived, int I, int N>
class znOpMarkRecord : public znOpIntRecord<Derived, I, N> {
  public:
    int Head() const { return this->f_[0]; }
    int Previous() const { return this->f_[1]; }

    void WrittenFields(int inverse, std::int32_t* out) const {
        for (int i = 0; i < N; ++i)
            out[i] = this->f_[i];
        if (inverse) {
            out[0] = this->f_[1];
            out[1] = this->f_[0];
        }
    }

  protected:
    template <class... Values>
    explicit znOpMarkRecord(Values... values) : znOpIntRecord<Derived, I, N>(values...) {}
};

class znOpMrkgrp final : public znOpMarkRecord<znOpMrkgrp, ZN_OP_MRKGRP, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_GROUP, ZN_KIND_GROUP};

    explicit znOpMrkgrp(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrkshl final : public znOpMarkRecord<znOpMrkshl, ZN_OP_MRKSHL, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SHELL, ZN_KIND_SHELL};

    explicit znOpMrkshl(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrkfc final : public znOpMarkRecord<znOpMrkfc, ZN_OP_MRKFC, 3> {
  public:
    static constexpr int kIdKinds[3] = {ZN_KIND_FACE, ZN_KIND_FACE, 0};

    explicit znOpMrkfc(int head = 0, int previous = 0, int relink = 0)
        : znOpMarkRecord(head, previous, relink) {}

    int Relink() const { return f_[2]; }
    int Undo() const override;
    int Redo() const override;
};

class znOpMrked final : public znOpMarkRecord<znOpMrked, ZN_OP_MRKED, 3> {
  public:
    static constexpr int kIdKinds[3] = {ZN_KIND_EDGE, ZN_KIND_EDGE, 0};

    explicit znOpMrked(int head = 0, int previous = 0, int relink = 0)
        : znOpMarkRecord(head, previous, relink) {}

    int Relink() const { return f_[2]; }
    int Undo() const override;
    int Redo() const override;
};

class znOpMrkvx final : public znOpMarkRecord<znOpMrkvx, ZN_OP_MRKVX, 3> {
  public:
    static constexpr int kIdKinds[3] = {ZN_KIND_VERTEX, ZN_KIND_VERTEX, 0};

    explicit znOpMrkvx(int head = 0, int previous = 0, int relink = 0)
        : znOpMarkRecord(head, previous, relink) {}

    int Relink() const { return f_[2]; }
    int Undo() const override;
    int Redo() const override;
};

class znOpMrklp final : public znOpMarkRecord<znOpMrklp, ZN_OP_MRKLP, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_LOOP, ZN_KIND_LOOP};

    explicit znOpMrklp(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrkhflp final : public znOpMarkRecord<znOpMrkhflp, ZN_OP_MRKHFLP, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE};

    explicit znOpMrkhflp(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrkhfvx final : public znOpMarkRecord<znOpMrkhfvx, ZN_OP_MRKHFVX, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_HALF_EDGE, ZN_KIND_HALF_EDGE};

    explicit znOpMrkhfvx(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrkss final : public znOpMarkRecord<znOpMrkss, ZN_OP_MRKSS, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SS, ZN_KIND_SS};

    explicit znOpMrkss(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrkcs final : public znOpMarkRecord<znOpMrkcs, ZN_OP_MRKCS, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_CS, ZN_KIND_CS};

    explicit znOpMrkcs(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrksf final : public znOpMarkRecord<znOpMrksf, ZN_OP_MRKSF, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SURFACE, ZN_KIND_SURFACE};

    explicit znOpMrksf(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrkcv final : public znOpMarkRecord<znOpMrkcv, ZN_OP_MRKCV, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_CURVE, ZN_KIND_CURVE};

    explicit znOpMrkcv(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrkpt final : public znOpMarkRecord<znOpMrkpt, ZN_OP_MRKPT, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_POINT, ZN_KIND_POINT};

    explicit znOpMrkpt(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrksd final : public znOpMarkRecord<znOpMrksd, ZN_OP_MRKSD, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_SURFACE, ZN_KIND_SURFACE};

    explicit znOpMrksd(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrkcd final : public znOpMarkRecord<znOpMrkcd, ZN_OP_MRKCD, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_CURVE, ZN_KIND_CURVE};

    explicit znOpMrkcd(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpMrkpd final : public znOpMarkRecord<znOpMrkpd, ZN_OP_MRKPD, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_POINT, ZN_KIND_POINT};

    explicit znOpMrkpd(int head = 0, int previous = 0) : znOpMarkRecord(head, previous) {}

    int Undo() const override;
    int Redo() const override;
};
