// Element collections: faces, edges and vertices around the given ones, named by their
// geometry elements. Only the topology is read; repeats are kept out with temporary marks
// on the owners that go again before the call returns.
#include <vector>

#include "znAtValues.h"
#include "znCurve.h"
#include "znPoint.h"
#include "znSsOp0.h"
#include "znSsOp0Walk.h"
#include "znSurface.h"
#include "znWorld.h"

using znSsOp0Walk::CheckAll;
using znSsOp0Walk::EdgeOf;
using znSsOp0Walk::FaceOf;
using znSsOp0Walk::ForEachLoopHalfEdge;
using znSsOp0Walk::ForEachOutgoing;
using znSsOp0Walk::VertexOf;

namespace {

// The half-edges leaving the points' vertices, vertex by vertex in turn order.
template <class Fn>
void AroundVertices(const znArray<znPoint*>& points, Fn&& fn) {
    for (std::int32_t i = 0; i < points.Size(); ++i)
        ForEachOutgoing(VertexOf(points[i]), fn);
}

// The two half-edges of each curve's edge, the first first.
template <class Fn>
void BesideEdges(const znArray<znCurve*>& curves, Fn&& fn) {
    for (std::int32_t i = 0; i < curves.Size(); ++i) {
        const znEdge* e = EdgeOf(curves[i]);
        for (znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()})
            if (h != nullptr) fn(h);
    }
}

// The half-edges of the loops of each surface's face.
template <class Fn>
void AlongFaces(const znArray<znSurface*>& surfaces, Fn&& fn) {
    for (std::int32_t i = 0; i < surfaces.Size(); ++i)
        ForEachLoopHalfEdge(FaceOf(surfaces[i]), fn);
}

// The answer of one query: the geometry of each owner the first time it is offered. The
// owners carry a mark under a fresh temporary name while they are listed; the marks go
// when the collector does, whether the walk finished or not.
template <class G>
class Collector {
  public:
    explicit Collector(const char* prefix) { zn_World->MakeTempAttrName(prefix, name_); }
    ~Collector() {
        for (znElem* owner : owners_)
            owner->RemoveAttr(name_, 0);
    }
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // An owner without geometry gives nothing and stays unmarked.
    void Offer(znElem* owner, G* geometry) {
        if (owner == nullptr || geometry == nullptr || owner->GetAttr(name_)) return;
        const znAtDataPtr mark(new znAtInt(name_));
        owners_.push_back(owner);
        try {
            owner->SetAttr(mark.Get(), 0);
        } catch (...) {
            owners_.pop_back();
            throw;
        }
        result_.Append(geometry);
    }
    void OfferFace(znFace* f) {
        if (f != nullptr) Offer(f, f->Surface());
    }
    void OfferEdge(znEdge* e) {
        if (e != nullptr) Offer(e, e->Curve());
    }
    void OfferVertex(znVertex* v) {
        if (v != nullptr) Offer(v, v->Point());
    }

    const znArray<G*>& Result() const { return result_; }

  private:
    char name_[16] = {};
    std::vector<znElem*> owners_;
    znArray<G*> result_;
};

// The first occurrence of every entry, in order; for the walks that meet an element more
// than once without marking it.
template <class G>
znArray<G*> WithoutRepeats(const std::vector<G*>& items) {
    znArray<G*> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = items[j] == items[i];
        if (!seen) out.Append(items[i]);
    }
    return out;
}

znVertex* EndOf(const znHalfEdge* h) {
    return h->Mate() != nullptr ? h->Mate()->Vertex() : nullptr;
}

