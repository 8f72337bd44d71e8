// VRML97 round trips: a triangle mesh read, written and read again is the same model; a
// polygon model written and read back covers the same surface with the same materials
// and textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CurveShellKit.h"
#include "ExchangeDump.h"
#include "FileBytes.h"
#include "RefusalWords.h"
#include "RemeshMeshes.h"
#include "VrmlKit.h"
#include "WireKit.h"
#include "ktFileCommands.h"
#include "vlWireLineSets.h"
#include "znBox.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znGroup.h"
#include "znMatrix.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znReadReport.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShape.h"
#include "znShellExchange.h"
#include "znSsOp0.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

using kw3kit::ArrayOf;
using vrmlkit::Shells;
using vrmlkit::VrmlTest;

// A triangle mesh as one Shape with one face set.
std::string MeshShape(const roundtest::Mesh& mesh) {
    std::string text = "Shape { geometry IndexedFaceSet { coord Coordinate { point [ ";
    char number[64];
    for (const znVector& p : mesh.points) {
        std::snprintf(number, sizeof number, "%.9g %.9g %.9g, ", p[0], p[1], p[2]);
        text += number;
    }
    text += "] } coordIndex [ ";
    for (const std::vector<int>& face : mesh.faces) {
        for (int i : face)
            text += std::to_string(i) + " ";
        text += "-1 ";
    }
    return text + "] } }\n";
}

// The text of a triangle mesh as one face set.
std::string MeshScene(const roundtest::Mesh& mesh) {
    return vrmlkit::Scene(MeshShape(mesh));
}

// The material and texture index of every face with a surface, sorted.
std::vector<std::pair<int, int>> Appearances(const znModel& model) {
    std::vector<std::pair<int, int>> out;
    for (znShell* shell : Shells(model)) {
        for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
            if (f->Surface() == nullptr) continue;
            int each = 0;
            out.emplace_back(Scene()->GetMaterialIndex(f), Scene()->GetTextureIndex(f, &each));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The mesh with every coordinate on the 1e-4 grid: VRML97 text carries six significant
// digits of a number, so these come back as the same floats.
roundtest::Mesh OnGrid(roundtest::Mesh mesh) {
    for (znVector& p : mesh.points) {
        for (int k = 0; k < 3; ++k)
            p[k] = std::round(p[k] * 1e4) / 1e4;
    }
    return mesh;
}

// The dump without its group trees: the export wraps every shell in two groups, which
// come back as groups.
std::string ShellsOfDump(const std::string& dump) {
    std::string out;
    std::size_t at = 0;
    while (at < dump.size()) {
        const std::size_t end = std::min(dump.find('\n', at), dump.size());
        const std::string line = dump.substr(at, end - at);
        at = end + 1;
        const std::size_t text = line.find_first_not_of(' ');
        if (text != std::string::npos &&
            (line.compare(text, 5, "group") == 0 || line.compare(text, 7, "shell #") == 0))
            continue;
        out += line + "\n";
    }
    return out;
}

// The export writes a Group around a Group of Shapes for every shell, so that the shells
// open apart: 10,000 shells make 20,001 groups, past the limit the read sets on groups a
// file makes by sharing its nodes. The file holds each of them, and opens again with every
// shell. (A rounded model of as many shells writes the same groups; zn_bench_wrl's
// BM_ManyShellsReadBack reads such a file of 10,000 rounded prisms.)
TEST_F(VrmlTest, TheExportOfTenThousandShellsOpensAgain) {
    constexpr int kShells = 10000;
    for (int i = 0; i < kShells; ++i) {
        const double x = 2.0 * (i % 100);
        const double y = 2.0 * (i / 100);
        Build(roundtest::Mesh{{znVector(x, y, 0), znVector(x + 1, y, 0), znVector(x, y + 1, 0)},
                              {{0, 1, 2}}});
    }
    ASSERT_EQ(Model()->GetShells().Size(), kShells);
    znArray<znShell*> read;
    const znModel* model = Import(Export(Model()->GetShells()), 0, &read);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(read.Size(), kShells);
    long groups = 0;
    for (const znGroup* g = model->FirstGroup(); g != nullptr; g = g->Next())
        ++groups;
    EXPECT_EQ(groups, 2 * kShells + 1);
}

TEST_F(VrmlTest, ATriangleMeshComesBackAsItWasRead) {
    for (const auto& mesh :
         {OnGrid(remeshkit::Icosphere(2)), OnGrid(remeshkit::TriangleTorus(12, 8))}) {
        znModel* first = Import(MeshScene(mesh));
        const std::string text = Export(first->GetShells());
        znModel* second = Import(text);
        EXPECT_EQ(ShellsOfDump(exchange::Dump(*second, exchange::SinglePrecision())),
                  exchange::Dump(*first, exchange::SinglePrecision()));
    }
}

TEST_F(VrmlTest, APolygonModelComesBackOverTheSameSurfaceWithItsAppearance) {
    znShell* cube = Build(roundtest::Cube());
    Build(roundtest::Moved(roundtest::Grid(3, 2), znVector(3, 0, 0)));
    InStep([&] {
        const znVector red(1, 0, 0);
        const int material = Scene()->SetMaterial(
            Model(), znMaterial("Red", 0.2, &red, &red, 0.1, &red, 0.0), 0);
        const std::string url = std::string("a.png") + '\0';
        const int texture = Scene()->SetTexture(
            Model(), znTexture("Brick", 257, 3, url.data(), static_cast<int>(url.size()), 1.0),
            0);
        int i = 0;
        for (znFace* f = cube->FaceRing(); f != nullptr; f = f->Next(), ++i) {
            if (i % 2 == 0) Scene()->SetMaterialIndex(f, material);
            if (i % 3 == 0) Scene()->SetTextureIndex(f, texture, 0);
        }
    });
    const std::string text = Export(Model()->GetShells());
    znModel* back = Import(text);
    const vrmlkit::Cover before = vrmlkit::CoverOf(*Model());
    const vrmlkit::Cover after = vrmlkit::CoverOf(*back);
    EXPECT_NEAR(after.area, before.area, 1e-6 * before.area);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(after.low[k], before.low[k], 1e-6 * (before.high[k] - before.low[k]));
        EXPECT_NEAR(after.high[k], before.high[k], 1e-6 * (before.high[k] - before.low[k]));
    }
    EXPECT_EQ(Appearances(*back).size() >= Appearances(*Model()).size(), true);
    std::vector<std::pair<int, int>> used = Appearances(*back);
    used.erase(std::unique(used.begin(), used.end()), used.end());
    EXPECT_EQ(used, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(Scene()->GetMaterialCount(back, nullptr), 1);
    ASSERT_EQ(Scene()->GetTextureCount(back, nullptr), 1);
    const znTexture texture = Scene()->GetTexture(back, 1);
    EXPECT_EQ(texture.format, 257);
    EXPECT_STREQ(reinterpret_cast<const char*>(texture.Pixels().Data()), "a.png");
}

// An n x n height field over a square `across` wide, cut as TriangleGrid cuts it, rising
// by a twentieth of its width.
roundtest::Mesh Field(int n, double across) {
    roundtest::Mesh mesh;
    const double step = across / (n - 1);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i)
            mesh.points.emplace_back(i * step, j * step,
                                     0.05 * across * std::sin(6.0 * i / (n - 1)) *
                                         std::cos(5.0 * j / (n - 1)));
    }
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const int a = n * j + i;
            mesh.faces.push_back({a, a + 1, a + n + 1});
            mesh.faces.push_back({a, a + n + 1, a + n});
        }
    }
    return mesh;
}

roundtest::Mesh Scaled(roundtest::Mesh mesh, double factor, const znVector& offset) {
    for (znVector& p : mesh.points)
        p = p * factor + offset * factor;
    return mesh;
}

// What a model's shells hold: counts, and the vertex positions sorted.
struct Held {
    int shells = 0, faces = 0, vertices = 0;
    std::vector<std::array<double, 3>> positions;
};

// A value as VRML97 text gives it back: the float nearest to it, which the text is
// written to give back exactly.
double AsWritten(double value) {
    return static_cast<float>(value);
}

Held HeldBy(const znModel& model, bool asWritten) {
    Held held;
    for (znShell* shell : Shells(model)) {
        ++held.shells;
        for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
            ++held.faces;
        for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
            ++held.vertices;
            std::array<double, 3> p{};
            for (int k = 0; k < 3; ++k)
                p[k] = asWritten ? AsWritten(v->Position()[k]) : v->Position()[k];
            held.positions.push_back(p);
        }
    }
    std::sort(held.positions.begin(), held.positions.end());
    return held;
}

