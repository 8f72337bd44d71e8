// KWF3 writing: the parts of a shell written after its faces (edges, vertices, surface
// components).
//
// Edges and vertices go out with what the faces do not say: an edge of a surface shell
// that is straight and carries nothing is left to the faces, and so is a vertex that
// carries nothing; the edges of a curve shell are its whole topology and all go out. A
// Bezier edge names its two end tangents among the extra points of XYZ, and the round
// factors travel where they are set. Edges and vertices are grouped by the material and
// link they refer to, each group moving to the end of the Shell as it takes a member.
#include <cstdint>
#include <string>
#include <vector>

#include "znAtData.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znError.h"
#include "znFileKWF3Write.h"
#include "znHalfEdge.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3Printer.h"
#include "znKWF3ShellNames.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Write";
constexpr int kLineNoCurveComponent = 2110;
constexpr int kLineNoSurfaceComponent = 2120;

// The curve classes an edge goes out in: a straight edge, a cubic Bezier, and an
// interpolated curve carried by a component.
constexpr int kStraight = 1;
constexpr int kBezier = 2;
constexpr int kInterpolated = 3;

void SetVectorAttribute(znKWF3::OutElement* element, const char16_t* name, const znVector& v,
                        bool doublePrecision) {
    char text[znKWF3::kVectorChars];
    element->Set(name, std::string_view(text, static_cast<std::size_t>(
                                                  znKWF3::FormatVector(text, v, 3, doublePrecision))));
}

std::string IndexPair(int first, int second) {
    const int pair[] = {first, second};
    return znKWF3::IntListText(pair);
}

bool HasName(const znSceneAttrModule* scene, const znElem* element) {
    const char* name = scene != nullptr ? scene->GetUserID(element) : nullptr;
    return name != nullptr && *name != '\0';
}

// What edges and vertices are grouped by: the material and link they refer to, an index
// past the model's table counting as none.
class GroupKeys {
  public:
    explicit GroupKeys(const znModel* model) : scene_(Scene()) {
        if (scene_ != nullptr) {
            materials_ = scene_->GetMaterialCount(model, nullptr);
            links_ = scene_->GetLinkCount(model, nullptr);
        }
    }

    ElementGroupRec Of(const znElem* element) const {
        ElementGroupRec keys;
        if (scene_ != nullptr) {
            keys.material = InTable(scene_->GetMaterialIndex(element), materials_);
            keys.link = InTable(scene_->GetLinkIndex(element), links_);
        }
        return keys;
    }

  private:
    static int InTable(int index, int count) { return index > count ? 0 : index; }

    const znSceneAttrModule* scene_;
    int materials_ = 0;
    int links_ = 0;
};

// Puts a written edge or vertex into the first group of its keys, making the group when
// there is none: a group element with the references of the keys, which the members take
// as theirs. The group moves behind the shell's other children each time it takes one.
void AddToGroup(znFileKWF3Write& writer, std::vector<ElementGroupRec>& groups, ElementGroupRec keys,
                const char16_t* groupName, znKWF3::OutElement* shellElement,
                znKWF3::OutElement* element) {
    ElementGroupRec* group = FindElementGroup(groups, keys, false);
    if (group == nullptr) {
        keys.element = writer.Document().NewElement(groupName);
        writer.WriteMaterialRef(keys.element, keys.material);
        writer.WriteLinkRef(keys.element, keys.link);
        groups.push_back(keys);
        group = &groups.back();
    }
    shellElement->AppendChild(group->element);
    group->element->AppendChild(element);
}

// Whether a surface shell's edge carries a round factor of its own or on a half-edge.
bool HasRoundFactor(znCurve* curve) {
    int present = 0;
    ShapeOps().ReadEdgeRoundFactor(curve, &present);
    for (int side = 1; side <= 2 && present == 0; ++side)
        ShapeOps().ReadHalfEdgeRoundFactor(curve, side, &present);
    return present != 0;
}

}  // namespace

// ---- edges --------------------------------------------------------------------------------

namespace {

// The round factors of an edge of a surface shell, each where it is set: the edge's own,
// and those of its half-edges at the first and at the second ix vertex.
void WriteEdgeRounding(const znFileKWF3Write& writer, znCurve* curve,
                       znKWF3::OutElement* element) {
    int present = 0;
    const double factor = ShapeOps().ReadEdgeRoundFactor(curve, &present);
    if (present != 0) element->SetDouble(znKWF3::kEdgeRoundAttr, factor, writer.DoublePrecision());
    const char16_t* names[] = {znKWF3::kStartRoundAttr, znKWF3::kEndRoundAttr};
    for (int side = 1; side <= 2; ++side) {
        const znVector half = ShapeOps().ReadHalfEdgeRoundFactor(curve, side, &present);
        if (present != 0)
            SetVectorAttribute(element, names[side - 1], half, writer.DoublePrecision());
    }
}

}  // namespace

