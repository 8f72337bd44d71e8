// The VRML97 export: shells as a tessellated VRML97 scene for other programs.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlPartition.h"
#include "VlPropertyNodes.h"
#include "vlExchange.h"
#include "vlShapeRun.h"
#include "vlWireLineSets.h"
#include "vlWrittenApart.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElemAttrs.h"
#include "znEps.h"
#include "znExchangeGuards.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znLevelJoins.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znPositionTable.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShape.h"
#include "znShell.h"
#include "znShellExchange.h"
#include "znSurface.h"
#include "znTextCodec.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

struct ExportOptions {
    int solid = 1;
    int tessType = 1;
    double tolerance = 0.0;
};

ExportOptions& Options() {
    static ExportOptions options;
    return options;
}

// Nodes handed to a list field at once; until then the holders keep them, so that a
// failure half-way releases what was made.
class NodeList {
  public:
    template <class Node>
    Node* Add(Node* node) {
        holders_.emplace_back(node);
        nodes_.push_back(node);
        return node;
    }
    void MoveTo(VlMFNode& field) {
        field.SetValues(static_cast<int>(nodes_.size()), nodes_.data());
        nodes_.clear();
        holders_.clear();
    }

  private:
    std::vector<VlNodeRef> holders_;
    std::vector<VlNode*> nodes_;
};

bool IsDecimalInteger(const char* text) {
    int value = 0;
    return std::sscanf(text, "%d", &value) == 1;
}

// The VRML97 identifier of an entry's name: UTF-8 text (a name of an older writer
// decoded), every character that other readers do not take in a name as "_", never a
// digit first.
std::string Identifier(const char* name) {
    std::string text = znUtf16ToUtf8(znTextToUtf16(name));
    if (text.size() > VlNode::kMaxDefineName) text.resize(VlNode::kMaxDefineName);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_';
        if (!kept) c = '_';
    }
    if (!text.empty() && text.front() >= '0' && text.front() <= '9') text.insert(0, "_");
    return text;
}

// The pixels of an embedded texture: "w h c " then w x h x c bytes; false when the header
// does not read or the bytes after it are too few.
bool ReadPixelHeader(const znByteArray& data, int* sizes, std::size_t* start) {
    const char* p = reinterpret_cast<const char*>(data.Data());
    const char* end = p + data.Size();
    for (int i = 0; i < 3; ++i) {
        const auto [next, error] = std::from_chars(p, end, sizes[i]);
        if (error != std::errc() || next == end || *next != ' ' || sizes[i] <= 0) return false;
        p = next + 1;
    }
    *start = static_cast<std::size_t>(p - reinterpret_cast<const char*>(data.Data()));
    const std::size_t bytes = static_cast<std::size_t>(sizes[0]) *
                              static_cast<std::size_t>(sizes[1]) *
                              static_cast<std::size_t>(sizes[2]);
    return sizes[2] <= 4 && bytes / static_cast<std::size_t>(sizes[0]) ==
                                static_cast<std::size_t>(sizes[1]) *
                                    static_cast<std::size_t>(sizes[2]) &&
           bytes <= static_cast<std::size_t>(data.Size()) - *start;
}

// Whether moving the shell into the placement would change no number its scene is made
// from but the sign of zero coordinates, so that the move and its taking back can be left
// out: an identity placement of a shell whose geometry is its vertices' positions (no
// curves or surfaces with data of their own, none of their derived data made yet), whose
// elements carry no values the move rewrites and no cached normal or mesh, all of which
// the move would rewrite or have made again.
bool MoveOnlySignsZeros(const znShell& shell, const znMatrix& placement) {
    if (placement.IsIdentity(0.0) == 0 || znHasTransformedValues(shell)) return false;
    for (const znFace* face = shell.FaceRing(); face != nullptr; face = face->Next()) {
        const znSurface* surface = face->Surface();
        if (znHasTransformedValues(*face) || (face->Flags() & znFace::kOutNrmCached) != 0 ||
            (surface != nullptr && (!surface->IsOwned() || surface->Data() != nullptr ||
                                    (surface->Flags() & znSurface::kMeshCached) != 0))) {
            return false;
        }
        for (const znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
            if (znHasTransformedValues(*loop)) return false;
            const znHalfEdge* first = loop->FirstHalfEdge();
            for (const znHalfEdge* h = first; h != nullptr;) {
                if (znHasTransformedValues(*h)) return false;
                h = h->Next();
                if (h == first) break;
            }
        }
    }
    for (const znEdge* edge = shell.EdgeRing(); edge != nullptr; edge = edge->Next()) {
        const znCurve* curve = edge->Curve();
        if (znHasTransformedValues(*edge) ||
            (curve != nullptr && (!curve->IsOwned() || curve->Data() != nullptr))) {
            return false;
        }
    }
    for (const znVertex* vertex = shell.VertexRing(); vertex != nullptr; vertex = vertex->Next()) {
        if (znHasTransformedValues(*vertex)) return false;
    }
    return true;
}

