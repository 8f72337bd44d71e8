// Save As keeps every point of the model: height fields at the origin, at map coordinates
// (x 500,000, y 4,000,000, sides of metres), near the origin with values of seven to nine
// significant digits, and scaled down, saved through the write command under every name
// Save As offers and opened again through the read command. The file holds each point at
// the precision of its format (the float nearest to each coordinate in the formats built
// on VRML97, the double itself in KWF3 and the native file), and the model opened again
// has the shells, faces and vertices of the model saved, at those points. Shells placed by
// groups (turned, scaled, sheared, far) come back from KWF3 where the groups placed them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CommandKit.h"
#include "ExchangeDump.h"
#include "FileBytes.h"
#include "GzipKit.h"
#include "Kwf3Kit.h"
#include "RemeshMeshes.h"
#include "VlNumbers.h"
#include "ktFileCommands.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHistory.h"
#include "znHstOp.h"
#include "znKWF3Numbers.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using Point = std::array<double, 3>;

// A 31 x 31 height field of triangles whose heights need every digit of a double: the
// grid's point (i, j) at origin + (i, j, height) * spacing.
struct FieldRow {
    const char* name;
    Point origin;
    double spacing;
    // The model's tolerance: a model opened from a VRML97 file has the read's 0.001.
    double tolerance;
    // Heights in whole units, which single precision keeps: the KWF3 file stays as
    // single precision writes it.
    bool wholeHeights;
};

const FieldRow kFields[] = {
    {"whole numbers at the origin", {0, 0, 0}, 1.0, 1e-6, true},
    {"at the origin", {0, 0, 0}, 1.0, 1e-6, false},
    {"at map coordinates", {500000.344, 4000000.3, 1.003}, 1.0, 0.001, false},
    {"seven to nine digits", {12.345678, 98.7654321, 0.1234567}, 0.1234567, 1e-6, false},
    {"scaled down", {0, 0, 0}, 1e-3, 1e-6, false},
    {"at map coordinates, scaled down", {500.000344, 4000.0003, 0.001003}, 1e-3, 1e-6, false},
};

roundtest::Mesh FieldMesh(const FieldRow& row) {
    roundtest::Mesh mesh = remeshkit::HeightField(31);
    for (znVector& p : mesh.points) {
        const double height = row.wholeHeights ? std::round(p[2]) : p[2];
        p = znVector(row.origin[0] + p[0] * row.spacing, row.origin[1] + p[1] * row.spacing,
                     row.origin[2] + height * row.spacing);
    }
    return mesh;
}

// The names Save As writes, and the precision each keeps a point at.
struct FormatRow {
    const char* ending;
    bool single;
    bool gzip;
};

const FormatRow kFormats[] = {
    {".wrl", true, false}, {".wrz", true, true},   {".wrl.gz", true, true},
    {".kwf", true, true},  {".kw3", false, true}, {".dmd", false, false},
};