// Models opened, saved as Save does in the three forms of VRML97 file and opened again at
// scales where the read once joined the fine ones' points: every face comes back with its
// corners where the saved model had them, and nothing is reported joined. Save writes a
// Shape for every face, so the merge of the read must find the shared sides again
// without reaching across a face.
TEST_F(VrmlTest, ASavedModelOpensAgainAsItWasAtEveryScale) {
    struct Model {
        const char* label;
        std::string (*text)(double across);
    };
    const Model models[] = {
        {"a field", [](double across) { return vrmlkit::Scene(MeshShape(Field(51, across))); }},
        {"a closed mesh",
         [](double across) {
             return vrmlkit::Scene(
                 MeshShape(Scaled(OnGrid(remeshkit::Icosphere(2)), across / 2, znVector())));
         }},
        {"a model of several shells",
         [](double across) {
             return vrmlkit::Scene(
                 MeshShape(Scaled(OnGrid(remeshkit::Icosphere(2)), across / 8, znVector())) +
                 MeshShape(Scaled(OnGrid(remeshkit::TriangleTorus(12, 8)), across / 8,
                                  znVector(4, 0, 0))) +
                 MeshShape(Field(21, across / 2)));
         }},
    };
    struct Form {
        const char* ending;
        int plain;
    };
    const Form forms[] = {{".wrl", 1}, {".wrz", 0}, {".wrl.gz", 0}};
    for (const Model& model : models) {
        for (const double across : {1.0, 0.04, 0.004}) {
            const std::string text = model.text(across);
            znModel* saved = Import(text);
            const Held before = HeldBy(*saved, true);
            for (const Form& form : forms) {
                SCOPED_TRACE(std::string(model.label) + ", " + std::to_string(across) +
                             " across, " + form.ending);
                const std::string path = File(std::string("saved") + form.ending);
                znFileKWF::ExportVRML(saved->GetShells(), path.c_str(), 4, 2, 1, 0.0,
                                      form.plain, 1);
                znReadReport report;
                znModel* back = znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr,
                                                      nullptr, &report);
                ASSERT_NE(back, nullptr) << report.reason;
                made_.push_back(back);
                const Held after = HeldBy(*back, false);
                EXPECT_EQ(after.shells, before.shells);
                EXPECT_EQ(after.faces, before.faces);
                EXPECT_EQ(after.vertices, before.vertices);
                EXPECT_EQ(after.positions, before.positions);
                EXPECT_EQ(report.joined, 0);
            }
        }
    }
}

// Faces as Shapes: each face a Shape of its own, or all of them one Shape whose points
// are the faces' corners in the order met, a corner at the place of one met before
// naming that point.
std::string FacesAsShapes(const std::vector<std::vector<znVector>>& faces, bool oneShape) {
    roundtest::Mesh mesh;
    std::string text;
    for (const std::vector<znVector>& face : faces) {
        if (!oneShape) mesh = roundtest::Mesh();
        std::vector<int>& corners = mesh.faces.emplace_back();
        for (const znVector& p : face) {
            const auto same = std::find_if(
                mesh.points.begin(), mesh.points.end(),
                [&](const znVector& q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; });
            corners.push_back(static_cast<int>(same - mesh.points.begin()));
            if (same == mesh.points.end()) mesh.points.push_back(p);
        }
        if (!oneShape) text += MeshShape(mesh);
    }
    return oneShape ? MeshShape(mesh) : text;
}

// Two strips of n unit quads, each of two triangles, in one face set, lying back to back:
// the second runs the other way round over points of its own, its lower ones at the
// first's, its upper ones gap above the first's. The read's merge closes them into one
// flat shell of 4n faces, in which each side inside a strip is two edges between the same
// two vertices, one of each strip; a model's export gives those sides as four faces each.
std::string BackToBack(int n, double gap) {
    std::string points, index;
    char number[96];
    for (int strip = 0; strip < 2; ++strip) {
        for (int row = 0; row < 2; ++row) {
            for (int k = 0; k <= n; ++k) {
                std::snprintf(number, sizeof number, "%d %d %.9g, ", k, row,
                              strip == 1 && row == 1 ? gap : 0.0);
                points += number;
            }
        }
    }
    for (int strip = 0; strip < 2; ++strip) {
        const int base = strip * 2 * (n + 1);
        for (int k = 0; k < n; ++k) {
            const int b0 = base + k, b1 = b0 + 1, t0 = base + n + 1 + k, t1 = t0 + 1;
            const std::vector<std::vector<int>> faces = {{b0, b1, t1}, {b0, t1, t0}};
            for (std::vector<int> face : faces) {
                if (strip == 1) std::reverse(face.begin(), face.end());
                for (const int i : face)
                    index += std::to_string(i) + " ";
                index += "-1 ";
            }
        }
    }
    return "Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points +
           "] } coordIndex [ " + index + "] } }\n";
}

// Two unit cubes, a Shape per face, the second moved by (x, y, 0): sharing an edge or a
// face with the first.
std::string TwoCubes(double x, double y) {
    const znVector corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::string text;
    for (const znVector move : {znVector(0, 0, 0), znVector(x, y, 0)}) {
        for (const auto& quad : quads) {
            std::vector<std::vector<znVector>> face(1);
            for (const int i : quad)
                face[0].push_back(corners[i] + move);
            text += FacesAsShapes(face, false);
        }
    }
    return text;
}

// Each shell's distinct positions as a file of floats holds them, where its placement
// puts them; where kept is given, only the positions it holds (the export adds a point at
// the centre of every face of more than three corners). Sorted, and the shells too.
using Position = std::array<float, 3>;
std::vector<std::vector<Position>> ShellPositions(const znModel& model,
                                                  const std::vector<Position>* kept) {
    std::vector<std::vector<Position>> shells;
    for (znShell* shell : Shells(model)) {
        znArray<znGroup*> path;
        znMatrix m;
        shell->GetTransform(path, &m, nullptr);
        std::vector<Position>& positions = shells.emplace_back();
        for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
            const znVector& q = v->Position();
            Position p{};
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<float>(q[0] * m.Element(0, k) + q[1] * m.Element(1, k) +
                                          q[2] * m.Element(2, k) + m.Element(3, k));
            if (kept == nullptr || std::binary_search(kept->begin(), kept->end(), p))
                positions.push_back(p);
        }
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    }
    std::sort(shells.begin(), shells.end());
    return shells;
}

// A model opened and saved as Save As writes VRML97, a Shape per face, opens again with
// the shells it was saved from, each with every position it held at single precision
// (besides the points at the centres of faces of more than three corners). Where a shell
// holds two edges between the same two vertices, as two sheets lying back to back do once
// the read has joined their borders, or three faces share a side, the file gives four or
// three faces along one side, and the read pairs them as the solid between them says: not
// a face with the one lying back to back on it, nor a cube with another one at its side.
// The real models of the test models' package are rows where it is installed.
TEST_F(VrmlTest, ASavedModelOpensAgainWithTheShellsItWasSavedFrom) {
    struct Row {
        std::string label;
        std::string path;  // a file of its own, or the text below
        std::string text;
        std::size_t shells;
    };
    const std::string models = "/usr/share/assimp/models/WRL/";
    const std::vector<Row> rows = {
        {"two strips back to back, their borders 2.8e-5 apart", "",
         vrmlkit::Scene(BackToBack(3, 2.8e-5)), 1},
        {"two strips back to back, their borders at the same points", "",
         vrmlkit::Scene(BackToBack(1, 0.0)), 1},
        {"two cubes sharing an edge", "", vrmlkit::Scene(TwoCubes(1, 1)), 2},
        {"two cubes sharing a face", "", vrmlkit::Scene(TwoCubes(1, 0)), 2},
        {"Wuson", models + "Wuson.wrl", "", 26},
        {"MotionCaptureROM", models + "MotionCaptureROM.WRL", "", 26},
    };
    struct Form {
        const char* ending;
        int plain;
    };
    const Form forms[] = {{".wrl", 1}, {".wrz", 0}};
    std::string missing;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string path = row.path;
        if (path.empty()) {
            path = File("model.wrl");
            testfiles::Spit(path, row.text);
        } else if (!std::filesystem::exists(path)) {
            missing += " " + path;
            continue;
        }
        znReadReport first;
        znModel* opened =
            znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr, &first);
        ASSERT_NE(opened, nullptr) << first.reason;
        made_.push_back(opened);
        const std::vector<std::vector<Position>> before = ShellPositions(*opened, nullptr);
        EXPECT_EQ(before.size(), row.shells);
        std::vector<Position> kept;
        for (const std::vector<Position>& shell : before)
            kept.insert(kept.end(), shell.begin(), shell.end());
        std::sort(kept.begin(), kept.end());
        for (const Form& form : forms) {
            SCOPED_TRACE(form.ending);
            const std::string saved = File(std::string("saved") + form.ending);
            znFileKWF::ExportVRML(opened->GetShells(), saved.c_str(), 4, 2, 1, 0.0, form.plain, 1);
            znReadReport report;
            znModel* back =
                znFileKWF::ImportVRML(nullptr, saved.c_str(), 0.001, 0, nullptr, nullptr, &report);
            ASSERT_NE(back, nullptr) << report.reason;
            made_.push_back(back);
            const std::vector<std::vector<Position>> after = ShellPositions(*back, &kept);
            EXPECT_EQ(after.size(), before.size());
            EXPECT_TRUE(after == before);
            EXPECT_EQ(report.joined, 0);
        }
    }
    if (!missing.empty()) GTEST_SKIP() << "not installed (package assimp-testmodels):" << missing;
}

