// KWF3 writing: the Shell element, its points and its faces.
//
// A shell goes out as its kind and settings, its vertex points sorted by position (a
// vertex is named by its place there), and its faces as loops of those names, grouped by
// the scene attributes they share. Edges and vertices follow with whatever the faces do
// not say. Points the other parts append after the vertex points, and the corners'
// texture coordinates, are merged before the lists get their text.
//
// Writing may change the model: a file names an edge by its two vertices, so edges that
// would be ambiguous are split first, and a rounded Zentrac shell goes out as its control
// mesh. The driver takes every such change back once the document is built.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "znAtData.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znFileKWF3Write.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3Printer.h"
#include "znKWF3IndexRemap.h"
#include "znPointMerge.h"
#include "znKWF3ShellNames.h"
#include "znLoop.h"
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
#include "znWorld.h"

namespace {

// XYZ positions in single precision lie on this grid.
constexpr double kGridSteps = 1e6;
// Beyond this many grid steps a double has no fraction left to round.
constexpr double kWholeSteps = 4503599627370496.0;  // 2^52

// The Type of a shell of that shape; null for a kind no name stands for.
const char16_t* SurfaceTypeName(int kind, int zentrac) {
    switch (kind) {
        case 0:
            return zentrac != 0 ? znKWF3::kZentracType : znKWF3::kPolygonType;
        case 1:
            return znKWF3::kGregoryType;
        case 2:
            return znKWF3::kSurfaceCompositeType;
        default:
            return nullptr;
    }
}

const char16_t* CurveTypeName(int kind) {
    switch (kind) {
        case 0:
            return znKWF3::kPolylineType;
        case 1:
            return znKWF3::kBezierType;
        case 2:
            return znKWF3::kCurveCompositeType;
        default:
            return nullptr;
    }
}

// Turns a rounded Zentrac shell back into its control mesh, in a nested step of its own:
// true when that worked, false (the step taken back) when the kernel could not.
bool Unround(znSs* ss) {
    const int mark = zn_World->HistoryOps()->NewMark();
    try {
        ShapeOps().UpdateRoundShell(ss);
        zn_World->HistoryOps()->EndMark(mark);
        return true;
    } catch (const znError&) {
        zn_World->HistoryOps()->DropMark(mark);
        return false;
    }
}

// The corners of a loop in loop order.
template <class Fn>
void ForEachCorner(const znLoop* loop, Fn&& fn) {
    const znHalfEdge* first = loop->FirstHalfEdge();
    if (first == nullptr) return;
    const znHalfEdge* h = first;
    do {
        fn(h);
        h = h->Next();
    } while (h != first);
}

void AppendInt(std::string& text, int value) {
    char number[znKWF3::kNumberChars];
    text.append(number, static_cast<std::size_t>(znKWF3::FormatInt(number, value)));
}

// A table index a face refers to, or 0 when the table has no such entry.
int InTable(int index, int count) {
    return index > count ? 0 : index;
}

}  // namespace

int znFileKWF3Write::IsZentracShell(const znShell* shell) {
    znSs* ss = shell->SurfaceSet();
    if (ss == nullptr || (ss->ShapeKind() != 0 && ss->ShapeKind() != 1)) return 0;
    int present = 0;
    int single = 0;
    zn_World->SurfaceShapeOps()->ReadShellRoundFactor(ss, &present, &single);
    return present != 0 && single != 0 ? 1 : 0;
}

znVector znFileKWF3Write::RoundVector(const znVector& v) const {
    if (doublePrecision_) return v;
    znVector out;
    for (int i = 0; i < 3; ++i) {
        const double steps = v[i] * kGridSteps;
        out[i] = std::fabs(steps) < kWholeSteps ? std::floor(steps + 0.5) / kGridSteps : v[i];
    }
    return out;
}

int znFileKWF3Write::VertexIndex(const znVertex* vertex) const {
    return shellState.vertexIndex.Of(vertex);
}

// ---- ambiguous edges ----------------------------------------------------------------------

int znFileKWF3Write::SplitAmbiguousEdges(znShell* shell, const std::vector<znFace*>& listed) {
    // A curve shell's edges of one pair of vertices go apart as the order of its edges
    // places them (OrderCurveEdges), which the shell read from the file places alike; a
    // walk of its faces, which the read does not keep, would split them otherwise.
    return znExchange::SplitAmbiguousEdges(shell, shellState.tmpVertexAttr,
                                           shell->GetCs() == nullptr, listed);
}

// ---- the faces ----------------------------------------------------------------------------

