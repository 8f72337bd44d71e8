// KWF3 writing: the parts of a shell written after its faces (edges, vertices, surface
// components).
#include <xercesc/dom/DOMElement.hpp>

#include "znError.h"
#include "znFileKWF3Write.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Write";
constexpr int kLineNoSurfaceComponent = 2120;

}  // namespace

// Edges and vertices are not written yet.

void znFileKWF3Write::WriteEdges(znShell*, xercesc::DOMElement*, znArray<znVector>&) {}

void znFileKWF3Write::WriteVertices(znShell*, xercesc::DOMElement*, znArray<znVector>&) {}

// The surface libraries of this level cannot give a surface's spline data.
void znFileKWF3Write::WriteSurfaceComponent(znFace*, xercesc::DOMElement*, znArray<znVector>&) {
    throw znErrNoModule(kUnit, kLineNoSurfaceComponent);
}
