// Shape elements say what kind of shape a shell is. A surface-shape element (znSs) marks
// a shell of faces with surfaces, a curve-shape element (znCs) a shell of wire edges with
// curves; flag bits 8 to 10 hold the shape kind (surface shapes: 0 polygon, 1 Gregory,
// 2 composite; curve shapes: 0 polyline, 1 Bezier, 2 composite).
//
// A tied element keeps no attributes of its own: it forwards them to its shell, so that
// an attribute set through the element is recorded on the shell.
#pragma once

#include "znArray.h"
#include "znElem.h"

class znBox;
class znModel;
class znPoint;
class znShell;
class znSurface;

class znShapeElem : public znRingNode {
  public:
    znShell* Shell() const { return shell_; }
    void SetShell(znShell* shell) { shell_ = shell; }
    int ShapeKind() const { return MarkBits(7); }
    void SetShapeKind(int kind);
    // Whether this kernel level provides the shape kind (0 to 2). Kind 3 and up belong to
    // module levels that are not present; anything else is no kind at all and would be cut
    // to the three kind bits.
    static constexpr bool IsProvidedKind(int kind) { return kind >= 0 && kind <= 2; }

    // Reading goes to the tied shell. Changes with flags 0 go to the tied shell with flags
    // 0, so that they pass through the Euler module there; any other change, and every
    // change of an untied element, stays on the element.
    znAtDataPtr GetAttr(const char* name) const override;
    znArray<znAtDataPtr> GetAttrList() const override;
    znAtDataPtr SetAttr(znAtData* value, int flags = 0) override;
    znAtDataPtr RemoveAttr(const char* name, int flags = 0) override;
    znAtDataPtr ReplaceAttr(znAtData* value, int index, int extra, int flags = 0) override;

    // The box of the tied shell (znShell::GetBox).
    void GetBox(znBox& box, int mode) const;

  protected:
    // Links the new element, untied and of kind 0, into the model's ring of its kind.
    znShapeElem(znModel* model, int kind);
    ~znShapeElem() override = default;
    // Leaves the model's ring when the topology did not take the element out before, and
    // unties it.
    void Detach(int kind);
    znShapeElem* NextOfKind(int kind) const;

  private:
    znShell* shell_ = nullptr;
};

class znSs : public znShapeElem {
  public:
    explicit znSs(znModel* model);
    ~znSs() override;

    int Type() const override { return ZN_KIND_SS; }
    // The next element of the model's surface-shape ring; null when that is the head.
    znSs* NextInRing() const;
    // The surface of the first face of the tied shell that has one; null when none.
    znSurface* FirstSurface() const;
    // Whether the tied shell can be a surface: 0 closed, 1 open (it has border edges
    // between faces with and without surface), 2 when the border passes a vertex more than
    // once (those vertices' points go to junctions), -1 not a surface shell. The out is
    // optional and emptied first.
    int ClassifyBoundary(znArray<znPoint*>* junctions) const;
};

class znCs : public znShapeElem {
  public:
    explicit znCs(znModel* model);
    ~znCs() override;

    int Type() const override { return ZN_KIND_CS; }
    // The next element of the model's curve-shape ring; null when that is the head.
    znCs* NextInRing() const;
    // Whether the tied shell is a curve: 1 one open chain (its end points go to ends),
    // 0 closed chains or several open ones, 2 a network with junctions (vertices of more
    // than two edges, their points to junctions), -1 when a face has more than one loop.
    // The outs are optional and emptied first.
    int ClassifyBoundary(znArray<znPoint*>* ends, znArray<znPoint*>* junctions) const;
};
