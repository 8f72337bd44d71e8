// The half-edge queries the remeshing tools share: what lies round a vertex, a loop and a
// shell, the class of an edge by the real faces beside it, and the positions, border
// angles, lengths and triangle areas built on them. Neither class keeps anything of the
// model between calls, and neither changes it.
//
// A face is real when it carries a surface and a hole when it has none. Open meshes close
// their borders with holes, so every edge has two half-edges; a border edge has a real
// face on one side and a hole on the other.
//
// Walks round a vertex check every step. A step that finds no half-edge, or one that does
// not start at the vertex, is a broken ring: the walks that carry a message show it, the
// others write a diagnostic line, and each walk gives back what it gathered so far (the
// counts give 0). A walk round a vertex or a loop that has taken as many steps as its
// shell has half-edges (a thousand at the least) without closing is broken the same way;
// it stops with a diagnostic line, so that no broken ring can hold a command for ever.
#pragma once

#include <vector>

#include "znVector.h"

class znEdge;
class znHalfEdge;
class znLoop;
class znShell;
class znVertex;

namespace platform {
class MessageSink;
}

class hlRefTopology {
  public:
    // Edge classes: 1 + the number of real faces beside the edge, 0 for no edge.
    static constexpr int kNoEdge = 0;
    static constexpr int kNoRealFace = 1;
    static constexpr int kBorder = 2;
    static constexpr int kInterior = 3;

    // The messages of broken rings go to the sink.
    explicit hlRefTopology(platform::MessageSink& messages) : messages_(messages) {}

    // Whether the face of the half-edge's loop carries a surface; false for none.
    static bool IsReal(const znHalfEdge* h);
    static int GetEdgeClass(const znEdge* edge);
    // The first half-edge when its face is real, else the second when its face is, else
    // null.
    static znHalfEdge* GetRealHalfEdge(const znEdge* edge);
    // Whether the edge joins two vertices and every real face beside it is a triangle,
    // with at least one: an edge a collapse can take. A hole beside it may have any
    // number of edges, as the border of an open mesh has.
    static bool BesideTriangles(const znEdge* edge);

    // The half-edges leaving the vertex from its own one, each the mate of the last one's
    // predecessor (turning against GetAllEOnV).
    std::vector<znHalfEdge*> GetAllHOnV(const znVertex* vertex) const;
    // The far ends of GetAllHOnV's half-edges, in its order.
    std::vector<znVertex*> GetAllVOnV(const znVertex* vertex) const;
    // The edges round the vertex from its own half-edge's, each half-edge the next of the
    // last one's mate (turning as ktmesh::Spokes does).
    std::vector<znEdge*> GetAllEOnV(const znVertex* vertex) const;
    // The number of edges GetAllEOnV finds; 0 for a broken ring.
    int CountEOnV(const znVertex* vertex) const;
    // The number of half-edges leaving the vertex that lie in a loop, walking as
    // GetAllEOnV does; 0 for a broken ring.
    int GetAllLOnV(const znVertex* vertex) const;
    // The edges of the loop from its first half-edge's.
    static std::vector<znEdge*> GetAllEOnL(const znLoop* loop);
    // The number of half-edges in the loop (3 for a triangle).
    static int CountHOnL(const znLoop* loop);
    static int CountVOnS(const znShell* shell);
    // Holes included.
    static int CountFOnS(const znShell* shell);
    // The faces with a surface: the polygons the user sees, without the holes.
    static int CountRealFOnS(const znShell* shell);

  private:
    struct Fan;
    // The half-edges leaving the vertex, turning as GetAllEOnV does; a broken ring shows
    // the message of `query`.
    Fan WalkFan(const znVertex* vertex, const char* query) const;

    platform::MessageSink& messages_;
};

class hlRefGeometry {
  public:
    explicit hlRefGeometry(platform::MessageSink& messages) : topology_(messages) {}

    const hlRefTopology& Topology() const { return topology_; }

    // The position of the vertex's point; the origin for no vertex.
    static znVector GetPosition(const znVertex* vertex);
    // Whether a border edge must stay where it is: the border turns by more than 80
    // degrees at one of its ends, or the edge's triangle has a second border edge. False
    // for any edge that is not a border edge.
    bool IsSharpBorder(const znEdge* edge) const;
    // Heron's area of the triangle of the loop's first three edges; 0 for a loop of fewer,
    // and for a degenerate triangle whatever the rounding.
    double TriangleArea(const znLoop* loop) const;

  private:
    hlRefTopology topology_;
};

// The distance between the start vertices of the edge's two half-edges; 0 for no edge.
double EdgeLength(const znEdge* edge);
