// The shared steps of the exchange formats around the kernel.
#include "znShellExchange.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "znAtValues.h"
#include "znBasic.h"
#include "znCsOp.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znReadRefusal.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace znExchange {

// ---- rebuilding shells --------------------------------------------------------------------

namespace {

znVertex* VertexOf(const znPoint* point) {
    return point != nullptr ? static_cast<znVertex*>(point->Link()) : nullptr;
}

// Whether a loop of the face runs through the vertices of ix from position on, in that
// order, from its first vertex to the end of the loop in ix.
bool MatchLoopOrder(const znFace* face, const znArray<int>& ix, int position,
                    const znArray<znPoint*>& points) {
    const auto vertexAt = [&](int i) -> const znVertex* {
        const int index = ix[i];
        return index >= 0 && index < points.Size() ? VertexOf(points[index]) : nullptr;
    };
    const znVertex* first = vertexAt(position);
    if (first == nullptr) return false;
    for (const znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
        const znHalfEdge* start = loop->FirstHalfEdge();
        if (start == nullptr) continue;
        const znHalfEdge* h = start;
        do {
            if (h->Vertex() == first) {
                const znHalfEdge* along = h->Next();
                int i = position + 1;
                while (i < ix.Size() && ix[i] >= 0 && along->Vertex() == vertexAt(i)) {
                    along = along->Next();
                    ++i;
                }
                if (i == ix.Size() || ix[i] < 0) return true;
            }
            h = h->Next();
        } while (h != start);
    }
    return false;
}

std::vector<znFace*> FacesOf(const znArray<znSurface*>& surfaces) {
    std::vector<znFace*> faces;
    for (int i = 0; i < surfaces.Size(); ++i)
        faces.push_back(static_cast<znFace*>(surfaces[i]->Link()));
    return faces;
}

// Whether the vertex joins exactly two edges, neither closing on it: the vertex Kve takes
// away, given the half-edge that follows the mate of the vertex's own.
bool JoinsTwoEdges(const znVertex* v) {
    const znHalfEdge* own = v->HalfEdge();
    if (own == nullptr || own->Edge() == nullptr || own->Mate() == nullptr) return false;
    const znHalfEdge* h = own->Mate()->Next();
    if (h == nullptr || h->Vertex() != v || h->Edge() == nullptr || h->Mate() == nullptr)
        return false;
    const znHalfEdge* around = h->Mate()->Next();
    return around != h && h->Mate()->Vertex() != v && around != nullptr &&
           h->Prev() == around->Mate();
}

[[noreturn]] void RefuseInserted(const char* unit, int line, int index) {
    const std::string which = index >= 0 ? "point " + std::to_string(index) : "a point";
    znRefuse<znErrInvFormat>(unit, line,
                             which + ", marked as a vertex the writer inserted, is no vertex "
                                     "between two edges");
}

}  // namespace

znArray<znSs*> BuildIndexedShells(const znPolygon& set, int kind, znArray<znPoint*>& points) {
    znArray<znSs*> built = Euler().BuildFromPolygonSetRecorded(set, kind, &points);
    if (built.Size() == 0)
        built = zn_World->SurfaceShapeOps()->GenerateSsFromPolygons(set, 0.0, kind,
                                                                    znIndexOut::Into(points));
    return built;
}

