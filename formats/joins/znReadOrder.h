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

// The head of a model's ring of shells, noted before a read makes the shells of one part of
// its file (a KWF3 Shell, a KWF version 1 shell group). A shell made joins the ring just
// behind the head, so a read's shells run round the ring in the order made only while the
// head stays on the last made. A build that sews a shell of its faces' pieces (faces the
// one-pass builder does not take: openings touching at a vertex) takes each piece out of
// the ring at the head and may leave the head on a shell made before them: the next
// part's shells would go in among the older ones, where no turn of the ring puts them back,
// and a file saved, opened and saved again would list its shells in another order.
struct ShellHead {
    int head = 0;     // the head's id; 0 in a model without shells
    int counter = 0;  // the model's shell counter: the shells made since have higher ids
};
ShellHead NoteShellHead(const znModel& model);

// Puts the head of the model's ring of shells back on the last of the shells made since
// the note, which follow the noted head round the ring; where none was made, back on the
// noted head.
void HeadOnLastMade(znModel& model, const ShellHead& before);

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
    // Where a loop passes from its first corner's position to its second's more than once
    // (two edges between one pair of vertices, a face of copies of one outline), the
    // positions of the corners after the second that tell its start from the other
    // passes: tailSize of them from tail in its ShellOrder's tails; none for most loops.
    int tail = 0;
    int tailSize = 0;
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
    std::vector<znVector> tails;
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
