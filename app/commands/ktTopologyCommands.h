// Topology editing: joining two vertices across their face, corner fill and corner cut,
// and removing edges and vertices. Each run is one history step with the pair-shell
// upkeep; the three that work element by element take their step back when they changed
// nothing, so it can be neither undone nor redone.
#pragma once

#include <functional>

#include "ktMeshWalk.h"

// Joins the two selected vertices by a new edge across a face in which they are not
// neighbours, splitting it. 0, or 38 with nothing changed when the selection is not two
// vertices of a polygon shell or they have no such face. The selection stays as it was.
class miMCmdCreateEdge : public ktMeshCommand {
  public:
    miMCmdCreateEdge() : ktMeshCommand("miMCmdCreateEdge") {}
    int Execute() override;

  private:
    int Join();
};

// A command that edits the selection element by element inside one step: when nothing
// could be done the step is taken back and the command fails. Elements an earlier edit of
// the same run removed are passed over, and so are elements of rounded partners.
class ktPieceworkCommand : public ktResultCommand {
  protected:
    using ktResultCommand::ktResultCommand;
    using Pass = std::function<int(const ktmesh::LiveSelection&)>;
    // Runs the pass between opening the step with the partners off and making them anew;
    // pass returns how many elements it did. The selection reaches it by id, resolved
    // before the partners went, and without the elements of rounded partners. 0, or
    // failure with the model as before.
    int RunPass(int failure, bool reround, const Pass& pass);
    // Offers every selected element of the kind to remove, in order; those it keeps go to
    // the result list. Returns how many went.
    int RemoveEach(const ktmesh::LiveSelection& selected, int kind,
                   const std::function<bool(znElem*)>& remove);
};

// Corner fill: a selected crease edge between two quadrilaterals gives way to a slanted
// quadrilateral from the far side of one to the far side of the other; at each end a
// corner triangle stays, or the end vertex goes. Corner cut: a selected vertex of three or
// more edges is cut off, one face through its neighbours taking its place. The pass stops
// at the first edge whose faces are not both quadrilaterals. 0, or 42 when nothing was
// done (the model as before). The selection is cleared.
class miMCmdFillEdge : public ktPieceworkCommand {
  public:
    miMCmdFillEdge() : ktPieceworkCommand("miMCmdFillEdge") {}
    int Execute() override;

  private:
    int Fill(const ktmesh::LiveSelection& selected);
};

// Removes each selected edge whose ends have three or more edges and whose two faces share
// no other edge, merging the faces. 0, or 39 when none could go (the model as before). The
// edges that stayed remain selected.
class miMCmdDeleteEdge : public ktPieceworkCommand {
  public:
    miMCmdDeleteEdge() : ktPieceworkCommand("miMCmdDeleteEdge") {}
    int Execute() override;
};

// Removes each selected vertex of exactly two edges, joining them into one. 0, or 41 when
// none could go (the model as before). The vertices that stayed remain selected.
class miMCmdDeleteVertex : public ktPieceworkCommand {
  public:
    miMCmdDeleteVertex() : ktPieceworkCommand("miMCmdDeleteVertex") {}
    int Execute() override;
};