// The positions as the identity move (1 * x + 0) leaves them, and its taking back keeps
// them: -0.0 as +0.0, every other coordinate as it is. The bracket keeps those it changes,
// to give them back.
void PositionsAsMoved(znShell& shell, znWriteBracket& bracket) {
    for (znVertex* vertex = shell.VertexRing(); vertex != nullptr; vertex = vertex->Next()) {
        znPoint* point = vertex->Point();
        znPtData* data = point != nullptr ? point->Data() : nullptr;
        if (data == nullptr || data->IsParametric()) continue;
        const znVector& p = data->Position();
        if (std::signbit(p[0]) || std::signbit(p[1]) || std::signbit(p[2])) {
            bracket.KeepPosition(vertex);
            data->SetPosition(znVector(p[0] + 0.0, p[1] + 0.0, p[2] + 0.0));
        }
    }
}

// The mesh's runs without those whose corners are all one point: a face whose vertices
// stand on one place (joined by sides of no length) meshes as such a run, which has no
// area, draws nothing, and reads as a face passing twice along its side, which the read
// refuses. False when no run is left; the runs are left as they are when none goes.
bool DropRunsOnOnePoint(znPolygon& mesh) {
    const znArray<std::int32_t>& runs = mesh.PointRuns();
    // Almost every face meshes into runs of different corners: they are passed over in one
    // look at the indices, which every face of a large model pays.
    bool onePoint = false;
    const std::int32_t* index = runs.Data();
    const std::int32_t n = runs.Size();
    for (std::int32_t i = 0; i < n && !onePoint;) {
        if (index[i] < 0) {
            ++i;
            continue;
        }
        const std::int32_t first = index[i];
        bool same = true;
        for (++i; i < n && index[i] >= 0; ++i)
            same = same && index[i] == first;
        onePoint = same;
    }
    if (!onePoint) return true;
    int start = 0;
    int end = 0;
    znArray<std::int32_t> kept;
    for (int from = 0; mesh.NextRun(from, start, end) > 0; from = end) {
        if (std::all_of(runs.Data() + start, runs.Data() + end,
                        [&](std::int32_t i) { return i == runs[start]; }))
            continue;
        for (int i = start; i < end; ++i)
            kept.Append(runs[i]);
        kept.Append(-1);
    }
    mesh.PointRuns() = kept;
    return kept.Size() > 0;
}

// Whether the file writes the two positions (times the scale, each coordinate the float
// nearest) at one place.
bool WrittenAtOnePlace(const znVector& p, const znVector& q, double scale) {
    for (int k = 0; k < 3; ++k) {
        if (static_cast<float>(p[k] * scale) != static_cast<float>(q[k] * scale)) return false;
    }
    return true;
}

// Whether a loop of the face runs along a side whose ends the file writes at one place: from
// a vertex back to itself, a side that no other face can run, or between two vertices that
// stand there (as a damaged history leaves them), which no file of places can tell apart.
// The face's mesh gives such a side as corners on one place.
bool HasSideOnOnePlace(const znFace* face, double scale) {
    for (const znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
        const znHalfEdge* first = loop->FirstHalfEdge();
        const znHalfEdge* h = first;
        if (h == nullptr) continue;
        do {
            if (h->Next() != nullptr && h->Next() != h &&
                (h->Vertex() == h->Next()->Vertex() ||
                 WrittenAtOnePlace(h->Vertex()->Position(), h->Next()->Vertex()->Position(), scale)))
                return true;
            h = h->Next();
        } while (h != first && h != nullptr);
    }
    return false;
}

// The mesh's runs without those of which two corners in a row the file writes at one place:
// what a face's side of no length leaves of its mesh, a sliver of no area that a reader
// would take for a face of its own folded on two points, and that, kept, would have the
// division judged to hold needles and the face fanned. False when no run is left.
bool DropRunsOnASide(znPolygon& mesh, double scale) {
    const znArray<std::int32_t> runs = mesh.PointRuns();
    const znArray<znVector>& points = mesh.Points();
    const auto same = [&](std::int32_t a, std::int32_t b) {
        return WrittenAtOnePlace(points[a], points[b], scale);
    };
    znArray<std::int32_t> kept;
    int start = 0;
    int end = 0;
    for (int from = 0; mesh.NextRun(from, start, end) > 0; from = end) {
        bool sliver = false;
        for (int i = start; i < end && !sliver; ++i)
            sliver = same(runs[i], runs[i + 1 < end ? i + 1 : start]);
        if (sliver) continue;
        for (int i = start; i < end; ++i)
            kept.Append(runs[i]);
        kept.Append(-1);
    }
    mesh.PointRuns() = kept;
    return kept.Size() > 0;
}

