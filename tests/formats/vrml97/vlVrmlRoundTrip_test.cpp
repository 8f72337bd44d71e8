// VRML97 round trips: a triangle mesh read, written and read again is the same model; a
// polygon model written and read back covers the same surface with the same materials
// and textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ExchangeDump.h"
#include "FileBytes.h"
#include "RemeshMeshes.h"
#include "VrmlKit.h"
#include "znBox.h"
#include "znFace.h"
#include "znPolygon.h"
#include "znSceneRecord.h"
#include "znSurface.h"

namespace {

using kw3kit::ArrayOf;
using vrmlkit::Shells;
using vrmlkit::VrmlTest;

// The text of a triangle mesh as one face set.
std::string MeshScene(const roundtest::Mesh& mesh) {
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
    return vrmlkit::Scene(text + "] } }\n");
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

}  // namespace
