// KWF3 reading: the Shell element, its points and its faces.
//
// A surface shell is built in one go from its point list and the index lists of its
// faces: every loop becomes a face of its own, sewn to the others by the points it names.
// Faces with holes are then joined up from the faces their loops made, and faces the file
// marks as having no surface lose theirs. The shell's settings follow once its parts are
// read.
#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "znEdge.h"
#include "znElHash.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3Read.h"
#include "znHalfEdge.h"
#include "znKWF3CurveShells.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3ShellNames.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znReadOrder.h"
#include "znReadRefusal.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShellExchange.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Read";
constexpr int kLineIndexBeyondPoints = 1510;
constexpr int kLineTemporaryVertex = 1520;
constexpr int kLineRepeatedSide = 1550;

// The world's mode bit of polygon-mesh editing, in which polygon and polyline shells are
// read light.
constexpr std::uint32_t kPolygonMeshMode = 0x8000;

enum ShellType { kNoShell = 0, kSurfaceShell = 1, kCurveShell = 2 };

// The pieces of the edges a writer split, which the read joins again: each inserted
// vertex's two edges by id, taken before the vertices go.
std::vector<std::pair<int, int>> PiecesAtInserted(const std::vector<int>& indices,
                                                  const znArray<znPoint*>& points) {
    std::vector<std::pair<int, int>> pieces;
    for (const int index : indices) {
        const znPoint* point = index >= 0 && index < points.Size() ? points[index] : nullptr;
        const auto* v = point != nullptr ? static_cast<const znVertex*>(point->Link()) : nullptr;
        const znHalfEdge* h = v != nullptr ? v->HalfEdge() : nullptr;
        if (h == nullptr || h->Edge() == nullptr || h->Mate() == nullptr ||
            h->Mate()->Next() == nullptr || h->Mate()->Next()->Edge() == nullptr)
            continue;
        pieces.emplace_back(h->Edge()->Id(), h->Mate()->Next()->Edge()->Id());
    }
    return pieces;
}

// The edges listed, by id, each piece of a joined edge standing for the edge the join
// kept, so that the edge takes the place of its first piece: the writer of a curve shell
// orders its edges so that each edge, or its first piece, comes where the edge ring of
// the shell read from the file has it (znExchange::SettledOrderByTurns).
std::vector<int> JoinedInFirstPlace(const std::vector<int>& listed,
                                    const std::vector<std::pair<int, int>>& pieces,
                                    const znModel& model) {
    std::unordered_map<int, int> parent;
    const auto root = [&](int id) {
        while (parent.count(id) != 0 && parent.at(id) != id)
            id = parent.at(id);
        return id;
    };
    for (const auto& [a, b] : pieces) {
        parent.emplace(a, a);
        parent.emplace(b, b);
        const int ra = root(a);
        const int rb = root(b);
        if (ra != rb) parent[rb] = ra;
    }
    std::unordered_map<int, int> kept;
    for (const auto& [id, up] : parent) {
        if (model.ElementTable()->Find(ZN_KIND_EDGE, id) != nullptr) kept[root(id)] = id;
    }
    std::vector<int> edges = listed;
    for (int& id : edges) {
        const auto found = parent.count(id) != 0 ? kept.find(root(id)) : kept.end();
        if (found != kept.end()) id = found->second;
    }
    return edges;
}

struct TypeName {
    const char16_t* name;
    ShellType shell;
    int kind;
    int zentrac;
};
constexpr TypeName kTypeNames[] = {
    {znKWF3::kSurfaceCompositeType, kSurfaceShell, 2, 0},
    {znKWF3::kPolygonType, kSurfaceShell, 0, 0},
    {znKWF3::kZentracType, kSurfaceShell, 0, 1},
    {znKWF3::kGregoryType, kSurfaceShell, 1, 0},
    {znKWF3::kCurveCompositeType, kCurveShell, 2, 0},
    {znKWF3::kPolylineType, kCurveShell, 0, 0},
    {znKWF3::kBezierType, kCurveShell, 1, 0},
};

struct ShellKind {
    ShellType shell = kNoShell;
    int kind = -1;
    int zentrac = 0;
};

// The kind a Shell's Type names, compared exactly; none for a missing or unknown Type.
ShellKind ReadShellType(const xercesc::DOMElement* element) {
    const std::u16string_view type = znKWF3::Attribute(element, znKWF3::kTypeAttr);
    for (const TypeName& t : kTypeNames) {
        if (type == t.name) return {t.shell, t.kind, t.zentrac};
    }
    return {};
}

znVertex* VertexOf(const znPoint* point) {
    return point != nullptr ? static_cast<znVertex*>(point->Link()) : nullptr;
}

// What the Faces of one Shell give the builder: every loop of every Face as an index run
// of the polygon set, and where the runs of the faces that need more than the builder
// does begin and end.
struct FaceRuns {
    znArray<int> runs;
    // The largest index the faces use, the Face that uses it, and whether they use any.
    int largest = 0;
    const xercesc::DOMElement* largestAt = nullptr;
    bool anyIndex = false;
    struct Span {
        const xercesc::DOMElement* element;
        int start;
        int end;
    };
    std::vector<Span> holed;
    std::vector<Span> bare;