// Two squares of side w, each of two triangles, the second's near side running from gap
// beyond the first's lower corner to gapTop beyond its upper one: each a Shape, the second
// written first where told, or both one Shape.
std::string SquaresApart(double w, double gap, double gapTop, bool secondFirst, bool oneShape) {
    const auto square = [&](std::vector<znVector> c) {
        return std::vector<std::vector<znVector>>{{c[0], c[1], c[2]}, {c[0], c[2], c[3]}};
    };
    std::vector<std::vector<znVector>> first = square({{0, 0, 0}, {w, 0, 0}, {w, w, 0}, {0, w, 0}});
    std::vector<std::vector<znVector>> second =
        square({{w + gap, 0, 0}, {2 * w, 0, 0}, {2 * w, w, 0}, {w + gapTop, w, 0}});
    if (secondFirst) std::swap(first, second);
    if (oneShape) {
        first.insert(first.end(), second.begin(), second.end());
        return FacesAsShapes(first, true);
    }
    return FacesAsShapes(first, true) + FacesAsShapes(second, true);
}

// Two squares of side w, each a Shape of two triangles, the second's shared side gap
// beyond the first's.
std::string Squares(double w, double gap) {
    return SquaresApart(w, gap, gap, false, false);
}

// A plate 1 x 1 with a slit from the middle of its top side down to its middle, 2e-4 wide
// at the top, its lips meeting at the bottom: its upper two faces, one either side of the
// slit, and, where told, the lower two faces that join them through their sides. Each
// face a Shape of its own, or all one Shape.
std::string SlitToAPoint(bool lower, bool oneShape) {
    std::vector<std::vector<znVector>> faces = {
        {{0, 0.5, 0}, {0.5, 0.5, 0}, {0.4999, 1, 0}, {0, 1, 0}},
        {{0.5, 0.5, 0}, {1, 0.5, 0}, {1, 1, 0}, {0.5001, 1, 0}},
    };
    if (lower) {
        faces.push_back({{0, 0, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}});
        faces.push_back({{0.5, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {0.5, 0.5, 0}});
    }
    return FacesAsShapes(faces, oneShape);
}

// A triangle of its own far off, with one side only 1e-5 long: a fine part of the level,
// well above the rounding of its coordinates.
std::string Sliver() {
    return "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 5 5 0, 5.00001 5 0, "
           "5 6 0 ] } coordIndex [ 0 1 2 -1 ] } }\n";
}

// Two triangles of their own far off, each a Shape, a crack 1e-4 wide between them.
std::string CrackElsewhere() {
    return FacesAsShapes({{{10, 0, 0}, {11, 0, 0}, {11, 1, 0}}}, false) +
           FacesAsShapes({{{11.0001, 0, 0}, {12, 1, 0}, {11.0001, 1, 0}}}, false);
}

// A crack 1e-4 wide between two Shapes, its sides sharing their lower end. The first is
// a square whose upper corner at the crack has a side 2e-3 long beside it; the second
// holds, besides its square, a triangle of long sides whose corner lies on that upper
// corner. So that corner is one position with the ends of both Shapes, of different
// reaches: the narrower, the first Shape's, is the one that meets the second square's
// corner across the crack.
std::string CrackBesideACornerOfTheOtherShape() {
    return FacesAsShapes({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.998, 1, 0}, {0, 1, 0}}}, true) +
           FacesAsShapes({{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1.0001, 1, 0}},
                          {{1, 1, 0}, {1, 2, 0}, {0, 2, 0}}},
                         true);
}

// A textured sphere of radius 1000 as 6 x 6 quadrilaterals, as a real file gives it: the
// seam's points are written twice, the copies 7.7e-5 to 1.8e-4 apart, and the top pole
// once for every meridian, its copies 8.6e-5 apart, the rounding of single-precision
// numbers at that size. The bottom pole is one point, so its faces are triangles. The
// texture coordinates have an index list of their own, as the point indices do.
std::string NoisySphere() {
    constexpr int kRound = 6;
    constexpr double kRadius = 1000.0;
    const double pi = std::acos(-1.0);
    std::string points, uv, index;
    char number[96];
    const auto point = [&](double x, double y, double z, double u, double v) {
        std::snprintf(number, sizeof number, "%.9g %.9g %.9g, ", x, y, z);
        points += number;
        std::snprintf(number, sizeof number, "%.9g %.9g, ", u, v);
        uv += number;
    };
    // Rings 1 to 5, meridians 0 to 6, meridian 6 the seam again; then the top pole's
    // copies, one per meridian; then the bottom pole.
    for (int ring = 1; ring < kRound; ++ring) {
        const double theta = pi * ring / kRound;
        for (int m = 0; m <= kRound; ++m) {
            const double phi = 2.0 * pi * (m % kRound) / kRound;
            const double noise = m == kRound ? 7.7e-5 + 2.0e-5 * ring : 0.0;
            point(kRadius * std::sin(theta) * std::cos(phi) + noise,
                  kRadius * std::cos(theta) - 0.5 * noise,
                  kRadius * std::sin(theta) * std::sin(phi), double(m) / kRound,
                  1.0 - double(ring) / kRound);
        }
    }
    const int top = (kRound - 1) * (kRound + 1);
    for (int m = 0; m <= kRound; ++m)
        point(8.6e-5 * m, kRadius, 0.0, (m + 0.5) / kRound, 1.0);
    const int bottom = top + kRound + 1;
    point(0.0, -kRadius, 0.0, 0.5, 0.0);
    const auto at = [](int ring, int m) { return (ring - 1) * (kRound + 1) + m; };
    for (int m = 0; m < kRound; ++m) {
        index += std::to_string(top + m) + " " + std::to_string(at(1, m)) + " " +
                 std::to_string(at(1, m + 1)) + " " + std::to_string(top + m + 1) + " -1 ";
        for (int ring = 1; ring + 1 < kRound; ++ring)
            index += std::to_string(at(ring, m)) + " " + std::to_string(at(ring + 1, m)) + " " +
                     std::to_string(at(ring + 1, m + 1)) + " " + std::to_string(at(ring, m + 1)) +
                     " -1 ";
        index += std::to_string(at(kRound - 1, m)) + " " + std::to_string(bottom) + " " +
                 std::to_string(at(kRound - 1, m + 1)) + " -1 ";
    }
    return "Shape { appearance Appearance { texture ImageTexture { url \"globe.png\" } }\n"
           "  geometry IndexedFaceSet { coord Coordinate { point [ " + points +
           "] }\n  texCoord TextureCoordinate { point [ " + uv + "] }\n  coordIndex [ " + index +
           "]\n  texCoordIndex [ " + index + "] } }\n";
}

