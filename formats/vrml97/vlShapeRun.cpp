#include "vlShapeRun.h"

#include <type_traits>
#include <utility>

#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlPropertyNodes.h"

template <class Base>
ShapeRunOf<Base>::ShapeRunOf() {
    // A member of this class alone: the table of the base's class stays its own.
    this->RegisterMember("appearanceNodes", &appearanceNodes_, 1);
}

template <class Base>
typename ShapeRunOf<Base>::Piece& ShapeRunOf<Base>::Add(VlNode* material, VlNode* texture,
                                                        VlNode* coordinate) {
    Use(material);
    Use(texture);
    Use(coordinate);
    Piece& piece = pieces_.emplace_back();
    piece.material = material;
    piece.texture = texture;
    piece.coordinate = coordinate;
    return piece;
}

template <class Base>
void ShapeRunOf<Base>::AddNode(VlNode* node) {
    Use(node);
    pieces_.emplace_back().node = node;
}

template <class Base>
void ShapeRunOf<Base>::Finish() {
    std::vector<VlNode*> list = used_;
    for (VlNode* node : used_)
        if (uses_[node] > 1) list.push_back(node);
    appearanceNodes_.SetValues(std::move(list));
    uses_.clear();
    used_.clear();
}

template <class Base>
void ShapeRunOf<Base>::Use(VlNode* node) {
    if (node != nullptr && ++uses_[node] == 1) used_.push_back(node);
}

template <class Base>
const VlMFNode& ShapeRunOf<Base>::List() const {
    if constexpr (std::is_same_v<Base, VlSwitch>)
        return this->choice;
    else
        return this->children;
}

// The nodes of one Shape, refilled for each piece in turn.
template <class Base>
class ShapeRunOf<Base>::ShapeWriter {
  public:
    explicit ShapeWriter(const ShapeRunOf& run) : run_(run) {}

    int WriteNext(VlOutStream& stream, VlIsTableSet* context) {
        const Piece& piece = run_.pieces_[next_++];
        if (piece.node != nullptr) return piece.node->Write(stream, context);
        if (piece.material != nullptr || piece.texture != nullptr) {
            appearance_.material.SetValue(piece.material);
            appearance_.texture.SetValue(piece.texture);
            shape_.appearance.SetValue(&appearance_);
        } else {
            shape_.appearance.SetValue(nullptr);
        }
        VlNode* coordinate = piece.coordinate;
        if (coordinate == nullptr) {
            coordinate_.point.SetValues(piece.points, run_.points_.data() + points_);
            coordinate = &coordinate_;
        }
        const int* indices = run_.indices_.data() + indices_;
        if (piece.lines) {
            shape_.geometry.SetValue(&lineSet_);
            lineSet_.coord.SetValue(coordinate);
            lineSet_.coordIndex.SetValues(piece.indices, indices);
        } else {
            shape_.geometry.SetValue(&faceSet_);
            faceSet_.coord.SetValue(coordinate);
            if (piece.hasNormals) {
                normal_.vector.SetValues(piece.normals, run_.normals_.data() + normals_);
                faceSet_.normal.SetValue(&normal_);
            } else {
                faceSet_.normal.SetValue(nullptr);
            }
            if (piece.texCoords > 0) {
                texCoord_.point.SetValues(piece.texCoords, run_.texCoords_.data() + texCoords_);
                faceSet_.texCoord.SetValue(&texCoord_);
            } else {
                faceSet_.texCoord.SetValue(nullptr);
            }
            faceSet_.convex.SetValue(piece.convex ? kVlTrue : kVlFalse);
            faceSet_.solid.SetValue(piece.solid ? kVlTrue : kVlFalse);
            faceSet_.coordIndex.SetValues(piece.indices, indices);
        }
        points_ += static_cast<std::size_t>(piece.points);
        normals_ += static_cast<std::size_t>(piece.normals);
        texCoords_ += static_cast<std::size_t>(piece.texCoords);
        indices_ += static_cast<std::size_t>(piece.indices);
        return shape_.Write(stream, context);
    }

  private:
    const ShapeRunOf& run_;
    std::size_t next_ = 0;
    // Where the next piece's values start.
    std::size_t points_ = 0;
    std::size_t normals_ = 0;
    std::size_t texCoords_ = 0;
    std::size_t indices_ = 0;
    // Counted while they live, each held by this writer: the fields that hold them count
    // them, and they go with the writer.
    template <class Node>
    Node& Held(Node* node) {
        holders_.emplace_back(node);
        return *node;
    }
    std::vector<VlNodeRef> holders_;
    VlShape& shape_ = Held(new VlShape);
    VlAppearance& appearance_ = Held(new VlAppearance);
    VlIndexedFaceSet& faceSet_ = Held(new VlIndexedFaceSet);
    VlIndexedLineSet& lineSet_ = Held(new VlIndexedLineSet);
    VlCoordinate& coordinate_ = Held(new VlCoordinate);
    VlNormal& normal_ = Held(new VlNormal);
    VlTextureCoordinate& texCoord_ = Held(new VlTextureCoordinate);
};

template <class Base>
int ShapeRunOf<Base>::WriteMembers(VlOutStream& stream, VlIsTableSet* context) const {
    const VlMFNode& list = List();
    // Written in the list member's place: the list field itself holds no node.
    int result = 0;
    const auto skip = [&](const VlMemberTable& member) {
        // Nothing more after a Shape that failed.
        if (result != 0 || member.field == &appearanceNodes_) return true;
        if (member.field == &list && !pieces_.empty()) {
            stream.Write(member.name);
            stream.Write(" ");
            ShapeWriter writer(*this);
            VlMFNode::PrintEach(stream, pieces_.size(), [&](std::size_t) {
                if (writer.WriteNext(stream, context) != 0) result = 1;
            });
            stream.Write("\n");
            return true;
        }
        if constexpr (std::is_base_of_v<VlGroup, Base>)
            return this->IsGroupDefault(member);
        else
            return false;
    };
    this->WriteMemberLines(stream, context, skip);
    return result;
}

template class ShapeRunOf<VlGroup>;
template class ShapeRunOf<VlSwitch>;
