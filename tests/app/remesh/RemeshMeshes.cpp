#include "RemeshMeshes.h"

#include <cmath>

#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znShell.h"
#include "znVertex.h"

namespace remeshkit {

Mesh Octahedron() {
    return {
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
        {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}};
}

Mesh Tetrahedron() {
    return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
            {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}}};
}

Mesh TriangleGrid(int nx, int ny) {
    Mesh m;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            m.points.emplace_back(i, j, 0);
    const auto at = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return m;
}

Mesh HexagonFan() {
    Mesh m;
    const double step = std::acos(-1.0) / 3.0;
    for (int k = 0; k < 6; ++k)
        m.points.emplace_back(std::cos(k * step), std::sin(k * step), 0.0);
    m.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};
    return m;
}

Counts CountsOf(const znShell* shell) {
    Counts c;
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        ++c.vertices;
    for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
        ++c.edges;
    for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        ++c.faces;
    return c;
}

BentLink::BentLink(znHalfEdge* h, znHalfEdge* to, Link link)
    : h_(h), link_(link), old_(link == kNext ? h->Next() : h->Prev()) {
    Set(to);
}

BentLink::~BentLink() {
    Set(old_);
}

void BentLink::Set(znHalfEdge* to) {
    if (link_ == kNext)
        h_->SetNext(to);
    else
        h_->SetPrev(to);
}

}  // namespace remeshkit
