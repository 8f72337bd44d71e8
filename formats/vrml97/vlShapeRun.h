// Many Shapes kept as values instead of nodes, for the writers of large meshes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numbers>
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
//
// Written to a file stream, a long list is made in parts of consecutive Shapes on helper
// threads, each part's text by the same code through its own set of nodes, while the
// writing thread writes the parts made, in order, and the nodes kept as nodes itself.
template <class Base>
class ShapeRunOf : public Base {
  public:
    // A part's text comes to about this many bytes; a list of fewer than kPartsForHelpers
    // parts is written on the calling thread alone, and no more than kMostHelpers threads
    // help.
    static constexpr std::size_t kPartBytes = std::size_t{1} << 20;
    static constexpr std::size_t kPartsForHelpers = 4;
    static constexpr unsigned kMostHelpers = 8;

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
        float creaseAngle = 0.0f;  // of a face set; 0 is not written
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
    // Where a piece's values start in the lists.
    struct Cursor {
        std::size_t points = 0;
        std::size_t normals = 0;
        std::size_t texCoords = 0;
        std::size_t indices = 0;

        // To the next piece's.
        void Pass(const Piece& piece);
    };
    struct Part;
    class ShapeWriter;
    class Naming;
    class PartStream;

    void Use(VlNode* node);
    const VlMFNode& List() const;
    // Pieces first to last of the list through writer, each followed by its end. 0, or 1
    // when a Shape could not be written (the others are written still).
    int WritePieces(VlOutStream& stream, VlIsTableSet* context, ShapeWriter& writer,
                    std::size_t first, std::size_t last) const;
    // The list in consecutive parts of about kPartBytes of text, a node kept as a node a
    // part of its own.
    std::vector<Part> Parts() const;
    // The parts made on at most helpers helper threads; as WritePieces, and 1 as soon
    // as the stream failed.
    int WriteInParts(VlFileOutStream& stream, VlIsTableSet* context, std::vector<Part>& parts,
                     unsigned helpers) const;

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

// The creaseAngle written on the face sets of a shell with this crease angle, from which
// the reader gives the shell its angle again (other viewers draw the written normals,
// smoothed across it already): 0, which is not written, for none (not above 0); an angle
// above pi as pi, which it smooths as, and one below what a float holds as 1e-30, which
// smooths as any angle that small does.
inline float vlCreaseAngleField(double angle) {
    if (!(angle > 0.0)) return 0.0f;
    return static_cast<float>(std::clamp(angle, 1e-30, std::numbers::pi));
}

// Written as a Group with the Shapes as its children.
using ShapeRun = ShapeRunOf<VlGroup>;
// Written as a Switch with the Shapes as its choices.
using ShapeSwitchRun = ShapeRunOf<VlSwitch>;

extern template class ShapeRunOf<VlGroup>;
extern template class ShapeRunOf<VlSwitch>;
