// KWF3 reading: curve shells. Their Edge elements name the two vertices of each edge by
// XYZ index, and their order says how the edges turn round each vertex: the edges of a
// vertex follow each other round it in the order the file gives them, as the kernel's
// one-pass builder of polyline sets makes them. A wire's faces are the loops that order
// closes, so the writer, which lists every vertex's edges in the order they turn, gets
// the shell's faces back whatever the order of its edge ring or the groups of its
// materials. The edges' curves, names and references follow through the ordinary edge
// reader once the shell stands.
//
// In the polygon-mesh mode a polyline shell is read light instead: each Edges group
// becomes one polyline edge of a polyline-mesh shell, its edges joined into runs.
#include "znKWF3CurveShells.h"

#include <algorithm>
#include <string>
#include <vector>

#include "znCsOp.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFileKWF3Read.h"
#include "znHalfEdge.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3SceneNames.h"
#include "znKWF3ShellNames.h"
#include "znLoop.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPolyline.h"
#include "znReadRefusal.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Read";
constexpr int kLineCurveIndex = 1530;
constexpr int kLineMeshIndex = 1540;

// The two ix values of an Edge, a missing one 0; znErrInvFormat (line) when either names
// no point of count.
void EdgeEnds(const xercesc::DOMElement* edge, int count, int line, int (&ends)[2]) {
    const znReadPlace place(znKWF3::ElementPlace, edge);
    ends[0] = 0;
    ends[1] = 0;
    znKWF3::ReadIntList(znKWF3::Attribute(edge, znKWF3::kIndexAttr), nullptr, ends, 2);
    for (const int i : ends) {
        if (i < 0 || i >= count)
            znRefuse<znErrInvFormat>(kUnit, line,
                                     "index " + std::to_string(i) +
                                         " names no point: the shell's XYZ list holds " +
                                         std::to_string(count));
    }
}

// The points of the last XYZ child; a later one replaces an earlier.
znArray<znVector> ShellPoints(const xercesc::DOMElement* shellElement) {
    znArray<znVector> xyz;
    for (const xercesc::DOMElement* child =
             znKWF3::FirstChildElement(shellElement, znKWF3::kXYZElement);
         child != nullptr; child = znKWF3::NextSiblingElement(child, znKWF3::kXYZElement)) {
        const znReadPlace place(znKWF3::ElementPlace, child);
        znKWF3::ParseVectorList(znKWF3::FirstChildText(child), xyz, 3);
    }
    return xyz;
}

template <class Fn>
void ForEachEdge(const xercesc::DOMElement* edges, Fn&& fn) {
    for (const xercesc::DOMElement* edge = znKWF3::FirstChildElement(edges, znKWF3::kEdgeElement);
         edge != nullptr; edge = znKWF3::NextSiblingElement(edge, znKWF3::kEdgeElement))
        fn(edge);
}

template <class Fn>
void ForEachEdges(const xercesc::DOMElement* shellElement, Fn&& fn) {
    for (xercesc::DOMElement* edges =
             znKWF3::FirstChildElement(shellElement, znKWF3::kEdgesElement);
         edges != nullptr; edges = znKWF3::NextSiblingElement(edges, znKWF3::kEdgesElement))
        fn(edges);
}

znPoint PointAt(const znVector& at) {
    znPoint p;
    p.SetPosition(at, 0.0);
    return p;
}

// The edges of a polyline set (every run a single edge, as the file gives them) made one
// by one through the Euler operators, so that the read is recorded: an edge goes in
// before the first edge of each of its vertices, as the one-pass builder puts it, so that
// each vertex's edges turn round it in the order they come. An edge between vertices of
// one loop cuts a face in two; one that joins two loops, of one shell or of two, joins
// their faces into one. The edge runs from the first index to the second.
class TurningBuilder {
  public:
    TurningBuilder(const znArray<znVector>& points, int kind)
        : points_(points), kind_(kind), first_(static_cast<std::size_t>(points.Size()), nullptr) {}

    void Add(int a, int b) {
        znHalfEdge* at = first_[static_cast<std::size_t>(a)];
        znHalfEdge* to = first_[static_cast<std::size_t>(b)];
        if (at == nullptr && to == nullptr) {
            znPoint start = PointAt(points_[a]);
            znHalfEdge* h = Euler().MakeCs(kind_, &start);
            const znPoint end = PointAt(points_[b]);
            Euler().Mev(h, &end, nullptr);
            first_[static_cast<std::size_t>(a)] = h;
            first_[static_cast<std::size_t>(b)] = h->Next();
        } else if (to == nullptr) {
            const znPoint end = PointAt(points_[b]);
            Euler().Mev(at, &end, nullptr);
            first_[static_cast<std::size_t>(b)] = at->Prev();
        } else if (at == nullptr) {
            const znPoint start = PointAt(points_[a]);
            Euler().Mev(to, &start, nullptr);
            znHalfEdge* made = to->Prev();
            first_[static_cast<std::size_t>(a)] = made;
            Euler().Xchghf(made->Edge());
        } else if (at->Loop() == to->Loop()) {
            Euler().Mef(at, to, nullptr);
        } else {
            // Two shells become the older one, as the weld of wires leaves them.
            if (at->Face() != to->Face()) {
                if (to->Vertex()->Shell()->Id() < at->Vertex()->Shell()->Id())
                    Euler().Kfmrh(to->Face(), at->Loop());
                else
                    Euler().Kfmrh(at->Face(), to->Loop());
            }
            Euler().Mekr(at, to, nullptr);
        }
    }

