// The quadric reduction: the selected triangle shells lose one vertex per collapse, the
// edge of least quadric error first, until the dialog that drives it has removed as many
// as the user asked for. Execute only prepares the work: it numbers the collapsible edges
// of the initialised shells, builds their cost queue and costs every edge. The dialogs
// then run passes, each one undo step, of single collapses.
//
// The cost of a collapse adds up the quadric of the edge and its two ends and the
// quadrics of the edges that will surround the merged vertex, each measured at a point
// that moves with it (a ghost ring). Three models exist: a free interior collapse whose
// position is optimised, a collapse onto a fixed end, and a border edge collapsed to its
// midpoint. The parameters come from the initialisation (hlMCmdInitQEM) and are kept up
// to date by every collapse.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "hlEdgeHeap.h"
#include "hlQemParams.h"
#include "hlRefTopology.h"
#include "ktMeshWalk.h"

class znEdge;
class znHalfEdge;
class znShell;
class znVertex;

namespace platform {
class MessageSink;
}

// 0 from Execute with the queue built; 71 with a message box for an empty selection or a
// parameter that cannot be read (the shell was never initialised), and without one for a
// selected element that is not a shell. Shells carrying "S#Precision" are precision
// regions: they are not reduced, and their edges are not numbered. The selected elements
// stay selected.
class hlMCmdReduction : public ktMeshCommand {
  public:
    static constexpr int kFailure = 71;
    // A free collapse whose ring has more entries than this is dropped from the queue.
    static constexpr int kRingLimit = 20;

    explicit hlMCmdReduction(platform::MessageSink& messages);
    ~hlMCmdReduction() override;

    // The base's reset; the shells, the queue and the ring are emptied.
    int Init() override;
    int Execute() override;

    // ---- passes, run by the dialogs ----
    // Runs the work inside the history bracket: the step opened with the rounded partners
    // of the shells taken off, the work, the partners made again and the step closed; one
    // undo step, also when the work changed nothing. 0; kFailure when no step could be
    // opened (the work does not run then), or when the kernel failed or a parameter could
    // not be read on the way: the pass is taken back whole, the parameters it changed
    // included, and the queue, whose keys and order it changed, is emptied.
    int RunPass(const std::function<void()>& work);
    // The bracket's two halves. OpenHistory is false, with a diagnostic line, when the
    // step cannot be opened.
    bool OpenHistory();
    void CloseHistory();
    // One collapse of the edge of least cost, recorded in the open step; an edge whose
    // collapse cannot be made is excluded and the next one tried. False, with a
    // diagnostic line, only when no edge may collapse any more: the pass has gone as far
    // as it can, and what it did stands.
    bool CollapseMinEdge();

    // ---- what the dialogs show ----
    // Vertices, and real faces, of the shells being reduced: the holes of an open mesh
    // are no polygons.
    int GetVertexCount() const;
    int GetFaceCount() const;
    // The least key; 0 for an empty queue.
    double TopKey() const;
    int LiveCount() const { return queue_.heap.Count(); }
    // Pops every key below 0 from the top: collapsed and dropped edges.
    void PopNegativeKeys();
    hlEdgeQueue& Queue() { return queue_; }
    const hlEdgeQueue& Queue() const { return queue_; }

    // ---- the steps of a pass (the dialogs call CollapseMinEdge) ----
    // The collapsible edge of least cost, with the dropped keys and the refused edges
    // popped on the way (the refused ones are marked excluded); null for an empty queue.
    znEdge* GetMinEdge();
    // Whether the edge may collapse: not fixed nor excluded, no unqueued wing, at most two
    // common neighbours of its ends, both apexes on more than three loops, both ends on
    // more than three edges, and no triangle round its ends turned over by the move to
    // "E#MinV". A refused edge is marked excluded; it comes back when a collapse next to
    // it changes what refused it.
    bool IsCollapsible(znEdge* edge);
    // Whether moving the ends to "E#MinV" turns a triangle round them over.
    bool Folds(znEdge* edge);
    // The collapse by the edge's type; the vertex that stays, or null when the edge is of
    // no collapsible type or its two wings are one edge. Both ends are tied to the
    // position given, by default the edge's midpoint, before they are joined.
    znVertex* EdgeCollapse(znEdge* edge, const znVector* at = nullptr);
    znVertex* NormalCollapse(znEdge* edge, const znVector* at = nullptr);
    znVertex* BoundaryCollapse(znEdge* edge, const znVector* at = nullptr);
    void MoveVertex(znVertex* vertex, const znVector& position);
    // Costs every edge round the vertex again; an edge that cannot be costed is excluded.
    bool update(znVertex* vertex);

    // ---- costs ----
    // Costs the edge by the model its type and its ends' types choose, storing the
    // position in "E#MinV" and the cost as its key; false when its ring cannot be walked.
    bool CalculateEdge(znEdge* edge);
    bool CalcEdge1(znEdge* edge);
    bool CalcEdge2(znEdge* edge);
    bool CalcEdge3(znEdge* edge);
    // The ring round the merged vertex for each model; false for a ring that does not
    // close within its limits.
    bool GetGhostPEs1(znEdge* edge);
    bool GetGhostPEs2(znEdge* edge);
    bool GetGhostPEs3(znEdge* edge);
    // The inverse of a 3 x 3 matrix by its adjugate; false when |det| < 1e-12.
    static bool Invert3x3(const double m[3][3], double out[3][3]);

    const std::vector<hlQuadric>& RingQuadrics() const { return ringQuadrics_; }
    const std::vector<znVector>& RingPoints() const { return ringPoints_; }

  private:
    class ParamCache;
    class CacheScope;

    int Prepare();
    void NumberEdges();
    // Costs every numbered edge; those that cannot be costed are excluded.
    void CalculateAllEdges();
    // Marks the edge excluded and drops its key from the queue.
    void Exclude(znEdge* edge);
    // An excluded edge's type as its place in the mesh gives it now: border, fixed or
    // interior; an edge no longer between triangles stays excluded.
    void Readmit(znEdge* edge);
    // The edge's number in the queue, checked against the queue's own list.
    int KeyIndex(const znEdge* edge);
    void SetKey(const znEdge* edge, double key);
    // The last step of every model: a cost of an excluded edge is written in place, any
    // other moves its key to its place.
    void StoreCost(znEdge* edge, double cost);
    // The ring and the three scratch quadrics emptied, their storage kept.
    void ClearRing();
    void PushEdgeQuadric(const znEdge* edge, const znVector& at);
    // Tests the ring's length after each entry walked round a vertex; false past the
    // walk's limit.
    bool WalkEntry(int& walked) const;
    // The shells being reduced, as they are in the model now.
    std::vector<znShell*> WorkShells() const;
    void ShowParamError(const hlErrParam& e);

    platform::MessageSink& messages_;
    hlRefGeometry geometry_;
    const hlRefTopology& topology_;
    std::unique_ptr<ParamCache> params_;
    // Shell ids, looked up when used: a pointer would outlive an undo unseen.
    std::vector<int> workShells_;
    // The selected shells, regions included.
    std::vector<int> selectionKeys_;
    hlEdgeQueue queue_;
    hlQuadric wingQuadric1_;
    hlQuadric wingQuadric2_;
    hlQuadric edgeQuadric_;
    std::vector<hlQuadric> ringQuadrics_;
    std::vector<znVector> ringPoints_;
};