// The mesh as the file holds it: its points times the scale, each the float nearest.
znPolygon AsWritten(const znPolygon& mesh, double scale) {
    znPolygon written;
    znArray<znVector> points(mesh.Points().Size());
    for (int i = 0; i < points.Size(); ++i) {
        const znVector& p = mesh.Points()[i];
        points[i] = znVector(static_cast<float>(p[0] * scale), static_cast<float>(p[1] * scale),
                             static_cast<float>(p[2] * scale));
    }
    written.Points() = points;
    written.PointRuns() = mesh.PointRuns();
    return written;
}

// Whether a read keeps every run of the mesh as a face with area, judging each by the
// rounding of the coordinates the file gives it, as the import does
// (znExchange::LeaveOutFacesWithoutArea).
bool ReadsWhole(const znPolygon& mesh, double scale, double tolerance) {
    znPolygon written = AsWritten(mesh, scale);
    return znExchange::LeaveOutFacesWithoutArea(written, tolerance) == 0;
}

// Whether the mesh's border (the sides of its runs that no run takes the other way) runs
// through the corners given alone, its points told apart by position as the table numbers
// them.
bool BorderOnCorners(const znPolygon& mesh,
                     const znExchange::IndexTable<znExchange::Triple>& pointAt,
                     const std::vector<std::int32_t>& corners) {
    const znArray<znVector>& points = mesh.Points();
    const znArray<std::int32_t>& runs = mesh.PointRuns();
    std::vector<bool> corner(static_cast<std::size_t>(points.Size()), false);
    for (const std::int32_t c : corners)
        corner[static_cast<std::size_t>(c)] = true;
    const auto at = [&](std::int32_t i) { return pointAt.Get(znExchange::KeyOf(points[i])); };
    std::vector<std::pair<std::int32_t, std::int32_t>> sides;
    int start = 0, end = 0;
    for (int from = 0; mesh.NextRun(from, start, end) > 0; from = end) {
        for (int i = start; i < end; ++i) {
            const std::int32_t a = at(runs[i]), b = at(runs[i + 1 < end ? i + 1 : start]);
            if (a != b) sides.emplace_back(a, b);
        }
    }
    std::sort(sides.begin(), sides.end());
    for (const auto& [a, b] : sides) {
        if (std::binary_search(sides.begin(), sides.end(), std::make_pair(b, a))) continue;
        if (!corner[static_cast<std::size_t>(a)] || !corner[static_cast<std::size_t>(b)])
            return false;
    }
    return true;
}

