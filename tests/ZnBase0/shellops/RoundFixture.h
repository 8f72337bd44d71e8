// Polygon shells for the rounding tests: built unrecorded from corner lists in a real world
// whose model has a history, so that the rounding and the factor edits land in steps of
// their own and undo can be checked.
#pragma once

#include <functional>
#include <vector>

#include "RealWorld.h"
#include "znAtValues.h"
#include "znSsOp0.h"
#include "znVector.h"

class znEdge;
class znPolygon;
class znHalfEdge;
class znShell;
class znSs;
class znVertex;

namespace roundtest {

// Corner positions and faces as corner cycles, counter-clockwise seen from outside.
struct Mesh {
    std::vector<znVector> points;
    std::vector<std::vector<int>> faces;
};

// The cube [-1, 1]^3.
Mesh Cube();
// The cube with extra corners on the edge from corner 2 (1, 1, -1) to corner 6 (1, 1, 1),
// each a vertex of two edges.
Mesh CubeWithSplitEdge(int extra);
// A flat grid of nx x ny unit quads in z = 0 from the origin; its border is an opening.
Mesh Grid(int nx, int ny);
// A right triangular prism: bottom corners 0 to 2, top corners 3 to 5; three edges at
// every corner.
Mesh RightPrism();
// The mesh moved by an offset.
Mesh Moved(Mesh m, const znVector& offset);
// The mesh as an indexed polygon set.
znPolygon PolygonSet(const Mesh& m);

class RoundFixture : public RealWorldTest {
  public:
    static znSsOp0& Ops();
    // Builds the mesh into a shell of the current model (unrecorded); vertex(i) then names
    // the vertex of corner i.
    znSs* Build(const Mesh& m);
    znVertex* Vertex(int i) const { return vertices_[static_cast<std::size_t>(i)]; }
    // The edge from corner a to corner b and its half-edge leaving a.
    znHalfEdge* HalfEdge(int a, int b) const;
    znEdge* Edge(int a, int b) const;
    // Runs the work inside one closed history step.
    void InStep(const std::function<void()>& work);
    // Rounds the shell in a step of its own.
    void Round(znSs* shape);

    // Stores a recorded factor; call inside a step.
    static void SetReal(znElem* elem, const char* name, const std::vector<double>& values);
    static void SetVector(znElem* elem, const char* name, const znVector& v);

  protected:
    void SetUp() override;

    std::vector<znVertex*> vertices_;
};

}  // namespace roundtest
