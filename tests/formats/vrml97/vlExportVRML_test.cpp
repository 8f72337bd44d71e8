// VRML97 export: the layout of the scene, one Shape per face or edge, shared materials
// and textures, placements of instanced shells, the export options, labels other readers
// take, and a model left as it was, also when the kernel fails half-way.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <iterator>
#include <memory>
#include <regex>
#include <span>
#include <string>

#include "ExchangeDump.h"
#include "FileBytes.h"
#include "VlPartition.h"
#include "VrmlKit.h"
#include "znAtData.h"
#include "znError.h"
#include "znFace.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znMatrix.h"
#include "znSceneRecord.h"

namespace {

using kw3kit::ArrayOf;
using testfiles::Slurp;
using testfiles::Spit;
using vrmlkit::VrmlTest;

// Every node of a written scene once by class, and how many later references (USE) the
// scene makes to nodes met before.
class CensusScanner : public VlNodeScanner {
  public:
    int Visit(VlNode* node) override {
        ++nodes[node->GetClassName()];
        return 0;
    }
    int Revisit(VlNode*) override {
        ++uses;
        return 0;
    }
    std::map<std::string, int> nodes;
    int uses = 0;
};

std::string Census(const std::string& text) {
    VlPartition partition;
    if (partition.ReadFile(std::span<const char>(text), "/census.wrl") != 0) return "unread";
    CensusScanner scanner;
    partition.ScanNodes(scanner);
    std::string out;
    for (const auto& [name, count] : scanner.nodes)
        out += name.substr(2) + " " + std::to_string(count) + ", ";
    return out + "uses " + std::to_string(scanner.uses);
}

int Occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// The faces of a shell in ring order.
std::vector<znFace*> Faces(znShell* shell) {
    std::vector<znFace*> faces;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        faces.push_back(f);
    return faces;
}

// The shell in a group placed twice, moved by 10 and by 20 along x; inside a step.
void PlaceTwice(znShell* shell) {
    znGrpOp& ops = *zn_World->GroupOps();
    znGroup* group = ops.CreateGroup();
    ops.AddShell(group, shell);
    for (int k = 1; k <= 2; ++k) {
        znGroup* parent = ops.CreateGroup();
        znMatrix m;
        m.Translate(znVector(10.0 * k, 0, 0));
        ops.TransformGroup(parent, m);
        ops.AddGroup(parent, group);
    }
}

int AddMaterial(const char* name) {
    const znVector red(1, 0, 0);
    return Scene()->SetMaterial(zn_World->CurrentModel(),
                               znMaterial(name, 0.2, &red, &red, 0.1, &red, 0.0), 0);
}

int AddTexture(const char* name, int format, int repeat, const std::string& bytes) {
    return Scene()->SetTexture(zn_World->CurrentModel(),
                              znTexture(name, format, repeat, bytes.data(),
                                        static_cast<int>(bytes.size()), 1.0),
                              0);
}

// Fails every shell transform after the first few, as a kernel failure half-way through
// an export would.
class FailingTransforms : public znAtData {
  public:
    explicit FailingTransforms(int allowed) : znAtData("_@FailXform"), allowed_(allowed) {}
    int ValueType() const override { return -1; }
    const void* Data() const override { return nullptr; }
    int Count() const override { return 0; }
    int IsEqual(const znAtData& other) const override { return SameNameAndCount(other); }
    std::unique_ptr<char[]> Write(int, int& length) const override {
        length = 0;
        return nullptr;
    }
    znAtDataPtr Clone() const override { return znAtDataPtr(new FailingTransforms(allowed_)); }
    znAtDataPtr Read(int, const char*, int, int& consumed) const override {
        consumed = 0;
        return {};
    }
    void SetValues(const void*, int) override {}
    void AfterTransformShell(znShell*, const znMatrix&) override {
        if (allowed_-- <= 0) throw znErrNoModule("test", 1);
    }