// A thin face far from the origin divides about its centre into needles: triangles whose
// corners lie within a float's step of one line there, which a read leaves out as faces
// without area, so that every save of the file opened again lost faces and made others.
// Such a face goes out instead as a fan of its outline from one of its corners, each
// triangle one the read keeps; a face that is a triangle but for other faces' corners on
// its sides, as that triangle. Where no corner gives a fan, the corners lying on the line
// between their neighbours go first (other faces' corners set into its sides, which the
// read sets in again), and the outline left is fanned. The mesh is left as it was where
// neither gives a fan the read keeps, or for a face with holes, texture runs of its own,
// corners the mesh does not hold or a mesh with points of its border between them; false
// then.
bool FannedMesh(const znFace& face, znPolygon& mesh, double scale, double tolerance) {
    const znLoop* outer = face.OuterLoop();
    if (outer == nullptr || face.LoopRing() != outer || outer->Next() != nullptr ||
        mesh.TexRuns().Size() > 0)
        return false;
    const znArray<znVector>& points = mesh.Points();
    znExchange::IndexTable<znExchange::Triple> pointAt(static_cast<std::size_t>(points.Size()));
    for (std::int32_t i = 0; i < points.Size(); ++i) {
        bool made = false;
        pointAt.Find(znExchange::KeyOf(points[i]), i, made);
    }
    // The outline's corners as points of the mesh, and the half-edges leaving them.
    std::vector<std::int32_t> corners;
    std::vector<const znHalfEdge*> cornerEdges;
    const znHalfEdge* first = outer->FirstHalfEdge();
    const znHalfEdge* h = first;
    do {
        const std::int32_t at = pointAt.Get(znExchange::KeyOf(h->Vertex()->Position()));
        if (at < 0) return false;
        corners.push_back(at);
        cornerEdges.push_back(h);
        h = h->Next();
    } while (h != first && h != nullptr);
    // The fan's border is the outline, so it stands for a mesh whose border runs through
    // the outline's corners alone, as a division about a centre does. A curved face's
    // mesh (a rounded shell's patch) has points of its sides between the corners, where
    // the faces beside it meet it: a fan of its corners would cut it off from them and lay
    // a flat face over its surface (the corner cells of a rounded grid, whose meshes hold
    // triangles on one point where their pieces meet, would open as shells of their own).
    // Such a mesh goes out as it is, and the read leaves out what of it has no area.
    if (!BorderOnCorners(mesh, pointAt, corners)) return false;
    // The way the mesh's runs turn, which the fan keeps whatever way the outline runs.
    const auto area = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
        return znVector::Cross(points[b] - points[a], points[c] - points[a]);
    };
    znVector turn(0.0, 0.0, 0.0);
    int start = 0, end = 0;
    for (int from = 0; mesh.NextRun(from, start, end) > 0; from = end) {
        for (int i = start + 1; i + 1 < end; ++i)
            turn = turn + area(mesh.PointRuns()[start], mesh.PointRuns()[i], mesh.PointRuns()[i + 1]);
    }
    znVector outlineTurn(0.0, 0.0, 0.0);
    for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        outlineTurn = outlineTurn + area(corners[0], corners[k], corners[k + 1]);
    if (outlineTurn * turn < 0.0) {
        std::reverse(corners.begin(), corners.end());
        std::reverse(cornerEdges.begin(), cornerEdges.end());
    }
    const auto hasArea = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
        znPolygon triangle;
        znArray<znVector> three(3);
        three[0] = points[a];
        three[1] = points[b];
        three[2] = points[c];
        triangle.Points() = three;
        const std::int32_t runs[4] = {0, 1, 2, -1};
        triangle.PointRuns() = znArray<std::int32_t>(runs, 4);
        return ReadsWhole(triangle, scale, tolerance);
    };
    // Each triangle of the fan from corners[k] turns the face's way and has area for the
    // read: the fan then covers the outline once, as its triangles sweep round that corner
    // one after another.
    const auto fansFrom = [&](const std::vector<std::int32_t>& outline, std::size_t k) {
        const std::size_t n = outline.size();
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const std::int32_t a = outline[k], b = outline[(k + i) % n], c = outline[(k + i + 1) % n];
            if (!(area(a, b, c) * turn > 0.0) || !hasArea(a, b, c)) return false;
        }
        return true;
    };
    // Drops the corners between their neighbours that make no triangle with them, a pass
    // round the outline at a time, as a linked ring; the corners kept, in turn, and in
    // gone those dropped.
    const auto between = [&](const std::vector<std::int32_t>& outline, std::vector<std::size_t>& gone) {
        const std::size_t n = outline.size();
        std::vector<std::size_t> next(n), prev(n);
        for (std::size_t k = 0; k < n; ++k) {
            next[k] = (k + 1) % n;
            prev[k] = (k + n - 1) % n;
        }
        std::size_t left = n, at = 0;
        for (bool dropped = true; dropped && left > 3;) {
            dropped = false;
            for (std::size_t step = 0, count = left; step < count && left > 3; ++step) {
                const std::int32_t before = outline[prev[at]], after = outline[next[at]];
                // Between its neighbours, not where the outline turns back along a needle.
                const znVector along = points[after] - points[before];
                const double t = ((points[outline[at]] - points[before]) * along) / (along * along);
                if ((t > 0.0 && t < 1.0) && !hasArea(before, outline[at], after)) {
                    next[prev[at]] = next[at];
                    prev[next[at]] = prev[at];
                    gone.push_back(at);
                    --left;
                    dropped = true;
                }
                at = next[at];
            }
        }
        std::vector<std::int32_t> kept;
        kept.reserve(left);
        std::size_t k = at;
        do {
            kept.push_back(outline[k]);
            k = next[k];
        } while (k != at);
        return kept;
    };
    // A face that is a triangle but for other faces' corners set into its sides (a corner a
    // file writes on the side of the face beside it) goes out as that triangle: the read
    // sets those corners in again and gives the face back as it was. A fan from one of its
    // corners keeps them, but its triangle along the short part of a side lies round the
    // side where its fan corner does, not where the face's centre does, and the read that
    // judges by that centre whether a corner beside the side would fold the piece onto
    // itself judged the reread otherwise: a slit a hundredth of a thousandth wide, its
    // corner on the side of the face beside it, opened and its save closed.
    std::ptrdiff_t from = -1;
    {
        std::vector<std::size_t> gone;
        std::vector<std::int32_t> triangle = between(corners, gone);
        // Whether a face with a surface besides this one has a corner at the vertex: the
        // faces round it, a few of them, through the half-edges leaving it.
        const auto sharedCorner = [&](std::size_t k) {
            constexpr int kMostFaces = 256;
            const znHalfEdge* start = cornerEdges[k];
            const znHalfEdge* e = start;
            for (int faces = 0; faces < kMostFaces; ++faces) {
                const znFace* other = e->Face();
                if (other != &face && other != nullptr && other->Surface() != nullptr) return true;
                e = e->Prev() != nullptr ? e->Prev()->Mate() : nullptr;
                if (e == nullptr || e == start) return false;
            }
            return false;
        };
        if (triangle.size() == 3 && !gone.empty() && std::all_of(gone.begin(), gone.end(), sharedCorner) &&
            fansFrom(triangle, 0)) {
            corners.swap(triangle);
            from = 0;
        }
    }
    // The corners where the outline turns, a few of them: a fan from a corner on a straight
    // run has a triangle along it, and each corner tried costs a look at every triangle.
    // First the first few in turn; then the few where it turns most: a face of a long side
    // with many corners along it and one far corner, as a panel has, fans from the far
    // corner alone, which may come late in turn.
    constexpr std::size_t kTries = 8;
    const auto fanFrom = [&](const std::vector<std::int32_t>& outline) -> std::ptrdiff_t {
        const std::size_t n = outline.size();
        std::vector<std::pair<double, std::size_t>> turns;
        turns.reserve(n);
        for (std::size_t k = 0; k < n; ++k) {
            const std::int32_t a = outline[(k + n - 1) % n], b = outline[k], c = outline[(k + 1) % n];
            if (!hasArea(a, b, c)) continue;
            if (turns.size() < kTries && fansFrom(outline, k)) return static_cast<std::ptrdiff_t>(k);
            turns.emplace_back(-area(a, b, c).Length2(), k);
        }
        if (turns.size() <= kTries) return -1;
        const auto most = turns.begin() + static_cast<std::ptrdiff_t>(std::min(turns.size(), 2 * kTries));
        std::partial_sort(turns.begin() + kTries, most, turns.end());
        for (auto it = turns.begin() + kTries; it != most; ++it) {
            if (fansFrom(outline, it->second)) return static_cast<std::ptrdiff_t>(it->second);
        }
        return -1;
    };
    if (from < 0) from = fanFrom(corners);
    if (from < 0) {
        std::vector<std::size_t> gone;
        corners = between(corners, gone);
        from = fanFrom(corners);
        if (from < 0) return false;
    }
    // The mesh of the fan: the outline's points alone, with their normals and texture
    // coordinates, and a triangle for each side not at the fan's corner.
    const std::size_t n = corners.size();
    znPolygon fan = mesh;
    znArray<znVector> kept(static_cast<int>(n)), normals, coords;
    const bool withNormals = mesh.Normals().Size() == points.Size();
    const bool withCoords = mesh.TexCoords().Size() == points.Size();
    if (withNormals) normals.SetSize(static_cast<int>(n));
    if (withCoords) coords.SetSize(static_cast<int>(n));
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t c = corners[(static_cast<std::size_t>(from) + k) % n];
        kept[static_cast<int>(k)] = points[c];
        if (withNormals) normals[static_cast<int>(k)] = mesh.Normals()[c];
        if (withCoords) coords[static_cast<int>(k)] = mesh.TexCoords()[c];
    }
    fan.Points() = kept;
    if (withNormals) fan.Normals() = normals;
    if (withCoords) fan.TexCoords() = coords;
    std::vector<std::int32_t> runs;
    runs.reserve(4 * (n - 2));
    for (std::size_t k = 1; k + 1 < n; ++k)
        runs.insert(runs.end(), {0, static_cast<std::int32_t>(k), static_cast<std::int32_t>(k + 1), -1});
    fan.PointRuns() = znArray<std::int32_t>(runs.data(), static_cast<int>(runs.size()));
    mesh = fan;
    return true;
}

