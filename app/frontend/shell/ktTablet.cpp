#include "ktTablet.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>

#include "ktMeshWalk.h"
#include "SafeFiles.h"
#include "ktScene.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr int kExtent = 10000;
// The status of a stroke tool whose edit the kernel refused.
constexpr int kRefused = 40;

znVector PositionOf(const TabletPoint& p) { return znVector(p.x, p.y, p.z); }

bool IsNeighbour(const znVertex* a, const znVertex* b) {
    for (const znHalfEdge* s : ktmesh::Spokes(a))
        if (s->Mate()->Vertex() == b) return true;
    return false;
}

const znEdge* EdgeBetween(const znVertex* a, const znVertex* b) {
    for (const znHalfEdge* s : ktmesh::Spokes(a))
        if (s->Mate()->Vertex() == b) return s->Edge();
    return nullptr;
}

void AddOnce(ktElemList& list, znElem* elem) {
    if (elem != nullptr && std::find(list.begin(), list.end(), elem) == list.end()) list.push_back(elem);
}

void MoveBy(znVertex* v, const znVector& offset) { zn_World->SurfaceShapeOps()->MoveVertex(v->Point(), offset, 0); }

std::vector<znHalfEdge*> LoopOf(const znFace* face) {
    std::vector<znHalfEdge*> loop;
    const znLoop* outer = face != nullptr ? face->OuterLoop() : nullptr;
    znHalfEdge* first = outer != nullptr ? outer->FirstHalfEdge() : nullptr;
    if (first == nullptr) return loop;
    znHalfEdge* h = first;
    do {
        loop.push_back(h);
        h = h->Next();
    } while (h != first);
    return loop;
}

// The vertex path a stroke is turned into, and the walk between its vertices.
class StrokePath {
  public:
    explicit StrokePath(int divide) : divide_(divide) {}

    // The corner of the face nearest to q joins the path; with divide it moves onto q. A
    // point inside the stroke (first 0) adds nothing to an empty path or one that ends there.
    void Snap(const TabletPoint& point, int first) {
        znVertex* nearest = nullptr;
        double best = 0.0;
        const znVector q = PositionOf(point);
        for (znHalfEdge* h : LoopOf(point.Face())) {
            const double d = (h->Vertex()->Position() - q).Length2();
            if (nearest == nullptr || d < best) {
                nearest = h->Vertex();
                best = d;
            }
        }
        if (nearest == nullptr) return;
        if (first == 0 && (vertices_.empty() || vertices_.back() == nearest)) return;
        if (divide_ == 1) MoveBy(nearest, q - nearest->Position());
        if (vertices_.empty() || vertices_.back() != nearest) vertices_.push_back(nearest);
    }

    std::vector<znVertex*>& Vertices() { return vertices_; }

    // Steps from each path vertex towards the next one over the corner diagonal whose
    // middle is nearest to it, until they are neighbours; a step back onto a vertex met
    // already gives the pair up.
    void Walk() {
        std::vector<znVertex*> visited;
        for (std::size_t i = 0; i + 1 < vertices_.size(); ++i) {
            znVertex* a = vertices_[i];
            znVertex* b = vertices_[i + 1];
            if (a == b || IsNeighbour(a, b)) {
                visited.clear();
                continue;
            }
            znVertex* y = nullptr;
            znVertex* z = nullptr;
            double best = 0.0;
            for (znHalfEdge* e : ktmesh::Spokes(a)) {
                znVertex* cy = e->Mate()->Vertex();
                znVertex* cz = e->Prev()->Vertex();
                const double d = ((cy->Position() + cz->Position()) * 0.5 - b->Position()).Length2();
                if (y == nullptr || d < best) {
                    y = cy;
                    z = cz;
                    best = d;
                }
            }
            if (y == nullptr) {
                visited.clear();
                continue;
            }
            const znVector yz = z->Position() - y->Position();
            const double length2 = yz.Length2();
            double t = length2 > 0.0 ? yz * (a->Position() - y->Position()) / length2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const znVector foot = y->Position() + yz * t;
            znVertex* v = t >= 0.5 ? z : y;
            if (std::find(visited.begin(), visited.end(), v) != visited.end()) {
                visited.clear();
                continue;
            }
            if (divide_ == 1) MoveBy(v, foot - v->Position());
            vertices_.insert(vertices_.begin() + static_cast<std::ptrdiff_t>(i) + 1, v);
            visited.push_back(v);
        }
    }