znFace* FindLoopFace(const znArray<int>& ix, int position, const znArray<znPoint*>& points) {
    const auto pointAt = [&](int i) -> znPoint* {
        if (i < 0 || i >= ix.Size()) return nullptr;
        const int index = ix[i];
        return index >= 0 && index < points.Size() ? points[index] : nullptr;
    };
    // The first vertex and, to tell faces apart at once, the one across from it when the
    // loop has one.
    const int across =
        position + 2 < ix.Size() && ix[position + 2] >= 0 ? position + 2 : position + 1;
    znPoint* first = pointAt(position);
    znPoint* second = pointAt(across);
    if (first == nullptr || second == nullptr) return nullptr;
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    std::vector<znFace*> candidates = FacesOf(ops.CollectCommonFaces(first, second));
    // The other sides of the loop narrow them down.
    for (int i = position + 1; candidates.size() > 1 && i + 1 < ix.Size() && ix[i + 1] >= 0; ++i) {
        znPoint* a = pointAt(i);
        znPoint* b = pointAt(i + 1);
        if (a == nullptr || b == nullptr) return nullptr;
        const std::vector<znFace*> common = FacesOf(ops.CollectCommonFaces(a, b));
        std::erase_if(candidates, [&](znFace* f) {
            return std::find(common.begin(), common.end(), f) == common.end();
        });
    }
    if (candidates.size() == 1) return candidates[0];
    if (candidates.size() != 2) return nullptr;
    if (MatchLoopOrder(candidates[1], ix, position, points)) return candidates[1];
    if (MatchLoopOrder(candidates[0], ix, position, points)) return candidates[0];
    return nullptr;
}

void RefuseRepeatedSides(const znArray<int>& runs, const char* unit, int line) {
    std::vector<std::pair<int, int>> sides;
    const auto check = [&] {
        std::sort(sides.begin(), sides.end());
        const auto twice = std::adjacent_find(sides.begin(), sides.end());
        if (twice != sides.end())
            znRefuse<znErrInvFormat>(unit, line,
                                     "a face passes twice along its side from point " +
                                         std::to_string(twice->first) + " to point " +
                                         std::to_string(twice->second));
        sides.clear();
    };
    int first = -1;
    int previous = -1;
    for (std::int32_t i = 0; i < runs.Size(); ++i) {
        const int index = runs[i];
        if (index < 0) {
            if (first >= 0) sides.emplace_back(previous, first);
            check();
            first = -1;
            continue;
        }
        if (first < 0) {
            first = index;
        } else {
            sides.emplace_back(previous, index);
        }
        previous = index;
    }
    if (first >= 0) sides.emplace_back(previous, first);
    check();
}

void RemoveInsertedVertices(const std::vector<int>& indices, const znArray<znPoint*>& points,
                            const char* unit, int line, bool keepDirection) {
    std::vector<znVertex*> vertices;
    std::unordered_set<const znVertex*> seen;
    for (const int index : indices) {
        znVertex* v = index >= 0 && index < points.Size() ? VertexOf(points[index]) : nullptr;
        if (v == nullptr || !JoinsTwoEdges(v)) RefuseInserted(unit, line, index);
        if (seen.insert(v).second) vertices.push_back(v);
    }
    for (znVertex* v : vertices) {
        // Removing one can leave another on an edge that closes on it.
        if (!JoinsTwoEdges(v)) RefuseInserted(unit, line, -1);
        // Kve keeps the edge of the other half-edge, running from the far end of the one
        // it takes away; kept running on as both ran, the edge that runs into the vertex
        // is the one that goes.
        znHalfEdge* away = v->HalfEdge()->Mate()->Next();
        if (keepDirection && away->Edge()->SecondHalfEdge() != away &&
            v->HalfEdge()->Edge()->SecondHalfEdge() == v->HalfEdge())
            away = v->HalfEdge();
        Euler().Kve(away, nullptr);
    }
}

namespace {

// A half-edge leaving the vertex along an opening of its shell (a face without a surface);
// null for a vertex closed round by faces.
znHalfEdge* FreeSideFrom(znVertex* v) {
    znHalfEdge* first = v->HalfEdge();
    if (first == nullptr) return nullptr;
    znHalfEdge* h = first;
    do {
        if (h->Face() != nullptr && h->Face()->Surface() == nullptr) return h;
        h = h->Mate()->Next();
    } while (h != first);
    return nullptr;
}

}  // namespace

