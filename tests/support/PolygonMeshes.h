// Indexed polygon meshes whose shells are not discs or spheres, with a vertex of many
// neighbours where wanted: the meshes that make a polygon-set build walk wide fans in the
// order a spanning tree meets them rather than round from a start.
#pragma once

#include "znPolygon.h"

namespace topo {

// A torus of n x m quadrilaterals: one handle, no rim. With fanWidth > 0 the first
// fanWidth quadrilaterals of the first row are one fan of triangles round a point of their
// own (the last point), which then has 2 x fanWidth + 2 neighbours; fanWidth < n - 1.
znPolygon Torus(int n, int m, int fanWidth = 0);

// A disc of n triangles round a centre that is the last point, in rings - 1 bands of 2n
// triangles round it. The fan's triangles come first, from the one at ring point turn on,
// then the bands; the face numbered hole in that order is left out, none when hole < 0. A
// hole in the fan leaves the centre on a second boundary with an open fan; a hole in an
// inner band leaves its fan closed.
znPolygon WideFan(int n, int rings = 1, int hole = -1, int turn = 0);

// The same disc of n triangles with the centre as the first point, each triangle named from
// it: the order in which a reader's file most often lists a fan.
znPolygon HubFan(int n);

// A book of n triangular pages on one spine, the first two points: every page shares the
// spine edge, so its ends are the ends of n open edges each once sewn apart.
znPolygon Book(int n);

}  // namespace topo
