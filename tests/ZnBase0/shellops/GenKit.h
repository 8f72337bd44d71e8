// Shells generated from polygon sets and boundaries in tests: the faces with or without a
// surface, and the order in which a face's outer loop visits given points.
#pragma once

#include <vector>

#include "ShellOpKit.h"

namespace shellops {

class GenTest : public ShellOpTest {
  protected:
    static std::vector<znFace*> Faces(const znShell* shell, bool surfaced) {
        std::vector<znFace*> out;
        for (znFace* f : topo::FacesOf(shell)) {
            if ((f->Surface() != nullptr) == surfaced) out.push_back(f);
        }
        return out;
    }
    // Whether the face's outer loop visits the points in this cyclic order.
    static bool RunsAlong(const znFace* face, const std::vector<znVector>& points) {
        const std::vector<znHalfEdge*> hs = topo::HalfEdgesOf(face->OuterLoop());
        if (hs.size() != points.size()) return false;
        for (std::size_t start = 0; start < hs.size(); ++start) {
            bool all = true;
            for (std::size_t k = 0; k < hs.size() && all; ++k)
                all = Near(hs[(start + k) % hs.size()]->Vertex()->Position(), points[k]);
            if (all) return true;
        }
        return false;
    }
};

}  // namespace shellops
