// Euler steps for tests: each moves the ring heads its raw primitive needs with the
// ring-head marks (recorded too), runs the primitive through the world's basic module and
// reports what the primitive made. Half-edges are named by where they start: "he leaves
// v" means he's start vertex is v.
//
// The scripts build whole shells from nothing: laminas (two faces sharing one loop of
// edges), prisms extruded from a face, cubes, and faces holding rings.
#pragma once

#include <vector>

class znEdge;
class znElem;
class znFace;
class znHalfEdge;
class znLoop;
class znModel;
class znShell;
class znVertex;

namespace topo {

// ---- walks ----------------------------------------------------------------------------------

std::vector<znHalfEdge*> HalfEdgesOf(const znLoop* loop);
std::vector<znLoop*> LoopsOf(const znFace* face);
std::vector<znFace*> FacesOf(const znShell* shell);
std::vector<znEdge*> EdgesOf(const znShell* shell);
std::vector<znVertex*> VerticesOf(const znShell* shell);
std::vector<znShell*> ShellsOf(const znModel* model);
// The half-edges leaving the vertex, turning round it from its own half-edge; only its
// half-edge for a vertex without edges.
std::vector<znHalfEdge*> Fan(const znVertex* vertex);
// The half-edge of the loop that leaves v, or null.
znHalfEdge* LeavingIn(const znLoop* loop, const znVertex* v);

// ---- make steps -----------------------------------------------------------------------------

struct EdgeMade {
    znEdge* edge = nullptr;
    znHalfEdge* first = nullptr;   // leaves the vertex the step started from
    znHalfEdge* second = nullptr;  // leaves the new vertex
    znVertex* vertex = nullptr;    // the new vertex
};

struct FaceMade {
    znFace* face = nullptr;
    znLoop* loop = nullptr;
    znEdge* edge = nullptr;
    znHalfEdge* first = nullptr;   // stays in the old loop, leaves a's vertex
    znHalfEdge* second = nullptr;  // in the new face's loop, leaves b's vertex
};

// MVFS: the new shell's only half-edge.
znHalfEdge* MakeShell(znModel* model);
// MEV: a new edge from he's start vertex to a new vertex, inserted before he.
EdgeMade MakeEdgeVertex(znHalfEdge* he);
// MVE: splits the edge at a new vertex; the new edge runs from the old start of its first
// half-edge to the new vertex.
EdgeMade SplitEdge(znEdge* edge);
// SVME: the half-edges from a round the vertex up to b move to a new vertex.
EdgeMade SplitVertex(znHalfEdge* a, znHalfEdge* b);
// MEF: a new edge from a's vertex to b's (both in one loop) and a new face.
FaceMade MakeEdgeFace(znHalfEdge* a, znHalfEdge* b);
// MEKR: a new edge from p's vertex to q's, joining q's loop (an inner loop of the same
// face) into p's.
znEdge* MakeEdgeKillRing(znHalfEdge* p, znHalfEdge* q);
// MFKRH: the inner loop becomes the outer loop of a new face, which is returned.
znFace* MakeFaceKillRing(znLoop* ring);

// ---- kill steps -----------------------------------------------------------------------------
// A kill primitive destroys the attributes of what it kills unrecorded, so an undo would
// bring the elements back without them: each step takes them off first, recorded, as the
// validating layer does.

// DELAT of every attribute of the element.
void DropAttributes(znElem* elem);

// KVFS: the shell must be a single vertex.
void KillShell(znShell* shell);
// KEV: he leaves the end vertex of a strut, which goes with the edge.
void KillEdgeVertex(znHalfEdge* he);
// KVE: he leaves a vertex of two edges, which goes with he's edge.
void KillVertexEdge(znHalfEdge* he);
// JVKE: he's edge goes and he's start vertex joins the other end. False, with nothing
// done, when the edge's loops leave no half-edge to head them.
bool JoinVertices(znHalfEdge* he);
// KEF: q's edge goes with q's face, which must have one loop.
void KillEdgeFace(znHalfEdge* q);
// KEMR: the edge's half-edges share a loop; the part that follows the first half-edge's
// mate becomes a new loop (returned) of the same face.
znLoop* KillEdgeMakeRing(znEdge* edge);
// KFMRH: the face of loop (its only loop) goes; the loop becomes a ring of face.
void KillFaceMakeRing(znFace* face, znLoop* loop);
// RINGMV: the loop moves to face (an inner loop to another face of its shell), or becomes
// its own face's outer loop.
void MoveRing(znLoop* loop, znFace* face);
// XCHGHF.
void FlipEdge(znEdge* edge);

// ---- scripts --------------------------------------------------------------------------------

struct Lamina {
    znShell* shell = nullptr;
    znFace* made = nullptr;   // the face the closing MEF made
    znFace* other = nullptr;  // the face of the shell's first loop
};

// A lamina of n >= 2 vertices: one loop of n edges, seen from both sides.
Lamina MakeLamina(znModel* model, int n);
// Lifts the outer loop of the face: a new vertex above each of its vertices, a side face
// above each of its edges; the face moves to the top. The loop must have edges.
void Extrude(znFace* face);

struct Cube {
    znShell* shell = nullptr;
    znFace* bottom = nullptr;
    znFace* top = nullptr;
};

// 8 vertices, 12 edges, 6 faces: a lamina of four whose made face is extruded.
Cube MakeCube(znModel* model);

struct RingFace {
    znShell* shell = nullptr;
    znFace* face = nullptr;  // holds an outer loop of four edges and a ring of four
    znLoop* ring = nullptr;
    znFace* inner = nullptr;  // the face on the other side of the ring
};

// A lamina of four whose one face holds a square ring, made by a strut, three more edges,
// a face across them and the strut's removal as KEMR.
RingFace MakeRingFace(znModel* model);

}  // namespace topo
