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
// edge's line set takes, as the export tells materials apart; scale the factor the file's
// points are written at.
//
// A curve shell's faces are the loops its edges close, given by the order in which its
// edges turn round each vertex, and the import gives them back from the order of the
// sets, of the sides in each and of the points they share (vlWireLineSets.cpp says how).
// Each set holds the sides of one material, a run of the sides in the order they go out;
// an edge goes out whole, its polyline through its points, and a side of no length never.
// A wire read from line sets goes out in the order its edges were made, and so a file
// written of a wire opened from it is written again as it was. Where the turns and
// materials let no order the planning tries give every vertex its turns, some turns
// change, and with them the faces through them.
// An edge of another polyline than one run between its ends (a polygon-mesh polyline of
// several runs) goes out as it is, after the others.
std::vector<vlWireLineSet> vlWireLineSets(
    const znShell& shell, const std::function<bool(const znEdge*, znPolyline&)>& polyline,
    const std::function<const void*(const znEdge*)>& material, double scale = 1.0);
