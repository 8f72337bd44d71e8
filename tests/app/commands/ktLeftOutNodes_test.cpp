// Every node type of VRML97 through Open and Save over the file: each is either written
// back by the save or named for the prompt before it, never dropped without a word.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CommandKit.h"
#include "FileBytes.h"
#include "VlNodeFactory.h"
#include "ktFileCommands.h"
#include "znReadReport.h"

namespace {

using cmdkit::CommandTest;

// A triangle as one Shape; the appearance and the face set's fields are the row's.
std::string Triangle(const std::string& appearance = "", const std::string& fields = "") {
    return "Shape { " + (appearance.empty() ? "" : "appearance " + appearance + " ") +
           "geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } "
           "coordIndex [ 0 1 2 -1 ] " + fields + "} }\n";
}

const std::string kTriangle = Triangle();

// A row: a scene holding the node where a file holds it. A node written back is named by
// nothing (lost empty), and the saved text holds each of keeps; a named one is in lost,
// the words of the prompt. shells: what the Open makes, which shows whether a grouping
// node was entered for its children.
struct Row {
    const char* node;  // the node type the row is for
    std::string scene;
    const char* lost;
    std::size_t shells;
    std::vector<const char*> keeps = {};
};

std::vector<Row> Rows() {
    const std::string t = kTriangle;
    const std::string textured = "Appearance { texture ImageTexture { url \"wood.png\" } }";
    return {
        {"Group", "Group { children [ " + t + " ] }", "", 1, {"1 1 0"}},
        {"Transform", "Transform { translation 10 0 0 children [ " + t + " ] }", "", 1,
         {"11 1 0"}},
        {"Anchor",
         "Anchor { url \"http://example.org/next.wrl\" description \"next\" children [ " + t +
             " ] }",
         "Anchor", 1},
        {"Collision", "Collision { proxy Shape { geometry Box { } } children [ " + t + " ] }",
         "Collision", 1},
        {"Billboard", "Billboard { axisOfRotation 0 0 1 children [ " + t + " ] }", "Billboard",
         1},
        {"Inline", "Inline { url \"other.wrl\" }\n" + t, "Inline", 1},
        {"LOD", "LOD { level [ " + t + " ] }\n", "LOD", 0},
        {"Switch", "Switch { whichChoice 0 choice [ " + t + " ] }\n", "Switch", 0},
        {"DirectionalLight", "Group { children [ DirectionalLight { } " + t + " ] }",
         "DirectionalLight", 1},
        {"PointLight", "PointLight { }\n" + t, "PointLight", 1},
        {"SpotLight", "SpotLight { }\n" + t, "SpotLight", 1},
        {"Shape", t, "", 1, {"Shape"}},
        // The clip goes with the Sound that plays it.
        {"AudioClip", "Sound { source AudioClip { url \"a.wav\" } }\n" + t, "Sound", 1},
        {"Sound", "Sound { }\n" + t, "Sound", 1},
        {"Script", "Script { url \"run.js\" }\n" + t, "Script", 1},
        {"WorldInfo", "WorldInfo { title \"t\" }\n" + t, "WorldInfo", 1},
        {"ProximitySensor", "Group { children [ ProximitySensor { } " + t + " ] }",
         "ProximitySensor", 1},
        {"TimeSensor", "TimeSensor { }\n" + t, "TimeSensor", 1},
        {"VisibilitySensor", "Group { children [ VisibilitySensor { } " + t + " ] }",
         "VisibilitySensor", 1},
        {"TouchSensor", "Group { children [ TouchSensor { } " + t + " ] }", "TouchSensor", 1},
        {"CylinderSensor", "Group { children [ CylinderSensor { } " + t + " ] }",
         "CylinderSensor", 1},
        {"SphereSensor", "Group { children [ SphereSensor { } " + t + " ] }", "SphereSensor", 1},
        {"PlaneSensor", "Group { children [ PlaneSensor { } " + t + " ] }", "PlaneSensor", 1},
        {"Sphere", "Shape { geometry Sphere { } }\n" + t, "Sphere", 1},
        {"Box", "Shape { geometry Box { } }\n" + t, "Box", 1},
        {"Cylinder", "Shape { geometry Cylinder { } }\n" + t, "Cylinder", 1},
        {"Cone", "Shape { geometry Cone { } }\n" + t, "Cone", 1},
        {"Text", "Shape { geometry Text { string \"a\" } }\n" + t, "Text", 1},
        {"PointSet", "Shape { geometry PointSet { coord Coordinate { point [ 0 0 0 ] } } }\n" + t,
         "PointSet", 1},
        {"IndexedLineSet",
         "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 2 0 0 ] } "
         "coordIndex [ 0 1 -1 ] } }\n",
         "", 1, {"IndexedLineSet", "2 0 0"}},
        {"IndexedFaceSet", Triangle("", "creaseAngle 0.5 "), "", 1,
         {"IndexedFaceSet", "creaseAngle 0.5"}},
        // Faces the file gives clockwise are written counter-clockwise.
        {"IndexedFaceSet", Triangle("", "ccw FALSE "), "IndexedFaceSet.ccw", 1},
        {"Extrusion", "Shape { geometry Extrusion { } }\n" + t, "Extrusion", 1},
        {"ElevationGrid",
         "Shape { geometry ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 0 0 ] } }\n" + t,
         "ElevationGrid", 1},
        {"Coordinate", t, "", 1, {"coord Coordinate", "1 1 0"}},
        // In no face set, nothing takes it.
        {"Coordinate", "Coordinate { point [ 5 5 5 ] }\n" + t, "Coordinate", 1},
        {"Normal", Triangle("", "normal Normal { vector [ 0 0 1 ] } normalPerVertex FALSE "), "",
         1, {"normal Normal", "0 0 1"}},
        {"Color", Triangle("", "color Color { color [ 1 0 0 ] } colorPerVertex FALSE "), "Color",
         1},
        {"TextureCoordinate",
         Triangle(textured, "texCoord TextureCoordinate { point [ 0 0, 0.5 0, 0.5 0.25 ] } "), "",
         1, {"texCoord TextureCoordinate", "0.5 0.25"}},
        {"Appearance", Triangle("Appearance { material Material { diffuseColor 1 0 0 } }"), "", 1,
         {"appearance Appearance", "diffuseColor 1 0 0"}},
        {"Material",
         Triangle("Appearance { material Material { ambientIntensity 0.5 diffuseColor 1 0 0 "
                  "emissiveColor 0 0.5 0 shininess 0.75 specularColor 0 0 1 transparency 0.25 } "
                  "}"),
         "",
         1,
         {"ambientIntensity 0.5", "diffuseColor 1 0 0", "emissiveColor 0 0.5 0", "shininess 0.75",
          "specularColor 0 0 1", "transparency 0.25"}},
        // A Material where an Appearance belongs makes nothing.
        {"Material", Triangle("Material { diffuseColor 1 0 0 }"), "Material", 1},
        {"ImageTexture",
         Triangle("Appearance { texture ImageTexture { url \"wood.png\" repeatS FALSE } }"), "",
         1, {"ImageTexture", "\"wood.png\"", "repeatS FALSE"}},
        // The export writes the first url; the others are the file's fall-backs.
        {"ImageTexture",
         Triangle("Appearance { texture ImageTexture { url [ \"wood.png\" \"wood.jpg\" ] } }"),
         "ImageTexture.url", 1},
        {"PixelTexture",
         Triangle("Appearance { texture PixelTexture { image 1 1 3 0xff0000 repeatT FALSE } }"), "",
         1, {"PixelTexture", "0xFF0000", "repeatT FALSE"}},
        {"MovieTexture", Triangle("Appearance { texture MovieTexture { url \"m.mpg\" } }"),
         "MovieTexture", 1},
        {"TextureTransform",
         Triangle("Appearance { textureTransform TextureTransform { scale 2 2 } }"),
         "TextureTransform", 1},
        // The style goes with the Text it sets.
        {"FontStyle", "Shape { geometry Text { string \"a\" fontStyle FontStyle { } } }\n" + t,
         "Text", 1},
        {"ScalarInterpolator", "ScalarInterpolator { }\n" + t, "ScalarInterpolator", 1},
        {"PositionInterpolator", "PositionInterpolator { }\n" + t, "PositionInterpolator", 1},
        {"CoordinateInterpolator", "CoordinateInterpolator { }\n" + t, "CoordinateInterpolator", 1},
        {"OrientationInterpolator", "OrientationInterpolator { }\n" + t, "OrientationInterpolator",
         1},
        {"NormalInterpolator", "NormalInterpolator { }\n" + t, "NormalInterpolator", 1},
        {"ColorInterpolator", "ColorInterpolator { }\n" + t, "ColorInterpolator", 1},
        {"Viewpoint", "Viewpoint { }\n" + t, "Viewpoint", 1},
        {"Fog", "Fog { }\n" + t, "Fog", 1},
        {"Background", "Background { }\n" + t, "Background", 1},
        {"NavigationInfo", "NavigationInfo { }\n" + t, "NavigationInfo", 1},
    };
}

class LeftOutNodesTest : public CommandTest {
  protected:
    // The file opened as the window opens it: what a save over it would lose, in the
    // prompt's words.
    std::string Open(const std::string& path) {
        ktMCmdReadModel read;
        read.Init();
        read.SetFileName(path.c_str());
        EXPECT_EQ(read.Execute(), 0) << read.ReadReport().reason;
        return ktLeftOutText(read.ReadReport());
    }
    static int Save(const std::string& path) {
        hmMCmdWriteModel write;
        write.Init();
        write.SetFileName(path.c_str());
        return write.Execute();
    }

