// The quadric-error reducer: removes vertices of one dense polygon shell by collapsing
// chains of edges in the order of their quadric error, until the vertex count falls to a
// fraction of the start or 16 vertices are left. Rings of parallel quadrilateral edges
// collapse together so that quadrilaterals stay quadrilaterals; vertices on openings, on
// material and texture seams and at sharp edges are held or slid along them; texture
// coordinates follow the moved corners and, with a link name, every surviving vertex keeps
// the ids of the input vertices it stands for.
//
// Construct with the shell, Run once, destroy, all inside the caller's open history step:
// every change goes through the Euler module. Caches live in tables of the reducer, indexed
// by element id, and in flag bits 20 to 23 of the shell's edges and vertices (cleared at
// construction and destruction); the model keeps no attribute of the reduction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "znArray.h"
#include "znCountedPtr.h"
#include "znMatrix.h"
#include "znVector.h"

class znEdge;
class znHalfEdge;
class znQEMTree;
class znShell;
class znVertex;

class znQEMReduce {
  public:
    // Vertex class bits.
    static constexpr int kRegular = 0x10;
    static constexpr int kOpening = 0x20;
    static constexpr int kFree = 0x40;
    static constexpr int kSeamLine = 0x80;
    static constexpr int kSeamCorner = 0xC0;
    // Edge flag bits.
    static constexpr std::uint32_t kChainMark = 0x100000;
    static constexpr std::uint32_t kSharpMark = 0x200000;
    static constexpr std::uint32_t kSeamValue = 0x400000;
    static constexpr std::uint32_t kSeamKnown = 0x800000;
    static constexpr std::uint32_t kScratchBits = 0xF00000;

    // With a null shell the reducer does nothing. linkName (not owned) names the int
    // attribute of input vertex ids, or null when none is kept. znErrNoMemory from the
    // candidate pool propagates.
    znQEMReduce(znShell* shell, const char* linkName);
    ~znQEMReduce();
    znQEMReduce(const znQEMReduce&) = delete;
    znQEMReduce& operator=(const znQEMReduce&) = delete;

    // Reduces the shell while vertexCount / originalVertexCount exceeds ratio and more
    // than 16 vertices are left, then removes the vertices of two edges between real
    // faces. angle: the sharp-edge angle in radians.
    void Run(double ratio, double angle);
    // Marks the edges between real faces whose normals turn by more than the angle
    // (above pi taken as pi); caches the face normals.
    void MarkSharpEdges(znShell* shell, double angle);

    // ---- quadrics, vertex classes and collapse placement ----
    static void ZeroQuadric(znMatrix& q);
    static znMatrix AddQuadric(const znMatrix& a, const znMatrix& b);
    // [x y z 1] Q [x y z 1]^T.
    static double QuadricCost(const znMatrix& q, const znVector& p);
    znMatrix VertexQuadric(znVertex* v);
    // Drops the cached quadric of the vertex, so that the next VertexQuadric works it out.
    void ForgetQuadric(const znVertex* v);
    // The seam test, cached in the edge's flag bits 22 and 23.
    static int IsSeam(znEdge* e);
    // h.next.next when h's face is a real quadrilateral, else null.
    static znHalfEdge* QuadOpposite(const znHalfEdge* h);
    // The class byte, cached in the vertex's flag bits 20 to 23.
    static int VertexClass(znVertex* v);
    static int IsRingEdge(znEdge* e);
    static int IsBlocked(znEdge* e);
    // The point where the gradient of the form vanishes, pulled back onto the sphere
    // through both ends; 0 when the system is singular.
    static int SolveFull(const znMatrix& q, znVector& out, const znVector& p1, const znVector& p2);
    // The cheapest point of the segment; always 1.
    static int SolveOnSegment(const znMatrix& q, znVector& out, const znVector& p1,
                              const znVector& p2);
    // The collapse point and cost of the edge, computed and cached together.
    void EdgeCost(znEdge* e, znVector* point, double* cost);

    // ---- chains and candidate upkeep ----
    // Handles are pool indices of the candidate tree, 0 for none.
    int AddChainRef(znEdge* e, int handle);
    int RemoveChainRef(znEdge* e, int handle);
    int GetChainRef(znEdge* e, int i) const;
    znArray<znEdge*> BuildChain(znEdge* e, double& cost);
    znArray<std::int32_t> NextCandidate();
    void Invalidate(znEdge* e);
    void InvalidateAround(znVertex* v);
    int WalkRing(znEdge* start, int index, double& sum, znArray<znEdge*>& chain);
    int WalkAcross(znEdge* start, int index, double& sum, znArray<znEdge*>& chain);
    znArray<znEdge*> RingChain(znEdge* e, double& cost);
    znArray<znEdge*> CrossChain(znEdge* e, double& cost);