class Exporter {
  public:
    Exporter(int divisionCount, int normals)
        : scene_(Scene()), divisionCount_(divisionCount), normals_(normals) {}

    // The export Group of a shell in its present position, one the export writes; a
    // Transform that moves it by offset where that is not zero.
    VlGroup* ExportShell(znShell* shell, NodeList& into, const znVector& offset) {
        NodeList only;
        auto* content = only.Add(new ShapeRun);
        if (shell->Shape()->Type() == ZN_KIND_SS) {
            ExportFaces(shell, *content);
        } else {
            ExportCurves(shell, *content);
        }
        content->Finish();
        VlGroup* group = nullptr;
        if (offset.Length2() > 0.0) {
            auto* transform = into.Add(new VlTransform);
            transform->translation.SetValue(VlVec3f(static_cast<float>(offset[0]),
                                                    static_cast<float>(offset[1]),
                                                    static_cast<float>(offset[2])));
            group = transform;
        } else {
            group = into.Add(new VlGroup);
        }
        only.MoveTo(group->children);
        return group;
    }

  private:
    double Scale() const { return zn_World->CurrentModel()->Scale(); }

    void AddPoints(const znVector* points, std::size_t count, ShapeRun& run) const {
        const double scale = Scale();
        std::vector<VlVec3f>& values = run.Points();
        for (std::size_t i = 0; i < count; ++i) {
            const znVector& p = points[i];
            values.emplace_back(static_cast<float>(p[0] * scale), static_cast<float>(p[1] * scale),
                                static_cast<float>(p[2] * scale));
        }
    }