// What files of other writers rely on: Shapes whose shared border lies a little apart are
// still joined into one shell, points the file repeats with float noise are one point,
// and the note counts the points that were joined. How far a point may join is decided
// at the point: a fine part elsewhere in the level keeps nothing else apart. A crack
// between two Shapes closes whether its sides lie apart at both ends or share one,
// whichever end that is and whichever Shape the file gives first; a slit inside one piece of
// faces joined through their sides stays open, one Shape or a Shape per face.
TEST_F(VrmlTest, ShapesWhoseBordersLieALittleApartStillJoinAndTheNoteSaysSo) {
    struct Case {
        std::string label;
        std::string text;
        int shells;
        int faces;  // an open shell's opening counted as a face
        int vertices;
        int joined;
    };
    const std::string slitExport =
        Export(Import(vrmlkit::Scene(vrmlkit::SlitPlate(false)))->GetShells());
    std::vector<Case> cases = {
        {"borders equal", Squares(1.0, 0.0), 1, 5, 6, 0},
        {"borders 1e-5 apart", Squares(1.0, 1e-5), 1, 5, 6, 2},
        {"borders 5e-4 apart", Squares(1.0, 5e-4), 1, 5, 6, 2},
        {"borders 2e-3 apart, past the tolerance", Squares(1.0, 2e-3), 2, 6, 8, 0},
        {"squares 0.001 wide, 1e-5 apart", Squares(0.001, 1e-5), 1, 5, 6, 2},
        {"squares 0.002 wide, 8e-4 apart: past a quarter of their side", Squares(0.002, 8e-4),
         2, 6, 8, 0},
        {"borders 1e-4 apart beside a sliver of side 1e-5", Squares(1.0, 1e-4) + Sliver(), 2, 7,
         9, 2},
        {"a sphere whose seam and pole repeat with float noise", NoisySphere(), 1, 36, 32, 11},
        {"a slit 2e-4 wide inside one Shape", vrmlkit::SlitPlate(false), 1, 8, 16, 0},
        {"the slit plate a Shape per quad", vrmlkit::SlitPlate(true), 1, 8, 16, 0},
        // Its own export, a Shape per quad of four triangles round its centre, as it
        // opened before near borders were joined.
        {"the slit plate's export", slitExport.substr(slitExport.find('\n') + 1), 1, 29, 23, 0},
        // Two pieces of one Shape whose borders lie a little apart join as two Shapes' do,
        // and so does a crack between two Shapes elsewhere in the level: the sliver keeps
        // the merge from joining either, each point's own reach does. A Shape per face, as
        // Save As writes them, opens the same.
        {"borders 1e-4 apart in one Shape, beside a sliver and a crack",
         SquaresApart(1.0, 1e-4, 1e-4, false, true) + Sliver() + CrackElsewhere(), 3, 10, 13, 4},
        {"a slit to a point, its upper faces one Shape, beside a sliver and a crack",
         SlitToAPoint(false, true) + Sliver() + CrackElsewhere(), 3, 8, 13, 3},
        {"a slit to a point, a Shape per face, beside a sliver",
         SlitToAPoint(true, false) + Sliver(), 2, 7, 13, 0},
        // Its upper faces alone meet only at the slit's end: a crack.
        {"a crack to a point, a Shape per face, beside a sliver",
         SlitToAPoint(false, false) + Sliver(), 2, 5, 9, 1},
        // The other Shape's end at the crack's corner reaches wider there; the first
        // Shape's is the one that closes the crack.
        {"a crack whose corner the other Shape also ends at, beside a sliver",
         CrackBesideACornerOfTheOtherShape() + Sliver(), 3, 7, 13, 1},
    };
    // The crack between two squares beside a sliver: its sides 1e-4 apart at both ends (the
    // row above, and the squares the other way round), or sharing the lower or the upper
    // end, with either square first in the file.
    struct Gaps {
        const char* label;
        double lower, upper;
        int joined;
    };
    const Gaps cracks[] = {{"1e-4 apart at both ends", 1e-4, 1e-4, 2},
                           {"sharing the lower end", 0.0, 1e-4, 1},
                           {"sharing the upper end", 1e-4, 0.0, 1}};
    for (const Gaps& gaps : cracks) {
        for (const bool secondFirst : {false, true}) {
            if (gaps.lower == gaps.upper && !secondFirst) continue;
            cases.push_back(
                {std::string("a crack ") + gaps.label +
                     (secondFirst ? ", the second square first" : ""),
                 SquaresApart(1.0, gaps.lower, gaps.upper, secondFirst, false) + Sliver(), 2, 7, 9,
                 gaps.joined});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = File("apart.wrl");
        testfiles::Spit(path, vrmlkit::Scene(c.text));
        znReadReport report;
        znModel* model =
            znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr, &report);
        ASSERT_NE(model, nullptr) << report.reason;
        made_.push_back(model);
        const Held held = HeldBy(*model, false);
        EXPECT_EQ(held.shells, c.shells);
        EXPECT_EQ(held.faces, c.faces);
        EXPECT_EQ(held.vertices, c.vertices);
        EXPECT_EQ(report.joined, c.joined);
        // A closed shell: every edge between two faces.
        if (c.shells == 1 && c.faces == 36) {
            int edges = 0;
            for (znShell* shell : Shells(*model)) {
                for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
                    ++edges;
            }
            EXPECT_EQ(held.vertices - edges + held.faces, 2);
        }
    }
}

// A height field of n x n points, side apart along x and y, as one Shape, its corner at
// (x, y, 0); its heights as the Open benchmarks' field gives them, times its width.
std::string Field(int n, double side, double x, double y) {
    std::string points, index;
    char number[96];
    const double across = side * (n - 1);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double u = double(i) / (n - 1), v = double(j) / (n - 1);
            std::snprintf(number, sizeof number, "%.10g %.10g %.9g, ", x + across * u,
                          y + across * v, 0.05 * across * std::sin(6 * u) * std::cos(5 * v));
            points += number;
        }
    }
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const int a = n * j + i;
            index += std::to_string(a) + " " + std::to_string(a + 1) + " " +
                     std::to_string(a + n + 1) + " -1 " + std::to_string(a) + " " +
                     std::to_string(a + n + 1) + " " + std::to_string(a + n) + " -1 ";
        }
    }
    return "Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points +
           "] } coordIndex [ " + index + "] } }\n";
}

// A Shape of one face over the corners given, each moved by (x, y, 0).
std::string FaceShape(const std::vector<znVector>& corners, double x, double y) {
    std::string points, index;
    char number[96];
    for (std::size_t i = 0; i < corners.size(); ++i) {
        std::snprintf(number, sizeof number, "%.10g %.10g %.10g, ", x + corners[i][0],
                      y + corners[i][1], corners[i][2]);
        points += number;
        index += std::to_string(i) + " ";
    }
    return "Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points +
           "] } coordIndex [ " + index + "-1 ] } }\n";
}

