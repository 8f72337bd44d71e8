// Files the VRML97 export writes, read by Coin3D (another VRML97 reader): no read error,
// and the Shapes, face sets, line sets, materials (shared ones once) and textures
// expected.
#include <gtest/gtest.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/lists/SoFieldList.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "VrmlKit.h"
#include "znEdge.h"
#include "znFace.h"
#include "znPolyline.h"
#include "znSceneRecord.h"
#include "znShape.h"
#include "znShellExchange.h"

namespace {

using kw3kit::ArrayOf;

// Coin's nodes by class (without its "VRML" prefix), each node once, through the nodes
// that node-valued fields hold.
class CoinCensus {
  public:
    explicit CoinCensus(SoNode* root) { Walk(root); }
    std::string Text() const {
        std::string out;
        for (const auto& [name, count] : counts_)
            out += name + " " + std::to_string(count) + ", ";
        return out;
    }

  private:
    void Walk(SoNode* node) {
        if (node == nullptr || !seen_.insert(node).second) return;
        std::string name = node->getTypeId().getName().getString();
        if (name.rfind("VRML", 0) == 0) name.erase(0, 4);
        if (name != "Separator") ++counts_[name];
        if (node->isOfType(SoGroup::getClassTypeId())) {
            auto* group = static_cast<SoGroup*>(node);
            for (int i = 0; i < group->getNumChildren(); ++i)
                Walk(group->getChild(i));
        }
        SoFieldList fields;
        const int count = node->getFields(fields);
        for (int i = 0; i < count; ++i) {
            SoField* field = fields[i];
            if (field->isOfType(SoSFNode::getClassTypeId())) {
                Walk(static_cast<SoSFNode*>(field)->getValue());
            } else if (field->isOfType(SoMFNode::getClassTypeId())) {
                auto* list = static_cast<SoMFNode*>(field);
                for (int j = 0; j < list->getNum(); ++j)
                    Walk((*list)[j]);
            }
        }
    }
    std::map<std::string, int> counts_;
    std::set<SoNode*> seen_;
};

int& ReadErrors() {
    static int errors = 0;
    return errors;
}

// Errors in the text; an image file a url names is no part of it (the tests name files
// that do not exist).
void CountReadError(const SoError* error, void*) {
    const std::string message = error->getDebugString().getString();
    if (message.find("Could not read texture file") != std::string::npos) return;
    std::fprintf(stderr, "%s\n", message.c_str());
    ++ReadErrors();
}

class CoinExportTest : public vrmlkit::VrmlTest {
  protected:
    static void SetUpTestSuite() {
        SoDB::init();
        SoReadError::setHandlerCallback(CountReadError, nullptr);
    }

