// KWF3 reading: the parts of a shell read once it is built: edges and vertices (the
// per-face data is in znFileKWF3ReadFaces.cpp).
//
// Edges and vertices are found through the point elements the builder made for their XYZ
// indices: an Edge names the first edge between its two vertices, a Vtx its vertex. They
// bring what the faces could not: Bezier curves, round factors, references, names, link
// positions, and the marks of the vertices the writer inserted. An index that names no
// point the shell was built from, or two vertices no edge joins, makes the document
// unreadable: nothing in it says what was meant.
#include <xercesc/dom/DOMElement.hpp>

#include <string>

#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFileKWF3Read.h"
#include "znHalfEdge.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3ShellNames.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znReadRefusal.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Read";
constexpr int kLineVertexIndex = 1610;
constexpr int kLineNoEdgeBetween = 1620;
constexpr int kLineTangentIndex = 1630;

// Whether the shell's elements take round factors from the file: surface shells but the
// composite ones.
bool TakesRounding(const znShell* shell) {
    const znSs* ss = shell->SurfaceSet();
    return ss != nullptr && ss->ShapeKind() != 2;
}

// The first two values of an index pair; a value the text does not hold reads 0.
void ReadPair(const xercesc::DOMElement* element, const char16_t* name, int (&pair)[2]) {
    pair[0] = 0;
    pair[1] = 0;
    znKWF3::ReadIntList(znKWF3::Attribute(element, name), nullptr, pair, 2);
}

// The attribute's number, when it holds one.
bool ReadNumber(const xercesc::DOMElement* element, const char16_t* name, double& value) {
    return znKWF3::ReadDoubleList(znKWF3::Attribute(element, name), nullptr, &value, 1) == 1;
}

znVector ReadTriple(const char16_t* text) {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    znKWF3::ParseDouble3(std::u16string_view(text), x, y, z);
    return znVector(x, y, z);
}

// The material and link an edge or vertex refers to: its own, else its group's. A texture
// is not inherited.
struct SceneRefs {
    int material = 0;
    int texture = 0;
    int link = 0;
};

SceneRefs MemberRefs(znFileKWF3Read& reader, const xercesc::DOMElement* element, int kind,
                     const SceneRefs& group) {
    SceneRefs own;
    reader.GetSceneRefs(element, kind, &own.material, &own.texture, &own.link);
    if (own.material == 0) own.material = group.material;
    if (own.link == 0) own.link = group.link;
    return own;
}

// The point element of a vertex point, by XYZ index.
znPoint* VertexPointAt(const znFileKWF3Read::ShellState& state, int index) {
    const znArray<znPoint*>& points = state.points;
    znPoint* point = index >= 0 && index < points.Size() ? points[index] : nullptr;
    if (point == nullptr || point->Link() == nullptr)
        znRefuse<znErrInvFormat>(kUnit, kLineVertexIndex,
                                 "index " + std::to_string(index) +
                                     " names no vertex of the shell's faces");
    return point;
}

}  // namespace

// ---- edges --------------------------------------------------------------------------------

namespace {

// The edge an Edge names, and the points of its ix vertices in ix order.
struct FoundEdge {
    znEdge* edge = nullptr;
    znPoint* start = nullptr;
    znPoint* end = nullptr;

    // Whether the edge runs from the first ix vertex to the second.
    bool Forward() const { return edge->FirstHalfEdge()->Vertex()->Point() == start; }
};

// The round factors of an Edge onto the edge, each half-edge's onto the half-edge at the
// same vertex whichever way the edge runs.
void ReadEdgeRounding(const xercesc::DOMElement* element, const FoundEdge& found) {
    znCurve* curve = found.edge->Curve();
    double factor = 0.0;
    if (ReadNumber(element, znKWF3::kEdgeRoundAttr, factor))
        ShapeOps().SetEdgeRoundFactor(curve, factor);
    const int startSide = found.Forward() ? 1 : 2;
    if (const char16_t* text = znKWF3::FindAttribute(element, znKWF3::kStartRoundAttr))
        ShapeOps().SetHalfEdgeRoundFactor(curve, startSide, ReadTriple(text));
    if (const char16_t* text = znKWF3::FindAttribute(element, znKWF3::kEndRoundAttr))
        ShapeOps().SetHalfEdgeRoundFactor(curve, 3 - startSide, ReadTriple(text));
}

// The edge of an Edge element with the geometry and factors it carries.
znEdge* ReadEdge(znFileKWF3Read& reader, const xercesc::DOMElement* element, const znShell* shell) {
    const znFileKWF3Read::ShellState& state = reader.shellState;
    int ix[2];
    ReadPair(element, znKWF3::kIndexAttr, ix);
    FoundEdge found;
    found.start = VertexPointAt(state, ix[0]);
    found.end = VertexPointAt(state, ix[1]);
    const znArray<znCurve*> between = ShapeOps().GetEdgesBetween(found.start, found.end);
    if (between.Size() == 0) {
        if (znKWF3::FindAttribute(element, znKWF3::kIndexAttr) == nullptr)
            znRefuse<znErrInvFormat>(kUnit, kLineNoEdgeBetween,
                                     "it has no ix attribute to name the vertices it joins");
        znRefuse<znErrInvFormat>(kUnit, kLineNoEdgeBetween,
                                 "no edge joins the vertices of points " + std::to_string(ix[0]) +
                                     " and " + std::to_string(ix[1]));
    }
    found.edge = static_cast<znEdge*>(between[0]->Link());
    znFileKWF3Read::ReadId(element, found.edge);

    if (znKWF3::FindAttribute(element, znKWF3::kTangentsAttr) != nullptr) {
        // A cubic Bezier from its end tangents, which are extra points.
        int vec[2];
        ReadPair(element, znKWF3::kTangentsAttr, vec);
        const int n = state.points.Size();
        const znArray<znVector>& extra = state.extraPoints;
        for (const int i : vec) {
            if (i < n || i - n >= extra.Size())
                znRefuse<znErrInvFormat>(kUnit, kLineTangentIndex,
                                         "tangent " + std::to_string(i) +
                                             " names no point after the vertices' points");
        }
        const znVector& s = found.start->Position();
        const znVector& e = found.end->Position();
        const znVector controls[4] = {s, s + extra[vec[0] - n] / 3.0, e - extra[vec[1] - n] / 3.0,
                                      e};
        znCurve curve;
        curve.SetBezier(controls, reader.Model()->Tolerance());
        // An edge that runs the other way keeps its direction and takes the shape reversed.
        if (!found.Forward()) curve = curve.ReversedCopy();
        zn_World->Euler()->TieCurve(found.edge, &curve);
    } else if (const xercesc::DOMElement* component =
                   znKWF3::FirstChildElement(element, znKWF3::kCurveComponentElement)) {
        // The curve carries its shape; no factor rounds it.
        return reader.ReadCurveComponent(component, found.edge, found.start, found.end);
    }
    if (TakesRounding(shell)) ReadEdgeRounding(element, found);
    return found.edge;
}

}  // namespace