// A point as the format keeps it.
Point Kept(const znVector& p, bool single) {
    if (!single) return {p[0], p[1], p[2]};
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

struct Counts {
    int shells = 0;
    int faces = 0;
    int vertices = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << c.shells << " shells, " << c.faces << " faces, " << c.vertices << " vertices";
}

Counts CountsOf(const znModel& model) {
    Counts counts;
    for (const znShell* shell = model.FirstShell(); shell != nullptr; shell = shell->Next()) {
        ++counts.shells;
        for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
            ++counts.faces;
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
            ++counts.vertices;
    }
    return counts;
}

std::vector<Point> PositionsOf(const znModel& model) {
    std::vector<Point> points;
    for (const znShell* shell = model.FirstShell(); shell != nullptr; shell = shell->Next()) {
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
            points.push_back({v->Position()[0], v->Position()[1], v->Position()[2]});
    }
    std::sort(points.begin(), points.end());
    return points;
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

// The points of every Coordinate node of a VRML97 text, read as the library reads floats.
std::set<Point> CoordinatePoints(const std::string& text) {
    std::set<Point> points;
    for (std::size_t at = text.find("Coordinate"); at != std::string::npos;
         at = text.find("Coordinate", at + 1)) {
        // Not a TextureCoordinate.
        if (at > 0 && !IsSeparator(text[at - 1])) continue;
        const std::size_t open = text.find('[', text.find("point", at));
        const std::size_t close = text.find(']', open);
        if (open == std::string::npos || close == std::string::npos) break;
        std::vector<double> numbers;
        for (std::size_t i = open + 1; i < close;) {
            while (i < close && IsSeparator(text[i]))
                ++i;
            std::size_t end = i;
            while (end < close && !IsSeparator(text[end]))
                ++end;
            if (end > i) numbers.push_back(VlStrToFloat(text.substr(i, end - i).c_str()));
            i = end;
        }
        for (std::size_t k = 0; k + 2 < numbers.size(); k += 3)
            points.insert({numbers[k], numbers[k + 1], numbers[k + 2]});
    }
    return points;
}

// The XYZ points of every shell of a KWF3 text, and whether the root says double precision.
std::set<Point> XyzPoints(const std::string& text) {
    std::set<Point> points;
    for (std::size_t at = text.find("<XYZ>"); at != std::string::npos;
         at = text.find("<XYZ>", at + 1)) {
        const std::size_t end = text.find("</XYZ>", at);
        znArray<znVector> vectors;
        znKWF3::ParseVectorList(std::string_view(text).substr(at + 5, end - at - 5), vectors, 3);
        for (int i = 0; i < vectors.Size(); ++i)
            points.insert({vectors[i][0], vectors[i][1], vectors[i][2]});
    }
    return points;
}

class SavedPointsTest : public kw3kit::Kwf3Test {
  protected:
    // Builds the field into a new current model with the row's tolerance.
    static void BuildField(const FieldRow& row) {
        hcMCmdInitModel fresh;
        fresh.Init();
        ASSERT_EQ(fresh.Execute(), 0);
        Model()->SetTolerance(row.tolerance);
        Build(FieldMesh(row));
    }

    static int Save(const std::string& path) { return cmdkit::SaveModel(path); }
    static int Open(const std::string& path) { return cmdkit::OpenModel(path); }
};

TEST_F(SavedPointsTest, EveryPointSurvivesSaveAsAndOpen) {
    for (const FieldRow& field : kFields) {
        for (const FormatRow& format : kFormats) {
            SCOPED_TRACE(std::string(field.name) + ", " + format.ending);
            BuildField(field);
            const Counts counts = CountsOf(*Model());
            std::vector<Point> kept;
            for (const znVector& p : FieldMesh(field).points)
                kept.push_back(Kept(p, format.single));
            std::sort(kept.begin(), kept.end());
            // The far rows would fall onto each other at six digits.
            ASSERT_EQ(std::set<Point>(kept.begin(), kept.end()).size(), kept.size());

            const std::string path = File(std::string("field") + format.ending);
            ASSERT_EQ(Save(path), 0);
            const std::string bytes = testfiles::Slurp(path);
            const std::string text =
                format.gzip ? gzipkit::InflatedFile(path).value_or("") : bytes;
            std::set<Point> written;
            if (format.single) {
                written = CoordinatePoints(text);
            } else if (std::string_view(format.ending) == ".kw3") {
                written = XyzPoints(text);
                EXPECT_EQ(text.find("<KWF3 precision=\"double\"") != std::string::npos,
                          !field.wholeHeights);
            }
            if (!written.empty() || format.single) {
                int missing = 0;
                for (const Point& p : kept)
                    missing += written.count(p) == 0 ? 1 : 0;
                EXPECT_EQ(missing, 0) << "of " << kept.size();
            }

            ASSERT_EQ(Open(path), 0);
            EXPECT_EQ(CountsOf(*Model()), counts);
            EXPECT_TRUE(PositionsOf(*Model()) == kept);
        }
    }
}

// The end tangents of the Bezier edges of a model's rounded (Gregory) shells.
std::vector<Point> BezierTangents(const znModel& model) {
    constexpr int kBezier = 2;
    std::vector<Point> tangents;
    for (const znShell* shell = model.FirstShell(); shell != nullptr; shell = shell->Next()) {
        if (shell->SurfaceSet() == nullptr || shell->SurfaceSet()->ShapeKind() != 1) continue;
        for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
            if (e->Curve() == nullptr || e->Curve()->DataClass() != kBezier) continue;
            znVector start;
            znVector end;
            e->Curve()->StartTangent(&start);
            e->Curve()->EndTangent(&end);
            tangents.push_back({start[0], start[1], start[2]});
            tangents.push_back({end[0], end[1], end[2]});
        }
    }
    return tangents;
}

// The picture of a model's rounded shell, every number to 17 digits.
std::string RoundedShellPicture(const znModel& model) {
    const std::string dump = exchange::Dump(model, exchange::DumpOptions{0.0, 17, false});
    const std::size_t at = dump.find("shell SS 1");
    if (at == std::string::npos) return "";
    return dump.substr(at, dump.find("\n#", at) - at);
}

// A rounded cube goes out as its Gregory shell, whose edges carry their end tangents in
// the files' point lists after the vertex points. Each tangent is there at the format's
// precision (turned, where a .kw3 file gives an edge from its other end), wherever the
// cube stands: tangents that single precision would take for one (at map coordinates,
// two edges' tangents differ only in their last digits) stay apart, and the .kw3 file
// opens as the same rounded shell to the last digit. A .kwf file, which has single
// precision and no placement, cannot hold the cube a thousandth across at map coordinates,
// whose corners its floats set on one another: that save is refused.
TEST_F(SavedPointsTest, RoundedShellsKeepTheirTangents) {
    struct Place {
        const char* name;
        znVector offset;
        double size;
        bool singleHolds;
    };
    const Place places[] = {
        {"at the origin", znVector(0, 0, 0), 1.0, true},
        {"at map coordinates", znVector(500000.344, 4000000.3, 0), 1.0, true},
        {"at map coordinates, scaled down", znVector(500000.344, 4000000.3, 0), 1e-3, false},
    };
    for (const Place& place : places) {
        for (const FormatRow& format : {kFormats[3], kFormats[4]}) {
            SCOPED_TRACE(std::string(place.name) + ", " + format.ending);
            hcMCmdInitModel fresh;
            fresh.Init();
            ASSERT_EQ(fresh.Execute(), 0);
            roundtest::Mesh cube = roundtest::Cube();
            for (znVector& p : cube.points)
                p = p * place.size + place.offset;
            RoundedCube(cube);
            const std::vector<Point> tangents = BezierTangents(*Model());
            ASSERT_FALSE(tangents.empty());
            const std::string picture = RoundedShellPicture(*Model());

            const std::string path = File(std::string("rounded") + format.ending);
            if (format.single && !place.singleHolds) {
                EXPECT_EQ(Save(path), 62);
                continue;
            }
            ASSERT_EQ(Save(path), 0);
            const std::string text = gzipkit::InflatedFile(path).value_or("");
            const std::set<Point> written =
                format.single ? CoordinatePoints(text) : XyzPoints(text);
            int missing = 0;
            for (const Point& t : tangents) {
                const znVector v(t[0], t[1], t[2]);
                missing += written.count(Kept(v, format.single)) == 0 &&
                                   written.count(Kept(v * -1.0, format.single)) == 0
                               ? 1
                               : 0;
            }
            EXPECT_EQ(missing, 0) << "of " << tangents.size();
            if (format.single) continue;
            ASSERT_EQ(Open(path), 0);
            EXPECT_EQ(RoundedShellPicture(*Model()), picture);
        }
    }
}

// A cube of side 1 from (x, y, z) as a VRML97 Shape, in faces of four corners.
std::string CubeShape(const char* corner) {
    return std::string("Shape { geometry IndexedFaceSet { coord Coordinate { point [ ") +
           corner + ", 1 0 0, 0 1 0, 1 1 0, 0 0 1, 1 0 1, 0 1 1, 1 1 1 ] } coordIndex [ "
           "0 2 3 1 -1 4 5 7 6 -1 0 1 5 4 -1 2 6 7 3 -1 0 4 6 2 -1 1 3 7 5 -1 ] } }\n";
}

// Every position and every face normal value of the model, bit for bit, in ring order.
std::vector<std::uint64_t> ModelBits(const znModel& model) {
    std::vector<std::uint64_t> bits;
    const auto add = [&](const znVector& v) {
        for (int k = 0; k < 3; ++k)
            bits.push_back(std::bit_cast<std::uint64_t>(v[k]));
    };
    for (const znShell* shell = model.FirstShell(); shell != nullptr; shell = shell->Next()) {
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
            add(v->Position());
        for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
            const znAtDataPtr normal = f->GetAttr("F@PgmNrm");
            if (!normal) continue;
            const auto* values = static_cast<const znVector*>(normal->Data());
            for (int i = 0; i < normal->Count(); ++i)
                add(values[i]);
        }
    }
    return bits;
}

