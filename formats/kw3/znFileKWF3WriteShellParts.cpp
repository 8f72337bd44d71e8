// KWF3 writing: the parts of a shell written after its faces (edges, vertices, surface
// components).
//
// Edges and vertices go out with what the faces do not say: an edge of a surface shell
// that is straight and carries nothing is left to the faces, and so is a vertex that
// carries nothing; the edges of a curve shell are its whole topology and all go out. A
// Bezier edge names its two end tangents among the extra points of XYZ, and the round
// factors travel where they are set. Edges and vertices are grouped by the material and
// link they refer to, each group moving to the end of the Shell as it takes a member.
// A curve shell's faces are the loops its edges close, which the reader finds from the
// order in which each vertex meets its edges: its edges go out in one group, in the order
// OrderCurveEdges gives, each with the references the group does not share with all of
// them. The pieces of an edge the writer split take the edge's references, as the edge
// the reader joins of them keeps those of one piece.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "znAtData.h"
#include "znCurve.h"
#include "znCurveTurns.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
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
#include "znShellExchange.h"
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

// The keys of a shell's edges, where the writer split an edge (split set): each piece
// takes the material and link of the piece that kept them, the one edge of the chain
// through the marked vertices that is the model's own.
class PieceKeys {
  public:
    PieceKeys(const znModel* model, const znShell* shell, const char* markName, bool split)
        : own_(model) {
        for (const znVertex* v = split ? shell->VertexRing() : nullptr; v != nullptr;
             v = v->Next()) {
            const znHalfEdge* h = v->HalfEdge();
            if (h == nullptr || h->Edge() == nullptr || !v->GetAttr(markName)) continue;
            Join(h->Edge(), h->Mate()->Next()->Edge());
        }
        for (const auto& [edge, parent] : parent_) {
            ElementGroupRec& keys = chain_[Root(edge)];
            const ElementGroupRec piece = own_.Of(edge);
            if (keys.material == 0) keys.material = piece.material;
            if (keys.link == 0) keys.link = piece.link;
        }
    }

    ElementGroupRec Of(const znEdge* edge) const {
        if (parent_.count(edge) == 0) return own_.Of(edge);
        return chain_.at(Root(edge));
    }

  private:
    const znEdge* Root(const znEdge* edge) const {
        const znEdge* parent = parent_.at(edge);
        return parent == edge ? edge : Root(parent);
    }
    void Join(const znEdge* a, const znEdge* b) {
        parent_.emplace(a, a);
        parent_.emplace(b, b);
        const znEdge* ra = Root(a);
        const znEdge* rb = Root(b);
        if (ra != rb) parent_[rb] = ra;
    }

    GroupKeys own_;
    std::unordered_map<const znEdge*, const znEdge*> parent_;
    std::unordered_map<const znEdge*, ElementGroupRec> chain_;
};

// ---- the order of a curve shell's edges ----------------------------------------------------

// An edge placed in the order, or, for an edge to be split, its piece at end.
struct Placement {
    znEdge* edge;
    const znVertex* end;  // null for the whole edge
};

// The shell's edges in the order of turns (znCurveTurns.h), preferred in the order of the
// edge ring as the shell read from the file will have it, each vertex's turns from its
// first half-edge. Edges that join the same two vertices go apart, each as two pieces: a
// file names an edge by its vertices.
std::vector<Placement> OrderByTurns(const znShell* shell) {
    std::vector<znEdge*> ring;
    std::unordered_map<const znEdge*, int> place;
    std::map<std::pair<const znVertex*, const znVertex*>, int> between;
    const auto ends = [](const znEdge* e) {
        const znVertex* a = e->FirstHalfEdge()->Vertex();
        const znVertex* b = e->SecondHalfEdge()->Vertex();
        return std::less<const znVertex*>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
    };
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        place.emplace(e, static_cast<int>(ring.size()));
        ring.push_back(e);
        ++between[ends(e)];
    }
    znExchange::TurnWire wire;
    wire.edges = static_cast<int>(ring.size());
    for (const znEdge* e : ring)
        wire.apart.push_back(between[ends(e)] > 1 ? 1 : 0);
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        const std::vector<znHalfEdge*> round = znExchange::TurnsAt(v, 2 * ring.size());
        if (round.size() < 3) continue;
        std::vector<znExchange::TurnEnd>& ends = wire.vertices.emplace_back();
        for (const znHalfEdge* h : round)
            ends.push_back({place.at(h->Edge()), h == h->Edge()->FirstHalfEdge() ? 0 : 1});
    }
    std::vector<Placement> order;
    for (const znExchange::TurnPlacement& p : znExchange::SettledOrderByTurns(wire)) {
        znEdge* edge = ring[static_cast<std::size_t>(p.edge)];
        const znHalfEdge* h = p.side == 1 ? edge->SecondHalfEdge() : edge->FirstHalfEdge();
        order.push_back({edge, p.side < 0 ? nullptr : h->Vertex()});
    }
    return order;
}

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
// and those of its half-edges at the first and at the second ix vertex (the second and
// the first half-edge's where the ix pair is turned against the edge).
void WriteEdgeRounding(const znFileKWF3Write& writer, znCurve* curve,
                       znKWF3::OutElement* element, bool turned) {
    int present = 0;
    const double factor = ShapeOps().ReadEdgeRoundFactor(curve, &present);
    if (present != 0) element->SetDouble(znKWF3::kEdgeRoundAttr, factor, writer.DoublePrecision());
    const char16_t* names[] = {znKWF3::kStartRoundAttr, znKWF3::kEndRoundAttr};
    for (int side = 1; side <= 2; ++side) {
        const znVector half = ShapeOps().ReadHalfEdgeRoundFactor(curve, side, &present);
        if (present != 0)
            SetVectorAttribute(element, names[turned ? 2 - side : side - 1], half,
                               writer.DoublePrecision());
    }
}

