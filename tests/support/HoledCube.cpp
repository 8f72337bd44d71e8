#include "HoledCube.h"

#include "EulerSteps.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"

namespace topo {

namespace {

znLoop* RingOf(const znFace* face) {
    for (znLoop* loop : LoopsOf(face)) {
        if (loop != face->OuterLoop()) return loop;
    }
    return nullptr;
}

}  // namespace

HoledCube MakeHoledCube(znModel* model) {
    const Cube cube = MakeCube(model);
    // A strut into the top face, a square at its tip closed by a face, and the strut
    // taken away again: the square is then a ring of the top face.
    const EdgeMade strut = MakeEdgeVertex(cube.top->OuterLoop()->FirstHalfEdge());
    znHalfEdge* tip = strut.second;
    znHalfEdge* squareStart = tip;
    for (int i = 0; i < 3; ++i)
        tip = MakeEdgeVertex(tip).second;
    const FaceMade plug = MakeEdgeFace(tip, squareStart);
    KillEdgeMakeRing(strut.edge);
    // The plug goes down through the cube and opens into the bottom face.
    Extrude(plug.face);
    KillFaceMakeRing(cube.bottom, plug.face->OuterLoop());
    HoledCube h;
    h.shell = cube.shell;
    h.top = cube.top;
    h.bottom = cube.bottom;
    h.topRing = RingOf(cube.top);
    h.bottomRing = RingOf(cube.bottom);
    return h;
}

}  // namespace topo