    static void AddIndices(const znArray<std::int32_t>& indices, ShapeRun& run) {
        run.Indices().insert(run.Indices().end(), indices.Data(), indices.Data() + indices.Size());
    }

    void ExportFaces(znShell* shell, ShapeRun& run) {
        const ExportOptions& options = Options();
        // Room for a triangle per face, the common mesh: the lists of a large shell then
        // grow once, not by doubling through fresh pages with every value copied on.
        std::size_t faces = 0;
        for (const znFace* face = shell->FaceRing(); face != nullptr; face = face->Next())
            ++faces;
        run.Points().reserve(run.Points().size() + 3 * faces);
        if (normals_ == 1) run.Normals().reserve(run.Normals().size() + 3 * faces);
        run.Indices().reserve(run.Indices().size() + 4 * faces);
        // The normals are written smoothed, but a reader that makes its own from the
        // shell's faces needs the angle too, or the model opens again faceted.
        const float crease =
            scene_ != nullptr ? vlCreaseAngleField(scene_->GetCreaseAngle(shell)) : 0.0f;
        for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
            const znSurface* surface = face->Surface();
            if (surface == nullptr) continue;
            znPolygon mesh;
            surface->FaceTextureMesh(mesh, 1, 1, options.tessType, normals_, divisionCount_, 1,
                                     options.tolerance);
            // A face of no area carries nothing the file can hold: it is left out.
            if (!DropRunsOnOnePoint(mesh)) continue;
            if (HasSideOnOnePlace(face, Scale()) && !DropRunsOnASide(mesh, Scale())) continue;
            // A face of one triangle goes out as it is; only a division can make needles.
            if (mesh.PointRuns().Size() > 4 && !ReadsWhole(mesh, Scale(), readTolerance_))
                FannedMesh(*face, mesh, Scale(), readTolerance_);
            VlNode* material = nullptr;
            VlNode* texture = nullptr;
            if (scene_ != nullptr) {
                material = MaterialNode(scene_->GetMaterialIndex(face));
                int eachFace = 0;
                texture = TextureNode(scene_->GetTextureIndex(face, &eachFace));
            }
            ShapeRun::Piece& piece = run.Add(material, texture);
            piece.points = mesh.Points().Size();
            AddPoints(mesh.Points().Data(), static_cast<std::size_t>(mesh.Points().Size()), run);
            if (normals_ == 1) {
                piece.hasNormals = true;
                piece.normals = mesh.Normals().Size();
                for (int i = 0; i < mesh.Normals().Size(); ++i) {
                    const znVector& n = mesh.Normals()[i];
                    run.Normals().emplace_back(static_cast<float>(n[0]), static_cast<float>(n[1]),
                                               static_cast<float>(n[2]));
                }
            }
            piece.convex = (mesh.Flags() & znPolygon::kTriangles) != 0;
            piece.solid = options.solid != 1;
            piece.creaseAngle = crease;
            piece.indices = mesh.PointRuns().Size();
            AddIndices(mesh.PointRuns(), run);
            piece.texCoords = mesh.TexCoords().Size();
            for (int i = 0; i < mesh.TexCoords().Size(); ++i) {
                const znVector& t = mesh.TexCoords()[i];
                VlVec2f value;
                value.x = static_cast<float>(t[0]);
                value.y = static_cast<float>(t[1]);
                run.TexCoords().push_back(value);
            }
        }
    }

    // The edges' polylines in line sets that the import merges into the wire they were,
    // each set taking the material of its edges (vlWireLineSets.h).
    void ExportCurves(znShell* shell, ShapeRun& run) {
        const ExportOptions& options = Options();
        const auto polyline = [&](const znEdge* edge, znPolyline& out) {
            const znCurve* curve = edge->Curve();
            if (curve == nullptr) return false;
            curve->DisplayPolyline(out, options.tessType, divisionCount_, options.tolerance);
            return true;
        };
        // Edges of one material entry share a set; the entry's node is made as the sets go
        // out, in their order, as the labels of entries of one name are given.
        const auto entry = [&](const znEdge* edge) -> const void* {
            const int index = scene_ != nullptr ? scene_->GetMaterialIndex(edge) : 0;
            return reinterpret_cast<const void*>(
                static_cast<std::intptr_t>(IsMaterialEntry(index) ? index : 0));
        };
        for (const vlWireLineSet& set : vlWireLineSets(*shell, polyline, entry, Scale())) {
            VlNode* material =
                scene_ != nullptr ? MaterialNode(scene_->GetMaterialIndex(set.edge)) : nullptr;
            ShapeRun::Piece& piece = run.Add(material, nullptr);
            piece.lines = true;
            piece.points = static_cast<int>(set.points.size());
            AddPoints(set.points.data(), set.points.size(), run);
            piece.indices = static_cast<int>(set.indices.size());
            run.Indices().insert(run.Indices().end(), set.indices.begin(), set.indices.end());
        }
    }

    // A label unique in the file: the identifier, or with "_<index>" after it while
    // another node has it.
    std::string Label(const char* name, int index) {
        if (name == nullptr || *name == '\0' || IsDecimalInteger(name)) return {};
        std::string label = Identifier(name);
        while (!labels_.insert(label).second)
            label += "_" + std::to_string(index);
        return label;
    }

    // The node cached at index (null for none yet); the cache grows to hold index, which
    // the caller has checked against its table.
    static VlNode* Cached(std::vector<VlNodeRef>& cache, int index) {
        if (index >= static_cast<int>(cache.size())) cache.resize(static_cast<std::size_t>(index) + 1);
        return cache[static_cast<std::size_t>(index)].Get();
    }

    // Whether an index an element carries names a live entry (a file may say anything).
    bool IsMaterialEntry(int index) const {
        return index > 0 && index <= scene_->GetMaterialCount(zn_World->CurrentModel(), nullptr) &&
               scene_->GetMaterial(zn_World->CurrentModel(), index).FreeNext() == 0;
    }

    // The node of the entry an index names; null for none.
    VlNode* MaterialNode(int index) {
        if (index <= 0 || index > scene_->GetMaterialCount(zn_World->CurrentModel(), nullptr))
            return nullptr;
        if (VlNode* node = Cached(materials_, index)) return node;
        const znMaterial entry = scene_->GetMaterial(zn_World->CurrentModel(), index);
        if (entry.FreeNext() != 0) return nullptr;
        auto* node = new VlMaterial;
        materials_[static_cast<std::size_t>(index)] = VlNodeRef(node);
        const auto color = [](const znVector& c) {
            return VlCol(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
        };
        node->ambientIntensity.SetValue(static_cast<float>(entry.ambientIntensity));
        node->diffuseColor.SetValue(color(entry.diffuseColor));
        node->emissiveColor.SetValue(color(entry.emissiveColor));
        node->shininess.SetValue(static_cast<float>(entry.shininess));
        node->specularColor.SetValue(color(entry.specularColor));
        node->transparency.SetValue(static_cast<float>(entry.transparency));
        node->SetDefineName(Label(entry.Name(), index).c_str());
        return node;
    }

    VlNode* TextureNode(int index) {
        if (index <= 0 || index > scene_->GetTextureCount(zn_World->CurrentModel(), nullptr))
            return nullptr;
        if (VlNode* node = Cached(textures_, index)) return node;
        const znTexture entry = scene_->GetTexture(zn_World->CurrentModel(), index);
        if (entry.FreeNext() != 0) return nullptr;
        const znByteArray& data = entry.Pixels();
        const int repeatS = (entry.repeat & 1) != 0 ? kVlTrue : kVlFalse;
        const int repeatT = (entry.repeat & 2) != 0 ? kVlTrue : kVlFalse;
        VlNode* made = nullptr;
        if (entry.format == 0) {
            int sizes[3] = {};
            std::size_t start = 0;
            if (!ReadPixelHeader(data, sizes, &start)) return nullptr;
            auto* node = new VlPixelTexture;
            made = node;
            textures_[static_cast<std::size_t>(index)] = VlNodeRef(node);
            node->image.SetValue(VlImage(sizes[0], sizes[1], sizes[2], data.Data() + start));
            node->repeatS.SetValue(repeatS);
            node->repeatT.SetValue(repeatT);
        } else if (entry.format == 257) {
            const char* text = reinterpret_cast<const char*>(data.Data());
            const std::string url = znUtf16ToUtf8(
                znTextToUtf16(std::string_view(text, strnlen(text, static_cast<std::size_t>(data.Size())))));
            auto* node = new VlImageTexture;
            made = node;
            textures_[static_cast<std::size_t>(index)] = VlNodeRef(node);
            const VlString value(url.c_str());
            node->url.SetValues(1, &value);
            node->repeatS.SetValue(repeatS);
            node->repeatT.SetValue(repeatT);
        } else {
            return nullptr;
        }
        made->SetDefineName(Label(entry.Name(), index).c_str());
        return made;
    }

    znSceneAttrModule* scene_;
    int divisionCount_;
    int normals_;
    // The tolerance Open reads a file with, by which it leaves out faces without area.
    const double readTolerance_ = znEps::Current().AngleTol();
    // One node per table index, shared by every Shape that uses it; for this call only.
    std::vector<VlNodeRef> materials_{1};
    std::vector<VlNodeRef> textures_{1};
    std::unordered_set<std::string> labels_;
};

