#include "CubeFixture.h"

#include <stdexcept>

#include "znShell.h"

namespace topo {

CubeParts BuildCube(znModel* model) {
    const Cube cube = MakeCube(model);
    CubeParts parts;
    parts.shell = cube.shell;
    parts.bottom = cube.bottom;
    parts.top = cube.top;
    const std::vector<znFace*> faces = FacesOf(cube.shell);
    const std::vector<znEdge*> edges = EdgesOf(cube.shell);
    const std::vector<znVertex*> vertices = VerticesOf(cube.shell);
    if (faces.size() != 6 || edges.size() != 12 || vertices.size() != 8) {
        throw std::logic_error("BuildCube: the script did not make a cube");
    }
    for (std::size_t i = 0; i < faces.size(); ++i)
        parts.faces[i] = faces[i];
    for (std::size_t i = 0; i < edges.size(); ++i)
        parts.edges[i] = edges[i];
    for (std::size_t i = 0; i < vertices.size(); ++i)
        parts.vertices[i] = vertices[i];
    return parts;
}

}  // namespace topo
