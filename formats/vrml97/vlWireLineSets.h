// The line sets the VRML97 export writes of a curve shell, so that the import's building
// and merging of them gives back the shell's faces.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "znVector.h"

class znEdge;
class znPolyline;
class znShell;

// One IndexedLineSet of a curve shell: the edge whose material it takes, its points and
// its coordIndex.
struct vlWireLineSet {
    const znEdge* edge = nullptr;
    std::vector<znVector> points;
    std::vector<std::int32_t> indices;
};

// The shell's line sets in the order they are written. polyline gives the points an edge
// is written through (false for an edge that is not written); material the material an
// edge's line set takes, as the export tells materials apart.
//
// A curve shell's faces are the loops its edges close, given by the order in which its
// edges turn round each vertex, and the import gives them back from the order of the
// sets and of the sides in each (vlWireLineSets.cpp says how). Most shells go out as a
// set for each edge, its polyline through its points, in an order of the edges' turns;
// where the turns of some vertices ask for each other's edges first, a side is split by a
// side of no length the import takes away, and its pieces share a set with the sides
// between them. A set holds edges of one material, and every edge goes out in a set of its
// own material: where the shell's turns and materials let no sets do that and give every
// vertex its turns, some turns change, and with them the faces through them.
// An edge of another polyline than one run between its ends (a polygon-mesh polyline of
// several runs, a side from a vertex to itself) goes out as it is, after the others.
std::vector<vlWireLineSet> vlWireLineSets(
    const znShell& shell, const std::function<bool(const znEdge*, znPolyline&)>& polyline,
    const std::function<const void*(const znEdge*)>& material);