void JoinPinchedPoints(const std::vector<std::vector<std::int32_t>>& groups,
                       const znArray<znPoint*>& points) {
    for (const std::vector<std::int32_t>& group : groups) {
        std::vector<znVertex*> vertices;
        for (const std::int32_t index : group) {
            if (index >= 0 && index < points.Size()) vertices.push_back(VertexOf(points[index]));
        }
        if (vertices.empty() || vertices.front() == nullptr) continue;
        znVertex* keep = vertices.front();
        for (std::size_t k = 1; k < vertices.size(); ++k) {
            znVertex* other = vertices[k];
            if (other == nullptr || other == keep || other->Shell() != keep->Shell()) continue;
            znHalfEdge* a = FreeSideFrom(keep);
            znHalfEdge* d = FreeSideFrom(other);
            if (a == nullptr || d == nullptr) continue;
            // An edge of no length from one to the other across their openings, which are
            // one face by then, and the edge taken away joining its ends: as sewing joins
            // the ends of the edges it sews.
            if (a->Loop() == d->Loop()) {
                Euler().Mef(a, d, nullptr);
            } else {
                if (a->Face() != d->Face()) Euler().Kfmrh(a->Face(), d->Loop());
                Euler().Mekr(a, d, nullptr);
            }
            znHalfEdge* u = d->Prev();
            Euler().Jvke(u->Mate(), u);
        }
    }
}

namespace {

// The half-edge from one vertex to the other along an opening of their shell; null where
// there is none.
znHalfEdge* FreeSideBetween(znVertex* from, znVertex* to) {
    znHalfEdge* first = from != nullptr ? from->HalfEdge() : nullptr;
    if (first == nullptr || to == nullptr) return nullptr;
    znHalfEdge* h = first;
    do {
        if (h->Face() != nullptr && h->Face()->Surface() == nullptr && h->Next()->Vertex() == to)
            return h;
        h = h->Mate()->Next();
    } while (h != first);
    return nullptr;
}

}  // namespace

void SewBridges(const std::vector<std::array<std::int32_t, 4>>& bridges,
                const znArray<znPoint*>& points) {
    znArray<znHalfEdge*> firsts, seconds;
    const auto vertexAt = [&](std::int32_t i) {
        return i >= 0 && i < points.Size() ? VertexOf(points[i]) : nullptr;
    };
    for (const std::array<std::int32_t, 4>& bridge : bridges) {
        znHalfEdge* a = FreeSideBetween(vertexAt(bridge[0]), vertexAt(bridge[1]));
        znHalfEdge* b = FreeSideBetween(vertexAt(bridge[2]), vertexAt(bridge[3]));
        // A set the builder did not take was sewn by the generator, which may have
        // joined the two already.
        if (a == nullptr || b == nullptr || a->Edge() == b->Edge()) continue;
        firsts.Append(a);
        seconds.Append(b);
    }
    if (firsts.Size() > 0) zn_World->SurfaceShapeOps()->PairAndSew(firsts, seconds);
}

void RoundZentracShell(znShell* shell, int mode) {
    if (mode != 1 && mode != 2) return;
    znSs* ss = shell->SurfaceSet();
    if (ss == nullptr) return;
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    if (mode == 1) {
        ops.RoundShell(ss);
        return;
    }
    znSs* copy = ops.CopyShell(ss);
    ops.RoundShell(copy);
    ops.LinkRoundShell(ss, copy);
    if (znSceneAttrModule* scene = Scene()) {
        const int hidden = scene->GetVisibilityOff(shell);
        scene->SetVisibilityOff(shell, 1);
        scene->SetVisibilityOff(copy->Shell(), hidden);
    }
}

// ---- keeping edges apart ------------------------------------------------------------------

void SetTemporaryInt(znElem* element, const char* name, int value) {
    const znAtDataPtr mark(new znAtInt(name));
    const std::int32_t v = value;
    mark->SetValues(&v, 1);
    element->SetAttr(mark.Get(), 0);
}