  private:
    int allowed_;
};

class ExportTest : public VrmlTest {};

TEST_F(ExportTest, ShapesMaterialsTexturesAndPlacements) {
    struct Row {
        const char* what;
        std::function<znArray<znShell*>()> build;
        int solid;
        std::string census;
        std::function<void(const std::string&)> check;
    };
    const Row rows[] = {
        {"a polygon shell with the File Save settings",
         [&] { return ArrayOf({Build(roundtest::Cube())}); }, 1,
         "Coordinate 6, Group 2, IndexedFaceSet 6, Normal 6, Shape 6, Transform 1, uses 0",
         [](const std::string& text) {
             EXPECT_EQ(text.rfind("#VRML V2.0 utf8\nTransform\n", 0), 0u);
             EXPECT_EQ(Occurrences(text, "solid FALSE"), 6);
             // Meshes of triangles stay convex.
             EXPECT_EQ(Occurrences(text, "convex"), 0);
             EXPECT_EQ(Occurrences(text, "appearance"), 0);
         }},
        {"an index naming no entry gives no node",
         [&] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] {
                 const std::vector<znFace*> faces = Faces(cube);
                 Scene()->SetMaterialIndex(faces[0], 1 << 30);
                 Scene()->SetTextureIndex(faces[1], 1 << 30, 0);
             });
             return ArrayOf({cube});
         },
         1,
         "Coordinate 6, Group 2, IndexedFaceSet 6, Normal 6, Shape 6, TextureCoordinate 1, "
         "Transform 1, uses 0",
         nullptr},
        {"solid option 0 keeps every face set solid",
         [&] { return ArrayOf({Build(roundtest::Cube())}); }, 0,
         "Coordinate 6, Group 2, IndexedFaceSet 6, Normal 6, Shape 6, Transform 1, uses 0",
         [](const std::string& text) { EXPECT_EQ(Occurrences(text, "solid"), 0); }},
        {"points times the model's scale, not rounded",
         [&] {
             Model()->SetScale(0.1);
             return ArrayOf({Build(roundtest::Cube())});
         },
         1, "Coordinate 6, Group 2, IndexedFaceSet 6, Normal 6, Shape 6, Transform 1, uses 0",
         [&](const std::string& text) {
             Model()->SetScale(1.0);
             EXPECT_NE(text.find("0.1 -0.1 -0.1"), std::string::npos);
         }},
        {"one Material per index, written once and then used; faces without one bare",
         [&] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] {
                 const int red = AddMaterial("Red");
                 const int blue = AddMaterial("Blue");
                 const std::vector<znFace*> faces = Faces(cube);
                 Scene()->SetMaterialIndex(faces[0], red);
                 Scene()->SetMaterialIndex(faces[1], red);
                 Scene()->SetMaterialIndex(faces[2], blue);
             });
             return ArrayOf({cube});
         },
         1,
         "Appearance 3, Coordinate 6, Group 2, IndexedFaceSet 6, Material 2, Normal 6, Shape 6, "
         "Transform 1, uses 1",
         [](const std::string& text) {
             // The shared node is written once and then used, under the partition's own
             // name for a shared node; the other keeps its entry's name.
             EXPECT_EQ(Occurrences(text, "Material\n"), 2);
             EXPECT_EQ(Occurrences(text, "material USE "), 1);
             EXPECT_EQ(Occurrences(text, "DEF Blue Material"), 1);
         }},
        {"textures by format: a url, embedded pixels, and neither for a bad header or format",
         [&] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] {
                 const std::vector<znFace*> faces = Faces(cube);
                 const int url = AddTexture("Brick", 257, 3, std::string("tex/a b.png") + '\0');
                 const int pixels =
                     AddTexture("", 0, 0, std::string("2 1 3 ") + "\x01\x02\x03\x04\x05\x06");
                 const int shortPixels = AddTexture("", 0, 0, "2 2 3 \x01\x02\x03");
                 const int badHeader = AddTexture("", 0, 0, "2 x 3 \x01\x02\x03");
                 const int jpeg = AddTexture("", 1, 0, "abc");
                 Scene()->SetTextureIndex(faces[0], url, 0);
                 Scene()->SetTextureIndex(faces[1], url, 0);
                 Scene()->SetTextureIndex(faces[2], pixels, 0);
                 Scene()->SetTextureIndex(faces[3], shortPixels, 0);
                 Scene()->SetTextureIndex(faces[4], badHeader, 0);
                 Scene()->SetTextureIndex(faces[5], jpeg, 0);
             });
             return ArrayOf({cube});
         },
         1,
         "Appearance 3, Coordinate 6, Group 2, ImageTexture 1, IndexedFaceSet 6, Normal 6, "
         "PixelTexture 1, Shape 6, TextureCoordinate 6, Transform 1, uses 1",
         [](const std::string& text) {
             EXPECT_EQ(Occurrences(text, "\""), 2);
             EXPECT_EQ(Occurrences(text, "\"tex/a b.png\""), 1);
             EXPECT_EQ(Occurrences(text, "repeatS FALSE"), 1);
             EXPECT_EQ(Occurrences(text, "repeatT FALSE"), 1);
             EXPECT_NE(text.find("2 1 3"), std::string::npos);
         }},
        {"labels are identifiers, unique in the file",
         [&] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] {
                 const std::vector<znFace*> faces = Faces(cube);
                 Scene()->SetMaterialIndex(faces[0], AddMaterial("Red"));
                 Scene()->SetMaterialIndex(faces[1], AddMaterial("Red"));
                 Scene()->SetMaterialIndex(faces[2], AddMaterial("a \"b\" c"));
                 Scene()->SetMaterialIndex(faces[3], AddMaterial("12"));
                 Scene()->SetMaterialIndex(faces[4], AddMaterial("3d"));
                 Scene()->SetTextureIndex(faces[5],
                                         AddTexture("Red", 257, 3, std::string("x.png") + '\0'), 0);
             });
             return ArrayOf({cube});
         },
         1,
         "Appearance 6, Coordinate 6, Group 2, ImageTexture 1, IndexedFaceSet 6, Material 5, "
         "Normal 6, Shape 6, TextureCoordinate 1, Transform 1, uses 0",
         [](const std::string& text) {
             const auto count = [&](const char* pattern) {
                 const std::regex re(pattern);
                 return std::distance(std::sregex_iterator(text.begin(), text.end(), re),
                                      std::sregex_iterator());
             };
             EXPECT_EQ(Occurrences(text, "DEF Red Material"), 1);
             EXPECT_EQ(count("DEF Red_[0-9]+ Material"), 1);
             EXPECT_EQ(count("DEF Red_[0-9]+ ImageTexture"), 1);
             EXPECT_EQ(Occurrences(text, "DEF a__b__c Material"), 1);
             // A name that begins with a number gives none.
             EXPECT_EQ(Occurrences(text, "DEF"), 4);
         }},
        {"a shell in a group placed twice is written twice, each placement transformed",
         [&] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] {
                 PlaceTwice(cube);
             });
             return ArrayOf({cube});
         },
         1,
         "Coordinate 12, Group 4, IndexedFaceSet 12, Normal 12, Shape 12, Transform 1, uses 0",
         [](const std::string& text) {
             EXPECT_NE(text.find("11 -1 -1"), std::string::npos);
             EXPECT_NE(text.find("21 -1 -1"), std::string::npos);
             EXPECT_EQ(text.find("\n\t\t    1 -1 -1"), std::string::npos);
         }},
        {"a Material met in two placements is shared across them: named by the writer's rule",
         [&] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] {
                 const std::vector<znFace*> faces = Faces(cube);
                 // A name after "VUR_" is kept for a shared node, one before it is not.
                 Scene()->SetMaterialIndex(faces[0], AddMaterial("red"));
                 Scene()->SetMaterialIndex(faces[1], AddMaterial("Blue"));
                 PlaceTwice(cube);
             });
             return ArrayOf({cube});
         },
         1,
         "Appearance 4, Coordinate 12, Group 4, IndexedFaceSet 12, Material 2, Normal 12, "
         "Shape 12, Transform 1, uses 2",
         [](const std::string& text) {
             EXPECT_EQ(Occurrences(text, "material DEF red Material"), 1);
             EXPECT_EQ(Occurrences(text, "material USE red\n"), 1);
             EXPECT_EQ(Occurrences(text, "material DEF _VL00000 Material"), 1);
             EXPECT_EQ(Occurrences(text, "material USE _VL00000\n"), 1);
             EXPECT_EQ(Occurrences(text, "Blue"), 0);
         }},
        {"a curve shell read of one polyline goes out as that polyline",
         [&] {
             znModel* lines = Import(vrmlkit::Scene(
                 "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0,"
                 " 0 1 0 ] } coordIndex [ 0 1 2 3 ] } }"));
             return lines->GetShells();
         },
         1, "Coordinate 1, Group 2, IndexedLineSet 1, Shape 1, Transform 1, uses 0",
         [](const std::string& text) {
             EXPECT_NE(text.find("0 0 0,\n\t\t    1 0 0,\n\t\t    1 1 0,\n\t\t    0 1 0\n"),
                       std::string::npos);
             EXPECT_NE(text.find("0,1,2,3,-1"), std::string::npos);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const znArray<znShell*> shells = row.build();
        const std::string before = State();
        const std::string text = Export(shells, row.solid);
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Census(text), row.census);
        if (row.check) row.check(text);
        if (shells[0]->Model() == Model()) {
            InStep([&] {
                for (int i = 0; i < shells.Size(); ++i)
                    zn_World->Euler()->KillShell(shells[i]);
            });
        }
    }
}