// A unit cube as one Shape, its corner at (x, y, 0).
std::string Cube(double x, double y) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Shape { geometry IndexedFaceSet { coord Coordinate { point [ %.10g %.10g 0, "
                  "%.10g %.10g 0, %.10g %.10g 0, %.10g %.10g 0, %.10g %.10g 1, %.10g %.10g 1, "
                  "%.10g %.10g 1, %.10g %.10g 1 ] } coordIndex [ 0 3 2 1 -1 4 5 6 7 -1 0 1 5 4 "
                  "-1 1 2 6 5 -1 2 3 7 6 -1 3 0 4 7 -1 ] } }\n",
                  x, y, x + 1, y, x + 1, y + 1, x, y + 1, x, y, x + 1, y, x + 1, y + 1, x, y + 1);
    return text;
}

// Three quads of height 1 in a row, 1, 0.5 and 1 wide, each a Shape of its own.
std::string QuadsInARow(double x, double y) {
    std::string text;
    const double at[] = {0.0, 1.0, 1.5, 2.5};
    for (int k = 0; k < 3; ++k)
        text += FaceShape({{at[k], 0, 0}, {at[k + 1], 0, 0}, {at[k + 1], 1, 0}, {at[k], 1, 0}}, x, y);
    return text;
}

// A model opens with the same shells, faces and vertices wherever it stands, as long as
// its sides are longer than the read's tolerance and a few steps of single precision
// there: moved by 1e4, 1e5 and 1e6, and at map coordinates (terrain in metres, x about
// 500,000 and y about 4,000,000), each as at the origin, nothing joined. Where its sides
// are below a step of a float there, the file itself no longer holds them: what is left
// opens with a note of the points joined, and a file whose every face the joins take is
// refused in words, never read as an empty model.
TEST_F(VrmlTest, ModelsFarFromTheOriginOpenAsAtTheOrigin) {
    struct Place {
        const char* label;
        double x, y;
    };
    const Place places[] = {{"at the origin", 0, 0},   {"moved by 1e4", 1e4, 0},
                            {"moved by 1e5", 1e5, 0},  {"moved by 1e6", 1e6, 0},
                            {"at map coordinates", 5e5, 4e6}};
    struct Row {
        const char* label;
        std::string (*text)(double x, double y);
        int placed;  // the places it is tried at, the first ones
        int shells, faces, vertices;  // an open shell's opening counted as a face
    };
    // The sides of the issue's 300 x 300 fields 1, 10, 100 and 1,000 across, on 31 x 31
    // points.
    const Row rows[] = {
        {"a field of sides 1/299", [](double x, double y) { return Field(31, 1.0 / 299, x, y); },
         2, 1, 1801, 961},
        {"a field of sides 10/299", [](double x, double y) { return Field(31, 10.0 / 299, x, y); },
         3, 1, 1801, 961},
        {"a field of sides 100/299",
         [](double x, double y) { return Field(31, 100.0 / 299, x, y); }, 4, 1, 1801, 961},
        {"a field of sides 1000/299, terrain in metres",
         [](double x, double y) { return Field(31, 1000.0 / 299, x, y); }, 5, 1, 1801, 961},
        {"a unit cube", Cube, 5, 1, 6, 8},
        {"three quads in a row, the middle one 0.5 wide", QuadsInARow, 5, 1, 4, 8},
    };
    const auto read = [&](const std::string& text, znReadReport& report) {
        const std::string path = File("far.wrl");
        testfiles::Spit(path, vrmlkit::Scene(text));
        znModel* model =
            znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr, &report);
        if (model != nullptr) made_.push_back(model);
        return model;
    };
    for (const Row& row : rows) {
        for (int p = 0; p < row.placed; ++p) {
            SCOPED_TRACE(std::string(row.label) + " " + places[p].label);
            znReadReport report;
            const znModel* model = read(row.text(places[p].x, places[p].y), report);
            ASSERT_NE(model, nullptr) << report.reason;
            const Held held = HeldBy(*model, false);
            EXPECT_EQ(held.shells, row.shells);
            EXPECT_EQ(held.faces, row.faces);
            EXPECT_EQ(held.vertices, row.vertices);
            EXPECT_EQ(report.joined, 0);
        }
    }
    {
        // Sides of 1/299 at 1e6, where a float steps by 1/16: the file's rows of points
        // fall on 17 columns, and sides of a few heights' difference along them join.
        SCOPED_TRACE("a field of sides 1/299 moved by 1e6");
        znReadReport report;
        const znModel* model = read(Field(31, 1.0 / 299, 1e6, 0), report);
        ASSERT_NE(model, nullptr) << report.reason;
        const Held held = HeldBy(*model, false);
        EXPECT_EQ(held.shells, 1);
        EXPECT_GT(held.faces, 1);
        EXPECT_LT(held.vertices, 961);
        EXPECT_GT(report.joined, 0);
    }
    {
        // A triangle near (1000, 1000, 1000) whose sides are two steps of a float there:
        // a face, which the joins of rounding take whole, and a file of nothing else is
        // refused.
        SCOPED_TRACE("a triangle of sides of two float steps");
        const double step = std::ldexp(1.0, -14);
        znReadReport report;
        const std::string text = FaceShape({{1000, 1000, 1000}, {1000 + 2 * step, 1000, 1000},
                                            {1000, 1000 + 2 * step, 1000}}, 0, 0);
        EXPECT_THROW(read(text, report), znErrInvFormat);
        EXPECT_TRUE(refusal::InWords(report.reason)) << report.reason;
        EXPECT_NE(report.reason.find("leaves no face"), std::string::npos) << report.reason;
    }
    {
        // Sides of one step: the corners lie within a step of one line, so the triangle
        // has no area. It is left out, counted, and the file opens with nothing.
        SCOPED_TRACE("a triangle of sides of one float step");
        const double step = std::ldexp(1.0, -14);
        znReadReport report;
        const std::string text = FaceShape({{1000, 1000, 1000}, {1000 + step, 1000, 1000},
                                            {1000, 1000 + step, 1000}}, 0, 0);
        const znModel* model = read(text, report);
        ASSERT_NE(model, nullptr) << report.reason;
        EXPECT_EQ(HeldBy(*model, false).shells, 0);
        EXPECT_EQ(report.facesWithoutArea, 1);
    }
}

// Line sets are merged too, within a quarter of their shortest segment: a fine polyline
// keeps every point, and two whose ends meet still join at them.
TEST_F(VrmlTest, LineSetsKeepEverySegmentAndJoinWhereTheirEndsMeet) {
    struct Case {
        const char* label;
        double step;  // between the points of each polyline
        int vertices;
    };
    const Case cases[] = {
        {"segments 0.1 long", 0.1, 21},
        {"segments 1e-4 long", 1e-4, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Two polylines of eleven points along x, the second starting where the first ends.
        std::string text;
        for (int line = 0; line < 2; ++line) {
            text += "Shape { geometry IndexedLineSet { coord Coordinate { point [ ";
            char number[64];
            for (int i = 0; i <= 10; ++i) {
                std::snprintf(number, sizeof number, "%.9g %.9g 0, ", (10 * line + i) * c.step,
                              (i % 2) * c.step);
                text += number;
            }
            text += "] } coordIndex [ 0 1 2 3 4 5 6 7 8 9 10 -1 ] } }\n";
        }
        znModel* model = Import(vrmlkit::Scene(text));
        int vertices = 0;
        for (znShell* shell : Shells(*model)) {
            for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
                ++vertices;
        }
        EXPECT_EQ(vertices, c.vertices);
    }
}

// The work in one closed history step of the current model, as the fixture's InStep.
void InCurrentStep(const std::function<void()>& work) {
    zn_World->HistoryOps()->Open(zn_World->CurrentModel(), 0);
    work();
    zn_World->HistoryOps()->Close(zn_World->CurrentModel());
}

// The wire built in one pass of its edges, shuffled and each either way round, arched where
// asked, in a step of the current model.
znShell* BuildWire(const wirekit::Wire& wire, std::mt19937& random, bool arched) {
    std::vector<std::pair<int, int>> edges = wire.edges;
    for (std::size_t i = edges.size(); i > 1; --i)
        std::swap(edges[i - 1], edges[random() % i]);
    znPolyline set;
    for (const znVector& p : wire.points)
        set.Points().Append(p);
    for (auto& [a, b] : edges) {
        if (random() % 2 != 0) std::swap(a, b);
        set.Runs().Append(a);
        set.Runs().Append(b);
        set.Runs().Append(-1);
    }
    znShell* shell = nullptr;
    InCurrentStep([&] {
        znArray<znPoint*> points;
        const znArray<znCs*> built =
            znExchange::BuildIndexedCurveShells(set, arched ? 1 : 0, points);
        if (built.Size() != 1) return;
        shell = built[0]->Shell();
        if (arched) curvekit::ArchEdges(shell, 0.25, 0.01);
    });
    return shell;
}

const znVector kColours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Materials of the first colours for the shell's edges, in a step of the current model: with
// one, every edge has it; with more, each edge one of them at random.
void GiveMaterials(znShell* shell, int materials, std::mt19937& random) {
    InCurrentStep([&] {
        int material[3] = {};
        for (int m = 0; m < materials; ++m) {
            const znVector specular(0.5, 0.5, 0.5);
            const znVector black(0, 0, 0);
            material[m] = Scene()->SetMaterial(
                zn_World->CurrentModel(),
                znMaterial(nullptr, 0.2, &kColours[m], &specular, 0.2, &black, 0.0), 0);
        }
        for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
            if (materials > 0)
                Scene()->SetMaterialIndex(
                    e, material[materials == 1 ? 0 : random() % static_cast<unsigned>(materials)]);
        }
    });
}

// A curve shell's faces are the loops its edges close, given by the order in which its
// edges turn round each vertex, and the import joins a level's line sets at the points
// they share. The export's line sets open again as the wire they were saved from, with
// every loop, however its turns run, and every edge with its material: wires built with
// their edges in shuffled orders and either way round, of no material, of one, and of two
// edge by edge, straight and arched (an arched edge comes back as straight edges through
// points on it, which close the same loops and each take the edge's material), and
// lattices so built with a material of two or three on every edge. Wires of a lattice read
// from line sets of a few materials, some of them the same, come back with every loop and
// every material too. Among them are wires whose sets share points where the sides turn
// in the order of the set, and sets that give a place several points, which the import
// joins the latest made first; no set holds a side of no length.
TEST_F(VrmlTest, AWireOpensAgainWithEveryLoopWhateverItsTurnsAndMaterials) {
    const wirekit::Wire lattice = wirekit::Lattice();
    std::mt19937 random(20261216);
    int split = 0;
    int runs = 0;
    int apart = 0;
    // The sets the export writes of the shell, as vlExportVRMLFile plans them. (An arched
    // edge's polyline shares its points inside: the runs are counted of straight wires.)
    const auto plan = [&](const znShell& shell, bool arched) {
        const auto polyline = [](const znEdge* edge, znPolyline& out) {
            edge->Curve()->DisplayPolyline(out, 1, 4, 0.0);
            return true;
        };
        const auto material = [](const znEdge* edge) -> const void* {
            return reinterpret_cast<const void*>(
                static_cast<std::intptr_t>(Scene()->GetMaterialIndex(edge)));
        };
        for (const vlWireLineSet& set : vlWireLineSets(shell, polyline, material)) {
            // A point at the end of two sides of some length is one the set's sides share.
            std::vector<int> ends(set.points.size(), 0);
            for (std::size_t k = 0; k + 1 < set.indices.size(); ++k) {
                const std::int32_t a = set.indices[k];
                const std::int32_t b = set.indices[k + 1];
                if (a < 0 || b < 0) continue;
                const znVector d = set.points[static_cast<std::size_t>(a)] -
                                   set.points[static_cast<std::size_t>(b)];
                if (d.Length() == 0.0) {
                    ++split;
                    continue;
                }
                ++ends[static_cast<std::size_t>(a)];
                ++ends[static_cast<std::size_t>(b)];
            }
            if (!arched && std::count_if(ends.begin(), ends.end(), [](int n) { return n > 1; }) > 0)
                ++runs;
            // Points of the set on one place: vertices of their own there, which the import
            // joins in the order the set makes them.
            std::vector<std::string> places;
            for (const znVector& p : set.points)
                places.push_back(wirekit::PositionText(p));
            std::sort(places.begin(), places.end());
            if (std::adjacent_find(places.begin(), places.end()) != places.end()) ++apart;
        }
    };
    // The model opened from the export of its one curve shell.
    const auto roundTrip = [&](znModel& model, bool arched) -> const znModel& {
        const std::vector<znShell*> shells = Shells(model);
        EXPECT_EQ(shells.size(), 1u);
        plan(*shells.front(), arched);
        const znModel* again = Import(Export(ArrayOf({shells.front()})));
        EXPECT_EQ(Shells(*again).size(), 1u);
        return *again;
    };
    for (const wirekit::Wire& wire : wirekit::SmallWires()) {
        for (int order = 0; order < 18; ++order) {
            const int materials = order % 3;  // none, one, or two edge by edge
            const bool arched = order % 6 == 5;
            SCOPED_TRACE(std::string(wire.name) + ", order " + std::to_string(order));
            znShell* shell = BuildWire(wire, random, arched);
            ASSERT_NE(shell, nullptr);
            GiveMaterials(shell, materials, random);
            const znModel& opened = roundTrip(*Model(), arched);
            if (arched) {
                EXPECT_EQ(wirekit::CurveLoops(opened, wire.points),
                          wirekit::CurveLoops(*Model(), wire.points));
            } else {
                EXPECT_EQ(wirekit::CurvePicture(opened), wirekit::CurvePicture(*Model()));
            }
            const std::vector<znVector>* corners = arched ? &wire.points : nullptr;
            EXPECT_EQ(wirekit::EdgeColours(opened, corners),
                      wirekit::EdgeColours(*Model(), corners));
            InStep([&] { zn_World->Euler()->KillShell(Model()->FirstShell()); });
        }
    }
    std::mt19937 lattices(20270101);
    for (int k = 0; k < 6; ++k) {
        const int materials = 2 + k % 2;
        SCOPED_TRACE("lattice " + std::to_string(k) + ", " + std::to_string(materials) +
                     " materials");
        znShell* shell = BuildWire(lattice, lattices, false);
        ASSERT_NE(shell, nullptr);
        GiveMaterials(shell, materials, lattices);
        const znModel& opened = roundTrip(*Model(), false);
        EXPECT_EQ(wirekit::CurvePicture(opened), wirekit::CurvePicture(*Model()));
        InStep([&] { zn_World->Euler()->KillShell(Model()->FirstShell()); });
    }
    // Line sets of a few materials over the lattice's points, each edge in one of them.
    std::string points;
    for (const znVector& p : lattice.points) {
        points += std::to_string(static_cast<int>(p[0])) + " " +
                  std::to_string(static_cast<int>(p[1])) + " " +
                  std::to_string(static_cast<int>(p[2])) + ", ";
    }
    for (int scene = 0; scene < 20; ++scene) {
        SCOPED_TRACE("lattice scene " + std::to_string(scene));
        const std::size_t count = 2 + random() % 4;
        std::vector<std::string> sets(count);
        for (auto [a, b] : lattice.edges) {
            if (random() % 2 != 0) std::swap(a, b);
            sets[random() % count] += std::to_string(a) + " " + std::to_string(b) + " -1 ";
        }
        std::string text;
        for (const std::string& runsText : sets) {
            const std::size_t colour = random() % 4;
            const std::string look =
                colour < 3 ? "appearance Appearance { material Material { diffuseColor " +
                                 wirekit::PositionText(kColours[colour]) + " } } "
                           : "";
            text += "Shape { " + look + "geometry IndexedLineSet { coord Coordinate { point [ " +
                    points + "] } coordIndex [ " + runsText + "] } }\n";
        }
        znModel* model = Import(vrmlkit::Scene(text));
        const znModel& opened = roundTrip(*model, false);
        EXPECT_EQ(wirekit::CurveLoops(opened, lattice.points),
                  wirekit::CurveLoops(*model, lattice.points));
        EXPECT_EQ(wirekit::CurvePicture(opened), wirekit::CurvePicture(*model));
    }
    EXPECT_EQ(split, 0) << "a line set holds a side of no length";
    EXPECT_GT(runs, 0) << "no line set's sides share a point";
    EXPECT_GT(apart, 0) << "no line set has several points on one place";
}

// A line set takes one material, and the import joins the sets met at a place each with its
// sides there together, so not every wire can come back with both its loops and the
// materials of its edges. A save never changes an edge's material: every edge comes back
// with its own, and the wire with its vertices and edges, whatever becomes of its loops;
// here of wires saved with no material and opened again, then given a material of two or
// three edge by edge.
TEST_F(VrmlTest, EveryEdgeKeepsItsMaterialWhereTheLoopsCannotAllComeBack) {
    std::vector<wirekit::Wire> wires = wirekit::SmallWires();
    wires.push_back(wirekit::Lattice());
    std::mt19937 random(20270102);
    for (const wirekit::Wire& wire : wires) {
        for (int k = 0; k < 4; ++k) {
            const int materials = 2 + k % 2;
            SCOPED_TRACE(std::string(wire.name) + ", " + std::to_string(k));
            znModel* base = Model();
            znShell* shell = BuildWire(wire, random, false);
            ASSERT_NE(shell, nullptr);
            znModel* reopened = Import(Export(ArrayOf({shell})));
            ASSERT_EQ(Shells(*reopened).size(), 1u);
            zn_World->Euler()->SetCurrentModel(reopened);
            GiveMaterials(reopened->FirstShell(), materials, random);
            const znModel* again = Import(Export(ArrayOf({reopened->FirstShell()})));
            EXPECT_EQ(wirekit::EdgeColours(*again, nullptr),
                      wirekit::EdgeColours(*reopened, nullptr));
            EXPECT_EQ(remeshkit::CountsOf(Shells(*again).front()).vertices,
                      remeshkit::CountsOf(reopened->FirstShell()).vertices);
            zn_World->Euler()->SetCurrentModel(base);
            InStep([&] { zn_World->Euler()->KillShell(Model()->FirstShell()); });
        }
    }
}

// The runs of a saved file's line sets (the polylines between its -1s, as the points they
// pass through), in the order the file gives them: the writer's own layout, a field a
// line, read back from its text.
std::vector<std::vector<std::array<float, 3>>> LineSetRuns(const std::string& text) {
    std::vector<std::vector<std::array<float, 3>>> runs;
    const auto numbers = [&](std::size_t from, const char* field) {
        std::vector<double> values;
        std::size_t at = text.find(field, from);
        if (at == std::string::npos) return values;
        at = text.find('[', at) + 1;
        const std::size_t end = text.find(']', at);
        std::string item;
        for (std::size_t k = at; k <= end; ++k) {
            const char c = text[k];
            if (c == ',' || c == ']' || c == ' ' || c == '\n' || c == '\t') {
                double value = 0.0;
                if (!item.empty()) {
                    std::from_chars(item.data(), item.data() + item.size(), value);
                    values.push_back(value);
                }
                item.clear();
            } else {
                item += c;
            }
        }
        return values;
    };
    for (std::size_t at = text.find("IndexedLineSet"); at != std::string::npos;
         at = text.find("IndexedLineSet", at + 1)) {
        const std::vector<double> point = numbers(at, "point [");
        const std::vector<double> index = numbers(at, "coordIndex [");
        std::vector<std::array<float, 3>> run;
        for (const double i : index) {
            if (i < 0) {
                runs.push_back(run);
                run.clear();
                continue;
            }
            const std::size_t k = 3 * static_cast<std::size_t>(i);
            run.push_back({static_cast<float>(point.at(k)), static_cast<float>(point.at(k + 1)),
                           static_cast<float>(point.at(k + 2))});
        }
        if (!run.empty()) runs.push_back(run);
    }
    return runs;
}

// The runs of the text whose points all stand at one place, and its sides of no length.
std::pair<int, int> RunsAndSidesOnOnePlace(const std::string& text) {
    std::pair<int, int> found;
    for (const std::vector<std::array<float, 3>>& run : LineSetRuns(text)) {
        found.first += std::all_of(run.begin(), run.end(), [&](const auto& p) { return p == run.front(); })
                           ? 1
                           : 0;
        for (std::size_t k = 0; k + 1 < run.size(); ++k)
            found.second += run[k] == run[k + 1] ? 1 : 0;
    }
    return found;
}

// Each VRML97 file of the repository that holds line sets: the checkout's own, and the test
// models' package's where it is installed.
std::vector<std::string> LineSetFiles() {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    const std::string roots[] = {std::string(QORTEX_SOURCE_DIR) + "/tests",
                                 std::string(QORTEX_SOURCE_DIR) + "/fuzz",
                                 "/usr/share/assimp/models"};
    for (const std::string& root : roots) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = it->path().filename().string();
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const auto endsWith = [&](const std::string& tail) {
                return name.size() >= tail.size() &&
                       name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
            };
            if (!it->is_regular_file() || !(endsWith(".wrl") || endsWith(".wrz"))) continue;
            if (testfiles::Slurp(it->path().string()).find("IndexedLineSet") == std::string::npos)
                continue;
            found.push_back(it->path().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A file saved of a wire, opened again and saved again is the same file, byte for byte,
// from the first save on: the sets are planned of the order the wire's edges were made
// in, which a wire opened from line sets has from its file, and of the turns, which the
// file gives it. Every row is opened or built, saved as Save As saves it, opened as Open
// opens it and saved again, three times: the three saves are one file, which holds no
// polyline (nor any side) that stands at one place, and each model opened has the
// vertices, edges, materials and loops of the one saved (of an arched wire, its corners'
// loops and its edges' materials). Rows: a cube's faces as six closed polylines of one
// line set, whose saves were rewritten until the fourth; open line sets on sides of a
// cube; the repository's line-set files, their face shells taken away (those save in
// orders of their own); lattices and small wires built with their edges shuffled, of one
// material, of two and three edge by edge, arched; and wires saved, opened and only then
// given materials edge by edge.
TEST_F(VrmlTest, AWireSavedOpenedAndSavedAgainIsTheSameFile) {
    // A row makes the current model, a wire its only shell; false where it has none.
    struct Row {
        std::string name;
        std::function<bool()> make;
        const std::vector<znVector>* corners = nullptr;  // of an arched wire
        // Whether the wire stands in groups whose placements the file gives it, which the
        // save writes into its points: then its counts of loops and vertices are compared.
        bool placed = false;
    };
    const auto open = [](const std::string& path) {
        std::string reason;
        const int status = cmdkit::OpenModel(path, &reason);
        EXPECT_EQ(status, 0) << reason;
        return status == 0;
    };
    const auto fresh = [] {
        hcMCmdInitModel blank;
        blank.Init();
        return blank.Execute() == 0;
    };
    const auto opened = [this, open](const std::string& text) {
        return [this, open, text] {
            const std::string path = File("row.wrl");
            testfiles::Spit(path, "#VRML V2.0 utf8\n" + text);
            return open(path);
        };
    };
    const auto lines = [](const char* colour, const std::string& points, const char* runs) {
        const std::string look =
            colour == nullptr
                ? ""
                : std::string("appearance Appearance { material Material { diffuseColor ") +
                      colour + " } } ";
        return "Shape { " + look + "geometry IndexedLineSet { coord Coordinate { point [ " +
               points + " ] } coordIndex [ " + runs + " ] } }\n";
    };
    const char* const right = "1 1 1, 1 -1 1, 1 1 -1, 1 -1 -1";
    const char* const left = "-1 -1 1, -1 1 1, -1 -1 -1, -1 1 -1";
    const char* const top = "-1 1 1, 1 1 1, -1 1 -1, 1 1 -1";
    std::vector<Row> rows = {
        {"a cube's faces as six closed polylines",
         opened(lines(nullptr, "-2 -2 -2, -2 2 -2, 2 2 -2, 2 -2 -2, -2 -2 2, -2 2 2, 2 2 2, 2 -2 2",
                      "0 1 2 3 0 -1 4 5 6 7 4 -1 0 1 5 4 0 -1 3 2 6 7 3 -1 0 3 7 4 0 -1 "
                      "1 2 6 5 1 -1"))},
        {"open line sets on three sides of a cube",
         opened(lines(nullptr, right, "0 1 3 2 -1") + lines(nullptr, left, "0 1 3 2 -1") +
                lines(nullptr, top, "0 1 3 2 -1"))},
        {"open line sets of four materials, corners of three edges and four",
         opened(lines("1 0 0", right, "0 1 3 2 -1") + lines("0 1 0", left, "0 1 3 2 -1") +
                lines("0 0 1", top, "0 1 3 2 -1") +
                lines(nullptr, "-1 1 -1, 1 -1 -1, 1 1 -1, -1 -1 -1", "0 1 3 2 -1"))},
    };
    const std::vector<std::string> files = LineSetFiles();
    EXPECT_FALSE(files.empty());
    for (const std::string& path : files) {
        rows.push_back({path, [path] {
                            // (A file Open refuses, as one indexing past its points, has no wire.)
                            if (cmdkit::OpenModel(path) != 0) return false;
                            InCurrentStep([] {
                                for (znShell* shell : Shells(*zn_World->CurrentModel())) {
                                    if (shell->GetCs() == nullptr)
                                        zn_World->Euler()->KillShell(shell);
                                }
                            });
                            return true;
                        },
                        nullptr, true});
    }
    const wirekit::Wire lattice = wirekit::Lattice();
    std::mt19937 random(20270401);
    for (int materials = 1; materials <= 3; ++materials) {
        rows.push_back({"a lattice shuffled, " + std::to_string(materials) + " materials",
                        [&, materials] {
                            znShell* shell = fresh() ? BuildWire(lattice, random, false) : nullptr;
                            if (shell != nullptr) GiveMaterials(shell, materials, random);
                            return shell != nullptr;
                        }});
    }
    const std::vector<wirekit::Wire> small = wirekit::SmallWires();
    for (const wirekit::Wire& wire : small) {
        for (const bool arched : {false, true}) {
            rows.push_back({std::string(wire.name) + (arched ? ", arched" : "") + ", 2 materials",
                            [&, arched] {
                                znShell* shell = fresh() ? BuildWire(wire, random, arched) : nullptr;
                                if (shell != nullptr) GiveMaterials(shell, 2, random);
                                return shell != nullptr;
                            },
                            arched ? &wire.points : nullptr});
        }
    }
    for (const int materials : {2, 3}) {
        rows.push_back({"a lattice saved, opened and given " + std::to_string(materials) +
                            " materials edge by edge",
                        [&, materials] {
                            if (!fresh() || BuildWire(lattice, random, false) == nullptr)
                                return false;
                            const std::string path = File("first.wrl");
                            if (cmdkit::SaveModel(path) != 0 || !open(path)) return false;
                            GiveMaterials(zn_World->CurrentModel()->FirstShell(), materials, random);
                            return true;
                        }});
    }
    std::size_t wires = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.make() || Shells(*zn_World->CurrentModel()).empty()) continue;
        ++wires;
        const std::vector<znVector>* corners = row.corners;
        const znModel& made = *zn_World->CurrentModel();
        const std::string loops = corners != nullptr ? wirekit::CurveLoops(made, *corners) : "";
        const std::string colours = wirekit::EdgeColours(made, corners);
        std::string picture = corners == nullptr ? wirekit::CurvePicture(made) : "";
        // Each shell's counts of loops and vertices, from the picture.
        const auto counts = [](const std::string& shown) {
            std::string out;
            for (std::size_t at = shown.find("shell:"); at != std::string::npos;
                 at = shown.find("shell:", at + 1))
                out += shown.substr(at, shown.find('\n', at) - at) + "\n";
            return out;
        };
        std::string first;
        for (int save = 1; save <= 3; ++save) {
            SCOPED_TRACE("save " + std::to_string(save));
            const std::string path = File("saved" + std::to_string(save) + ".wrl");
            std::string reason;
            ASSERT_EQ(cmdkit::SaveModel(path, &reason), 0) << reason;
            const std::string bytes = testfiles::Slurp(path);
            if (save == 1) {
                first = bytes;
                EXPECT_EQ(RunsAndSidesOnOnePlace(bytes), std::make_pair(0, 0));
            } else {
                EXPECT_EQ(bytes, first);
            }
            ASSERT_TRUE(open(path));
            const znModel& model = *zn_World->CurrentModel();
            if (save == 1 && (corners != nullptr || row.placed)) {
                if (corners != nullptr) {
                    EXPECT_EQ(wirekit::CurveLoops(model, *corners), loops);
                    EXPECT_EQ(wirekit::EdgeColours(model, corners), colours);
                } else {
                    EXPECT_EQ(counts(wirekit::CurvePicture(model)), counts(picture));
                }
                picture = wirekit::CurvePicture(model);
                continue;
            }
            EXPECT_EQ(wirekit::CurvePicture(model), picture);
        }
    }
    // Every row built or written here, and the checkout's four files whose wires Open reads.
    EXPECT_GE(wires, rows.size() - files.size() + 4);
}

}  // namespace