    // Coin's census of the file, or "unread".
    std::string CoinReads(const std::string& path) {
        ReadErrors() = 0;
        SoInput input;
        if (!input.openFile(path.c_str())) return "unopened";
        SoSeparator* scene = SoDB::readAll(&input);
        if (scene == nullptr) return "unread";
        scene->ref();
        const std::string text = CoinCensus(scene).Text();
        scene->unref();
        return text + "errors " + std::to_string(ReadErrors());
    }
};

TEST_F(CoinExportTest, CoinReadsWhatTheExportWrites) {
    struct Row {
        const char* what;
        std::function<znArray<znShell*>()> build;
        std::string census;
    };
    const auto red = [] {
        const znVector c(1, 0, 0);
        return znMaterial("Red \"x\"", 0.2, &c, &c, 0.1, &c, 0.0);
    };
    const Row rows[] = {
        {"a polygon cube", [&] { return ArrayOf({Build(roundtest::Cube())}); },
         "Coordinate 6, Group 2, IndexedFaceSet 6, Normal 6, Shape 6, Transform 1, errors 0"},
        {"materials shared and of one name, and textures of both kinds",
         [&] {
             znShell* cube = Build(roundtest::Cube());
             InStep([&] {
                 const int first = Scene()->SetMaterial(Model(), red(), 0);
                 const int second = Scene()->SetMaterial(Model(), red(), 0);
                 const std::string url = std::string("a.png") + '\0';
                 const int image = Scene()->SetTexture(
                     Model(), znTexture("Red \"x\"", 257, 1, url.data(), -1, 1.0), 0);
                 const std::string bytes = std::string("1 1 3 ") + "\x10\x20\x30";
                 const int pixels = Scene()->SetTexture(
                     Model(), znTexture("", 0, 2, bytes.data(), 9, 1.0), 0);
                 int i = 0;
                 for (znFace* f = cube->FaceRing(); f != nullptr; f = f->Next(), ++i) {
                     // Named nodes used once keep their names, as labels.
                     Scene()->SetMaterialIndex(f, i == 0 ? first : second);
                     if (i == 0) Scene()->SetTextureIndex(f, image, 0);
                     if (i == 1) Scene()->SetTextureIndex(f, pixels, 0);
                 }
             });
             return ArrayOf({cube});
         },
         "Appearance 6, Coordinate 6, Group 2, ImageTexture 1, IndexedFaceSet 6, Material 2, "
         "Normal 6, PixelTexture 1, Shape 6, TextureCoordinate 2, Transform 1, errors 0"},
        {"a curve shell",
         [&] {
             return Import(vrmlkit::Scene(
                               "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 "
                               "0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 ] } }"))
                 ->GetShells();
         },
         "Coordinate 1, Group 2, IndexedLineSet 1, Shape 1, Transform 1, errors 0"},
        // A wire of a cube's edges and two diagonals built in one pass, its edges red and
        // blue in turn: line sets of one material each whose sides have points of their own,
        // several on one place.
        {"a curve shell whose line sets give a place several points",
         [&] {
             znPolyline set;
             for (int k = 0; k < 8; ++k)
                 set.Points().Append(znVector(k & 1, (k >> 1) & 1, (k >> 2) & 1));
             for (const std::int32_t i : {0, 4, -1, 5, 4, -1, 1, 5, -1, 3, 7, -1, 7, 5, -1, 1, 3, -1,
                                          6, 2, -1, 6, 7, -1, 3, 2, -1, 0, 1, -1, 4, 6, -1, 0, 2, -1,
                                          6, 1, -1, 7, 0, -1})
                 set.Runs().Append(i);
             znShell* shell = nullptr;
             InStep([&] {
                 znArray<znPoint*> points;
                 shell = znExchange::BuildIndexedCurveShells(set, 0, points)[0]->Shell();
                 const int materials[] = {Scene()->SetMaterial(Model(), red(), 0),
                                          Scene()->SetMaterial(Model(), red(), 0)};
                 int k = 0;
                 for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
                     Scene()->SetMaterialIndex(e, materials[k++ % 2]);
             });
             return ArrayOf({shell});
         },
         "Appearance 6, Coordinate 6, Group 2, IndexedLineSet 6, Material 2, Shape 6, Transform 1, "
         "errors 0"},
        // Line sets of a cube's loops in three materials, which go out as they were read.
        {"a curve shell of loops of three materials",
         [&] {
             const std::string corners =
                 "coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0, 1 1 0, 0 0 1, 1 0 1, 0 1 1, 1 "
                 "1 1 ] }";
             const auto lines = [&](const char* colour, const char* runs) {
                 const std::string look =
                     colour == nullptr ? ""
                                       : std::string("appearance Appearance { material Material "
                                                     "{ diffuseColor ") +
                                             colour + " } } ";
                 return "Shape { " + look + "geometry IndexedLineSet { " + corners +
                        " coordIndex [ " + runs + " ] } }\n";
             };
             return Import(vrmlkit::Scene(lines("1 0 0", "0 2 3 1 0 -1 4 5 7 6 4 -1") +
                                          lines("0 0 1", "0 1 5 4 0 -1 2 6 7 3 2 -1") +
                                          lines(nullptr, "0 4 6 2 0 -1 1 3 7 5 1 -1")))
                 ->GetShells();
         },
         "Appearance 2, Coordinate 3, Group 2, IndexedLineSet 3, Material 2, Shape 3, Transform 1, "
         "errors 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const znArray<znShell*> shells = row.build();
        const std::string path = File("coin.wrl");
        znFileKWF::ExportVRML(shells, path.c_str(), 4, 2, 1, 0.0, 1, 1);
        EXPECT_EQ(CoinReads(path), row.census);
    }
}

}  // namespace
