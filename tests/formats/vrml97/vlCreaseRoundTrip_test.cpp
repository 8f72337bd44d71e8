// Save As and Open through the VRML97 forms and KWF version 1 keep a smooth model smooth:
// each shell opens again with the crease angle it was saved with, and its faces are drawn
// with the normals they had.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "RemeshMeshes.h"
#include "VrmlKit.h"
#include "ktFormatTable.h"
#include "znFace.h"
#include "znPolygon.h"
#include "znReadReport.h"
#include "znSurface.h"

namespace {

using vrmlkit::Shells;
using vrmlkit::VrmlTest;

// A corner of a face's display mesh: where it is and the normal it is drawn with.
struct Corner {
    znVector at;
    znVector normal;
};

// The corners of every face's mesh, made as the window makes it to draw the face.
std::vector<Corner> DisplayCorners(const znModel& model) {
    std::vector<Corner> corners;
    for (znShell* shell : Shells(model)) {
        for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
            if (f->Surface() == nullptr) continue;
            znPolygon mesh;
            f->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 0, 0.0);
            for (int i = 0; i < mesh.Points().Size() && i < mesh.Normals().Size(); ++i)
                corners.push_back({mesh.Points()[i], mesh.Normals()[i]});
        }
    }
    return corners;
}

// How far the corners drawn after lie from those drawn before: for each corner after, the
// normal of a corner before at its place that is nearest its own (the length of the
// difference of unit normals, about their angle), the largest of those; 2 for a corner
// with none before at its place.
double LargestTurn(const std::vector<Corner>& before, const std::vector<Corner>& after) {
    double largest = 0.0;
    for (const Corner& c : after) {
        double nearest = 2.0;
        for (const Corner& b : before) {
            if ((b.at - c.at).Length() < 1e-5)
                nearest = std::min(nearest, (b.normal - c.normal).Length());
        }
        largest = std::max(largest, nearest);
    }
    return largest;
}

// The crease angle of each shell, by its count of faces.
std::vector<std::pair<int, double>> CreaseAngles(const znModel& model) {
    std::vector<std::pair<int, double>> out;
    for (znShell* shell : Shells(model)) {
        int faces = 0;
        for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
            ++faces;
        out.emplace_back(faces, Scene()->GetCreaseAngle(shell));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A sphere of 528 triangles with the crease angle 1 radian, one of 120 with an angle above
// pi, which smooths as pi does, and an octahedron with none, saved and opened as Save As
// and Open do under each name. Triangles all, so that the VRML97 forms, which write the
// faces' meshes, give back the faces themselves.
TEST_F(VrmlTest, ASmoothModelOpensAgainWithItsCreaseAnglesAndItsNormals) {
    znShell* sphere = Build(remeshkit::UvSphere(24, 12));
    znShell* wide = Build(roundtest::Moved(remeshkit::UvSphere(12, 6), znVector(-3, 0, 0)));
    Build(roundtest::Moved(remeshkit::Octahedron(), znVector(3, 0, 0)));
    InStep([&] {
        Scene()->SetCreaseAngle(sphere, 1.0);
        Scene()->SetCreaseAngle(wide, 4.0);
    });
    const std::vector<Corner> before = DisplayCorners(*Model());
    const std::vector<std::pair<int, double>> angles = {
        {8, 0.0}, {120, std::numbers::pi}, {528, 1.0}};
    for (const char* ending : {".wrl", ".wrz", ".wrl.gz", ".kwf"}) {
        SCOPED_TRACE(ending);
        const std::string path = File(std::string("smooth") + ending);
        const ktNamedFormat named = ktFormats().ForName(path.c_str());
        named.format->write(*Model(), Model()->GetShells(), path.c_str(), named.writeOptions);
        znArray<znShell*> shells;
        znReadReport report;
        znModel* back =
            named.format->read(nullptr, path.c_str(), named.format->readOptions, shells, report);
        ASSERT_NE(back, nullptr) << report.reason;
        made_.push_back(back);

        const std::vector<std::pair<int, double>> read = CreaseAngles(*back);
        ASSERT_EQ(read.size(), angles.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].first, angles[i].first);
            // Six significant digits of the angle, as of every number the file holds.
            EXPECT_NEAR(read[i].second, angles[i].second, 1e-5) << read[i].first << " faces";
        }
        const std::vector<Corner> after = DisplayCorners(*back);
        EXPECT_EQ(after.size(), before.size());
        // The six digits the file keeps of a coordinate turn a normal by well under 1e-4;
        // a faceted sphere's by a tenth.
        EXPECT_LT(LargestTurn(before, after), 1e-4);
    }
}

}  // namespace
