// The node classes as a whole: their members and defaults, one table against the VRML97
// node declarations; what they write; the property nodes and the getters that read them;
// the solids' boxes and the coordinates' kept box; the segments of a line set.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "NodeTestSupport.h"
#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlPropertyNodes.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::ReadNodes;
using vrmltest::WrittenText;

const std::string kGroupTable =
    "eventIn addChildren\n"
    "eventIn removeChildren\n"
    "exposedField children MFNode [ ]\n"
    "field bboxCenter SFVec3f 0 0 0\n"
    "field bboxSize SFVec3f -1 -1 -1\n";

// Both names of an interpolator's lists are members; the key values' type follows.
std::string InterpolatorTable(const std::string& valueType) {
    return "eventIn fraction\nexposedField key MFFloat [ ]\nexposedField keys MFFloat [ ]\n"
           "exposedField keyValue " + valueType + " [ ]\nexposedField values " + valueType +
           " [ ]\n";
}

// Per keyword: whether NewInstance makes a copy, and the table (NodeTestSupport.h).
const std::map<std::string, std::pair<bool, std::string>> kDefaults = {
    {"Group", {true, kGroupTable}},
    {"Transform",
     {true, kGroupTable + "exposedField center SFVec3f 0 0 0\n"
                          "exposedField rotation SFRotation 0 0 1 0\n"
                          "exposedField scale SFVec3f 1 1 1\n"
                          "exposedField scaleOrientation SFRotation 0 0 1 0\n"
                          "exposedField translation SFVec3f 0 0 0\n"}},
    {"Anchor",
     {true, kGroupTable + "exposedField description SFString \"\"\n"
                          "exposedField parameter MFString [ ]\n"
                          "exposedField url MFString [ ]\n"}},
    {"Collision",
     {true, kGroupTable + "exposedField collide SFBool TRUE\nfield proxy SFNode NULL\n"}},
    {"Billboard", {true, kGroupTable + "exposedField axisOfRotation SFVec3f 0 1 0\n"}},
    {"Inline", {true, kGroupTable + "exposedField url MFString [ ]\n"}},
    {"LOD",
     {true, "exposedField level MFNode [ ]\nfield center SFVec3f 0 0 0\n"
            "field range MFFloat [ ]\n"}},
    {"Switch", {true, "exposedField choice MFNode [ ]\nexposedField whichChoice SFInt -1\n"}},
    {"DirectionalLight",
     {true, "exposedField ambientIntensity SFFloat 0\nexposedField color SFColor 1 1 1\n"
            "exposedField direction SFVec3f 0 0 -1\nexposedField intensity SFFloat 1\n"
            "exposedField on SFBool TRUE\n"}},
    {"Shape",
     {true, "exposedField appearance SFNode NULL\nexposedField geometry SFNode NULL\n"}},
    {"Sphere", {true, "field radius SFFloat 1\n"}},
    {"Box", {true, "field size SFVec3f 2 2 2\n"}},
    {"Cylinder",
     {true, "field bottom SFBool TRUE\nfield height SFFloat 2\nfield radius SFFloat 1\n"
            "field side SFBool TRUE\nfield top SFBool TRUE\n"}},
    {"Cone",
     {true, "field bottomRadius SFFloat 1\nfield height SFFloat 2\nfield side SFBool TRUE\n"
            "field bottom SFBool TRUE\n"}},
    {"PointSet", {true, "exposedField color SFNode NULL\nexposedField coord SFNode NULL\n"}},
    {"IndexedLineSet",
     {true, "exposedField color SFNode NULL\nexposedField coord SFNode NULL\n"
            "field colorIndex MFInt [ ]\nfield colorPerVertex SFBool TRUE\n"
            "field coordIndex MFInt [ ]\n"}},
    {"IndexedFaceSet",
     {true, "exposedField color SFNode NULL\nexposedField coord SFNode NULL\n"
            "exposedField normal SFNode NULL\nexposedField texCoord SFNode NULL\n"
            "field ccw SFBool TRUE\nfield colorIndex MFInt [ ]\n"
            "field colorPerVertex SFBool TRUE\nfield convex SFBool TRUE\n"
            "field coordIndex MFInt [ ]\nfield creaseAngle SFFloat 0\n"
            "field normalIndex MFInt [ ]\nfield normalPerVertex SFBool TRUE\n"
            "field solid SFBool TRUE\nfield texCoordIndex MFInt [ ]\n"}},
    {"Coordinate", {true, "exposedField point MFVec3f [ ]\n"}},
    {"Normal", {true, "field vector MFVec3f [ ]\n"}},
    {"Color", {true, "exposedField color MFColor [ ]\nexposedField rgb MFColor [ ]\n"}},
    {"TextureCoordinate", {true, "exposedField point MFVec2f [ ]\n"}},
    {"Appearance",
     {true, "exposedField material SFNode NULL\nexposedField texture SFNode NULL\n"
            "exposedField textureTransform SFNode NULL\n"}},
    {"Material",
     {true, "exposedField ambientIntensity SFFloat 0.2\n"
            "exposedField diffuseColor SFColor 0.8 0.8 0.8\n"
            "exposedField emissiveColor SFColor 0 0 0\nexposedField shininess SFFloat 0.2\n"
            "exposedField specularColor SFColor 0 0 0\nexposedField transparency SFFloat 0\n"}},
    {"ImageTexture",
     {true, "exposedField url MFString [ ]\nfield repeatS SFBool TRUE\n"
            "field repeatT SFBool TRUE\n"}},
    {"PixelTexture",
     {true, "exposedField image SFImage 0 0 0\nfield repeatS SFBool TRUE\n"
            "field repeatT SFBool TRUE\n"}},
    {"MovieTexture",
     {false, "exposedField loop SFBool FALSE\nexposedField speed SFFloat 1\n"
             "exposedField startTime SFTime 0\nexposedField stopTime SFTime 0\n"
             "exposedField url MFString [ ]\nfield repeatS SFBool TRUE\n"
             "field repeatT SFBool TRUE\n"}},
    {"TextureTransform",
     {true, "exposedField center SFVec2f 0 0\nexposedField rotation SFFloat 0\n"
            "exposedField scale SFVec2f 1 1\nexposedField translation SFVec2f 0 0\n"}},
    {"FontStyle",
     {false, "field family SFString \"SERIF\"\nfield horizontal SFBool TRUE\n"
             "field justify MFString [ \"BEGIN\" ]\nfield language SFString \"\"\n"
             "field leftToRight SFBool TRUE\nfield size SFFloat 1\nfield spacing SFFloat 1\n"
             "field style SFString \"PLAIN\"\nfield topToBottom SFBool TRUE\n"}},
    {"Text",
     {true, "exposedField string MFString [ ]\nexposedField fontStyle SFNode NULL\n"
            "exposedField length MFFloat [ ]\nexposedField maxExtent SFFloat 0\n"}},
    {"Extrusion",
     {false, "eventIn crossSection\neventIn orientation\neventIn scale\neventIn spine\n"
             "field beginCap SFBool TRUE\nfield ccw SFBool TRUE\nfield convex SFBool TRUE\n"
             "field creaseAngle SFFloat 0\n"
             "field+in crossSection MFVec2f [ 1 1, 1 -1, -1 -1, -1 1, 1 1 ]\n"
             "field endCap SFBool TRUE\nfield+in orientation MFRotation [ 0 1 0 0 ]\n"
             "field+in scale MFVec2f [ 1 1 ]\nfield solid SFBool TRUE\n"
             "field+in spine MFVec3f [ 0 0 0, 0 1 0 ]\n"}},
    {"ElevationGrid",
     {false, "eventIn height\nexposedField color SFNode NULL\n"
             "exposedField normal SFNode NULL\nexposedField texCoord SFNode NULL\n"
             "field height MFFloat [ ]\nfield ccw SFBool TRUE\n"
             "field colorPerVertex SFBool TRUE\nfield creaseAngle SFFloat 0\n"
             "field normalPerVertex SFBool TRUE\nfield solid SFBool TRUE\n"
             "field xDimension SFInt 0\nfield xSpacing SFFloat 0\nfield zDimension SFInt 0\n"
             "field zSpacing SFFloat 0\n"}},
    {"Viewpoint",
     {true, "eventIn bind\nexposedField fieldOfView SFFloat 0.785398\n"
            "exposedField jump SFBool TRUE\nexposedField orientation SFRotation 0 0 1 0\n"
            "exposedField position SFVec3f 0 0 10\nfield description SFString \"\"\n"}},
    {"NavigationInfo",
     {true, "eventIn bind\nexposedField avatarSize MFFloat [ ]\n"
            "exposedField headlight SFBool TRUE\nexposedField speed SFFloat 0\n"
            "exposedField type MFString [ ]\nexposedField visibilityLimit SFFloat 0\n"}},
    {"Fog",
     {true, "eventIn bind\nexposedField color SFColor 1 1 1\n"
            "exposedField fogType SFString \"LINEAR\"\n"
            "exposedField visibilityRange SFFloat 0\n"}},
    {"Background",
     {true, "eventIn bind\nexposedField groundAngle MFFloat [ ]\n"
            "exposedField groundColor MFColor [ ]\nexposedField backUrl MFString [ ]\n"
            "exposedField bottomUrl MFString [ ]\nexposedField frontUrl MFString [ ]\n"
            "exposedField leftUrl MFString [ ]\nexposedField rightUrl MFString [ ]\n"
            "exposedField topUrl MFString [ ]\nexposedField skyAngle MFFloat [ ]\n"
            "exposedField skyColor MFColor [ 0 0 0 ]\n"}},
    {"PointLight",
     {false, "exposedField ambientIntensity SFFloat 0\nexposedField attenuation SFVec3f 1 0 0\n"
             "exposedField color SFColor 1 1 1\nexposedField intensity SFFloat 1\n"
             "exposedField location SFVec3f 0 0 0\nexposedField on SFBool TRUE\n"
             "exposedField radius SFFloat 100\n"}},
    {"SpotLight",
     {false, "exposedField ambientIntensity SFFloat 0\nexposedField attenuation SFVec3f 1 0 0\n"
             "exposedField beamWidth SFFloat 1.570796\nexposedField color SFColor 1 1 1\n"
             "exposedField cutOffAngle SFFloat 0.785398\n"
             "exposedField direction SFVec3f 0 0 -1\nexposedField intensity SFFloat 1\n"
             "exposedField location SFVec3f 0 0 0\nexposedField on SFBool TRUE\n"
             "exposedField radius SFFloat 100\n"}},
    {"AudioClip",
     {true, "exposedField description SFString \"\"\nexposedField loop SFBool FALSE\n"
            "exposedField pitch SFFloat 1\nexposedField startTime SFTime 0\n"
            "exposedField stopTime SFTime 0\nexposedField url MFString [ ]\n"}},
    {"Sound",
     {true, "exposedField direction SFVec3f 0 0 1\nexposedField intensity SFFloat 1\n"
            "exposedField location SFVec3f 0 0 0\nexposedField maxBack SFFloat 10\n"
            "exposedField maxFront SFFloat 10\nexposedField minBack SFFloat 1\n"
            "exposedField minFront SFFloat 1\nexposedField priority SFFloat 0\n"
            "exposedField source SFNode NULL\nfield spatialize SFBool TRUE\n"}},
    {"Script",
     {false, "exposedField url MFString [ ]\nfield directOutput SFBool FALSE\n"
             "field mustEvaluate SFBool FALSE\n"}},
    {"WorldInfo", {false, "field info MFString [ ]\nfield title SFString \"\"\n"}},
    {"ProximitySensor",
     {false, "exposedField center SFVec3f 0 0 0\nexposedField size SFVec3f 0 0 0\n"
             "exposedField enabled SFBool TRUE\n"}},
    {"TimeSensor",
     {true, "exposedField cycleInterval SFTime 1\nexposedField enabled SFBool TRUE\n"
            "exposedField loop SFBool FALSE\nexposedField startTime SFTime 0\n"
            "exposedField stopTime SFTime 0\n"}},
    {"VisibilitySensor",
     {false, "exposedField center SFVec3f 0 0 0\nexposedField enabled SFBool TRUE\n"
             "exposedField size SFVec3f 0 0 0\n"}},
    {"TouchSensor", {true, "exposedField enabled SFBool TRUE\n"}},
    {"CylinderSensor",
     {false, "exposedField autoOffset SFBool TRUE\nexposedField diskAngle SFFloat 0.262\n"
             "exposedField enabled SFBool TRUE\nexposedField maxAngle SFFloat -1\n"
             "exposedField minAngle SFFloat 0\nexposedField offset SFFloat 0\n"}},
    {"SphereSensor",
     {false, "exposedField autoOffset SFBool TRUE\nexposedField enabled SFBool TRUE\n"
             "exposedField offset SFRotation 1 0 0 0\n"}},
    {"PlaneSensor",
     {true, "exposedField autoOffset SFBool TRUE\nexposedField enabled SFBool TRUE\n"
            "exposedField maxPosition SFVec2f -1 -1\nexposedField minPosition SFVec2f 0 0\n"
            "exposedField offset SFVec3f 0 0 0\n"}},
    {"ScalarInterpolator", {true, InterpolatorTable("MFFloat")}},
    {"PositionInterpolator", {true, InterpolatorTable("MFVec3f")}},
    {"CoordinateInterpolator", {true, InterpolatorTable("MFVec3f")}},
    {"OrientationInterpolator", {true, InterpolatorTable("MFRotation")}},
    {"NormalInterpolator", {true, InterpolatorTable("MFVec3f")}},
    {"ColorInterpolator", {true, InterpolatorTable("MFColor")}},
};

