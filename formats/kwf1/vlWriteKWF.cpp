// KWF version 1 writing: the scene of a list of shells.
//
// Every shell placement is built inside a history bracket of its own: the shell is moved
// into place, edges a file could not tell apart by their two end vertices are split,
// vertices are numbered by position, and the faces and markers are made from that; the
// bracket then takes all of it back before the next placement.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlPartition.h"
#include "VlPropertyNodes.h"
#include "VlTextExtrusionGrid.h"
#include "vlExchange.h"
#include "vlKWFNames.h"
#include "vlShapeRun.h"
#include "vlWrittenApart.h"
#include "znAtData.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znExchangeGuards.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znPointMerge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znSceneAttrModule.h"
#include "znScratchMarks.h"
#include "znShape.h"
#include "znShell.h"
#include "znShellExchange.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znVertexNumbers.h"
#include "znWorld.h"
#include "znTextCodec.h"

namespace {

constexpr const char* kUnit = "znFileKWF";
constexpr int kLineSurfaceNotOwn = 5210;
constexpr int kLineSplineEdge = 5220;

// The curve classes an edge goes out in.
constexpr int kStraight = 1;
constexpr int kBezier = 2;
constexpr int kSpline = 3;

// A point as the file holds it: the float nearest to each coordinate, which the field
// writes so that it reads back as that float. A round to six decimals first would move
// small coordinates off it (0.001234567 to 0.001235) and large ones not at all. A
// coordinate of -0 goes out as 0, as the rounding wrote it, so that such files keep their
// bytes: adding +0 turns -0 into +0 and leaves every other float as it is.
float ToKWFCoordinate(double c) {
    return static_cast<float>(c) + 0.0f;
}

VlVec3f ToKWFPoint(const znVector& v) {
    return VlVec3f(ToKWFCoordinate(v[0]), ToKWFCoordinate(v[1]), ToKWFCoordinate(v[2]));
}

VlCol ToColour(const znVector& v) {
    return VlCol(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

// A new node held for as long as the holder lives; a field that takes it holds its own.
template <class Node>
Node* NewNode(std::vector<VlNodeRef>& held) {
    auto* node = new Node;
    held.emplace_back(node);
    return node;
}

// A new node straight into a field of a node that is held already, and from then on held
// by it.
template <class Node, class Field>
Node* NewIn(Field& field) {
    auto* node = new Node;
    field.SetValue(node);
    return node;
}

// A new Shape, held; with a material, an Appearance that shows it.
VlShape* NewShape(std::vector<VlNodeRef>& held, VlMaterial* material) {
    auto* shape = NewNode<VlShape>(held);
    if (material != nullptr) NewIn<VlAppearance>(shape->appearance)->material.SetValue(material);
    return shape;
}

void SetNodes(VlMFNode& field, const std::vector<VlNode*>& nodes) {
    field.SetValues(static_cast<int>(nodes.size()), nodes.data());
}

bool IsValid(const znMaterial& material) {
    return material.FreeNext() == 0;
}

// The material nodes of one write, by table index: one node for every face and Shape
// that uses an entry.
class MaterialNodes {
  public:
    explicit MaterialNodes(znModel* model) : model_(model), scene_(Scene()) {
        count_ = scene_ != nullptr ? scene_->GetMaterialCount(model_, nullptr) : 0;
    }

    int Count() const { return count_; }

    // The node of the face's material, made on its first use; null when the face has none
    // or its entry is not valid.
    VlMaterial* OfFace(const znFace* face) {
        if (scene_ == nullptr) return nullptr;
        const int index = scene_->GetMaterialIndex(face);
        if (index <= 0 || index > count_) return nullptr;
        if (static_cast<int>(nodes_.size()) <= index) nodes_.resize(static_cast<std::size_t>(index) + 1);
        if (!nodes_[static_cast<std::size_t>(index)]) {
            VlMaterial* node = Make(index);
            if (node == nullptr) return nullptr;
            nodes_[static_cast<std::size_t>(index)] = VlNodeRef(node);
        }
        return static_cast<VlMaterial*>(nodes_[static_cast<std::size_t>(index)].Get());
    }

    // The node of the entry: the one the faces use, or with all a new one; null for an
    // entry that is not valid or, without all, that no face uses.
    VlMaterial* OfEntry(int index, bool all) {
        if (index < static_cast<int>(nodes_.size()) && nodes_[static_cast<std::size_t>(index)])
            return static_cast<VlMaterial*>(nodes_[static_cast<std::size_t>(index)].Get());
        if (!all) return nullptr;
        VlMaterial* node = Make(index);
        if (node == nullptr) return nullptr;
        if (static_cast<int>(nodes_.size()) <= index) nodes_.resize(static_cast<std::size_t>(index) + 1);
        nodes_[static_cast<std::size_t>(index)] = VlNodeRef(node);
        return node;
    }

    // The entry's name as UTF-8; empty without one.
    std::string NameOf(int index) const {
        const znMaterial material = scene_->GetMaterial(model_, index);
        if (material.Name() == nullptr) return {};
        return znUtf16ToUtf8(znTextToUtf16(material.Name()));
    }

  private:
    VlMaterial* Make(int index) {
        const znMaterial m = scene_->GetMaterial(model_, index);
        if (!IsValid(m)) return nullptr;
        auto* node = new VlMaterial;
        const VlNodeRef hold(node);
        node->ambientIntensity.SetValue(static_cast<float>(m.ambientIntensity));
        node->diffuseColor.SetValue(ToColour(m.diffuseColor));
        node->emissiveColor.SetValue(ToColour(m.emissiveColor));
        node->shininess.SetValue(static_cast<float>(m.shininess));
        node->specularColor.SetValue(ToColour(m.specularColor));
        node->transparency.SetValue(static_cast<float>(m.transparency));
        made_.push_back(hold);
        return node;
    }

    znModel* model_;
    znSceneAttrModule* scene_;
    int count_ = 0;
    std::vector<VlNodeRef> nodes_;
    std::vector<VlNodeRef> made_;
};

// Builds the shell Group of one shell placement, the shell already in place.
class ShellWriter {
  public:
    ShellWriter(MaterialNodes& materials, std::vector<VlNodeRef>& held, double scale)
        : materials_(materials), held_(held), scale_(scale) {}

    // classification: the shell's vlKWFShellClass, which the caller worked out once for
    // all its placements; the shell is one the writer writes.
    VlGroup* Write(znShell* shell, int zentrac, int classification) {
        std::vector<znVertex*> vertices = NumberVertices(shell);
        // The history takes back the split, but not the marks of the vertices it made.
        std::optional<znScratchAttrScope> unmark;
        if (znExchange::MayHaveAmbiguousEdges(shell)) {
            const std::vector<znVertex*> own = znExchange::RingOfVertices(shell);
            zn_World->MakeTempAttrName("_%", splitAttr_);
            unmark.emplace(shell, std::initializer_list<const char*>{splitAttr_});
            split_ = true;
            while (znExchange::SplitAmbiguousEdges(shell, splitAttr_) > 0) {
            }
            vertices = NumberVertices(shell, own);
        }
        std::vector<VlVec3f> points;
        points.reserve(vertices.size());
        for (const znVertex* vertex : vertices)
            points.push_back(ToKWFPoint(vertex->Position() * scale_));
        coordinate_ = NewNode<VlCoordinate>(held_);

        ShapeRun* faces = WriteFaces(shell);
        VlSwitch* markers = WriteMarkers(shell, zentrac, classification);
        MergeExtraPoints(points);
        coordinate_->point.SetValues(static_cast<int>(points.size()), points.data());

        auto* group = NewNode<VlGroup>(held_);
        SetNodes(group->children, {faces, markers});
        return group;
    }

  private:
    // The vertices by position, each numbered by its place.
    std::vector<znVertex*> NumberVertices(znShell* shell, const std::vector<znVertex*>& own = {}) {
        // By the floats the file holds, which a shell read from it has.
        std::vector<znVertex*> vertices = znExchange::VerticesByPosition(
            shell, split_ ? splitAttr_ : nullptr,
            [this](const znVector& p) {
                const VlVec3f f = ToKWFPoint(p * scale_);
                return znVector(f.x, f.y, f.z);
            },
            {}, own);
        vertexCount_ = static_cast<int>(vertices.size());
        numbers_.Assign(vertices);
        return vertices;
    }

    int IndexOf(const znVertex* vertex) const { return numbers_.Of(vertex); }

    void AppendLoop(const znLoop* loop, std::vector<int>& out) const {
        const znHalfEdge* first = loop->FirstHalfEdge();
        if (first != nullptr) {
            const znHalfEdge* h = first;
            do {
                out.push_back(IndexOf(h->Vertex()));
                if (h->Edge() == nullptr) break;
                h = h->Next();
            } while (h != first);
        }
        out.push_back(-1);
    }

    // A Shape of the run whose face or line set indexes the shell's points; its indices
    // are the ones add() appends.
    template <class Run, class AddIndices>
    typename Run::Piece& AddPiece(Run& run, VlNode* material, bool lines, AddIndices add) {
        typename Run::Piece& piece = run.Add(material, nullptr, coordinate_);
        const std::size_t before = run.Indices().size();
        add(run.Indices());
        piece.indices = static_cast<int>(run.Indices().size() - before);
        piece.lines = lines;
        return piece;
    }

    // A Shape per face with a surface, kept as values: a large mesh has hundreds of
    // thousands.
    ShapeRun* WriteFaces(znShell* shell) {
        auto* faces = NewNode<ShapeRun>(held_);
        // The file has no normals: without the angle the shell opens again faceted.
        const znSceneAttrModule* scene = Scene();
        const float crease =
            scene != nullptr ? vlCreaseAngleField(scene->GetCreaseAngle(shell)) : 0.0f;
        for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
            const znSurface* surface = face->Surface();
            if (surface == nullptr) continue;
            // The trimmed form needs the surface's spline data, which no surface class of
            // this level gives.
            if (!surface->IsOwned()) throw znErrNoModule(kUnit, kLineSurfaceNotOwn);
            ShapeRun::Piece& piece =
                AddPiece(*faces, materials_.OfFace(face), false, [&](std::vector<int>& out) {
                    znExchange::ForEachLoop(face,
                                            [&](const znLoop* loop) { AppendLoop(loop, out); });
                });
            piece.convex = false;
            piece.creaseAngle = crease;
        }
        faces->Finish();
        return faces;
    }

    // The round factors of an edge and of its two sides, which the Material of its marker
    // carries.
    struct EdgeFactors {
        int e = 0;
        int h1 = 0;
        int h2 = 0;
        double factor = 0.0;
        znVector first;
        znVector second;

        explicit EdgeFactors(znCurve* curve)
            : factor(ShapeOps().ReadEdgeRoundFactor(curve, &e)),
              first(ShapeOps().ReadHalfEdgeRoundFactor(curve, 1, &h1)),
              second(ShapeOps().ReadHalfEdgeRoundFactor(curve, 2, &h2)) {}
        bool Any() const { return e != 0 || h1 != 0 || h2 != 0; }
        void SetIn(VlMaterial* material) const {
            material->specularColor.SetValue(e != 0 ? 1.0f : 0.0f, h1 != 0 ? 1.0f : 0.0f,
                                             h2 != 0 ? 1.0f : 0.0f);
            if (e != 0) material->ambientIntensity.SetValue(static_cast<float>(factor));
            if (h1 != 0) material->diffuseColor.SetValue(ToColour(first));
            if (h2 != 0) material->emissiveColor.SetValue(ToColour(second));
        }
    };

    // Kept as the file holds it, the float of each coordinate, so that the merge joins
    // only points the file could not tell apart.
    int AppendExtraPoint(const znVector& v) {
        const VlVec3f p = ToKWFPoint(v);
        extra_.Append(znVector(p.x, p.y, p.z));
        return vertexCount_ + extra_.Size() - 1;
    }

    // The markers are Shapes kept as values too: a rounded shell has one for every edge.
    VlSwitch* WriteMarkers(znShell* shell, int zentrac, int classification) {
        auto* markers = NewNode<ShapeSwitchRun>(held_);
        markers_ = markers;
        VlShape* kind = NewShape(held_, nullptr);
        const VlString strings[] = {VlString(vlkwf::kVersion1), VlString(KindName(shell, zentrac))};
        NewIn<VlText>(kind->geometry)->string.SetValues(2, strings);
        markers->AddNode(kind);

        if (classification == 2) {
            for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
                if (face->Surface() != nullptr || face->OuterLoop() == nullptr) continue;
                AddPiece(*markers, nullptr, false, [&](std::vector<int>& out) {
                    AppendLoop(face->OuterLoop(), out);
                    out.push_back(-1);
                });
            }
        }

        for (znEdge* edge = shell->EdgeRing(); edge != nullptr; edge = edge->Next()) {
            const znHalfEdge* first = edge->FirstHalfEdge();
            const znHalfEdge* second = edge->SecondHalfEdge();
            znCurve* curve = edge->Curve();
            if (first == nullptr || second == nullptr || curve == nullptr) continue;
            const int curveClass = curve->DataClass();
            if (curveClass == kSpline) throw znErrNoModule(kUnit, kLineSplineEdge);
            if (curveClass != kStraight && curveClass != kBezier) continue;
            const EdgeFactors factors(curve);
            if (curveClass == kStraight && !factors.Any()) continue;
            VlMaterial* material = factors.Any() ? NewNode<VlMaterial>(held_) : nullptr;
            if (material != nullptr) factors.SetIn(material);
            AddPiece(*markers, material, true, [&](std::vector<int>& out) {
                out.insert(out.end(), {IndexOf(first->Vertex()), IndexOf(second->Vertex()), -1});
                if (curveClass == kBezier) {
                    znVector start;
                    znVector end;
                    curve->StartTangent(&start);
                    curve->EndTangent(&end);
                    // A tangent's zero has no sign: the curve read makes its tangents
                    // again by differences, which give 0 where this one gave -0.
                    const znVector zero(0.0, 0.0, 0.0);
                    out.push_back(AppendExtraPoint(start * scale_ + zero));
                    out.push_back(AppendExtraPoint(end * scale_ + zero));
                    out.push_back(-1);
                }
            });
        }

        for (znVertex* vertex = shell->VertexRing(); vertex != nullptr; vertex = vertex->Next()) {
            const int index = IndexOf(vertex);
            if (split_ && vertex->GetAttr(splitAttr_)) {
                AddPiece(*markers, nullptr, true,
                         [&](std::vector<int>& out) { out.insert(out.end(), {index, -1, -1}); });
                continue;
            }
            int present = 0;
            const double factor =
                vertex->Point() != nullptr ? ShapeOps().ReadVertexRoundFactor(vertex->Point(), &present)
                                           : 0.0;
            if (present == 0) continue;
            auto* material = NewNode<VlMaterial>(held_);
            material->ambientIntensity.SetValue(static_cast<float>(factor));
            material->transparency.SetValue(1.0f);
            AddPiece(*markers, material, true,
                     [&](std::vector<int>& out) { out.insert(out.end(), {index, -1}); });
        }

        markers->Finish();
        markers->whichChoice.SetValue(-1);
        return markers;
    }

    static const char* KindName(znShell* shell, int zentrac) {
        switch (shell->SurfaceSet()->ShapeKind()) {
            case 1:
                return vlkwf::kGregory;
            case 2:
                return vlkwf::kComposite;
            default:
                return zentrac != 0 ? vlkwf::kZentrac : vlkwf::kPolygon;
        }
    }

    // Equal extra points become one, after the vertex points in sorted order, and the
    // markers of Bezier edges, the only ones that name extra points (no vertex number
    // reaches them), name where theirs went.
    void MergeExtraPoints(std::vector<VlVec3f>& points) {
        if (extra_.Size() == 0) return;
        const std::vector<int> moved = znExchange::MergePoints(extra_, 0, 0.0);
        for (int i = 0; i < extra_.Size(); ++i)
            points.push_back(ToKWFPoint(extra_[i]));
        for (int& v : markers_->Indices()) {
            if (v >= vertexCount_) v = vertexCount_ + moved[static_cast<std::size_t>(v - vertexCount_)];
        }
    }

    MaterialNodes& materials_;
    std::vector<VlNodeRef>& held_;
    double scale_;
    znExchange::VertexNumbers numbers_;
    char splitAttr_[16] = {};
    bool split_ = false;
    int vertexCount_ = 0;
    VlCoordinate* coordinate_ = nullptr;
    znArray<znVector> extra_;
    ShapeSwitchRun* markers_ = nullptr;
};

// The material Switch: the default material unless a table material is named like it,
// then one Box Shape per material of the table.
VlSwitch* MaterialSwitch(MaterialNodes& materials, std::vector<VlNodeRef>& held) {
    std::vector<VlNode*> choices;
    bool defaultNamed = false;
    for (int i = 1; i <= materials.Count(); ++i) {
        VlMaterial* node = materials.OfEntry(i, true);
        if (node == nullptr) continue;
        if (std::string(node->GetDefineName()) == vlkwf::kDefaultMaterial) defaultNamed = true;
        VlShape* shape = NewShape(held, node);
        NewIn<VlBox>(shape->geometry);
        choices.push_back(shape);
    }
    if (!defaultNamed) {
        auto* node = NewNode<VlMaterial>(held);
        node->SetDefineName(vlkwf::kDefaultMaterial);
        VlShape* shape = NewShape(held, node);
        NewIn<VlBox>(shape->geometry);
        choices.insert(choices.begin(), shape);
    }
    auto* materialSwitch = NewNode<VlSwitch>(held);
    materialSwitch->SetDefineName(vlkwf::kMaterialGroup);
    SetNodes(materialSwitch->choice, choices);
    materialSwitch->whichChoice.SetValue(-1);
    return materialSwitch;
}

// DEF names of the material nodes, in table order, unique in the file.
void NameMaterials(MaterialNodes& materials, bool withSwitch) {
    std::unordered_set<std::string> taken;
    if (withSwitch) taken.insert(vlkwf::kMaterialGroup);
    for (int i = 1; i <= materials.Count(); ++i) {
        VlMaterial* node = materials.OfEntry(i, withSwitch);
        if (node == nullptr) continue;
        const std::string label = vlkwf::MaterialLabel(materials.NameOf(i), i, withSwitch, taken);
        if (label.empty()) continue;
        taken.insert(label);
        node->SetDefineName(label.c_str());
    }
}

}  // namespace