    void Add(const xercesc::DOMElement* face) {
        const int start = runs.Size();
        {
            const znReadPlace place(znKWF3::ElementPlace, face);
            znKWF3::ReadIntList(znKWF3::Attribute(face, znKWF3::kIndexAttr), &runs, nullptr, 0);
        }
        bool holes = false;
        const int* values = runs.Data();
        const int n = runs.Size();
        for (int i = start; i < n; ++i) {
            if (values[i] > largest) {
                largest = values[i];
                largestAt = face;
            }
            if (values[i] >= 0) anyIndex = true;
            // A negative value ends a loop; one before the last starts another.
            if (values[i] < 0 && i + 1 < n) holes = true;
        }
        if (n == start || values[n - 1] != -1) runs.Append(-1);
        if (holes) holed.push_back({face, start, runs.Size()});
        if (znKWF3::FindAttribute(face, znKWF3::kNoGeometryAttr) != nullptr)
            bare.push_back({face, start, runs.Size()});
    }
};

}  // namespace

znFace* znFileKWF3Read::FindLoopFace(const znArray<int>& ix, int position) const {
    return znExchange::FindLoopFace(ix, position, shellState.points);
}

bool znFileKWF3Read::IsNoGeometryFace(const xercesc::DOMElement* faceElement) const {
    const auto& bare = shellState.noGeometryFaces;
    return std::find(bare.begin(), bare.end(), faceElement) != bare.end();
}

namespace {

// Builds a surface shell of the SS kind from the XYZ and Faces of a Shell element into the
// reader's shell state: the point element of every XYZ index the faces use, the points
// after them as extra points, and the Face elements that carry NG. The shell that holds
// the vertex of XYZ index 0, or null when the faces make none.
znShell* BuildSurfaceShell(znFileKWF3Read& reader, const xercesc::DOMElement* shellElement,
                           int kind) {
    znArray<znVector> xyz;
    FaceRuns faces;
    for (const xercesc::DOMElement* child = znKWF3::FirstChildElement(shellElement);
         child != nullptr; child = znKWF3::NextSiblingElement(child)) {
        if (znKWF3::IsElement(child, znKWF3::kXYZElement)) {
            const znReadPlace place(znKWF3::ElementPlace, child);
            znKWF3::ParseVectorList(znKWF3::FirstChildText(child), xyz, 3);
        } else if (znKWF3::IsElement(child, znKWF3::kFacesElement)) {
            for (const xercesc::DOMElement* face =
                     znKWF3::FirstChildElement(child, znKWF3::kFaceElement);
                 face != nullptr; face = znKWF3::NextSiblingElement(face, znKWF3::kFaceElement))
                faces.Add(face);
        }
    }
    if (!faces.anyIndex) return nullptr;
    // An index must name a point: the builder would read past the list.
    if (faces.largest >= xyz.Size()) {
        const znReadPlace place(znKWF3::ElementPlace, faces.largestAt);
        znRefuse<znErrInvFormat>(kUnit, kLineIndexBeyondPoints,
                                 "index " + std::to_string(faces.largest) +
                                     " names no point: the shell's XYZ list holds " +
                                     std::to_string(xyz.Size()));
    }
    znExchange::RefuseRepeatedSides(faces.runs, kUnit, kLineRepeatedSide);

    znFileKWF3Read::ShellState& state = reader.shellState;
    const int vertexPoints = faces.largest + 1;
    znPolygon set;
    set.Points() = znArray<znVector>(xyz.Data(), vertexPoints);
    set.PointRuns() = faces.runs;
    if (xyz.Size() > vertexPoints)
        state.extraPoints = znArray<znVector>(xyz.Data() + vertexPoints, xyz.Size() - vertexPoints);
    const znArray<znSs*> built = znExchange::BuildIndexedShells(set, kind, state.points);
    state.runs = faces.runs;

    for (const FaceRuns::Span& face : faces.holed) {
        znFace* outer = reader.FindLoopFace(faces.runs, face.start);
        for (int p = face.start + 1; p < face.end; ++p) {
            if (faces.runs[p] < 0 || faces.runs[p - 1] >= 0) continue;
            znFace* hole = reader.FindLoopFace(faces.runs, p);
            if (outer == nullptr || hole == nullptr || hole == outer) continue;
            Euler().Kfmrh(outer, hole->OuterLoop());
        }
    }
    for (const FaceRuns::Span& face : faces.bare) {
        if (znFace* f = reader.FindLoopFace(faces.runs, face.start); f != nullptr)
            Euler().DetachSurface(f);
        state.noGeometryFaces.push_back(face.element);
    }

    // The vertex of index 0 names the shell; when the builder could not give it one, the
    // first point it did give.
    for (int i = 0; i < state.points.Size(); ++i) {
        if (const znVertex* v = VertexOf(state.points[i])) return v->Shell();
    }
    return built.Size() > 0 ? built[0]->Shell() : nullptr;
}

}  // namespace