    // The edges joining neighbouring path vertices, each once, after those in result.
    void AddEdges(ktElemList& result) const {
        for (std::size_t i = 0; i + 1 < vertices_.size(); ++i) {
            const znEdge* e = EdgeBetween(vertices_[i], vertices_[i + 1]);
            if (e != nullptr) AddOnce(result, const_cast<znEdge*>(e));
        }
    }

  private:
    int divide_;
    std::vector<znVertex*> vertices_;
};

// Splits the edge of the face that q sees under the widest angle at a new vertex at q.
znVertex* SplitEdgeAt(const TabletPoint& point) {
    const znVector q = PositionOf(point);
    znHalfEdge* widest = nullptr;
    double best = 0.0;
    for (znHalfEdge* h : LoopOf(point.Face())) {
        znVector u = h->Vertex()->Position() - q;
        znVector v = h->Next()->Vertex()->Position() - q;
        u.Normalize(0.0);
        v.Normalize(0.0);
        const double cosine = u * v;
        if (widest == nullptr || cosine < best) {
            widest = h;
            best = cosine;
        }
    }
    if (widest == nullptr) return nullptr;
    const znPoint p = ktmesh::PointAt(q);
    Euler().Mve(widest, &p);
    return widest->Vertex();
}

// Joins v to every corner of its faces that is not its neighbour yet, so that each face
// round it becomes a fan of triangles at v.
void Fan(znVertex* v) {
    for (bool joined = true; joined;) {
        joined = false;
        for (znHalfEdge* spoke : ktmesh::Spokes(v)) {
            const std::vector<znHalfEdge*> loop = LoopOf(spoke->Face());
            if (spoke->Loop() != spoke->Face()->OuterLoop()) continue;
            for (znHalfEdge* corner : loop) {
                if (corner->Vertex() == v || IsNeighbour(v, corner->Vertex())) continue;
                Euler().Mef(spoke, corner, nullptr);
                joined = true;
                break;
            }
            if (joined) break;
        }
    }
}

// A new vertex at the point, joined to every corner of its face.
znVertex* MedianVertex(const TabletPoint& point) {
    const std::vector<znHalfEdge*> loop = LoopOf(point.Face());
    if (loop.empty()) return nullptr;
    const znPoint p = ktmesh::PointAt(PositionOf(point));
    Euler().Mev(loop.front(), &p, nullptr);
    znVertex* median = loop.front()->Prev()->Vertex();
    Fan(median);
    return median;
}

}  // namespace

znFace* TabletPoint::Face() const {
    const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model == nullptr || model->ElementTable() == nullptr || face == 0) return nullptr;
    return static_cast<znFace*>(model->ElementTable()->Find(ZN_KIND_FACE, face));
}

ktPenPosition ktTabletMap(int displayTablet, const platform::TabletPacket& p) {
    if (displayTablet == 0)
        return {p.windowWidth * p.x / kExtent, p.windowHeight - p.windowHeight * p.y / kExtent};
    return {p.x * 1024 / kExtent - p.windowLeft, (kExtent - p.y) * 768 / kExtent - p.windowTop};
}

void ktTabletState::OnPacket(const platform::TabletPacket& packet) {
    pen = ktTabletMap(displayTablet, packet);
    if (packet.pressure == 0) {
        newStroke = 1;
        firstCorner = 1;
        return;
    }
    if (rectangleMode != 0) {
        if (firstCorner != 0) {
            corners[0] = pen.x;
            corners[1] = pen.y;
            firstCorner = 0;
        }
        corners[2] = pen.x;
        corners[3] = pen.y;
        return;
    }
    if (newStroke != 0) {
        samples.clear();
        newStroke = 0;
    }
    if (!samples.empty() && samples.back().x == pen.x && samples.back().y == pen.y)
        samples.back().pressure = packet.pressure;
    else
        samples.push_back({pen.x, pen.y, packet.pressure});
}

void ktTabletState::SetRectangleMode(int on) {
    if (on != 0) samples.clear();
    rectangleMode = on != 0 ? 1 : 0;
}

void ktTabletState::AddStroke(const std::vector<TabletPoint>& points) {
    strokes.insert(strokes.end(), points.begin(), points.end());
    lengths.push_back(static_cast<int>(points.size()));
}

