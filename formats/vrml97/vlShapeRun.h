// Many Shapes kept as values instead of nodes, for the writers of large meshes.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "VlGroupNodes.h"
#include "VlMFields.h"
#include "VlVector.h"

// The Shapes of one list of a grouping node (a Group's children, a Switch's choices), kept
// as their values: the node writes the list from them one at a time through a single set
// of nodes refilled for each, as if each Shape were a node of its own. A large mesh has a
// Shape per face, and nodes of their own for all of them would cost many times their
// text.
//
// The nodes the Shapes share (Materials, textures, a Coordinate every piece indexes) are
// listed in a member that is never written, in the order the Shapes meet them and twice
// where the Shapes use one more than once, so that the scene's writer names them (DEF and
// USE) as it names the nodes of a scene whose Shapes are nodes.
template <class Base>
class ShapeRunOf : public Base {
  public:
    ShapeRunOf();

    struct Piece {
        // The piece's entries of each list.
        int points = 0;
        int normals = 0;
        int texCoords = 0;
        int indices = 0;
        bool lines = false;  // an IndexedLineSet; else an IndexedFaceSet
        bool hasNormals = false;
        bool convex = true;
        bool solid = true;
        // The shared nodes, held by the list of them.
        VlNode* material = nullptr;
        VlNode* texture = nullptr;
        VlNode* coordinate = nullptr;  // the points when set; else the piece's own
        VlNode* node = nullptr;        // a whole node written as it is, in place of a Shape
    };

    // A new Shape's piece; the caller appends its values. The shared nodes are met in the
    // order of the arguments.
    Piece& Add(VlNode* material, VlNode* texture, VlNode* coordinate = nullptr);
    // A node of the list that is not made from values (few of them: each keeps its node).
    void AddNode(VlNode* node);
    std::size_t PieceCount() const { return pieces_.size(); }
    std::vector<VlVec3f>& Points() { return points_; }
    std::vector<VlVec3f>& Normals() { return normals_; }
    std::vector<VlVec2f>& TexCoords() { return texCoords_; }
    std::vector<int>& Indices() { return indices_; }

    // The shared nodes' list, once every Shape was added.
    void Finish();

    int WriteMembers(VlOutStream& stream, VlIsTableSet* context) const override;

  private:
    class ShapeWriter;

    void Use(VlNode* node);
    const VlMFNode& List() const;

    std::vector<Piece> pieces_;
    std::vector<VlVec3f> points_;
    std::vector<VlVec3f> normals_;
    std::vector<VlVec2f> texCoords_;
    std::vector<int> indices_;
    VlMFNode appearanceNodes_;
    // While Shapes are added: the shared nodes in the order met, and their uses.
    std::vector<VlNode*> used_;
    std::unordered_map<VlNode*, int> uses_;
};

// Written as a Group with the Shapes as its children.
using ShapeRun = ShapeRunOf<VlGroup>;
// Written as a Switch with the Shapes as its choices.
using ShapeSwitchRun = ShapeRunOf<VlSwitch>;

extern template class ShapeRunOf<VlGroup>;
extern template class ShapeRunOf<VlSwitch>;