TEST_F(ExportTest, AZeroCoordinatePrintsTheSameWhicheverItsSign) {
    // Moving a shell into place, even where it already is, leaves a -0.0 coordinate as
    // +0.0 (1 * x + 0): the points and the normals made from them print as those of +0.0.
    roundtest::Mesh plus;
    plus.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    plus.faces = {{0, 1, 2}, {0, 2, 3}, {1, 4, 5, 2}};
    roundtest::Mesh minus = plus;
    const auto negative = [](double x) { return x == 0.0 ? -0.0 : x; };
    for (znVector& p : minus.points)
        p = znVector(negative(p[0]), negative(p[1]), negative(p[2]));
    const std::string expected = Export(ArrayOf({Build(plus)}));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.find("-0"), std::string::npos);
    EXPECT_EQ(Export(ArrayOf({Build(minus)})), expected);
}

TEST_F(ExportTest, AKernelFailureHalfWayWritesNothingAndChangesNothing) {
    znShell* first = Build(roundtest::Cube());
    znShell* second = Build(roundtest::Moved(roundtest::Cube(), znVector(4, 0, 0)));
    // Placed twice, the second shell is moved into each placement: the move fails the
    // second time, after the first shell and one placement were exported. (A shell in
    // place is not moved at all.)
    InStep([&] { PlaceTwice(second); });
    const std::string path = File("a.wrl");
    Spit(path, "old file");
    ASSERT_GE(zn_World->RegisterAttrType(new FailingTransforms(1)), 0);
    vlSetExportSolid(5);
    const std::string before = State();
    try {
        znFileKWF::ExportVRML(ArrayOf({first, second}), path.c_str(), 4, 2, 1, 0.0, 1, 1);
        ADD_FAILURE() << "no error";
    } catch (const znErrNoModule&) {
    }
    zn_World->UnregisterAttrType("_@FailXform");
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Slurp(path), "old file");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.wrl"}));
    EXPECT_EQ(vlGetExportSolid(), 5);
}

}  // namespace
