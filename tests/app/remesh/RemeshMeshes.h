// Triangle meshes for the remeshing tests, the counts the tests read of a shell, and
// the kernel's links bent for a while to give the walks a broken ring.
#pragma once

#include <string>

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
// An n x n height field over the unit grid, cut as TriangleGrid cuts it, with a round hump
// of height n / 5 in the middle: the kind of open mesh a terrain or a scanned relief is.
Mesh HeightField(int n);
// A regular hexagon in z = 0 of circumradius 1, corner k at 60k degrees, cut into four
// triangles fanning out from corner 0. The border turns by 60 degrees at every corner, so
// only the ears (corners 0, 1, 2 and 0, 4, 5) make a border edge sharp.
Mesh HexagonFan();
// The rectangle [0, w] x [0, h] in z = 0 cut along its diagonal from the origin into two
// triangles.
Mesh SplitRectangle(double w, double h);
// Two equilateral triangles of side 1 in z = 0 on the edge from the origin to (1, 0, 0): a
// rhombus whose corners at the apexes are 60 degrees.
Mesh Rhombus();
// A unit quadrilateral beside a unit square cut into two triangles by its diagonal from
// (1, 0, 0) to (2, 1, 0), in z = 0.
Mesh QuadBesideTriangles();
// Two triangles on the same three corners, back to back: each edge has one on either
// side, and every corner has only two edges.
Mesh FoldedPair();

// The regular icosahedron on the unit sphere: 12 vertices, 30 edges, 20 faces.
Mesh Icosahedron();
// The icosahedron with every triangle split into four, `level` times, and the new corners
// pushed onto the unit sphere: 642 vertices at level 3.
Mesh Icosphere(int level);
// A torus of radii 2 and 0.5 from an n x m grid of squares, each cut into two triangles;
// closed, of genus 1.
Mesh TriangleTorus(int n, int m);
// The unit sphere by longitude and latitude: two poles, each with `segments` triangles
// round it, and rings - 1 rows of squares cut into two triangles between them.
Mesh UvSphere(int segments, int rings);
// Two apexes over and under a regular k-gon in z = 0 of radius 1: every apex has k
// neighbours.
Mesh Bipyramid(int k);
// Every face of a mesh on points of the unit sphere or of any closed convex mesh turned
// to face outward.
Mesh Outward(Mesh m);

struct Counts {
    int vertices = 0;
    int edges = 0;
    int faces = 0;
    bool operator==(const Counts&) const = default;
};
Counts CountsOf(const znShell* shell);
// The real triangles of a height field whose normal points down: folded over.
int TrianglesFacingDown(const znShell* shell);

// The current model, its history and the place in it.
struct ModelState {
    std::string dump;
    int nodes = 0;
    int current = 0;
    bool operator==(const ModelState&) const = default;
};
ModelState Now();
// An edit that went: the model sound and one step more; one undo gives the model back
// exactly, one redo the edit.
void ExpectOneExactStep(const ModelState& before);

// The current model's dump without the remeshing tools' parameters, which the history
// does not record: what an undo must give back.
std::string DumpWithoutParams();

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