// Whether the file holds the shell's faces as its corners give them: a polygon shell's
// meshes run through its corners alone, a rounded shell's and a curve's through points
// between them too.
bool IsPolygonShell(const znShell& shell) {
    const znSs* ss = shell.SurfaceSet();
    return ss != nullptr && ss->ShapeKind() == 0;
}

}  // namespace

int vlExportShellClass(znShell* shell) {
    const znShapeElem* shape = shell != nullptr ? shell->Shape() : nullptr;
    if (shape == nullptr) return -1;
    if (shape->Type() == ZN_KIND_SS) {
        const int classification = static_cast<const znSs*>(shape)->ClassifyBoundary(nullptr);
        // A model of another scale goes out placed (vlExportVRMLFile): a shell there whose
        // sides its floats would not keep apart is left out, and the save names it.
        if (classification >= 0 && shell->Model()->Scale() != 1.0 && !vlWrittenApartWherePlaced(*shell))
            return -1;
        return classification;
    }
    // A curve shell is written edge by edge: one of a lone vertex would go out as an empty
    // group and open again as nothing, so it is left out, and the save names it.
    if (shape->Type() == ZN_KIND_CS && shell->EdgeRing() != nullptr)
        return static_cast<const znCs*>(shape)->ClassifyBoundary(nullptr, nullptr);
    return -1;
}