// A save leaves the model it saves as it was, to the last bit, and its history with the
// step to redo as it was. The exports built on VRML97
// move each placed shell to its place while they write it; a move taken back by the
// inverse transformation leaves the points and the normals off in their last bits, and a
// .kw3 saved after that needs double precision where the model saved before did not.
TEST_F(SavedPointsTest, ASaveLeavesTheModelAsItWas) {
    struct Case {
        const char* name;
        std::string scene;
        // A normal on a face of every shell, which every move rewrites.
        bool normals = true;
    };
    const Case cases[] = {
        {"turned and scaled group around a moved cube",
         "Transform { rotation 0 0 1 0.123456789 scale 1.5 0.75 1.25 children Transform { "
         "translation 1000 0 0 children " +
             CubeShape("0 0 0") + " } }"},
        {"three nested groups with rotation and scale",
         "Transform { translation 3 -2 0.25 rotation 0.267 0.535 0.802 0.7853981634 "
         "scale 1.2345678 1.2345678 1.2345678 children Transform { rotation 1 0 0 -0.3333333333 "
         "scale 0.91234567 1.1 1.3 children Transform { translation 10 20 -30 rotation 0 1 0 "
         "2.5123456789 scale 0.7654321 0.7654321 0.7654321 children " +
             CubeShape("0 0 0") + " } } }"},
        {"sheared group",
         "Transform { translation 1 -5.218e-5 0.0008564 rotation -0.5756 -0.154 0.8031 -0.105 "
         "scale 1.006 0.9937 1 scaleOrientation -0.2002 -0.07792 0.9767 -0.7586 children " +
             CubeShape("0 0 0") + " }"},
        {"a cube scaled by 2, 100,000 out",
         "Transform { translation 100000 0 0 scale 2 2 2 children " + CubeShape("0 0 0") + " }"},
        // Not placed: the identity move would make -0 into 0.
        {"a corner at -0, not placed", CubeShape("-0 0 -0")},
        // Nothing to move either: the .wrl takes the -0 off for the file alone.
        {"a corner at -0, not placed, no normals", CubeShape("-0 0 -0"), false},
    };
    const char* const endings[] = {".wrl", ".wrz", ".wrl.gz", ".kwf"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scene = File("scene.wrl");
        testfiles::Spit(scene, "#VRML V2.0 utf8\n" + c.scene + "\n");
        ASSERT_EQ(Open(scene), 0);
        for (const znShell* shell = Model()->FirstShell(); shell != nullptr && c.normals;
             shell = shell->Next()) {
            znAtDataPtr normal(new znAtNormals("F@PgmNrm"));
            const znVector tilted(0.6, 0.0, 0.8);
            normal->SetValues(&tilted, 1);
            shell->FaceRing()->SetAttr(normal.Get(), znElem::kAttrDirect | znElem::kAttrNoHook);
        }
        // A step undone, which every save must leave to redo.
        zn_World->HistoryOps()->Open(Model(), 0);
        zn_World->HistoryOps()->NewMark();
        zn_World->HistoryOps()->Close(Model());
        zn_World->HistoryOps()->Undo(Model());
        const std::string history = cmdkit::HistoryLayout(Model()->History());
        const std::vector<std::uint64_t> bits = ModelBits(*Model());
        ASSERT_FALSE(bits.empty());
        const std::string before = File("before.kw3");
        ASSERT_EQ(Save(before), 0);
        for (const char* ending : endings) {
            ASSERT_EQ(Save(File(std::string("saved") + ending)), 0) << ending;
            EXPECT_TRUE(ModelBits(*Model()) == bits) << "the " << ending << " save moved the model";
            EXPECT_EQ(cmdkit::HistoryLayout(Model()->History()), history) << ending;
        }
        const std::string after = File("after.kw3");
        ASSERT_EQ(Save(after), 0);
        EXPECT_TRUE(testfiles::Slurp(after) == testfiles::Slurp(before))
            << "a .kw3 saved after the others is not the one saved before them";
    }
}