    cmdkit::TempDir dir_;
};

TEST_F(LeftOutNodesTest, EveryNodeTypeIsWrittenBackOrNamed) {
    const std::vector<Row> rows = Rows();
    // A node type the library reads and the table lacks fails here.
    std::set<std::string> covered;
    for (const Row& row : rows)
        covered.insert(row.node);
    for (int i = 0; i < VlNodeKeywordCount(); ++i)
        EXPECT_TRUE(covered.contains(VlNodeKeyword(i))) << VlNodeKeyword(i) << " has no row";

    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.node) + ": " + row.scene);
        const std::string path = dir_.File("scene.wrl");
        testfiles::Spit(path, "#VRML V2.0 utf8\n" + row.scene);
        EXPECT_EQ(Open(path), row.lost);
        EXPECT_EQ(cmdkit::Shells(Model()).size(), row.shells);
        if (*row.lost != '\0') continue;
        // Written back: the save over the file holds it, and opens again whole.
        ASSERT_EQ(Save(path), 0);
        const std::string saved = testfiles::Slurp(path);
        for (const char* kept : row.keeps)
            EXPECT_NE(saved.find(kept), std::string::npos) << kept << " not in\n" << saved;
        EXPECT_EQ(Open(path), "");
        EXPECT_EQ(cmdkit::Shells(Model()).size(), row.shells);
    }
}

}  // namespace