// Where the walk around a for the edges to b begins, so that several such edges come in
// the same order however the vertex's own half-edge was left: after the first one whose
// loop does not come from b, else at the first border into the shape, else at the
// vertex's half-edge.
znHalfEdge* BetweenStart(const znVertex* a, const znVertex* b) {
    znHalfEdge* toB = nullptr;
    znHalfEdge* border = nullptr;
    ForEachOutgoing(a, [&](znHalfEdge* h) {
        if (toB == nullptr && EndOf(h) == b && (h->Prev() == nullptr || h->Prev()->Vertex() != b))
            toB = h;
        if (border == nullptr && h->Face() != nullptr && h->Face()->Surface() == nullptr &&
            h->Mate()->Face() != nullptr && h->Mate()->Face()->Surface() != nullptr)
            border = h;
    });
    if (toB != nullptr) return toB;
    if (border != nullptr) return border;
    return a->HalfEdge();
}

}  // namespace

znArray<znSurface*> znSsOp0::CollectCommonFaces(znPoint* a, znPoint* b) {
    CheckVertex(a, 2, -1);
    CheckVertex(b, 2, -1);
    std::vector<znSurface*> found;
    ForEachOutgoing(VertexOf(a), [&](znHalfEdge* ha) {
        ForEachOutgoing(VertexOf(b), [&](znHalfEdge* hb) {
            znFace* f = ha->Face();
            if (f != nullptr && f == hb->Face() && f->Surface() != nullptr)
                found.push_back(f->Surface());
        });
    });
    return WithoutRepeats(found);
}

znArray<znSurface*> znSsOp0::CollectFacesOfVertices(const znArray<znPoint*>& vertices) {
    CheckAll(vertices, 2, -1);
    Collector<znSurface> out("F%");
    AroundVertices(vertices, [&](znHalfEdge* h) { out.OfferFace(h->Face()); });
    return out.Result();
}

znArray<znSurface*> znSsOp0::CollectFacesOfEdges(const znArray<znCurve*>& edges) {
    CheckAll(edges, 2, -1);
    Collector<znSurface> out("F%");
    BesideEdges(edges, [&](znHalfEdge* h) { out.OfferFace(h->Face()); });
    return out.Result();
}

znArray<znCurve*> znSsOp0::GetEdgesBetween(znPoint* a, znPoint* b) {
    CheckVertex(a, 2, 2);
    CheckVertex(b, 2, 2);
    const znVertex* va = VertexOf(a);
    const znVertex* vb = VertexOf(b);
    if (va->HalfEdge() == nullptr || va->HalfEdge()->Edge() == nullptr) return {};

    // The turn from the chosen start; an edge from a vertex to itself is met from both
    // of its half-edges.
    znHalfEdge* const start = BetweenStart(va, vb);
    std::vector<znCurve*> found;
    znHalfEdge* h = start;
    while (h != nullptr && h->Edge() != nullptr) {
        if (EndOf(h) == vb && h->Edge()->Curve() != nullptr) found.push_back(h->Edge()->Curve());
        h = h->Mate()->Next();
        if (h == start) break;
    }
    return WithoutRepeats(found);
}

znArray<znCurve*> znSsOp0::CollectEdgesOfVertices(const znArray<znPoint*>& vertices) {
    CheckAll(vertices, 2, 2);
    Collector<znCurve> out("E%");
    AroundVertices(vertices, [&](znHalfEdge* h) { out.OfferEdge(h->Edge()); });
    return out.Result();
}

znArray<znCurve*> znSsOp0::CollectEdgesOfFaces(const znArray<znSurface*>& faces) {
    CheckAll(faces, 2);
    Collector<znCurve> out("E%");
    AlongFaces(faces, [&](znHalfEdge* h) { out.OfferEdge(h->Edge()); });
    return out.Result();
}

znArray<znPoint*> znSsOp0::CollectVerticesOfEdges(const znArray<znCurve*>& edges) {
    CheckAll(edges, 2, 2);
    Collector<znPoint> out("V%");
    BesideEdges(edges, [&](znHalfEdge* h) { out.OfferVertex(h->Vertex()); });
    return out.Result();
}

znArray<znPoint*> znSsOp0::CollectVerticesOfFaces(const znArray<znSurface*>& faces) {
    CheckAll(faces, 2);
    Collector<znPoint> out("V%");
    AlongFaces(faces, [&](znHalfEdge* h) { out.OfferVertex(h->Vertex()); });
    return out.Result();
}