namespace {

// Where a scene of copies is written: its points turned (about z, then about x, by the
// degrees), scaled, then moved out along every axis.
struct Placement {
    const char* label;
    double degrees = 0.0, scale = 1.0, out = 0.0;

    std::string Point(double x, double y, double z) const {
        const double a = degrees * std::acos(-1.0) / 180.0;
        const double c = std::cos(a), s = std::sin(a);
        const double x1 = c * x - s * y, y1 = s * x + c * y;
        const double y2 = c * y1 - s * z, z2 = s * y1 + c * z;
        char number[96];
        std::snprintf(number, sizeof number, "%.9g %.9g %.9g, ", out + scale * x1, out + scale * y2,
                      out + scale * z2);
        return number;
    }
};

// The unit triangle once for each of the offsets in one face set, written where placed.
std::string Copies(const std::vector<std::array<double, 3>>& offsets, const Placement& where) {
    std::string points, indices;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const auto& [dx, dy, dz] = offsets[i];
        points += where.Point(dx, dy, dz) + where.Point(1.0 + dx, dy, dz) + where.Point(dx, 1.0 + dy, dz);
        indices += std::to_string(3 * i) + " " + std::to_string(3 * i + 1) + " " +
                   std::to_string(3 * i + 2) + " -1 ";
    }
    return vrmlkit::Scene("Shape { geometry IndexedFaceSet { coord Coordinate { point [ " +
                          points + "] } coordIndex [ " + indices + "] } }\n");
}