void znFileKWF3Write::WriteEdges(znShell* shell, znKWF3::OutElement* shellElement,
                                 znArray<znVector>& xyz) {
    // Curve shells carry no rounding data.
    const bool surface = shell->SurfaceSet() != nullptr;
    const bool rounding = surface || shell->Shape() == nullptr;
    const znSceneAttrModule* scene = Scene();
    const GroupKeys keysOf(Model());
    std::vector<ElementGroupRec> groups;

    for (znEdge* edge = shell->EdgeRing(); edge != nullptr; edge = edge->Next()) {
        const znHalfEdge* first = edge->FirstHalfEdge();
        const znHalfEdge* second = edge->SecondHalfEdge();
        if (first == nullptr || second == nullptr) continue;
        znCurve* curve = edge->Curve();
        const int curveClass = curve != nullptr ? curve->DataClass() : kStraight;
        const ElementGroupRec keys = keysOf.Of(edge);
        // The faces give such an edge already.
        if (surface && curveClass == kStraight && keys.material == 0 && keys.link == 0 &&
            !HasName(scene, edge) && (curve == nullptr || !HasRoundFactor(curve)))
            continue;
        if (curveClass != kStraight && curveClass != kBezier && curveClass != kInterpolated)
            continue;

        znKWF3::OutElement* element = Document().NewElement(znKWF3::kEdgeElement);
        WriteId(edge->Id(), ZN_KIND_EDGE, element);
        element->Set(znKWF3::kIndexAttr,
                     IndexPair(VertexIndex(first->Vertex()), VertexIndex(second->Vertex())));
        if (curveClass == kBezier) {
            // The tangents as the edge runs, among the points the merge renumbers.
            znVector start;
            znVector end;
            curve->StartTangent(&start);
            curve->EndTangent(&end);
            const int at = xyz.Size();
            xyz.Append(PointAsWritten(start));
            xyz.Append(PointAsWritten(end));
            const std::string vec = IndexPair(at, at + 1);
            element->Set(znKWF3::kTangentsAttr, vec);
            shellState.pendingIndexAttributes.push_back({element, znKWF3::kTangentsAttr, vec});
        }
        if (rounding && curve != nullptr) WriteEdgeRounding(*this, curve, element);
        WriteLinkPos(edge, element);
        if (curveClass == kInterpolated) WriteCurveComponent(edge, element, xyz);
        AddToGroup(*this, groups, keys, znKWF3::kEdgesElement, shellElement, element);
    }
}

// ---- vertices -----------------------------------------------------------------------------

void znFileKWF3Write::WriteVertices(znShell* shell, znKWF3::OutElement* shellElement,
                                    znArray<znVector>&) {
    const bool surface = shell->SurfaceSet() != nullptr;
    // Without edges the faces and edges give no vertex: every one goes out.
    const bool all = shell->EdgeRing() == nullptr;
    const znSceneAttrModule* scene = Scene();
    const GroupKeys keysOf(Model());
    std::vector<ElementGroupRec> groups;

    for (znVertex* vertex = shell->VertexRing(); vertex != nullptr; vertex = vertex->Next()) {
        const ElementGroupRec keys = keysOf.Of(vertex);
        const bool temporary = static_cast<bool>(vertex->GetAttr(shellState.tmpVertexAttr));
        int present = 0;
        double factor = 0.0;
        if (!temporary && surface && vertex->Point() != nullptr)
            factor = ShapeOps().ReadVertexRoundFactor(vertex->Point(), &present);
        if (!all && present == 0 && keys.material == 0 && keys.link == 0 && !temporary &&
            !HasName(scene, vertex))
            continue;

        znKWF3::OutElement* element = Document().NewElement(znKWF3::kVtxElement);
        WriteId(vertex->Id(), ZN_KIND_VERTEX, element);
        element->SetInt(znKWF3::kIndexAttr, VertexIndex(vertex));
        if (temporary)
            element->Set(znKWF3::kTemporaryAttr, "1");
        else if (present != 0)
            element->SetDouble(znKWF3::kVertexRoundAttr, factor, DoublePrecision());
        WriteLinkPos(vertex, element);
        AddToGroup(*this, groups, keys, znKWF3::kVerticesElement, shellElement, element);
    }
}

// ---- components ---------------------------------------------------------------------------
// The curve and surface libraries of this level hold no interpolated curve or grid surface
// and give no interpolation data: asking for it ends the write. A library level that
// gives it would say here how its data is laid out in the element.

void znFileKWF3Write::WriteCurveComponent(znEdge* edge, znKWF3::OutElement* edgeElement,
                                          znArray<znVector>&) {
    edgeElement->Append(znKWF3::kCurveComponentElement);
    znArray<double> parameters;
    znArray<znVector> points;
    znArray<znVector> tangents;
    edge->Curve()->AbsentDataOp(reinterpret_cast<std::intptr_t>(&parameters),
                                reinterpret_cast<std::intptr_t>(&points),
                                reinterpret_cast<std::intptr_t>(&tangents));
    throw znErrNoModule(kUnit, kLineNoCurveComponent);
}

void znFileKWF3Write::WriteSurfaceComponent(znFace* face, znKWF3::OutElement* faceElement,
                                            znArray<znVector>&) {
    faceElement->Append(znKWF3::kSurfaceComponentElement);
    const znSurface copy(*face->Surface());
    znArray<double> u;
    znArray<double> v;
    znArray<znVector> points[4];
    copy.AbsentDataOp(reinterpret_cast<std::intptr_t>(&u), reinterpret_cast<std::intptr_t>(&v),
                      reinterpret_cast<std::intptr_t>(&points[0]),
                      reinterpret_cast<std::intptr_t>(&points[1]),
                      reinterpret_cast<std::intptr_t>(&points[2]),
                      reinterpret_cast<std::intptr_t>(&points[3]));
    throw znErrNoModule(kUnit, kLineNoSurfaceComponent);
}