// The points of every shell where its groups place it, not as it lists them.
std::vector<znVector> PlacedPoints(const znModel& model) {
    std::vector<znVector> points;
    for (const znShell* shell = model.FirstShell(); shell != nullptr; shell = shell->Next()) {
        znArray<znGroup*> groups;
        znMatrix placement;
        shell->GetTransform(groups, &placement, nullptr);
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
            points.push_back(placement.MapPoint(v->Position(), 1));
    }
    return points;
}

// The farthest any point of either list lies from the nearest point of the other.
double FarthestApart(const std::vector<znVector>& a, const std::vector<znVector>& b) {
    const auto oneWay = [](const std::vector<znVector>& from, const std::vector<znVector>& to) {
        double farthest = 0.0;
        for (const znVector& p : from) {
            double nearest = std::numeric_limits<double>::infinity();
            for (const znVector& q : to)
                nearest = std::min(nearest, (p - q).Length());
            farthest = std::max(farthest, nearest);
        }
        return farthest;
    };
    return std::max(oneWay(a, b), oneWay(b, a));
}

double LargestCoordinate(const std::vector<znVector>& points) {
    double largest = 0.0;
    for (const znVector& p : points)
        largest = std::max({largest, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
    return largest;
}

// A cube of the side about the origin, as a VRML97 Shape.
std::string CubeShape(double side) {
    const double h = side / 2;
    std::string points;
    for (int i = 0; i < 8; ++i) {
        points += std::to_string(i & 1 ? h : -h) + " " + std::to_string(i & 2 ? h : -h) + " " +
                  std::to_string(i & 4 ? h : -h) + ", ";
    }
    return "Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points +
           "] } coordIndex [ 0 2 3 1 -1 4 5 7 6 -1 0 1 5 4 -1 2 6 7 3 -1 0 4 6 2 -1 "
           "1 3 7 5 -1 ] } }";
}

// Shells that groups place, opened from VRML97 and saved as .kw3: the file opens with
// every point where the model had it, to the last digits of a double. A turn, a scale or
// a frame written with six digits moves the points of a far or large shell, and a
// sheared frame whose axes are nearly of unit length must keep its axes as they are, also
// where the shear is too slight for the single-precision read's tolerances to see.
TEST_F(SavedPointsTest, PlacedShellsComeBackFromKWF3WhereTheyWere) {
    const std::string models = "/usr/share/assimp/models/WRL/";
    struct Row {
        const char* name;
        std::string text;  // a VRML97 scene; empty: the file
        std::string file;
    };
    const Row rows[] = {
        {"a sheared frame of near-unit axes",
         "Transform { translation 1 -5.218e-5 0.0008564 rotation -0.5756 -0.154 0.8031 -0.105 "
         "scale 1.006 0.9937 1 scaleOrientation -0.2002 -0.07792 0.9767 -0.7586 children [ " +
             CubeShape(10) + " ] }",
         ""},
        {"a far cube in a turned group",
         "Transform { rotation 0 0 1 0.123456789 children [ Transform { translation 1000 0 0 "
         "children [ " +
             CubeShape(1) + " ] } ] }",
         ""},
        {"three turned and scaled groups",
         "Transform { rotation 1 2 3 0.3 scale 1.1 1.2 1.3 children [ Transform { translation "
         "1 2 3 rotation 0 1 1 0.7 scale 0.9 0.8 1.05 children [ Transform { rotation 1 0 0 "
         "1.234567 scale 2 2 2 children [ " +
             CubeShape(3) + " ] } ] } ] }",
         ""},
        {"a frame sheared by 1e-5, in a double-precision file",
         "Transform { translation 0.1234567 0 0 scale 1.00001 1 1 scaleOrientation 0 0 1 0.5 "
         "children [ " +
             CubeShape(10) + " ] }",
         ""},
        {"MotionCaptureROM.WRL", "", models + "MotionCaptureROM.WRL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = row.file;
        if (path.empty()) {
            path = File("placed.wrl");
            testfiles::Spit(path, "#VRML V2.0 utf8\n" + row.text + "\n");
        } else if (!std::filesystem::exists(path)) {
            std::cout << "[  SKIPPED ] " << path
                      << " is not there (package assimp-testmodels)\n";
            continue;
        }
        ASSERT_EQ(Open(path), 0);
        const Counts counts = CountsOf(*Model());
        ASSERT_GT(counts.shells, 0);
        const std::vector<znVector> placed = PlacedPoints(*Model());

        const std::string saved = File("placed.kw3");
        ASSERT_EQ(Save(saved), 0);
        ASSERT_EQ(Open(saved), 0);
        EXPECT_EQ(CountsOf(*Model()), counts);
        const double reach = std::max(1.0, LargestCoordinate(placed));
        EXPECT_LE(FarthestApart(PlacedPoints(*Model()), placed), 1e-12 * reach)
            << "the points reach " << reach;
    }
}

}  // namespace
