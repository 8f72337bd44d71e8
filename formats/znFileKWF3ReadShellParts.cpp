// KWF3 reading: the parts of a shell read once it is built (edges, vertices and the
// per-face data of its faces).
#include <xercesc/dom/DOMElement.hpp>

#include "znFileKWF3Read.h"

// Edges, vertices and the per-face data are not read yet: a closed edge's split vertices
// stay plain vertices, and corner texture coordinates, face references and surface
// components are left out.

void znFileKWF3Read::ReadEdges(xercesc::DOMElement*, znShell*) {}

void znFileKWF3Read::ReadVertices(xercesc::DOMElement*, znShell*) {}

void znFileKWF3Read::ReadFaceAttributes(xercesc::DOMElement*, znShell*) {}