// The end tangents of a cubic from s to e that a file gives back as it holds them. A read
// makes the curve's inner control points s + t / 3 and e - t / 3 of the tangents it reads,
// and the curve then gives its tangents as three times their differences from its ends,
// which may miss those read in their last bits: a rounded shell's file opened and saved
// again held other tangents. Where the tangents given do not come back, those a few
// rounds of reading and saving bring round again go out; the tangents given where none.
void SettleTangents(const znFileKWF3Write& writer, const znVector& s, const znVector& e,
                    znVector& start, znVector& end) {
    // A vector as the file's text gives it to a read: as the writer takes it, its zero
    // without a sign, printed and parsed.
    const auto asRead = [&](const znVector& v) {
        const znVector taken = writer.RoundVector(v + znVector(0.0, 0.0, 0.0));
        znVector out;
        char text[znKWF3::kNumberChars];
        for (int k = 0; k < 3; ++k) {
            const int length = znKWF3::FormatDouble(text, taken[k], writer.DoublePrecision());
            out[k] = znKWF3::ParseDouble(std::string_view(text, static_cast<std::size_t>(length)));
        }
        return out;
    };
    const znVector from = asRead(s), to = asRead(e);
    constexpr int kRounds = 4;
    znVector a = start, b = end;
    for (int round = 0; round < kRounds; ++round) {
        const znVector readA = asRead(a), readB = asRead(b);
        // As the reader makes the control points, and the curve its tangents.
        const znVector nextA = 3.0 * ((from + readA / 3.0) - from);
        const znVector nextB = 3.0 * (to - (to - readB / 3.0));
        const znVector againA = asRead(nextA), againB = asRead(nextB);
        if (againA[0] == readA[0] && againA[1] == readA[1] && againA[2] == readA[2] &&
            againB[0] == readB[0] && againB[1] == readB[1] && againB[2] == readB[2]) {
            if (round > 0) {
                start = readA;
                end = readB;
            }
            return;
        }
        a = nextA;
        b = nextB;
    }
}

}  // namespace

