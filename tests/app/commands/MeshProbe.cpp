#include "MeshProbe.h"

#include <algorithm>

#include "EulerSteps.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znVertex.h"

namespace probe {

namespace {

bool Near(const znVector& a, const znVector& b) {
    return (a - b).Length() < 1e-9;
}

bool SameCycle(const std::vector<znVector>& a, const std::vector<znVector>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t start = 0; start < a.size(); ++start) {
        bool same = true;
        for (std::size_t i = 0; i < a.size() && same; ++i)
            same = Near(a[(start + i) % a.size()], b[i]);
        if (same) return true;
    }
    return false;
}

bool SameCorners(const std::vector<znVector>& a, const std::vector<znVector>& b) {
    if (a.size() != b.size()) return false;
    for (const znVector& p : b) {
        if (std::none_of(a.begin(), a.end(), [&](const znVector& q) { return Near(p, q); }))
            return false;
    }
    return true;
}

}  // namespace

std::vector<znVector> CycleOf(const znFace* face) {
    std::vector<znVector> cycle;
    for (const znHalfEdge* h : topo::HalfEdgesOf(face->OuterLoop()))
        cycle.push_back(h->Vertex()->Position());
    return cycle;
}

znFace* FaceThrough(const znShell* shell, const std::vector<znVector>& cycle, bool ordered) {
    for (znFace* f : topo::FacesOf(shell)) {
        const std::vector<znVector> own = CycleOf(f);
        if (ordered ? SameCycle(own, cycle) : SameCorners(own, cycle)) return f;
    }
    return nullptr;
}

znVertex* VertexAt(const znShell* shell, const znVector& at) {
    for (znVertex* v : topo::VerticesOf(shell)) {
        if (Near(v->Position(), at)) return v;
    }
    return nullptr;
}

znEdge* EdgeBetween(const znShell* shell, const znVector& a, const znVector& b) {
    for (znEdge* e : topo::EdgesOf(shell)) {
        const znVector p = e->FirstHalfEdge()->Vertex()->Position();
        const znVector q = e->SecondHalfEdge()->Vertex()->Position();
        if ((Near(p, a) && Near(q, b)) || (Near(p, b) && Near(q, a))) return e;
    }
    return nullptr;
}

std::vector<int> LoopSizes(const znShell* shell) {
    std::vector<int> sizes;
    for (const znFace* f : topo::FacesOf(shell))
        sizes.push_back(static_cast<int>(topo::HalfEdgesOf(f->OuterLoop()).size()));
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

int DegreeOf(const znVertex* vertex) {
    return static_cast<int>(topo::Fan(vertex).size());
}

int VertexCount(const znShell* shell) {
    return static_cast<int>(topo::VerticesOf(shell).size());
}

int FaceCount(const znShell* shell) {
    return static_cast<int>(topo::FacesOf(shell).size());
}

}  // namespace probe
