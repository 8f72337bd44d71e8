// The single edge collapse of the remeshing tools: the one selected edge of a triangle
// mesh shrinks to its midpoint, as one undo step.
#pragma once

#include "hlRefTopology.h"
#include "hlRemeshCommand.h"

class znEdge;
class znVertex;

namespace platform {
class MessageSink;
}

// Collapses the selected edge into its midpoint: the far vertex of its first half-edge
// stays there, the other goes. An interior edge takes its two triangles with it and one
// wing edge of each (the wing after the edge, or the one before it when that one lies on
// the border, so the border stays); a border edge takes its triangle and the wing after
// it. The rounded partners are remade.
//
// 0, or 70 with the model and its history as before when the selection is not exactly
// one edge, the edge lies in a rounded partner or has no real face, a real face beside it
// is not a triangle, or the kernel refuses the collapse. The selection is empty afterwards.
class hlMCmdECollapse : public hlRemeshCommand<ktResultCommand> {
  public:
    static constexpr int kFailure = 70;

    // Messages of broken rings go to the sink.
    explicit hlMCmdECollapse(platform::MessageSink& messages);
    int Execute() override;

  private:
    Outcome Collapse();
    // False, with nothing changed, for an edge the collapse does not serve.
    bool CollapseOne(znEdge* edge);
    znVertex* CollapseInterior(znEdge* edge);
    znVertex* CollapseBorder(znEdge* edge);
    // Both ends of the edge are moved to its midpoint, so that the edge can be joined away.
    void TieToMidpoint(const znEdge* edge);

    hlRefGeometry geometry_;
};
