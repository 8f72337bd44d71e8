// Face and edge division: convex faces split round a new centre vertex, edges cut into
// equal pieces. Each run is one history step with the pair-shell upkeep, and hands what
// it produced back as the next selection.
#pragma once

#include <optional>
#include <vector>

#include "ktMeshWalk.h"

class znFace;
class znHalfEdge;
class znVector;

// Divides the selected convex faces whose outer loop is straight-edged (faces of rounded
// partners are passed over like curved ones), in one of three
// patterns: 1 spokes from a centre to the corners, 2 spokes from a centre to the side
// midpoints, 3 an inset copy of the face at half size. A vertex in the middle of a
// straight side is no corner. 0, or 49 without a mode or when a qualifying face is not
// convex (nothing changed then).
// The next selection holds the divided faces, each followed by the faces split off it.
class hcMCmdDivideFace : public ktResultCommand {
  public:
    hcMCmdDivideFace();
    int Init() override;
    int Execute() override;

    int SetMode(int mode);
    // The faces the last run found to qualify, in selection order.
    const ktElemList& Faces() const { return faces_; }

  private:
    int Divide();
    void DivideOne(znFace* face);
    // Joins each half-edge's start vertex to a new vertex at the centre, splitting the face
    // into one piece per half-edge.
    void JoinToCentre(const std::vector<znHalfEdge*>& ends, const znVector& centre);
    void Inset(const std::vector<znHalfEdge*>& corners, const znVector& centre);

    int mode_ = 0;
    ktElemList faces_;
};

// Cuts each selected edge into N equal pieces along the chord between its ends. Other
// kinds of element are skipped. 0; an edge of a rounded partner, or a step the kernel
// refuses, gives 40 with the model as before.
// The next selection holds each edge followed by its pieces from the end its first
// half-edge leaves.
class miMCmdDivideEdge : public ktResultCommand {
  public:
    miMCmdDivideEdge() : ktResultCommand("miMCmdDivideEdge") {}
    int Init() override;
    int Execute() override;

    // N is n from 3 on, else 2.
    int SetDivisions(int n);
    int Divisions() const { return parts_; }

  private:
    int parts_ = 2;
};
