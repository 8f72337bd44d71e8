// A native model file of one polygon cube, written through the write command, for tests
// that open files as the user does. The system must be up.
#pragma once

#include <string>

namespace cubefile {

// Replaces the current model by a new one holding the cube [-1, 1]^3 and writes it to
// path; the cube's model stays current. Returns the path.
std::string Write(const std::string& path);

}  // namespace cubefile