int vlKWFShellClass(znShell* shell) {
    const znSs* ss = shell != nullptr ? shell->SurfaceSet() : nullptr;
    if (ss == nullptr || ss->ShapeKind() < 0 || ss->ShapeKind() > 2) return -1;
    // A shell without a face with a surface would read back as nothing.
    bool surface = false;
    for (const znFace* face = shell->FaceRing(); face != nullptr && !surface; face = face->Next())
        surface = face->Surface() != nullptr;
    if (!surface) return -1;
    const int classification = ss->ClassifyBoundary(nullptr);
    // The format has no placement of its own, and its read takes back a shell far out for
    // its size with its corners on one another (a centimetre a million out as a shell
    // without area).
    return classification >= 0 && vlWrittenApartWherePlaced(*shell) ? classification : -1;
}

bool vlKWFWritesShell(znShell* shell) {
    return vlKWFShellClass(shell) >= 0;
}

std::unique_ptr<VlPartition> vlWriteKWFFile(const znArray<znShell*>& shells) {
    std::vector<int> classes(static_cast<std::size_t>(shells.Size()));
    for (int i = 0; i < shells.Size(); ++i)
        classes[static_cast<std::size_t>(i)] = vlKWFShellClass(shells[i]);
    return vlWriteKWFFile(shells, classes);
}

