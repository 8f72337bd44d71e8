// Triangle pairs merged into quadrilaterals: the menu command that takes away the selected
// edges between two triangles, and the step of the remodeling pass that takes them from
// the reduction's queue. Both share the test of whether an edge may go and the way it
// goes.
#pragma once

#include "hlRemeshCommand.h"

struct hlEdgeQueue;
class znEdge;
class znLoop;
class znShell;

// Takes away every selected edge between two real triangles, each pair becoming one
// quadrilateral face; the rounded partners are remade. The edges that cannot go become
// the selection, each once; other selected elements are passed over. One undo step.
//
// 0 when at least one edge went; 73 with the model and its history as before when none
// could, and when the step cannot be opened or the kernel refuses a merge.
class awMCmdQuadrilateral : public hlRemeshCommand<ktResultCommand> {
  public:
    static constexpr int kFailure = 73;

    // Why an edge cannot go, by the first test it fails, in the order they are made.
    enum class Refusal {
        kNone,
        // No edge, or one without two half-edges.
        kNoEdge,
        // An end of the edge has no edge but this one and one more: the merged face would
        // leave it hanging.
        kLoneEnd,
        // The same loop lies on both sides.
        kOneLoop,
        // Another edge of the first half-edge's loop has the second one's loop on its
        // other side: the two faces are folded onto each other.
        kFolded,
        // One side is not a triangle.
        kNotTriangles,
        // One side is a hole: a real face and a hole have no face to become.
        kBesideHole,
    };

    // The two scores of the quadrilateral an edge's triangles would make: s1 how far its
    // corners at the triangles' apexes are from right angles (the sum of their cosines'
    // sizes), s2 how unevenly the edge splits the corners at its ends (the difference
    // between the sums of the cosines of the two halves at either end).
    struct Shape {
        double s1 = 0.0;
        double s2 = 0.0;
    };

    awMCmdQuadrilateral();
    int Execute() override;

    // Whether the loop has exactly three half-edges; a loop of one half-edge has not.
    static bool IsTriangleLoop(const znLoop* loop);
    // The faces of the shell whose outer loop is a triangle, holes as well as real faces.
    static int CountTriangles(const znShell* shell);
    static Refusal WhyNotMerge(const znEdge* edge);
    static bool CanMerge(const znEdge* edge) { return WhyNotMerge(edge) == Refusal::kNone; }
    // Takes the edge away, the second half-edge's face taking in the first's; the edge
    // must pass CanMerge.
    static void MergeTriangles(znEdge* edge);
    static Shape QuadShape(const znEdge* edge);
    // Whether both scores are within their thresholds (1.0 each by default).
    static bool QuadShapeOK(const znEdge* edge, double rightAngleThreshold = 1.0,
                            double acuteAngleThreshold = 1.0);
    // One step of the remodeling pass: the negative keys (edges gone or dropped) are
    // popped, then the edge of the least key goes when its quadrilateral is well shaped
    // and it can merge. Either way its key is popped. 0 when it went; 73 when it did not,
    // with nothing changed, and for a queue with no key left. Merges are recorded in the
    // caller's open step; a kernel failure passes to the caller with the key still there.
    static int QuadStep(hlEdgeQueue& queue, double rightAngleThreshold, double acuteAngleThreshold);

  private:
    Outcome Merge();
};
