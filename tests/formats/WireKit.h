// Curve shells as a save must keep them, for the tests of the formats that hold them: the
// loops their edges close and their edges with their materials. Header only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "CommandKit.h"
#include "Kwf3ShellKit.h"
#include "RemeshMeshes.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShell.h"
#include "znVertex.h"

namespace wirekit {

// A wire by its points and its edges between them.
struct Wire {
    const char* name;
    std::vector<znVector> points;
    std::vector<std::pair<int, int>> edges;
};

// Small wires whose turns round their corners can ask for each other's edges first: a
// triangle with a stalk at each corner, a tetrahedron's edges, and a cube's edges with two
// diagonals.
inline std::vector<Wire> SmallWires() {
    const std::vector<znVector> cube = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    return {
        {"a triangle with a stalk at each corner",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, -1, 0}, {2, 0, 0}, {0, 2, 0}},
         {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 4}, {2, 5}}},
        {"a tetrahedron's edges",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}},
        {"a cube's edges and two diagonals",
         cube,
         {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {3, 7},
          {2, 6}, {0, 7}, {1, 6}}},
    };
}

inline std::string PositionText(const znVector& p) {
    return kw3kit::Number(p[0]) + " " + kw3kit::Number(p[1]) + " " + kw3kit::Number(p[2]);
}

// The picture of each shell of the model: its faces' loops, each the positions of its
// corners from the least (where corners is given, only the corners at those positions:
// a curved edge comes back from a .wrl as straight edges through points on it, which
// close the same loops), sorted; and unless only the loops are asked for, the count of
// its vertices and its edges by their ends with the colour of their material.
inline std::string Picture(const znModel& model, bool loopsOnly,
                           const std::vector<znVector>* corners) {
    const auto listed = [&](const znVector& p) {
        return corners == nullptr ||
               std::find_if(corners->begin(), corners->end(), [&](const znVector& q) {
                   return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
               }) != corners->end();
    };
    std::string out;
    for (const znShell* shell : cmdkit::Shells(&model)) {
        std::vector<std::string> loops;
        int faces = 0;
        for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
            ++faces;
            for (const znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
                std::vector<std::string> at;
                const znHalfEdge* h = l->FirstHalfEdge();
                do {
                    if (listed(h->Vertex()->Position()))
                        at.push_back(PositionText(h->Vertex()->Position()));
                    h = h->Next();
                } while (h != l->FirstHalfEdge());
                std::vector<std::string> least = at;
                for (std::size_t k = 1; k < at.size(); ++k) {
                    std::rotate(at.begin(), at.begin() + 1, at.end());
                    least = std::min(least, at);
                }
                std::string loop;
                for (const std::string& c : least)
                    loop += "(" + c + ")";
                loops.push_back(loop);
            }
        }
        std::sort(loops.begin(), loops.end());
        if (loopsOnly) {
            out += "shell: " + std::to_string(faces) + " faces\n";
            for (const std::string& l : loops)
                out += "  loop " + l + "\n";
            continue;
        }
        std::vector<std::string> edges;
        for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
            const std::string a = PositionText(e->FirstHalfEdge()->Vertex()->Position());
            const std::string b = PositionText(e->SecondHalfEdge()->Vertex()->Position());
            const int material = Scene()->GetMaterialIndex(e);
            const std::string colour =
                material > 0 ? PositionText(Scene()->GetMaterial(&model, material).diffuseColor)
                             : "none";
            edges.push_back("(" + std::min(a, b) + ")-(" + std::max(a, b) + ") " + colour);
        }
        std::sort(edges.begin(), edges.end());
        out += "shell: " + std::to_string(faces) + " faces, " +
               std::to_string(remeshkit::CountsOf(shell).vertices) + " vertices\n";
        for (const std::string& l : loops)
            out += "  loop " + l + "\n";
        for (const std::string& e : edges)
            out += "  edge " + e + "\n";
    }
    return out;
}

// A curve shell as a save must keep it: every face's loops, each the positions of its
// corners from the least, the edges by their ends with the colour of their material, and
// the counts; for each shell of the model.
inline std::string CurvePicture(const znModel& model) {
    return Picture(model, false, nullptr);
}

// The loops alone, of the corners at the positions given.
inline std::string CurveLoops(const znModel& model, const std::vector<znVector>& corners) {
    return Picture(model, true, &corners);
}

}  // namespace wirekit