namespace {

// Calls fn for the faces of listed in their order, then for the shell's others in ring
// order: the order in which a file lists the shell's faces, where it is not the ring's.
template <class Fn>
void ForEachFaceListed(znShell* shell, const std::vector<znFace*>& listed, Fn&& fn) {
    std::unordered_set<const znFace*> taken(listed.begin(), listed.end());
    for (znFace* face : listed)
        fn(face);
    for (znFace* face = shell->FaceRing(); face != nullptr; face = face->Next()) {
        if (taken.count(face) == 0) fn(face);
    }
}

}  // namespace

std::vector<znVertex*> RingOfVertices(const znShell* shell) {
    std::vector<znVertex*> ring;
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        ring.push_back(v);
    return ring;
}

std::vector<znVertex*> VerticesByPosition(znShell* shell, const char* markName,
                                          const std::function<znVector(const znVector&)>& written,
                                          const std::vector<znEdge*>& edges,
                                          const std::vector<znVertex*>& own,
                                          const std::vector<znFace*>& listed) {
    // The sort compares each vertex many times: its position is fetched from the kernel
    // once and sorted beside it.
    struct Placed {
        znVector position;
        znVertex* vertex;
        // 0 for a vertex of the shell's own; for one the writer made, its place in a walk
        // of the faces (ring order, each loop from its first half-edge), which a file
        // keeps, after it those no face passes, by id.
        std::int64_t made;
    };
    std::unordered_map<const znVertex*, std::int64_t> met;
    for (std::size_t k = 0; markName != nullptr && k < edges.size(); ++k) {
        for (const znHalfEdge* h : {edges[k]->FirstHalfEdge(), edges[k]->SecondHalfEdge()}) {
            if (h != nullptr && h->Vertex()->GetAttr(markName))
                met.emplace(h->Vertex(), static_cast<std::int64_t>(met.size()) + 1);
        }
    }
    if (markName != nullptr && edges.empty()) {
        ForEachFaceListed(shell, listed, [&](const znFace* face) {
            ForEachLoop(face, [&](const znLoop* loop) {
                const znHalfEdge* first = loop->FirstHalfEdge();
                const znHalfEdge* h = first;
                while (h != nullptr) {
                    if (h->Vertex()->GetAttr(markName))
                        met.emplace(h->Vertex(), static_cast<std::int64_t>(met.size()) + 1);
                    h = h->Next();
                    if (h == first) break;
                }
            });
        });
    }
    std::vector<Placed> placed;
    const auto place = [&](znVertex* v) {
        std::int64_t made = 0;
        if (markName != nullptr && v->GetAttr(markName)) {
            const auto found = met.find(v);
            made = found != met.end() ? found->second : (std::int64_t{1} << 40) + v->Id();
        }
        placed.push_back({written ? written(v->Position()) : v->Position(), v, made});
    };
    for (znVertex* v : own)
        place(v);
    for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
        if (own.empty() || (markName != nullptr && v->GetAttr(markName))) place(v);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        const znVector& p = a.position;
        const znVector& q = b.position;
        if (p[0] != q[0]) return p[0] < q[0];
        if (p[1] != q[1]) return p[1] < q[1];
        if (p[2] != q[2]) return p[2] < q[2];
        return a.made < b.made;
    });
    std::vector<znVertex*> vertices;
    vertices.reserve(placed.size());
    for (const Placed& p : placed) vertices.push_back(p.vertex);
    return vertices;
}

void InsertVertex(znEdge* edge, double t, const char* markName) {
    znHalfEdge* first = edge->FirstHalfEdge();
    znVector position =
        t == 0.0 ? first->Vertex()->Position() : edge->SecondHalfEdge()->Vertex()->Position();
    if (const znCurve* curve = edge->Curve(); curve != nullptr && !curve->IsOwned())
        curve->Evaluate(t, &position, nullptr, nullptr);
    znPoint point;
    point.SetPosition(position, 0.0);
    Euler().Mve(first, &point);
    SetTemporaryInt(first->Vertex(), markName, 1);
}

