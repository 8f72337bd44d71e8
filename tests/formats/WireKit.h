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

// A lattice of 4 x 4 x 2 points, each joined to the next along every axis, and each square
// of a level by one diagonal: 82 edges, vertices of three to seven.
inline Wire Lattice() {
    Wire lattice{"a lattice of 4 x 4 x 2 points with diagonals", {}, {}};
    const auto at = [](int x, int y, int z) { return (z * 4 + y) * 4 + x; };
    for (int z = 0; z < 2; ++z) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                lattice.points.push_back(znVector(x, y, z));
                if (x < 3) lattice.edges.push_back({at(x, y, z), at(x + 1, y, z)});
                if (y < 3) lattice.edges.push_back({at(x, y, z), at(x, y + 1, z)});
                if (z < 1) lattice.edges.push_back({at(x, y, z), at(x, y, z + 1)});
                if (x < 3 && y < 3) lattice.edges.push_back({at(x, y, z), at(x + 1, y + 1, z)});
            }
        }
    }
    return lattice;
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

// The edges of each shell by their ends with the colour of their material, sorted: what a
// save keeps of every wire, whatever becomes of its loops. Where corners are given, each run
// of edges between vertices at those positions stands for one edge, with the colour its
// edges share ("mixed" where they do not): a curved edge comes back from a .wrl as straight
// edges through points on it, each with the edge's material.
inline std::string EdgeColours(const znModel& model, const std::vector<znVector>* corners) {
    const auto listed = [&](const znVector& p) {
        return corners == nullptr ||
               std::find_if(corners->begin(), corners->end(), [&](const znVector& q) {
                   return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
               }) != corners->end();
    };
    const auto colour = [&](const znEdge* e) {
        const int material = Scene()->GetMaterialIndex(e);
        return material > 0 ? PositionText(Scene()->GetMaterial(&model, material).diffuseColor)
                            : std::string("none");
    };
    std::string out;
    for (const znShell* shell : cmdkit::Shells(&model)) {
        std::vector<std::pair<const znVertex*, const znEdge*>> at;  // each edge at both ends
        for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
            at.emplace_back(e->FirstHalfEdge()->Vertex(), e);
            at.emplace_back(e->SecondHalfEdge()->Vertex(), e);
        }
        std::sort(at.begin(), at.end());
        const auto edgesAt = [&](const znVertex* v) {
            std::vector<const znEdge*> found;
            for (auto k = std::lower_bound(at.begin(), at.end(),
                                           std::make_pair(v, static_cast<const znEdge*>(nullptr)));
                 k != at.end() && k->first == v; ++k)
                found.push_back(k->second);
            return found;
        };
        const auto other = [](const znEdge* e, const znVertex* v) {
            const znVertex* a = e->FirstHalfEdge()->Vertex();
            return a == v ? e->SecondHalfEdge()->Vertex() : a;
        };
        std::vector<const znEdge*> walked;
        std::vector<std::string> edges;
        for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
            if (std::find(walked.begin(), walked.end(), e) != walked.end()) continue;
            walked.push_back(e);
            std::string shared = colour(e);
            std::string ends[2];
            for (int side = 0; side < 2; ++side) {
                const znEdge* last = e;
                const znVertex* v =
                    side == 0 ? e->FirstHalfEdge()->Vertex() : e->SecondHalfEdge()->Vertex();
                for (std::vector<const znEdge*> next = edgesAt(v);
                     !listed(v->Position()) && next.size() == 2; next = edgesAt(v)) {
                    last = next[0] == last ? next[1] : next[0];
                    if (std::find(walked.begin(), walked.end(), last) != walked.end()) break;
                    walked.push_back(last);
                    if (colour(last) != shared) shared = "mixed";
                    v = other(last, v);
                }
                ends[side] = PositionText(v->Position());
            }
            edges.push_back("(" + std::min(ends[0], ends[1]) + ")-(" + std::max(ends[0], ends[1]) +
                            ") " + shared);
        }
        std::sort(edges.begin(), edges.end());
        out += "shell: " + std::to_string(edges.size()) + " edges\n";
        for (const std::string& e : edges)
            out += "  edge " + e + "\n";
    }
    return out;
}

}  // namespace wirekit
