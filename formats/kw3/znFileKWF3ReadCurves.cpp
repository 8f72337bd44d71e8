// KWF3 reading: curve shells. Their Edge elements name the two vertices of each edge by
// XYZ index; the builder makes one wire per edge and welds the wires at the vertices they
// share, so that chains and loops come back as they were. The edges' curves, names and
// references follow through the ordinary edge reader once the shell stands.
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
#include "znKWF3ShellNames.h"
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

}  // namespace

namespace znKWF3 {

znShell* BuildCurveShell(znFileKWF3Read& reader, const xercesc::DOMElement* shellElement,
                         int kind) {
    const znArray<znVector> xyz = ShellPoints(shellElement);
    // Each edge a run of its own: the builder welds the runs at the indices they share.
    znPolyline set;
    znArray<std::int32_t>& runs = set.Runs();
    int largest = 0;
    ForEachEdges(shellElement, [&](const xercesc::DOMElement* edges) {
        ForEachEdge(edges, [&](const xercesc::DOMElement* edge) {
            int ends[2];
            EdgeEnds(edge, xyz.Size(), kLineCurveIndex, ends);
            const std::int32_t run[3] = {ends[0], ends[1], -1};
            runs.Insert(run, 3, -1);
            largest = std::max({largest, ends[0], ends[1]});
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
    const znArray<znCs*> built =
        zn_World->CurveShapeOps()->MakeCsFromPolylines(set, 0.0, kind, &state.points);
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
            // A named edge needs an edge of its own: the ordinary builder reads this shell.
            if (named || znKWF3::FindAttribute(edge, kIdAttr) != nullptr) {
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
