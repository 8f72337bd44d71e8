// The geometric property nodes: the lists of normals, colours, points and texture
// coordinates that point, line and face sets and elevation grids refer to. Each keeps its
// list as its first member. VlCoordinate also answers bounding-box queries for the sets,
// through a box it keeps until a member changes.
#pragma once

#include "VlMFields.h"
#include "VlNode.h"

class VlNormal : public VlNode {
    VL_NODE_CLASS(VlNormal)

    VlNormal();
    VlNode* NewInstance() const override { return new VlNormal; }

    VlMFVec3f vector;  // field
};

class VlColor : public VlNode {
    VL_NODE_CLASS(VlColor)

    // The list is registered as "color" and as "rgb": read and set under either, written
    // as "color".
    VlColor();
    VlNode* NewInstance() const override { return new VlColor; }

    VlMFColor color;  // exposed
};

class VlCoordinate : public VlNode {
    VL_NODE_CLASS(VlCoordinate)

    VlCoordinate();
    VlNode* NewInstance() const override { return new VlCoordinate; }
    // The box around the points, kept until a member changes; 1 without points (the
    // corners then untouched).
    int GetBoundingBox(VlVec3f* min, VlVec3f* max) override;
    // Forgets the kept box.
    int Invalidate() override;

    VlMFVec3f point;  // exposed

  private:
    bool boxValid_ = false;
    VlVec3f boxMin_;
    VlVec3f boxMax_;
};

class VlTextureCoordinate : public VlNode {
    VL_NODE_CLASS(VlTextureCoordinate)

    VlTextureCoordinate();
    VlNode* NewInstance() const override { return new VlTextureCoordinate; }

    VlMFVec2f point;  // exposed
};