// One triangle again and again in one face set, each copy moved by a vector of its own
// whose components lie within spread of 0 (a generator of its own, the same everywhere),
// and the second half of the copies moved on along x by apart.
std::string NearCopies(int copies, double spread, double apart, const Placement& where) {
    std::uint64_t state = 20261215;
    const auto jitter = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return spread * (static_cast<double>(state >> 11) * 0x1.0p-52 - 1.0);
    };
    std::vector<std::array<double, 3>> offsets;
    for (int i = 0; i < copies; ++i) {
        double dx = jitter();
        const double dy = jitter(), dz = jitter();
        if (i >= copies / 2) dx += apart;
        offsets.push_back({dx, dy, dz});
    }
    return Copies(offsets, where);
}

// The unit triangle again and again in one face set, copy k moved by k * step along x: a
// walk of copies, each within the merge's reach of the next ones, the first far from the
// last, the corners of each on the side along x of the copies far along the walk.
std::string Walk(int copies, double step, const Placement& where) {
    std::vector<std::array<double, 3>> offsets;
    for (int i = 0; i < copies; ++i)
        offsets.push_back({i * step, 0.0, 0.0});
    return Copies(offsets, where);
}

}  // namespace

// Faces repeated on one place with float noise between the copies, and copies along a
// walk: the copies' corners within the read's reach of each other gather and join, and
// copies of one face that run its sides the same way face no other copy there, so each
// stays a shell of its own, however many and however near; two heaps a little apart the
// same. A walk's copies join a gathering at a time, never farther than a reach from its
// first, and split no sides of each other. The heap of 2,500 copies within 1e-5 took most
// of a sanitized shard's time (minutes): zn_bench_valence reads such heaps of 1,250 to
// 10,000 copies and fails where a copy does not open as a shell of its own. Each scene
// is read where it was made, a million out, scaled down and turned. A million out the
// file's nine digits lay the copies of a walk a hundred on one place, a hundredth from the
// next hundred: exact heaps, none joined, whose corners lie on the sides of the heaps
// beside them. Counted as one face each, the heaps' sides stood open and took those
// corners: a walk of 8,000 such copies opened with 128,000 vertices.
TEST_F(VrmlTest, NearCopiesOnOnePlaceOpenAsAShellEach) {
    const struct {
        const char* label;
        int copies;
        double spread;
        int shells, faces, vertices;
        double apart = 0.0;
        double walk = 0.0;
    } cases[] = {
        {"600 copies within 1e-7", 600, 1e-7, 600, 1200, 1800},
        {"300 copies within 4e-7", 300, 4e-7, 300, 600, 900},
        {"600 copies within 1e-5", 600, 1e-5, 600, 1200, 1800},
        {"50 copies within 1e-7", 50, 1e-7, 50, 100, 150},
        {"50 copies within 1e-5", 50, 1e-5, 50, 100, 150},
        // Two tight heaps, 3e-6 apart: the same lines within the merge's reach, but
        // boundaries that do not repeat each other's within the distance tolerance.
        {"two heaps of 200 copies within 1e-8, 3e-6 apart", 400, 1e-8, 400, 800, 1200, 3e-6},
        {"a walk of 400 copies 1e-5 apart", 400, 0.0, 400, 800, 1200, 0.0, 1e-5},
        {"a walk of 400 copies 1e-4 apart", 400, 0.0, 400, 800, 1200, 0.0, 1e-4},
    };
    const Placement placements[] = {
        {"at the origin"}, {"a million out", 0.0, 1.0, 1e6}, {"scaled by 1e-3", 0.0, 1e-3}, {"turned", 30.0}};
    for (const Placement& where : placements) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + ", " + where.label);
            znModel* model = Import(c.walk > 0.0 ? Walk(c.copies, c.walk, where)
                                                 : NearCopies(c.copies, c.spread, c.apart, where));
            ASSERT_NE(model, nullptr);
            const Held held = HeldBy(*model, false);
            EXPECT_EQ(held.shells, c.shells);
            EXPECT_EQ(held.faces, c.faces);
            EXPECT_EQ(held.vertices, c.vertices);
        }
    }
}

