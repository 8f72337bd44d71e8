// Scale optimisation: the selected shells brought to a common size, so that the absolute
// costs and thresholds of the remeshing tools mean the same on every mesh.
#pragma once

#include <vector>

#include "hlRefTopology.h"
#include "hlRemeshCommand.h"

class znShell;

namespace platform {
class MessageSink;
}

// Moves the selected shells together so that the mean of all their vertices lies at the
// origin, and scales them about it by one factor so that the largest side of their common
// box becomes 1. Other selected elements are ignored. One undo step; the rounded partners
// are remade.
//
// 0, also when no shell is selected (nothing changes then and no step is left). 72 with
// the model as before when the shells have no extent beyond the distance tolerance (no
// finite factor would size them) or the kernel refuses a move. The selected shells stay
// selected.
class hlMCmdScaleOptimizer : public hlRemeshCommand<ktMeshCommand> {
  public:
    static constexpr int kFailure = 72;

    explicit hlMCmdScaleOptimizer(platform::MessageSink& messages);
    int Execute() override;

  private:
    // 0 when the shells were sized, or when they have no vertex; else kFailure with
    // nothing changed.
    int NormalizeShells(const std::vector<znShell*>& shells);

    hlRefGeometry geometry_;
};