bool vlExportWritesShell(znShell* shell) {
    return vlExportShellClass(shell) >= 0;
}

std::unique_ptr<VlPartition> vlExportVRMLFile(const znArray<znShell*>& shells, int divisionCount,
                                              int normals) {
    std::vector<int> classes(static_cast<std::size_t>(shells.Size()));
    for (int i = 0; i < shells.Size(); ++i)
        classes[static_cast<std::size_t>(i)] = vlExportShellClass(shells[i]);
    return vlExportVRMLFile(shells, divisionCount, normals, classes);
}

std::unique_ptr<VlPartition> vlExportVRMLFile(const znArray<znShell*>& shells, int divisionCount,
                                              int normals, const std::vector<int>& classes) {
    auto partition = std::make_unique<VlPartition>();
    auto* root = new VlTransform;
    partition->AppendNode(root);
    Exporter exporter(divisionCount, normals);
    NodeList groups;
    for (int i = 0; i < shells.Size(); ++i) {
        znShell* shell = shells[i];
        if (shell == nullptr || classes[static_cast<std::size_t>(i)] < 0) continue;
        znArray<znGroup*> path;
        znMatrix placement;
        shell->GetTransform(path, &placement, nullptr);
        // A file read back into a model of another scale scales the positions but not the
        // Transforms: the shells of such a model go out placed, as they always did.
        const bool offsets = shell->Model()->Scale() == 1.0;
        const int pieces = IsPolygonShell(*shell) ? 1 : divisionCount;
        for (;;) {
            znWriteBracket bracket(shell->Model());
            // Positions far out for the shell's size go out about a place of their own,
            // which a Transform gives back: as placed, floats would set its corners on one
            // another.
            const znVector offset =
                offsets ? vlWrittenOffset(*shell, placement, pieces) : znVector(0.0, 0.0, 0.0);
            const znMatrix moved = offset.Length2() > 0.0 ? vlPlacementLess(placement, offset) : placement;
            if (MoveOnlySignsZeros(*shell, moved)) {
                PositionsAsMoved(*shell, bracket);
            } else {
                bracket.Place(shell, moved);
            }
            exporter.ExportShell(shell, groups, offset);
            bracket.TakeBack();
            if (path.Size() == 0) break;
            shell->GetPathTransform(path, path, &placement, nullptr);
            if (path.Size() == 0) break;
        }
    }
    groups.MoveTo(root->children);
    return partition;
}

void vlSetExportSolid(int solid) {
    Options().solid = solid;
}

int vlGetExportSolid() {
    return Options().solid;
}

void vlSetExportTessType(int type) {
    Options().tessType = type;
}

int vlGetExportTessType() {
    return Options().tessType;
}

void vlSetExportTolerance(double tolerance) {
    Options().tolerance = tolerance;
}

double vlGetExportTolerance() {
    return Options().tolerance;
}
