// A cube with a square hole through it, built by raw primitives: a ring cut into the top
// face, the square inside it extruded down to the bottom and let into the bottom face as
// a ring. 16 vertices, 24 edges, 10 faces, 12 loops (the two rings among them).
#pragma once

class znFace;
class znLoop;
class znModel;
class znShell;

namespace topo {

struct HoledCube {
    znShell* shell = nullptr;
    znFace* top = nullptr;     // holds the upper ring
    znFace* bottom = nullptr;  // holds the lower ring
    znLoop* topRing = nullptr;
    znLoop* bottomRing = nullptr;
};

HoledCube MakeHoledCube(znModel* model);

}  // namespace topo
