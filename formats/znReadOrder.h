// The rings of what a reader made, marked so that they iterate as the file gives them.
//
// Every writer walks a model's shells, a shell's faces, edges and vertices, a face's loops
// and each loop from its first half-edge in ring order, so a model opened from a file
// writes that file again only where its rings run as the file listed them. The kernel
// links each element it makes at the head of its ring (a shell as built iterates its
// newest face first), the polygon-set builder makes the faces of a mesh in an order of its
// own, and what a read does after the build (holes joined, inserted vertices taken away,
// bridges sewn) moves heads and loop starts again. So once a read has made everything it
// makes, the heads are marked where the file wants them: the marks are recorded, so Undo
// and Redo of the read give back the same rings. Anything made after the marks is linked
// behind a head the marks chose: they come last.
#pragma once

#include <span>
#include <vector>

#include "znArray.h"
#include "znVector.h"

class znEdge;
class znFace;
class znGroup;
class znHalfEdge;
class znLoop;
class znModel;
class znPoint;
class znShell;
class znVertex;

namespace znExchange {

// Marks the shell's ring so that it iterates the elements of order first, in that order
// (those of other rings, repeated ones and nulls passed over), then the others as they
// run now. A ring that runs in order from another head costs one mark; otherwise each
// element out of its place costs about one.
void OrderFaces(znShell& shell, std::span<znFace* const> order);
void OrderEdges(znShell& shell, std::span<znEdge* const> order);
void OrderVertices(znShell& shell, std::span<znVertex* const> order);

// Marks the head of a ring that can only be turned (shells, groups, a face's loops): the
// one from which the elements of order (those of the ring) run in that order, where the
// ring holds them so; otherwise the head stays. True when they run in order.
bool TurnShells(znModel& model, const std::vector<znShell*>& order);
bool TurnGroups(znModel& model, const std::vector<znGroup*>& order);
bool TurnLoops(znFace& face, const std::vector<znLoop*>& order);

// Turns the model's rings of shells and of groups to their first made (lowest id), so that
// they iterate in the order a read made them where nothing it took away changed that
// order; otherwise the ring stays as it is.
void TurnToFirstMade(znModel& model);

// Where a loop of a file starts, found again after the read has changed the shell: the face
// that holds it (by id: a later step may take elements away) and the positions of its
// first corner and of the corner after it (a vertex is joined or taken away by later
// steps, a position stays).
struct LoopStart {
    int face = 0;
    znVector first;
    znVector second;
};

// The start of the loop of runs (indices into points, loops ended by a negative value)
// that begins at position: the face that runs from the vertex of its first index to that
// of the next index, and the positions of its first index kept and of the next one kept
// (kept tells the indices whose vertices stay; null for all): a writer may have started
// the loop at a vertex it inserted. A start whose face is not found has none (face 0).
LoopStart StartOfRun(const znArray<int>& runs, int position, const znArray<znPoint*>& points,
                     const std::vector<char>* kept = nullptr);

// What a file says of the order of a shell's rings, taken while every point of the read
// still names its vertex and marked once the read has made everything it makes: the start
// of every loop of its runs, in their order, the vertices of its points kept, in the order
// of the points, and the edges it lists, in their order (each by id).
struct ShellOrder {
    std::vector<LoopStart> starts;
    std::vector<int> vertices;
    std::vector<int> edges;

    // Marks each loop to start where its start says, the faces of every shell they lie in
    // to run in the order of their first starts, the loops of each face in the order of
    // theirs, and the vertices and edges of those shells in the order given.
    void Mark(znModel& model) const;
};

// The order of the runs over points, the points of removed (indices whose vertices the
// read takes away next: those a writer inserted) passed over.
ShellOrder OrderOfRuns(const znArray<int>& runs, const znArray<znPoint*>& points,
                       const std::vector<int>& removed = {});

// The same without the vertices: the order of the faces and their loops' starts alone,
// for a reader whose file lists no vertices of their own, which keep the order they were
// made in.
ShellOrder FaceOrderOfRuns(const znArray<int>& runs, const znArray<znPoint*>& points,
                           const std::vector<int>& removed = {});

// Marks the faces built from runs over points as FaceOrderOfRuns and ShellOrder::Mark
// would, at once, where nothing has changed the faces since they were built: the side each
// run starts with names the half-edge its loop starts from. A large level is not looked
// up again face by face and corner by corner: its elements lie all over memory.
void MarkRunsAsBuilt(const znArray<int>& runs, const znArray<znPoint*>& points);

}  // namespace znExchange
