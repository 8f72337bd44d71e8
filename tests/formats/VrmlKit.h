// The fixture of the VRML97 exchange tests: the KWF3 tests' world, folder and model
// pictures, scenes read from text and shells written to text. Header only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Kwf3Kit.h"
#include "vlExchange.h"
#include "znFace.h"
#include "znFileKWF.h"
#include "znGroup.h"
#include "znMatrix.h"
#include "znPolygon.h"
#include "znShell.h"
#include "znSurface.h"

namespace vrmlkit {

// A scene in VRML97 text: the header, then body.
inline std::string Scene(const std::string& body) {
    return "#VRML V2.0 utf8\n" + body;
}

// The shells of a model in ring order.
inline std::vector<znShell*> Shells(const znModel& model) {
    std::vector<znShell*> shells;
    for (znShell* s = model.FirstShell(); s != nullptr; s = s->Next())
        shells.push_back(s);
    return shells;
}

// The area of a model's faces with a surface, by their meshes, and the box of the mesh
// points, each shell where its placement puts it.
struct Cover {
    double area = 0.0;
    znVector low{1e300, 1e300, 1e300};
    znVector high{-1e300, -1e300, -1e300};
};

inline Cover CoverOf(const znModel& model) {
    Cover cover;
    for (znShell* shell : Shells(model)) {
        for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
            if (f->Surface() == nullptr) continue;
            znPolygon mesh;
            f->Surface()->FaceMesh(mesh, 1, 1, 0, 4, 0, 0.0);
            // In place: through the shell's placement (its first, for a shell in
            // groups), as a written file has it.
            znArray<znGroup*> path;
            znMatrix m;
            shell->GetTransform(path, &m, nullptr);
            znArray<znVector> p;
            for (int i = 0; i < mesh.Points().Size(); ++i) {
                const znVector& q = mesh.Points()[i];
                znVector placed;
                for (int k = 0; k < 3; ++k)
                    placed[k] = q[0] * m.Element(0, k) + q[1] * m.Element(1, k) +
                                q[2] * m.Element(2, k) + m.Element(3, k);
                p.Append(placed);
            }
            for (int i = 0; i < p.Size(); ++i) {
                for (int k = 0; k < 3; ++k) {
                    cover.low[k] = std::min(cover.low[k], p[i][k]);
                    cover.high[k] = std::max(cover.high[k], p[i][k]);
                }
            }
            int start = 0, end = 0;
            for (int at = 0; mesh.NextRun(at, start, end) > 0; at = end) {
                const znVector& a = p[mesh.PointRuns()[start]];
                for (int i = start + 1; i + 1 < end; ++i) {
                    const znVector u = p[mesh.PointRuns()[i]] - a;
                    const znVector v = p[mesh.PointRuns()[i + 1]] - a;
                    const znVector n(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                     u[0] * v[1] - u[1] * v[0]);
                    cover.area += 0.5 * n.Length();
                }
            }
        }
    }
    return cover;
}

// A Shape of one face set of the points and index runs given, with its appearance.
inline std::string FaceSetShape(const std::vector<znVector>& points, const std::vector<int>& runs,
                         const std::string& appearance) {
    std::string pointText, runText;
    for (const znVector& p : points)
        pointText += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + ", ";
    for (const int i : runs)
        runText += std::to_string(i) + " ";
    return "Shape { " + (appearance.empty() ? "" : "appearance " + appearance) +
           " geometry IndexedFaceSet { coord Coordinate { point [ " + pointText +
           " ] } coordIndex [ " + runText + "] creaseAngle 0.5 } }\n";
}

// Copies of the triangle (0 0 0) (1 0 0) (0 1 0) in one face set, each step along its side
// on x from the last, the whole turned by degrees about z and written to nine digits, as a
// save writes a turned shell's floats: the face set's node.
inline std::string ShiftedCopies(int copies, double step, double degrees) {
    const double a = degrees * std::acos(-1.0) / 180.0;
    std::string points, runs;
    for (int k = 0; k < copies; ++k) {
        const double x = k * step;
        for (const auto& [px, py] : {std::pair{x, 0.0}, std::pair{1.0 + x, 0.0}, std::pair{x, 1.0}}) {
            char text[96];
            std::snprintf(text, sizeof text, "%.9g %.9g 0, ", px * std::cos(a) - py * std::sin(a),
                          px * std::sin(a) + py * std::cos(a));
            points += text;
        }
        runs += std::to_string(3 * k) + " " + std::to_string(3 * k + 1) + " " + std::to_string(3 * k + 2) + " -1 ";
    }
    return "IndexedFaceSet { coord Coordinate { point [ " + points + "] } coordIndex [ " + runs + "] }";
}

// A plate of seven quads, 1 x 1, with a slit 2e-4 wide from the middle of its top side
// down to its middle, each lip two sides long: as one face set, or a Shape per quad.
inline std::string SlitPlate(bool shapePerQuad) {
    const double xs[] = {0, 0.4999, 0.5001, 1};
    const double ys[] = {0, 0.5, 0.75, 1};
    std::vector<znVector> points;
    for (const double y : ys) {
        for (const double x : xs)
            points.push_back({x, y, 0});
    }
    const auto at = [](int row, int column) { return 4 * row + column; };
    std::vector<std::vector<int>> quads;
    for (int c = 0; c < 3; ++c)
        quads.push_back({at(0, c), at(0, c + 1), at(1, c + 1), at(1, c)});
    for (int r = 1; r < 3; ++r) {
        quads.push_back({at(r, 0), at(r, 1), at(r + 1, 1), at(r + 1, 0)});
        quads.push_back({at(r, 2), at(r, 3), at(r + 1, 3), at(r + 1, 2)});
    }
    if (!shapePerQuad) {
        std::vector<int> runs;
        for (const std::vector<int>& quad : quads) {
            runs.insert(runs.end(), quad.begin(), quad.end());
            runs.push_back(-1);
        }
        return FaceSetShape(points, runs, "");
    }
    std::string text;
    for (const std::vector<int>& quad : quads) {
        std::vector<znVector> corners;
        for (const int i : quad)
            corners.push_back(points[static_cast<std::size_t>(i)]);
        text += FaceSetShape(corners, {0, 1, 2, 3, -1}, "");
    }
    return text;
}

class VrmlTest : public kw3kit::Kwf3Test {
  protected:
    void TearDown() override {
        for (znModel* m : made_)
            zn_World->Euler()->DeleteModel(m, nullptr);
        vlSetExportSolid(1);
        vlSetExportTessType(1);
        vlSetExportTolerance(0.0);
        kw3kit::Kwf3Test::TearDown();
    }

    // The model read from text into no target, as Open reads it (merge mode 0 with the
    // angle tolerance) unless told otherwise.
    znModel* Import(const std::string& text, int mergeMode = 0,
                    znArray<znShell*>* newShells = nullptr) {
        const std::string path = File("read.wrl");
        testfiles::Spit(path, text);
        znModel* model =
            znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, mergeMode, newShells, nullptr);
        made_.push_back(model);
        return model;
    }

    // The text Save writes for the shells.
    std::string Export(const znArray<znShell*>& shells, int solid = 1) {
        const std::string path = File("write.wrl");
        znFileKWF::ExportVRML(shells, path.c_str(), 4, 2, 1, 0.0, 1, solid);
        return testfiles::Slurp(path);
    }

    std::vector<znModel*> made_;
};

}  // namespace vrmlkit
