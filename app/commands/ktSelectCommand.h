// The selection commands: the view keeps one per selection mode, and the current one
// holds the modeler's selection of shells, faces, edges or vertices. A click picks the
// nearest element of the command's kind and toggles it; Select All takes every element
// of that kind on the polygon shells (rounded partners are never selected).
//
// The selection holds element ids, never pointers: it is resolved in the current model
// whenever it is read, so an element that an edit or an undo removed simply drops out,
// and the rest keep their order.
#pragma once

#include <optional>
#include <vector>

#include "ktCommandBase.h"

class ktSelectCommand : public ktCommandBase {
  public:
    // "ktSelectCommand" for every selection command, whatever its kind.
    const char* GetName() const final { return "ktSelectCommand"; }
    // Drops the selection and the click; the ready status of the kind, drag state 1.
    int Init() override;
    // Drag state 1; forgets the click.
    int Start() override;
    // Records the click: the pick rectangle around (x, y), sized for the kind.
    int ButtonUp(int x, int y, int flags) override;
    const char* DebugString() override;

    // The elements of the command's kind under the last click, nearest first, at most
    // max of them. None, with status 12 without a scene, 10 without a click since Init
    // or Start, 74 when the scene's context cannot be made current. A pick that runs
    // leaves the status alone.
    virtual std::optional<ktElemList> Pick(int max);
    virtual int Clear();
    // Every element of the kind on the current model's polygon shells, in ring order.
    virtual int SelectAll();
    // The selection becomes the list's elements of the command's kind, in order (an
    // empty selection when there are none). Null clears.
    virtual int Set(const ktElemList* list);
    virtual int Count() const;
    // The live selected elements in order; none when there are none.
    virtual std::optional<ktElemList> GetSelection() const;
    // 1 from SelectAll until the next Toggle, Set, Add or Clear.
    virtual int IsAll() const { return allSelected_; }
    // Appends the list's elements of the kind that are not selected yet.
    virtual int Add(const ktElemList* list);
    // Takes out the list's elements of the kind that are selected and appends the others.
    virtual int Toggle(const ktElemList* list);

    int ElementKind() const { return kind_; }
    int PickX() const { return pickX_; }
    int PickY() const { return pickY_; }
    int PickWidth() const { return pickWidth_; }
    int PickHeight() const { return pickHeight_; }

  protected:
    // kind: 33 vertex, 36 edge, 38 face, 40 shell.
    ktSelectCommand(int kind, int readyStatus, const char* className);

  private:
    void ForgetClick();
    // Whether the element is one of the current model's elements of the command's kind.
    bool Accepts(const znElem* elem) const;
    // The selected ids whose elements are still in the current model, in order.
    std::vector<int> LiveIds() const;

    int pickX_ = -1;
    int pickY_ = -1;
    int pickWidth_ = -1;
    int pickHeight_ = -1;
    int allSelected_ = 0;
    std::optional<std::vector<int>> selection_;
    const int kind_;
    const int readyStatus_;
    const char* const className_;
};

class ktSCmdShell : public ktSelectCommand {
  public:
    ktSCmdShell();
};

class ktSCmdFace : public ktSelectCommand {
  public:
    ktSCmdFace();
};

class ktSCmdEdge : public ktSelectCommand {
  public:
    ktSCmdEdge();
};

class ktSCmdVertex : public ktSelectCommand {
  public:
    ktSCmdVertex();
};