TEST(NodeDefaults, EveryClassHasTheMembersAndDefaultsOfItsVrmlNode) {
    std::map<std::string, bool> seen;
    for (int i = 0; i < VlNodeKeywordCount(); ++i) {
        const std::string keyword = VlNodeKeyword(i);
        SCOPED_TRACE(keyword);
        const VlNodeRef node(VlCreateBuiltInNode(keyword.c_str()));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GetClassName(), "Vl" + keyword);
        const bool grandchild = keyword == "Transform" || keyword == "Anchor" ||
                                keyword == "Collision" || keyword == "Billboard" ||
                                keyword == "Inline" || keyword == "PlaneSensor" ||
                                keyword.ends_with("Interpolator");
        EXPECT_EQ(node->IsKindOf("VlNode"), grandchild ? 3 : 2);
        const auto expected = kDefaults.find(keyword);
        ASSERT_NE(expected, kDefaults.end()) << "no row";
        seen[keyword] = true;
        EXPECT_EQ(vrmltest::MemberTableText(*node.Get()), expected->second.second);
        const CapturedDiagnostics diagnostics;
        const VlNodeRef copy(node->NewInstance());
        EXPECT_EQ(static_cast<bool>(copy), expected->second.first);
        if (copy) {
            EXPECT_STREQ(copy->GetClassName(), node->GetClassName());
        }
    }
    EXPECT_EQ(seen.size(), kDefaults.size());
    EXPECT_EQ(VlCreateBuiltInNode("group"), nullptr);
    EXPECT_EQ(VlCreateBuiltInNode(nullptr), nullptr);
    EXPECT_EQ(VlNodeKeyword(VlNodeKeywordCount()), nullptr);
}

