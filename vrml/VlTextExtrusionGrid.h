// Three geometry nodes of VRML97 with shapes of their own: VlText (strings), VlExtrusion
// (a cross-section swept along a spine) and VlElevationGrid (a height field).
//
// Fields are public members under their VRML names, registered in the order below, which
// is also the order they are written in (Bool fields hold kVlTrue, 0, for TRUE). The
// extrusion's and the grid's event-ins keep the base's special event: an event reaching
// them is reported as not defined. Neither can be duplicated (the base NewInstance).
#pragma once

#include "VlMFields.h"
#include "VlNode.h"
#include "VlSFields.h"

class VlText : public VlNode {
    VL_NODE_CLASS(VlText)

    VlText();
    VlNode* NewInstance() const override { return new VlText; }
    // The strings joined, up to the first whose addition would make 255 characters or
    // more, in the viewer's font at the local origin, unlit; nothing when the viewer has
    // no font to give. 0.
    int ExecTraverse(const VlMatrix& matrix) override;
    // Both corners at the origin. 0.
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;
    // Leaves out string and length when empty, fontStyle without a node, maxExtent at 0.
    int WriteMembers(VlOutStream& stream, VlIsTableSet* context) const override;

    VlMFString string;    // exposed
    VlSFNode fontStyle;   // exposed
    VlMFFloat length;     // exposed
    VlSFFloat maxExtent;  // exposed, 0
};

class VlExtrusion : public VlNode {
    VL_NODE_CLASS(VlExtrusion)

    // The most cross-section points a ring holds.
    static constexpr int kMaxRingPoints = 256;

    // Plain fields; crossSection, orientation, scale and spine are then also event-ins,
    // so events of those names set them (and are then reported by the base).
    VlExtrusion();

    // The side between each two rings placed along the spine, one quadrilateral a
    // cross-section segment, and the caps that are on; nothing for fewer than two spine
    // points or when no spine direction is found. A scale list neither of one entry nor
    // as long as the spine is reported once a drawing (the missing entries scale by 1). 0.
    int ExecTraverse(const VlMatrix& matrix) override;

    // Places the cross-section at spine point b into ring (kMaxRingPoints entries, *count
    // of them filled): scaled by scale (its only entry, else entry b, else 1 1) in the
    // plane z = 0, turned so that z follows the spine's direction at b (the segment from
    // b, or into the last point; backwards over coincident points) and moved to the spine
    // point. The orientation field is not applied. 0 when placed; 1 when no spine
    // direction was found, the ring then flat and unmoved. A spine point that is not
    // there is reported by the list and gives 1 with the flat ring. Single precision
    // throughout; values that are not finite are carried, not trapped.
    int PlaceCrossSection(VlVec3f* ring, int* count, int b) const;

    VlSFBool beginCap;         // TRUE
    VlSFBool ccw;              // TRUE
    VlSFBool convex;           // TRUE
    VlSFFloat creaseAngle;     // 0
    VlMFVec2f crossSection;    // 1 1, 1 -1, -1 -1, -1 1, 1 1
    VlSFBool endCap;           // TRUE
    VlMFRotation orientation;  // 0 1 0 0
    VlMFVec2f scale;           // 1 1
    VlSFBool solid;            // TRUE
    VlMFVec3f spine;           // 0 0 0, 0 1 0
};

class VlElevationGrid : public VlNode {
    VL_NODE_CLASS(VlElevationGrid)

    // The event-in height comes first, before the member of that name: the member stays
    // a plain field, and a height event changes nothing (it is reported by the base).
    VlElevationGrid();

    // Two triangles a cell, row by row, unlit normals; colours from a VlColor node per
    // corner or per cell. Cells whose heights the list lacks are left out, and corners or
    // cells whose colours it lacks keep the current colour, each with one report a
    // drawing. Nothing for fewer than two rows or columns. 0.
    int ExecTraverse(const VlMatrix& matrix) override;

    // Grid point (i, j): (i xSpacing, height[i + j xDimension], j zSpacing). 0; 1 with
    // height 0 when (i, j) lies outside the grid, and when the height list is too short
    // (reported by the list).
    int GetGridPoint(int i, int j, VlVec3f* point) const;
    // The colour of grid point (i, j) when colorPerVertex is TRUE (index i + j xDimension),
    // of the cell at (i, j) when it is FALSE (index i + j (xDimension - 1)), from the
    // color node when it is a VlColor. 0; 1 when there is none (an index outside the
    // list is reported by it).
    int GetColor(int i, int j, VlCol* colour) const;

    VlSFNode color;            // exposed
    VlSFNode normal;           // exposed
    VlSFNode texCoord;         // exposed
    VlMFFloat height;          // field
    VlSFBool ccw;              // field, TRUE
    VlSFBool colorPerVertex;   // field, TRUE
    VlSFFloat creaseAngle;     // field, 0
    VlSFBool normalPerVertex;  // field, TRUE
    VlSFBool solid;            // field, TRUE
    VlSFInt xDimension;        // field, 0
    VlSFFloat xSpacing;        // field, 0
    VlSFInt zDimension;        // field, 0
    VlSFFloat zSpacing;        // field, 0
};
