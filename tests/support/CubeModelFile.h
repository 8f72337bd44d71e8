// A native model file of one polygon cube, or of another polygon mesh, written through
// the write command, for tests that open files as the user does. The system must be up.
#pragma once

#include <string>

#include "RoundFixture.h"

namespace cubefile {

// Replaces the current model by a new one holding the mesh (the cube [-1, 1]^3 unless
// told) and writes it to path; the mesh's model stays current. Returns the path.
std::string Write(const std::string& path, const roundtest::Mesh& mesh = roundtest::Cube());

}  // namespace cubefile