    // Each index's point element, null for an index no edge uses.
    znArray<znPoint*> Points() const {
        znArray<znPoint*> out(points_.Size());
        for (std::int32_t i = 0; i < points_.Size(); ++i) {
            const znHalfEdge* h = first_[static_cast<std::size_t>(i)];
            out[i] = h != nullptr ? h->Vertex()->Point() : nullptr;
        }
        return out;
    }

  private:
    const znArray<znVector>& points_;
    int kind_;
    // The half-edge leaving each index's vertex along the first edge that came to it.
    std::vector<znHalfEdge*> first_;
};

}  // namespace

namespace znKWF3 {

znShell* BuildCurveShell(znFileKWF3Read& reader, const xercesc::DOMElement* shellElement,
                         int kind) {
    const znArray<znVector> xyz = ShellPoints(shellElement);
    // Each edge a run of its own.
    znPolyline set;
    znArray<std::int32_t>& runs = set.Runs();
    int largest = 0;
    bool closesOnItself = false;
    ForEachEdges(shellElement, [&](const xercesc::DOMElement* edges) {
        ForEachEdge(edges, [&](const xercesc::DOMElement* edge) {
            int ends[2];
            EdgeEnds(edge, xyz.Size(), kLineCurveIndex, ends);
            const std::int32_t run[3] = {ends[0], ends[1], -1};
            runs.Insert(run, 3, -1);
            largest = std::max({largest, ends[0], ends[1]});
            closesOnItself = closesOnItself || ends[0] == ends[1];
        });
    });

    znFileKWF3Read::ShellState& state = reader.shellState;
    if (xyz.Size() == 0) return nullptr;
    const int vertexPoints = largest + 1;
    if (xyz.Size() > vertexPoints)
        state.extraPoints = znArray<znVector>(xyz.Data() + vertexPoints, xyz.Size() - vertexPoints);
    if (runs.Size() == 0) {
        znPoint at;
        at.SetPosition(xyz[0], 0.0);
        const znHalfEdge* h = Euler().MakeCs(kind, &at);
        state.points.Append(h->Vertex()->Point());
        return h->Vertex()->Shell();
    }
    set.Points() = znArray<znVector>(xyz.Data(), vertexPoints);
    znArray<znCs*> built;
    if (closesOnItself) {
        // No writer of this program names an edge from a vertex to itself (it splits such
        // an edge); one from elsewhere is welded at the indices the runs share.
        built = zn_World->CurveShapeOps()->MakeCsFromPolylines(set, 0.0, kind, &state.points);
    } else {
        TurningBuilder builder(set.Points(), kind);
        for (std::int32_t i = 0; i + 1 < runs.Size(); i += 3)
            builder.Add(runs[i], runs[i + 1]);
        state.points = builder.Points();
    }
    // The vertex of index 0 names the shell, as for surface shells.
    for (int i = 0; i < state.points.Size(); ++i) {
        if (const znPoint* p = state.points[i]; p != nullptr && p->Link() != nullptr)
            return static_cast<const znVertex*>(p->Link())->Shell();
    }
    return built.Size() > 0 ? built[0]->Shell() : nullptr;
}

znShell* ReadPolylineMeshShell(znFileKWF3Read& reader, xercesc::DOMElement* shellElement) {
    const znArray<znVector> xyz = ShellPoints(shellElement);
    znShell* shell = nullptr;
    bool named = false;
    ForEachEdges(shellElement, [&](xercesc::DOMElement* edges) {
        if (named) return;
        int material = 0;
        int texture = 0;
        int link = 0;
        reader.GetSceneRefs(edges, ZN_KIND_EDGE, &material, &texture, &link);
        // Each edge continues the run before it when it starts where that one ends, else
        // starts a run; the first is joined last, so that a closed chain makes one run.
        std::vector<std::int32_t> runs;
        bool open = false;
        const auto join = [&](const int(&ends)[2]) {
            if (open && runs.back() == ends[0]) {
                runs.push_back(ends[1]);
                return;
            }
            if (open) runs.push_back(-1);
            runs.push_back(ends[0]);
            runs.push_back(ends[1]);
            open = true;
        };
        int first[2] = {0, 0};
        bool held = false;
        ForEachEdge(edges, [&](const xercesc::DOMElement* edge) {
            // A named edge, or one with references of its own, needs an edge of its own:
            // the ordinary builder reads this shell.
            if (named || znKWF3::FindAttribute(edge, kIdAttr) != nullptr ||
                znKWF3::FirstChildElement(edge, kMaterialElement) != nullptr ||
                znKWF3::FirstChildElement(edge, kLinkElement) != nullptr) {
                named = true;
                return;
            }
            int ends[2];
            EdgeEnds(edge, xyz.Size(), kLineMeshIndex, ends);
            if (!held) {
                first[0] = ends[0];
                first[1] = ends[1];
                held = true;
            } else {
                join(ends);
            }
        });
        if (named || !held) return;
        join(first);
        runs.push_back(-1);
        znPolyline set;
        set.Points() = xyz;
        set.Runs() = znArray<std::int32_t>(runs.data(), static_cast<std::int32_t>(runs.size()));
        znEdge* made = Euler().AddPolylineEdge(shell, set);
        shell = made->Shell();
        znFileKWF3Read::ApplySceneIndices(made, material, texture, link);
    });
    if (named) {
        if (shell != nullptr) Euler().KillShell(shell);
        return nullptr;
    }
    if (shell == nullptr) return nullptr;
    znFileKWF3Read::ReadId(shellElement, shell);
    if (znKWF3::Attribute(shellElement, kVisibilityAttr) == kHiddenValue) {
        if (znSceneAttrModule* scene = Scene()) scene->SetVisibilityOff(shell, 1);
    }
    return shell;
}

}  // namespace znKWF3
