// A half-edge: one side of an edge in one loop, running from its start vertex to the
// start vertex of the next half-edge of its loop. A vertex loop has one half-edge
// without edge. Half-edges are made and linked only by the topology operations.
#pragma once

#include "znElem.h"

class znEdge;
class znFace;
class znLoop;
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

    void SetNext(znHalfEdge* he) { next_ = he; }
    void SetPrev(znHalfEdge* he) { prev_ = he; }
    void SetLoop(znLoop* loop) { loop_ = loop; }
    void SetEdge(znEdge* edge) { edge_ = edge; }
    void SetVertex(znVertex* vertex) { vertex_ = vertex; }

  private:
    znHalfEdge* next_ = nullptr;
    znHalfEdge* prev_ = nullptr;
    znLoop* loop_ = nullptr;
    znEdge* edge_ = nullptr;
    znVertex* vertex_ = nullptr;
};