void znFileKWF3Write::WriteEdges(znShell* shell, znKWF3::OutElement* shellElement,
                                 znArray<znVector>& xyz) {
    // Curve shells carry no rounding data.
    const bool surface = shell->SurfaceSet() != nullptr;
    const bool rounding = surface || shell->Shape() == nullptr;
    const znSceneAttrModule* scene = Scene();
    const PieceKeys keysOf(Model(), shell, shellState.tmpVertexAttr,
                           shellState.insertedVertices > 0);
    std::vector<ElementGroupRec> groups;

    std::vector<znEdge*> edges = shellState.edgeOrder;
    const bool ordered = !edges.empty();
    if (!ordered) {
        for (znEdge* edge = shell->EdgeRing(); edge != nullptr; edge = edge->Next())
            edges.push_back(edge);
    }
    const auto written = [&](znEdge* edge, int curveClass, const ElementGroupRec& keys) {
        if (edge->FirstHalfEdge() == nullptr || edge->SecondHalfEdge() == nullptr) return false;
        znCurve* curve = edge->Curve();
        // The faces give such an edge already.
        if (surface && curveClass == kStraight && keys.material == 0 && keys.link == 0 &&
            !HasName(scene, edge) && (curve == nullptr || !HasRoundFactor(curve)))
            return false;
        return curveClass == kStraight || curveClass == kBezier || curveClass == kInterpolated;
    };
    const auto classOf = [](const znEdge* edge) {
        const znCurve* curve = edge->Curve();
        return curve != nullptr ? curve->DataClass() : kStraight;
    };
    // An ordered shell's one group: the references every edge shares; -1 before the first.
    ElementGroupRec shared;
    shared.material = -1;
    if (ordered) {
        for (znEdge* edge : edges) {
            const ElementGroupRec keys = keysOf.Of(edge);
            if (!written(edge, classOf(edge), keys)) continue;
            if (shared.material == -1) {
                shared = keys;
                continue;
            }
            if (keys.material != shared.material) shared.material = 0;
            if (keys.link != shared.link) shared.link = 0;
        }
    }

    for (znEdge* edge : edges) {
        const znHalfEdge* first = edge->FirstHalfEdge();
        const znHalfEdge* second = edge->SecondHalfEdge();
        znCurve* curve = edge->Curve();
        const int curveClass = classOf(edge);
        const ElementGroupRec keys = keysOf.Of(edge);
        if (!written(edge, curveClass, keys)) continue;

        znKWF3::OutElement* element = Document().NewElement(znKWF3::kEdgeElement);
        WriteId(edge->Id(), ZN_KIND_EDGE, element);
        // A surface shell's edge from its lower point to its higher, whichever way it runs:
        // the shell read makes its edges' directions of its own, which a reader of the
        // Edge takes as they come, so that a save of it writes each edge as this one.
        const bool turned =
            surface && VertexIndex(first->Vertex()) > VertexIndex(second->Vertex());
        if (turned) std::swap(first, second);
        element->Set(znKWF3::kIndexAttr,
                     IndexPair(VertexIndex(first->Vertex()), VertexIndex(second->Vertex())));
        if (ordered) {
            if (shared.material == 0) WriteMaterialRef(element, keys.material);
            if (shared.link == 0) WriteLinkRef(element, keys.link);
        }
        if (curveClass == kBezier) {
            // The tangents as the edge runs, among the points the merge renumbers.
            znVector start;
            znVector end;
            curve->StartTangent(&start);
            curve->EndTangent(&end);
            if (turned) {
                const znVector along = start;
                start = end * -1.0;
                end = along * -1.0;
            }
            SettleTangents(*this, first->Vertex()->Position(), second->Vertex()->Position(), start,
                           end);
            const int at = xyz.Size();
            // A tangent's zero has no sign: the curve read makes its tangents again by
            // differences, which give 0 where the curve that wrote them gave -0.
            xyz.Append(PointAsWritten(start + znVector(0.0, 0.0, 0.0)));
            xyz.Append(PointAsWritten(end + znVector(0.0, 0.0, 0.0)));
            const std::string vec = IndexPair(at, at + 1);
            element->Set(znKWF3::kTangentsAttr, vec);
            shellState.pendingIndexAttributes.push_back({element, znKWF3::kTangentsAttr, vec});
        }
        if (rounding && curve != nullptr) WriteEdgeRounding(*this, curve, element, turned);
        WriteLinkPos(edge, element);
        if (curveClass == kInterpolated) WriteCurveComponent(edge, element, xyz);
        AddToGroup(*this, groups, ordered ? shared : keys, znKWF3::kEdgesElement, shellElement,
                   element);
    }
}

void znFileKWF3Write::OrderCurveEdges(znShell* shell) {
    const std::vector<Placement> order = OrderByTurns(shell);
    // An edge split at its first half-edge's vertex keeps its object for the piece at the
    // other end; the piece at that vertex is the new edge of the vertex made.
    std::unordered_map<const znEdge*, std::pair<const znVertex*, znEdge*>> pieces;
    for (const Placement& p : order) {
        if (p.end == nullptr || pieces.count(p.edge) != 0) continue;
        const znVertex* start = p.edge->FirstHalfEdge()->Vertex();
        znExchange::InsertVertex(p.edge, 0.0, shellState.tmpVertexAttr);
        const znHalfEdge* h = p.edge->FirstHalfEdge();
        pieces.emplace(p.edge, std::make_pair(start, h->Mate()->Next()->Edge()));
        ++shellState.insertedVertices;
    }
    shellState.edgeOrder.clear();
    for (const Placement& p : order) {
        if (p.end == nullptr) {
            shellState.edgeOrder.push_back(p.edge);
            continue;
        }
        const auto& [start, atStart] = pieces.at(p.edge);
        shellState.edgeOrder.push_back(p.end == start ? atStart : p.edge);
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

    // In the order of their points, which the XYZ list gives: the ring of a shell read
    // runs in that order, whatever the ring of the shell written.
    std::vector<znVertex*> vertices;
    for (znVertex* vertex = shell->VertexRing(); vertex != nullptr; vertex = vertex->Next())
        vertices.push_back(vertex);
    std::stable_sort(vertices.begin(), vertices.end(), [&](const znVertex* a, const znVertex* b) {
        return VertexIndex(a) < VertexIndex(b);
    });
    for (znVertex* vertex : vertices) {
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
