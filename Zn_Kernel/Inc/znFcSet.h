// znFcSet: a list of faces taken as one region of a shell (a selection to separate or
// lift, a patch to remesh). It does not own the faces. It finds the connected pieces of
// the region, traces its boundary loops and sorts its vertices and edges into boundary,
// inner and pinched ones. Its marks are temporary attributes under generated names, not
// recorded, so a cancelled step could not take them away: every call takes them off
// before it returns or throws.
//
// Neighbourhood modes: faces are neighbours across edges in mode 1 and around shared
// vertices in mode 0.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znEdSeq.h"

class znAtData;
class znEdge;
class znFace;
class znVertex;

class znFcSet : public znArray<znFace*> {
  public:
    using znArray<znFace*>::znArray;
    znFcSet() = default;
    explicit znFcSet(const znArray<znFace*>& faces) : znArray<znFace*>(faces) {}

    // Moves the faces connected (in the mode) to the face at start into out, keeping their
    // order; this set keeps the others. Throws znErrInvFcSet for a missing face, a face
    // without surface or a face listed twice. Returns out.
    znFcSet& Build(znFcSet& out, std::int32_t start, int mode);

    // Gives the visited mark to f and, recursively, to every member face connected to it:
    // members carry an empty mark of the visited mark's name. Returns 0 when f is not a
    // member, else 1.
    static int FloodFill(znFace* f, znAtData* visited, int mode);

    // The region's boundary loops, each a closed chain of half-edges of the region's faces.
    // Where the region touches itself at a vertex, mode 1 keeps each side in its own loop
    // and mode 0 passes from one side to the other. Returns out.
    znArray<znEdSeq>& BoundaryLoops(znArray<znEdSeq>& out, int mode) const;

    // Sorts the region's vertices and edges into the given arrays (any may be null):
    // boundary vertices met more than once (pinched), the other boundary vertices, the
    // inner vertices, the boundary edges and the inner edges. Returns -1 when the region
    // is not one vertex-connected piece (the arrays stay empty), 0 for a closed region, 1
    // for a region with a simple boundary and 2 when the boundary is pinched.
    int Process(znArray<znVertex*>* pinched, znArray<znVertex*>* boundaryVertices,
                znArray<znVertex*>* innerVertices, znArray<znEdge*>* boundaryEdges,
                znArray<znEdge*>* innerEdges) const;
};
