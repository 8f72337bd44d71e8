// A frame: the square [0, 3]^2 around the square hole [1, 2]^2, from z = 0 to z = 1, whose
// top and bottom are each one face with a hole. Shared by the scene's and the window's
// tests.
#pragma once

#include <array>

#include "RoundFixture.h"

class znFace;
class znShell;

namespace holedframe {

// The frame as sixteen quads, counter-clockwise seen from outside: four on the top and
// four on the bottom around the hole, four walls outside and four inside.
roundtest::Mesh Quads();

// Kills the edges that part the quads of the top and of the bottom, inside the current
// model's open step: the last of each ring leaves the hole as an inner loop. The top and
// the bottom face.
std::array<znFace*, 2> OpenHoles(znShell* quads);

}  // namespace holedframe
