// The value classes of the scene attributes that sit on elements: texture coordinates,
// tessellation modes, crease angles, user names, texture projections and transforms,
// link positions and table indices.
//
// Each keeps its kernel base class's storage and record form and is a handler type
// (ValueType -1), so the world keeps it among the types whose hooks run around every
// topology operation. Copies and new values are of the same class, so values read from
// files and changed by the element layer keep their class.
#pragma once

#include "znAtValues.h"

template <class Base, class Self, int Inherited = 1>
class znAtSceneElem : public Base {
  public:
    int ValueType() const override { return -1; }
    znAtDataPtr NewSame() const override { return znAtDataPtr(new Self(this->Name())); }
    znAtDataPtr Clone() const override {
        return znAtDataPtr(new Self(static_cast<const Self&>(*this)));
    }
    int IsInherited() const override { return Inherited; }
    znAtDataPtr Transform(const znMatrix&) const override { return {}; }

  protected:
    explicit znAtSceneElem(const char* name) : Base(name) {}
    znAtSceneElem(const znAtSceneElem&) = default;
};

// "H@TxtCrd": the texture coordinate of a face corner.
class znAtTxtCrd : public znAtSceneElem<znAtVector, znAtTxtCrd> {
  public:
    explicit znAtTxtCrd(const char* name) : znAtSceneElem(name) {}
};

// "S@TsMode": mode, division number and division tolerance of a shell's tessellation.
class znAtTsMode : public znAtSceneElem<znAtInt, znAtTsMode> {
  public:
    explicit znAtTsMode(const char* name) : znAtSceneElem(name) {}
};

// "S@CrsAng": a shell's crease angle.
class znAtCrsAng : public znAtSceneElem<znAtReal, znAtCrsAng> {
  public:
    explicit znAtCrsAng(const char* name) : znAtSceneElem(name) {}
};

// "_@UserID": an element's user name, the bytes of a text with its zero. A copy of an
// element does not take it along: names identify.
class znAtUserID : public znAtSceneElem<znAtBytes, znAtUserID, 0> {
  public:
    explicit znAtUserID(const char* name) : znAtSceneElem(name) {}
};

// "F@TxtPrj": a face's texture projection; its matrices follow a transformation.
class znAtTxtPrj : public znAtSceneElem<znAtMatrix, znAtTxtPrj> {
  public:
    explicit znAtTxtPrj(const char* name) : znAtSceneElem(name) {}
    // Each matrix a becomes a x m; null for an empty value.
    znAtDataPtr Transform(const znMatrix& m) const override;
};

// "F@TxtTrs": a face's texture transform (texture space, not moved with the model).
class znAtTxtTrs : public znAtSceneElem<znAtMatrix, znAtTxtTrs> {
  public:
    explicit znAtTxtTrs(const char* name) : znAtSceneElem(name) {}
};

// "_@LnkPos": a link's anchor position; it follows a transformation as a point.
class znAtLnkPos : public znAtSceneElem<znAtVector, znAtLnkPos> {
  public:
    explicit znAtLnkPos(const char* name) : znAtSceneElem(name) {}
    // The positions transformed as points; null for an empty value.
    znAtDataPtr Transform(const znMatrix& m) const override;
};

// "_@LnkIdx", "_@MtlIdx", "F@TxtIdx": an index into a model table.
class znAtIndex : public znAtSceneElem<znAtInt, znAtIndex> {
  public:
    explicit znAtIndex(const char* name) : znAtSceneElem(name) {}
};