void znFileKWF3Read::LeaveOut(const xercesc::DOMElement* shellElement, const char* why) {
    if (notes_.shellsSkipped++ == 0)
        notes_.reason = znPlacedReason(znKWF3::ElementPlace(shellElement), why);
    notes_.NoteLeftOut("Shell");
}

znShell* znFileKWF3Read::ReadShell(xercesc::DOMElement* shellElement) {
    const ShellKind type = ReadShellType(shellElement);
    if (type.shell == kNoShell) {
        LeaveOut(shellElement, znKWF3::FindAttribute(shellElement, znKWF3::kTypeAttr) != nullptr
                                   ? "its Type names no kind of shell this program knows"
                                   : "it has no Type to name its kind of shell");
        return nullptr;
    }
    const znReadPlace place(znKWF3::ElementPlace, shellElement);
    shellState.Clear();

    // The polygon-mesh mode reads polygon and polyline shells light where it can.
    if (type.kind == 0 && type.zentrac == 0 && zn_World->TestMode(kPolygonMeshMode) != 0) {
        znShell* mesh = type.shell == kSurfaceShell
                            ? ReadPolygonMeshShell(shellElement)
                            : znKWF3::ReadPolylineMeshShell(*this, shellElement);
        if (mesh != nullptr) {
            SetZnID(shellElement, mesh->Id());
            return mesh;
        }
    }
    znShell* shell = type.shell == kSurfaceShell
                         ? BuildSurfaceShell(*this, shellElement, type.kind)
                         : znKWF3::BuildCurveShell(*this, shellElement, type.kind);
    if (shell == nullptr) {
        LeaveOut(shellElement, type.shell == kSurfaceShell ? "its XYZ and Face lists make no face"
                                                           : "its points make no curve");
        return nullptr;
    }

    ReadId(shellElement, shell);
    ReadEdges(shellElement, shell);
    ReadVertices(shellElement, shell);
    if (type.shell == kSurfaceShell) ReadFaceAttributes(shellElement, shell);

    if (znSs* ss = shell->SurfaceSet(); ss != nullptr && ss->ShapeKind() != 2) {
        znSsOp& ops = *zn_World->SurfaceShapeOps();
        if (const char16_t* factor = znKWF3::FindAttribute(shellElement, znKWF3::kRoundFactorAttr))
            ops.SetShellRoundFactor(ss, znKWF3::ParseDouble(std::u16string_view(factor)),
                                    type.zentrac);
        else if (type.zentrac != 0)
            ops.SetShellRoundFactor(ss, 0.0, 1);
    }

    if (znSceneAttrModule* scene = Scene()) {
        if (type.shell == kSurfaceShell && type.kind == 0) {
            const double crease =
                znKWF3::ParseDouble(znKWF3::Attribute(shellElement, znKWF3::kCreaseAngleAttr));
            if (crease > 0.0) scene->SetCreaseAngle(shell, crease);
        }
        int mode = -1;
        const std::u16string_view tessType = znKWF3::Attribute(shellElement, znKWF3::kTessTypeAttr);
        for (int i = 0; i < static_cast<int>(std::size(znKWF3::kTessTypes)); ++i) {
            if (tessType == znKWF3::kTessTypes[i]) mode = i;
        }
        int divisions = -1;
        if (const char16_t* text = znKWF3::FindAttribute(shellElement, znKWF3::kDivNumAttr)) {
            divisions = 0;
            znKWF3::ReadIntList(std::u16string_view(text), nullptr, &divisions, 1);
        }
        double tolerance = -1.0;
        if (const char16_t* text = znKWF3::FindAttribute(shellElement, znKWF3::kDivTolAttr))
            tolerance = znKWF3::ParseDouble(std::u16string_view(text));
        scene->SetTessMode(shell, mode, divisions, tolerance);
        if (znKWF3::Attribute(shellElement, znKWF3::kVisibilityAttr) == znKWF3::kHiddenValue)
            scene->SetVisibilityOff(shell, 1);
    }

    // The order the document gives the shell's faces, loops, vertices and edges, taken
    // while every point names its vertex; the inserted vertices go first.
    znExchange::ShellOrder order =
        znExchange::OrderOfRuns(shellState.runs, shellState.points, shellState.tmpVertices);
    const std::vector<std::pair<int, int>> pieces =
        type.shell == kCurveShell ? PiecesAtInserted(shellState.tmpVertices, shellState.points)
                                  : std::vector<std::pair<int, int>>{};
    znExchange::RemoveInsertedVertices(shellState.tmpVertices, shellState.points, kUnit,
                                       kLineTemporaryVertex, type.shell == kCurveShell);
    order.edges = JoinedInFirstPlace(shellState.listedEdges, pieces, *shell->Model());

    order.Mark(*shell->Model());
    if (type.shell == kSurfaceShell && type.kind == 0 && type.zentrac != 0) MarkForRounding(shell);
    SetZnID(shellElement, shell->Id());
    return shell;
}