namespace {

// The keys of the Faces group a face goes in, and whether its texture is given face by
// face.
class FaceKeys {
  public:
    explicit FaceKeys(znModel* model)
        : scene_(Scene()),
          materials_(scene_ != nullptr ? scene_->GetMaterialCount(model, nullptr) : 0),
          textures_(scene_ != nullptr ? scene_->GetTextureCount(model, nullptr) : 0),
          links_(scene_ != nullptr ? scene_->GetLinkCount(model, nullptr) : 0) {}

    ElementGroupRec Of(znFace* face, int* eachFace = nullptr) const {
        ElementGroupRec keys;
        int each = 0;
        if (face->Surface() != nullptr && scene_ != nullptr) {
            keys.material = InTable(scene_->GetMaterialIndex(face), materials_);
            keys.texture = InTable(scene_->GetTextureIndex(face, &each), textures_);
            keys.link = InTable(scene_->GetLinkIndex(face), links_);
            scene_->GetTextureTransform(keys.textureTransform, face, &keys.centre);
            scene_->GetTextureProjection(keys.projection, face);
        }
        if (eachFace != nullptr) *eachFace = each;
        return keys;
    }

  private:
    znSceneAttrModule* scene_;
    int materials_, textures_, links_;
};

// The faces WriteFaces writes, in the order the file lists them: in the Faces groups of
// the keys they share, the groups in the order of their last faces, each group's faces in
// ring order. A shell read from the file has its faces in this order, and the walks that
// split the edges a file cannot tell apart, and number the vertices the splits make, go
// by it, so that the shell read splits and numbers alike (a walk in ring order met the
// faces of a shell read from a .wrl in another order than the one read from its .kw3, and
// the two saves gave its faces other points at one position).
std::vector<znFace*> ListedFaces(znFileKWF3Write& writer, znShell* shell, int classification) {
    const FaceKeys keysOf(writer.Model());
    std::vector<ElementGroupRec> groups;
    std::vector<std::vector<znFace*>> members;
    std::vector<std::size_t> last;
    std::size_t at = 0;
    for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
        if (face->Surface() == nullptr && classification != 2) continue;
        const ElementGroupRec keys = keysOf.Of(face);
        const ElementGroupRec* group = FindElementGroup(groups, keys, true);
        const std::size_t g = group != nullptr ? static_cast<std::size_t>(group - groups.data()) : groups.size();
        if (group == nullptr) {
            groups.push_back(keys);
            members.emplace_back();
            last.push_back(0);
        }
        members[g].push_back(face);
        last[g] = at++;
    }
    std::vector<std::size_t> order(groups.size());
    for (std::size_t g = 0; g < order.size(); ++g)
        order[g] = g;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return last[a] < last[b]; });
    std::vector<znFace*> faces;
    for (const std::size_t g : order)
        faces.insert(faces.end(), members[g].begin(), members[g].end());
    return faces;
}

