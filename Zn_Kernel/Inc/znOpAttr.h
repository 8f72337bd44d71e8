// The marker record NOP and the attribute records SETAT, DELAT and CHGAT.
//
// NOP changes nothing; the history's marks are NOP records carrying the mark (> 0), and
// -1 for a mark that was withdrawn. Its Undo and Redo return the value.
//
// The attribute records name the element by id and kind (kind 42 the model, recorded
// with id 0) and own a clone of each value they carry, so a record never shares the
// object an element holds. When read, a value is made by the attribute type registered
// under the record's name; a name without a registered type throws znErrFileInvAttr
// ("znOpData", 344 SETAT, 536 DELAT, 728 CHGAT).
#pragma once

#include <cstdint>
#include <memory>

#include "znAtData.h"
#include "znCountedPtr.h"
#include "znOpIntRecord.h"

class znOpNop final : public znOpIntRecord<znOpNop, ZN_OP_NOP, 1> {
  public:
    static constexpr int kIdKinds[1] = {0};

    explicit znOpNop(int value = 0) : znOpIntRecord(value) {}

    int Value() const { return Field(0); }
    int Undo() const override;
    int Redo() const override;
};

// SETAT (a value was put on an element) and DELAT (an attribute was removed; the record
// keeps a clone of the removed value) share their layout: element id, element kind, the
// attribute name (up to 15 characters) and the value. Each is the other's inverse.
template <class Derived, int I>
class znOpAttrPair : public znOpRecord<Derived, I> {
  public:
    int ElemId() const { return id_; }
    int ElemKind() const { return kind_; }
    const char* AttrName() const { return name_; }
    const znAtData* Value() const { return value_.Get(); }

    std::unique_ptr<char[]> Write(int text, int inverse, int& length) const override;
    static znRefPtr FromStream(int text, const char* buf, int length, int& consumed);

  protected:
    // A null value leaves the name empty and the value null (prototypes are made so).
    znOpAttrPair(int id, int kind, const znAtData* value);
    void Relocate() override;

    std::int32_t id_;
    std::int32_t kind_;
    char name_[znAtData::kNameField];
    znAtDataPtr value_;
};

class znOpSetat final : public znOpAttrPair<znOpSetat, ZN_OP_SETAT> {
  public:
    explicit znOpSetat(int id = 0, int kind = 0, const znAtData* value = nullptr)
        : znOpAttrPair(id, kind, value) {}

    int Undo() const override;
    int Redo() const override;
};

class znOpDelat final : public znOpAttrPair<znOpDelat, ZN_OP_DELAT> {
  public:
    explicit znOpDelat(int id = 0, int kind = 0, const znAtData* value = nullptr)
        : znOpAttrPair(id, kind, value) {}

    int Undo() const override;
    int Redo() const override;
};

// A value of an element changed in place through the element's attribute replacement.
// Index and count change are the two ints the change received (a shrink that writes no
// items is recorded at the new end, where its undo puts the cut items back); value A is a
// clone of the
// value passed to it, value B the old items that Undo writes back at index after it has
// reversed the count change (an empty value of A's class when there are none, so that
// Undo still reverses the count change). Without a count change B is what the change gave
// back. With one, the recording operation takes B from the value before the change: the
// overwritten items below the old count, and for a shrink every item up to the old end,
// so that the cut items come back too. Records of older files, whose B is what the change
// gave back, read and replay as they always did.
// Self-inverse: the inverse form negates the count change and exchanges the values.
class znOpChgat final : public znOpRecord<znOpChgat, ZN_OP_CHGAT> {
  public:
    // The arguments in the order the raw operation passes them; the stored and written
    // order puts the two ints before the name. A count change of INT_MIN, which has no
    // inverse, throws znErrInvNumber.
    explicit znOpChgat(int id = 0, int kind = 0, const char* name = nullptr, int index = 0,
                       int countChange = 0, const znAtData* valueA = nullptr,
                       const znAtData* valueB = nullptr);

    int ElemId() const { return id_; }
    int ElemKind() const { return kind_; }
    int AttrIndex() const { return index_; }
    int CountChange() const { return countChange_; }
    const char* AttrName() const { return name_; }
    const znAtData* ValueA() const { return a_.Get(); }
    const znAtData* ValueB() const { return b_.Get(); }

    std::unique_ptr<char[]> Write(int text, int inverse, int& length) const override;
    int Undo() const override;
    int Redo() const override;
    static znRefPtr FromStream(int text, const char* buf, int length, int& consumed);

  protected:
    void Relocate() override;

  private:
    std::int32_t id_;
    std::int32_t kind_;
    std::int32_t index_;
    std::int32_t countChange_;
    char name_[znAtData::kNameField];
    znAtDataPtr a_;
    znAtDataPtr b_;
};
