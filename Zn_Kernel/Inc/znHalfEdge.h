// A half-edge: one side of an edge in one loop, running from its start vertex to the
// start vertex of the next half-edge of its loop. A vertex loop has one half-edge
// without edge. Half-edges are made and linked only by the topology operations.
#pragma once

#include "znElem.h"

class znCurve;
class znEdge;
class znFace;
class znLoop;
class znVector;
class znVertex;

class znHalfEdge : public znElem {
  public:
    znHalfEdge() = default;
    // The loop ring is repaired by the topology operations, not here.
    ~znHalfEdge() override = default;

    int Type() const override { return ZN_KIND_HALF_EDGE; }

    znHalfEdge* Next() const { return next_; }
    znHalfEdge* Prev() const { return prev_; }
    znLoop* Loop() const { return loop_; }
    znEdge* Edge() const { return edge_; }
    znVertex* Vertex() const { return vertex_; }
    // The other half-edge of the edge; null without edge.
    znHalfEdge* Mate() const;
    // The face of the half-edge's loop.
    znFace* Face() const;

    // The edge's curve oriented along this half-edge, as a free curve sharing the data: a
    // copy for the edge's first half-edge, a reversed copy for its second. Without edge
    // or curve, an empty curve. out must be free.
    void GetCurve(znCurve& out) const;
    // How this half-edge's oriented curve continues into other's (znCurve::Continuity):
    // 0 a corner, 1 tangent, 2 curvature continuous (level 2 or more).
    int Relate(const znHalfEdge& other, int level) const;
    // The corner type where this half-edge's oriented curve meets other's
    // (znCurve::JunctionType) about the reference normal.
    int CompareCurves(const znHalfEdge& other, const znVector& normal) const;

    // The links a watch (znChangeWatch.h) is told of; the previous one is derived from them.
    void SetNext(znHalfEdge* he) {
        znNoteChange(this);
        next_ = he;
    }
    void SetPrev(znHalfEdge* he) { prev_ = he; }
    void SetLoop(znLoop* loop) {
        znNoteChange(this);
        loop_ = loop;
    }
    void SetEdge(znEdge* edge) {
        znNoteChange(this);
        edge_ = edge;
    }
    void SetVertex(znVertex* vertex) {
        znNoteChange(this);
        vertex_ = vertex;
    }

  private:
    znHalfEdge* next_ = nullptr;
    znHalfEdge* prev_ = nullptr;
    znLoop* loop_ = nullptr;
    znEdge* edge_ = nullptr;
    znVertex* vertex_ = nullptr;
};