namespace {

// Whether the edge's two half-edges make a loop of a face on their own.
bool IsLoneLoop(const znEdge* edge) {
    const znHalfEdge* a = edge->FirstHalfEdge();
    const znHalfEdge* b = edge->SecondHalfEdge();
    return a->Next() == b && b->Next() == a && a->Loop() != nullptr && a->Loop()->Face() != nullptr;
}

}  // namespace

bool MayHaveAmbiguousEdges(const znShell* shell) {
    std::vector<std::pair<const znVertex*, const znVertex*>> ends;
    const std::less<const znVertex*> before;
    for (const znEdge* edge = shell->EdgeRing(); edge != nullptr; edge = edge->Next()) {
        const znHalfEdge* a = edge->FirstHalfEdge();
        const znHalfEdge* b = edge->SecondHalfEdge();
        if (a == nullptr || b == nullptr || (a->Next() == b && b->Next() == a)) return true;
        const znVertex* u = a->Vertex();
        const znVertex* v = b->Vertex();
        if (u == v || u->Point() == nullptr || v->Point() == nullptr) return true;
        ends.emplace_back(std::min(u, v, before), std::max(u, v, before));
    }
    std::sort(ends.begin(), ends.end(), [&](const auto& p, const auto& q) {
        return before(p.first, q.first) || (p.first == q.first && before(p.second, q.second));
    });
    return std::adjacent_find(ends.begin(), ends.end()) != ends.end();
}

