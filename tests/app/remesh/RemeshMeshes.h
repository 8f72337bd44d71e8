// Triangle meshes for the remeshing tests, the counts the tests read of a shell, and
// the kernel's links bent for a while to give the walks a broken ring.
#pragma once

#include "RoundFixture.h"
#include "znVector.h"

class znHalfEdge;
class znShell;

namespace remeshkit {

using roundtest::Mesh;

// The closed octahedron of the unit points on the axes: 6 vertices, 12 edges, 8 faces.
Mesh Octahedron();
// A tetrahedron; collapsing one edge leaves two triangles on the same three edges.
Mesh Tetrahedron();
// An open nx x ny grid of unit squares in z = 0, each cut into two triangles by its
// diagonal from (i, j) to (i + 1, j + 1). The corners (nx, 0) and (0, ny) are ears:
// triangles with two border edges.
Mesh TriangleGrid(int nx, int ny);
// A regular hexagon in z = 0 of circumradius 1, corner k at 60k degrees, cut into four
// triangles fanning out from corner 0. The border turns by 60 degrees at every corner, so
// only the ears (corners 0, 1, 2 and 0, 4, 5) make a border edge sharp.
Mesh HexagonFan();

struct Counts {
    int vertices = 0;
    int edges = 0;
    int faces = 0;
    bool operator==(const Counts&) const = default;
};
Counts CountsOf(const znShell* shell);

// Sets h's next (or previous) link to `to` for the scope's life, then puts the old one
// back: a broken ring for the walks to meet, without a change the kernel would record.
class BentLink {
  public:
    enum Link { kNext, kPrev };
    BentLink(znHalfEdge* h, znHalfEdge* to, Link link = kNext);
    ~BentLink();
    BentLink(const BentLink&) = delete;
    BentLink& operator=(const BentLink&) = delete;

  private:
    void Set(znHalfEdge* to);

    znHalfEdge* h_;
    Link link_;
    znHalfEdge* old_;
};

}  // namespace remeshkit
