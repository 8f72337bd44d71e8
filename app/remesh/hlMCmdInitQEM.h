// The initialisation of the quadric reduction: every vertex and edge of the selected
// triangle shells gets its quadric and its type, after a check that each shell is a clean
// triangle mesh. Each edge carries the area-weighted planes of its two triangles; a
// border edge its triangle's plane and a steep ghost plane standing on the border, so
// that moving off the border costs a thousand times the border's length. Border vertices
// are fixed, and so are sharp border corners and interior edges between two border
// vertices. Everything inside an optional precision region is weighted by the region's
// precision.
//
// Nothing is recorded: the parameters are application attributes, and no history step is
// opened. The model's shape does not change.
#pragma once

#include "hlQemParams.h"
#include "hlRefTopology.h"
#include "ktMeshWalk.h"

class znEdge;
class znLoop;
class znShell;

namespace platform {
class MessageSink;
}

// The initialisation the Reduction dialog runs. The selection must hold shells only; a
// shell carrying "S#Precision" is the precision region (one at most), the others are
// initialised in selection order.
//
// 0, also for a region shell alone (nothing is written then). 69, with a message box
// saying why, for an empty selection, a second region shell (nothing initialised then), a
// shell whose real faces are not all triangles or with an edge between two holes (the
// shells initialised before it keep their parameters), and for a parameter that cannot be
// read. A selected element that is not a shell gives 69 without a message.
class hlMCmdInitQEM : public ktMeshCommand {
  public:
    static constexpr int kFailure = 69;
    // The weight of the ghost plane on a border, per unit of the border's length.
    static constexpr double kBorderWeight = 1000.0;

    explicit hlMCmdInitQEM(platform::MessageSink& messages);
    int Execute() override;

    // The plane quadric of the loop's triangle: its unit normal n and offset d (n . x + d
    // = 0, through the start of its first half-edge), weighted by its area.
    hlQuadric FaceQuadric(znLoop* loop) const;
    // The ghost plane on a border edge: it holds the edge and stands perpendicular to the
    // plane of the loop, the triangle beside it; weighted by kBorderWeight times the
    // edge's length.
    hlQuadric BorderQuadric(const znEdge* edge, znLoop* loop) const;

  protected:
    hlMCmdInitQEM(const char* className, platform::MessageSink& messages);
    // The run; with precision set, the edges' own "E#Precision" weights them as well.
    int Run(bool precision);

  private:
    // The work of a run, thrown errors left to the guard.
    int Initialise(bool precision);
    void SetRegion(const znShell* region);
    // Whether the shell is a clean triangle mesh; the message box says what is wrong.
    bool CheckModel(const znShell* shell) const;
    void InitVertices(znShell* shell) const;
    void InitEdges(znShell* shell, bool precision);
    void InitTypes(znShell* shell) const;
    // Whether the point lies strictly inside the region's box.
    bool InRegion(const znVector& p) const;

    platform::MessageSink& messages_;
    hlRefGeometry geometry_;
    hlAttrAccessor at_;
    znVector regionMin_;
    znVector regionMax_;
    double regionPrecision_ = 1.0;
};

// The initialisation the Remodeling dialog runs: as hlMCmdInitQEM, and an edge carrying
// "E#Precision" p is weighted by p; p then also becomes the region's precision for the
// edges that follow in the run.
class awMCmdInitQEM : public hlMCmdInitQEM {
  public:
    explicit awMCmdInitQEM(platform::MessageSink& messages);
    int Execute() override;
};