void ktTabletState::DropLastStroke() {
    if (lengths.empty()) return;
    const std::size_t n = static_cast<std::size_t>(std::max(lengths.back(), 0));
    strokes.resize(strokes.size() - std::min(n, strokes.size()));
    lengths.pop_back();
}

void ktTabletState::ClearStrokes() {
    strokes.clear();
    lengths.clear();
}

// ---- stroke tools ----------------------------------------------------------------------

int ktStrokeTool::Reset(ktScene* scene) {
    ktModelingCommand::Init();
    scene_ = scene;
    return 0;
}

int ktStrokeTool::RunInStep(const ktElemList* selection, ktElemList& out,
                            const std::function<void(ktElemList&)>& work) {
    ktElemList result;
    if (selection != nullptr) result = *selection;
    const int r = RunGuarded(kRefused, [&] {
        if (ktmesh::BeginEdit(*this) != 0) return status_ = 11;
        work(result);
        ktmesh::EndPairs(*this, true);
        CloseHistoryStep();
        changed_ = 1;
        return status_ = 0;
    });
    if (r == 0) out.insert(out.end(), result.begin(), result.end());
    return r;
}

int ktStrokeTool::RunOnStrokes(
    std::vector<TabletPoint>& strokes, std::vector<int>& lengths, const ktElemList* selection, ktElemList& out,
    const std::function<void(const std::vector<TabletPoint>&, ktElemList&)>& each) {
    const int r = RunInStep(selection, out, [&](ktElemList& result) {
        std::size_t at = 0;
        for (int length : lengths) {
            const std::size_t n = static_cast<std::size_t>(std::max(length, 0));
            if (n > 0 && at + n <= strokes.size())
                each(std::vector<TabletPoint>(strokes.begin() + static_cast<std::ptrdiff_t>(at),
                                              strokes.begin() + static_cast<std::ptrdiff_t>(at + n)),
                     result);
            at += n;
        }
    });
    if (r != 0) return r;
    strokes.clear();
    lengths.clear();
    return 0;
}

int TabletStrokeCommand::Get3DPoints(std::vector<TabletSample>& samples, std::vector<TabletPoint>& out) {
    std::vector<TabletPoint> found;
    ktElemList none;
    const int r = RunInStep(nullptr, none, [&](ktElemList&) {
        if (scene_ == nullptr) return;
        znVector eye;
        scene_->GetEyePoint(eye);
        for (const TabletSample& s : samples) {
            const std::unique_ptr<znArray<znElem*>> hits(scene_->Pick(ZN_KIND_FACE, s.x, s.y, 1, 1));
            if (hits == nullptr || hits->Size() == 0) continue;
            const auto* face = static_cast<const znFace*>((*hits)[0]);
            znVector near;
            if (face->Surface() == nullptr || scene_->Unproject(s.x, s.y, near) != 0) continue;
            // The mesh the face is drawn with: the kernel's face mesh takes no inner loops.
            znPolygon mesh;
            ktScene::FaceDisplayMesh(*face, mesh);
            znArray<znVector> crossings;
            mesh.IntersectLine(crossings, eye, near, nullptr);
            if (crossings.Size() == 0) continue;
            const znVector& q = crossings[0];
            found.push_back({q.GetX(), q.GetY(), q.GetZ(), s.pressure, face->Id()});
        }
    });
    if (r == 0) out.insert(out.end(), found.begin(), found.end());
    samples.clear();
    return r;
}

int TabletStrokeCommand::DivLine(std::vector<TabletPoint>& strokes, std::vector<int>& lengths, int divide,
                                 const ktElemList* selection, ktElemList& out) {
    return RunOnStrokes(strokes, lengths, selection, out,
                        [divide](const std::vector<TabletPoint>& stroke, ktElemList& result) {
                            StrokePath path(divide);
                            path.Snap(stroke.front(), 1);
                            for (std::size_t k = 1; k + 1 < stroke.size(); ++k)
                                if (stroke[k].face != stroke[k + 1].face) path.Snap(stroke[k], 0);
                            if (stroke.size() > 1) path.Snap(stroke.back(), 1);
                            path.Walk();
                            path.AddEdges(result);
                        });
}

