// The grouping nodes of VRML97 and the shape node: VlGroup and the classes derived from it
// (VlInline, VlTransform, VlAnchor, VlCollision, VlBillboard), and VlLOD, VlSwitch and
// VlShape.
//
// Each holds its VRML97 fields as public members under their VRML names, registered in
// the order of the VRML97 node's declaration (a derived class's after its base's), with
// the VRML97 defaults. Bool fields hold kVlTrue (0) for TRUE. Writers leave out the
// members that hold their defaults, except those of VlLOD and VlSwitch, which write all.
#pragma once

#include "VlMFields.h"
#include "VlNode.h"
#include "VlSFields.h"

// Corners of boxes grow one box at a time: the first sets them, each further one lowers
// min and raises max component by component.
void VlExtendBox(bool first, const VlVec3f& lower, const VlVec3f& upper, VlVec3f* min,
                 VlVec3f* max);

class VlGroup : public VlNode {
    VL_NODE_CLASS(VlGroup)

    // Event-ins addChildren and removeChildren (refused when an event comes: the base
    // defines no special events), then the members.
    VlGroup();

    VlNode* NewInstance() const override { return new VlGroup; }
    // The box around the boxes of the children that have one; 1 when none has.
    // bboxCenter and bboxSize are not consulted.
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;
    // Leaves out children when empty, bboxCenter at 0 0 0 and bboxSize at -1 -1 -1.
    int WriteMembers(VlOutStream& stream, VlIsTableSet* context) const override;
    VlMFNode* GetChildrenField() override { return &children; }
    // The child at index; null at or past the end, and with the list's report for a
    // negative index.
    VlNode* GetChild(int index) override;
    // A pick name around the children when the class is exactly VlGroup; see
    // TraverseChildren. The children's result.
    int ExecTraverse(const VlMatrix& matrix) override;

    VlMFNode children;    // exposed
    VlSFVec3f bboxCenter;  // field, 0 0 0
    VlSFVec3f bboxSize;    // field, -1 -1 -1

  protected:
    // Draws the children in order with the same matrix, each with its index on the path,
    // and stops at the first that fails, with its result. The first pointing-device
    // sensor among them is registered with this group and the matrix, and names the
    // drawing of the children. Past VlNode::kMaxGraphDepth nested groups the drawing
    // stops with a report and 1.
    int TraverseChildren(const VlMatrix& matrix);
    // The group box, counted as one level of the walk over the graph.
    int GetGroupBoundingBox(VlVec3f* min, VlVec3f* max);
    // Whether member is one of the group's own and holds its default.
    bool IsGroupDefault(const VlMemberTable& member) const;
};

class VlInline : public VlGroup {
    VL_NODE_CLASS(VlInline)

    VlInline();
    VlNode* NewInstance() const override { return new VlInline; }

    VlMFString url;  // exposed; kept and written, never loaded
};

class VlTransform : public VlGroup {
    VL_NODE_CLASS(VlTransform)

    VlTransform();
    VlNode* NewInstance() const override { return new VlTransform; }
    // The children under the local matrix, in the viewer and in the matrix handed on; 0
    // whatever they return.
    int ExecTraverse(const VlMatrix& matrix) override;
    // The box of the eight corners of the group box carried through the local matrix.
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;
    // The group's defaults, and center, translation at 0 0 0, rotation and
    // scaleOrientation at axis 0 0 1 and angle 0, scale at 1 1 1.
    int WriteMembers(VlOutStream& stream, VlIsTableSet* context) const override;

    // The transformation of the children's space:
    // T(translation) T(center) R(rotation) R(scaleOrientation) S(scale)
    // R(scaleOrientation)^-1 T(-center), with its inverse.
    void GetLocalMatrix(VlMatrix* matrix) const;

    VlSFVec3f center;               // exposed, 0 0 0
    VlSFRotation rotation;          // exposed, 0 0 1 0
    VlSFVec3f scale;                // exposed, 1 1 1
    VlSFRotation scaleOrientation;  // exposed, 0 0 1 0
    VlSFVec3f translation;          // exposed, 0 0 0
};

class VlAnchor : public VlGroup {
    VL_NODE_CLASS(VlAnchor)

    VlAnchor();
    VlNode* NewInstance() const override { return new VlAnchor; }
    // The children, named when the class is exactly VlAnchor; 0 whatever they return.
    int ExecTraverse(const VlMatrix& matrix) override;

    VlSFString description;  // exposed, ""
    VlMFString parameter;    // exposed
    VlMFString url;          // exposed
};

class VlCollision : public VlGroup {
    VL_NODE_CLASS(VlCollision)

    VlCollision();
    VlNode* NewInstance() const override { return new VlCollision; }
    // The children; 0 whatever they return.
    int ExecTraverse(const VlMatrix& matrix) override;

    VlSFBool collide;  // exposed, TRUE
    VlSFNode proxy;    // field
};

class VlBillboard : public VlGroup {
    VL_NODE_CLASS(VlBillboard)

    VlBillboard();
    VlNode* NewInstance() const override { return new VlBillboard; }
    // The children, named, not turned towards the viewer (reported at every drawing); 0
    // whatever they return.
    int ExecTraverse(const VlMatrix& matrix) override;

    VlSFVec3f axisOfRotation;  // exposed, 0 1 0
};

class VlLOD : public VlNode {
    VL_NODE_CLASS(VlLOD)

    VlLOD();
    VlNode* NewInstance() const override { return new VlLOD; }
    // The active level, named; its result, 0 without one.
    int ExecTraverse(const VlMatrix& matrix) override;

    // The level to draw under the accumulated matrix: with d the distance from the
    // current viewpoint's position to center carried through the matrix, the entry of
    // level at the first range greater than d, or at the number of ranges when none is;
    // an entry the list lacks gives its report and null.
    VlNode* GetActiveLevel(const VlMatrix& matrix) const;

    VlMFNode level;    // exposed
    VlSFVec3f center;  // field, 0 0 0
    VlMFFloat range;   // field
};

class VlSwitch : public VlNode {
    VL_NODE_CLASS(VlSwitch)

    VlSwitch();
    VlNode* NewInstance() const override { return new VlSwitch; }
    // The active choice's result, 0 without one.
    int ExecTraverse(const VlMatrix& matrix) override;

    // The choice to draw: null for a negative whichChoice, silently; the choice at
    // whichChoice inside the list; beyond it, the list's report and null.
    VlNode* GetActiveChoice() const;

    VlMFNode choice;     // exposed
    VlSFInt whichChoice;  // exposed, -1
};

class VlShape : public VlNode {
    VL_NODE_CLASS(VlShape)

    VlShape();
    VlNode* NewInstance() const override { return new VlShape; }
    // Texturing off, the appearance, the geometry (drawn even when the appearance failed),
    // then the texture matrix back to the identity. 1 when either failed.
    int ExecTraverse(const VlMatrix& matrix) override;
    // The geometry's box, untransformed. 1 without geometry, silently, and with a report
    // when the geometry has no box.
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;
    // Leaves out appearance and geometry when they hold no node.
    int WriteMembers(VlOutStream& stream, VlIsTableSet* context) const override;

    VlSFNode appearance;  // exposed
    VlSFNode geometry;    // exposed
};