std::unique_ptr<VlPartition> vlWriteKWFFile(const znArray<znShell*>& shells,
                                            const std::vector<int>& classes) {
    auto partition = std::make_unique<VlPartition>();
    if (shells.Size() == 0) return partition;
    znModel* model = shells[0]->Model();
    std::vector<VlNodeRef> held;
    MaterialNodes materials(model);
    auto* root = NewNode<VlTransform>(held);
    partition->AppendNode(root);
    std::vector<VlNode*> groups;
    bool allPolygon = true;

    for (int i = 0; i < shells.Size(); ++i) {
        znShell* shell = shells[i];
        const int classification = classes[static_cast<std::size_t>(i)];
        if (classification < 0) continue;
        znSs* ss = shell->SurfaceSet();
        int zentrac = 0;
        if (ss->ShapeKind() == 0) {
            int present = 0;
            ShapeOps().ReadShellRoundFactor(ss, &present, nullptr);
            zentrac = present != 0 ? 1 : 0;
        } else {
            allPolygon = false;
        }
        znArray<znGroup*> path;
        znMatrix matrix;
        znMatrix inverse;
        shell->GetTransform(path, &matrix, &inverse);
        while (true) {
            {
                znWriteBracket bracket(model);
                if (!matrix.IsIdentity(0.0)) bracket.Place(shell, matrix);
                ShellWriter writer(materials, held, model->Scale());
                if (VlGroup* group = writer.Write(shell, zentrac, classification))
                    groups.push_back(group);
                bracket.TakeBack();
            }
            if (path.Size() == 0) break;
            znArray<znGroup*> next;
            shell->GetPathTransform(next, path, &matrix, &inverse);
            if (next.Size() == 0) break;
            path = next;
        }
    }
    SetNodes(root->children, groups);
    NameMaterials(materials, allPolygon);
    if (allPolygon) partition->AppendNode(MaterialSwitch(materials, held));
    return partition;
}