int SplitAmbiguousEdges(znShell* shell, const char* markName, bool pairs, const std::vector<znFace*>& listed) {
    // The edges in the order a walk of the faces meets them (the file's order of the faces,
    // else ring order; each face's loops as the writers write them, each from its first
    // half-edge), then those no face holds:
    // the faces and the loops' starts are what a file keeps, so that the shell read from
    // the file is split alike and its save gives the same points. Each is split where the
    // walk first leaves it.
    struct Met {
        znEdge* edge;
        double t;  // the end the walk leaves it from
        bool closing = false;  // the edge closes on one vertex: split at both ends
    };
    std::vector<Met> met;
    std::unordered_set<const znEdge*> seen;
    // Where each loop starts, as its first corner and the corner after it: a split may
    // move a loop's first half-edge onto the vertex it made, which a reader takes away. A
    // loop that passes from the one to the other more than once (over two edges of a pair
    // this very split tells apart) keeps its corners from the start on as well, by which
    // its start is told from the other passes: found by the pair alone, the loop would
    // start at whichever pass its ring now meets first, and every save would start it at
    // the other.
    struct Start {
        znLoop* loop;
        const znVertex* from;
        const znVertex* to;
        std::size_t corner = 0;  // its corners in corners from there, where it keeps them
        std::size_t count = 0;
    };
    std::vector<Start> starts;
    std::vector<const znVertex*> corners;
    ForEachFaceListed(shell, listed, [&](const znFace* face) {
        ForEachLoop(face, [&](const znLoop* loop) {
            const znHalfEdge* first = loop->FirstHalfEdge();
            if (first != nullptr && first->Next() != nullptr)
                starts.push_back({const_cast<znLoop*>(loop), first->Vertex(), first->Next()->Vertex(), 0, 0});
            int passes = 0;
            const znHalfEdge* h = first;
            while (h != nullptr) {
                znEdge* e = h->Edge();
                if (e != nullptr && seen.insert(e).second)
                    met.push_back({e, h == e->FirstHalfEdge() ? 0.0 : 1.0});
                if (h->Next() != nullptr && h->Vertex() == first->Vertex() &&
                    h->Next()->Vertex() == first->Next()->Vertex())
                    ++passes;
                h = h->Next();
                if (h == first) break;
            }
            if (passes > 1) {
                starts.back().corner = corners.size();
                h = first;
                do {
                    corners.push_back(h->Vertex());
                    h = h->Next();
                } while (h != nullptr && h != first);
                starts.back().count = corners.size() - starts.back().corner;
            }
        });
    });
    for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
        if (seen.insert(e).second) met.push_back({e, 0.0});
    }
    // Which edges a file could not tell apart, judged before any is split: a split edge
    // no longer joins the vertices the others of its pair join.
    std::vector<Met> split;
    for (const Met& m : met) {
        znEdge* e = m.edge;
        if (e->FirstHalfEdge() == nullptr || e->SecondHalfEdge() == nullptr) continue;
        if (e->FirstHalfEdge()->Vertex() == e->SecondHalfEdge()->Vertex()) {
            split.push_back({e, m.t, true});
            continue;
        }
        const znArray<znCurve*> between = zn_World->SurfaceShapeOps()->GetEdgesBetween(
            e->FirstHalfEdge()->Vertex()->Point(), e->SecondHalfEdge()->Vertex()->Point());
        if (between.Size() == 0) continue;
        if (between.Size() == 1 && !IsLoneLoop(static_cast<znEdge*>(between[0]->Link()))) continue;
        if (!pairs && between.Size() > 1) continue;
        split.push_back(m);
    }
    int inserted = 0;
    for (const Met& m : split) {
        if (m.closing) {
            // The end the walk leaves from first, so that the vertices made follow the
            // walk in the order made.
            InsertVertex(m.edge, m.t, markName);
            InsertVertex(m.edge, 1.0 - m.t, markName);
            inserted += 2;
        } else {
            InsertVertex(m.edge, m.t, markName);
            ++inserted;
        }
    }
    // Each loop from its corner again: at the half-edge leaving its first vertex whose
    // next vertex not made here is the one that came after it.
    for (const Start& start : starts) {
        if (inserted == 0) break;
        znHalfEdge* first = start.loop->FirstHalfEdge();
        // The corners of the loop from h on, the vertices made here passed over, are the
        // corners it had from its start.
        const auto runsAsBefore = [&](const znHalfEdge* h) {
            const znHalfEdge* at = h;
            for (std::size_t k = start.corner; k < start.corner + start.count; ++k) {
                const znVertex* corner = corners[k];
                while (at->Vertex() != corner && at->Vertex()->GetAttr(markName)) {
                    at = at->Next();
                    if (at == h) return false;
                }
                if (at->Vertex() != corner) return false;
                at = at->Next();
            }
            return true;
        };
        znHalfEdge* h = first;
        do {
            const znHalfEdge* next = h->Next();
            while (next != h && next->Vertex()->GetAttr(markName) && next->Vertex() != start.to)
                next = next->Next();
            if (h->Vertex() == start.from && next->Vertex() == start.to &&
                (start.count == 0 || runsAsBefore(h))) {
                if (h != first) zn_World->Basic()->Mrkhflp(h);
                break;
            }
            h = h->Next();
        } while (h != first);
    }
    return inserted;
}

// ---- shells a reader makes without a point list ---------------------------------------------

znArray<znSs*> BuildIndexedShells(const znPolygon& set, int kind) {
    znArray<znSs*> built = Euler().BuildFromPolygonSetRecorded(set, kind, nullptr);
    if (built.Size() == 0)
        built = zn_World->SurfaceShapeOps()->GenerateSsFromPolygons(set, 0.0, kind,
                                                                    znIndexOut::None());
    return built;
}

znArray<znCs*> BuildIndexedCurveShells(const znPolyline& set, int kind,
                                       znArray<znPoint*>& points) {
    znArray<znCs*> built = Euler().BuildFromPolylineSet(set, kind, &points);
    if (built.Size() == 0)
        built = zn_World->CurveShapeOps()->MakeCsFromPolylines(set, 0.0, kind, &points);
    return built;
}

void ScaleShellsMadeAfter(znModel* model, int counter, double factor) {
    if (factor == 1.0) return;
    for (znShell* s = model->FirstShell(); s != nullptr; s = s->Next()) {
        if (s->Id() > counter) Euler().ScaleShell(s, znVector(0.0, 0.0, 0.0), factor);
    }
}

}  // namespace znExchange