// Writes the faces of the shell into Faces groups below shellElement, their corners'
// texture coordinates appended to uv. Faces without a surface go out only where the
// builder could not make them again (classification 2), with their outer loop.
void WriteFaces(znFileKWF3Write& writer, znShell* shell, znKWF3::OutElement* shellElement,
                znArray<znVector>& xyz, int classification, znArray<znVector>& uv) {
    znSceneAttrModule* scene = Scene();
    const FaceKeys keysOf(writer.Model());
    znKWF3::OutDocument& document = writer.Document();
    std::vector<ElementGroupRec> groups;

    const auto loopText = [&](const znLoop* loop, std::string& text) {
        bool first = true;
        ForEachCorner(loop, [&](const znHalfEdge* h) {
            if (!first) text.push_back(' ');
            first = false;
            AppendInt(text, writer.VertexIndex(h->Vertex()));
        });
    };

    for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
        const znSurface* surface = face->Surface();
        if (surface == nullptr && classification != 2) continue;
        int eachFace = 0;
        ElementGroupRec keys = keysOf.Of(face, &eachFace);

        znKWF3::OutElement* element = document.NewElement(znKWF3::kFaceElement);
        std::string ix;
        if (surface == nullptr) {
            if (face->OuterLoop() != nullptr) loopText(face->OuterLoop(), ix);
            element->Set(znKWF3::kIndexAttr, std::move(ix));
            element->Set(znKWF3::kNoGeometryAttr, "1");
        } else {
            bool first = true;
            znExchange::ForEachLoop(face, [&](const znLoop* loop) {
                if (!first) ix += " -1 ";
                first = false;
                loopText(loop, ix);
            });
            element->Set(znKWF3::kIndexAttr, std::move(ix));
            if (!surface->IsOwned()) writer.WriteSurfaceComponent(face, element, xyz);

            // Every corner with a coordinate gets an entry of its own; the merge shares them.
            if (scene != nullptr) {
                std::string tx;
                bool anyCoordinate = false;
                bool firstLoop = true;
                znExchange::ForEachLoop(face, [&](const znLoop* loop) {
                    if (!firstLoop) tx += " -1";
                    ForEachCorner(loop, [&](const znHalfEdge* h) {
                        if (!tx.empty()) tx.push_back(' ');
                        znVector uvw;
                        scene->GetTexCoord(uvw, h);
                        if (uvw[2] == 0.0) {
                            AppendInt(tx, uv.Size());
                            uv.Append(znVector(uvw[0], uvw[1], 0.0));
                            anyCoordinate = true;
                        } else {
                            tx += "-1";
                        }
                    });
                    firstLoop = false;
                });
                if (anyCoordinate) element->Set(znKWF3::kTexIndexAttr, std::move(tx));
            }
            if (eachFace != 0) element->Set(znKWF3::kEachFaceAttr, "1");
            writer.WriteLinkPos(face, element);
        }
        writer.WriteId(face->Id(), ZN_KIND_FACE, element);

        ElementGroupRec* group = FindElementGroup(groups, keys, true);
        if (group == nullptr) {
            keys.element = document.NewElement(znKWF3::kFacesElement);
            writer.WriteMaterialRef(keys.element, keys.material);
            writer.WriteTextureRef(keys.element, keys.texture);
            writer.WriteLinkRef(keys.element, keys.link);
            writer.WriteTextureTransform(keys.element, keys.textureTransform, keys.centre);
            writer.WriteTextureProjection(keys.element, keys.projection);
            groups.push_back(keys);
            group = &groups.back();
        }
        // Last behind the shell's other children: groups come in the order of their last
        // faces.
        shellElement->AppendChild(group->element);
        group->element->AppendChild(element);
    }
}

// The tx lists of the shell's faces with each coordinate's index moved where the merge
// put it.
void RemapFaceTexIndices(const znKWF3::OutElement* shellElement, const std::vector<int>& moved) {
    for (const znKWF3::OutElement* faces : shellElement->Children()) {
        if (faces->IsText() || std::u16string_view(faces->Name()) != znKWF3::kFacesElement)
            continue;
        for (znKWF3::OutElement* face : faces->Children()) {
            if (const auto tx = face->Find(znKWF3::kTexIndexAttr))
                face->Set(znKWF3::kTexIndexAttr, znKWF3::RemapIndexText(*tx, 0, moved));
        }
    }
}

}  // namespace

// ---- the shell ----------------------------------------------------------------------------