TEST_F(VrmlTest, RoundedShellsOnOnePlaceOpenAgainAsTheyDid) {
    auto& ops = *static_cast<znSsOp0*>(zn_World->SurfaceShapeOps());
    const double pi = std::acos(-1.0);
    const struct {
        const char* label;
        std::function<roundtest::Mesh(int)> shell;
        int count;
        int shells, faces, vertices;
    } cases[] = {
        {"a book of 40 rounded pages",
         [pi](int i) {
             const double a = 2.0 * pi * i / 40;
             return roundtest::Mesh{{{0, 0, 0}, {0, 0, 1}, {0.04 * std::cos(a), 0.04 * std::sin(a), 0.5}},
                                    {{0, 1, 2}}};
         },
         40, 40, 520, 520},
        {"40 rounded cubes on one place", [](int) { return roundtest::Cube(); }, 40, 40, 7680, 3920},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        znArray<znShell*> shells;
        for (int i = 0; i < c.count; ++i)
            shells.Append(Build(c.shell(i)));
        InStep([&] {
            for (std::int32_t i = 0; i < shells.Size(); ++i)
                ops.RoundShell(shells[i]->SurfaceSet());
        });
        const std::string path = File("rounded.wrl");
        znFileKWF::ExportVRML(Model()->GetShells(), path.c_str(), 4, 2, 1, 0.0, 1, 1);
        znModel* back = znFileKWF::ImportVRML(nullptr, path.c_str(), 0.001, 0, nullptr, nullptr);
        ASSERT_NE(back, nullptr);
        made_.push_back(back);
        const Held held = HeldBy(*back, false);
        EXPECT_EQ(held.shells, c.shells);
        EXPECT_EQ(held.faces, c.faces);
        EXPECT_EQ(held.vertices, c.vertices);
        InStep([&] {
            for (std::int32_t i = 0; i < shells.Size(); ++i)
                zn_World->Euler()->KillShell(shells[i]);
        });
    }
}