int MedianDivLineCommand::DivLineMed(std::vector<TabletPoint>& strokes, std::vector<int>& lengths,
                                     const ktElemList* selection, ktElemList& out) {
    return RunOnStrokes(strokes, lengths, selection, out, [](const std::vector<TabletPoint>& stroke, ktElemList& result) {
        StrokePath path(1);
        std::vector<znVertex*>& vertices = path.Vertices();
        // The first place waits for the median vertex of the first face.
        vertices.push_back(nullptr);
        int left[2] = {0, 0};  // the faces left at the last two changes, latest first
        for (std::size_t k = 1; k + 1 < stroke.size(); ++k) {
            const int from = stroke[k].face;
            const int to = stroke[k + 1].face;
            if (from == to) continue;
            // Back over the edge it has just crossed: no second vertex there.
            const bool recrossing = (from == left[0] && to == left[1]) || (from == left[1] && to == left[0]);
            if (!recrossing) {
                if (znVertex* v = SplitEdgeAt(stroke[k])) vertices.push_back(v);
            }
            left[1] = left[0];
            left[0] = from;
        }
        vertices.front() = MedianVertex(stroke.front());
        if (stroke.back().face != stroke.front().face)
            if (znVertex* v = MedianVertex(stroke.back())) vertices.push_back(v);
        std::erase(vertices, nullptr);
        for (std::size_t i = 1; i + 1 < vertices.size(); ++i) Fan(vertices[i]);
        path.Walk();
        path.AddEdges(result);
    });
}

int ConnectedEdgeCommand::GetConnectedEdge(const ktElemList* selection, ktElemList& out) {
    return RunInStep(selection, out, [selection](ktElemList& result) {
        if (selection == nullptr) return;
        for (znElem* elem : *selection) {
            if (elem == nullptr || elem->Type() != ZN_KIND_EDGE) continue;
            const auto* edge = static_cast<const znEdge*>(elem);
            for (const znHalfEdge* h : {edge->FirstHalfEdge(), edge->SecondHalfEdge()}) {
                if (h == nullptr) continue;
                for (znHalfEdge* s : ktmesh::Spokes(h->Next()->Vertex())) AddOnce(result, s->Edge());
            }
        }
    });
}

// ---- the edge-selection file ------------------------------------------------------------

namespace ktEdgeFile {

namespace {

const znShell* FirstShell() {
    const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    return model != nullptr ? model->FirstShell() : nullptr;
}

}  // namespace

std::vector<int> Positions(const ktElemList& edges) {
    std::vector<int> positions;
    const znShell* shell = FirstShell();
    if (shell == nullptr) return positions;
    int index = 0;
    for (const znEdge* e = shell->EdgeRing(); e != nullptr && positions.size() < edges.size(); e = e->Next()) {
        if (std::find(edges.begin(), edges.end(), e) != edges.end()) positions.push_back(index);
        ++index;
    }
    return positions;
}

ktElemList EdgesAt(const std::vector<int>& positions) {
    ktElemList edges;
    const znShell* shell = FirstShell();
    if (shell == nullptr) return edges;
    std::size_t next = 0;
    int index = 0;
    for (znEdge* e = shell->EdgeRing(); e != nullptr && next < positions.size(); e = e->Next()) {
        if (index == positions[next]) {
            edges.push_back(e);
            ++next;
        }
        ++index;
    }
    return edges;
}

bool Write(const char* path, const std::vector<int>& positions) {
    // Replaced only once every byte is written, as every save is: a full disk or a
    // device under the name keeps what was there and says the file cannot be written.
    std::string text;
    for (int p : positions) text += std::to_string(p) + "\n";
    platform::ReplacementFile file;
    return file.Open(path) && platform::WriteAll(file.Descriptor(), text.data(), text.size()) &&
           file.Commit();
}

bool Read(const char* path, std::vector<int>& positions) {
    // A regular file only: a pipe under the name would hold the window until it is fed.
    platform::InputFile file;
    std::vector<char> bytes;
    if (!file.Open(path) || !file.ReadAll(bytes)) return false;
    // The numbers in order up to the first that is not one, as the file was always read.
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    for (;;) {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r'))
            ++at;
        int p = 0;
        const auto [next, error] = std::from_chars(at, end, p);
        if (error != std::errc()) break;
        positions.push_back(p);
        at = next;
    }
    return true;
}

}  // namespace ktEdgeFile
