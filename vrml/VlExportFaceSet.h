// A face set for meshes made by the program: an IndexedFaceSet in class, fields and
// writing, which also keeps the triangles of a mesh of triangles as a list of point
// indices (three per triangle) for drawing. The list is no VRML field and is never written; a
// copy made through NewInstance is a plain IndexedFaceSet.
#pragma once

#include <utility>
#include <vector>

#include "VlGeometryNodes.h"

class VlExportFaceSet : public VlIndexedFaceSet {
  public:
    VlExportFaceSet() = default;
    ~VlExportFaceSet() override = default;

    // With a triangle list and more than 2 coordIndex entries: the triangles as one
    // batch over the Coordinate's points, the Normal's vectors and the
    // TextureCoordinate's points (texture coordinates generated without them), culled by
    // "solid" when shown; triangles naming an entry outside a list are left out with one
    // report. Without a list, as an IndexedFaceSet. 0.
    int ExecTraverse(const VlMatrix& matrix) override;

    // Empty unless the mesh was one of triangles.
    const std::vector<int>& Triangles() const { return triangles_; }
    void SetTriangles(std::vector<int> triangles) { triangles_ = std::move(triangles); }

  private:
    std::vector<int> triangles_;
};
