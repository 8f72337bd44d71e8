// The scene of a VRML97 or KWF version 1 file as the imports read it. The VRML97 library
// reads a number it cannot hold as 0; an import must not: a point read as 0 makes a model
// that differs from the file without a word.
#pragma once

#include <span>

class VlPartition;

// Reads the scene of bytes (path its location) into partition as VlPartition::ReadFile
// does and answers the same. A scene whose coordinates, normals, texture coordinates,
// colours or transform fields hold a number that is no finite float (an infinity, a NaN,
// a value beyond the float range) is refused: the field, its node and its line are
// reported on the library's error channel and znErrInvFormat of unit and line is thrown.
int vlReadSceneNumbers(VlPartition& partition, std::span<const char> bytes, const char* path,
                       const char* unit, int line);
