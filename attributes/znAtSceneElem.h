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
    // Storing a value marks what it changes just as removing one does.
    void OnAttach(znElem* elem) override { this->MarkOwner(elem); }

  protected:
    explicit znAtSceneElem(const char* name) : Base(name) {}
    znAtSceneElem(const znAtSceneElem&) = default;
};

// "H@TxtCrd": the texture coordinate of a face corner.
// The coordinates follow the corners that the Euler operators split and join; a step's
// close repairs the coordinates of the shells it changed.
class znAtTxtCrd : public znAtSceneElem<znAtVector, znAtTxtCrd> {
  public:
    explicit znAtTxtCrd(const char* name) : znAtSceneElem(name) {}
    // Stamps the corner's face and shell; the face across the corner's edge gets its
    // display segments rebuilt.
    void MarkOwner(znElem* elem) override;
    void AfterMev(znHalfEdge* h) override;
    void AfterMve(znHalfEdge* m, int, int) override;
    void BeforeKve(znHalfEdge* h, int, int) override;
    void AfterSvme(znHalfEdge* a, znHalfEdge* b) override;
    void AfterMef(znHalfEdge* a, znHalfEdge* b, int, int) override;
    void AfterMekr(znHalfEdge* a, znHalfEdge* b) override;
    // Repairs the coordinates of every shell of the current model stamped with the
    // scene-attribute module's mark, then rebuilds the display segments of every shell.
    void OnHistoryClose() override;
};

// "S@TsMode": mode, division number and division tolerance of a shell's tessellation.
class znAtTsMode : public znAtSceneElem<znAtInt, znAtTsMode> {
  public:
    explicit znAtTsMode(const char* name) : znAtSceneElem(name) {}
    // Stamps the shell, its faces and edges and drops their cached meshes and polylines.
    void MarkOwner(znElem* elem) override;
};

// "S@CrsAng": a shell's crease angle.
class znAtCrsAng : public znAtSceneElem<znAtReal, znAtCrsAng> {
  public:
    explicit znAtCrsAng(const char* name) : znAtSceneElem(name) {}
    // Stamps the shell and its faces and drops the faces' cached meshes.
    void MarkOwner(znElem* elem) override;
};

// "_@UserID": an element's user name, the bytes of a text with its zero. A copy of an
// element does not take it along: names identify.
// A dying element's name is taken off, recorded, so that undo gives it back.
class znAtUserID : public znAtSceneElem<znAtBytes, znAtUserID, 0> {
  public:
    explicit znAtUserID(const char* name) : znAtSceneElem(name) {}
    void MarkOwner(znElem* elem) override;
    void BeforeKve(znHalfEdge* h, int, int) override;
    void BeforeJvke(znHalfEdge* a, znHalfEdge* b) override;
    void BeforeKef(znHalfEdge* s, znHalfEdge* q, int, int) override;
    void BeforeKfmrh(znFace* face, znLoop* loop) override;
    void AfterCopyShell(znShell* shell, znShell* copy) override;
    // What these operations make is new: it inherits no name.
    void AfterMve(znHalfEdge*, int, int) override {}
    void AfterSvme(znHalfEdge*, znHalfEdge*) override {}
    void AfterMef(znHalfEdge*, znHalfEdge*, int, int) override {}
    void AfterMfkrh(znFace*, znLoop*) override {}
};

// "F@TxtPrj": a face's texture projection; its matrices follow a transformation.
class znAtTxtPrj : public znAtSceneElem<znAtMatrix, znAtTxtPrj> {
  public:
    explicit znAtTxtPrj(const char* name) : znAtSceneElem(name) {}
    // Each matrix a becomes a x m; null for an empty value.
    znAtDataPtr Transform(const znMatrix& m) const override;
    // Stamps the face and its shell and drops the face's cached mesh.
    void MarkOwner(znElem* elem) override;
};

// "F@TxtTrs": a face's texture transform (texture space, not moved with the model).
class znAtTxtTrs : public znAtSceneElem<znAtMatrix, znAtTxtTrs> {
  public:
    explicit znAtTxtTrs(const char* name) : znAtSceneElem(name) {}
    void MarkOwner(znElem* elem) override;
};

// "_@LnkPos": a link's anchor position; it follows a transformation as a point.
class znAtLnkPos : public znAtSceneElem<znAtVector, znAtLnkPos> {
  public:
    explicit znAtLnkPos(const char* name) : znAtSceneElem(name) {}
    // The positions transformed as points; null for an empty value.
    znAtDataPtr Transform(const znMatrix& m) const override;
    // A position changes nothing that is drawn or repaired.
    void MarkOwner(znElem*) override {}
};

// "_@LnkIdx", "_@MtlIdx", "F@TxtIdx": an index into a model table.
class znAtIndex : public znAtSceneElem<znAtInt, znAtIndex> {
  public:
    explicit znAtIndex(const char* name) : znAtSceneElem(name) {}
    // Flags the element and its shell for a rebuild of their display segments.
    void MarkOwner(znElem* elem) override;
};

class znShell;

// The repair of a shell's corner coordinates when a step closes.
class znAtTxtCoordMap {
  public:
    using Repair = void (*)(znShell*);
    static void Update(znShell* shell);
    // Puts another repair in place of Update for the close hook (null restores Update);
    // returns the one replaced.
    static Repair SetRepair(Repair repair);
};
