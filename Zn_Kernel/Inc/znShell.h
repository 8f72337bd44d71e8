// A shell: one connected shape of a model in boundary representation, made of faces,
// edges and vertices, with the group that places it and the shape element that says
// which geometry its faces or edges carry.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znElem.h"

class znBox;
class znCs;
class znEdge;
class znFace;
class znGroup;
class znMatrix;
class znModel;
class znShapeElem;
class znSs;
class znVertex;

class znShell : public znRingNode {
  public:
    // Flag bit 17: the shell takes part in face segments and must be rebuilt; while it is
    // set, edges of the shell do not cache their attribute test.
    static constexpr std::uint32_t kSegmentRebuild = 0x20000;

    // Links the new shell into the model's shell ring as its head and stamps it.
    explicit znShell(znModel* model);
    // Leaves the model's shell ring. Faces, edges and vertices are left alone: the
    // topology operations destroy them one by one before.
    ~znShell() override;

    int Type() const override { return ZN_KIND_SHELL; }

    znModel* Model() const;
    // The next shell of the model's ring; null when that is the ring's head.
    znShell* Next() const;

    znGroup* Group() const { return group_; }
    void SetGroup(znGroup* group) { group_ = group; }

    // Ring heads, and the predecessors of the heads (the last members of a walk).
    znFace* FaceRing() const;
    znEdge* EdgeRing() const;
    znVertex* VertexRing() const;
    znFace* LastFace() const;
    znEdge* LastEdge() const;
    znVertex* LastVertex() const;
    znRingNode** FaceRingAddress() { return &faces_; }
    znRingNode** EdgeRingAddress() { return &edges_; }
    znRingNode** VertexRingAddress() { return &vertices_; }

    // The shape element tied to the shell, and the same typed by its kind: the
    // surface-shape element (null when the shell has a curve shape or none) and the
    // curve-shape element.
    znShapeElem* Shape() const { return shape_; }
    void SetShape(znShapeElem* shape) {
        znNoteChange(this);
        shape_ = shape;
    }
    znSs* SurfaceSet() const;
    znCs* GetCs() const;

    // One face of the circular list of the shell's segment heads; null when none.
    znFace* SegmentList() const { return segments_; }
    void SetSegmentList(znFace* face) { segments_ = face; }

    // The box of the shell. Mode 0, or a shell without edges: the box of its vertices'
    // points. Mode 1: the exact boxes of its edges' curves. Higher modes: the boxes of its
    // faces' surfaces at that level. A shell without vertices gives the default box.
    void GetBox(znBox& box, int mode) const;
    // The placement of the shell through the chain of first parents of its group: M maps
    // the shell's coordinates to the root's, Minv back; the groups run from the root down
    // to the shell's group. Without a group: identities and no groups.
    void GetTransform(znArray<znGroup*>& groups, znMatrix* M, znMatrix* Minv) const;
    // The placement along the path of groups that follows `path` in the enumeration of
    // all paths from the shell's group up to a root; no groups when there is none.
    void GetPathTransform(znArray<znGroup*>& groups, const znArray<znGroup*>& path, znMatrix* M,
                          znMatrix* Minv) const;

  private:
    znGroup* group_ = nullptr;
    znRingNode* faces_ = nullptr;
    znRingNode* edges_ = nullptr;
    znRingNode* vertices_ = nullptr;
    znShapeElem* shape_ = nullptr;
    znFace* segments_ = nullptr;
};