TEST(NodeWriters, DefaultsAreLeftOut) {
    struct Row {
        const char* text;      // read, then written
        const char* written;
    };
    const Row rows[] = {
        {"Transform { }", "Transform\n{\n}\n"},
        {"Material { }", "Material\n{\n}\n"},
        {"Box { }", "Box\n{\n}\n"},
        {"Group { }", "Group\n{\n}\n"},
        {"Shape { }", "Shape\n{\n}\n"},
        {"Appearance { }", "Appearance\n{\n}\n"},
        {"IndexedLineSet { }", "IndexedLineSet\n{\n}\n"},
        {"Transform { translation 1 0 0 }", "Transform\n{\n  translation 1 0 0\n}\n"},
        // Another axis without an angle is not the default.
        {"Transform { rotation 1 0 0 0 }", "Transform\n{\n  rotation 1 0 0 0\n}\n"},
        {"Material { shininess 0.5 }", "Material\n{\n  shininess 0.5\n}\n"},
        {"Material { diffuseColor 0.8 0.8 0.8 ambientIntensity 0.2 }", "Material\n{\n}\n"},
        {"Material { transparency 0.25 }", "Material\n{\n  transparency 0.25\n}\n"},
        {"Box { size 1 2 3 }", "Box\n{\n  size 1 2 3\n}\n"},
        {"IndexedFaceSet { solid FALSE coordIndex [ 0 1 2 -1 ] }",
         "IndexedFaceSet\n{\n  coordIndex [\n    0,1,2,-1\n  ]\n\n  solid FALSE \n}\n"},
        {"IndexedFaceSet { solid TRUE creaseAngle 0 }", "IndexedFaceSet\n{\n}\n"},
        {"IndexedFaceSet { creaseAngle 0.5 ccw FALSE }",
         "IndexedFaceSet\n{\n  ccw FALSE \n  creaseAngle 0.5\n}\n"},
        {"IndexedLineSet { colorPerVertex FALSE }",
         "IndexedLineSet\n{\n  colorPerVertex FALSE \n}\n"},
        // Nodes that write every member.
        {"Switch { }", "Switch\n{\n  choice [\n  ]\n\n  whichChoice -1 \n}\n"},
        {"ImageTexture { }",
         "ImageTexture\n{\n  url [\n  ]\n\n  repeatS TRUE \n  repeatT TRUE \n}\n"},
        {"Sphere { }", "Sphere\n{\n  radius 1\n}\n"},
        // A field of two names is written once, under the first.
        {"Color { rgb [ 1 0 0 ] }", "Color\n{\n  color [\n    1 0 0\n  ]\n\n}\n"},
        {"Group { children [ DEF A Box { } USE A ] }",
         "Group\n{\n  children [\n    DEF A Box\n    {\n    }\n    ,\n    USE A\n\n  ]\n\n}\n"},
        {"Shape { appearance Appearance { material Material { shininess 1 } } }",
         "Shape\n{\n  appearance Appearance\n  {\n    material Material\n    {\n"
         "      shininess 1\n    }\n\n  }\n\n}\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const CapturedDiagnostics diagnostics;
        const ReadNodes read(row.text);
        ASSERT_EQ(read.nodes.size(), 1u);
        ASSERT_TRUE(read[0]);
        EXPECT_EQ(WrittenText(*read[0]), row.written);
        EXPECT_EQ(diagnostics.Error(), "");
    }
}

TEST(NodeWriters, NamesAndSharedNodes) {
    // A quoted name, set by a program, is written in quotes after DEF and after USE.
    VlGroup group;
    auto* box = new VlBox;
    box->SetDefineName("a b");
    VlNode* twice[] = {box, box};
    group.children.SetValues(2, twice);
    EXPECT_EQ(WrittenText(group),
              "Group\n{\n  children [\n    DEF \"a b\" Box\n    {\n    }\n    ,\n"
              "    USE \"a b\"\n\n  ]\n\n}\n");
    // Unnamed, the node is written in full at each place.
    box->SetDefineName("");
    EXPECT_EQ(WrittenText(group),
              "Group\n{\n  children [\n    Box\n    {\n    }\n    ,\n    Box\n    {\n    }\n"
              "\n  ]\n\n}\n");
    // One stream remembers its nodes across writes.
    box->SetDefineName("B");
    EXPECT_EQ(WrittenText({box, box}), "DEF B Box\n{\n}\nUSE B\n");
}

TEST(PropertyNodes, ColorReadsEitherNameIntoOneList) {
    const CapturedDiagnostics diagnostics;
    const ReadNodes read("Color { color [ 1 0 0 ] rgb [ 0 1 0, 0 0 1 ] }");
    auto* color = static_cast<VlColor*>(read[0]);
    ASSERT_EQ(color->color.GetCount(), 2);
    EXPECT_STREQ(color->color.GetName(), "color");
    VlMFColor value;
    value.BeginEdit();
    value.AddValue(0.5f, 0.5f, 0.5f);
    value.EndEdit();
    EXPECT_EQ(color->AcceptEvent("set_rgb", value, nullptr), 0);
    EXPECT_EQ(color->color.GetCount(), 1);
    EXPECT_EQ(diagnostics.Error(), "");

    // A vector event does not reach a Normal's list, a plain field.
    VlNormal normal;
    VlMFVec3f vectors;
    const VlVec3f up(0, 1, 0);
    vectors.SetValues(1, &up);
    EXPECT_EQ(normal.AcceptEvent("set_vector", vectors, nullptr), 1);
    EXPECT_EQ(normal.vector.GetCount(), 0);
}

TEST(PropertyNodes, TheGettersTakeTheirClassesOnly) {
    VlCoordinate coordinate;
    const VlVec3f points[] = {{1, 2, 3}, {4, 5, 6}};
    coordinate.point.SetValues(2, points);
    VlNormal normal;
    VlColor color;
    const VlCol red(1, 0, 0);
    color.color.SetValues(1, &red);
    VlTextureCoordinate texture;

    struct Row {
        const char* what;
        bool found;
        const char* error;
    };
    const CapturedDiagnostics diagnostics;
    const std::string wrong3 = "VlNode::GetMFVec3f()\n  Node must be VlCoordinate or VlNormal.\n";
    const Row rows[] = {
        {"GetMFVec3f Coordinate", VlNode::GetMFVec3f(&coordinate) == &coordinate.point, ""},
        {"GetMFVec3f Normal", VlNode::GetMFVec3f(&normal) == &normal.vector, ""},
        {"GetMFVec3f Color", VlNode::GetMFVec3f(&color) == nullptr, ""},
        {"GetMFVec3f null", VlNode::GetMFVec3f(nullptr) == nullptr, ""},
        {"GetMFVec2f", VlNode::GetMFVec2f(&texture) == &texture.point, ""},
        {"GetMFVec2f Coordinate", VlNode::GetMFVec2f(&coordinate) == nullptr, ""},
        {"GetMFColor", VlNode::GetMFColor(&color) == &color.color, ""},
        {"GetMFColor Normal", VlNode::GetMFColor(&normal) == nullptr, ""},
        {"GetCoord 1", *VlNode::GetCoord(&coordinate, 1) == points[1], ""},
        {"GetColor 0", *VlNode::GetColor(&color, 0) == red, ""},
        {"GetCoord 2", VlNode::GetCoord(&coordinate, 2) == nullptr, ""},
        {"GetColor -1", VlNode::GetColor(&color, -1) == nullptr, ""},
        {"GetColor Coordinate", VlNode::GetColor(&coordinate, 0) == nullptr, ""},
        {"GetCoord Normal", VlNode::GetCoord(&normal, 0) == nullptr, ""},
        {"GetCoord null", VlNode::GetCoord(nullptr, 0) == nullptr, ""},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(row.found) << row.what;
    EXPECT_EQ(diagnostics.Error(),
              wrong3 + "VlNode::GetMFVec2f()\n  Node must be VlTextureCoordinate.\n"
                       "VlNode::GetMFColor()\n  Node must be VlColor.\n"
                       "VlNode::GetCoord()\n  Index 2 is out of range.\n  Maximum 2\n"
                       "VlMFColor::Get()\n  Index Out Of Range.\n  Requested -1\n  Maximum   1\n"
                       "VlNode::GetColor()\n  Source node is not a Color node.\n"
                       "  VlCoordinate is given.\n"
                       "VlNode::GetCoord()\n  Source node is not a Coordinate node.\n"
                       "  VlNormal is given.\n");
}

TEST(Boxes, SolidsAreTheirOwnSize) {
    struct Row {
        const char* text;
        VlVec3f min, max;
    };
    const Row rows[] = {
        {"Box { }", {-1, -1, -1}, {1, 1, 1}},
        {"Box { size 1 2 3 }", {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}},
        {"Cylinder { }", {-1, -1, -1}, {1, 1, 1}},
        {"Cylinder { radius 2 height 6 }", {-2, -3, -2}, {2, 3, 2}},
        {"Cone { }", {-1, -1, -1}, {1, 1, 1}},
        {"Cone { bottomRadius 3 height 1 }", {-3, -0.5f, -3}, {3, 0.5f, 3}},
        {"Sphere { radius 0.5 }", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"Shape { geometry Sphere { } }", {-1, -1, -1}, {1, 1, 1}},
        {"PointSet { coord Coordinate { point [ 1 2 3, -1 5 0 ] } }", {-1, 2, 0}, {1, 5, 3}},
        {"IndexedLineSet { coord Coordinate { point [ 0 0 0 ] } }", {0, 0, 0}, {0, 0, 0}},
        {"IndexedFaceSet { coord Coordinate { point [ 1 1 1, 2 0 2 ] } }", {1, 0, 1}, {2, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const ReadNodes read(row.text);
        VlVec3f min, max;
        EXPECT_EQ(read[0]->GetBoundingBox(&min, &max), 0);
        EXPECT_EQ(min, row.min);
        EXPECT_EQ(max, row.max);
    }
    // Without coordinates, or with a list that is no Coordinate: no box.
    for (const char* text : {"IndexedFaceSet { }", "PointSet { }", "IndexedLineSet { }",
                             "IndexedFaceSet { coord Normal { vector [ 1 0 0 ] } }",
                             "IndexedFaceSet { coord Coordinate { } }"}) {
        SCOPED_TRACE(text);
        const ReadNodes read(text);
        VlVec3f min(7, 7, 7), max(7, 7, 7);
        EXPECT_EQ(read[0]->GetBoundingBox(&min, &max), 1);
        EXPECT_EQ(min, VlVec3f(7, 7, 7));
    }
}

TEST(Boxes, TheCoordinateBoxIsKeptUntilThePointsChange) {
    VlCoordinate coordinate;
    VlVec3f min(7, 7, 7), max(7, 7, 7);
    EXPECT_EQ(coordinate.GetBoundingBox(&min, &max), 1);
    EXPECT_EQ(min, VlVec3f(7, 7, 7));
    const VlVec3f points[] = {{1, 2, 3}, {-1, 5, 0}};
    coordinate.point.SetValues(2, points);
    EXPECT_EQ(coordinate.GetBoundingBox(&min, &max), 0);
    EXPECT_EQ(min, VlVec3f(-1, 2, 0));
    EXPECT_EQ(max, VlVec3f(1, 5, 3));
    // An edit in progress changes nothing yet; its end clears the kept box.
    coordinate.point.BeginEdit();
    coordinate.point.AddValue(VlVec3f(0, 0, 9));
    EXPECT_EQ(coordinate.GetBoundingBox(&min, &max), 0);
    EXPECT_EQ(max, VlVec3f(1, 5, 3));
    coordinate.point.EndEdit();
    EXPECT_EQ(coordinate.GetBoundingBox(&min, &max), 0);
    EXPECT_EQ(max, VlVec3f(1, 5, 9));
    // So does an event.
    VlMFVec3f one;
    one.SetValues(1, points);
    EXPECT_EQ(coordinate.AcceptEvent("set_point", one, nullptr), 0);
    EXPECT_EQ(coordinate.GetBoundingBox(&min, &max), 0);
    EXPECT_EQ(min, points[0]);
    EXPECT_EQ(max, points[0]);

    // Numbers that are no numbers are carried, not trapped.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const VlVec3f odd[] = {{nan, 1e38f, -1e38f}, {0, -1e38f, 1e38f}};
    coordinate.point.SetValues(2, odd);
    EXPECT_EQ(coordinate.GetBoundingBox(&min, &max), 0);
    EXPECT_EQ(max.y, 1e38f);
    EXPECT_EQ(min.y, -1e38f);
    VlBox box;
    box.size.SetValue(VlVec3f(nan, 1e38f, 0));
    EXPECT_EQ(box.GetBoundingBox(&min, &max), 0);
    EXPECT_TRUE(std::isnan(min.x));
}

// A line set over four points with coordIndex 0 1 2 -1 2 3 -1, and extra members.
std::string LineSetText(const std::string& extra) {
    return "IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 2 0 0, 3 0 0 ] } "
           "coordIndex [ 0 1 2 -1 2 3 -1 ] " +
           extra + " }";
}

// The segment's points by x and colours by red, as text.
std::string Segment(VlIndexedLineSet& lines, int polyline, int start, int* result) {
    int count = -1;
    const VlVec3f* points[VlIndexedLineSet::kMaxSegmentPoints];
    const VlCol* colours[VlIndexedLineSet::kMaxSegmentPoints];
    *result = lines.GetSegment(&count, points, colours, polyline, start);
    std::string text = std::to_string(count) + ":";
    for (int i = 0; i < count; ++i) {
        text += " " + std::to_string(static_cast<int>(points[i]->x));
        if (colours[i] != nullptr) text += "/" + std::to_string(static_cast<int>(colours[i]->r));
    }
    return text;
}

TEST(LineSegments, PolylinesWithTheirColours) {
    const std::string colours4 = "color Color { color [ 0 0 0, 1 0 0, 2 0 0, 3 0 0 ] } ";
    const std::string colours2 = "color Color { color [ 0 0 0, 1 0 0 ] } ";
    struct Row {
        std::string extra;
        int polyline, start;
        int result;
        const char* segment;
        const char* error;
    };
    const Row rows[] = {
        {"", 0, 0, 0, "3: 0 1 2", ""},
        {"", 1, 4, 0, "2: 2 3", ""},
        {"", 2, 7, 0, "0:", ""},
        {"", 0, -1, 0, "0:", ""},
        {colours2 + "colorPerVertex FALSE", 0, 0, 0, "3: 0/0 1/0 2/0", ""},
        {colours2 + "colorPerVertex FALSE", 1, 4, 0, "2: 2/1 3/1", ""},
        {colours4, 0, 0, 0, "3: 0/0 1/1 2/2", ""},
        {colours4, 1, 4, 0, "2: 2/2 3/3", ""},
        {colours4 + "colorIndex [ 3 2 1 -1 0 0 -1 ]", 0, 0, 0, "3: 0/3 1/2 2/1", ""},
        {colours2 + "colorPerVertex FALSE colorIndex [ 1 0 ]", 0, 0, 0, "3: 0/1 1/1 2/1", ""},
        {colours2 + "colorPerVertex FALSE", 2, 0, 1, "0:",
         "VlMFColor::Get()\n  Index Out Of Range.\n  Requested 2\n  Maximum   2\n"},
        {colours2 + "colorPerVertex FALSE colorIndex [ 1 ]", 1, 4, 1, "0:",
         "VlMFInt::Get()\n  Index Out Of Range.\n  Requested 1\n  Maximum   1\n"},
        // A colour list that is no Color: reported when fetched, then no colours.
        {"color Coordinate { }", 0, 0, 0, "3: 0 1 2",
         "VlNode::GetMFColor()\n  Node must be VlColor.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.extra + " " + std::to_string(row.start));
        const CapturedDiagnostics diagnostics;
        const ReadNodes read(LineSetText(row.extra));
        auto* lines = static_cast<VlIndexedLineSet*>(read[0]);
        int result = -1;
        EXPECT_EQ(Segment(*lines, row.polyline, row.start, &result), row.segment);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(diagnostics.Error(), row.error);
    }
}

TEST(LineSegments, IndicesOutsideTheListsFail) {
    struct Row {
        const char* text;
        const char* error;
    };
    const Row rows[] = {
        {"IndexedLineSet { coord Coordinate { point [ 0 0 0 ] } coordIndex [ 0 9 -1 ] }",
         "VlMFVec3f::Get()\n  Index Out Of Range.\n  Requested 9\n  Maximum   1\n"},
        {"IndexedLineSet { coord Coordinate { point [ 0 0 0 ] } coordIndex [ 0 -2147483648 ] }",
         "VlMFVec3f::Get()\n  Index Out Of Range.\n  Requested -2147483648\n  Maximum   1\n"},
        {"IndexedLineSet { coordIndex [ 0 ] }",
         "VlIndexedLineSet::GetSegment()\n  No Coordinate is specified.\n"},
        {"IndexedLineSet { coord Color { } coordIndex [ 0 ] }",
         "VlNode::GetMFVec3f()\n  Node must be VlCoordinate or VlNormal.\n"
         "VlIndexedLineSet::GetSegment()\n  No Coordinate is specified.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const CapturedDiagnostics diagnostics;
        const ReadNodes read(row.text);
        int result = -1;
        EXPECT_EQ(Segment(*static_cast<VlIndexedLineSet*>(read[0]), 0, 0, &result), "0:");
        EXPECT_EQ(result, 1);
        EXPECT_EQ(diagnostics.Error(), row.error);
    }
}

TEST(LineSegments, ALongPolylineComesIn256PointPieces) {
    VlIndexedLineSet lines;
    auto* coordinate = new VlCoordinate;
    std::vector<VlVec3f> points(300);
    std::vector<int> indices(300);
    for (int i = 0; i < 300; ++i) {
        points[static_cast<std::size_t>(i)] = VlVec3f(static_cast<float>(i), 0, 0);
        indices[static_cast<std::size_t>(i)] = i;
    }
    coordinate->point.SetValues(300, points.data());
    lines.coord.SetValue(coordinate);
    lines.coordIndex.SetValues(300, indices.data());
    int count = 0;
    const VlVec3f* got[VlIndexedLineSet::kMaxSegmentPoints];
    const VlCol* colours[VlIndexedLineSet::kMaxSegmentPoints];
    EXPECT_EQ(lines.GetSegment(&count, got, colours, 0, 0), 0);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(got[255]->x, 255.0f);
    EXPECT_EQ(lines.GetSegment(&count, got, colours, 0, 256), 0);
    EXPECT_EQ(count, 44);
    EXPECT_EQ(got[0]->x, 256.0f);

    // A new coordinate node is fetched again.
    auto* other = new VlCoordinate;
    other->point.SetValues(1, points.data() + 7);
    lines.coord.SetValue(other);
    const int first = 0;
    lines.coordIndex.SetValues(1, &first);
    EXPECT_EQ(lines.GetSegment(&count, got, colours, 0, 0), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(got[0]->x, 7.0f);
}

}  // namespace
