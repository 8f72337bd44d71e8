// The geometry nodes a Shape draws: the solids VlSphere, VlBox, VlCylinder and VlCone,
// and VlPointSet, VlIndexedLineSet and VlIndexedFaceSet, which refer to property nodes
// (VlPropertyNodes.h) for their points, colours, normals and texture coordinates.
//
// Fields are public members under their VRML names, registered in the order of the
// VRML97 node's declaration, with the VRML97 defaults (Bool fields hold kVlTrue, 0, for
// TRUE). The solids' boxes are their own, centred on the origin; the sets' boxes are
// their coordinates'.
#pragma once

#include "VlMFields.h"
#include "VlNode.h"
#include "VlSFields.h"

class VlSphere : public VlNode {
    VL_NODE_CLASS(VlSphere)

    VlSphere();
    VlNode* NewInstance() const override { return new VlSphere; }
    // The viewer's sphere; nothing when the viewer has no quadric to give. 0.
    int ExecTraverse(const VlMatrix& matrix) override;
    // -radius to radius on every axis. 0.
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;

    VlSFFloat radius;  // field, 1
};

class VlBox : public VlNode {
    VL_NODE_CLASS(VlBox)

    VlBox();
    VlNode* NewInstance() const override { return new VlBox; }
    // Six quadrilaterals with their normals; with texturing on, explicit texture
    // coordinates in place of generated ones. 0.
    int ExecTraverse(const VlMatrix& matrix) override;
    // -size/2 to size/2. 0.
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;
    // Leaves out size at 2 2 2.
    int WriteMembers(VlOutStream& stream, VlIsTableSet* context) const override;

    VlSFVec3f size;  // field, 2 2 2
};

class VlCylinder : public VlNode {
    VL_NODE_CLASS(VlCylinder)

    VlCylinder();
    VlNode* NewInstance() const override { return new VlCylinder; }
    // The top, the side and the bottom that are on, in steps of 20 degrees. 0.
    int ExecTraverse(const VlMatrix& matrix) override;
    // -radius to radius in x and z, -height/2 to height/2 in y. 0.
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;

    VlSFBool bottom;   // field, TRUE
    VlSFFloat height;  // field, 2
    VlSFFloat radius;  // field, 1
    VlSFBool side;     // field, TRUE
    VlSFBool top;      // field, TRUE
};

class VlCone : public VlNode {
    VL_NODE_CLASS(VlCone)

    VlCone();
    VlNode* NewInstance() const override { return new VlCone; }
    // The side and the bottom that are on, in steps of 20 degrees. 0.
    int ExecTraverse(const VlMatrix& matrix) override;
    // -bottomRadius to bottomRadius in x and z, -height/2 to height/2 in y. 0.
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;

    VlSFFloat bottomRadius;  // field, 1
    VlSFFloat height;        // field, 2
    VlSFBool side;           // field, TRUE
    VlSFBool bottom;         // field, TRUE
};

class VlPointSet : public VlNode {
    VL_NODE_CLASS(VlPointSet)

    VlPointSet();
    VlNode* NewInstance() const override { return new VlPointSet; }
    // Unlit points, each in its colour of the color node; without one, all in the
    // remembered emissive colour. Points beyond the colours keep the last colour (one
    // report a drawing). 0.
    int ExecTraverse(const VlMatrix& matrix) override;
    // The coord node's box; 1 without one.
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;

    VlSFNode color;  // exposed
    VlSFNode coord;  // exposed
};

class VlIndexedLineSet : public VlNode {
    VL_NODE_CLASS(VlIndexedLineSet)

    // The most points GetSegment gives for one call.
    static constexpr int kMaxSegmentPoints = 256;

    VlIndexedLineSet();
    VlNode* NewInstance() const override { return new VlIndexedLineSet; }
    // Unlit line strips, one a polyline of coordIndex (up to kMaxSegmentPoints points);
    // nothing for 2 entries or fewer. A colour is set where it changes along a strip; a
    // point without one takes the remembered emissive colour. A polyline with an index
    // outside its list is skipped (reported by the list). 0.
    int ExecTraverse(const VlMatrix& matrix) override;
    // The coord node's box; 1 without one.
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;
    // Leaves out color and coord without a node, colorIndex and coordIndex when empty,
    // colorPerVertex when TRUE.
    int WriteMembers(VlOutStream& stream, VlIsTableSet* context) const override;
    // The lists GetSegment keeps are fetched again.
    int Invalidate() override;

    // The polyline numbered polyline that starts at position start of coordIndex: up to
    // kMaxSegmentPoints points into points, and the matching colours into colours when
    // the set has a Color node (null entries otherwise), up to the -1 that ends it or the
    // end of coordIndex; both arrays hold kMaxSegmentPoints. Colours follow colorIndex, or
    // the polyline number (colorPerVertex FALSE) or the coordIndex value (TRUE) when it is
    // empty. 0 with *count set; 1 with *count 0 when there is no Coordinate node, and when
    // an index lies outside its list (reported by the list). A longer polyline goes on at
    // start + kMaxSegmentPoints.
    int GetSegment(int* count, const VlVec3f** points, const VlCol** colours, int polyline,
                   int start);

    VlSFNode color;          // exposed
    VlSFNode coord;          // exposed
    VlMFInt colorIndex;      // field
    VlSFBool colorPerVertex;  // field, TRUE
    VlMFInt coordIndex;      // field

  private:
    // The coord node's points and the color node's colours, fetched when first needed.
    const VlMFVec3f* pointList_ = nullptr;
    const VlMFColor* colourList_ = nullptr;
};

class VlIndexedFaceSet : public VlNode {
    VL_NODE_CLASS(VlIndexedFaceSet)

    VlIndexedFaceSet();
    VlNode* NewInstance() const override { return new VlIndexedFaceSet; }
    // Draws the faces from client arrays: coordIndex is cut into faces at negative
    // entries, each face keeps its first kMaxFaceCorners corners. Shared arrays indexed by
    // coordIndex when every attribute follows the coordinates (CanShareArrays), one entry
    // per corner otherwise; a corner without a normal takes the normalised normal of the
    // face at it. The viewer draws the faces culled by "solid" and, when picking, each
    // under its own pick name. A face naming a point, normal, colour or texture
    // coordinate outside its list is left out, with one report a drawing. Nothing for 3
    // coordIndex entries or fewer. 0.
    int ExecTraverse(const VlMatrix& matrix) override;
    // Whether normals, colours and texture coordinates can all be addressed by coordIndex:
    // a Normal node with per-vertex normals and no normalIndex; no Color node, or colours
    // per vertex without colorIndex; no TextureCoordinate node, or no texCoordIndex.
    bool CanShareArrays() const;

    static constexpr int kMaxFaceCorners = 256;
    // The coord node's box; 1 without one.
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;
    // Leaves out the node members without a node, the index lists when empty, the Bool
    // members when TRUE and creaseAngle at 0.
    int WriteMembers(VlOutStream& stream, VlIsTableSet* context) const override;

    VlSFNode color;            // exposed
    VlSFNode coord;            // exposed
    VlSFNode normal;           // exposed
    VlSFNode texCoord;         // exposed
    VlSFBool ccw;              // field, TRUE
    VlMFInt colorIndex;        // field
    VlSFBool colorPerVertex;   // field, TRUE
    VlSFBool convex;           // field, TRUE
    VlMFInt coordIndex;        // field
    VlSFFloat creaseAngle;     // field, 0
    VlMFInt normalIndex;       // field
    VlSFBool normalPerVertex;  // field, TRUE
    VlSFBool solid;            // field, TRUE
    VlMFInt texCoordIndex;     // field
};
