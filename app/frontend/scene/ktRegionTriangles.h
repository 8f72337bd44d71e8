// Triangles of a plane region bounded by an outer ring and rings of holes.
#pragma once

#include <array>
#include <vector>

using ktPoint2 = std::array<double, 2>;
using ktTriangle = std::array<int, 3>;

// Cuts the region inside rings[0] and outside every later ring into triangles over the
// given points; each ring lists point indices in order round it, either way round. The
// triangles come counter-clockwise (x right, y up) and use the points as they are: each
// hole is joined to the boundary by a cut between two of its points, and the ring that
// results is clipped ear by ear. Points repeated in a row, and rings of fewer than three
// points or no area, are passed over. A ring that crosses itself or another still ends the
// clipping; the triangles then need not cover the region exactly.
std::vector<ktTriangle> ktTriangulateRegion(const std::vector<ktPoint2>& points,
                                            const std::vector<std::vector<int>>& rings);