    // ---- chain collapse ----
    // The number of vertices removed; -1 when the first edge is blocked or the shell
    // shrank to one vertex and was removed; -2 when none of the edges exists.
    int CollapseChain(const znArray<std::int32_t>& ids);
    // Carries the texture coordinates of both faces at the edge's two vertices to the new
    // position; call before the vertices move.
    void UpdateTexCoords(znHalfEdge* h1, znHalfEdge* h2, const znVector& p);
    // The coordinate of h's corner at the new position, or (0, 0, 1) for none.
    znVector TexCoordAt(znHalfEdge* h, const znVector& p);
    void CollectLinks(znVertex* v, std::vector<std::int32_t>& links) const;
    void StoreLinks(znVertex* v, const std::vector<std::int32_t>& links) const;

    // ---- state, for callers that watch the reduction ----
    int ShellId() const { return shellId_; }
    int OriginalVertexCount() const { return originalVertexCount_; }
    int VertexCount() const { return vertexCount_; }
    const znArray<std::int32_t>& PendingEdgeIds() const { return pendingEdgeIds_; }
    znQEMTree* Tree() const { return tree_; }

  private:
    znShell* FindShell() const;
    // The shell's edge of that id, or null once gone: looked up in the reducer's own table,
    // which the reducer keeps right as its Euler calls take edges away.
    znEdge* FindEdge(std::int32_t id) const;
    // Takes the edge out of the table, and the valences of its ends out of theirs, before
    // an Euler call kills it.
    void Forget(const znEdge* e);
    void CleanLoop(std::int32_t loopId, znVertex* v1, std::vector<std::int32_t>& links,
                   int& count, bool& alone);
    void RefreshAround(znVertex* v1);
    // Clears the edge's chain mark and puts it on the pending list; false when unmarked.
    bool InvalidateOne(znEdge* e);
    // Puts f into the chain at index (0 the front, -1 the back) and adds its cost.
    void Take(znEdge* f, int index, double& sum, znArray<znEdge*>& chain);
    // The half-edge a walk from start leaves by: with index 0 the first, after start has
    // been marked and taken; else the second.
    znHalfEdge* BeginWalk(znEdge* start, int index, double& sum, znArray<znEdge*>& chain);

    int shellId_ = 0;
    int originalVertexCount_ = 0;
    int vertexCount_ = 0;
    znArray<std::int32_t> pendingEdgeIds_;
    znQEMTree* tree_ = nullptr;
    znAtDataPtr texCoordType_;
    const char* linkName_ = nullptr;
    // The cached quadric of each vertex, by vertex id.
    struct QuadricSlot {
        znMatrix q;
        bool known = false;
    };
    // The cached collapse point and cost of each edge, by edge id.
    struct EdgeSlot {
        znVector point;
        double cost = 0.0;
        bool known = false;
    };
    std::vector<QuadricSlot> quadrics_;
    std::vector<EdgeSlot> edges_;
    // The first candidate handle of each edge by edge id, 0 for none: most edges lie in one
    // chain, and invalidation reads little else, so a dense table of these is kept apart.
    std::vector<std::int32_t> firstRef_;
    // The handles of the candidates that hold the edge past the first, by edge id; only as
    // long as the highest edge that ever had a second one.
    std::vector<std::vector<std::int32_t>> moreRefs_;
    // The live edges of the shell by id, null for an edge the reduction took away.
    std::vector<znEdge*> edgeById_;
    // The chain ends for the tree's end sums: the table above and the valences of the
    // vertices, each counted once until a collapse changes it.
    class EndTable;
    std::unique_ptr<EndTable> ends_;
    // Invalidate's walk: one frame per edge entered, and the edges each frame found.
    struct InvalidateFrame {
        znEdge* edge;
        int rounds;
        std::size_t begin;
        std::size_t next;
    };
    std::vector<InvalidateFrame> invalidateFrames_;
    std::vector<znEdge*> invalidateFound_;
    // NextCandidate's round: the chains built, their ids and costs, before filing.
    struct Round {
        znArray<znEdge*> chain;
        znArray<std::int32_t> ids;
    };
    std::vector<Round> round_;
    std::vector<double> roundCosts_;
    // RefreshAround's vertices, each once, in the order first met.
    std::vector<znVertex*> touched_;
    EdgeSlot& EdgeData(const znEdge* e);
    QuadricSlot& QuadricData(const znVertex* v);
};