int znFileKWF3Write::WriteShell(znShell* shell, int zentrac, znKWF3::OutElement* parent) {
    // A shell without a shape is neither kind of shell a file knows.
    if (shell->Shape() == nullptr) return 0;
    znSs* ss = shell->SurfaceSet();
    znCs* cs = shell->GetCs();
    int classification = 0;
    const char16_t* type = nullptr;
    if (ss != nullptr) {
        // A shell the builder could not make again is left out, and so is the rounded
        // shell of a linked pair: its polygon partner stands for it.
        classification = ss->ClassifyBoundary(nullptr);
        if (classification < 0) return 0;
        const int kind = ss->ShapeKind();
        if (kind == 1 && ShapeOps().GetRoundLinkShell(ss) != nullptr) return 0;
        type = SurfaceTypeName(kind, zentrac);
        // A rounded Zentrac shell goes out as the control mesh it rounds from, when the
        // kernel can find one.
        if (kind == 1 && zentrac != 0 && Unround(ss)) type = znKWF3::kZentracType;
    } else if (cs != nullptr) {
        if (cs->ClassifyBoundary(nullptr, nullptr) < 0) return 0;
        type = CurveTypeName(cs->ShapeKind());
    }
    if (type == nullptr) return 0;

    znKWF3::OutElement* element = parent->Append(znKWF3::kShellElement);
    element->Set(znKWF3::kTypeAttr, type);
    WriteId(shell->Id(), ZN_KIND_SHELL, element);
    if (ss != nullptr) {
        const double factor = ShapeOps().ReadShellRoundFactor(ss, nullptr, nullptr);
        if (factor != 0.0) element->SetDouble(znKWF3::kRoundFactorAttr, factor, doublePrecision_);
    }
    znSceneAttrModule* scene = Scene();
    if (scene != nullptr) {
        if (ss != nullptr && ss->ShapeKind() == 0 && zentrac == 0) {
            const double crease = scene->GetCreaseAngle(shell);
            if (crease != 0.0) element->SetDouble(znKWF3::kCreaseAngleAttr, crease, doublePrecision_);
        }
        int mode = -1;
        int divisions = -1;
        double tolerance = -1.0;
        if (scene->GetTessMode(shell, &mode, &divisions, &tolerance) != 0) {
            if (mode >= 0 && mode < static_cast<int>(std::size(znKWF3::kTessTypes)))
                element->Set(znKWF3::kTessTypeAttr, znKWF3::kTessTypes[mode]);
            if (divisions >= 0) element->SetInt(znKWF3::kDivNumAttr, divisions);
            if (tolerance >= 0.0) element->SetDouble(znKWF3::kDivTolAttr, tolerance, doublePrecision_);
        }
        if (scene->GetVisibilityOff(shell) != 0)
            element->Set(znKWF3::kVisibilityAttr, znKWF3::kHiddenValue);
    }

    zn_World->MakeTempAttrName("_%", shellState.tmpVertexAttr);
    shellState.insertedVertices = 0;
    const bool splits = znExchange::MayHaveAmbiguousEdges(shell);
    const std::vector<znVertex*> own =
        splits || cs != nullptr ? znExchange::RingOfVertices(shell) : std::vector<znVertex*>{};
    const std::vector<znFace*> listed =
        splits && ss != nullptr ? ListedFaces(*this, shell, classification) : std::vector<znFace*>{};
    if (splits) {
        for (int made = SplitAmbiguousEdges(shell, listed); made > 0; made = SplitAmbiguousEdges(shell, listed))
            shellState.insertedVertices += made;
    }
    shellState.edgeOrder.clear();
    if (cs != nullptr) OrderCurveEdges(shell);
    WriteLinkRef(element, scene != nullptr ? scene->GetLinkIndex(shell) : 0);
    WriteLinkPos(shell, element);

    // The vertex points, by position; a vertex's place is its name in the file.
    znKWF3::OutElement* xyzElement = element->Append(znKWF3::kXYZElement);
    znKWF3::OutElement* uvElement = element->Append(znKWF3::kUVElement);
    const std::vector<znVertex*> vertices =
        znExchange::VerticesByPosition(shell, shellState.tmpVertexAttr, {}, shellState.edgeOrder, own, listed);
    // The vertices lose the writer's marks again however the writing of the shell ends:
    // the history takes back what the write changed, not what it marked.
    const znScratchAttrScope unmark(vertices, {shellState.tmpVertexAttr});
    znArray<znVector> xyz;
    xyz.SetSize(static_cast<std::int32_t>(vertices.size()));
    // A vertex the writer inserted is gone again once the file is read: its point is no
    // position of the model.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const znVertex* vertex = vertices[i];
        xyz[static_cast<std::int32_t>(i)] = vertex->GetAttr(shellState.tmpVertexAttr)
                                                ? RoundVector(vertex->Position())
                                                : PointAsWritten(vertex->Position());
    }
    shellState.vertexIndex.Assign(vertices);
    shellState.vertexCount = xyz.Size();

    shellState.pendingIndexAttributes.clear();
    znArray<znVector> uv;
    if (ss != nullptr) WriteFaces(*this, shell, element, xyz, classification, uv);
    WriteEdges(shell, element, xyz);
    WriteVertices(shell, element, xyz);

    // A double-precision document keeps every point it lists: only equal ones are one.
    const double merge = doublePrecision_ ? 0.0 : znExchange::kMergeDistance;
    const std::vector<int> moved = znExchange::MergePoints(xyz, shellState.vertexCount, merge);
    znKWF3::RemapIndexAttributes(shellState.pendingIndexAttributes, shellState.vertexCount, moved);
    shellState.pendingIndexAttributes.clear();
    if (xyz.Size() > 0)
        xyzElement->AppendText(znKWF3::VectorListText(
            std::span<const znVector>(xyz.Data(), xyz.Size()), 3, doublePrecision_));
    if (uv.Size() > 0) {
        RemapFaceTexIndices(element, znExchange::MergePoints(uv, 0, merge));
        uvElement->AppendText(znKWF3::VectorListText(
            std::span<const znVector>(uv.Data(), uv.Size()), 2, doublePrecision_));
    } else {
        element->Remove(uvElement);
    }
    return 1;
}