void znFileKWF3Read::ReadEdges(xercesc::DOMElement* shellElement, znShell* shell) {
    for (xercesc::DOMElement* edges =
             znKWF3::FirstChildElement(shellElement, znKWF3::kEdgesElement);
         edges != nullptr; edges = znKWF3::NextSiblingElement(edges, znKWF3::kEdgesElement)) {
        SceneRefs group;
        GetSceneRefs(edges, ZN_KIND_EDGE, &group.material, &group.texture, &group.link);
        for (xercesc::DOMElement* element = znKWF3::FirstChildElement(edges, znKWF3::kEdgeElement);
             element != nullptr;
             element = znKWF3::NextSiblingElement(element, znKWF3::kEdgeElement)) {
            const znReadPlace place(znKWF3::ElementPlace, element);
            znEdge* edge = ReadEdge(*this, element, shell);
            shellState.listedEdges.push_back(edge->Id());
            const SceneRefs refs = MemberRefs(*this, element, ZN_KIND_EDGE, group);
            ApplySceneIndices(edge, refs.material, refs.texture, refs.link);
            if (refs.link != 0) ReadLinkPos(element, edge);
        }
    }
}

// ---- vertices -----------------------------------------------------------------------------

void znFileKWF3Read::ReadVertices(xercesc::DOMElement* shellElement, znShell* shell) {
    shellState.tmpVertices.clear();
    const bool rounding = TakesRounding(shell);
    for (xercesc::DOMElement* vertices =
             znKWF3::FirstChildElement(shellElement, znKWF3::kVerticesElement);
         vertices != nullptr;
         vertices = znKWF3::NextSiblingElement(vertices, znKWF3::kVerticesElement)) {
        SceneRefs group;
        GetSceneRefs(vertices, ZN_KIND_VERTEX, &group.material, &group.texture, &group.link);
        for (xercesc::DOMElement* element =
                 znKWF3::FirstChildElement(vertices, znKWF3::kVtxElement);
             element != nullptr;
             element = znKWF3::NextSiblingElement(element, znKWF3::kVtxElement)) {
            const znReadPlace place(znKWF3::ElementPlace, element);
            int index = 0;
            znKWF3::ReadIntList(znKWF3::Attribute(element, znKWF3::kIndexAttr), nullptr, &index, 1);
            // A vertex the writer inserted, whatever the mark says: it goes once the shell
            // is complete, and nothing else of it counts.
            int mark = 0;
            if (znKWF3::ReadIntList(znKWF3::Attribute(element, znKWF3::kTemporaryAttr), nullptr,
                                    &mark, 1) == 1) {
                shellState.tmpVertices.push_back(index);
                continue;
            }
            znPoint* point = VertexPointAt(shellState, index);
            znElem* vertex = point->Link();
            ReadId(element, vertex);
            double factor = 0.0;
            if (rounding && ReadNumber(element, znKWF3::kVertexRoundAttr, factor))
                ShapeOps().SetVertexRoundFactor(point, factor);
            const SceneRefs refs = MemberRefs(*this, element, ZN_KIND_VERTEX, group);
            ApplySceneIndices(vertex, refs.material, refs.texture, refs.link);
            if (refs.link != 0) ReadLinkPos(element, vertex);
        }
    }
}
